/*
 * Answers the view's questions about cells and headers straight from the grid's rows and open
 * columns. A cell is found by the same column number in the row's cells and in the open columns,
 * and the role then picks what is answered. Nothing is cached, so an answer shows the grid as it
 * stands at the call. The flags decide whether a cell can be checked or edited; of the changes,
 * only a check box's state is taken here and handed to the grid's writeCell.
 */
#include "platform/grid/GridModel.h"

#include <QBrush>

#include "platform/gui/QtText.h"

namespace kb::grid {

using core::Value;
using gui::qtext::q;

QVariant GridModel::data(const QModelIndex& index, int role) const {
    int r = index.row(), c = index.column();
    if (r < 0 || r >= rowCount() || c < 0 || c >= columnCount()) return {};
    const Grid::Row& row = g_->rows_[static_cast<size_t>(r)];
    // A row may hold fewer cells than there are open columns; the missing ones answer empty for
    // every role.
    if (static_cast<size_t>(c) >= row.cells.size()) return {};
    const Grid::Cell& cell = row.cells[static_cast<size_t>(c)];
    const GridColumn& col = *g_->open_[static_cast<size_t>(c)];
    switch (role) {
        case Qt::DisplayRole: {
            if (g_->isCheckBox(c)) return {};
            // Field texts come padded to the field's length: the blanks would make the view cut
            // a short text that its column shows whole.
            QString shown = cell.text;
            // A row of one line shows a memo's first line, on the line of the row's other cells.
            if (g_->isMemo(c) && !g_->rowHeightVariable_) shown = shown.section('\n', 0, 0);
            // Only blanks at the end go: "  Ab  " becomes "  Ab", and a text of nothing but blanks
            // becomes empty.
            qsizetype end = shown.size();
            while (end > 0 && shown.at(end - 1) == QLatin1Char(' ')) --end;
            shown.truncate(end);
            return shown;
        }
        // Unlike the display text, this one keeps its padding and all lines of a memo.
        case Qt::EditRole:
            return cell.text;
        case Qt::CheckStateRole:
            if (!g_->isCheckBox(c)) return {};
            // The type is tested before the value is read; a value that is not logical shows as
            // unchecked.
            return cell.value.isLogical() && cell.value.asLogical() ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole: {
            int a = col.dataView().alignment;
            // The default goes by the cell's own value, so one column can hold numbers at the
            // right and other values at the left.
            if (a == kAlignDefault) a = cell.value.isNumber() ? kAlignRight : kAlignLeft;
            if (g_->isCheckBox(c)) a = kAlignCenter;
            Qt::Alignment v =
                g_->isMemo(c) && g_->rowHeightVariable_ ? Qt::AlignTop : Qt::AlignVCenter;
            v |= a == kAlignRight    ? Qt::AlignRight
                 : a == kAlignCenter ? Qt::AlignHCenter
                                     : Qt::AlignLeft;
            return QVariant::fromValue(v);
        }
        case Qt::ForegroundRole:
            if (cell.foreground.isValid()) return QBrush(cell.foreground);
            if (col.dataView().foreground.isValid()) return QBrush(col.dataView().foreground);
            return {};
        case Qt::BackgroundRole:
            if (cell.background.isValid()) return QBrush(cell.background);
            if (col.dataView().background.isValid()) return QBrush(col.dataView().background);
            // The backgrounds repeat down the rows: with two of them, rows 0 and 2 take the first,
            // row 1 the second. The test for empty also keeps the modulo from dividing by zero.
            if (!g_->backgrounds_.empty())
                return g_->backgrounds_[static_cast<size_t>(r) % g_->backgrounds_.size()];
            return {};
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const GridColumn& col = *g_->open_[static_cast<size_t>(section)];
    switch (role) {
        case Qt::DisplayRole:
            return q(col.caption());
        case Qt::TextAlignmentRole: {
            int a = col.captionView().alignment;
            // A caption with neither right nor centre alignment stands at the left, even above
            // numbers.
            return QVariant::fromValue(Qt::AlignVCenter | (a == kAlignRight    ? Qt::AlignRight
                                                           : a == kAlignCenter ? Qt::AlignHCenter
                                                                               : Qt::AlignLeft));
        }
        case Qt::ForegroundRole:
            return col.captionView().foreground.isValid()
                       ? QVariant(QBrush(col.captionView().foreground))
                       : QVariant();
        case Qt::BackgroundRole:
            return col.captionView().background.isValid()
                       ? QVariant(QBrush(col.captionView().background))
                       : QVariant();
        default:
            return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    int c = index.column();
    if (c < 0 || c >= columnCount()) return f;
    // The grid, the column and the table must all allow editing; the pointers are tested before
    // they are followed.
    bool editable = g_->editable_ && g_->open_[static_cast<size_t>(c)]->editable() && g_->server_ &&
                    g_->server_->table() && !g_->server_->table()->readOnly();
    if (editable) f |= g_->isCheckBox(c) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& v, int role) {
    if (role != Qt::CheckStateRole || !g_->isCheckBox(index.column())) return false;
    // Only the full Checked state counts as on; a partial one is written as false.
    bool on = v.toInt() == Qt::Checked;
    return g_->writeCell(index.row(), index.column(), Value(on), on ? "T" : "F");
}

}  // namespace kb::grid
