#pragma once

#include "arp/CListModel.h"
#include "ui/CListTableModel.h"

#include <QTableView>

#include <vector>

class QMenu;

// The neighbour list: the core's list model in a view, five columns, and its
// own right-click menu with Save.
class CArpListCtrl : public QTableView, public ITextTable
{
    Q_OBJECT
public:
    static constexpr int ID_LIST_SAVE = 32773;
    static constexpr int ID_LIST_CLEAR_MARK = 32775;
    static constexpr int ID_LIST_SCAN = 32776;
    // Whether the popup offers to stop a sweep rather than start one.
    void SetScanning(bool scanning) { m_bScanning = scanning; }

    explicit CArpListCtrl(QWidget* parent = nullptr);

    // Headings and widths of the five columns. The widths are for the
    // template's 8-point font; scale stretches them for the font in use.
    void SetUpColumns(double scale = 1.0);

    // The rows shown and a cell's text.
    int rowCount() const { return m_model.RowCount(); }
    int columnCount() const { return CListModel::kColumns; }
    QString GetItemText(int index, int column) const;
    int currentRow() const { return currentIndex().row(); }
    void setCurrentCell(int row, int column) { setCurrentIndex(m_table->index(row, column)); }

    // The whole list becomes rows in one change; the selected address, the
    // current column and the scroll position stay.
    void ReplaceRows(std::vector<ArpRowText> rows);
    // The same from five texts a line.
    void ReplaceRows(const QList<QStringList>& lines);
    // Every line of ipText shows name as its name, from source.
    void SetDnsName(const QString& ipText, const QString& name, qv::NameSource source);
    static constexpr int kCellNoteRole = CListTableModel::kCellNoteRole;

    // As the export reads it: the rows the filter shows, in the list's order.
    int RowCount() const override { return m_model.RowCount(); }
    int ColumnCount() const override { return CListModel::kColumns; }
    std::string CellText(int row, int column) const override { return m_model.CellText(row, column); }
    std::string HeadingText(int column) const override { return m_model.HeadingText(column); }

    // Shows only the rows holding text in any column, case-insensitive; an
    // empty text shows them all. It holds across passes.
    void SetFilter(const QString& text);
    QString Filter() const { return QString::fromStdString(m_model.Filter()); }

    // Asks for a file and writes the list there. False only when the file
    // could not be written; true after a save and after a cancel.
    static bool SaveListToFile(CArpListCtrl* list);
    static QString ListToText(const CArpListCtrl* list);

    void OnRclick(const QPoint& globalPos);
    void OnSave();

    // The user's order: a column and its direction; -1 while the list keeps
    // the table's order.
    int SortColumn() const { return m_model.SortColumn(); }
    void OnHeaderClicked(int column);

    // The current line's five cells, tab-separated, with a line end.
    QString CurrentLineText() const;

    // Lines of ipText are drawn highlighted from now on (red for the
    // gateway, amber otherwise), with tip as their tooltip; it survives passes.
    void MarkChanged(const QString& ipText, bool gateway, const QString& tip);
    bool IsMarked(int row) const;
    bool HasMarks() const { return m_model.HasMarks(); }
    void ClearMark(const QString& ipText);

signals:
    // A refresh pass's changes have all been applied.
    void PassApplied(int result);
    // The rows shown and all rows, after each change of either.
    void FilterApplied(int shown, int total);
    // A line was marked, or a mark cleared.
    void MarksChanged(bool any);
    // The popup's command to sweep the link, or to stop the sweep.
    void ScanRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Runs change on the model as one change of the rows shown, keeping the
    // selected address, the current column and the scroll position.
    template <typename Change> void ChangeRows(Change change);
    void FitColumns();
    QPoint PopupPosition() const;

    CListModel m_model;
    CListTableModel* m_table;
    QList<int> m_defaultWidths;
    bool m_bScanning = false;
};
