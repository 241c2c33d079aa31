#!/usr/bin/env bash
# The invoice library on a million rows (about 333,000 invoices of three rows): builds the tool and the
# benchmark (Release), fills TaxZly in a SQLite file and, when a PostgreSQL server is named, in a database of
# its own there, runs bench_library (the listing to both figures next to sqlite3 / psql, and their ratio) and
# measures the peak memory of the listing and of the tool's library command.
#
# Usage: bench/library.sh [ROWS]     PostgreSQL: LIBRARY_BENCH_PG_SERVER or TAX_TEST_PG (a connection string
# whose Initial Catalog the script may connect to in order to create and later drop its own database).
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-1000000}
dir=${BUILD_DIR:-build/release}
if [ ! -f "$dir/CMakeCache.txt" ]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$dir" --parallel "${JOBS:-2}" --target taxinvoice-tool bench_library | tail -n 1
bin=$(cd "$dir/bin" && pwd)
work=$(mktemp -d /tmp/library-bench.XXXXXX)
server=${LIBRARY_BENCH_PG_SERVER:-${TAX_TEST_PG:-}}
pgdb=bench_library_$$
cleanup() {
  if [ -n "$server" ] && [ -n "${pgconn:-}" ]; then
    PGPASSWORD=$pgpass psql -X -q "$admininfo" -c "DROP DATABASE IF EXISTS $pgdb" >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Every invoice: three consecutive rows with one number and one total.
columns="ID, 发票号码, 承租方, 客户名称, 客户编码, 开票日期, 租赁项目, 开始日期, 停止日期, 天数, 单位, 数量, 收费标准, 金额, 金额大写, 金额合计, 开票人, 收款人, 备注"

echo "== generating $rows rows in SQLite"
db="$work/library.db"
"$bin/taxinvoice-tool" initdb "Provider=SQLite;Data Source=$db" >/dev/null
sqlite3 "$db" <<SQL
PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO TaxZly ($columns)
SELECT i, printf('%08d', 10000000 + (i - 1) / 3), '承租方' || ((i - 1) / 3 % 1000), '客户名称' || ((i - 1) / 3 % 5000),
       printf('%05d', (i - 1) / 3 % 100000), date('2009-01-01', '+' || ((i - 1) / 3 % 365) || ' days') || ' 00:00:00',
       '租赁项目' || (i % 7), '2009-01-01 00:00:00', '2009-12-31 00:00:00', 365, '平方米', 10, 100, 1000.5 + (i % 3),
       '壹仟元整', ((i - 1) / 3 % 1000) * 3 + 3001.5, '张三', '李四', ''
FROM n;
COMMIT;
SQL
ls -l "$db" | awk '{print "file size: " $5 " bytes"}'

export LIBRARY_BENCH_SQLITE="$db"
if [ -n "$server" ]; then
  echo "== generating $rows rows in PostgreSQL database $pgdb"
  field() { tr ';' '\n' <<<"$server" | sed -n "s/^ *$1 *= *//Ip" | head -n 1; }
  host=$(field "Data Source"); port=$(field "Port"); user=$(field "User ID"); pgpass=$(field "Password")
  catalog=$(field "Initial Catalog")
  admininfo="host=$host port=${port:-5432} dbname=$catalog user=$user"
  PGPASSWORD=$pgpass psql -X -q "$admininfo" -c "CREATE DATABASE $pgdb" >/dev/null
  pgconn="Provider=PostgreSQL;Data Source=$host;Port=${port:-5432};Initial Catalog=$pgdb;User ID=$user;Password=$pgpass"
  "$bin/taxinvoice-tool" initdb "$pgconn" >/dev/null
  PGPASSWORD=$pgpass psql -X -q "host=$host port=${port:-5432} dbname=$pgdb user=$user" >/dev/null <<SQL
INSERT INTO TaxZly ($columns)
SELECT i, lpad((10000000 + (i - 1) / 3)::text, 8, '0'), '承租方' || ((i - 1) / 3 % 1000), '客户名称' || ((i - 1) / 3 % 5000),
       lpad(((i - 1) / 3 % 100000)::text, 5, '0'), timestamp '2009-01-01' + ((i - 1) / 3 % 365) * interval '1 day',
       '租赁项目' || (i % 7), timestamp '2009-01-01', timestamp '2009-12-31', 365, '平方米', 10, 100, 1000.5 + (i % 3),
       '壹仟元整', ((i - 1) / 3 % 1000) * 3 + 3001.5, '张三', '李四', ''
FROM generate_series(1, $rows) AS i;
ANALYZE TaxZly;
SQL
  export LIBRARY_BENCH_PG="$pgconn"
fi

echo "== listing to figures, next to the command-line clients"
"$bin/bench_library"

# shellcheck source=bench/sidebyside.sh
source bench/sidebyside.sh
runs=${LIBRARY_RUNS:-5}
sqliteconn="Provider=SQLite;Data Source=$db"
echo
echo "== the list as CSV, next to the command-line clients writing the same columns as CSV"
side_by_side "sqlite: library --csv / sqlite3 -csv" "$runs" \
  : "'$bin/taxinvoice-tool' library FP01 --csv '$work/list.csv' --db '$sqliteconn' >/dev/null" \
  : "sqlite3 -csv '$db' 'SELECT * FROM TaxZly ORDER BY ID' > '$work/anchor.csv'"
if [ -n "$server" ]; then
  side_by_side "postgresql: library --csv / psql --csv" "$runs" \
    : "'$bin/taxinvoice-tool' library FP01 --csv '$work/list.csv' --db '$pgconn' >/dev/null" \
    : "PGPASSWORD='$pgpass' psql -X -q --csv 'host=$host port=${port:-5432} dbname=$pgdb user=$user' -c 'SELECT * FROM TaxZly ORDER BY ID' > '$work/anchor.csv'"
fi

echo
echo "== a search by a week of dates reads only that week's rows (query plans)"
week="开票日期 >= '2009-03-01 00:00:00' AND 开票日期 < '2009-03-08 00:00:00'"
sqlite3 "$db" "EXPLAIN QUERY PLAN SELECT * FROM TaxZly WHERE $week ORDER BY ID" | sed 's/^/   sqlite: /'
if [ -n "$server" ]; then
  PGPASSWORD=$pgpass psql -X -q "host=$host port=${port:-5432} dbname=$pgdb user=$user" \
    -c "EXPLAIN SELECT * FROM TaxZly WHERE $week ORDER BY ID" | sed 's/^/   postgresql: /'
fi
side_by_side "sqlite: library --from --to (one week) / sqlite3 the same rows" "$runs" \
  : "'$bin/taxinvoice-tool' library FP01 --from 2009-03-01 --to 2009-03-07 --db '$sqliteconn' >/dev/null" \
  : "sqlite3 '$db' \"SELECT ID, 发票号码, 金额合计 FROM TaxZly WHERE $week ORDER BY ID\" >/dev/null"

peak() { # peak resident memory of a command, in MiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {printf "%.1f MiB\n", $2 / 1024}'
}
echo "== peak memory"
echo "sqlite  listing to figures (list model + pass):  $(peak "$bin/bench_library" --benchmark_filter='sqlite/library_listing')"
echo "sqlite  taxinvoice-tool library FP01:            $(peak "$bin/taxinvoice-tool" library FP01 --db "Provider=SQLite;Data Source=$db")"
echo "sqlite  taxinvoice-tool library FP01 --csv:      $(peak "$bin/taxinvoice-tool" library FP01 --db "Provider=SQLite;Data Source=$db" --csv "$work/list.csv")"
echo "sqlite3 CLI select:                              $(peak sqlite3 "$db" "SELECT 发票号码, 金额合计 FROM TaxZly")"
if [ -n "$server" ]; then
  echo "pg      listing to figures (list model + pass):  $(peak "$bin/bench_library" --benchmark_filter='postgresql/library_listing')"
  echo "pg      taxinvoice-tool library FP01:            $(peak "$bin/taxinvoice-tool" library FP01 --db "$pgconn")"
  echo "pg      taxinvoice-tool library FP01 --csv:      $(peak "$bin/taxinvoice-tool" library FP01 --db "$pgconn" --csv "$work/list.csv")"
  echo "psql    select:                                  $(PGPASSWORD=$pgpass peak psql -X -q "host=$host port=${port:-5432} dbname=$pgdb user=$user" -c "SELECT 发票号码, 金额合计 FROM TaxZly")"
fi
"$bin/taxinvoice-tool" library FP01 --db "Provider=SQLite;Data Source=$db"
