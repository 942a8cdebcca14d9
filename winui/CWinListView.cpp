#include "winui/CWinListView.h"

#include "platform/AtomicFile.h"

#include "arp/SaveTarget.h"

#include "platform/windows/WideText.h"
#include "winui/CWinLanguage.h"

#include <commctrl.h>

#include <cstring>

using qv::Wide;

void CWinListView::Attach(HWND list)
{
    m_list = list;
    // Tips: a changed line's old MAC; a cut-off text whole, as the list unfolds it.
    ListView_SetExtendedListViewStyle(m_list, 0x123 | LVS_EX_INFOTIP | LVS_EX_LABELTIP);
    for (int i = 0; i < CListModel::kColumns; ++i) {
        const CListModel::Column& layout = CListModel::kLayout[static_cast<std::size_t>(i)];
        std::wstring heading = Wide(layout.heading);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        column.fmt = LVCFMT_LEFT;
        column.cx = m_defaultWidths[static_cast<std::size_t>(i)] = layout.width;
        column.pszText = heading.data();
        ListView_InsertColumn(m_list, i, &column);
    }
}

int CWinListView::SelectedRow() const
{
    return ListView_GetNextItem(m_list, -1, LVNI_SELECTED);
}

std::string CWinListView::SelectedIp() const
{
    const int row = SelectedRow();
    return row >= 0 ? m_model.CellText(row, 0) : std::string();
}

void CWinListView::Show(const std::string& selected)
{
    // Clearing every line's state walks every line: only when one has some.
    if (ListView_GetSelectedCount(m_list) > 0 || ListView_GetNextItem(m_list, -1, LVNI_FOCUSED) >= 0)
        ListView_SetItemState(m_list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemCountEx(m_list, m_model.RowCount(), LVSICF_NOSCROLL);
    if (const int row = selected.empty() ? -1 : m_model.FindRow(selected); row >= 0)
        ListView_SetItemState(m_list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    FitColumns();
    ::InvalidateRect(m_list, nullptr, FALSE);
}

void CWinListView::ClickHeading(int column)
{
    // A second click on the same heading reverses the order.
    ChangeRows([&] { m_model.ClickHeading(column); });
    const HWND header = ListView_GetHeader(m_list);
    for (int i = 0, count = Header_GetItemCount(header); i < count; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, i, &item);
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == column)
            item.fmt |= m_model.Ascending() ? HDF_SORTUP : HDF_SORTDOWN;
        Header_SetItem(header, i, &item);
    }
}

void CWinListView::CopyLine(HWND owner) const
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    std::wstring line = Wide(m_model.LineText(row));
    line.insert(line.size() - 1, 1, L'\r'); // the clipboard's line end
    if (!::OpenClipboard(owner))
        return;
    ::EmptyClipboard();
    const std::size_t bytes = (line.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(::GlobalLock(memory), line.c_str(), bytes);
        ::GlobalUnlock(memory);
        if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr)
            ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

LRESULT CWinListView::Draw(LPARAM lParam) const
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT || !m_model.HasMarks())
        return CDRF_DODEFAULT;
    const CListModel::Mark* mark = m_model.MarkOf(static_cast<int>(draw->nmcd.dwItemSpec));
    if (mark == nullptr)
        return CDRF_DODEFAULT;
    // Red for the gateway, amber for any other changed address.
    draw->clrTextBk = mark->gateway ? RGB(0xFF, 0x8C, 0x8C) : RGB(0xFF, 0xD6, 0x66);
    return CDRF_NEWFONT;
}

bool CWinListView::Notify(LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case NM_CUSTOMDRAW:
        result = Draw(lParam);
        return true;
    case LVN_COLUMNCLICK:
        ClickHeading(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
        return true;
    case LVN_KEYDOWN:
        if (reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == 'C' && ::GetKeyState(VK_CONTROL) < 0)
            CopyLine(::GetParent(m_list));
        return true;
    case LVN_GETINFOTIPW: {
        // A changed address's line tells what it was before, a name where it
        // came from, a type what the system says of the entry.
        auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lParam);
        std::wstring text;
        if (const CListModel::Mark* mark = m_model.MarkOf(tip->iItem))
            text = Wide(mark->tip);
        for (const int column : {1, 4})
            if (const std::string note = m_model.CellNote(tip->iItem, column, WinText); !note.empty())
                text += (text.empty() ? L"" : L"\n") + Wide(note);
        ::lstrcpynW(tip->pszText, text.c_str(), tip->cchTextMax);
        return true;
    }
    case LVN_GETDISPINFOW: {
        // The list holds no text of its own: it asks for what it draws.
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
        if ((info->item.mask & LVIF_TEXT) != 0 && info->item.iSubItem >= 0 &&
            info->item.iSubItem < CListModel::kColumns)
            ::lstrcpynW(info->item.pszText,
                        Wide(m_model.CellText(info->item.iItem, info->item.iSubItem)).c_str(),
                        info->item.cchTextMax);
        return true;
    }
    default:
        return false;
    }
}

void CWinListView::FitColumns()
{
    // Without a vertical scroll bar's room when the lines need one.
    RECT view;
    ::GetClientRect(m_list, &view);
    const qv::ColumnWidths widths = qv::FitColumnWidths(m_defaultWidths, view.right);
    for (int column : {1, 3})
        if (ListView_GetColumnWidth(m_list, column) != widths[static_cast<std::size_t>(column)])
            ListView_SetColumnWidth(m_list, column, widths[static_cast<std::size_t>(column)]);
}

void CWinListView::Save(HWND owner, const ChooseSavePath& chooseSavePath, const AskUser& messageBox) const
{
    // The dialog's filters: each type's name and pattern, then an empty one.
    std::wstring filters;
    for (const qv::SaveType& type : qv::kSaveTypes)
        filters += Wide(type.filter) + L'\0' + L"*." + Wide(type.extension) + L'\0';
    int type = 1;
    const std::wstring typed = chooseSavePath(owner, filters.c_str(), type);
    if (typed.empty())
        return;
    const qv::SaveTarget target =
        qv::ChooseSaveTarget(qv::Narrow(typed), static_cast<std::size_t>(std::max(type, 1) - 1));
    const std::wstring chosen = Wide(target.path);
    // The dialog asked about the name as typed: a name that gains its
    // extension here is asked about again, under the name that is written.
    if (target.extended) {
        if (::GetFileAttributesW(chosen.c_str()) != INVALID_FILE_ATTRIBUTES &&
            messageBox(owner,
                       Wide(qv::Substitute(
                                WinText("CArpListCtrl", "“%1” already exists. Do you want to replace it?"),
                                {qv::Narrow(chosen)}))
                           .c_str(),
                       L"Quorvane", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return;
    }
    const std::string bytes = qv::kSaveTypes[target.type].write(m_model);
    std::string reason;
    if (!qv::WriteFileAtomically(qv::Narrow(chosen), bytes, reason))
        messageBox(owner,
                   Wide(qv::Substitute(WinText("CArpListCtrl", "Cannot save “%1”: %2"),
                                       {qv::Narrow(chosen), reason}))
                       .c_str(),
                   L"Quorvane", MB_OK | MB_ICONERROR);
}
