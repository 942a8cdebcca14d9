#!/bin/sh
# `quorvane --list -n -4` beside `ip -4 neigh` on 50,000 and 100,000
# permanent neighbours, both inside one namespace of their own, output to
# /dev/null (through a pipe ip loses its lead), medians of 11 alternated runs.
#   bench/table-vs-ip.sh BUILD_DIR [COUNTS]
set -eu
build=$(readlink -f "${1:-build}")
counts=${2:-50000 100000}
[ "$(id -u)" = 0 ] || { echo "needs root for the namespace"; exit 2; }
if [ -z "${QV_BENCH_NS:-}" ]; then
    ns=qvtable$$
    ip netns add "$ns"
    trap 'ip netns del "$ns"' EXIT
    QV_BENCH_NS=$ns ip netns exec "$ns" "$0" "$build" "$counts"
    exit $?
fi
. "$(dirname "$(readlink -f "$0")")/neighbours.sh"
table_link
ns() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
have=0
for count in $counts; do
    add_neighbours "$have" "$count"
    have=$count
    : >/tmp/$QV_BENCH_NS.q; : >/tmp/$QV_BENCH_NS.i
    for _ in $(seq 11); do
        s=$(ns); "$build/quorvane" --list -n -4 >/dev/null; echo $(( ($(ns) - s) / 1000 )) >>/tmp/$QV_BENCH_NS.q
        s=$(ns); ip -4 neigh >/dev/null; echo $(( ($(ns) - s) / 1000 )) >>/tmp/$QV_BENCH_NS.i
    done
    q=$(median </tmp/$QV_BENCH_NS.q); p=$(median </tmp/$QV_BENCH_NS.i)
    echo "$count neighbours: quorvane --list -n -4 $((q / 1000)) ms, ip -4 neigh $((p / 1000)) ms, ratio $(awk -v q="$q" -v p="$p" 'BEGIN{printf "%.2f", q/p}')"
done
rm -f /tmp/$QV_BENCH_NS.q /tmp/$QV_BENCH_NS.i
