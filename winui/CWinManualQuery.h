#pragma once

#include "platform/INetworkServices.h"

#include <windows.h>

#include <memory>
#include <thread>

class CVendorDatabase;

// The window's one ARP request at a time: sent off the window's thread from
// its address fields, the answer posted back and shown in its MAC and
// vendor fields, or why it failed greyed where the MAC would be.
class CWinManualQuery
{
public:
    explicit CWinManualQuery(UINT answerMessage) : m_answerMessage(answerMessage) {}
    ~CWinManualQuery();
    CWinManualQuery(const CWinManualQuery&) = delete;
    CWinManualQuery& operator=(const CWinManualQuery&) = delete;

    void Send(HWND dialog, std::shared_ptr<INetworkServices> net);
    // The answer message's lParam, taken over.
    void Answered(HWND dialog, LPARAM answer, CVendorDatabase& vendors);

private:
    UINT m_answerMessage;
    std::thread m_query;
};
