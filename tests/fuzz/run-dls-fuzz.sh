#!/bin/sh
# Builds the DLS loader fuzzer with clang and runs it for SECONDS (default 60) over the
# committed seed corpus. New inputs go to BUILD/work/dls, crashes to BUILD/artifacts;
# exits non-zero when the fuzzer finds a fault.
#   tests/fuzz/run-dls-fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$here/../../build-fuzz}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DFUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" --target dls_fuzzer
cmake --build "$build" --target fuzz-dls
