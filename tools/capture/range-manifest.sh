#!/bin/sh
# The manifest of a finished range (manifest.txt in its folder), which says what the
# folder holds and lets any machine check it:
#
#   vantrel-range 1
#   size 480x202
#   fps 60/1
#   build SHA256      of vantrel-capture, which embeds the project, the song and the shaders
#   bank SHA256|none  of the gm.dls beside it, which the song's sample players read
#   song SHA256|none  of the compiled song the build embeds (data/song/EmbeddedSong.cpp)
#   beats FROM TO     as given to vantrel-capture
#   frames FIRST LAST the frame numbers in the folder, every one in between
#   checksums
#   SHA256  frame-FIRST.png ... one line per frame, then audio.wav (sha256sum's format)
#
# The first six lines are the capture's identity: every part of one capture shares them.
#
#   range-manifest.sh identity --build DIR --size WxH --fps F   prints the six lines
#   range-manifest.sh write FOLDER --from BEAT --to BEAT        the identity on standard input
#   range-manifest.sh verify FOLDER    prints "FIRST LAST FROM TO" or says what is wrong
set -eu

fail() {
    echo "$*" >&2
    exit 1
}
sha() {
    if [ -f "$1" ]; then sha256sum "$1" | cut -d' ' -f1; else echo none; fi
}
is_count() {
    case "$1" in '' | *[!0-9]*) return 1 ;; esac
}

case "${1:-}" in
    identity)
        shift
        build= size= fps=
        while [ $# -ge 2 ]; do
            case "$1" in
                --build) build=$2 ;;
                --size) size=$2 ;;
                --fps) fps=$2 ;;
                *) fail "range-manifest.sh identity: unknown option $1" ;;
            esac
            shift 2
        done
        [ -x "$build/vantrel-capture" ] || fail "range-manifest.sh: $build/vantrel-capture not found"
        case "$fps" in */*) ;; *) fps="$fps/1" ;; esac
        echo "vantrel-range 1"
        echo "size $size"
        echo "fps $fps"
        echo "build $(sha "$build/vantrel-capture")"
        echo "bank $(sha "$build/gm.dls")"
        echo "song $(sha "$build/data/song/EmbeddedSong.cpp")"
        ;;
    write)
        folder=$2 from=$4 to=$6
        [ "$3" = --from ] && [ "$5" = --to ] || fail "usage: range-manifest.sh write FOLDER --from BEAT --to BEAT"
        [ -f "$folder/audio.wav" ] || fail "range-manifest.sh: $folder has no audio.wav"
        set -- "$folder"/frame-[0-9][0-9][0-9][0-9][0-9][0-9].png
        [ -f "$1" ] || fail "range-manifest.sh: $folder holds no frames"
        first=${1##*/frame-} first=$(echo "${first%.png}" | sed 's/^0*\([0-9]\)/\1/')
        eval "last=\${$#}"
        last=${last##*/frame-} last=$(echo "${last%.png}" | sed 's/^0*\([0-9]\)/\1/')
        [ $((last - first + 1)) -eq $# ] || fail "range-manifest.sh: $folder misses frames between $first and $last"
        manifest=$folder/.manifest.partial
        {
            cat
            echo "beats $from $to"
            echo "frames $first $last"
            echo "checksums"
            (cd "$folder" && sha256sum frame-[0-9][0-9][0-9][0-9][0-9][0-9].png audio.wav)
        } >"$manifest"
        mv "$manifest" "$folder/manifest.txt"
        ;;
    verify)
        folder=${2%/}
        manifest=$folder/manifest.txt
        [ -f "$manifest" ] || fail "$folder: no manifest.txt (not a finished range)"
        [ "$(sed -n 1p "$manifest")" = "vantrel-range 1" ] || fail "$folder: manifest.txt is not a range manifest"
        keys=$(sed -n '2,9p' "$manifest" | cut -d' ' -f1 | tr '\n' ' ')
        [ "$keys" = "size fps build bank song beats frames checksums " ] || fail "$folder: manifest.txt is damaged (its header)"
        set -- $(sed -n 8p "$manifest")
        first=${2:-} last=${3:-}
        is_count "$first" && is_count "$last" && [ "$first" -le "$last" ] || fail "$folder: manifest.txt is damaged (its frames)"
        set -- $(sed -n 7p "$manifest")
        from=${2:-} to=${3:-}
        [ -n "$to" ] || fail "$folder: manifest.txt is damaged (its beats)"
        # The names listed are exactly FIRST..LAST and audio.wav, and the folder holds no others.
        listed=$(sed -n '10,$p' "$manifest" | sed 's/^[0-9a-f]\{64\}  //')
        wanted=$(seq -f 'frame-%06.0f.png' "$first" "$last"; echo audio.wav)
        [ "$listed" = "$wanted" ] || fail "$folder: manifest.txt does not list frames $first to $last and audio.wav"
        present=$(cd "$folder" && ls | grep -v '^manifest\.txt$' || true)
        [ "$present" = "$(echo "$wanted" | sort)" ] || fail "$folder: holds files the manifest does not list, or misses some"
        bad=$(cd "$folder" && sed -n '10,$p' manifest.txt | sha256sum --strict -c - 2>/dev/null | grep -v ': OK$' | cut -d: -f1 | tr '\n' ' ' | sed 's/ $//' || true)
        [ -z "$bad" ] || fail "$folder: checksum mismatch in $bad"
        echo "$first $last $from $to"
        ;;
    *)
        fail "usage: range-manifest.sh identity|write|verify ..."
        ;;
esac
