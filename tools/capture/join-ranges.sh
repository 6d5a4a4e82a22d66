#!/bin/sh
# Joins finished ranges (render-range.sh, each on any machine) into the whole capture:
# one folder of frames with the sound of all ranges, or one video encoded once from them.
#
#   join-ranges.sh --out FOLDER|FILE.mp4 [--fps F] RANGE_FOLDER...
#
# Nothing is joined until every part is checked: each manifest and every checksum in it
# (range-manifest.sh verify), the same build, bank, song, size and rate in all parts
# (--fps, if given, must be theirs), and frame numbers that run from the first part to
# the last without a gap or a repeat; every missing or repeated range is named. The
# parts' frames keep their numbers (a range's frames are numbered as in a whole capture);
# their sounds are joined in frame order, which gives the whole capture's sound sample for
# sample, since ranges that meet share no song frame. A video is encoded as
# vantrel-capture encodes one.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
usage() {
    echo "usage: join-ranges.sh --out FOLDER|FILE.mp4 [--fps F] RANGE_FOLDER..." >&2
    exit 2
}
fail() {
    echo "join-ranges.sh: $*" >&2
    exit 1
}

out=
fps=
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
case "$out" in *.mp4) ;; *) [ ! -e "$out" ] || fail "$out exists" ;; esac

# vantrel-capture's audio.wav: RIFF, WAVE, fmt (18 bytes: 32-bit float stereo), fact
# (the frame count), data; the samples start at byte 58.
SoundHeader=58
le32() {
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
# The layout above, 44.1 kHz 32-bit float stereo, and data that fills the file.
sound_problem() {
    [ "$(head -c 4 "$1")" = RIFF ] && [ "$(head -c 16 "$1" | tail -c 8)" = "WAVEfmt " ] &&
        [ "$(head -c 42 "$1" | tail -c 4)" = fact ] && [ "$(head -c 54 "$1" | tail -c 4)" = data ] ||
        { echo "$1 is not vantrel-capture's sound (32-bit float stereo WAV)"; return; }
    [ "$(head -c 38 "$1" | tail -c 22 | od -An -tx1)" = "$(printf '\022\0\0\0\003\0\002\0\104\254\0\0\040\142\005\0\010\0\040\0\0\0' |
        od -An -tx1)" ] || { echo "$1 is not 44.1 kHz 32-bit float stereo"; return; }
    size=$(head -c 58 "$1" | tail -c 4 | od -An -tu4 | tr -d ' ')
    [ "$size" -eq $(($(wc -c <"$1") - SoundHeader)) ] || echo "$1: its data size is not its length"
}

list=$(mktemp)
problems=$(mktemp)
frames= sounds=
cleanup() {
    rm -f "$list" "$problems" "$sounds"
    [ -z "$frames" ] || rm -rf "$frames"
    case "$out" in *.mp4) rm -f "$out.partial" ;; esac
}
trap cleanup EXIT

# Every part verified, with the same identity as the first.
identity= reference=
for part in "$@"; do
    part=${part%/}
    if ! range=$("$here/range-manifest.sh" verify "$part" 2>>"$problems"); then continue; fi
    echo "$range $part" >>"$list"
    problem=$(sound_problem "$part/audio.wav")
    [ -z "$problem" ] || echo "$problem" >>"$problems"
    this=$(head -n 6 "$part/manifest.txt")
    if [ -z "$identity" ]; then
        identity=$this reference=$part
    elif [ "$this" != "$identity" ]; then
        for key in size fps build bank song; do
            mine=$(echo "$this" | grep "^$key ")
            theirs=$(echo "$identity" | grep "^$key ")
            [ "$mine" = "$theirs" ] || echo "$part: another $key than $reference (${mine#* } against ${theirs#* })" >>"$problems"
        done
    fi
done
if [ -n "$fps" ] && [ -n "$identity" ]; then
    case "$fps" in */*) ;; *) fps="$fps/1" ;; esac
    [ "fps $fps" = "$(echo "$identity" | grep '^fps ')" ] ||
        echo "--fps $fps is not the parts' rate ($(echo "$identity" | grep '^fps '))" >>"$problems"
fi

# The frame numbers, in order: each range meets the next.
sort -n -k1,1 -k2,2 "$list" >"$list.sorted"
mv "$list.sorted" "$list"
awk '
    NR > 1 && $1 > last + 1 {
        printf "frames %d to %d are missing: nothing between %s (to beat %s) and %s (from beat %s)\n",
            last + 1, $1 - 1, lastPart, lastTo, $5, $3
    }
    NR > 1 && $1 == lastFirst && $2 == last {
        printf "the range of frames %d to %d (beats %s to %s) is there twice: %s and %s\n", $1, $2, $3, $4, lastPart, $5
    }
    NR > 1 && $1 <= last && !($1 == lastFirst && $2 == last) {
        printf "frames %d to %d are repeated: in %s and in %s\n", $1, ($2 < last ? $2 : last), lastPart, $5
    }
    { if (NR == 1 || $2 > last) { last = $2; lastTo = $4; lastPart = $5 } lastFirst = $1 }
' "$list" >>"$problems"
if [ -s "$problems" ]; then
    sed 's/^/join-ranges.sh: /' "$problems" >&2
    fail "nothing joined"
fi

first=$(head -n 1 "$list" | cut -d' ' -f1)
last=$(tail -n 1 "$list" | cut -d' ' -f2)
case "$out" in
    *.mp4) frames=$(mktemp -d) ;;
    *) frames="$out.partial"; rm -rf "$frames"; mkdir -p "$frames" ;;
esac
sounds=$(mktemp)
while read -r _ _ _ _ part; do
    find "$part" -maxdepth 1 -name 'frame-*.png' -exec cp -t "$frames" {} +
    tail -c +$((SoundHeader + 1)) "$part/audio.wav" >>"$sounds"
done <"$list"

# Sound: the parts' samples one after the other under the first part's header with the
# sizes of the whole, so audio.wav is the whole capture's byte for byte.
bytes=$(wc -c <"$sounds")
{
    printf RIFF
    le32 $((bytes + SoundHeader - 8))
    head -c 46 "$(head -n 1 "$list" | cut -d' ' -f5-)/audio.wav" | tail -c +9
    le32 $((bytes / 8))
    printf data
    le32 "$bytes"
    cat "$sounds"
} >"$frames/audio.wav"

case "$out" in
    *.mp4)
        rate=$(echo "$identity" | grep '^fps ' | cut -d' ' -f2)
        ffmpeg -nostdin -hide_banner -loglevel error -y \
            -framerate "$rate" -start_number "$first" -i "$frames/frame-%06d.png" -i "$frames/audio.wav" \
            -map 0:v:0 -map 1:a:0 -c:v libx264 -preset medium -crf 18 -pix_fmt yuv420p -r "$rate" \
            -c:a aac -b:a 256k -ar 44100 -movflags +faststart -f mp4 "$out.partial"
        mv "$out.partial" "$out"
        ;;
    *)
        mv "$frames" "$out"
        frames=
        ;;
esac
echo "join-ranges.sh: $(wc -l <"$list") ranges verified; frames $first to $last and their sound in $out"
