#!/usr/bin/env bash
# A long capture spread over jobs, on this machine: beats 0 to 2 at 32x14 and 30 frames/s
# in four ranges, with one range killed once before it is finished.
#   1. GNU parallel (-S 2/:) retries the killed range; the join equals the whole capture
#      byte for byte.
#   2. The join and render-range.sh on damaged, missing, repeated and foreign parts.
#   3. A one-node Slurm started here (munge, slurmctld, slurmd as this user, in a temporary
#      folder, stopped by their process ids): the job array fails at the killed range, the
#      dependent join is cancelled, --resubmit-failed runs that range and a new join, and
#      the result equals the whole capture again.
#
#   tests/capture/farm-test.sh BUILD_DIR
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:?usage: farm-test.sh BUILD_DIR}" && pwd)
tools=$root/tools/capture
work=$(mktemp -d /tmp/vantrel-farm-test.XXXXXX)
daemons=()

cleanup() {
    local pid
    for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${daemons[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "farm-test: FAILED: $*" >&2
    exit 1
}
# Runs a command that must fail and say `expected` on standard error.
refused() {
    local expected=$1 err rc=0
    shift
    err=$(timeout 120 "$@" 2>&1 >/dev/null) || rc=$?
    [ "$rc" -ne 0 ] || fail "accepted: $*"
    [[ "$err" == *"$expected"* ]] || fail "$* said '$err', not '$expected'"
    echo "  refused as it should: $(echo "$err" | head -n 1 | sed "s/^[a-z-]*\.sh: //")"
}

# Frame k (30 frames/s) starts at song frame 1470 k and is drawn 3528 song frames ahead;
# a beat is 44100 x 60 / 117 = 22,615.4 song frames. So beat 0.5 starts at frame 6
# (1470 x 6 + 3528 >= 11,307.7), beat 1 at 13, beat 1.5 at 21, beat 2 at 29: four ranges
# of frames 0-5, 6-12, 13-20 and 21-28.
capture=(--size 32x14 --fps 30)
echo "farm-test: the whole capture of beats 0 to 2"
timeout 300 "$build/vantrel-capture" "${capture[@]}" --to 2 --out "$work/whole" >/dev/null 2>&1 ||
    fail "the whole capture"
[ "$(find "$work/whole" -name 'frame-*.png' | wc -l)" -eq 29 ] || fail "the whole capture has not 29 frames"

same_as_whole() {
    diff -r "$work/whole" "$1" >/dev/null || fail "$1 differs from the whole capture: $(diff -rq "$work/whole" "$1" | head -3)"
    echo "  $1: 29 frames and audio.wav, byte-identical to the whole capture"
}

# --- 1. GNU parallel ------------------------------------------------------------------
echo "farm-test: GNU parallel, two jobs at a time here, the range from beat 1 killed once"
started=$SECONDS
VANTREL_RANGE_KILL_ONCE="1:$work/killed-parallel" timeout 300 "$tools/parallel-capture.sh" --build "$build" \
    "${capture[@]}" --jobs 4 --to 2 --hosts 2/: --retries 2 --timeout 120 --out "$work/parallel" --join joined \
    >"$work/parallel.log" 2>&1 || { cat "$work/parallel.log"; fail "parallel-capture.sh"; }
grep -v '	frame \|rendering the song' "$work/parallel.log" | sed 's/^/  /'
[ -d "$work/killed-parallel" ] || fail "the range from beat 1 was not killed"
grep -q "removing .*/\.part-002\.partial\..*, left by a killed job" "$work/parallel.log" ||
    fail "the retry did not find what the killed job left"
[ -z "$(find "$work/parallel" -name '*.partial*')" ] || fail "partial folders left"
[ "$(awk 'NR > 1 && $7 == 0' "$work/parallel/joblog.txt" | wc -l)" -eq 4 ] || fail "the job log has not 4 successes"
same_as_whole "$work/parallel/joined"
# Without a retry the killed range fails the run; --resume-failed runs only that one.
echo "farm-test: GNU parallel without retries, then --resume-failed"
resume=("$tools/parallel-capture.sh" --build "$build" "${capture[@]}" --jobs 4 --to 2 --hosts 2/: --retries 1
    --timeout 120 --out "$work/resumed" --join joined)
VANTREL_RANGE_KILL_ONCE="1:$work/killed-resume" timeout 300 "${resume[@]}" >"$work/resume.log" 2>&1 &&
    fail "a run with a killed range and no retry succeeded"
tail -n 1 "$work/resume.log" | sed 's/^/  /'
[ "$(awk 'NR > 1 && $7 != 0' "$work/resumed/joblog.txt" | wc -l)" -eq 1 ] || fail "not one failed job in the log"
timeout 300 "${resume[@]}" --resume-failed >"$work/resume.log" 2>&1 || { cat "$work/resume.log"; fail "--resume-failed"; }
[ "$(grep -c 'finished in part-' "$work/resume.log")" -eq 1 ] || fail "--resume-failed ran more than the failed range"
grep 'finished in part-\|join-ranges.sh' "$work/resume.log" | sed 's/^/  /'
same_as_whole "$work/resumed/joined"
echo "farm-test: GNU parallel done in $((SECONDS - started)) s"

# --- 2. What the join and a range job do with what goes wrong ---------------------------
echo "farm-test: damaged, missing, repeated and foreign parts"
parts=$work/parts
mkdir "$parts"
cp -r "$work/parallel"/part-00? "$parts"/
# What a job killed before its manifest leaves: frames and sound, no manifest.
cp -r "$work/parallel/part-002" "$parts/killed"
rm "$parts/killed/manifest.txt"
join=("$tools/join-ranges.sh" --out "$work/refused")
p=("$parts"/part-000 "$parts"/part-001 "$parts"/part-002 "$parts"/part-003)
refused "frames 13 to 20 are missing" "${join[@]}" "${p[0]}" "${p[1]}" "${p[3]}"
refused "(beats 1 to 1.5) is there twice" "${join[@]}" "${p[@]}" "${p[2]}"
refused "no manifest.txt (not a finished range)" "${join[@]}" "${p[0]}" "${p[1]}" "$parts/killed" "${p[3]}"
refused "--fps 60/1 is not the parts' rate" "${join[@]}" --fps 60 "${p[@]}"
# A range that overlaps two others: beats 0.75 to 1.25 are frames 10 to 16.
timeout 300 "$tools/render-range.sh" --build "$build" "${capture[@]}" --from 0.75 --to 1.25 --out "$parts/overlap" \
    >/dev/null 2>&1 || fail "render-range.sh 0.75 to 1.25"
[ "$(sed -n 8p "$parts/overlap/manifest.txt")" = "frames 10 16" ] || fail "beats 0.75 to 1.25 are not frames 10 to 16"
refused "frames 10 to 12 are repeated" "${join[@]}" "${p[@]}" "$parts/overlap"
# Parts of another build, size or rate (as their manifests say).
for key in build size fps; do
    cp -r "${p[3]}" "$parts/other-$key"
    sed -i "s/^$key .*/$key other/" "$parts/other-$key/manifest.txt"
    refused "another $key than" "${join[@]}" "${p[0]}" "${p[1]}" "${p[2]}" "$parts/other-$key"
done
# A frame changed, a frame gone, a sound cut short.
cp -r "${p[1]}" "$parts/corrupt"
printf 'x' | dd of="$parts/corrupt/frame-000009.png" bs=1 seek=40 conv=notrunc 2>/dev/null
refused "checksum mismatch in frame-000009.png" "${join[@]}" "${p[0]}" "$parts/corrupt" "${p[2]}" "${p[3]}"
cp -r "${p[1]}" "$parts/lost"
rm "$parts/lost/frame-000008.png"
refused "misses some" "${join[@]}" "${p[0]}" "$parts/lost" "${p[2]}" "${p[3]}"
cp -r "${p[1]}" "$parts/short"
truncate -s -8 "$parts/short/audio.wav"
refused "checksum mismatch in audio.wav" "${join[@]}" "${p[0]}" "$parts/short" "${p[2]}" "${p[3]}"
[ ! -e "$work/refused" ] && [ ! -e "$work/refused.partial" ] || fail "a refused join left something behind"

# Run again, a finished range is only checked; a damaged one is set aside and made anew.
again=("$tools/render-range.sh" --build "$build" "${capture[@]}" --from 0.5 --to 1 --out)
range_again() { timeout 300 "${again[@]}" "$1" 2>&1; }
before=$(stat -c %Y "${p[1]}/frame-000006.png")
out=$(range_again "${p[1]}") || fail "render-range.sh on a finished range"
[[ "$out" == *"finished and verifies; nothing to do"* ]] || fail "a finished range rendered again: $out"
[ "$(stat -c %Y "${p[1]}/frame-000006.png")" = "$before" ] || fail "a finished range was touched"
echo "  finished range run again: ${out##*: }"
out=$(range_again "$parts/corrupt") || fail "render-range.sh on a damaged range"
[[ "$out" == *"does not verify"*"moved to $parts/corrupt.rejected.1"* ]] || fail "a damaged range: $out"
"$tools/range-manifest.sh" verify "$parts/corrupt" >/dev/null || fail "the damaged range was not made anew"
diff -r "${p[1]}" "$parts/corrupt" >/dev/null || fail "the range made anew differs"
echo "  damaged range run again: set aside as corrupt.rejected.1 and rendered anew, equal to the first"
refused "finished range of other beats" "${again[@]}" "${p[2]}"
refused "another build, size or rate" "$tools/render-range.sh" --build "$build" --size 34x14 --fps 30 \
    --from 0.5 --to 1 --out "${p[1]}"

# --- 3. Slurm -------------------------------------------------------------------------
echo "farm-test: a one-node Slurm cluster in $work/slurm"
slurm=$work/slurm
mkdir -p "$slurm/munge" "$slurm/state" "$slurm/spool"
chmod 700 "$slurm/munge"
head -c 1024 /dev/urandom >"$slurm/munge/munge.key"
chmod 400 "$slurm/munge/munge.key"
timeout 600 munged --foreground --force --socket="$slurm/munge/socket" --key-file="$slurm/munge/munge.key" \
    --log-file="$slurm/munge/munged.log" --pid-file="$slurm/munge/munged.pid" --seed-file="$slurm/munge/seed" \
    >"$slurm/munged.out" 2>&1 &
daemons+=($!)
for _ in $(seq 1 50); do [ -S "$slurm/munge/socket" ] && break; sleep 0.1; done
[ -S "$slurm/munge/socket" ] || { cat "$slurm/munged.out"; fail "munged did not start"; }

node=$(hostname -s)
port=$((20000 + $$ % 5000 * 2))
cat >"$slurm/slurm.conf" <<EOF
ClusterName=vantrelci
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=$(id -un)
SlurmdUser=$(id -un)
AuthType=auth/munge
AuthInfo=socket=$slurm/munge/socket
CryptoType=crypto/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
MailProg=/bin/true
SchedulerType=sched/backfill
SchedulerParameters=sched_interval=1
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MinJobAge=600
StateSaveLocation=$slurm/state
SlurmdSpoolDir=$slurm/spool
SlurmctldPidFile=$slurm/slurmctld.pid
SlurmdPidFile=$slurm/slurmd.pid
SlurmctldLogFile=$slurm/slurmctld.log
SlurmdLogFile=$slurm/slurmd.log
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=ci Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$slurm/slurm.conf
timeout 600 slurmctld -D -f "$SLURM_CONF" >"$slurm/slurmctld.out" 2>&1 &
daemons+=($!)
timeout 600 slurmd -D -f "$SLURM_CONF" >"$slurm/slurmd.out" 2>&1 &
daemons+=($!)
state=
for _ in $(seq 1 60); do
    state=$(timeout 10 sinfo -h -o %T 2>/dev/null || true)
    [ "$state" = idle ] && break
    sleep 0.5
done
[ "$state" = idle ] || { tail -5 "$slurm"/*.log; fail "the Slurm node is not idle ($state)"; }

# Waits until job $1 (a job or a whole array) has left the queue; prints its last state.
job_end() {
    for _ in $(seq 1 600); do
        [ -z "$(timeout 10 squeue -h -j "$1" 2>/dev/null)" ] && break
        sleep 0.5
    done
    timeout 10 scontrol -o show job "$1" | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p' | sort -u | tr '\n' ' '
}
submitted() { sed -n "s/.*submitted $1 \([0-9]*\).*/\1/p" "$2"; }

started=$SECONDS
VANTREL_RANGE_KILL_ONCE="1:$work/killed-slurm" timeout 60 "$tools/slurm-capture.sh" --build "$build" \
    "${capture[@]}" --jobs 4 --to 2 --limit 2 --time 10 --out "$work/slurm-capture" --join joined \
    >"$work/submit.log" 2>&1 || { cat "$work/submit.log"; fail "slurm-capture.sh"; }
sed 's/^/  /' "$work/submit.log"
array=$(submitted "job array" "$work/submit.log")
join_job=$(submitted "join job" "$work/submit.log")
states=$(job_end "$array")
echo "  job array $array ended: $states"
[[ "$states" == *FAILED* ]] || fail "no range of the array failed"
[ "$(job_end "$join_job")" = "CANCELLED " ] || fail "the join ran though a range failed"
echo "  join job $join_job: cancelled, its dependency can never be met"
[ ! -e "$work/slurm-capture/part-002" ] || fail "the killed range looks finished"

timeout 60 "$tools/slurm-capture.sh" --resubmit-failed --out "$work/slurm-capture" --limit 2 --time 10 \
    >"$work/resubmit.log" 2>&1 || { cat "$work/resubmit.log"; fail "slurm-capture.sh --resubmit-failed"; }
sed 's/^/  /' "$work/resubmit.log"
grep -q "ranges 2 of" "$work/resubmit.log" || fail "not only the failed range 2 was resubmitted"
array=$(submitted "job array" "$work/resubmit.log")
join_job=$(submitted "join job" "$work/resubmit.log")
[ "$(job_end "$array")" = "COMPLETED " ] || fail "the resubmitted range did not complete"
[ "$(job_end "$join_job")" = "COMPLETED " ] || { cat "$work/slurm-capture"/logs/join-*.log; fail "the join failed"; }
sed 's/^/  /' "$work/slurm-capture/logs/join-$join_job.log"
same_as_whole "$work/slurm-capture/joined"
[ -z "$(find "$work/slurm-capture" -name '*.partial*')" ] || fail "partial folders left"
echo "farm-test: Slurm done in $((SECONDS - started)) s"
echo "farm-test: passed in $SECONDS s"
