#!/bin/sh
# Builds a fuzzer with clang and runs it for SECONDS (default 60) over its committed seed
# corpus. TARGET is dls (the General MIDI bank loader) or patch-bank (patch banks given to
# vantrel-song render, checked and then played). New inputs go to BUILD/work/TARGET,
# crashes to BUILD/artifacts; exits non-zero when the fuzzer finds a fault.
#   tests/fuzz/run-fuzz.sh TARGET [SECONDS] [BUILD_DIR]
set -eu
target=${1:?usage: run-fuzz.sh dls|patch-bank [SECONDS] [BUILD_DIR]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
build=${3:-$here/../../build-fuzz}
case "$target" in
  dls|patch-bank) ;;
  *) echo "run-fuzz.sh: unknown target '$target' (dls, patch-bank)" >&2; exit 2 ;;
esac
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DFUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" --target "fuzz-$target"
