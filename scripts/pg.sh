#!/usr/bin/env bash
# A throw-away PostgreSQL cluster on a local socket, for the server tests.
# Source it, then: pg_start; ...; pg_stop

pg_bin() {
    local v
    for v in /usr/lib/postgresql/*/bin; do echo "$v"; done | sort -V | tail -n 1
}

pg_as() {
    # initdb and the server refuse to run as root.
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

pg_start() {
    local bin; bin=$(pg_bin)
    [ -x "$bin/initdb" ] || { echo "PostgreSQL is not installed" >&2; return 1; }
    PG_DIR=$(mktemp -d /tmp/tsg-pg.XXXXXX)
    PG_PORT=${TSG_PG_PORT:-55432}
    PG_USER=postgres
    [ "$(id -u)" -eq 0 ] && chown postgres "$PG_DIR" || PG_USER=$(id -un)
    chmod 700 "$PG_DIR"
    pg_as "$bin/initdb" -D "$PG_DIR/data" -A trust -U "$PG_USER" -E UTF8 --locale=C.UTF-8 >"$PG_DIR/initdb.log" 2>&1 \
        || { cat "$PG_DIR/initdb.log" >&2; return 1; }
    pg_as "$bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
        -o "-k $PG_DIR -p $PG_PORT -c listen_addresses='' -c fsync=off -c max_connections=200" start >/dev/null \
        || { cat "$PG_DIR/server.log" >&2; return 1; }
    export TUSHUGUAN_TEST_PG="host=$PG_DIR port=$PG_PORT user=$PG_USER"
    echo "PostgreSQL test server: $TUSHUGUAN_TEST_PG"
}

pg_stop() {
    [ -n "${PG_DIR:-}" ] || return 0
    pg_as "$(pg_bin)/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$PG_DIR"
    PG_DIR=""
}
