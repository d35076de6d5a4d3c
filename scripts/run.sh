#!/usr/bin/env bash
# Installs what is missing, builds, creates a home folder on first use and
# starts the program on it (embedded SQLite database).
#   scripts/run.sh [HOME]      default HOME: ./home, or $TUSHUGUAN_HOME
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
home=${1:-${TUSHUGUAN_HOME:-$PWD/home}}
build=${TSG_BUILD_DIR:-build}
if [ ! -f "$home/set_ini/init_ini.ini" ]; then
    operator=${TSG_OPERATOR:-admin}
    echo "Creating the home folder $home with the operator \"$operator\"."
    "$build/tools/setup/tushuguan-setup" init "$home" --operator "$operator" \
        ${TSG_PASSWORD_FILE:+--password-file "$TSG_PASSWORD_FILE"}
fi
exec "$build/src/app/tushuguan" --home "$home"
