#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on SQLite and on a
# throw-away PostgreSQL cluster. CI runs exactly this.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh

. scripts/pg.sh
if ! pg_start; then
    if [ "${CI:-}" = "true" ]; then
        echo "PostgreSQL could not be started; the server tests cannot run" >&2
        exit 1
    fi
    echo "PostgreSQL could not be started; running the SQLite tests only" >&2
fi
trap pg_stop EXIT

cd "${TSG_BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"${TSG_JOBS:-$(nproc)}" "$@"
