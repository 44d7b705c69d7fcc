#pragma once
// A grid column: what it shows of the record (a field, a read-only server property, or an
// expression called with the server), how it shows it (caption, width in pixels, alignment,
// picture, data and caption views, colour conditions) and whether the user may edit it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QString>

#include "platform/core/Object.h"
#include "platform/dbserver/DbServer.h"

namespace kb::grid {

enum class ColumnKind {
    Field,       // a field of the table, by name or symbol
    Access,      // a read-only property of the server, sent by name
    Expression,  // a code block or callable, given the server
};

// Alignment codes: 1 left, 2 right, 3 centre; 0 takes the column's default (numbers right).
enum Alignment : int { kAlignDefault = 0, kAlignLeft = 1, kAlignRight = 2, kAlignCenter = 3 };

// How cells or the caption look; an invalid colour keeps the grid's.
struct ViewStyle {
    QColor foreground;
    QColor background;
    int alignment = kAlignDefault;
};

// Evaluated on each row with the server on that record; the first condition that holds gives
// the cell its colours.
struct ColorCondition {
    std::function<bool(dbserver::DbServer&)> condition;
    ViewStyle style;
};

class GridColumn : public core::Object {
    KB_OBJECT(GridColumn)
  public:
    using Expression = std::function<core::Value(dbserver::DbServer&)>;

    // A field column (name or symbol) or, with kind Access, the server property of that name.
    GridColumn(const core::Value& field, ColumnKind kind = ColumnKind::Field);
    // An expression column: the block gets the server as its argument.
    explicit GridColumn(core::BlockPtr block);
    explicit GridColumn(Expression expression);

    ColumnKind kind() const { return kind_; }
    // The field's (or property's) symbol; empty for an expression.
    const core::Symbol& fieldSym() const { return sym_; }

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }
    int width() const { return width_; }  // pixels
    void setWidth(int pixels) { width_ = pixels < 0 ? 0 : pixels; }
    bool editable() const { return editable_ && kind_ == ColumnKind::Field; }
    void setEditable(bool on) { editable_ = on; }
    // A picture that formats the value (else the field's own, else the value's general form).
    const std::string& picture() const { return picture_; }
    void setPicture(std::string picture) { picture_ = std::move(picture); }
    // The row's height follows this column's text (with the grid's variable row height).
    bool heightVariable() const { return heightVariable_; }
    void setHeightVariable(bool on) { heightVariable_ = on; }

    ViewStyle& dataView() { return dataView_; }
    const ViewStyle& dataView() const { return dataView_; }
    ViewStyle& captionView() { return captionView_; }
    const ViewStyle& captionView() const { return captionView_; }
    void setAlignment(int alignment) { dataView_.alignment = alignment; }

    void addColorCondition(ColorCondition condition) {
        conditions_.push_back(std::move(condition));
    }
    const std::vector<ColorCondition>& colorConditions() const { return conditions_; }

    // The value for the server's current record (NIL when the field or property is missing).
    core::Value value(dbserver::DbServer& server) const;
    // The text the cell shows for a value: the picture, else the field's specification.
    std::string format(dbserver::DbServer& server, const core::Value& value) const;
    // The field type letter (C N D L M) of a field column, 0 for the other kinds.
    char fieldType(dbserver::DbServer& server) const;

  private:
    ColumnKind kind_ = ColumnKind::Field;
    core::Symbol sym_;
    core::BlockPtr block_;
    Expression expression_;
    std::string caption_;
    int width_ = 0;
    bool editable_ = true;
    bool heightVariable_ = false;
    std::string picture_;
    ViewStyle dataView_;
    ViewStyle captionView_;
    std::vector<ColorCondition> conditions_;
};

using GridColumnPtr = std::shared_ptr<GridColumn>;

}  // namespace kb::grid
