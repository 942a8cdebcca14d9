/*
 * Shows the About box modally through a caller-given runner and passes it the link opener and the
 * vendor text by pointer. AboutProc fills the version and vendor lines, translates the dialog,
 * centres it, draws the notice line as a blue, underlined link with a hand cursor, and calls the
 * opener when the link is clicked. The link's underlined font is made in WM_INITDIALOG and freed
 * in WM_DESTROY.
 */
#include "winui/CWinAboutDlg.h"

#include "arp/Translate.h"
#include "controls/LinkAddresses.h"
#include "winui/CWinLanguage.h"
#include "winui/DialogControls.h"
#include "winui/resource.h"

#include <algorithm>

namespace {

// Over the owner, as the Linux window's dialogs stand; on the screen's work
// area when the owner is hidden in the tray.
void CenterOverOwner(HWND window)
{
    // Takes the owner's rectangle while it is shown and not minimised, and the screen's work area
    // otherwise.
    RECT area{};
    const HWND owner = ::GetWindow(window, GW_OWNER);
    if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner))
        ::GetWindowRect(owner, &area);
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT box{};
    ::GetWindowRect(window, &box);
    // With an area from 0 to 1920 and a 400-wide box, x is (0 + 1920 - 400) / 2 = 760. A box wider
    // than the area would get a negative offset, and the max keeps its left edge at area.left.
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    ::SetWindowPos(window, nullptr, std::max<int>(area.left, (area.left + area.right - width) / 2),
                   std::max<int>(area.top, (area.top + area.bottom - height) / 2), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Reaches WM_INITDIALOG through lParam. It lives on Show's stack, so runModal must not return
// before the dialog has ended.
struct AboutContent
{
    const std::function<void(const char*)>* openLink;
    std::string vendorData;
};

// The About box: the copyright line is a link (blue, underlined, a hand
// over it); the disabled line under it is drawn as the system draws it.
INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Looked up again for every message. Messages that come before the controls exist get null
    // here.
    const HWND link = ::GetDlgItem(window, IDC_ABOUT_NOTICE);
    switch (message) {
    case WM_INITDIALOG: {
        const auto* content = reinterpret_cast<const AboutContent*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(content->openLink));
        CWinLanguage::TranslateDialog(window, "CAboutDlg");
        qv::winui::SetText(window, IDC_ABOUT_VERSION,
                           qv::Substitute(WinText("CAboutDlg", "Quorvane version %1"), {QV_VERSION}));
        qv::winui::SetText(window, IDC_ABOUT_VENDOR_DATA, content->vendorData);
        CenterOverOwner(window);
        // A copy of the link's current font with an underline added. The dialog owns the new font
        // until WM_DESTROY.
        LOGFONTW font{};
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(link, WM_GETFONT, 0, 0)), sizeof font, &font);
        font.lfUnderline = TRUE;
        ::SendMessageW(link, WM_SETFONT, reinterpret_cast<WPARAM>(::CreateFontIndirectW(&font)), FALSE);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) != link)
            return FALSE;
        ::SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0xFF));
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        // Blue text on a null brush with a transparent background, so the link sits on the
        // dialog's own background. Other statics return FALSE and are drawn by the default
        // handling.
        return reinterpret_cast<INT_PTR>(::GetStockObject(NULL_BRUSH));
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) != link)
            return FALSE;
        ::SetCursor(::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HAND_CURSOR)));
        ::SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(window, LOWORD(wParam));
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_ABOUT_NOTICE && HIWORD(wParam) == STN_CLICKED) {
            const auto* open = reinterpret_cast<const std::function<void(const char*)>*>(
                ::GetWindowLongPtrW(window, DWLP_USER));
            (*open)(qv::links::kLinkAddress);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        ::DeleteObject(reinterpret_cast<HFONT>(::SendMessageW(link, WM_GETFONT, 0, 0)));
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

void CWinAboutDlg::Show(const RunModal& runModal, HINSTANCE instance, HWND owner,
                        const std::function<void(const char*)>& openLink, const std::string& vendorData)
{
    const AboutContent content{&openLink, vendorData};
    runModal(instance, IDD_ABOUTBOX, owner, AboutProc, reinterpret_cast<LPARAM>(&content));
}
