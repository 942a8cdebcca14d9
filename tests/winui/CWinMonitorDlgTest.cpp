/*
 * Tests the Windows main window, CWinMonitorDlg, created from the program's resources with
 * QuietServices. The test replaces hooks such as the save path, popup tracking, the modal runner,
 * the link opener and the message box with lambdas that record what the window asked for.
 * PumpUntil runs the message loop until a condition holds, because rows and query answers reach
 * the window only while messages are processed. The long first test walks one window through
 * listing, sorting, copying, filtering, resizing, marks, popups, a failed query, saving, the About
 * box and the tray. The others cover language choice from LANG, the sweep, and a query through
 * WindowsNetworkServices whose expected answer comes from calling SendARP directly.
 */
#include "arp/ArpFailureText.h"
#include "controls/LinkAddresses.h"
#include "platform/AddressText.h"
#include "platform/windows/WindowsNetworkServices.h"
#include "tests/platform/FakeNetworkServices.h"
#include "platform/windows/WideText.h"
#include "tests/winui/QuietServices.h"
#include "oui/OuiKey.h"
#include "winui/CWinLanguage.h"
#include "winui/CWinMonitorDlg.h"
#include "winui/resource.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cwchar>

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the window's messages until done() or five seconds have passed.
template <typename Done> bool PumpUntil(Done done)
{
    // The five-second deadline is checked only between rounds, so a round may overrun it by up to
    // one 20 ms wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MSG message;
        // Each round drains the whole queue, then sleeps up to 20 ms or until new input arrives,
        // so done() is checked again at least that often.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

std::wstring ItemText(HWND window, int id)
{
    // Texts longer than 255 characters are cut to fit the buffer.
    wchar_t text[256] = {};
    ::GetDlgItemTextW(window, id, text, 256);
    return text;
}

// The grey text an empty field shows.
std::wstring CueText(HWND window, int id)
{
    // EM_GETCUEBANNER copies the edit's grey prompt text into the buffer and leaves it empty when
    // none is set.
    wchar_t text[256] = {};
    ::SendDlgItemMessageW(window, id, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(text), 256);
    return text;
}

TEST(WinMonitorDlg, ListsTheTableTellsWhyAQueryFailedSavesAndGoesToTheTray)
{
    auto net = std::make_shared<FakeNetworkServices>();
    // Type 4 shows as Static and type 3 as Dynamic, as the copied and saved lines show.
    net->rows = {FakeNetworkServices::Row("10.213.1.50", {0x00, 0x00, 0x0C, 0x12, 0x34, 0x56}, 4),
                 FakeNetworkServices::Row("10.213.1.51", {0xAA, 0x00, 0x04, 0x00, 0x00, 0x51}, 3)};
    net->gatewayAddress = "10.213.1.2";
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    // Every save answers with this bare name in the temp folder, so the window must add .txt to
    // it.
    const std::wstring saved = std::wstring(folder) + L"quorvane-list";
    CWinMonitorDlg::Services services = QuietServices(net);
    services.chooseSavePath = [&](HWND, const wchar_t*, int&) { return saved; };
    UINT menuChoice = 0;
    int menuItems = 0;
    POINT menuAt{};
    wchar_t firstItem[64] = {};
    // This records where the popup would open, how many items it has and the first item's text,
    // then returns menuChoice as the chosen command without showing any menu.
    services.trackMenu = [&](HWND, HMENU menu, POINT at) {
        menuAt = at;
        menuItems = ::GetMenuItemCount(menu);
        ::GetMenuStringW(menu, 0, firstItem, 64, MF_BYPOSITION);
        return menuChoice;
    };
    HWND about = nullptr;
    // The dialog is created modeless instead, so the test can message and inspect it later; about
    // keeps the last one made.
    services.runModal = [&](HINSTANCE instance, int id, HWND owner, DLGPROC proc, LPARAM parameter) {
        about = ::CreateDialogParamW(instance, MAKEINTRESOURCEW(id), owner, proc, parameter);
        return INT_PTR(IDOK);
    };
    std::string opened;
    services.openLink = [&](const char* address) { opened = address; };
    std::wstring asked;
    // The question text is recorded and the answer is always No.
    services.messageBox = [&](HWND, const wchar_t* text, const wchar_t*, UINT) {
        asked = text;
        return IDNO;
    };
    CWinMonitorDlg dialog(services);
    const HWND window = dialog.Create(::GetModuleHandleW(nullptr));
    ASSERT_NE(window, nullptr);
    wchar_t title[64] = {};
    ::GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"Quorvane");
    // Centred on its screen's work area, as the Linux window opens.
    RECT placed;
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    ::GetWindowRect(window, &placed);
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &screen);
    // Comparing doubled centres, left+right against the work area's left+right, avoids halving; a
    // difference of at most 2 means the centres are within one pixel.
    EXPECT_LE(std::abs((placed.left + placed.right) - (screen.rcWork.left + screen.rcWork.right)), 2);
    EXPECT_LE(std::abs((placed.top + placed.bottom) - (screen.rcWork.top + screen.rcWork.bottom)), 2);

    const HWND list = ::GetDlgItem(window, IDC_ARP_LIST);
    // The first refresh reaches the list only while messages are pumped.
    ASSERT_TRUE(PumpUntil([&] { return ListView_GetItemCount(list) == 2; }));
    wchar_t vendor[64] = {};
    ListView_GetItemText(list, 0, 3, vendor, 64);
    EXPECT_STREQ(vendor, L"Cisco Systems, Inc");
    DWORD target = 0;
    ::SendDlgItemMessageW(window, IDC_TARGET_IP, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&target));
    EXPECT_EQ(target, 0x0AD50102u) << "the target starts at the gateway";

    // A heading sorts by its column; again, the other way.
    NMLISTVIEW click{};
    click.hdr = {list, IDC_ARP_LIST, LVN_COLUMNCLICK};
    // Column 3 holds the vendor, as read above; the notice is sent to the window the way the list
    // control would send it.
    click.iSubItem = 3;
    ::SendMessageW(window, WM_NOTIFY, IDC_ARP_LIST, reinterpret_cast<LPARAM>(&click));
    wchar_t first[64] = {};
    ListView_GetItemText(list, 0, 0, first, 64);
    EXPECT_STREQ(first, L"10.213.1.50") << "Cisco before DIGITAL";
    ::SendMessageW(window, WM_NOTIFY, IDC_ARP_LIST, reinterpret_cast<LPARAM>(&click));
    ListView_GetItemText(list, 0, 0, first, 64);
    // A second click on the same heading reverses the order.
    EXPECT_STREQ(first, L"10.213.1.51");

    // Ctrl+C copies the selected line, tab-separated.
    ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    // Ctrl is marked down in the thread's keyboard state around the key notice, then released so
    // later messages see it up.
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    NMLVKEYDOWN key{};
    key.hdr = {list, IDC_ARP_LIST, LVN_KEYDOWN};
    key.wVKey = 'C';
    ::SendMessageW(window, WM_NOTIFY, IDC_ARP_LIST, reinterpret_cast<LPARAM>(&key));
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    ASSERT_TRUE(::OpenClipboard(window));
    const HANDLE copied = ::GetClipboardData(CF_UNICODETEXT);
    EXPECT_STREQ(copied ? static_cast<const wchar_t*>(::GlobalLock(copied)) : L"",
                 L"10.213.1.50\t10.213.1.50\t00:00:0C:12:34:56\tCisco Systems, Inc\tStatic\r\n");
    ::CloseClipboard();

    // The filter shows the lines holding its text in any column, and how many.
    ::SetDlgItemTextW(window, IDC_FILTER, L"CISCO");
    EXPECT_EQ(ListView_GetItemCount(list), 1);
    // The counter reads as shown over total: 1 of 2.
    EXPECT_EQ(ItemText(window, IDC_FILTER_COUNT), L"显示 1 / 2 行");
    // Esc in the filter clears it, and in an empty one leaves the window open.
    ::SetFocus(::GetDlgItem(window, IDC_FILTER));
    ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    // IDCANCEL is the command Esc produces. With focus in the non-empty filter it clears the
    // filter and brings back both rows.
    EXPECT_EQ(ListView_GetItemCount(list), 2);
    ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(::IsWindow(window)) << "Esc in an empty filter ended the program";
    // The list takes the room the window gains.
    RECT before, frame;
    ::GetWindowRect(list, &before);
    ::GetWindowRect(window, &frame);
    ::SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 100,
                   SWP_NOMOVE | SWP_NOZORDER);
    RECT after;
    ::GetWindowRect(list, &after);
    // Each size grows by exactly the 100 pixels added to the frame, so the list follows both the
    // right and bottom edges.
    EXPECT_EQ(after.right - after.left, before.right - before.left + 100);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 100);
    // The columns fill the list's width: no horizontal scroll bar.
    RECT view;
    ::GetClientRect(list, &view);
    int columns = 0;
    for (int column = 0; column < 5; ++column)
        columns += ListView_GetColumnWidth(list, column);
    EXPECT_EQ(columns, view.right);

    // The gateway's MAC answering for another address: both lines marked.
    CChangeTracker::Event shared{};
    // The event goes through the same WM_APP_EVENT message with a heap copy in lParam. The
    // IsMarked checks show that addr's line gets the gateway mark and other's line a plain one.
    shared.kind = CChangeTracker::Kind::Shared;
    shared.addr = qv::InetAddr("10.213.1.50");
    shared.other = qv::InetAddr("10.213.1.51");
    ::SendMessageW(window, CWinMonitorDlg::WM_APP_EVENT, 0,
                   reinterpret_cast<LPARAM>(new CChangeTracker::Event(shared)));
    bool gateway = false;
    EXPECT_TRUE(dialog.IsMarked(L"10.213.1.50", &gateway));
    EXPECT_TRUE(gateway);
    EXPECT_TRUE(dialog.IsMarked(L"10.213.1.51", &gateway));
    EXPECT_FALSE(gateway);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(window, IDC_LEGEND)));
    EXPECT_TRUE(dialog.IconShown()) << "a notice of the gateway while the window is open";
    // A marked line's popup offers 清除标记.
    menuChoice = ID_LIST_CLEAR_MARK;
    NMITEMACTIVATE rclick{};
    rclick.hdr = {list, IDC_ARP_LIST, NM_RCLICK};
    rclick.iItem = 0; // 10.213.1.51, sorted last-first
    ::SendMessageW(window, WM_NOTIFY, IDC_ARP_LIST, reinterpret_cast<LPARAM>(&rclick));
    EXPECT_EQ(menuItems, 3); // save, scan, clear
    EXPECT_STREQ(firstItem, L"保存") << "the popup in the window's language";
    // Only the line clicked loses its mark.
    EXPECT_FALSE(dialog.IsMarked(L"10.213.1.51"));
    EXPECT_TRUE(dialog.IsMarked(L"10.213.1.50"));
    // Shift+F10 on the list: the selected line's popup, at that line.
    ::SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
    EXPECT_EQ(menuItems, 3); // save, scan, clear
    EXPECT_FALSE(dialog.IsMarked(L"10.213.1.50"));
    RECT listArea;
    ::GetWindowRect(list, &listArea);
    EXPECT_TRUE(::PtInRect(&listArea, menuAt)) << menuAt.x << "," << menuAt.y;

    // Nobody answers: the reason stands greyed where the MAC address would, as on Linux.
    ::SendMessageW(window, WM_COMMAND, IDC_SEND_ARP, 0);
    // A failed query puts its reason in the cue banner and leaves the field itself empty, so the
    // test waits for the cue text.
    ASSERT_TRUE(PumpUntil([&] { return !CueText(window, IDC_RETURNED_MAC).empty(); }));
    EXPECT_EQ(CueText(window, IDC_RETURNED_MAC), L"无应答");
    EXPECT_EQ(ItemText(window, IDC_RETURNED_MAC), L"");

    // A name without an extension gets .txt and the classic bytes, in the order shown.
    ::SendMessageW(window, WM_COMMAND, ID_LIST_SAVE, 0);
    // The reversed vendor sort is still in effect, so the .51 line comes first; the classic format
    // writes tab-ended cells and a lone CR per row.
    std::ifstream file(std::filesystem::path(saved + L".txt"), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str(),
              "10.213.1.51\t10.213.1.51\tAA:00:04:00:00:51\tDIGITAL EQUIPMENT CORPORATION\tDynamic\t\r"
              "10.213.1.50\t10.213.1.50\t00:00:0C:12:34:56\tCisco Systems, Inc\tStatic\t\r");
    file.close();
    // Saved again under the bare name: the question is asked about the file
    // that would be replaced, and No keeps it.
    std::ofstream(std::filesystem::path(saved + L".txt"), std::ios::binary) << "kept";
    ::SendMessageW(window, WM_COMMAND, ID_LIST_SAVE, 0);
    // The question names the .txt file that would be replaced, not the bare name typed, and the No
    // answer keeps its content.
    EXPECT_NE(asked.find(saved + L".txt"), std::wstring::npos) << "asked about the wrong file";
    std::ifstream kept(std::filesystem::path(saved + L".txt"), std::ios::binary);
    std::stringstream keptBytes;
    keptBytes << kept.rdbuf();
    EXPECT_EQ(keptBytes.str(), "kept");
    kept.close();
    ::DeleteFileW((saved + L".txt").c_str());

    // The About box's link: a hand over it, a click opens its address; the line under it is disabled;
    // the last line tells which vendor data is in use.
    ::SendMessageW(window, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    ASSERT_NE(about, nullptr);
    const HWND link = ::GetDlgItem(about, IDC_ABOUT_NOTICE);
    // WM_SETCURSOR over the link returns TRUE once the hand cursor from the program's resources is
    // set.
    EXPECT_TRUE(::SendMessageW(about, WM_SETCURSOR, reinterpret_cast<WPARAM>(link),
                               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HAND_CURSOR)));
    ::SendMessageW(about, WM_COMMAND, MAKEWPARAM(IDC_ABOUT_NOTICE, STN_CLICKED),
                   reinterpret_cast<LPARAM>(link));
    // STN_CLICKED from the link passes its address to the openLink hook.
    EXPECT_EQ(opened, qv::links::kLinkAddress);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(about, IDC_ABOUT_EXTRA)));
    // rfind at position 0 tests that the vendor data line starts with the expected prefix.
    EXPECT_EQ(ItemText(about, IDC_ABOUT_VENDOR_DATA).rfind(L"厂商数据 ", 0), 0u)
        << "which vendor data is in use";
    ::DestroyWindow(about);

    ::SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // SC_MINIMIZE sends the window to the tray and hides it.
    EXPECT_TRUE(dialog.InTray()) << "no tray icon was added";
    EXPECT_FALSE(::IsWindowVisible(window));
    ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    // Here IDCANCEL destroys the window, which also ends each of the other tests.
    EXPECT_FALSE(::IsWindow(window));
}

// The user's language as Wine passes it on: LANG, and C for Chinese.
TEST(WinMonitorDlg, SpeaksTheLanguageOfTheUsersLocale)
{
    const struct
    {
        const char* lang;
        const wchar_t *send, *about, *legend;
    } cases[] = {
        {"en_US.UTF-8", L"Send ARP", L"About Quorvane", L"Red: gateway MAC changed   Yellow: MAC changed"},
        {"de_DE.UTF-8", L"Send ARP", L"About Quorvane", L"Red: gateway MAC changed   Yellow: MAC changed"},
        {"zh_CN.UTF-8", L"发送 ARP", L"关于 Quorvane",
         L"红色：网关 MAC 已变　黄色：MAC 已变（右键清除标记）"},
        {"C.UTF-8", L"发送 ARP", L"关于 Quorvane", L"红色：网关 MAC 已变　黄色：MAC 已变（右键清除标记）"},
    };
    // Passing nullptr to SetEnvironmentVariableA deletes the variable, so only LANG varies from
    // case to case.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        ::SetEnvironmentVariableA(variable, nullptr);
    for (const auto& c : cases) {
        ::SetEnvironmentVariableA("LANG", c.lang);
        CWinMonitorDlg::Services services = QuietServices(std::make_shared<FakeNetworkServices>());
        // Resetting services.language drops the language QuietServices chose, so the window
        // decides from the environment. The en and de cases give English, while zh_CN and C give
        // Chinese.
        services.language.reset();
        std::wstring aboutTitle;
        services.runModal = [&](HINSTANCE instance, int id, HWND owner, DLGPROC proc, LPARAM parameter) {
            const HWND about = ::CreateDialogParamW(instance, MAKEINTRESOURCEW(id), owner, proc, parameter);
            wchar_t title[64] = {};
            ::GetWindowTextW(about, title, 64);
            aboutTitle = title;
            ::DestroyWindow(about);
            return INT_PTR(IDOK);
        };
        CWinMonitorDlg dialog(services);
        const HWND window = dialog.Create(::GetModuleHandleW(nullptr));
        ASSERT_NE(window, nullptr) << c.lang;
        EXPECT_EQ(ItemText(window, IDC_SEND_ARP), c.send) << c.lang;
        EXPECT_EQ(ItemText(window, IDC_LEGEND), c.legend) << c.lang;
        ::SendMessageW(window, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        EXPECT_EQ(aboutTitle, c.about) << c.lang;
        ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    }
}

// The sweep from the list's popup: the stations it finds fill the list; where
// the system cannot send (Wine's SendARP), the window says why and goes on.
TEST(WinMonitorDlg, AScanFillsTheListOrSaysWhyItCannot)
{
    auto fake = std::make_shared<FakeNetworkServices>();
    fake->rows = {FakeNetworkServices::Row("10.0.0.1", {0x00, 0x00, 0x0C, 1, 2, 3}, 3)};
    for (const char* ip : {"10.0.0.20", "10.0.0.21", "10.0.0.22"})
        fake->sweepFinds.push_back(FakeNetworkServices::Row(ip, {0x02, 0, 0, 0, 0, 0x20}, 3));
    // The same steps run once against the fake network and once against the real Windows services.
    std::vector<std::shared_ptr<INetworkServices>> systems;
    systems.push_back(fake);
    systems.push_back(std::make_shared<WindowsNetworkServices>());
    for (const std::shared_ptr<INetworkServices>& net : systems) {
        CWinMonitorDlg dialog(QuietServices(net));
        const HWND window = dialog.Create(::GetModuleHandleW(nullptr));
        ASSERT_NE(window, nullptr);
        const HWND list = ::GetDlgItem(window, IDC_ARP_LIST);
        if (net == fake) {
            // Only the fake has a known table of one row; the real table may hold anything.
            ASSERT_TRUE(PumpUntil([&] { return ListView_GetItemCount(list) == 1; }));
        }
        ::SendMessageW(window, WM_COMMAND, ID_LIST_SCAN, 0);
        if (net == fake) {
            ASSERT_TRUE(PumpUntil([&] {
                // The count field reports the sweep's result, three answers, and the text is
                // printed if the wait fails.
                return ItemText(window, IDC_FILTER_COUNT) == L"扫描完成：3 个应答";
            })) << qv::Narrow(ItemText(window, IDC_FILTER_COUNT));
            // The one existing row plus the three found gives 4.
            EXPECT_TRUE(PumpUntil([&] { return ListView_GetItemCount(list) == 4; }));
        } else {
            // Against the real system the sweep must end with a message starting with this prefix.
            const std::wstring cannot = L"无法扫描：";
            EXPECT_TRUE(PumpUntil([&] {
                wchar_t text[256] = {};
                ::GetDlgItemTextW(window, IDC_FILTER_COUNT, text, 256);
                return std::wcsncmp(text, cannot.c_str(), cannot.size()) == 0;
            })) << qv::Narrow(ItemText(window, IDC_FILTER_COUNT));
        }
        // Whatever the outcome, the scan must no longer be running once its result is shown.
        EXPECT_FALSE(dialog.Scanning());
        ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    }
}

// Through the system itself (Wine's SendARP is a stub): the window shows
// what the system answered, a MAC address or why there is none.
TEST(WinMonitorDlg, AQueryThroughTheSystemShowsItsAnswerOrWhyItFailed)
{
    auto net = std::make_shared<WindowsNetworkServices>();
    const CWinMonitorDlg::Services services = QuietServices(net);
    CWinMonitorDlg dialog(services);
    const HWND window = dialog.Create(::GetModuleHandleW(nullptr));
    ASSERT_NE(window, nullptr);
    // These are the two addresses the window starts with, read in host order and turned to network
    // order with htonl for the direct SendARP call.
    DWORD target = 0, source = 0;
    ::SendDlgItemMessageW(window, IDC_TARGET_IP, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&target));
    ::SendDlgItemMessageW(window, IDC_SOURCE_IP, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&source));
    std::uint8_t mac[8] = {};
    // length starts at 6, the size of a MAC address, with a buffer larger than that.
    std::uint32_t length = 6;
    const std::uint32_t result = net->SendARP(::htonl(target), ::htonl(source), mac, &length);
    // Success gives the MAC text; any other code gives the failure text built by ArpFailureText,
    // the expected text for a failure.
    const std::string expected =
        result == NO_ERROR_CODE ? qv::MakeMacText(mac) : qv::ArpFailureText(result, WinText);

    ::SendMessageW(window, WM_COMMAND, IDC_SEND_ARP, 0);
    // A failure shows as cue text with the field empty, so the answer is the field text when set
    // and the cue text otherwise.
    const auto answer = [&] {
        const std::wstring text = ItemText(window, IDC_RETURNED_MAC);
        return text.empty() ? CueText(window, IDC_RETURNED_MAC) : text;
    };
    ASSERT_TRUE(PumpUntil([&] { return !answer().empty(); }));
    wchar_t wide[64] = {};
    ::MultiByteToWideChar(CP_UTF8, 0, expected.c_str(), -1, wide, 64);
    EXPECT_EQ(answer(), wide) << "SendARP gave " << result;
    ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
}

} // namespace
