// quorvane-arping TARGET SOURCE: one ARP request, or for IPv6 addresses one
// neighbour solicitation; the only code of Quorvane that may hold
// CAP_NET_RAW (as a file capability, cap_net_raw+p). It keeps the
// capability effective only for socket(), then drops every capability
// before it reads anything from the network.
#include "app/Privileges.h"
#include "platform/AddressText.h"
#include "platform/linux/ArpRequest.h"
#include "platform/linux/ArpSweep.h"
#include "platform/linux/NeighbourSolicitation.h"
#include "platform/NetTypes.h"
#include "oui/OuiKey.h"

#include <cap-ng.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kWait{3000};

int Fail(const char* reason)
{
    std::fprintf(stderr, "quorvane-arping: %s\n", reason);
    return 1;
}

int Usage(const char* why)
{
    std::fprintf(stderr, "quorvane-arping: %s (usage: quorvane-arping TARGET SOURCE)\n", why);
    return 2;
}

bool DropEverything(capng_select_t sets)
{
    capng_clear(CAPNG_SELECT_BOTH);
    return capng_apply(sets) == 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
}

// quorvane-arping --sweep PREFIX RATE: requests to every address of an
// on-link prefix, within the bounds whoever calls it: at most 4,096
// addresses, at most 500 a second, one sweep an interface at a time.
int Sweep(const char* prefix, const char* rateText, bool haveRaw, capng_select_t sets)
{
    std::vector<qv::SweepSubnet> subnets;
    std::string reason;
    if (std::strchr(prefix, '/') == nullptr || !qv::arp::FindSweepSubnets(prefix, subnets, reason))
        return Usage(reason.empty() ? "a sweep needs an IPv4 prefix" : reason.c_str());
    const qv::SweepSubnet& subnet = subnets.front();
    if (subnet.HostCount() > qv::kMaxSweepAddresses)
        return Usage("a prefix of more than 4096 addresses");
    char* end = nullptr;
    const long rate = std::strtol(rateText, &end, 10);
    if (end == rateText || *end != '\0' || rate < 1)
        return Usage("the rate is a number of requests a second");
    // One sweep an interface: a name of the network namespace's own, gone with us.
    const int lock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    const int length =
        std::snprintf(name.sun_path + 1, sizeof name.sun_path - 1, "quorvane-sweep-%d", subnet.ifindex);
    if (lock < 0 || ::bind(lock, reinterpret_cast<sockaddr*>(&name),
                           static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)) != 0) {
        std::fprintf(stderr, "quorvane-arping: a sweep of %s is already running\n",
                     subnet.interfaceName.c_str());
        return 4;
    }
    if (haveRaw) {
        capng_update(CAPNG_ADD, CAPNG_EFFECTIVE, CAP_NET_RAW);
        capng_apply(CAPNG_SELECT_CAPS);
    }
    const int fd = qv::arp::OpenPacketSocket();
    const int openError = errno;
    const int echo = qv::ndp::OpenIcmp6Socket();
    if (!DropEverything(sets))
        return Fail("cannot drop capabilities");
    if (fd < 0) {
        std::fprintf(stderr, "quorvane-arping: %s\n",
                     openError == EPERM || openError == EACCES
                         ? qv::arp::HelperReason(qv::arp::Outcome::NoPermission)
                         : "cannot open a raw socket");
        return openError == EPERM || openError == EACCES ? 3 : 1;
    }
    // Every IPv6 host of the link answers one echo to all nodes.
    const bool echoed = echo >= 0 && qv::arp::EchoAllNodes(echo, subnet.ifindex);
    qv::SweepCallbacks callbacks;
    callbacks.answer = [](std::uint32_t ip, const std::uint8_t(&mac)[6]) {
        std::printf("answer %s %s\n", qv::InetNtoa(ip).c_str(), qv::MakeMacText(mac).c_str());
        std::fflush(stdout);
    };
    callbacks.progress = [](std::uint32_t asked, std::uint32_t total, std::uint32_t answers, int left) {
        std::printf("progress %u %u %u %d\n", asked, total, answers, left);
        std::fflush(stdout);
    };
    const qv::SweepResult result =
        qv::arp::SweepOverPacketSocket(fd, subnet, static_cast<int>(std::min(rate, 100000L)), callbacks);
    const int sweepError = errno;
    ::close(fd);
    // Who answered the echo meanwhile.
    if (echoed)
        qv::arp::TakeEchoReplies(echo, subnet.ifindex, [](const qv::IpAddress& addr) {
            std::printf("echo %s\n", addr.Text().c_str());
            std::fflush(stdout);
        });
    if (echo >= 0)
        ::close(echo);
    if (result != qv::SweepResult::Done) {
        std::fprintf(stderr, "quorvane-arping: the sweep failed: %s\n", std::strerror(sweepError));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // No core dump and no ptrace by the caller's user while the raw socket is held.
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        return Fail("cannot make itself non-dumpable");
    // Whatever the caller left open is none of ours.
    ::close_range(3, ~0U, 0);

    // Keep CAP_NET_RAW, permitted only, if the file gave it; nothing else.
    capng_get_caps_process();
    const bool haveRaw = capng_have_capability(CAPNG_PERMITTED, CAP_NET_RAW);
    const capng_select_t sets = qv::ChangeableSets();
    capng_clear(CAPNG_SELECT_BOTH);
    if (haveRaw)
        capng_update(CAPNG_ADD, CAPNG_PERMITTED, CAP_NET_RAW);
    if (capng_apply(sets) != 0)
        return Fail("cannot set capabilities");

    if (argc == 4 && std::strcmp(argv[1], "--sweep") == 0)
        return Sweep(argv[2], argv[3], haveRaw, sets);
    if (argc != 3)
        return Usage("two addresses are needed");
    qv::IpAddress target;
    qv::IpAddress source;
    if (!qv::IpAddress::Parse(argv[1], target) || !qv::IpAddress::Parse(argv[2], source) ||
        source.IsEmpty() || target.IsV6() != source.IsV6())
        return Usage("addresses must be two IPv4 or two IPv6 addresses");
    const bool v6 = target.IsV6();
    qv::arp::Path path;
    if (v6) {
        const qv::ndp::Path path6 = qv::ndp::FindPath(target, source);
        path.code = path6.code;
        path.ifindex = path6.ifindex;
    } else {
        path = qv::arp::FindPath(target.V4(), source.V4());
    }
    if (path.code == ERROR_INVALID_PARAMETER_CODE)
        return Usage("the target is not a unicast address");
    if (path.code == ERROR_NOT_FOUND_CODE)
        return Fail("source not local");
    if (path.code != NO_ERROR_CODE)
        return Fail("target not on-link");

    if (haveRaw) {
        capng_update(CAPNG_ADD, CAPNG_EFFECTIVE, CAP_NET_RAW);
        capng_apply(CAPNG_SELECT_CAPS);
    }
    const int fd = v6 ? qv::ndp::OpenIcmp6Socket() : qv::arp::OpenPacketSocket();
    const int openError = errno;
    if (!DropEverything(sets))
        return Fail("cannot drop capabilities");
    if (fd < 0)
        return Fail(openError == EPERM || openError == EACCES
                        ? qv::arp::HelperReason(qv::arp::Outcome::NoPermission)
                        : "cannot open a raw socket");

    std::uint8_t mac[6] = {};
    const qv::arp::Outcome outcome =
        v6 ? qv::ndp::ExchangeOverIcmp6Socket(fd, path.ifindex, qv::IpAddress(source.V6(), path.ifindex),
                                              target, mac, kWait)
           : qv::arp::ExchangeOverPacketSocket(fd, path.ifindex, path.source, target.V4(), mac, kWait);
    ::close(fd);
    if (outcome != qv::arp::Outcome::Reply)
        return Fail(qv::arp::HelperReason(outcome));
    std::printf("%s\n", qv::MakeMacText(mac).c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
