#!/bin/sh
# A LAN of the tests' own on one bridge, joined to the namespace it runs in:
#   lan.sh up ID     this side lan0 10.214.0.1/24; live devices .11-.14,
#                    .15 silent (answers no ARP, no IPv6), .16 drops its first
#                    ARP request (an nft rule), so only a retry finds it
#   lan.sh down ID
set -eu
id=$2
sw=qvlsw$id
if [ "$1" = down ]; then
    for ns in "$sw" qvld1$id qvld2$id qvld3$id qvld4$id qvld5$id qvld6$id; do ip netns del "$ns" 2>/dev/null || true; done
    ip link del lan0 2>/dev/null || true
    exit 0
fi
ip netns add "$sw"
# The switch itself is no station.
ip netns exec "$sw" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
ip -n "$sw" link add br0 type bridge
ip -n "$sw" link set br0 up
ip link add lan0 type veth peer name up0 netns "$sw"
ip -n "$sw" link set up0 master br0
ip -n "$sw" link set up0 up
ip addr add 10.214.0.1/24 dev lan0
ip link set lan0 up
for n in 1 2 3 4 5 6; do
    ns=qvld${n}$id
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    ip link add eth0 netns "$ns" type veth peer name d$n netns "$sw"
    ip -n "$sw" link set d$n master br0
    ip -n "$sw" link set d$n up
    ip -n "$ns" link set eth0 address 02:00:00:00:02:1$n
    ip -n "$ns" addr add 10.214.0.1$n/24 dev eth0
    ip -n "$ns" link set eth0 up
done
ip netns exec qvld5$id sysctl -qw net.ipv4.conf.eth0.arp_ignore=8 net.ipv4.conf.all.arp_ignore=8 \
    net.ipv6.conf.eth0.disable_ipv6=1
# Counts the requests the silent device is sent.
ip netns exec qvld5$id nft -f - <<'RULES'
table arp counted {
    chain input {
        type filter hook input priority 0;
        arp operation request arp daddr ip 10.214.0.15 counter
    }
}
RULES
ip netns exec qvld6$id nft -f - <<'RULES'
table arp firstlost {
    chain input {
        type filter hook input priority 0;
        arp operation request arp daddr ip 10.214.0.16 quota until 28 bytes drop
    }
}
RULES
# Until the links are up and IPv6 addresses usable.
sleep 2
