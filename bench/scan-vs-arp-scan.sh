#!/bin/sh
# The sweep against arp-scan on a LAN of namespaces (tests/netns/lan.sh: five
# live devices, a silent one, one that loses its first request), as root:
# time for the /24 at the same rate, requests sent to the silent address,
# entries left FAILED or INCOMPLETE, and the helper's peak memory for a /24
# and an empty /20.
#   bench/scan-vs-arp-scan.sh BUILD_DIR [RUNS]
set -eu
top=$(dirname "$(readlink -f "$0")")/..
build=$(readlink -f "${1:-$top/build}")
runs=${2:-5}
[ "$(id -u)" = 0 ] || { echo "needs root for the namespaces"; exit 2; }
command -v arp-scan >/dev/null || { echo "arp-scan is not installed (Debian arp-scan)"; exit 2; }
# The whole run inside one namespace of its own, lan.sh's devices beside it.
if [ -z "${QV_BENCH_NS:-}" ]; then
    ns=qvbench$$
    ip netns add "$ns"
    trap 'ip netns del "$ns"' EXIT
    QV_BENCH_NS=$ns ip netns exec "$ns" "$0" "$build" "$runs"
    exit $?
fi
ns=$QV_BENCH_NS
ip link set lo up
"$top/tests/netns/lan.sh" up b
trap '"$top/tests/netns/lan.sh" down b >/dev/null 2>&1' EXIT
inns() { "$@"; }
ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Alternated runs at 200 a second, two tries each, the table flushed before each.
: >"/tmp/$ns.q"; : >"/tmp/$ns.a"
for _ in $(seq "$runs"); do
    inns ip neigh flush dev lan0
    s=$(ms); inns "$build/quorvane" --scan lan0 -n >/dev/null; echo $(( $(ms) - s )) >>"/tmp/$ns.q"
    inns ip neigh flush dev lan0
    s=$(ms); inns arp-scan --interface=lan0 --localnet --interval=5 --retry=2 --quiet >/dev/null
    echo $(( $(ms) - s )) >>"/tmp/$ns.a"
done
q=$(median <"/tmp/$ns.q"); a=$(median <"/tmp/$ns.a")
echo "a /24 at 200 requests a second, median of $runs: quorvane --scan $q ms (listing included), arp-scan $a ms, ratio $(awk -v q="$q" -v a="$a" 'BEGIN{printf "%.2f", q/a}')"
found=$(inns "$build/quorvane" --scan lan0 -n | grep -c '^10\.214\.')
echo "stations found: $found of the 5 that answer ARP"
silent() { ip netns exec qvld5b nft list table arp counted | sed -n 's/.*packets \([0-9]*\).*/\1/p'; }
before=$(silent)
inns ip neigh flush dev lan0
inns "$build/quorvane" --scan lan0 -n >/dev/null
echo "requests to the silent address in one sweep: $(( $(silent) - before ))"
echo "FAILED or INCOMPLETE entries left: $(inns ip neigh show dev lan0 | grep -cE 'FAILED|INCOMPLETE' || true)"
inns ip addr add 10.216.0.1/20 dev lan0
for prefix in 10.214.0.0/24 10.216.0.0/20; do
    kb=$(inns /usr/bin/time -f %M "$build/quorvane-arping" --sweep "$prefix" 500 2>&1 >/dev/null | tail -1)
    echo "helper's peak memory for $prefix: $kb KiB"
done
rm -f "/tmp/$ns.q" "/tmp/$ns.a"
