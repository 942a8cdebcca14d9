#pragma once

#include "arp/IArpListSink.h"

#include <windows.h>

#include <string>
#include <vector>

// The list's lines go to a window's own thread as posted messages; the
// window takes ownership of what lParam points to.
class CPostingSink : public IArpListSink
{
public:
    // A name as it goes to the window's thread.
    struct NameAnswer
    {
        std::string ip;
        std::string name;
        qv::NameSource source;
    };

    // rows: the message for a new list (a std::vector<ArpRowText>*), name:
    // the one for a name (a NameAnswer*).
    CPostingSink(HWND window, UINT rows, UINT name) : m_hWnd(window), m_rows(rows), m_name(name) {}
    void ReplaceRows(std::vector<ArpRowText> rows) override;
    void SetDnsName(const std::string& ipText, const std::string& name, qv::NameSource source) override;

private:
    HWND m_hWnd;
    UINT m_rows;
    UINT m_name;
};
