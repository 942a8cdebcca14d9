/*
 * Shows the neighbour list as a table view over a CListModel, reached through the CListTableModel
 * adapter built from it. Every change that can move rows goes through ChangeRows: new rows, a
 * filter, a new order, or a name while filtered or ordered by name. ChangeRows saves the selected
 * address, current column and scroll position, lets the model change, restores them and reports
 * the shown and total counts. Marks, tooltips, the popup and Save all read the same model.
 */
#include "ui/CArpListCtrl.h"

#include "arp/ColumnWidths.h"
#include "arp/SaveTarget.h"
#include "ui/Prompts.h"
#include "platform/AtomicFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

// m_model is declared before m_table, so it is already constructed when the adapter receives it;
// swapping the two members would hand over an unbuilt model.
CArpListCtrl::CArpListCtrl(QWidget* parent) : QTableView(parent), m_table(new CListTableModel(m_model, this))
{
    setModel(m_table);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Ordering is done by the model on heading clicks, not by the view.
    setSortingEnabled(false);
    // Tab leaves the list instead of walking its cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    // Rows of one height: the view never measures a hundred thousand of them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // No indicator until the first heading click picks an order.
    horizontalHeader()->setSortIndicatorShown(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CArpListCtrl::OnHeaderClicked);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
}

void CArpListCtrl::SetUpColumns(double scale)
{
    // Widths round to the nearest pixel: a layout width of 75 at scale 1.3 gives 97.5 + 0.5, so
    // 98.
    for (int i = 0; i < CListModel::kColumns; ++i)
        setColumnWidth(
            i, static_cast<int>(CListModel::kLayout[static_cast<std::size_t>(i)].width * scale + 0.5));
    m_defaultWidths.clear();
    // The scaled widths are kept as the starting point for every later FitColumns.
    for (int i = 0; i < 5; ++i)
        m_defaultWidths.push_back(columnWidth(i));
    FitColumns();
}

template <typename Change> void CArpListCtrl::ChangeRows(Change change)
{
    // The selection is remembered by its address text in column 0, not its row number, because the
    // change may move or drop that row.
    const int current = currentRow();
    const std::string selectedIp = current >= 0 ? m_model.CellText(current, 0) : std::string();
    const int column = currentIndex().column();
    const int scrolledTo = verticalScrollBar()->value();
    const int scrolledAcross = horizontalScrollBar()->value();
    m_table->ChangeRows(change);
    // With no address or none found after the change, nothing is reselected.
    const int reselect = selectedIp.empty() ? -1 : m_model.FindRow(selectedIp);
    if (reselect >= 0) {
        selectRow(reselect);
        // NoUpdate moves the current cell back to the old column without altering the row
        // selection just made.
        selectionModel()->setCurrentIndex(m_table->index(reselect, column >= 0 ? column : 0),
                                          QItemSelectionModel::NoUpdate);
    }
    // Scroll positions are restored after reselecting, so the selection does not pull the view
    // away; the scroll bar clamps them if the list got shorter.
    verticalScrollBar()->setValue(scrolledTo);
    horizontalScrollBar()->setValue(scrolledAcross);
    emit FilterApplied(m_model.RowCount(), m_model.TotalCount());
}

void CArpListCtrl::OnHeaderClicked(int column)
{
    // A second click on the same heading reverses the order.
    ChangeRows([&] { m_model.ClickHeading(column); });
    // The indicator follows the model's direction, which a second click on the same heading has
    // reversed.
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column,
                                         m_model.Ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CArpListCtrl::SetFilter(const QString& text)
{
    ChangeRows([&] { m_model.SetFilter(text.toStdString()); });
}

void CArpListCtrl::FitColumns()
{
    // Before SetUpColumns has recorded defaults, or while hidden, nothing is fitted; the next
    // viewport resize does it.
    if (m_defaultWidths.size() != columnCount() || !isVisible())
        return;
    qv::ColumnWidths defaults{};
    std::copy(m_defaultWidths.begin(), m_defaultWidths.end(), defaults.begin());
    const qv::ColumnWidths widths = qv::FitColumnWidths(defaults, viewport()->width());
    // Only the second and fourth columns take fitted widths; the rest keep theirs.
    setColumnWidth(1, widths[1]);
    setColumnWidth(3, widths[3]);
}

void CArpListCtrl::MarkChanged(const QString& ipText, bool gateway, const QString& tip)
{
    m_model.MarkChanged(ipText.toStdString(), gateway, tip.toStdString());
    // A mark changes only how cells are drawn, not which rows show, so a cell refresh is enough.
    m_table->CellsChanged();
    emit MarksChanged(true);
}

bool CArpListCtrl::IsMarked(int row) const
{
    return m_model.MarkOf(row) != nullptr;
}

void CArpListCtrl::ClearMark(const QString& ipText)
{
    // No mark existed for this address: no repaint and no signal.
    if (!m_model.ClearMark(ipText.toStdString()))
        return;
    m_table->CellsChanged();
    emit MarksChanged(m_model.HasMarks());
}

QString CArpListCtrl::CurrentLineText() const
{
    return QString::fromStdString(m_model.LineText(currentRow()));
}

QPoint CArpListCtrl::PopupPosition() const
{
    const QModelIndex current = currentIndex();
    const QRect cell = current.isValid() ? visualRect(current) : QRect();
    // Without a current cell the popup opens at the viewport's top-left corner.
    return viewport()->mapToGlobal(cell.isValid() ? cell.center() : QPoint(0, 0));
}

void CArpListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Copy is consumed even when there is no line, so the view's own copy never runs.
    if (event->matches(QKeySequence::Copy)) {
        const QString line = CurrentLineText();
        if (!line.isEmpty())
            QGuiApplication::clipboard()->setText(line);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        OnRclick(PopupPosition());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool CArpListCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // The base class handles the resize first; the columns are then fitted to the new viewport
        // width.
        const bool handled = QTableView::viewportEvent(event);
        FitColumns();
        return handled;
    }
    if (event->type() == QEvent::ToolTip) {
        // Only a cell whose text is cut off shows it whole.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        QString text = index.data().toString();
        // Allows for the cell's padding, the focus frame margin plus one pixel on each side; text
        // wider than the cell minus this is drawn cut off.
        const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
        const bool cut =
            index.isValid() && fontMetrics().horizontalAdvance(text) + margin > visualRect(index).width();
        // A changed address's line tells what it was before, a name where it came
        // from, a type what the system says of the entry.
        QStringList tip;
        if (cut)
            tip << text;
        for (const int role : {int(Qt::ToolTipRole), kCellNoteRole})
            if (const QString more = index.data(role).toString(); !more.isEmpty())
                tip << more;
        if (!tip.isEmpty())
            QToolTip::showText(help->globalPos(), tip.join(QLatin1Char('\n')), viewport(), visualRect(index));
        else
            QToolTip::hideText();
        // Consumed either way, so the view's default tooltip never shows.
        return true;
    }
    return QTableView::viewportEvent(event);
}

void CArpListCtrl::ReplaceRows(std::vector<ArpRowText> rows)
{
    ChangeRows([&] { m_model.ReplaceRows(std::move(rows)); });
}

void CArpListCtrl::ReplaceRows(const QList<QStringList>& lines)
{
    std::vector<ArpRowText> rows;
    rows.reserve(static_cast<std::size_t>(lines.size()));
    // QList::value gives an empty string for a missing field, so short lines get empty cells.
    for (const QStringList& line : lines)
        rows.push_back({line.value(0).toStdString(), line.value(1).toStdString(), line.value(2).toStdString(),
                        line.value(3).toStdString(), line.value(4).toStdString()});
    ReplaceRows(std::move(rows));
}

void CArpListCtrl::SetDnsName(const QString& ipText, const QString& name, qv::NameSource source)
{
    CListModel::Change change = CListModel::Change::None;
    const auto apply = [&] { change = m_model.SetName(ipText.toStdString(), name.toStdString(), source); };
    // Only a filter or an order by name can move rows for a name.
    if (!m_model.Filter().empty() || m_model.SortColumn() == 1)
        ChangeRows(apply);
    else
        apply();
    // A name that moves no rows still needs the cells redrawn.
    if (change == CListModel::Change::Cells)
        m_table->CellsChanged();
}

QString CArpListCtrl::GetItemText(int index, int column) const
{
    return QString::fromStdString(m_model.CellText(index, column));
}

QString CArpListCtrl::ListToText(const CArpListCtrl* list)
{
    return QString::fromStdString(qv::ListToText(*list));
}

void CArpListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu raised from the keyboard opens at the current cell, not at the pointer.
    OnRclick(event->reason() == QContextMenuEvent::Keyboard ? PopupPosition() : event->globalPos());
    event->accept();
}

void CArpListCtrl::OnRclick(const QPoint& globalPos)
{
    // One menu for one popup; it deletes itself when it closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* save = menu->addAction(tr("Save…"));
    save->setData(ID_LIST_SAVE);
    connect(save, &QAction::triggered, this, &CArpListCtrl::OnSave);
    QAction* scan = menu->addAction(m_bScanning ? tr("Stop scan") : tr("Scan network"));
    scan->setData(ID_LIST_SCAN);
    connect(scan, &QAction::triggered, this, &CArpListCtrl::ScanRequested);
    // The line under the pointer, or the current one from the keyboard.
    const QPoint at = viewport()->mapFromGlobal(globalPos);
    const int row = viewport()->rect().contains(at) && rowAt(at.y()) >= 0 ? rowAt(at.y()) : currentRow();
    if (row >= 0 && IsMarked(row)) {
        QAction* clear = menu->addAction(tr("Clear mark"));
        clear->setData(ID_LIST_CLEAR_MARK);
        // The address is captured rather than the row, so the right line is cleared even if a pass
        // reorders rows before the item is chosen.
        connect(clear, &QAction::triggered, this, [this, ip = GetItemText(row, 0)] { ClearMark(ip); });
    }
    menu->popup(globalPos);
}

void CArpListCtrl::OnSave()
{
    SaveListToFile(this);
}

bool CArpListCtrl::SaveListToFile(CArpListCtrl* list)
{
    qv::Prompts& prompts = qv::ActivePrompts();
    // The Restore guard puts the process's current directory back on every return, whatever the
    // save dialog changed.
    const QString savedDirectory = QDir::currentPath();
    struct Restore
    {
        QString directory;
        ~Restore() { QDir::setCurrent(directory); }
    } restore{savedDirectory};

    QStringList filters;
    for (const qv::SaveType& type : qv::kSaveTypes)
        filters << QString::fromLatin1(type.filter);
    QString selected = filters.front();
    const QString typed =
        prompts.chooseSavePath(list->window(), filters.join(QStringLiteral(";;")), &selected);
    // An empty answer is a cancel, which counts as success.
    if (typed.isEmpty())
        return true;
    const qv::SaveTarget target = qv::ChooseSaveTarget(
        typed.toStdString(), static_cast<std::size_t>(std::max<qsizetype>(0, filters.indexOf(selected))));
    const QString path = QString::fromStdString(target.path);
    // The dialog only asked about the name as typed.
    if (target.extended && QFileInfo::exists(path) &&
        !prompts.confirm(
            list->window(), QStringLiteral("Quorvane"),
            tr("“%1” already exists. Do you want to replace it?").arg(QDir::toNativeSeparators(path))))
        return true;
    const std::string text = qv::kSaveTypes[target.type].write(*list);

    // Written beside the target and renamed over it once every byte is on
    // disk, so a failed write leaves any old file as it was.
    std::string reason;
    if (qv::WriteFileAtomically(QFile::encodeName(path).toStdString(), text, reason))
        return true;
    prompts.showError(list->window(), QStringLiteral("Quorvane"),
                      tr("Cannot save “%1”: %2")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(reason.c_str())));
    return false;
}
