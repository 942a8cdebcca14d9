#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>

// A window's icon in the notification area: there while the window is in
// the tray, or a while for a notice.
class CWinTrayIcon
{
public:
    // The timer, on the window, that ends a notice's while.
    static constexpr UINT_PTR kNoticeTimer = 1;

    // The window it belongs to, its icon, and the message its clicks come as.
    void Attach(HWND window, HICON icon, UINT message);
    bool Shown() const { return m_shown; }
    // For the tray, with no end; true when it shows.
    bool Add();
    // A warning from the icon, shown for it alone a while when not in the tray.
    void Notice(const std::string& title, const std::string& text);
    void Remove();

private:
    NOTIFYICONDATAW Data() const;

    HWND m_window = nullptr;
    HICON m_icon = nullptr;
    UINT m_message = 0;
    bool m_shown = false;
};
