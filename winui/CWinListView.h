#pragma once

#include "arp/CListModel.h"
#include "arp/ColumnWidths.h"

#include <windows.h>

#include <string>

// The owner-data list view over the list model: it holds no text of its own
// and asks the model for what it draws, its tips and its marks' colours.
class CWinListView
{
public:
    explicit CWinListView(CListModel& model) : m_model(model) {}

    // The list view of a dialog; its columns from the model's layout.
    void Attach(HWND list);
    HWND Handle() const { return m_list; }
    int SelectedRow() const;

    // Runs change on the model, then shows its rows, the selected line kept.
    template <typename Change> void ChangeRows(Change change)
    {
        const std::string selected = SelectedIp();
        change();
        Show(selected);
    }
    void Show() { Show(SelectedIp()); }

    // A click on a heading: the model's order, and the arrow on the heading.
    void ClickHeading(int column);
    // The selected line on the clipboard, as the Linux list copies it.
    void CopyLine(HWND owner) const;
    // The notifications the list answers itself; false for the others.
    bool Notify(LPARAM lParam, LRESULT& result);
    void FitColumns();

private:
    std::string SelectedIp() const;
    void Show(const std::string& selected);
    LRESULT Draw(LPARAM lParam) const;

    CListModel& m_model;
    HWND m_list = nullptr;
    qv::ColumnWidths m_defaultWidths{};
};
