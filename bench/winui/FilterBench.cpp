// The Windows window with 10,000 lines: the time a pass takes to show, and
// each keystroke in the filter. Run under Wine or on Windows:
//   quorvane_winui_bench.exe
#include "tests/platform/FakeNetworkServices.h"
#include "tests/winui/QuietServices.h"
#include "winui/CWinMonitorDlg.h"
#include "winui/resource.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Dispatches whatever is queued and returns as soon as the queue is empty, without waiting.
void Pump()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The lines listed: 10,000 unless given.
    const int kLines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    auto net = std::make_shared<FakeNetworkServices>();
    for (int i = 0; i < kLines; ++i) {
        const std::string ip = "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
                               std::to_string(i % 256);
        net->rows.push_back(FakeNetworkServices::Row(
            ip.c_str(),
            {0x00, 0x00, 0x0C, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i), 1},
            i % 2 ? 3 : 4));
    }
    CWinMonitorDlg dialog(QuietServices(net));
    // Taken before Create, so the printed time includes building the window as well as filling the
    // list.
    const auto start = Clock::now();
    const HWND window = dialog.Create(::GetModuleHandleW(nullptr));
    if (window == nullptr)
        return 1;
    const HWND list = ::GetDlgItem(window, IDC_ARP_LIST);
    // Between drains, MsgWaitForMultipleObjects sleeps at most 5 ms unless input arrives, so the
    // wait doesn't spin.
    while (ListView_GetItemCount(list) < kLines) {
        Pump();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    ::UpdateWindow(window);
    std::printf("window open to %d lines shown: %.1f ms\n", kLines, Ms(Clock::now() - start));

    // Typing "10.0.1" and back, each keystroke drawn before the next.
    std::vector<double> strokes;
    const std::wstring typed = L"10.0.1";
    for (int round = 0; round < 5; ++round)
        for (std::size_t length = 1; length <= 2 * typed.size(); ++length) {
            // length runs 1..12, so shown climbs 1..6 and then falls 5..0. For example, length 8
            // shows 4 characters and length 12 clears the filter; five rounds give 60 strokes.
            const std::size_t shown = length <= typed.size() ? length : 2 * typed.size() - length;
            // UpdateWindow paints at once, so each stroke's time includes drawing the filtered
            // list.
            const auto before = Clock::now();
            ::SetDlgItemTextW(window, IDC_FILTER, typed.substr(0, shown).c_str());
            ::UpdateWindow(window);
            strokes.push_back(Ms(Clock::now() - before));
        }
    // Once sorted, index size/2 is the median (30 of 60) and the last entry is the worst.
    std::sort(strokes.begin(), strokes.end());
    std::printf("filter keystroke over %d lines: median %.2f ms, worst %.2f ms (%zu strokes)\n", kLines,
                strokes[strokes.size() / 2], strokes.back(), strokes.size());

    // A heading click sorts all of them.
    NMLISTVIEW click{};
    // A made-up LVN_COLUMNCLICK for column 0, sent as a click on the list's heading would be.
    click.hdr = {list, IDC_ARP_LIST, LVN_COLUMNCLICK};
    click.iSubItem = 0;
    const auto sortStart = Clock::now();
    ::SendMessageW(window, WM_NOTIFY, IDC_ARP_LIST, reinterpret_cast<LPARAM>(&click));
    ::UpdateWindow(window);
    std::printf("sort by address over %d lines: %.2f ms\n", kLines, Ms(Clock::now() - sortStart));
    ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return 0;
}
