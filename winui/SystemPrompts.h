#pragma once

#include <windows.h>

#include <string>

namespace qv::winui {

// The system's own save dialog: a path, or empty when cancelled; filter is
// the chosen type's 1-based index, in and out.
std::wstring ChooseSavePath(HWND owner, const wchar_t* filters, int& filter);

// A popup menu at a point of the screen: the chosen command, or 0. The
// tray's menu opens centred on the point, any other from it.
UINT TrackPopup(HWND owner, HMENU menu, POINT at);

} // namespace qv::winui
