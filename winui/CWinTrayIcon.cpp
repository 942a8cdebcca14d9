/*
 * Keeps one notification-area icon for the attached window, rebuilt from the stored window, icon
 * and message on each call, so Attach must come first. Add shows it for the tray with no end.
 * Notice gives a warning balloon; when no icon is shown it adds one for it and starts the window's
 * notice timer. Remove takes the icon away. m_shown follows whether the shell took the add.
 */
#include "winui/CWinTrayIcon.h"

#include "platform/windows/WideText.h"

namespace {

// Every call uses this id, so modify and delete find the icon that was added.
constexpr UINT kIconId = 666;
constexpr UINT kNoticeMs = 15000;

} // namespace

void CWinTrayIcon::Attach(HWND window, HICON icon, UINT message)
{
    m_window = window;
    m_icon = icon;
    m_message = message;
}

NOTIFYICONDATAW CWinTrayIcon::Data() const
{
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = m_window;
    icon.uID = kIconId;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = m_message;
    icon.hIcon = m_icon;
    ::lstrcpynW(icon.szTip, L"Quorvane", 64);
    return icon;
}

bool CWinTrayIcon::Add()
{
    // When the icon is already up for a notice, only its timer stops, so it stays with no end.
    if (!m_shown) {
        NOTIFYICONDATAW icon = Data();
        m_shown = ::Shell_NotifyIconW(NIM_ADD, &icon) != FALSE;
    }
    ::KillTimer(m_window, kNoticeTimer);
    return m_shown;
}

void CWinTrayIcon::Notice(const std::string& title, const std::string& text)
{
    NOTIFYICONDATAW icon = Data();
    icon.uFlags |= NIF_INFO;
    icon.dwInfoFlags = NIIF_WARNING;
    ::lstrcpynW(icon.szInfoTitle, qv::Wide(title).c_str(), 64);
    ::lstrcpynW(icon.szInfo, qv::Wide(text).c_str(), 256);
    // The balloon goes to the icon already shown, and no timer starts, so a tray icon stays.
    if (m_shown) {
        ::Shell_NotifyIconW(NIM_MODIFY, &icon);
        return;
    }
    // A notice needs an icon to come from: shown for it alone, a while.
    m_shown = ::Shell_NotifyIconW(NIM_ADD, &icon) != FALSE;
    if (m_shown)
        ::SetTimer(m_window, kNoticeTimer, kNoticeMs, nullptr);
}

void CWinTrayIcon::Remove()
{
    ::KillTimer(m_window, kNoticeTimer);
    if (!m_shown)
        return;
    NOTIFYICONDATAW icon = Data();
    ::Shell_NotifyIconW(NIM_DELETE, &icon);
    m_shown = false;
}
