#pragma once

#include "platform/INeighbourSource.h"
#include "platform/linux/Netlink.h"

// The kernel's neighbour announcements over rtnetlink. stopFd, when given,
// ends a wait as Stop does once it becomes readable (a signalfd).
class NetlinkNeighbourSource : public qv::INeighbourSource
{
public:
    explicit NetlinkNeighbourSource(int receiveBuffer = 0, int stopFd = -1);
    ~NetlinkNeighbourSource() override;
    NetlinkNeighbourSource(const NetlinkNeighbourSource&) = delete;
    NetlinkNeighbourSource& operator=(const NetlinkNeighbourSource&) = delete;

    bool Ok() const { return m_socket.Ok() && m_stop >= 0; }

    bool ReadTable(std::vector<qv::Neighbour>& entries) override;
    qv::DefaultRoutes ReadRoutes() override;
    Wait WaitForChanges(std::chrono::milliseconds timeout, std::vector<qv::Neighbour>& changed,
                        bool& routesChanged) override;
    void Stop() override;

private:
    qv::netlink::EventSocket m_socket;
    int m_stop = -1; // an eventfd
    int m_stopFd;
};
