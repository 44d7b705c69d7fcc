/*
 * Turns the server's current record into what a grid cell shows. value() fetches raw data
 * according to the column's kind, and format() makes text of a value using the field's
 * specification and the column's picture. Neither moves the server, so the caller must have it on
 * the wanted record first.
 */
#include "platform/grid/GridColumn.h"

#include "platform/macro/Transform.h"

namespace kb::grid {

using core::Value;

KB_DEFINE_CLASS(GridColumn, core::Object)

GridColumn::GridColumn(const Value& field, ColumnKind kind) : kind_(kind) {
    // Any other value type leaves both the symbol and the caption empty.
    if (field.isSymbol())
        sym_ = field.asSymbol();
    else if (field.isString())
        sym_ = core::Symbol(field.asString());
    caption_ = sym_.name();
}

GridColumn::GridColumn(core::BlockPtr block)
    : kind_(ColumnKind::Expression), block_(std::move(block)) {}

GridColumn::GridColumn(Expression expression)
    : kind_(ColumnKind::Expression), expression_(std::move(expression)) {}

Value GridColumn::value(dbserver::DbServer& server) const {
    switch (kind_) {
        case ColumnKind::Field:
            // Checking the position first makes a field the table lacks yield NIL instead of
            // reaching fieldGet().
            if (server.fieldPos(Value(sym_)) == 0) return Value();
            return server.fieldGet(Value(sym_));
        case ColumnKind::Access:
            return server.sendIfDefined(sym_);
        case ColumnKind::Expression:
            if (expression_) return expression_(server);
            if (block_) {
                // shared_from_this() requires that the server is already owned by a shared_ptr.
                Value self(server.shared_from_this());
                return block_->eval(core::Args(&self, 1));
            }
            return Value();
    }
    return Value();
}

char GridColumn::fieldType(dbserver::DbServer& server) const {
    if (kind_ != ColumnKind::Field) return 0;
    auto spec = server.fieldSpec(Value(sym_));
    if (!spec) return 0;
    // 'F' is reported as 'N', so callers need only one numeric case.
    return spec->type() == 'F' ? 'N' : spec->type();
}

std::string GridColumn::format(dbserver::DbServer& server, const Value& value) const {
    if (value.isNil()) return {};
    if (kind_ == ColumnKind::Field) {
        // A field without a specification falls through to the general transform at the end.
        if (auto spec = server.fieldSpec(Value(sym_))) {
            if (spec->type() == 'M') {
                // Memo texts carry CR LF line ends; the cell shows plain line breaks.
                std::string text = value.isString() ? value.asString() : value.toText();
                std::string out;
                out.reserve(text.size());
                // Every CR is dropped, not just those before LF: "A\r\nB" becomes "A\nB".
                for (char c : text)
                    if (c != '\r') out += c;
                return out;
            }
            if (picture_.empty()) return spec->transform(value);
            // The picture goes into a temporary specification, leaving the server's own unchanged
            // for its other users.
            dbserver::FieldSpec withPicture(spec->hyperLabel(), spec->type(), spec->length(),
                                            spec->decimals());
            withPicture.setPicture(picture_);
            return withPicture.transform(value);
        }
    }
    return macro::transform(value, picture_);
}

}  // namespace kb::grid
