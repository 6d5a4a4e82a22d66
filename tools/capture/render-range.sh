#!/bin/sh
# Renders one range of a long capture as a job that may be killed and run again:
#
#   render-range.sh --build DIR --size WxH --fps F --from BEAT --to BEAT --out FOLDER
#
# vantrel-capture (from the build folder DIR, with its gm.dls) renders into a hidden
# folder beside FOLDER (.FOLDER.partial.HOST.PID); the manifest (range-manifest.sh)
# is written last and the folder renamed to FOLDER only then, so a job killed at any
# point leaves nothing under a finished name (and the next job of the range on that host
# removes what it left). Run again on a finished FOLDER it only
# re-checks it: a range that verifies is left as it is; one that does not (a corrupted
# frame, an edited manifest) is moved aside to FOLDER.rejected.N and rendered anew; one
# made with other settings or another build is refused.
#
# VANTREL_RANGE_KILL_ONCE=BEAT:STAMP (a test's switch): the range starting at BEAT kills
# itself once, after rendering and before its rename, and creates STAMP so the retry runs.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
usage() {
    echo "usage: render-range.sh --build DIR --size WxH --fps F --from BEAT --to BEAT --out FOLDER" >&2
    exit 2
}
fail() {
    echo "render-range.sh: $*" >&2
    exit 1
}

build= size= fps= from= to= out=
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case "$1" in
        --build) build=$2 ;;
        --size) size=$2 ;;
        --fps) fps=$2 ;;
        --from) from=$2 ;;
        --to) to=$2 ;;
        --out) out=$2 ;;
        *) usage ;;
    esac
    shift 2
done
[ -n "$build" ] && [ -n "$size" ] && [ -n "$fps" ] && [ -n "$from" ] && [ -n "$to" ] && [ -n "$out" ] || usage
[ -x "$build/vantrel-capture" ] || fail "$build/vantrel-capture not found: give the build folder"
out=${out%/}
parent=$(dirname "$out")
name=$(basename "$out")
mkdir -p "$parent"

# The identity every part of one capture must share.
identity=$(mktemp)
trap 'rm -f "$identity"' EXIT
"$here/range-manifest.sh" identity --build "$build" --size "$size" --fps "$fps" >"$identity"

if [ -e "$out" ]; then
    if "$here/range-manifest.sh" verify "$out" >/dev/null 2>"$identity.why"; then
        # Finished before: the same range of the same capture is done; anything else is refused.
        if ! head -n 6 "$out/manifest.txt" | cmp -s - "$identity"; then
            rm -f "$identity.why"
            fail "$out is a finished range of another build, size or rate: remove it or choose another folder"
        fi
        if ! grep -qx "beats $from $to" "$out/manifest.txt"; then
            rm -f "$identity.why"
            fail "$out is a finished range of other beats ($(grep '^beats ' "$out/manifest.txt"))"
        fi
        rm -f "$identity.why"
        echo "render-range.sh: $out is finished and verifies; nothing to do"
        exit 0
    fi
    n=1
    while [ -e "$out.rejected.$n" ]; do n=$((n + 1)); done
    echo "render-range.sh: $out does not verify ($(head -n 1 "$identity.why")); moved to $out.rejected.$n, rendering again" >&2
    rm -f "$identity.why"
    mv "$out" "$out.rejected.$n"
fi

# What a killed job of this range on this host left (its process is gone) goes first.
for stale in "$parent/.$name.partial.$(hostname)".*; do
    [ -d "$stale" ] || continue
    kill -0 "${stale##*.}" 2>/dev/null || { echo "render-range.sh: removing $stale, left by a killed job" >&2; rm -rf "$stale"; }
done
work="$parent/.$name.partial.$(hostname).$$"
rm -rf "$work"
mkdir "$work"
trap 'rm -f "$identity"; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cmd="$build/vantrel-capture --size $size --fps $fps --from $from --to $to --out $work/frames"
echo "render-range.sh: $(hostname): $cmd" >&2
"$build/vantrel-capture" --size "$size" --fps "$fps" --from "$from" --to "$to" --out "$work/frames" >"$work/summary.txt" ||
    fail "vantrel-capture failed for beats $from to $to"
cat "$work/summary.txt"

if [ -n "${VANTREL_RANGE_KILL_ONCE:-}" ]; then
    stamp=${VANTREL_RANGE_KILL_ONCE#*:}
    if [ "${VANTREL_RANGE_KILL_ONCE%%:*}" = "$from" ] && mkdir "$stamp" 2>/dev/null; then
        echo "render-range.sh: killed on purpose (VANTREL_RANGE_KILL_ONCE) before beats $from to $to were finished" >&2
        kill -KILL $$
    fi
fi

"$here/range-manifest.sh" write "$work/frames" --from "$from" --to "$to" <"$identity"
# One rename makes the range finished; another job that finished the same range first wins.
if ! mv -T "$work/frames" "$out" 2>/dev/null; then
    "$here/range-manifest.sh" verify "$out" >/dev/null || fail "cannot rename the finished range to $out"
    echo "render-range.sh: $out was finished by another job meanwhile"
fi
echo "render-range.sh: beats $from to $to finished in $out"
