#!/usr/bin/env bash
# Builds and runs every benchmark (not part of the tests); each prints its
# figures beside their peer or target. SQLite always; PostgreSQL too when
# TUSHUGUAN_TEST_PG names a server, or with TSG_BENCH_PG=1, which starts a
# throw-away one here. Names given run only those benches:
#   scripts/bench.sh booklist startup
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
build=${TSG_BUILD_DIR:-build}

if [ "${TSG_BENCH_PG:-}" = "1" ] && [ -z "${TUSHUGUAN_TEST_PG:-}" ]; then
    . scripts/pg.sh
    pg_start
    trap pg_stop EXIT
fi
if [ -n "${TUSHUGUAN_TEST_PG:-}" ]; then
    echo "engines: SQLite and PostgreSQL ($TUSHUGUAN_TEST_PG)"
else
    echo "engines: SQLite only (TSG_BENCH_PG=1 starts a PostgreSQL server)"
fi

failed=()
for b in "$build"/bench/bench_*; do
    [ -x "$b" ] && [ -f "$b" ] || continue
    name=$(basename "$b")
    if [ $# -gt 0 ]; then
        wanted=0
        for w in "$@"; do [ "$name" = "bench_$w" ] || [ "$name" = "$w" ] && wanted=1; done
        [ "$wanted" = 1 ] || continue
    fi
    echo "== $name"
    if ! QT_QPA_PLATFORM=offscreen "$b"; then
        failed+=("$name")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}" >&2
    exit 1
fi
