#!/usr/bin/env bash
# The faster export and import against a reference commit (default: main): builds the reference's
# taxinvoice-tool from `git archive REF`, then on SQLite (and PostgreSQL when a server is named) checks
#   - library --csv writes the same bytes and the same figures, for the whole table and for searches, on
#     generated rows and on rows whose cells are in unusual forms;
#   - import stores the same rows (IDs included) and reports the same, for files with invoices the checks
#     refuse and duplicates among them.
# Exits non-zero on the first difference.
#
# Usage: bench/identical.sh [REF] [ROWS]   (ROWS of the generated table, default 200000)
set -euo pipefail
cd "$(dirname "$0")/.."
ref=${1:-main}
rows=${2:-200000}
dir=${BUILD_DIR:-build/release}
[ -f "$dir/CMakeCache.txt" ] || BUILD_DIR=$dir scripts/build Release >/dev/null
cmake --build "$dir" --parallel "${JOBS:-2}" --target taxinvoice-tool | tail -n 1
ours=$(cd "$dir/bin" && pwd)/taxinvoice-tool
refdir=$(pwd)/build/reference
echo "== building taxinvoice-tool of $ref ($(git rev-parse --short "$ref")) in $refdir"
rm -rf "$refdir/src"
mkdir -p "$refdir/src"
git archive "$ref" | tar -x -C "$refdir/src"
BUILD_DIR="$refdir/build" TARGETS=taxinvoice-tool CCACHE_BASEDIR="$refdir/src" "$refdir/src/scripts/build" Release |
  tail -n 1
theirs=$refdir/build/bin/taxinvoice-tool
work=$(mktemp -d /tmp/identical.XXXXXX)
server=${LIBRARY_BENCH_PG_SERVER:-${TAX_TEST_PG:-}}
pgdbs=()
cleanup() {
  for db in "${pgdbs[@]}"; do
    PGPASSWORD=$pgpass psql -X -q "$admininfo" -c "DROP DATABASE IF EXISTS $db" >/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
if [ -n "$server" ]; then
  field() { tr ';' '\n' <<<"$server" | sed -n "s/^ *$1 *= *//Ip" | head -n 1; }
  host=$(field "Data Source"); port=$(field "Port"); user=$(field "User ID"); pgpass=$(field "Password")
  admininfo="host=$host port=${port:-5432} dbname=$(field "Initial Catalog") user=$user"
fi
# A fresh database: prints its connection string.
fresh() { # provider name
  if [ "$1" = sqlite ]; then
    "$ours" initdb "Provider=SQLite;Data Source=$work/$2.db" >/dev/null
    echo "Provider=SQLite;Data Source=$work/$2.db"
  else
    local db=identical_$2_$$
    PGPASSWORD=$pgpass psql -X -q "$admininfo" -c "CREATE DATABASE $db" >/dev/null
    pgdbs+=("$db")
    local conn="Provider=PostgreSQL;Data Source=$host;Port=${port:-5432};Initial Catalog=$db;User ID=$user;Password=$pgpass"
    "$ours" initdb "$conn" >/dev/null
    echo "$conn"
  fi
}
sql() { # provider connection statement...
  local provider=$1 conn=$2
  shift 2
  if [ "$provider" = sqlite ]; then
    sqlite3 "${conn#*Data Source=}" "$@"
  else
    local db=${conn#*Initial Catalog=}
    PGPASSWORD=$pgpass psql -X -q -v ON_ERROR_STOP=1 "host=$host port=${port:-5432} dbname=${db%%;*} user=$user" \
      -c "$*" >/dev/null
  fi
}
rowsof() { # provider connection table: every row, in ID order, as the database gives it
  if [ "$1" = sqlite ]; then
    sqlite3 -csv "${2#*Data Source=}" "SELECT * FROM $3 ORDER BY ID"
  else
    local db=${2#*Initial Catalog=}
    PGPASSWORD=$pgpass psql -X -q --csv "host=$host port=${port:-5432} dbname=${db%%;*} user=$user" \
      -c "SELECT * FROM $3 ORDER BY ID"
  fi
}
same() { # what file-a file-b
  if cmp -s "$2" "$3"; then
    echo "   same: $1 ($(wc -c <"$2") bytes)"
  else
    echo "   DIFFERENT: $1" >&2
    cmp "$2" "$3" >&2 || true
    exit 1
  fi
}

providers=(sqlite)
[ -n "$server" ] && providers+=(postgresql)
columns="ID, 发票号码, 承租方, 客户名称, 客户编码, 开票日期, 租赁项目, 开始日期, 停止日期, 天数, 单位, 数量, 收费标准, 金额, 金额大写, 金额合计, 开票人, 收款人, 备注"
for provider in "${providers[@]}"; do
  echo "== $provider: library --csv"
  conn=$(fresh "$provider" list)
  if [ "$provider" = sqlite ]; then
    number="printf('%08d', 10000000 + (i - 1) / 3)"; code="printf('%05d', (i - 1) / 3 % 100000)"
    day="date('2009-01-01', '+' || ((i - 1) / 3 % 365) || ' days') || CASE WHEN i % 5 = 0 THEN ' 08:30:00' ELSE ' 00:00:00' END"
    newline="char(10)"
    series="(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows) SELECT i FROM n) AS n"
  else
    number="lpad((10000000 + (i - 1) / 3)::text, 8, '0')"; code="lpad(((i - 1) / 3 % 100000)::text, 5, '0')"
    day="timestamp '2009-01-01' + ((i - 1) / 3 % 365) * interval '1 day' + CASE WHEN i % 5 = 0 THEN interval '8 hours 30 minutes' ELSE interval '0' END"
    newline="chr(10)"
    series="generate_series(1, $rows) AS i"
  fi
  sql "$provider" "$conn" "INSERT INTO TaxZly ($columns) SELECT i, $number, '承租方' || ((i - 1) / 3 % 1000),
    CASE WHEN i % 7 = 0 THEN ' 客户,\"名\"' || (i % 50) ELSE '客户名称' || ((i - 1) / 3 % 5000) END, $code, $day,
    CASE WHEN i % 11 = 0 THEN '=项目' ELSE '租赁项目' || (i % 7) END, '2009-01-01 00:00:00', '2009-12-31 00:00:00',
    CASE WHEN i % 13 = 0 THEN NULL ELSE 365 END, '平方米', 10 - i % 20, 100, 1000.5 + (i % 3) - (i % 17) * 0.333,
    '壹仟元整', ((i - 1) / 3 % 1000) * 3 + 3001.5, '张三', '李四', CASE WHEN i % 9 = 0 THEN '两行' || $newline || '备注' ELSE '' END
    FROM $series"
  if [ "$provider" = sqlite ]; then # cells in forms only a table without column types holds
    sqlite3 "$work/list.db" "INSERT INTO TaxZly (ID, 发票号码, 客户名称, 开票日期, 金额合计, 天数, 金额) VALUES
      ($rows + 1, 'X1', '\u3000甲', '2009-05-01', 'abc', 12.5, 1e20),
      ($rows + 2, 'X2', '乙 ', ' 2009-05-01 00:00:00', '1e3', 'x', -0.005),
      ($rows + 3, 'X3', '丙', '2009-02-30 00:00:00', 7, 3, NULL),
      ($rows + 4, 'X4', '-12', '2009-05-01T10:20:30', -12.5, -3, 0.125)"
  fi
  for search in "" "--from 2009-03-01 --to 2009-03-31" "--name 客户" "--number 10000007"; do
    # shellcheck disable=SC2086
    "$ours" library FP01 $search --csv "$work/ours.csv" --db "$conn" >"$work/ours.out"
    # shellcheck disable=SC2086
    "$theirs" library FP01 $search --csv "$work/theirs.csv" --db "$conn" >"$work/theirs.out"
    same "CSV ${search:-(all rows)}" "$work/ours.csv" "$work/theirs.csv"
    same "figures ${search:-(all rows)}" "$work/ours.out" "$work/theirs.out"
  done

  echo "== $provider: import"
  awk -v out="$work/invoices" 'BEGIN {
    for (f = 0; f < 3; f++) {
      file = out "-" f ".json"; printf "[" > file
      for (i = f * 700; i < (f + 1) * 700; i++) {
        if (i > f * 700) printf "," > file
        n = (i % 97 == 5) ? i - 1 : i                     # now and then a number given twice
        code = (i % 89 == 3) ? "123" : sprintf("%05d", i) # now and then a code the checks refuse
        kind = (i % 3 == 0) ? "FP04" : "FP01"
        if (kind == "FP01")
          printf "{\"kind\":\"FP01\",\"header\":{\"发票号码\":\"%08d\",\"承租方\":\"承租方%d\",\"客户名称\":\"客户, \\\"名\\\" %d\",\"客户编码\":\"%s\",\"开票日期\":\"2009-%02d-%02d%s\",\"开票人\":\"张三\",\"收款人\":\"李四\",\"备注\":\"%s\"},\"lines\":[{\"租赁项目\":\"房屋\",\"开始日期\":\"2009-01-01\",\"停止日期\":\"2009-12-31\",\"天数\":\"365\",\"单位\":\"平方米\",\"数量\":\"10\",\"收费标准\":\"100\",\"金额\":\"%d.25\"},{\"租赁项目\":\"车位\",\"单位\":\"个\",\"数量\":\"2\",\"收费标准\":\"50\",\"金额\":\"100\"}]}", 40000000 + n, i % 1000, i, code, i % 12 + 1, i % 28 + 1, (i % 4 == 0) ? " 09:30:15" : "", (i % 5 == 0) ? "两行\\n备注" : "", i % 1000 > file
        else
          printf "{\"kind\":\"FP04\",\"header\":{\"发票号码\":\"%08d\",\"客户名称\":\"客户%d\",\"客户编码\":\"%s\",\"开票日期\":\"2009-11-26\",\"制票单位\":\"某单位\"},\"lines\":[{\"项目\":\"服务\",\"单位\":\"次\",\"数量\":\"%d\",\"收费标准\":\"10\",\"金额\":\"%d0\"}]}", 40000000 + n, i, code, i % 9 + 1, i % 9 + 1 > file
      }
      printf "]\n" > file; close(file)
    }
  }'
  ours_db=$(fresh "$provider" ours)
  theirs_db=$(fresh "$provider" theirs)
  set +e
  "$ours" import "$work"/invoices-*.json --db "$ours_db" >"$work/ours.out" 2>"$work/ours.err"
  echo "exit $?" >>"$work/ours.out"
  "$theirs" import "$work"/invoices-*.json --db "$theirs_db" >"$work/theirs.out" 2>"$work/theirs.err"
  echo "exit $?" >>"$work/theirs.out"
  set -e
  same "import's report" "$work/ours.out" "$work/theirs.out"
  same "import's refusals" "$work/ours.err" "$work/theirs.err"
  for table in TaxZly TaxFwhy; do
    rowsof "$provider" "$ours_db" "$table" >"$work/ours-$table.csv"
    rowsof "$provider" "$theirs_db" "$table" >"$work/theirs-$table.csv"
    same "stored rows of $table" "$work/ours-$table.csv" "$work/theirs-$table.csv"
  done
done
echo "all the same"
