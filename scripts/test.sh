#!/usr/bin/env bash
# Installs what is missing, builds KESTREL and runs every test. Each kind of
# build is made once: every test (core, builder, command-line tool and the Qt
# program offscreen) runs in one build under AddressSanitizer and
# UndefinedBehaviorSanitizer; a Release build makes the programs and the
# benchmarks, is installed into a scratch folder, and examples/ is built
# against that installation as a project of its own, whose read_table must
# print what kestrel-cli rows --all prints.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-layers.sh
export QT_QPA_PLATFORM=offscreen

# The ODBC session tests run against a throwaway PostgreSQL server on loopback,
# up for the test run and removed on exit; the script fails if it cannot start.
pg_dir=$(mktemp -d /tmp/kestrel-pg.XXXXXX)
scratch=$(mktemp -d /tmp/kestrel-install.XXXXXX)
trap 'bash scripts/test-postgres.sh stop "$pg_dir"; rm -rf "$scratch"' EXIT
bash scripts/test-postgres.sh start "$pg_dir" >/dev/null
source "$pg_dir/env.sh"

bash scripts/build.sh build-asan -DKESTREL_SANITIZE=ON -DKESTREL_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug
# Leaks are checked in our code; the window's tests run Qt, whose process-long
# allocations are not ours to judge, so they run without the leak check.
(cd build-asan && export UBSAN_OPTIONS=print_stacktrace=1 &&
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp" \
    ctest --output-on-failure -j2 -E '^app_test' &&
  ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j2 -R '^app_test')

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DKESTREL_BUILD_TESTS=OFF \
  -DKESTREL_BUILD_BENCH=ON -DKESTREL_BUILD_BUILDER=OFF
cmake --install build --prefix "$scratch/prefix" >/dev/null
cmake -S examples -B "$scratch/examples" -G Ninja -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
ninja -C "$scratch/examples" >/dev/null
# The same program built with nothing but the pkg-config file's flags.
PKG_CONFIG_PATH="$scratch/prefix/lib/pkgconfig" g++ examples/read_table.cpp \
  -o "$scratch/read_table_pc" $(PKG_CONFIG_PATH="$scratch/prefix/lib/pkgconfig" pkg-config --cflags --libs kestrel)
build-asan/tools/oragen/oragen sample "$scratch/sample" >/dev/null
s="$scratch/sample"
for table in SCOTT.EMP HR.BIG_ROWS HR.COUNTRIES_IOT; do
  "$scratch/examples/read_table" "$s/system01.dbf" "$table" "$s/users01.dbf" "$s/users02.dbf" \
    >"$scratch/library.txt" 2>/dev/null
  build/src/cli/kestrel-cli rows --system "$s/system01.dbf" --user "$s/users01.dbf" \
    --user "$s/users02.dbf" "$table" --all >"$scratch/cli.txt" 2>/dev/null
  cmp "$scratch/library.txt" "$scratch/cli.txt" || { echo "read_table differs from rows --all for $table"; exit 1; }
done
echo "examples/read_table against the installed library: as rows --all"
