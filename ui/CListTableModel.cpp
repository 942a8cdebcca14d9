/*
 * Adapts the core CListModel to Qt's table model. Counts, cell text, row colours, tips and
 * headings are read from the model each time a view asks. Only a reference to that model is held,
 * so the model must outlive this object. ChangeRows wraps structural edits in a model reset, and
 * CellsChanged asks views to repaint every cell after in-place edits.
 */
#include "ui/CListTableModel.h"

#include "ui/CUiTranslations.h"

#include <QColor>

CListTableModel::CListTableModel(CListModel& model, QObject* parent)
    : QAbstractTableModel(parent), m_model(model)
{
}

int CListTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the invisible root has children, so any valid parent reports zero
    // rows.
    return parent.isValid() ? 0 : m_model.RowCount();
}

int CListTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : CListModel::kColumns;
}

QVariant CListTableModel::data(const QModelIndex& index, int role) const
{
    // A row at or past the model's current count gives an empty value instead of being read from
    // the model.
    if (!index.isValid() || index.row() >= m_model.RowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(m_model.CellText(index.row(), index.column()));
    case Qt::BackgroundRole:
        // Marked rows are tinted: a gateway mark gets the reddish colour and any other mark the
        // yellow one. Unmarked rows keep the view's default.
        if (const CListModel::Mark* mark = m_model.MarkOf(index.row()))
            return mark->gateway ? QColor(255, 138, 128) : QColor(255, 214, 102);
        return QVariant();
    case Qt::ToolTipRole:
        // A changed address's line tells what it was before.
        if (const CListModel::Mark* mark = m_model.MarkOf(index.row()))
            return QString::fromStdString(mark->tip);
        return QVariant();
    case kCellNoteRole:
        return QString::fromStdString(
            m_model.CellNote(index.row(), index.column(), CUiTranslations::Translate));
    default:
        return QVariant();
    }
}

QVariant CListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return QString::fromStdString(m_model.HeadingText(section));
}

void CListTableModel::CellsChanged()
{
    // With no rows there is no valid index range, so nothing is emitted. Otherwise the range spans
    // every row and column.
    if (m_model.RowCount() > 0)
        emit dataChanged(index(0, 0), index(m_model.RowCount() - 1, CListModel::kColumns - 1));
}
