/*
 * Paints the grid's cells and carries edits between them and the grid. Check-box cells are drawn
 * centred and toggled through the model by a mouse click. For other edits the view calls
 * createEditor(), setEditorData() to load the cell, setModelData() to hand the input to
 * writeCell(), and destroyEditor(). The grid's editorOpen_ flag spans the editor's life, and a row
 * read left pending meanwhile is scheduled again when the editor goes.
 */
#include "platform/grid/GridDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

#include "platform/core/StringFunctions.h"
#include "platform/gui/QtText.h"
#include "platform/gui/StorableInput.h"

namespace kb::grid {

using gui::qtext::q;

// Check boxes sit in the middle of their cell.
QRect GridDelegate::checkRect(const QStyleOptionViewItem& option) {
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
    // Painting and hit testing share this rectangle, so the clickable area matches the box drawn.
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(w, h), option.rect);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    if (!g_->isCheckBox(index.column())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool on = opt.checkState == Qt::Checked;
    // Without this the style would draw its own indicator at its usual place, in addition to the
    // centred one below.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    opt.showDecorationSelected = true;  // the selection covers the whole cell, as beside it
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    QStyleOptionViewItem check(opt);
    check.rect = checkRect(option);
    // The focus state is removed so that it applies to the cell drawn above and not to the
    // indicator as well.
    check.state =
        (option.state & ~QStyle::State_HasFocus) | (on ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, opt.widget);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    // A check box the model doesn't flag as user-checkable gets the default handling, which
    // doesn't toggle it either.
    if (!g_->isCheckBox(index.column()) || !(model->flags(index) & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::MouseButtonDblClick) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !checkRect(option).contains(me->position().toPoint()))
            return false;
        // Toggling belongs to the release; consuming the double click here keeps the view from
        // treating it as a request to open an editor.
        if (event->type() == QEvent::MouseButtonDblClick) return true;
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    return false;
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    int r = index.row(), c = index.column();
    // An edit writes to the server's current record, so the cursor and with it the server must
    // reach this row before an editor exists.
    if (r != g_->cursor_) g_->onViewCurrentChanged(r, c);
    if (r != g_->cursor_) return nullptr;  // the server refused to move
    GridEditEvent ev;
    // Only the cell part of the event is filled by this assignment; the editing fields are set
    // separately.
    static_cast<GridCellEvent&>(ev) = g_->cellEvent(r, c);
    ev.editMode = kEditBeforeCreate;
    ev.editorParent = parent;
    // The owner may have created a control before refusing, and nobody else would take it over, so
    // it is deleted here. Deleting null is harmless.
    if (g_->owner_ && !g_->owner_->cellEdit(ev)) {
        delete ev.control;
        return nullptr;
    }
    QWidget* editor = ev.control;
    if (editor)
        editor->setParent(parent);
    else
        editor = g_->editCreate(*ev.column, ev.row, ev.recNo, g_->isMemo(c) ? "BMEMOEDIT" : "BEDIT",
                                parent);
    gui::keepStorable(editor);
    g_->editorOpen_ = true;
    return editor;
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    QStyledItemDelegate::destroyEditor(editor, index);
    g_->editorOpen_ = false;
    // Rows that were to be read while the editor was open are read now.
    if (g_->fillPending_) {
        g_->fillPending_ = false;
        g_->scheduleFill(g_->pendingRow_);
    }
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // Model indexes count from 0 and cellText() from 1: row 0, column 2 is read as cellText(1, 3).
    QString text = g_->cellText(index.row() + 1, index.column() + 1);
    const Grid::Cell& cell =
        g_->rows_[static_cast<size_t>(index.row())].cells[static_cast<size_t>(index.column())];
    // String cells are edited from the stored value, without the formatting of the displayed text;
    // memos use the cell's text. Trailing blanks are cut, so "Smith   " opens as "Smith". Values
    // of other types keep the displayed text.
    if (cell.value.isString())
        text = q(core::rTrim(g_->isMemo(index.column()) ? cell.text.toStdString()
                                                        : cell.value.asString()));
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        e->setText(text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(editor))
        m->setPlainText(text);
    else if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        // The default match covers the whole text and respects case: "abc" does not find "ABC",
        // and an editable combo box then shows it as free text.
        int i = cb->findText(text);
        if (i >= 0)
            cb->setCurrentIndex(i);
        else if (cb->isEditable())
            cb->setEditText(text);
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                const QModelIndex& index) const {
    QString text;
    // Only these three editor families, including classes derived from them, deliver text; with
    // any other widget nothing is written.
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        text = e->text();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(editor))
        text = m->toPlainText();
    else if (auto* cb = qobject_cast<QComboBox*>(editor))
        text = cb->currentText();
    else
        return;
    int c = index.column();
    // The column converts the text to a typed value, and the raw text goes along with it.
    g_->writeCell(index.row(), c, g_->valueFromText(*g_->open_[static_cast<size_t>(c)], text),
                  text);
}

}  // namespace kb::grid
