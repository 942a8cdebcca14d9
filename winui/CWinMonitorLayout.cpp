/*
 * Places the main window's controls and keeps it from shrinking below a usable size. Measure
 * records the smallest frame: the template's width, and its height with the list cut to three
 * rows. Place maps the template's dialog-unit positions to pixels with the dialog font. It gives
 * the list every pixel between its fixed top and a strip of room under it, then moves the filter,
 * count and legend to sit in that strip. FitBanner stretches the banner bitmap to its template
 * place, and Centre moves the window to the middle of its monitor's work area.
 */
#include "winui/CWinMonitorLayout.h"

#include "winui/resource.h"

#include <algorithm>

void CWinMonitorLayout::Measure(HWND dialog)
{
    RECT frame;
    ::GetWindowRect(dialog, &frame);
    RECT list;
    ::GetWindowRect(::GetDlgItem(dialog, IDC_ARP_LIST), &list);
    // These are pixels, 78 in all, added to pixel heights below.
    const int rows = 3 * 18 + 24; // three rows and the heading
    // A 500-pixel frame with a 300-pixel list gives a minimum height of 500 - 300 + 78 = 278. The
    // width cannot go below the width the window opened with.
    m_minimum = {frame.right - frame.left, frame.bottom - frame.top - (list.bottom - list.top) + rows};
}

void CWinMonitorLayout::Place(HWND dialog) const
{
    // The template's places in dialog units, the list taking what the window gains.
    const auto units = [dialog](int left, int top, int width, int height) {
        RECT rect = {left, top, left + width, top + height};
        ::MapDialogRect(dialog, &rect);
        return rect;
    };
    const auto place = [dialog](int id, const RECT& rect) {
        ::SetWindowPos(::GetDlgItem(dialog, id), nullptr, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    RECT client;
    ::GetClientRect(dialog, &client);
    // If the dialog font maps 127 and 150 vertical dialog units to 254 and 300 pixels, a 500-pixel
    // client area gives the list 200 pixels. The height is kept at 0 once the window is shorter
    // than that.
    const RECT fixed = units(7, 127, 0, 23); // the margin, the list's top, the room under it
    const int margin = fixed.left;
    const int listHeight = std::max<int>(0, client.bottom - fixed.bottom);
    place(IDC_ARP_LIST, {margin, fixed.top, client.right - margin, fixed.top + listHeight});
    // The strip below the list starts 4 dialog units under its bottom, and every control in it is
    // offset by this amount.
    const int strip = fixed.top + listHeight + units(0, 0, 0, 4).bottom;
    const auto below = [&](int left, int top, int width, int height) {
        RECT rect = units(left, top, width, height);
        ::OffsetRect(&rect, 0, strip);
        return rect;
    };
    place(IDC_FILTER, below(7, 0, 120, 13));
    place(IDC_FILTER_COUNT, below(131, 2, 70, 9));
    RECT legend = below(205, 2, 0, 9);
    // The legend stretches to the right margin, so it grows with the window.
    legend.right = client.right - margin;
    place(IDC_LEGEND, legend);
}

void CWinMonitorLayout::Centre(HWND window)
{
    RECT frame;
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    if (::GetWindowRect(window, &frame) &&
        ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &screen)) {
        const RECT& area = screen.rcWork;
        ::SetWindowPos(window, nullptr, (area.left + area.right - (frame.right - frame.left)) / 2,
                       (area.top + area.bottom - (frame.bottom - frame.top)) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CWinMonitorLayout::FitBanner(HWND dialog, HINSTANCE instance)
{
    // The banner's template place, 408 by 54 dialog units at 7,7, mapped to pixels for this
    // dialog's font.
    RECT banner = {7, 7, 7 + 408, 7 + 54};
    ::MapDialogRect(dialog, &banner);
    const int width = banner.right - banner.left;
    const int height = banner.bottom - banner.top;
    // LoadImageW stretches the bitmap to the given size. If it cannot be loaded, the control is
    // left as the template made it.
    if (HANDLE picture =
            ::LoadImageW(instance, MAKEINTRESOURCEW(IDB_BANNER), IMAGE_BITMAP, width, height, 0)) {
        const HWND control = ::GetDlgItem(dialog, IDC_BANNER);
        ::SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
        ::SetWindowPos(control, nullptr, banner.left, banner.top, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
