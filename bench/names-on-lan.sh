#!/bin/sh
# Names on a LAN of namespaces (tests/netns/lan.sh with names: two in DNS,
# three that answer mDNS, two NetBIOS, three silent), as root: how long
# `quorvane --list --json` takes from a cold cache to name them all, how many
# it names by which source, and that `--list -n` sends no packet at all.
#   bench/names-on-lan.sh BUILD_DIR [RUNS]
set -eu
top=$(dirname "$(readlink -f "$0")")/..
build=$(readlink -f "${1:-$top/build}")
runs=${2:-5}
[ "$(id -u)" = 0 ] || { echo "needs root for the namespaces"; exit 2; }
for tool in avahi-daemon nmbd dnsmasq nft; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 2; }
done
# The whole run inside one namespace of its own, with a name server of its own.
if [ -z "${QV_BENCH_NS:-}" ]; then
    ns=qvnames$$
    ip netns add "$ns"
    mkdir -p "/etc/netns/$ns"
    echo "nameserver 127.0.0.1" >"/etc/netns/$ns/resolv.conf"
    trap 'ip netns del "$ns"; rm -rf "/etc/netns/$ns"' EXIT
    QV_BENCH_NS=$ns ip netns exec "$ns" "$0" "$build" "$runs"
    exit $?
fi
ip link set lo up
"$top/tests/netns/lan.sh" up b names >/dev/null
dnsmasq --keep-in-foreground --no-resolv --no-hosts --bogus-priv --conf-file=/dev/null --listen-address=127.0.0.1 \
    --bind-interfaces --port=53 --user=nobody --group=nogroup --pid-file= \
    --ptr-record=11.0.214.10.in-addr.arpa,gateway.lan --ptr-record=12.0.214.10.in-addr.arpa,laptop.lan &
dns=$!
trap 'kill $dns; "$top/tests/netns/lan.sh" down b >/dev/null 2>&1' EXIT
pings=""
for i in $(seq 11 20); do ping -c 1 -W 1 "10.214.0.$i" >/dev/null 2>&1 & pings="$pings $!"; done
ping -c 2 -W 1 -I lan0 ff02::1 >/dev/null 2>&1 || true
wait $pings
ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

: >"/tmp/$QV_BENCH_NS.t"
for _ in $(seq "$runs"); do
    s=$(ms); "$build/quorvane" --list --json >"/tmp/$QV_BENCH_NS.json"; echo $(( $(ms) - s )) >>"/tmp/$QV_BENCH_NS.t"
done
json=$(cat "/tmp/$QV_BENCH_NS.json")
count() { printf '%s' "$json" | grep -o "\"ip\":\"$1[^}]*\"name_source\":\"$2\"" | wc -l; }
echo "names of the LAN from a cold cache, median of $runs runs of --list --json: $(median <"/tmp/$QV_BENCH_NS.t") ms"
echo "  IPv4 rows named: dns $(count '10\.214\.0\.' dns), mdns $(count '10\.214\.0\.' mdns), netbios $(count '10\.214\.0\.' netbios) (of 7 named devices)"
echo "  IPv6 rows named: dns $(count 'fe80' dns), mdns $(count 'fe80' mdns), netbios $(count 'fe80' netbios)"

# --list -n: every packet this side sends while it runs is counted.
nft add table inet qvcount
nft add chain inet qvcount out '{ type filter hook output priority 0; }'
nft add rule inet qvcount out counter
"$build/quorvane" --list -n >/dev/null
echo "  --list -n sent $(nft list table inet qvcount | grep -o 'packets [0-9]*' | cut -d' ' -f2) packets"
nft delete table inet qvcount
rm -f "/tmp/$QV_BENCH_NS.t" "/tmp/$QV_BENCH_NS.json"
