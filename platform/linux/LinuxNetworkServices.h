/*
 * Declares the Linux form of INetworkServices. Most overrides forward to netlink, arp, ndp and
 * name-lookup functions. The class keeps only the reply wait and helper path. The private Resolve
 * step, shared by QueryArp and QueryNeighbour6, chooses between a raw socket, the helper and the
 * kernel for each request.
 */
#pragma once

#include "platform/INetworkServices.h"
#include "platform/LanNames.h"

#include <chrono>
#include <string>

// The network services over rtnetlink, packet sockets and the resolver.
class LinuxNetworkServices : public INetworkServices
{
public:
    // helperPath: the ARP helper to run when not root; empty for none.
    explicit LinuxNetworkServices(std::chrono::milliseconds arpWait = std::chrono::milliseconds(3000),
                                  std::string helperPath = DefaultHelperPath());

    // quorvane-arping beside the running program, else the installed one.
    static std::string DefaultHelperPath();

    // Fills a caller-sized table of IPv4 neighbours; order true sorts rows by address.
    std::uint32_t GetIpNetTable(MIB_IPNETTABLE* table, std::uint32_t* size, bool order) override;
    // Both families come from one dump; asking for neither returns no-data with rows empty.
    std::uint32_t ReadNeighbours(std::vector<qv::Neighbour>& rows, bool ipv4, bool ipv6) override;
    std::uint32_t SendARP(std::uint32_t destIp, std::uint32_t srcIp, void* mac,
                          std::uint32_t* length) override;
    bool GetHostByAddr(std::uint32_t addr, std::string& name) override;
    NameLookup LookupName(std::uint32_t addr, std::string& name) override;
    NameLookup LookupName6(const std::uint8_t (&addr)[16], std::uint32_t scope, std::string& name) override;
    // Answered wholly by AskLanNames, which reports through the answer callback.
    void LookupLanNames(const std::vector<LanQuestion>& questions, const LanAnswer& answer) override
    {
        qv::AskLanNames(questions, answer);
    }
    std::string GetLocalAddress() override;
    std::string GetGatewayAddress() override;
    bool ResolveHost(const std::string& name, std::uint32_t& addr) override;
    std::uint32_t QueryArp(std::uint32_t destIp, std::uint32_t srcIp, void* mac, std::uint32_t* length,
                           std::string* detail) override;
    std::uint32_t QueryNeighbour6(const qv::IpAddress& target, const qv::IpAddress& source,
                                  std::uint8_t mac[6], std::string* detail) override;

    bool FindSweepSubnets(const std::string& target, std::vector<qv::SweepSubnet>& subnets,
                          std::string& reason) override;
    qv::SweepResult Sweep(const qv::SweepSubnet& subnet, int rate, const qv::SweepCallbacks& callbacks,
                          std::string& reason) override;
    void Touch(const qv::IpAddress& addr) override;
    // Empty when no helper is configured, which disables the helper route and all sweeps.
    const std::string& HelperPath() const { return m_strHelperPath; }

private:
    // Through the raw socket, the helper or the kernel, as each may.
    std::uint32_t Resolve(int ifindex, const qv::IpAddress& source, const qv::IpAddress& target,
                          std::uint8_t mac[6], std::string* detail);
    // How long one ARP request or neighbour solicitation waits for a reply, passed to every
    // request method.
    std::chrono::milliseconds m_arpWait;
    // Checked for execute permission before each use, so a helper installed or removed later is
    // noticed.
    std::string m_strHelperPath;
};
