#pragma once

#include "platform/INeighbourSource.h"
#include "platform/INetworkServices.h"

#include <windows.h>

// Windows announces no neighbour changes: the table of both families is read
// again at the end of each wait, and all of it is what changed.
class TableNeighbourSource : public qv::INeighbourSource
{
public:
    explicit TableNeighbourSource(INetworkServices& net);
    ~TableNeighbourSource() override;
    TableNeighbourSource(const TableNeighbourSource&) = delete;
    TableNeighbourSource& operator=(const TableNeighbourSource&) = delete;

    bool Ok() const { return m_stop != nullptr; }

    bool ReadTable(std::vector<qv::Neighbour>& entries) override;
    qv::DefaultRoutes ReadRoutes() override;
    Wait WaitForChanges(std::chrono::milliseconds timeout, std::vector<qv::Neighbour>& changed,
                        bool& routesChanged) override;
    void Stop() override;

private:
    INetworkServices& m_net;
    HANDLE m_stop;
};
