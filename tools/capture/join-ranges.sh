#!/bin/sh
# Joins range captures (vantrel-capture --from A --to B --out FOLDER, each on any machine)
# into the whole capture: one folder of frames with the sound of all ranges, or one video
# encoded once from them.
#
#   join-ranges.sh --out FOLDER|FILE.mp4 [--fps F] PART_FOLDER...
#
# The parts' frames keep their numbers (a range's frames are numbered as in a whole
# capture), so together they must run without a gap or a repeat; their sounds are joined
# in frame order, which gives the whole capture's sound sample for sample, since ranges
# that meet share no song frame. --fps must be the parts' frame rate (default 60) and
# matters only for a video, which is encoded as vantrel-capture encodes one.
set -eu

usage() {
    echo "usage: join-ranges.sh --out FOLDER|FILE.mp4 [--fps F] PART_FOLDER..." >&2
    exit 2
}
fail() {
    echo "join-ranges.sh: $*" >&2
    exit 1
}

out=
fps=60
while [ $# -gt 0 ]; do
    case "$1" in
        --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
        --fps) [ $# -ge 2 ] || usage; fps=$2; shift 2 ;;
        --) shift; break ;;
        -*) usage ;;
        *) break ;;
    esac
done
if [ -z "$out" ] || [ $# -lt 1 ]; then usage; fi
command -v ffmpeg >/dev/null 2>&1 || fail "ffmpeg is needed (Debian: apt-get install ffmpeg)"

# The parts by their first frame number.
list=$(mktemp)
trap 'rm -f "$list"' EXIT
for part in "$@"; do
    [ -f "$part/audio.wav" ] || fail "$part is not a range capture folder (no audio.wav)"
    first=
    for path in "$part"/frame-[0-9][0-9][0-9][0-9][0-9][0-9].png; do
        [ -f "$path" ] && first=${path##*/frame-} && break
    done
    [ -n "$first" ] || fail "$part holds no frames"
    echo "${first%.png} $part" >>"$list"
done
parts=$(sort -n "$list" | cut -d' ' -f2-)

sounds=
case "$out" in
    *.mp4) frames=$(mktemp -d) ;;
    *) [ ! -e "$out" ] || fail "$out exists"; frames="$out.partial"; rm -rf "$frames"; mkdir -p "$frames" ;;
esac
cleanup() { rm -f "$list" "$sounds"; rm -rf "$frames"; }
trap cleanup EXIT

# Frames: every number once, from the first part's first to the last part's last.
expected=
sounds=$(mktemp)
IFS='
'
for part in $parts; do
    for path in "$part"/frame-[0-9][0-9][0-9][0-9][0-9][0-9].png; do
        file=${path##*/}
        number=$(echo "$file" | sed 's/^frame-0*\([0-9]\)/\1/; s/\.png$//')
        if [ -n "$expected" ] && [ "$number" -ne "$expected" ]; then
            fail "frame $expected is missing or repeated at $part/$file: do the ranges meet?"
        fi
        cp "$part/$file" "$frames/$file"
        expected=$((number + 1))
    done
    echo "file '$(cd "$part" && pwd)/audio.wav'" >>"$sounds"
done
unset IFS
first=$(sort -n "$list" | head -n 1 | cut -d' ' -f1 | sed 's/^0*\([0-9]\)/\1/')

# Sound: the parts' sounds one after the other, their samples copied unchanged.
ffmpeg -nostdin -hide_banner -loglevel error -y -f concat -safe 0 -i "$sounds" -c copy -bitexact "$frames/audio.wav"

case "$out" in
    *.mp4)
        ffmpeg -nostdin -hide_banner -loglevel error -y \
            -framerate "$fps" -start_number "$first" -i "$frames/frame-%06d.png" -i "$frames/audio.wav" \
            -map 0:v:0 -map 1:a:0 -c:v libx264 -preset medium -crf 18 -pix_fmt yuv420p -r "$fps" \
            -c:a aac -b:a 256k -ar 44100 -movflags +faststart -f mp4 "$out.partial"
        mv "$out.partial" "$out"
        ;;
    *)
        mv "$frames" "$out"
        ;;
esac
echo "join-ranges.sh: frames $first to $((expected - 1)) and their sound in $out"
