#!/usr/bin/env bash
# Configures (once) and builds everything into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TSG_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
    # Without the precompiled header every source must include what it
    # uses, so this build proves each one compiles on its own.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSG_PCH=OFF
fi
cmake --build "$build" -- -j"${TSG_JOBS:-$(nproc)}"
