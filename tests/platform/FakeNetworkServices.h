/*
 * Implements INetworkServices from in-memory tables so tests can script the neighbour table,
 * reverse and forward names, ARP answers, IPv6 neighbours, LAN name answers and a subnet sweep.
 * Public fields are set directly by tests. The Set and Forget methods change shared tables under
 * m_lock while worker threads may be reading them. Switches such as failFill, growBeforeFills,
 * claimExtraRows, blockResolver and nameServerDown make the fake give the failures a real system
 * can give. Atomic counters record how often each service was called.
 */
#pragma once

#include "platform/AddressText.h"
#include "platform/INetworkServices.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// Network services from memory, for tests: a table, names, ARP answers, and
// switches for the failures the real system can give.
class FakeNetworkServices : public INetworkServices
{
public:
    std::vector<MIB_IPNETROW> rows;
    std::map<std::uint32_t, std::string> names; // network order -> name
    // Keyed by destination address as passed to SendARP, and holds the MAC bytes to answer with.
    std::map<std::uint32_t, std::vector<std::uint8_t>> arpReplies;
    std::string localAddress = "10.0.0.2";
    // The status the size query returns when the table has rows. An empty table always gives
    // ERROR_NO_DATA_CODE.
    std::uint32_t sizeQueryResult = NO_ERROR_CODE;
    std::atomic<bool> failFill{false};
    std::atomic<int> growBeforeFills{0}; // fills that find one row more than the size query said
    std::uint32_t claimExtraRows = 0;    // a count that says more rows than the block holds
    // While true, GetHostByAddr waits inside the lock until ReleaseResolver clears it, which holds
    // a lookup in flight.
    bool blockResolver = false;
    std::atomic<bool> nameServerDown{false}; // lookups time out: no answer at all
    std::atomic<int> lookups{0};
    std::atomic<int> fills{0};
    std::atomic<int> arpCalls{0};
    std::uint32_t lastArpDest = 1, lastArpSrc = 1;

    // Builds a table row on interface 2, the same ifindex FindSweepSubnets reports. At most 8 MAC
    // bytes are copied, while the length field keeps the full vector size.
    static MIB_IPNETROW Row(const char* ip, std::vector<std::uint8_t> mac, std::uint32_t type)
    {
        MIB_IPNETROW row{};
        row.dwIndex = 2;
        row.dwPhysAddrLen = static_cast<std::uint32_t>(mac.size());
        if (!mac.empty())
            std::memcpy(row.bPhysAddr, mac.data(), std::min<std::size_t>(mac.size(), 8));
        row.dwAddr = qv::InetAddr(ip);
        row.dwType = type;
        return row;
    }

    // Replaces the table while a worker may be reading it.
    void SetRows(std::vector<MIB_IPNETROW> newRows)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        rows = std::move(newRows);
    }

    // Changes what a reverse lookup gives while a pool may be asking.
    void SetName(const char* ip, const char* name)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        names[qv::InetAddr(ip)] = name;
    }

    void ReleaseResolver()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        blockResolver = false;
        m_wake.notify_all();
    }

    // A null table is the size query and touches no counters. A real buffer counts as a fill, and
    // the fill can fail, ask for more room, or copy the rows.
    std::uint32_t GetIpNetTable(MIB_IPNETTABLE* table, std::uint32_t* size, bool) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (table == nullptr) {
            *size = rows.empty() ? 0 : IpNetTableSize(rows.size());
            return rows.empty() ? ERROR_NO_DATA_CODE : sizeQueryResult;
        }
        ++fills;
        if (failFill)
            return ERROR_GEN_FAILURE_CODE;
        std::size_t count = rows.size();
        // Each pending growth makes one fill require room for one row more than exist. With 3 rows
        // and growBeforeFills = 1, a buffer sized for 3 gets ERROR_INSUFFICIENT_BUFFER_CODE and a
        // size for 4. The next fill then copies the 3 rows.
        if (growBeforeFills > 0) {
            --growBeforeFills;
            ++count;
        }
        if (*size < IpNetTableSize(count)) {
            *size = IpNetTableSize(count);
            return ERROR_INSUFFICIENT_BUFFER_CODE;
        }
        // Only the real rows are copied, but the entry count adds claimExtraRows.
        table->dwNumEntries = static_cast<std::uint32_t>(rows.size()) + claimExtraRows;
        if (!rows.empty())
            std::memcpy(table->table, rows.data(), rows.size() * sizeof(MIB_IPNETROW));
        return NO_ERROR_CODE;
    }

    std::uint32_t SendARP(std::uint32_t dest, std::uint32_t src, void* mac, std::uint32_t* length) override
    {
        ++arpCalls;
        lastArpDest = dest;
        lastArpSrc = src;
        auto it = arpReplies.find(dest);
        if (it == arpReplies.end())
            return ERROR_BAD_NET_NAME_CODE;
        // Copies at most 8 bytes but reports the reply's own length.
        std::memcpy(mac, it->second.data(), std::min<std::size_t>(it->second.size(), 8));
        *length = static_cast<std::uint32_t>(it->second.size());
        return NO_ERROR_CODE;
    }

    bool GetHostByAddr(std::uint32_t addr, std::string& name) override
    {
        // The lookup is counted before the wait, so a test can see that a blocked lookup has
        // started.
        ++lookups;
        std::unique_lock<std::mutex> guard(m_lock);
        m_wake.wait(guard, [&] { return !blockResolver; });
        auto it = names.find(addr);
        if (it == names.end())
            return false;
        name = it->second;
        return true;
    }

    NameLookup LookupName(std::uint32_t addr, std::string& name) override
    {
        // A down name server is counted as a lookup and answers TryLater without consulting names.
        // Otherwise the base class's LookupName decides.
        if (nameServerDown) {
            ++lookups;
            return NameLookup::TryLater;
        }
        return INetworkServices::LookupName(addr, name);
    }

    void ForgetName(const char* ip)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        names.erase(qv::InetAddr(ip));
    }

    std::string GetLocalAddress() override { return localAddress; }
    std::string gatewayAddress;
    std::vector<qv::Neighbour> rows6;
    bool GetIpv6Neighbours(std::vector<qv::Neighbour>& rows) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        rows = rows6;
        return true;
    }
    std::map<std::string, std::string> names6; // address text -> name
    NameLookup LookupName6(const std::uint8_t (&addr)[16], std::uint32_t scope, std::string& name) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = names6.find(qv::Inet6Text(addr, scope));
        if (it == names6.end())
            return NameLookup::NoName;
        name = it->second;
        return NameLookup::Found;
    }
    // What devices call themselves: (address text, source) -> name.
    std::map<std::pair<std::string, qv::NameSource>, std::string> lanNames;
    std::atomic<int> lanLookups{0};
    std::atomic<int> lanBatches{0};
    void LookupLanNames(const std::vector<LanQuestion>& questions, const LanAnswer& answer) override
    {
        ++lanBatches;
        for (std::size_t i = 0; i < questions.size(); ++i) {
            ++lanLookups;
            std::unique_lock<std::mutex> guard(m_lock);
            const auto it = lanNames.find({questions[i].addr.Text(), questions[i].source});
            const std::string name = it == lanNames.end() ? std::string() : it->second;
            // The lock is dropped before calling answer, because std::mutex is not recursive and
            // the callback may call a method here that locks it. An empty stored name is reported
            // as NoName.
            guard.unlock();
            answer(i, name.empty() ? NameLookup::NoName : NameLookup::Found, name);
        }
    }
    void SetLanName(const char* ip, qv::NameSource source, const char* name)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A null name removes the entry, so the device stops answering for that source.
        if (name)
            lanNames[{ip, source}] = name;
        else
            lanNames.erase({ip, source});
    }
    std::map<std::string, std::string> hosts; // name -> dotted address
    bool ResolveHost(const std::string& name, std::uint32_t& addr) override
    {
        // hosts is read without m_lock, so tests fill it before any worker calls ResolveHost.
        const auto it = hosts.find(name);
        if (it == hosts.end())
            return false;
        addr = qv::InetAddr(it->second);
        return true;
    }
    std::string GetGatewayAddress() override { return gatewayAddress; }

    // A link whose sweep finds these stations, one every few milliseconds; a
    // touched one joins the table, as the kernel resolves it.
    std::vector<MIB_IPNETROW> sweepFinds;
    bool FindSweepSubnets(const std::string&, std::vector<qv::SweepSubnet>& subnets, std::string&) override
    {
        qv::SweepSubnet subnet;
        subnet.ifindex = 2;
        subnet.interfaceName = "eth0";
        subnet.source = qv::InetAddr("10.0.0.99");
        subnet.network = qv::InetAddr("10.0.0.0");
        subnet.prefixLength = 24;
        subnets = {subnet};
        return true;
    }
    qv::SweepResult Sweep(const qv::SweepSubnet& subnet, int, const qv::SweepCallbacks& callbacks,
                          std::string&) override
    {
        // The stop flag is checked before each station. Each one takes 20 ms and is answered with
        // its first 6 MAC bytes, followed by a progress report against the subnet's host count.
        std::uint32_t answers = 0;
        for (const MIB_IPNETROW& row : sweepFinds) {
            if (callbacks.stop && callbacks.stop->load())
                return qv::SweepResult::Stopped;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::uint8_t mac[6];
            std::memcpy(mac, row.bPhysAddr, 6);
            callbacks.answer(row.dwAddr, mac);
            ++answers;
            if (callbacks.progress)
                callbacks.progress(answers, subnet.HostCount(), answers, 0);
        }
        return qv::SweepResult::Done;
    }
    void Touch(const qv::IpAddress& addr) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Only IPv4 addresses can match. Each call appends the matching sweep rows again, so
        // touching an address twice adds its row twice.
        for (const MIB_IPNETROW& row : sweepFinds)
            if (!addr.IsV6() && row.dwAddr == addr.V4())
                rows.push_back(row);
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
};
