#!/bin/sh
# A LAN of the tests' own on one bridge, joined to the namespace it runs in:
#   lan.sh up ID [names]  this side lan0 10.214.0.1/24; live devices .11-.14,
#                    .15 silent (answers no ARP, no IPv6), .16 drops its first
#                    ARP request (an nft rule), so only a retry finds it.
#                    With names, devices that name themselves too: .13, .14
#                    and .17 over mDNS (avahi-daemon: printer, phone, tv),
#                    .18 and .19 over NetBIOS (nmbd: NAS, DESKTOP-7Q); .20
#                    says nothing. (The fixture's DNS names .11 and .12.)
#   lan.sh down ID
set -eu
id=$2
sw=qvlsw$id
run=/tmp/qvlan$id
if [ "$1" = down ]; then
    for ns in "$sw" qvld1$id qvld2$id qvld3$id qvld4$id qvld5$id qvld6$id qvld7$id qvld8$id qvld9$id qvld10$id; do
        ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true
        ip netns del "$ns" 2>/dev/null || true
    done
    ip link del lan0 2>/dev/null || true
    rm -rf "$run"
    exit 0
fi
devices="1 2 3 4 5 6"
[ "${3:-}" = names ] && devices="$devices 7 8 9 10"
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
for n in $devices; do
    ns=qvld${n}$id
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    ip link add eth0 netns "$ns" type veth peer name d$n netns "$sw"
    ip -n "$sw" link set d$n master br0
    ip -n "$sw" link set d$n up
    ip -n "$ns" link set eth0 address "02:00:00:00:02:$((10 + n))"
    ip -n "$ns" addr add "10.214.0.$((10 + n))/24" dev eth0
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
if [ "${3:-}" = names ]; then
    mkdir -p "$run"
    # Each daemon in a mount namespace of its own (ip netns exec gives one),
    # with its run-time files there, so several run side by side.
    for device in 3:printer 4:phone 7:tv; do
        n=${device%%:*}
        printf '[server]\nhost-name=%s\nallow-interfaces=eth0\nenable-dbus=no\n[publish]\npublish-hinfo=no\npublish-workstation=no\n' \
            "${device#*:}" >"$run/avahi$n.conf"
        ip netns exec "qvld$n$id" sh -c 'mount -t tmpfs tmpfs /run && mkdir /run/avahi-daemon &&
            exec avahi-daemon -D -f "$1" --no-drop-root --no-chroot --no-rlimits --no-proc-title' - "$run/avahi$n.conf"
    done
    for device in 8:NAS 9:DESKTOP-7Q; do
        n=${device%%:*}
        dir=$run/nmbd$n
        mkdir -p "$dir/lock" "$dir/state" "$dir/cache" "$dir/run" "$dir/private" "$dir/ncalrpc"
        cat >"$dir/smb.conf" <<CONF
[global]
netbios name = ${device#*:}
workgroup = WORKGROUP
interfaces = eth0
bind interfaces only = yes
lock directory = $dir/lock
state directory = $dir/state
cache directory = $dir/cache
pid directory = $dir/run
private dir = $dir/private
ncalrpc dir = $dir/ncalrpc
log file = $dir/log
CONF
        ip netns exec "qvld$n$id" nmbd -D -s "$dir/smb.conf"
    done
fi
# Until the links are up and IPv6 addresses usable (and the daemons have
# claimed their names).
sleep 2
