#pragma once

#include "arp/CListModel.h"
#include "arp/ColumnWidths.h"

#include <windows.h>

#include <functional>
#include <string>

// The owner-data list view over the list model: it holds no text of its own
// and asks the model for what it draws, its tips and its marks' colours.
class CWinListView
{
public:
    // The save dialog: a path, or empty when cancelled; filter is the
    // chosen type's 1-based index, in and out.
    using ChooseSavePath = std::function<std::wstring(HWND owner, const wchar_t* filters, int& filter)>;
    // A message box, as MessageBoxW shows one; the button pressed.
    using AskUser = std::function<int(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)>;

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
    // The whole list to a file the user chooses, in the type the name or
    // the dialog says; a failure said in a message box.
    void Save(HWND owner, const ChooseSavePath& chooseSavePath, const AskUser& messageBox) const;

private:
    std::string SelectedIp() const;
    void Show(const std::string& selected);
    LRESULT Draw(LPARAM lParam) const;

    CListModel& m_model;
    HWND m_list = nullptr;
    qv::ColumnWidths m_defaultWidths{};
};
