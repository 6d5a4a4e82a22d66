#!/bin/sh
# A long capture on a Slurm cluster: the ranges as one job array, the join as a job that
# runs only when every range succeeded.
#
#   slurm-capture.sh --build DIR --size WxH --fps F --jobs N --out FOLDER
#       [--from BEAT] [--to BEAT] [--join NAME] [--limit K] [--time MINUTES] [SBATCH_OPTION...]
#   slurm-capture.sh --resubmit-failed --out FOLDER [--limit K] [--time MINUTES] [SBATCH_OPTION...]
#
# plan-ranges.sh cuts beats FROM to TO (default 0 to 273) into N ranges of about equal
# cost (FOLDER/plan.txt); array task i renders range i with render-range.sh into
# FOLDER/part-NNN, at most K at a time (default 8); the join job (afterok on the array)
# verifies and joins them into FOLDER/NAME (default vantrel.mp4; a name without .mp4 is a
# folder of frames with audio.wav). When a task fails the join is cancelled;
# --resubmit-failed checks the parts against their manifests and submits an array of only
# the indices that are not finished, and a new join after them. Options after the known
# ones go to sbatch as they stand (--partition=P, --account=A). FOLDER, this repository
# and the build must be on a file system every node shares, at the same paths.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
usage() {
    sed -n '4,7p' "$0" | sed 's/^# *//' >&2
    exit 2
}
fail() {
    echo "slurm-capture.sh: $*" >&2
    exit 1
}

build= size= fps= jobs= out= from=0 to=273 join=vantrel.mp4 limit=8 minutes=120 resubmit=
while [ $# -gt 0 ]; do
    case "$1" in
        --resubmit-failed) resubmit=1; shift; continue ;;
        --build | --size | --fps | --jobs | --out | --from | --to | --join | --limit | --time) [ $# -ge 2 ] || usage ;;
        *) break ;;
    esac
    case "$1" in
        --build) build=$2 ;;
        --size) size=$2 ;;
        --fps) fps=$2 ;;
        --jobs) jobs=$2 ;;
        --out) out=$2 ;;
        --from) from=$2 ;;
        --to) to=$2 ;;
        --join) join=$2 ;;
        --limit) limit=$2 ;;
        --time) minutes=$2 ;;
    esac
    shift 2
done
[ -n "$out" ] || usage
command -v sbatch >/dev/null 2>&1 || fail "sbatch is needed (Debian: apt-get install slurm-client)"

if [ -n "$resubmit" ]; then
    [ -f "$out/plan.txt" ] && [ -f "$out/settings.txt" ] || fail "$out holds no submitted capture (plan.txt, settings.txt)"
    out=$(cd "$out" && pwd)
    # shellcheck disable=SC1091
    . "$out/settings.txt"
    indices=
    while read -r index _ _; do
        "$here/range-manifest.sh" verify "$out/part-$index" >/dev/null 2>&1 || indices="$indices,$((1$index - 1000))"
    done <"$out/plan.txt"
    indices=${indices#,}
else
    [ -n "$build" ] && [ -n "$size" ] && [ -n "$fps" ] && [ -n "$jobs" ] || usage
    build=$(cd "$build" && pwd)
    [ -x "$build/vantrel-capture" ] || fail "$build/vantrel-capture not found: give the build folder"
    mkdir -p "$out"
    out=$(cd "$out" && pwd)
    [ ! -f "$out/plan.txt" ] || fail "$out holds a capture already: --resubmit-failed submits what failed of it"
    "$here/plan-ranges.sh" --jobs "$jobs" --from "$from" --to "$to" --plan "$out/plan.txt"
    {
        echo "build='$build'"
        echo "size='$size'"
        echo "fps='$fps'"
        echo "join='$join'"
    } >"$out/settings.txt"
    indices=0-$(($(wc -l <"$out/plan.txt") - 1))
fi
mkdir -p "$out/logs"

# The two job scripts, written once into FOLDER so every node runs the same.
cat >"$out/range-job.sh" <<EOF
#!/bin/sh
# Array task i renders line i + 1 of plan.txt.
set -eu
set -- \$(sed -n "\$((SLURM_ARRAY_TASK_ID + 1))p" '$out/plan.txt')
exec '$here/render-range.sh' --build '$build' --size '$size' --fps '$fps' --from "\$2" --to "\$3" --out "$out/part-\$1"
EOF
cat >"$out/join-job.sh" <<EOF
#!/bin/sh
set -eu
exec '$here/join-ranges.sh' --out '$out/$join' \$(sed 's|^\([0-9]*\).*|$out/part-\1|' '$out/plan.txt')
EOF
chmod +x "$out/range-job.sh" "$out/join-job.sh"

if [ -n "$indices" ]; then
    array=$(sbatch --parsable --job-name=vantrel-range --array="$indices%$limit" --time="$minutes" \
        --chdir="$out" --output="$out/logs/range-%a.%j.log" "$@" "$out/range-job.sh")
    array=${array%%;*}
    echo "slurm-capture.sh: submitted job array $array: ranges $indices of $out/plan.txt, at most $limit at a time"
    dependency=--dependency=afterok:$array
else
    echo "slurm-capture.sh: every range of $out is finished and verifies"
    dependency=
fi
# A join that can never run (a range failed) is cancelled rather than left pending.
joined=$(sbatch --parsable --job-name=vantrel-join $dependency --kill-on-invalid-dep=yes --time="$minutes" \
    --chdir="$out" --output="$out/logs/join-%j.log" "$@" "$out/join-job.sh")
joined=${joined%%;*}
echo "slurm-capture.sh: submitted join job $joined${dependency:+ (after every range of job $array succeeds)}: $out/$join"
