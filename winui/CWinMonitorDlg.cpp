/*
 * The main window: its message handling, and how the threads that feed it reach it. The
 * constructor fills every unset service hook with the real Windows call. Create makes a modeless
 * dialog with this object as its parameter, and DialogProc routes each message to Handle through
 * DWLP_USER. OnInitDialog wires up the list, layout and address fields, then starts the refresher
 * and, if asked, the neighbour watch. The refresher's sink, the manual query, the scan hooks and
 * the watch each post a WM_APP_* message whose lParam is a heap object that OnPosted takes over,
 * so the model and controls change only on the window's thread. Close stops the workers and
 * destroys the window, and WM_DESTROY then ends Run's loop.
 */
#include "winui/CWinMonitorDlg.h"

#include "winui/CPostingSink.h"
#include "winui/CWinAboutDlg.h"
#include "winui/CWinLanguage.h"
#include "winui/CWinMonitorLayout.h"
#include "winui/CWinTrayIcon.h"
#include "winui/DialogControls.h"
#include "winui/SystemPrompts.h"

#include "arp/ChangeNotice.h"
#include "arp/Translate.h"
#include "arp/ArpRowFormatter.h"
#include "platform/AddressText.h"
#include "platform/ThreadPriority.h"
#include "arp/CNeighbourWatcher.h"
#include "platform/windows/WideText.h"
#include "winui/resource.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qv::Narrow;
using qv::Wide;
using qv::winui::SetFieldAddress;
using qv::winui::SetText;

} // namespace

// m_scan is built from m_services.net in its member initialiser, so m_services must stay declared
// before it. The language is chosen here, before OnInitDialog translates the dialog and menus.
CWinMonitorDlg::CWinMonitorDlg(Services services) : m_services(std::move(services))
{
    CWinLanguage::Choose(m_services.language ? *m_services.language : CWinLanguage::FromSystem());
    if (!m_services.chooseSavePath)
        m_services.chooseSavePath = &qv::winui::ChooseSavePath;
    if (!m_services.messageBox)
        m_services.messageBox = &::MessageBoxW;
    if (!m_services.trackMenu)
        m_services.trackMenu = &qv::winui::TrackPopup;
    if (!m_services.runModal)
        m_services.runModal = [](HINSTANCE instance, int id, HWND owner, DLGPROC proc, LPARAM parameter) {
            return ::DialogBoxParamW(instance, MAKEINTRESOURCEW(id), owner, proc, parameter);
        };
    if (!m_services.openLink)
        m_services.openLink = [](const char* address) {
            ::ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
        };
}

// The scan is stopped before the watch is torn down. m_query's own destructor joins the manual
// query thread afterwards.
CWinMonitorDlg::~CWinMonitorDlg()
{
    m_scan.Stop(); // its hooks use the refresher
    // Stopping the source is what ends the watcher's Run, so the join below can return.
    if (m_watchSource)
        m_watchSource->Stop();
    if (m_watch.joinable())
        m_watch.join();
}

// The gateway flag is written only when a mark is found; otherwise the caller's value is left
// untouched.
bool CWinMonitorDlg::IsMarked(const std::wstring& ip, bool* gateway) const
{
    const CListModel::Mark* mark = m_model.FindMark(Narrow(ip));
    if (mark && gateway)
        *gateway = mark->gateway;
    return mark != nullptr;
}

void CWinMonitorDlg::StartWatch()
{
    // With no source available, no thread is started, and the destructor skips both the stop and
    // the join.
    m_watchSource = qv::OpenNeighbourSource(*m_services.net);
    if (!m_watchSource)
        return;
    // The thread borrows the raw source pointer. m_watchSource keeps ownership, and the destructor
    // stops and joins the thread before that member is freed.
    m_watch = std::thread([source = m_watchSource.get(), window = m_hWnd] {
        qv::LowerThreadPriority();
        CNeighbourWatcher watcher;
        watcher.Run(*source, [&](const CChangeTracker::Event& event) {
            // Events of kind New are not posted; the window hears only of the other kinds.
            if (event.kind == CChangeTracker::Kind::New)
                return;
            // The event reference lives only for the callback, so a heap copy travels with the
            // message and OnPosted frees it. It is deleted here only if posting fails.
            auto* copy = new CChangeTracker::Event(event);
            if (!::PostMessageW(window, WM_APP_EVENT, 0, reinterpret_cast<LPARAM>(copy)))
                delete copy;
        });
    });
}

void CWinMonitorDlg::OnNeighbourEvent(const CChangeTracker::Event& event)
{
    // The notice gives the marks to set and an optional tray balloon; an empty title means no
    // balloon.
    const qv::ChangeNotice notice = qv::DescribeChange(event, *m_services.vendors, WinText);
    for (const auto& mark : notice.marks)
        m_model.MarkChanged(mark.ip, mark.gateway, mark.tip);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_LEGEND), m_model.HasMarks() ? SW_SHOW : SW_HIDE);
    ::InvalidateRect(m_list, nullptr, FALSE);
    if (!notice.title.empty())
        m_tray.Notice(notice.title, notice.text);
}

// m_instance and m_hIcon must be set before CreateDialogParamW, because it sends WM_INITDIALOG,
// and OnInitDialog uses both, before it returns. The list view and internet control classes are
// registered first so the template can create them.
HWND CWinMonitorDlg::Create(HINSTANCE instance)
{
    m_instance = instance;
    m_hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME));
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_INTERNET_CLASSES};
    ::InitCommonControlsEx(&controls);
    return ::CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, DialogProc,
                                reinterpret_cast<LPARAM>(this));
}

int CWinMonitorDlg::Run(HINSTANCE instance)
{
    if (Create(instance) == nullptr)
        return 1;
    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on error, and both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Ctrl+F goes to the filter, wherever the focus is.
        if (m_hWnd != nullptr && message.message == WM_KEYDOWN && message.wParam == 'F' &&
            ::GetKeyState(VK_CONTROL) < 0) {
            ::SetFocus(::GetDlgItem(m_hWnd, IDC_FILTER));
            ::SendDlgItemMessageW(m_hWnd, IDC_FILTER, EM_SETSEL, 0, -1);
            continue;
        }
        // m_hWnd is null once WM_DESTROY has run, so no message is routed to a destroyed dialog.
        // IsDialogMessageW gives the modeless dialog its Tab, Enter and Esc handling.
        if (m_hWnd != nullptr && ::IsDialogMessageW(m_hWnd, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}

INT_PTR CALLBACK CWinMonitorDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        // CreateDialogParamW has not returned yet, so m_hWnd is set here for OnInitDialog to use.
        // Messages that arrive before WM_INITDIALOG find DWLP_USER zero and get FALSE.
        reinterpret_cast<CWinMonitorDlg*>(lParam)->m_hWnd = window;
    }
    auto* self = reinterpret_cast<CWinMonitorDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
    return self ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR CWinMonitorDlg::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        return TRUE;
    case WM_APP_ROWS:
    case WM_APP_NAME:
    case WM_APP_ARP:
    case WM_APP_SCAN:
    case WM_APP_EVENT:
        OnPosted(message, wParam, lParam);
        return TRUE;
    case WM_SIZE:
        Layout();
        // FALSE lets the dialog's default handling of WM_SIZE go on as well.
        return FALSE;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        // Minimum is zero until Measure runs in OnInitDialog, so early queries keep the system's
        // limits.
        if (const SIZE minimum = m_layout.Minimum(); minimum.cx > 0) {
            limits->ptMinTrackSize.x = minimum.cx;
            limits->ptMinTrackSize.y = minimum.cy;
        }
        return TRUE;
    }
    case WM_NOTIFY:
        return OnListNotify(lParam);
    case WM_COMMAND:
        return OnCommand(wParam);
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam, hence the mask. IDM_ABOUTBOX must have
        // those bits clear to be matched.
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            ToTray();
            return TRUE;
        }
        if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
            ShowAbout();
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        // Clearing m_hWnd stops Run from feeding later messages to the dialog; the posted quit
        // ends its loop.
        m_hWnd = nullptr;
        ::PostQuitMessage(0);
        return TRUE;
    case WM_CONTEXTMENU:
        // From the keyboard (Shift+F10, the menu key): the selected line's popup, under it.
        if (reinterpret_cast<HWND>(wParam) == m_list && static_cast<short>(LOWORD(lParam)) == -1 &&
            static_cast<short>(HIWORD(lParam)) == -1) {
            const int row = ListView_GetNextItem(m_list, -1, LVNI_SELECTED);
            POINT at{};
            // With no selection the point stays at 0,0, the list's top-left corner once mapped to
            // the screen, and row is -1.
            if (row >= 0) {
                RECT line{};
                ListView_GetItemRect(m_list, row, &line, LVIR_LABEL);
                at = {line.left, line.bottom};
            }
            ::ClientToScreen(m_list, &at);
            OnListMenu(row, &at);
            return TRUE;
        }
        return FALSE;
    case WM_HELP:
        ShowAbout();
        return TRUE;
    case WM_TIMER:
        // A notice's icon goes when it has been read, unless the window went to the tray.
        if (wParam == CWinTrayIcon::kNoticeTimer && !m_inTray)
            m_tray.Remove();
        return TRUE;
    case WM_TRAY_NOTIFY:
        // A click on the icon or on its notice brings the window back.
        if (lParam == WM_LBUTTONUP || lParam == NIN_BALLOONUSERCLICK)
            FromTray();
        else if (lParam == WM_RBUTTONUP)
            OnTrayMenu();
        return TRUE;
    default:
        return FALSE;
    }
}

// What the worker, the names, the query, the sweep and the watch post: each
// message owns what lParam points to.
void CWinMonitorDlg::OnPosted(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_APP_ROWS: {
        // Taken over from the refresher's sink; ChangeRows keeps the selected line across the
        // replacement.
        std::unique_ptr<std::vector<ArpRowText>> rows(reinterpret_cast<std::vector<ArpRowText>*>(lParam));
        ChangeRows([&] { m_model.ReplaceRows(std::move(*rows)); });
        return;
    }
    case WM_APP_NAME: {
        std::unique_ptr<CPostingSink::NameAnswer> name(reinterpret_cast<CPostingSink::NameAnswer*>(lParam));
        const auto rename = [&] { m_model.SetName(name->ip, name->name, name->source); };
        // Only a filter or an order by name can move lines for a name.
        if (!m_model.Filter().empty() || m_model.SortColumn() == 1) {
            ChangeRows(rename);
        } else {
            // With no filter and no order by name, lines keep their places, so a repaint is
            // enough.
            rename();
            ::InvalidateRect(m_list, nullptr, FALSE);
        }
        return;
    }
    case WM_APP_ARP:
        // Answered takes over the ArpAnswer that lParam points to.
        m_query.Answered(m_hWnd, lParam, *m_services.vendors);
        return;
    case WM_APP_SCAN: {
        const std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
        m_scanText = *text;
        ShowRows();
        // wParam 1 marks the sweep's end, and a refresh at once shows the stations it made answer.
        if (wParam == 1 && m_refresher)
            m_refresher->RefreshSoon();
        return;
    }
    case WM_APP_EVENT: {
        std::unique_ptr<CChangeTracker::Event> event(reinterpret_cast<CChangeTracker::Event*>(lParam));
        OnNeighbourEvent(*event);
        return;
    }
    default:
        return;
    }
}

INT_PTR CWinMonitorDlg::OnListNotify(LPARAM lParam)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only the neighbour list's notifications are handled; others go to default processing.
    if (header->idFrom != IDC_ARP_LIST)
        return FALSE;
    switch (header->code) {
    case NM_RCLICK: {
        // The line under the pointer, else the selected one.
        int row = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
        // iItem is negative for a click below the last line, and the selected line is used then,
        // or -1 with no selection.
        if (row < 0)
            row = ListView_GetNextItem(m_list, -1, LVNI_SELECTED);
        OnListMenu(row);
        return TRUE;
    }
    default: {
        LRESULT result = 0;
        if (!m_listView.Notify(lParam, result))
            return FALSE;
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    }
}

INT_PTR CWinMonitorDlg::OnCommand(WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDC_SEND_ARP:
        m_query.Send(m_hWnd, m_services.net);
        return TRUE;
    case IDOK: {
        // Enter in an address field sends; a monitor must not end on it.
        const HWND focus = ::GetFocus();
        // The focus sits in a child of the address field, so IsChild is tested rather than
        // equality.
        if (::IsChild(::GetDlgItem(m_hWnd, IDC_TARGET_IP), focus) ||
            ::IsChild(::GetDlgItem(m_hWnd, IDC_SOURCE_IP), focus)) {
            m_query.Send(m_hWnd, m_services.net);
            return TRUE;
        }
        Close();
        return TRUE;
    }
    case IDCANCEL:
        // Esc in the filter clears it; it never closes the window from there.
        if (::GetFocus() == ::GetDlgItem(m_hWnd, IDC_FILTER)) {
            ::SetDlgItemTextW(m_hWnd, IDC_FILTER, L"");
            return TRUE;
        }
        Close();
        return TRUE;
    case IDC_FILTER:
        if (HIWORD(wParam) == EN_CHANGE) {
            // The buffer cuts the filter at 255 characters.
            wchar_t text[256] = {};
            ::GetDlgItemTextW(m_hWnd, IDC_FILTER, text, 256);
            // Clearing the sweep's text means that, when the filter is emptied, the count's place
            // shows nothing, not an old sweep line.
            m_scanText.clear();
            ChangeRows([&] { m_model.SetFilter(Narrow(text)); });
        }
        return TRUE;
    case ID_LIST_SAVE:
        m_listView.Save(m_hWnd, m_services.chooseSavePath, m_services.messageBox);
        return TRUE;
    case ID_LIST_SCAN:
    case ID_TRAY_SCAN:
        ToggleScan();
        return TRUE;
    case ID_LIST_CLEAR_MARK:
        // m_menuIp was set by OnListMenu when the popup opened. The legend hides once the last
        // mark is gone.
        m_model.ClearMark(m_menuIp);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_LEGEND), m_model.HasMarks() ? SW_SHOW : SW_HIDE);
        ::InvalidateRect(m_list, nullptr, FALSE);
        return TRUE;
    default:
        return FALSE;
    }
}

void CWinMonitorDlg::OnInitDialog()
{
    m_tray.Attach(m_hWnd, m_hIcon, WM_TRAY_NOTIFY);
    CWinLanguage::TranslateDialog(m_hWnd, "CMonitorDlg");
    if (HMENU system = ::GetSystemMenu(m_hWnd, FALSE)) {
        ::AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(system, MF_STRING, IDM_ABOUTBOX,
                      Wide(WinText("CMonitorDlg", "&About Quorvane...")).c_str());
    }
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    CWinMonitorLayout::FitBanner(m_hWnd, m_instance);
    m_list = ::GetDlgItem(m_hWnd, IDC_ARP_LIST);
    // m_list must be set before the Layout call below, which returns early while it is null.
    m_listView.Attach(m_list);
    ::SendDlgItemMessageW(m_hWnd, IDC_FILTER, EM_SETCUEBANNER, TRUE,
                          reinterpret_cast<LPARAM>(Wide(WinText("CMonitorDlg", "Filter (Ctrl+F)")).c_str()));

    // Measure takes the frame as the template made it, before anything is resized.
    m_layout.Measure(m_hWnd);
    Layout();

    SetFieldAddress(m_hWnd, IDC_SOURCE_IP, m_services.net->GetLocalAddress());
    const std::string gateway = m_services.net->GetGatewayAddress();
    // A fixed default target is used when the system reports no gateway.
    SetFieldAddress(m_hWnd, IDC_TARGET_IP, gateway.empty() ? "192.168.0.1" : gateway);

    m_services.vendors->LoadVendorDatabase();
    CArpRefresher::Services services;
    services.net = m_services.net;
    services.vendors = m_services.vendors;
    // The sink posts rows and names with these two messages, and OnPosted frees what they carry.
    services.sink = std::make_shared<CPostingSink>(m_hWnd, WM_APP_ROWS, WM_APP_NAME);
    m_refresher = std::make_unique<CArpRefresher>(std::move(services), m_services.period);
    m_refresher->Start();
    if (m_services.watch)
        StartWatch();
    // Opens centred on the screen it is on, as the Linux window does.
    CWinMonitorLayout::Centre(m_hWnd);
}

void CWinMonitorDlg::ShowRows()
{
    m_listView.Show();
    ShowCount();
}

void CWinMonitorDlg::ShowCount()
{
    // While a filter is set, how many lines it shows of how many.
    SetText(m_hWnd, IDC_FILTER_COUNT,
            m_model.Filter().empty()
                ? m_scanText
                : qv::Substitute(WinText("CMonitorDlg", "Showing %1 of %2 rows"),
                                 {std::to_string(m_model.RowCount()), std::to_string(m_model.TotalCount())}));
}

void CWinMonitorDlg::Layout()
{
    // WM_SIZE can arrive before OnInitDialog has found the list; nothing is placed then.
    if (m_list == nullptr)
        return;
    m_layout.Place(m_hWnd);
    m_listView.FitColumns();
}

UINT CWinMonitorDlg::PopUp(int menuId, const POINT* at)
{
    POINT where{};
    if (at != nullptr)
        where = *at;
    else
        ::GetCursorPos(&where);
    HMENU menu = ::LoadMenuW(m_instance, MAKEINTRESOURCEW(menuId));
    if (menu == nullptr)
        return 0;
    UINT chosen = 0;
    // The menu resource's first submenu is the popup. It is relabelled and translated on each
    // opening, then destroyed below with its parent.
    if (HMENU popup = ::GetSubMenu(menu, 0)) {
        const char* context = menuId == IDR_LIST_MENU ? "CArpListCtrl" : "CTrayHandler";
        if (Scanning())
            ::ModifyMenuW(popup, menuId == IDR_LIST_MENU ? ID_LIST_SCAN : ID_TRAY_SCAN,
                          MF_BYCOMMAND | MF_STRING, menuId == IDR_LIST_MENU ? ID_LIST_SCAN : ID_TRAY_SCAN,
                          L"Stop scan");
        CWinLanguage::TranslateMenu(popup, context);
        // The clear-mark item is removed when the line the popup is for has no mark.
        if (menuId == IDR_LIST_MENU && m_model.FindMark(m_menuIp) == nullptr)
            ::DeleteMenu(popup, ID_LIST_CLEAR_MARK, MF_BYCOMMAND);
        // The hook returns the chosen command instead of posting it, and the caller dispatches it.
        chosen = m_services.trackMenu(m_hWnd, popup, where);
    }
    ::DestroyMenu(menu);
    return chosen;
}

void CWinMonitorDlg::OnListMenu(int row, const POINT* at)
{
    // m_menuIp is set before PopUp because PopUp checks it for a mark and OnCommand uses it for
    // clearing. The chosen command goes through Handle as WM_COMMAND with the ID in the low word,
    // the same path a menu click takes.
    m_menuIp = m_model.CellText(row, 0);
    if (const UINT chosen = PopUp(IDR_LIST_MENU, at))
        Handle(WM_COMMAND, chosen, 0);
}

void CWinMonitorDlg::ToTray()
{
    // Without a notification area the window minimises as any other would:
    // hidden with no icon, it could never be found again.
    m_inTray = m_tray.Add();
    ::ShowWindow(m_hWnd, m_inTray ? SW_HIDE : SW_MINIMIZE);
}

void CWinMonitorDlg::FromTray()
{
    // Removing the icon here also ends a notice's icon if one was showing.
    m_tray.Remove();
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::SetForegroundWindow(m_hWnd);
    m_inTray = false;
}

void CWinMonitorDlg::OnTrayMenu()
{
    const UINT chosen = PopUp(IDR_TRAY_MENU);
    if (chosen == ID_TRAY_SHOW) {
        FromTray();
    } else if (chosen == ID_TRAY_ABOUT) {
        ShowAbout();
    } else if (chosen == ID_TRAY_EXIT) {
        // The window is brought back from the tray before it is closed.
        FromTray();
        Close();
    }
}

void CWinMonitorDlg::ShowAbout()
{
    // The dialog runs modally through the runModal hook, which by default is DialogBoxParamW.
    CWinAboutDlg::Show(m_services.runModal, m_instance, m_hWnd, m_services.openLink,
                       qv::VendorDataText(*m_services.vendors, WinText));
}

void CWinMonitorDlg::Close()
{
    // The same order as the destructor: the scan first, then the refresher, given 500 ms to stop.
    // DestroyWindow then sends WM_DESTROY, which posts the quit.
    m_scan.Stop();
    m_tray.Remove();
    if (m_refresher)
        m_refresher->Stop(std::chrono::milliseconds(500));
    ::DestroyWindow(m_hWnd);
}

bool CWinMonitorDlg::Scanning() const
{
    return m_scan.Running();
}

void CWinMonitorDlg::ToggleScan()
{
    CWindowScan::Hooks hooks;
    // The hooks hold a raw pointer. Both Close and the destructor stop the scan before the
    // refresher can go.
    CArpRefresher* refresher = m_refresher.get();
    // SendARP fills the system's table: each station shows at the next pass, which comes at once.
    hooks.answered = [refresher] {
        if (refresher)
            refresher->RefreshSoon();
    };
    // Each piece of progress text crosses threads on the heap, with wParam 1 for the last one.
    // OnPosted frees it.
    hooks.show = [window = m_hWnd](std::string text, bool ended) {
        auto* copy = new std::string(std::move(text));
        if (!::PostMessageW(window, WM_APP_SCAN, ended ? 1 : 0, reinterpret_cast<LPARAM>(copy)))
            delete copy;
    };
    // A non-empty return is shown at once in the count's place, before any posted progress
    // arrives.
    if (std::string start = m_scan.Toggle(std::move(hooks)); !start.empty()) {
        m_scanText = std::move(start);
        ShowRows();
    }
}
