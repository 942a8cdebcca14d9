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
ip link set lo up
ip link add t0 type veth peer name t1
ip addr add 10.0.0.1/8 dev t0
ip link set t0 up
ip link set t1 up
have=0
for count in $counts; do
    i=$have
    while [ "$i" -lt "$count" ]; do
        echo "neigh add 10.$((1 + i / 65536)).$((i / 256 % 256)).$((i % 256)) lladdr 02:00:00:$(printf '%02x:%02x:%02x' $((i / 65536)) $((i / 256 % 256)) $((i % 256))) nud permanent dev t0"
        i=$((i + 1))
    done | ip -batch -
    have=$count
    echo "$count neighbours:"
    QT_QPA_PLATFORM=offscreen "$build/bench/quorvane_bench_window" --real "$count"
done
