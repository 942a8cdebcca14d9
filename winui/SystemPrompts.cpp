#include "winui/SystemPrompts.h"

#include "winui/resource.h"

#include <commdlg.h>

namespace qv::winui {

std::wstring ChooseSavePath(HWND owner, const wchar_t* filters, int& filter)
{
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters;
    dialog.nFilterIndex = static_cast<DWORD>(filter);
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    if (!::GetSaveFileNameW(&dialog))
        return std::wstring();
    filter = static_cast<int>(dialog.nFilterIndex);
    return path;
}

UINT TrackPopup(HWND owner, HMENU menu, POINT at)
{
    // The tray's menu closes when clicked elsewhere only if its owner is in front.
    ::SetForegroundWindow(owner);
    // The tray's menu centred on the pointer, its top edge there, as on
    // Linux; a list's popup from the pointer.
    const bool tray = ::GetMenuState(menu, ID_TRAY_SHOW, MF_BYCOMMAND) != static_cast<UINT>(-1);
    const UINT chosen =
        ::TrackPopupMenu(menu, (tray ? TPM_CENTERALIGN : TPM_LEFTALIGN) | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                         at.x, at.y, 0, owner, nullptr);
    ::PostMessageW(owner, WM_NULL, 0, 0);
    return chosen;
}

} // namespace qv::winui
