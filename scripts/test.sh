#!/usr/bin/env bash
# Installs what is missing, builds KESTREL and runs every test: the whole suite
# (core, builder, command-line tool and the Qt program offscreen), then the
# core tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

# The ODBC session tests run against a throwaway PostgreSQL server on loopback,
# up for both test runs and removed on exit; the script fails if it cannot start.
pg_dir=$(mktemp -d /tmp/kestrel-pg.XXXXXX)
trap 'bash scripts/test-postgres.sh stop "$pg_dir"' EXIT
bash scripts/test-postgres.sh start "$pg_dir" >/dev/null
source "$pg_dir/env.sh"

bash scripts/build.sh build -DKESTREL_BUILD_BENCH=ON
(cd build && ctest --output-on-failure -j2)

bash scripts/build.sh build-asan -DKESTREL_SANITIZE=ON -DKESTREL_BUILD_APP=OFF \
  -DKESTREL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j2)
