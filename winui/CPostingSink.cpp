/*
 * Posts rows and names to the window's thread as heap copies, and the window takes ownership of
 * them.
 */
#include "winui/CPostingSink.h"

void CPostingSink::ReplaceRows(std::vector<ArpRowText> rows)
{
    auto* copy = new std::vector<ArpRowText>(std::move(rows));
    // A failed post reaches no one, so the copy is freed here.
    if (!::PostMessageW(m_hWnd, m_rows, 0, reinterpret_cast<LPARAM>(copy)))
        delete copy;
}

void CPostingSink::SetDnsName(const std::string& ipText, const std::string& name, qv::NameSource source)
{
    auto* copy = new NameAnswer{ipText, name, source};
    if (!::PostMessageW(m_hWnd, m_name, 0, reinterpret_cast<LPARAM>(copy)))
        delete copy;
}
