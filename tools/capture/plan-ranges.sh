#!/bin/sh
# Prints the ranges for N jobs of about equal cost, one "FROM TO" (beats) a line:
#
#   plan-ranges.sh --jobs N [--from BEAT] [--to BEAT] [--plan FILE]   (default beats 0 to 273)
#
# With --plan the ranges are numbered from 0 instead, "NNN FROM TO", and written to FILE
# (whole or not at all): the plan both capture farms keep beside their parts.
# Sections differ in cost per frame; the weights below are the measured seconds per
# frame of each section (README, Speed), and every beat of a section holds as many frames
# as any other, so a range's cost is its beats weighted by its sections. Cuts fall on
# quarter beats. Any beat is a boundary the join accepts: the ranges [a, b) and [b, c)
# share no frame and miss none, whatever b is. A standard-error line gives each range's
# share of the cost.
set -eu

usage() {
    echo "usage: plan-ranges.sh --jobs N [--from BEAT] [--to BEAT] [--plan FILE]" >&2
    exit 2
}
jobs= from=0 to=273 plan=
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case "$1" in
        --jobs) jobs=$2 ;;
        --from) from=$2 ;;
        --to) to=$2 ;;
        --plan) plan=$2 ;;
        *) usage ;;
    esac
    shift 2
done
case "$jobs" in '' | *[!0-9]* | 0) usage ;; esac

ranges() {
awk -v jobs="$jobs" -v from="$from" -v to="$to" '
function cost(b,   s, c, lo, hi) {  # cost of beats [from, b)
    c = 0
    for (s = 1; s <= n; s++) {
        lo = (start[s] > from ? start[s] : from); hi = (end[s] < b ? end[s] : b)
        if (hi > lo) c += (hi - lo) * weight[s]
    }
    return c
}
BEGIN {
    # Section: first beat, end beat, seconds per frame at 480x202.
    split("0 32 0.205|32 64 0.223|64 128 0.231|128 160 0.217|160 224 0.196|224 273 0.228", rows, "|")
    n = 0
    for (r in rows) { split(rows[r], f, " "); n++; start[n] = f[1]; end[n] = f[2]; weight[n] = f[3] }
    if (from !~ /^[0-9]+(\.[0-9]+)?$/ || to !~ /^[0-9]+(\.[0-9]+)?$/ || from + 0 >= to + 0 || to + 0 > 273) {
        print "plan-ranges.sh: give 0 <= --from < --to <= 273" > "/dev/stderr"; exit 2
    }
    quarters = int((to - from) * 4 + 0.5)
    if (jobs > quarters) jobs = quarters
    total = cost(to)
    previous = from
    for (k = 1; k <= jobs; k++) {
        cut = to
        if (k < jobs) {
            # The quarter beat where the cost so far is nearest k / jobs of the whole.
            target = total * k / jobs
            lo = previous; hi = to
            while (hi - lo > 1e-6) { mid = (lo + hi) / 2; if (cost(mid) < target) lo = mid; else hi = mid }
            cut = int(lo * 4 + 0.5) / 4
            if (cut <= previous) cut = previous + 0.25
            if (cut > to - (jobs - k) * 0.25) cut = to - (jobs - k) * 0.25
        }
        printf "%s %s\n", previous, cut
        shares = shares sprintf(" %.1f", 100 * (cost(cut) - cost(previous)) / total)
        previous = cut
    }
    print "plan-ranges.sh: " jobs " ranges, % of the cost:" shares > "/dev/stderr"
}'
}

if [ -z "$plan" ]; then
    ranges
    exit 0
fi
numbered=$(ranges | awk '{ printf "%03d %s %s\n", NR - 1, $1, $2 }')
[ -n "$numbered" ] || exit 2  # the ranges were refused; their reason is on standard error
printf '%s\n' "$numbered" >"$plan.new"
mv "$plan.new" "$plan"
