/*
 * Helpers for dialog controls: text set as wide characters, and an IP address control read or set
 * as a network-order address. The control's messages work in host order, so each helper swaps the
 * bytes.
 */
#pragma once

#include "platform/AddressText.h"
#include "platform/SocketApi.h"
#include "platform/windows/WideText.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <string>

namespace qv::winui {

inline void SetText(HWND window, int id, const std::string& text)
{
    ::SetDlgItemTextW(window, id, Wide(text).c_str());
}

// An address field's four numbers, network order.
inline std::uint32_t FieldAddress(HWND window, int id)
{
    DWORD address = 0;
    ::SendDlgItemMessageW(window, id, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    return ::htonl(address);
}

inline void SetFieldAddress(HWND window, int id, const std::string& dotted)
{
    ::SendDlgItemMessageW(window, id, IPM_SETADDRESS, 0, static_cast<LPARAM>(::ntohl(qv::InetAddr(dotted))));
}

} // namespace qv::winui
