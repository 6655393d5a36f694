#!/usr/bin/env bash
# A throwaway PostgreSQL 15 server on loopback for the ODBC session tests.
#   test-postgres.sh start DIR   makes a cluster in DIR, starts it on a free port and
#                                prints the shell exports the tests read
#                                (KESTREL_TEST_ODBC, _USER, _PASSWORD, and KESTREL_TEST_PG,
#                                the server as libpq names it); also kept in DIR/env.sh
#   test-postgres.sh stop DIR    stops that server and removes DIR
# KESTREL_TEST_PG_DURABLE=1 starts the server with PostgreSQL's own settings
# (fsync, synchronous commit and full page writes on), as the load benchmark's
# figures with durable commits need.
set -euo pipefail

pg_bin=/usr/lib/postgresql/15/bin
odbc_driver="PostgreSQL Unicode"
database=kestrel_test
role=kestrel
admin=kestrel_admin

usage() {
  echo "usage: $0 start|stop DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
command=$1
dir=$2

# PostgreSQL refuses to run as root: as root, run its programs as the postgres
# system user the package creates.
as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start() {
  [ -x "$pg_bin/initdb" ] || { echo "PostgreSQL 15 is not installed ($pg_bin)" >&2; exit 1; }
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"

  # The password is new for every cluster; host connections need it (SCRAM), so
  # a wrong password really fails. Local socket connections (for setup) are trusted.
  local password
  password="kt-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
  as_server_user "$pg_bin/initdb" -D "$dir/data" -U "$admin" -E UTF8 --locale=C \
    --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }

  # A throwaway cluster needs no durability: without a disk flush per commit,
  # one autocommitted insert per row runs at the speed of the client.
  local durability="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  [ "${KESTREL_TEST_PG_DURABLE:-}" = 1 ] && durability=""
  local port started=""
  for port in $(seq 54329 54428); do
    port_in_use "$port" && continue
    if as_server_user "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -c listen_addresses=127.0.0.1 -k $dir $durability" start >/dev/null 2>&1; then
      started=$port
      break
    fi
  done
  if [ -z "$started" ]; then
    echo "PostgreSQL did not start; its log:" >&2
    cat "$dir/server.log" >&2 2>/dev/null || true
    exit 1
  fi

  as_server_user "$pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$started" -U "$admin" \
    -d postgres >/dev/null <<SQL
CREATE ROLE $role LOGIN PASSWORD '$password';
CREATE DATABASE $database OWNER $role ENCODING 'UTF8';
SQL

  cat >"$dir/env.sh" <<ENV
export KESTREL_TEST_ODBC='Driver=$odbc_driver;Server=127.0.0.1;Port=$started;Database=$database;'
export KESTREL_TEST_ODBC_USER='$role'
export KESTREL_TEST_ODBC_PASSWORD='$password'
export KESTREL_TEST_PG='postgresql://$role@127.0.0.1:$started/$database'
ENV
  cat "$dir/env.sh"
  echo "PostgreSQL started on 127.0.0.1:$started (data in $dir)" >&2
}

stop() {
  [ -d "$dir" ] || return 0
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_server_user "$pg_bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
