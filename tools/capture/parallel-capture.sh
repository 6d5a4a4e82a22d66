#!/bin/sh
# A long capture over machines with GNU parallel (over ssh; ":" is this machine):
#
#   parallel-capture.sh --build DIR --size WxH --fps F --jobs N --out FOLDER
#       [--hosts LIST] [--from BEAT] [--to BEAT] [--join NAME] [--retries N]
#       [--timeout T] [--shared] [--resume-failed]
#
# plan-ranges.sh cuts beats FROM to TO (default 0 to 273) into N ranges of about equal
# cost (FOLDER/plan.txt); each range is a render-range.sh job (FOLDER/part-NNN) run on
# the hosts of LIST (parallel's -S, default ":"; "2/:" runs two at a time here). A failed
# job runs again, on another host where there is one, up to --retries times (default 3); a
# job running longer than --timeout (default 300%, three times the median job) is killed
# and retried. Every job is logged to FOLDER/joblog.txt; --resume-failed runs again only
# the jobs that failed or never ran. When all ranges are done, join-ranges.sh verifies
# and joins them into FOLDER/NAME (default vantrel.mp4; a name without .mp4 is a folder
# of frames with audio.wav).
#
# Every host needs this repository and the build at the same absolute paths, and the
# same Mesa. Parts made on other hosts are returned here (rsync) and removed there;
# with --shared (FOLDER on a file system all hosts share) nothing is copied.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
usage() {
    sed -n '3,6p' "$0" | sed 's/^# *//' >&2
    exit 2
}
fail() {
    echo "parallel-capture.sh: $*" >&2
    exit 1
}

build= size= fps= jobs= out= hosts=: from=0 to=273 join=vantrel.mp4 retries=3 timeout=300% shared= resume=
while [ $# -gt 0 ]; do
    case "$1" in
        --shared) shared=1; shift; continue ;;
        --resume-failed) resume=1; shift; continue ;;
    esac
    [ $# -ge 2 ] || usage
    case "$1" in
        --build) build=$2 ;;
        --size) size=$2 ;;
        --fps) fps=$2 ;;
        --jobs) jobs=$2 ;;
        --out) out=$2 ;;
        --hosts) hosts=$2 ;;
        --from) from=$2 ;;
        --to) to=$2 ;;
        --join) join=$2 ;;
        --retries) retries=$2 ;;
        --timeout) timeout=$2 ;;
        *) usage ;;
    esac
    shift 2
done
[ -n "$build" ] && [ -n "$size" ] && [ -n "$fps" ] && [ -n "$jobs" ] && [ -n "$out" ] || usage
command -v parallel >/dev/null 2>&1 || fail "GNU parallel is needed (Debian: apt-get install parallel)"
build=$(cd "$build" && pwd)
[ -x "$build/vantrel-capture" ] || fail "$build/vantrel-capture not found: give the build folder"
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ -n "$resume" ]; then
    [ -f "$out/plan.txt" ] && [ -f "$out/joblog.txt" ] || fail "$out has no plan.txt and joblog.txt to resume"
else
    [ ! -f "$out/plan.txt" ] || fail "$out holds a capture already: --resume-failed runs what failed of it"
    "$here/plan-ranges.sh" --jobs "$jobs" --from "$from" --to "$to" --plan "$out/plan.txt"
fi

set -- --will-cite --colsep ' ' -S "$hosts" --wd "$out" --retries "$retries" --timeout "$timeout" \
    --joblog "$out/joblog.txt" --tagstring 'part-{1}'
[ -z "$resume" ] || set -- "$@" --resume-failed
# Parts come back from other hosts; ":" and "N/:" are this machine.
remote=$(echo "$hosts" | tr ',' '\n' | grep -v '^\([0-9]*/\)\?:$' || true)
[ -n "$shared" ] || [ -z "$remote" ] || set -- "$@" --return 'part-{1}' --cleanup
echo "parallel-capture.sh: $(wc -l <"$out/plan.txt") ranges (index, from, to in $out/plan.txt):"
sed 's/^/    /' "$out/plan.txt"
echo "parallel-capture.sh: parallel $* $here/render-range.sh --build $build --size $size --fps $fps --from {2} --to {3} --out part-{1} :::: $out/plan.txt"
cd "$out"
rc=0
parallel "$@" "$here/render-range.sh" --build "$build" --size "$size" --fps "$fps" --from '{2}' --to '{3}' \
    --out 'part-{1}' :::: "$out/plan.txt" || rc=$?
if [ "$rc" -ne 0 ]; then
    echo "parallel-capture.sh: $rc job(s) failed after their retries (see $out/joblog.txt);" \
        "run the same command with --resume-failed to run only those again" >&2
    exit 1
fi
echo "parallel-capture.sh: all ranges done; joining"
"$here/join-ranges.sh" --out "$out/$join" $(sed 's/^\([0-9]*\).*/part-\1/' "$out/plan.txt")
