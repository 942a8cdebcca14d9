#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The About box: the version, the vendor data's date, and a link.
class CWinAboutDlg
{
public:
    using RunModal = std::function<INT_PTR(HINSTANCE, int id, HWND owner, DLGPROC, LPARAM)>;
    // Shows it through runModal over owner; openLink opens the link.
    static void Show(const RunModal& runModal, HINSTANCE instance, HWND owner,
                     const std::function<void(const char*)>& openLink, const std::string& vendorData);
};
