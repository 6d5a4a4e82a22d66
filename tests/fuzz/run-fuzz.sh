#!/bin/sh
# Builds a fuzzer with clang and runs it for SECONDS (default 60) over its committed seed
# corpus. TARGET is one of
#   dls              the General MIDI bank loader
#   patch-bank       patch banks given to vantrel-song render, checked and then played
#   project-source   project sources given to vantrel-project build, then loaded back
#   project-streams  stream files given to vantrel-project dump and eval
#   song-source      song sources given to vantrel-song compile|render --song, then played
#   soundfont        SoundFonts given to vantrel-song make-dls, converted and loaded back
# New inputs go to BUILD/work/TARGET, crashes and hangs to BUILD/artifacts; exits non-zero
# when the fuzzer finds a fault.
#   tests/fuzz/run-fuzz.sh TARGET [SECONDS] [BUILD_DIR]
set -eu
targets="dls, patch-bank, project-source, project-streams, song-source, soundfont"
target=${1:?usage: run-fuzz.sh TARGET [SECONDS] [BUILD_DIR] (TARGET: $targets)}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
build=${3:-$here/../../build-fuzz}
case "$target" in
  dls|patch-bank|project-source|project-streams|song-source|soundfont) ;;
  *) echo "run-fuzz.sh: unknown target '$target' ($targets)" >&2; exit 2 ;;
esac
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DFUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" --target "fuzz-$target"
