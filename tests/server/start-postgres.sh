#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a throwaway PostgreSQL server for the server tests, on a private
# loopback port and socket folder, apart from any cluster the package runs.
# Prints the line to evaluate:  eval "$(tests/server/start-postgres.sh)"
# which exports QUIZORA_TEST_PG. "--stop" stops the server and removes it,
# "--restart" restarts it.
# Settings: QUIZORA_PG_PORT (54329), QUIZORA_PG_DIR (/tmp/quizora-test-pg).
set -euo pipefail

port=${QUIZORA_PG_PORT:-54329}
root=${QUIZORA_PG_DIR:-/tmp/quizora-test-pg}
data=$root/data
url="postgres://quizora@127.0.0.1:$port/quizora_test"

bin=$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "start-postgres: PostgreSQL is not installed (make deps installs it)" >&2
    exit 1
fi

# The server refuses to run as root: as root it runs as the postgres user.
as_owner() {
    if [ "$(id -u)" = 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

if [ "${1:-}" = "--stop" ]; then
    if [ -d "$data" ]; then
        as_owner "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$root"
    exit 0
fi

# "--restart": a fast restart of the running server, as an operator's
# upgrade would do it under load.
if [ "${1:-}" = "--restart" ]; then
    as_owner "$bin/pg_ctl" -D "$data" -m fast -w restart >/dev/null
    exit 0
fi

if [ -d "$data" ] && as_owner "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    echo "export QUIZORA_TEST_PG=$url"
    exit 0
fi

rm -rf "$root"
mkdir -p "$root/socket"
if [ "$(id -u)" = 0 ]; then
    chown -R postgres: "$root"
fi

# Trust is limited to this throwaway server's loopback port and socket.
as_owner "$bin/initdb" -D "$data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync \
    >"$root/initdb.log" 2>&1 || {
    cat "$root/initdb.log" >&2
    exit 1
}
as_owner "$bin/pg_ctl" -D "$data" -l "$root/server.log" -w -t 60 start \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $root/socket -c fsync=off" >/dev/null || {
    cat "$root/server.log" >&2
    exit 1
}
psql() { as_owner "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U postgres "$@"; }
psql -d postgres -c "CREATE ROLE quizora LOGIN" >&2
psql -d postgres -c "CREATE DATABASE quizora_test OWNER quizora" >&2
echo "export QUIZORA_TEST_PG=$url"
