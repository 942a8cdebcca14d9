#!/bin/sh
# The Qt window on 50,000 and 100,000 permanent neighbours of the kernel's
# table, in a namespace of its own whose name server refuses at once: time
# from showing to the whole list held, resident memory then, and the slowest
# keystroke of the filter over that list.
#   bench/window-big.sh BUILD_DIR [COUNTS]
set -eu
build=$(readlink -f "${1:-build}")
counts=${2:-50000 100000}
[ "$(id -u)" = 0 ] || { echo "needs root for the namespace"; exit 2; }
if [ -z "${QV_BENCH_NS:-}" ]; then
    ns=qvwindow$$
    ip netns add "$ns"
    mkdir -p "/etc/netns/$ns"
    echo "nameserver 127.0.0.3" >"/etc/netns/$ns/resolv.conf"
    trap 'ip netns del "$ns"; rm -rf "/etc/netns/$ns"' EXIT
    QV_BENCH_NS=$ns ip netns exec "$ns" "$0" "$build" "$counts"
    exit $?
fi
. "$(dirname "$(readlink -f "$0")")/neighbours.sh"
table_link
have=0
for count in $counts; do
    add_neighbours "$have" "$count"
    have=$count
    echo "$count neighbours:"
    QT_QPA_PLATFORM=offscreen "$build/bench/quorvane_bench_window" --real "$count"
done
