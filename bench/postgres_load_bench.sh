#!/usr/bin/env bash
# kestrel-cli load into PostgreSQL beside psql \copy of the same rows, in the
# same run, into a server with PostgreSQL's own durable settings (fsync,
# synchronous commit, full page writes). The rows: the builder's benchmark
# table BENCH.T of SIZE MiB. KESTREL loads it from the datafiles into table
# k.T (made by the load); PostgreSQL then writes k.T out with \copy ... TO, and
# the yardstick is \copy ... FROM of that file into an empty copy of k.T.
#
# usage: bench/postgres_load_bench.sh BUILD_DIR WORK_DIR [SIZE_MIB] [JOBS]
#        (BUILD_DIR holds src/cli/kestrel-cli and tools/oragen/oragen;
#        defaults: 256 MiB, 2 jobs)
set -euo pipefail
build=$(cd "$1" && pwd)
work=$2
size=${3:-256}
jobs=${4:-2}
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$work"
work=$(cd "$work" && pwd)

pg_dir=$(mktemp -d /tmp/kestrel-pg-bench.XXXXXX)
trap 'bash "$here/scripts/test-postgres.sh" stop "$pg_dir"' EXIT
KESTREL_TEST_PG_DURABLE=1 bash "$here/scripts/test-postgres.sh" start "$pg_dir" >/dev/null
source "$pg_dir/env.sh"
export PGPASSWORD=$KESTREL_TEST_ODBC_PASSWORD

db="$work/bench-$size"
[ -f "$db/bench01.dbf" ] || "$build/tools/oragen/oragen" bench "$db" --size-mib "$size" >/dev/null
files="--system $db/system01.dbf --user $db/bench01.dbf"
psql=(psql -X -q -v ON_ERROR_STOP=1 "$KESTREL_TEST_PG")
"${psql[@]}" -c "CREATE SCHEMA k; CREATE SCHEMA y"

now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }
start=$(now)
"$build/src/cli/kestrel-cli" load $files BENCH.T --db "$KESTREL_TEST_PG" --schema k \
  --jobs "$jobs" >/dev/null 2>&1
kestrel=$(calc "$(now) - $start")
rows=$("${psql[@]}" -At -c 'SELECT count(*) FROM k."T"')

"${psql[@]}" -c "\\copy k.\"T\" TO '$work/bench-rows.txt'"
"${psql[@]}" -c 'CREATE TABLE y."T" (LIKE k."T")'
start=$(now)
"${psql[@]}" -c "\\copy y.\"T\" FROM '$work/bench-rows.txt'"
yardstick=$(calc "$(now) - $start")
rm -f "$work/bench-rows.txt"

printf 'rows: %s (BENCH.T, %s MiB of datafile), durable server settings\n' "$rows" "$size"
printf 'kestrel-cli load --jobs %s (datafiles to table): %6.1f s  %8.0f rows/s\n' \
  "$jobs" "$kestrel" "$(calc "$rows / $kestrel")"
printf 'psql \\copy FROM a text file (yardstick):          %6.1f s  %8.0f rows/s\n' \
  "$yardstick" "$(calc "$rows / $yardstick")"
printf 'kestrel-cli at %.2fx the speed of psql \\copy\n' "$(calc "$yardstick / $kestrel")"
