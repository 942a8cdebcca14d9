# Sourced by the benchmarks of big tables, inside their own namespace.

# A link of the namespace's own for the entries: t0, 10.0.0.1/8.
table_link() {
    ip link set lo up
    ip link add t0 type veth peer name t1
    ip addr add 10.0.0.1/8 dev t0
    ip link set t0 up
    ip link set t1 up
}

# Permanent entries FROM to TO-1 on t0, each its own address and MAC
# (permanent entries are not counted against gc_thresh3).
add_neighbours() {
    i=$1
    while [ "$i" -lt "$2" ]; do
        echo "neigh add 10.$((1 + i / 65536)).$((i / 256 % 256)).$((i % 256)) lladdr 02:00:00:$(printf '%02x:%02x:%02x' $((i / 65536)) $((i / 256 % 256)) $((i % 256))) nud permanent dev t0"
        i=$((i + 1))
    done | ip -batch -
}
