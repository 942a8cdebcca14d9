#pragma once

#include "arp/UiLanguage.h"
#include "winui/CWinListView.h"
#include "winui/CWinManualQuery.h"
#include "winui/CWinMonitorLayout.h"
#include "winui/CWinLanguage.h"
#include "winui/CWinTrayIcon.h"

#include "arp/CListModel.h"
#include "arp/CWindowScan.h"
#include "arp/CArpRefresher.h"
#include "arp/CChangeTracker.h"
#include "arp/ColumnWidths.h"
#include "platform/INeighbourSource.h"
#include "platform/INetworkServices.h"
#include "oui/CVendorDatabase.h"

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <optional>
#include <thread>
#include <vector>

// The main window on Windows' own controls: the neighbour list, the manual
// ARP query and the tray icon, over the same core as the Linux window.

class CWinMonitorDlg
{
public:
    struct Services
    {
        std::shared_ptr<INetworkServices> net;
        std::shared_ptr<CVendorDatabase> vendors;
        // The save dialog: a path, or empty when cancelled; filter is the
        // chosen type's 1-based index, in and out.
        CWinListView::ChooseSavePath chooseSavePath;
        // A popup menu at a point of the screen; the chosen command, or 0.
        std::function<UINT(HWND owner, HMENU menu, POINT at)> trackMenu;
        // A modal dialog from a template, as DialogBoxParamW runs one.
        std::function<INT_PTR(HINSTANCE, int id, HWND owner, DLGPROC, LPARAM)> runModal;
        // A web address opened in the user's browser.
        std::function<void(const char* address)> openLink;
        // A message box, as MessageBoxW shows one; the button pressed.
        CWinListView::AskUser messageBox;
        // The window's language; by default the user's.
        std::optional<qv::UiLanguage> language;
        std::chrono::milliseconds period{15000};
        bool watch = true; // mark changed MAC addresses as the system's table shows them
    };

    explicit CWinMonitorDlg(Services services);
    ~CWinMonitorDlg();
    CWinMonitorDlg(const CWinMonitorDlg&) = delete;
    CWinMonitorDlg& operator=(const CWinMonitorDlg&) = delete;

    // The window, shown and running its worker; null when it cannot be made.
    HWND Create(HINSTANCE instance);
    // Create, then the message loop until the window is closed; the exit status.
    int Run(HINSTANCE instance);

    bool InTray() const { return m_inTray; }
    // In the notification area: in the tray, or a while for a notice.
    bool IconShown() const { return m_tray.Shown(); }
    // Whether the line of ip is marked as changed, and as the gateway's.
    bool IsMarked(const std::wstring& ip, bool* gateway = nullptr) const;

    // Messages the worker and the query post to the window.
    static constexpr UINT WM_APP_ROWS = WM_APP + 1;
    static constexpr UINT WM_APP_NAME = WM_APP + 2;
    static constexpr UINT WM_APP_ARP = WM_APP + 3;
    static constexpr UINT WM_APP_EVENT = WM_APP + 4;
    static constexpr UINT WM_APP_SCAN =
        WM_APP + 5; // lParam: the sweep's text (new std::string), wParam 1 at its end

    // Sweeps the link off the window's thread, or stops the sweep under way.
    void ToggleScan();
    bool Scanning() const;
    static constexpr UINT WM_TRAY_NOTIFY = WM_USER + 1;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnListNotify(LPARAM lParam);
    void OnPosted(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnCommand(WPARAM wParam);
    void OnInitDialog();
    // at: where on the screen; the pointer when null.
    UINT PopUp(int menuId, const POINT* at = nullptr);
    // The popup of the line at row (-1: none).
    void OnListMenu(int row, const POINT* at = nullptr);
    void ToTray();
    void FromTray();
    void OnTrayMenu();
    void ShowAbout();
    void StartWatch();
    void OnNeighbourEvent(const CChangeTracker::Event& event);
    // The rows the model shows now, and how many of how many.
    void ShowRows();
    void ShowCount();
    // Runs change on the model as one change of the rows shown.
    template <typename Change> void ChangeRows(Change change)
    {
        m_listView.ChangeRows(change);
        ShowCount();
    }
    void Layout();
    void Close();

    HINSTANCE m_instance = nullptr;
    HWND m_hWnd = nullptr;
    HWND m_list = nullptr;
    HICON m_hIcon = nullptr;
    bool m_inTray = false;
    Services m_services;
    std::unique_ptr<CArpRefresher> m_refresher;
    CWindowScan m_scan{m_services.net, WinText};
    std::string m_scanText; // the sweep's progress or outcome, where the filter count stands
    CWinManualQuery m_query{WM_APP_ARP};
    std::thread m_watch;
    std::unique_ptr<qv::INeighbourSource> m_watchSource; // stopped to end the watch
    CListModel m_model;                                  // the list's lines, filter, order and marks
    CWinListView m_listView{m_model};
    std::string m_menuIp; // the line the list's popup was opened on
    CWinTrayIcon m_tray;  // in the notification area, for the tray or a notice
    CWinMonitorLayout m_layout;
};
