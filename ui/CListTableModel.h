#pragma once

#include "arp/CListModel.h"

#include <QAbstractTableModel>

// The core's list model as Qt's views read it: cells, marks and name tips
// are asked for as drawn; nothing is held per cell.
class CListTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // What a cell's value rests on, for its tip (CListModel::CellNote).
    static constexpr int kCellNoteRole = Qt::UserRole + 1;

    explicit CListTableModel(CListModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // change ran against the model: the view redraws what it did.
    template <typename Change> void ChangeRows(Change change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
    void CellsChanged();

private:
    CListModel& m_model;
};
