/*
 * Stands in for the ARP list. ReplaceRows rebuilds the stored lines from a pass's rows, five
 * columns each, and SetDnsName overwrites column 1 of every line whose column 0 equals the address
 * and ignores the source. Both count their calls, and the lines are guarded by one lock because
 * answers can come from other threads.
 */
#pragma once

#include "arp/IArpListSink.h"

#include <mutex>
#include <string>
#include <vector>

// A list in memory that records what a refresh pass does to it.
class RecordingSink : public IArpListSink
{
public:
    void ReplaceRows(std::vector<ArpRowText> rows) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.clear();
        for (const ArpRowText& r : rows)
            m_lines.push_back({r.strIp, r.strDnsName, r.strMac, r.strVendor, r.strType});
        ++replaces;
    }
    void SetDnsName(const std::string& ip, const std::string& name, qv::NameSource source) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& line : m_lines)
            if (line[0] == ip)
                line[1] = name;
        (void)source;
        ++names;
    }
    std::vector<std::vector<std::string>> Lines()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }
    int replaces = 0;
    int names = 0;

private:
    std::mutex m_lock;
    std::vector<std::vector<std::string>> m_lines;
};
