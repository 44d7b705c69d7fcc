#pragma once
// The item model over the grid's viewport: one row per row read, one column per open column.
// It holds nothing itself; the grid's rows and columns are its data.

#include <QAbstractTableModel>

#include "platform/grid/Grid.h"

namespace kb::grid {

class GridModel : public QAbstractTableModel {
  public:
    explicit GridModel(Grid* g) : QAbstractTableModel(g), g_(g) {}
    void reset() {
        beginResetModel();
        endResetModel();
    }
    void rowChanged(int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(g_->rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(g_->open_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& v, int role) override;

  private:
    Grid* g_;
};

}  // namespace kb::grid
