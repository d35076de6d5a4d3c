#!/usr/bin/env bash
# Installs what is missing, builds, creates a home folder on first use and
# starts the program on it (embedded SQLite database).
#   scripts/run.sh [HOME]      default HOME: ./home, or $TUSHUGUAN_HOME
# A new home's first operator is $TSG_OPERATOR (admin); the password is
# typed on the terminal, or read from the first line of $TSG_PASSWORD_FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
home=${1:-${TUSHUGUAN_HOME:-$PWD/home}}
build=${TSG_BUILD_DIR:-build}
new_home=
if [ ! -f "$home/set_ini/init_ini.ini" ]; then
    new_home=1
    # Said before the build, which takes a while.
    if [ -z "${TSG_PASSWORD_FILE:-}" ] && [ ! -t 0 ]; then
        echo "No terminal to type the first operator's password on: put it on the first line of a file" \
             "and run TSG_PASSWORD_FILE=FILE scripts/run.sh" >&2
        exit 2
    fi
fi
scripts/deps.sh
scripts/build.sh
if [ -n "$new_home" ]; then
    operator=${TSG_OPERATOR:-admin}
    echo "Creating the home folder $home with the operator \"$operator\"."
    "$build/tools/setup/tushuguan-setup" init "$home" --operator "$operator" \
        ${TSG_PASSWORD_FILE:+--password-file "$TSG_PASSWORD_FILE"}
fi
exec "$build/src/app/tushuguan" --home "$home"
