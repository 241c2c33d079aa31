#!/usr/bin/env bash
# Bulk import next to the command-line clients running the same INSERTs in one transaction: generates
# INVOICES rental invoices of three lines as JSON files (a few files of many invoices each), imports them
# once to learn the rows they make, writes those rows as INSERT statements between BEGIN and COMMIT, then
# times `taxinvoice-tool import` into an empty database against `sqlite3` (and `psql`) running that SQL into
# an empty database, side by side. The journal mode and synchronous setting are the defaults on both sides.
#
# Usage: bench/import.sh [INVOICES]   (default 20000; PostgreSQL: LIBRARY_BENCH_PG_SERVER or TAX_TEST_PG)
set -euo pipefail
cd "$(dirname "$0")/.."
invoices=${1:-20000}
runs=${IMPORT_RUNS:-5}
dir=${BUILD_DIR:-build/release}
[ -f "$dir/CMakeCache.txt" ] || BUILD_DIR=$dir scripts/build Release >/dev/null
cmake --build "$dir" --parallel "${JOBS:-2}" --target taxinvoice-tool | tail -n 1
bin=$(cd "$dir/bin" && pwd)
work=$(mktemp -d /tmp/import-bench.XXXXXX)
server=${LIBRARY_BENCH_PG_SERVER:-${TAX_TEST_PG:-}}
pgdb=bench_import_$$
cleanup() {
  if [ -n "$server" ] && [ -n "${admininfo:-}" ]; then
    PGPASSWORD=$pgpass psql -X -q "$admininfo" -c "DROP DATABASE IF EXISTS $pgdb" >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=bench/sidebyside.sh
source bench/sidebyside.sh

echo "== generating $invoices invoices (three lines each) as JSON"
files=4
awk -v n="$invoices" -v files="$files" -v out="$work/invoices" 'BEGIN {
  per = int((n + files - 1) / files)
  for (f = 0; f < files; f++) {
    file = out "-" f ".json"; printf "[" > file
    for (i = f * per; i < (f + 1) * per && i < n; i++) {
      if (i > f * per) printf "," > file
      printf "{\"kind\":\"FP01\",\"header\":{\"发票号码\":\"%08d\",\"承租方\":\"承租方%d\",\"客户名称\":\"客户名称%d\",\"客户编码\":\"%05d\",\"开票日期\":\"2009-%02d-%02d\",\"开票人\":\"张三\",\"收款人\":\"李四\"},\"lines\":[", 30000000 + i, i % 1000, i % 5000, i % 100000, i % 12 + 1, i % 28 + 1 > file
      printf "{\"租赁项目\":\"房屋\",\"开始日期\":\"2009-01-01\",\"停止日期\":\"2009-12-31\",\"天数\":\"365\",\"单位\":\"平方米\",\"数量\":\"10\",\"收费标准\":\"100\",\"金额\":\"1000\"}," > file
      printf "{\"租赁项目\":\"车位\",\"开始日期\":\"2009-01-01\",\"停止日期\":\"2009-12-31\",\"天数\":\"365\",\"单位\":\"个\",\"数量\":\"2\",\"收费标准\":\"50\",\"金额\":\"100\"}," > file
      printf "{\"租赁项目\":\"仓库\",\"开始日期\":\"2009-01-01\",\"停止日期\":\"2009-12-31\",\"天数\":\"365\",\"单位\":\"平方米\",\"数量\":\"5\",\"收费标准\":\"20\",\"金额\":\"%d.5\"}]}", i % 100 > file
    }
    printf "]\n" > file; close(file)
  }
}'
json=("$work"/invoices-*.json)

# An empty database of each kind, copied (SQLite) or emptied (PostgreSQL) before every run, untimed.
"$bin/taxinvoice-tool" initdb "Provider=SQLite;Data Source=$work/empty.db" >/dev/null
echo "== the rows the import makes, as INSERT statements"
cp "$work/empty.db" "$work/once.db"
"$bin/taxinvoice-tool" import "${json[@]}" --db "Provider=SQLite;Data Source=$work/once.db" >/dev/null
{
  echo "BEGIN;"
  sqlite3 "$work/once.db" ".mode insert TaxZly" "SELECT * FROM TaxZly ORDER BY ID"
  echo "COMMIT;"
} >"$work/inserts.sql"
echo "   $(grep -c '^INSERT' "$work/inserts.sql") rows, $(du -h "$work/inserts.sql" | cut -f1) of SQL"

ours="'$bin/taxinvoice-tool' import ${json[*]} --db 'Provider=SQLite;Data Source=$work/ours.db' >/dev/null"
anchor="sqlite3 '$work/anchor.db' < '$work/inserts.sql'"
side_by_side "sqlite: import / sqlite3 running the INSERTs in one transaction" "$runs" \
  "cp '$work/empty.db' '$work/ours.db'" "$ours" "cp '$work/empty.db' '$work/anchor.db'" "$anchor"
# Both sides store the same rows.
if [ "$(sqlite3 "$work/ours.db" "SELECT * FROM TaxZly ORDER BY ID" | md5sum)" = \
  "$(sqlite3 "$work/anchor.db" "SELECT * FROM TaxZly ORDER BY ID" | md5sum)" ]; then
  echo "   the two databases hold the same rows"
else
  echo "   the two databases differ" >&2
  exit 1
fi

if [ -n "$server" ]; then
  field() { tr ';' '\n' <<<"$server" | sed -n "s/^ *$1 *= *//Ip" | head -n 1; }
  host=$(field "Data Source"); port=$(field "Port"); user=$(field "User ID"); pgpass=$(field "Password")
  admininfo="host=$host port=${port:-5432} dbname=$(field "Initial Catalog") user=$user"
  PGPASSWORD=$pgpass psql -X -q "$admininfo" -c "CREATE DATABASE $pgdb" >/dev/null
  pgconn="Provider=PostgreSQL;Data Source=$host;Port=${port:-5432};Initial Catalog=$pgdb;User ID=$user;Password=$pgpass"
  pginfo="host=$host port=${port:-5432} dbname=$pgdb user=$user"
  "$bin/taxinvoice-tool" initdb "$pgconn" >/dev/null
  export PGPASSWORD=$pgpass
  empty="psql -X -q '$pginfo' -c 'TRUNCATE TaxZly' >/dev/null"
  side_by_side "postgresql: import / psql running the INSERTs in one transaction" "$runs" \
    "$empty" "'$bin/taxinvoice-tool' import ${json[*]} --db '$pgconn' >/dev/null" \
    "$empty" "psql -X -q -v ON_ERROR_STOP=1 '$pginfo' -f '$work/inserts.sql' >/dev/null"
fi
