#pragma once
// The grid's cell painting and cell editors: check boxes in the middle of their cell, and the
// editors of the in-cell edit protocol (the owner's cellEdit is asked before an editor is made;
// the typed text goes to the grid's writeCell).

#include <QStyledItemDelegate>

#include "platform/grid/Grid.h"

namespace kb::grid {

class GridDelegate : public QStyledItemDelegate {
  public:
    explicit GridDelegate(Grid* g) : QStyledItemDelegate(g), g_(g) {}
    // Check boxes sit in the middle of their cell.
    static QRect checkRect(const QStyleOptionViewItem& option);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override;

  private:
    Grid* g_;
};

}  // namespace kb::grid
