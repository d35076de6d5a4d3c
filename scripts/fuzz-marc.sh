#!/usr/bin/env bash
# Fuzzes the MARC record reader with libFuzzer for a bounded time.
#
#   scripts/fuzz-marc.sh [SECONDS] [BUILD_DIR]
#
# Configures a separate clang build (default build-fuzz/, SECONDS default 30)
# with -DTSG_FUZZ=ON, builds only the fuzz_marc target and runs it, starting from
# the MARC fixtures. New corpus entries stay in the build folder; a crash leaves
# its input in BUILD_DIR/fuzz-artifacts/ and makes the script fail.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${2:-$root/build-fuzz}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

cmake -S "$root" -B "$build" "${generator[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSG_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_marc

corpus=$build/tests/sources/fuzz/corpus
artifacts=$build/fuzz-artifacts
mkdir -p "$corpus" "$artifacts"
"$build/tests/sources/fuzz/fuzz_marc" -max_total_time="$seconds" -max_len=8192 \
    -artifact_prefix="$artifacts/" "$corpus" "$root/tests/fixtures/marc"
