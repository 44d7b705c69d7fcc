/*
 * Turns a data source into a printable list column and keeps the columns of a list. A column is
 * made in two steps, and init() then settles field position, heading, kind and width in that
 * order, because the later ones use the earlier. Afterwards raw() fetches the source for the
 * server's current record, value() makes text of it, and checkSum() adds it to nSum, which
 * sumValue() formats. ColumnList wraps field names, symbols and numbers as columns on the server
 * it holds at that moment.
 */
#include "printing/DataPrinterColumn.h"

#include "platform/core/Runtime.h"

#include <QString>

#include <cstdio>

#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/DbServer.h"
#include "platform/macro/Transform.h"

namespace kb::printing {

using core::Symbol;
using core::Value;

namespace {

// Evaluates a code block or any object that answers EVAL with one argument; everything else, a
// null object included, gives Nil, which value() prints as empty text.
Value evalEx(const Value& block, const Value& arg) {
    const Value args[] = {arg};
    if (block.isBlock()) return block.asBlock()->eval(core::Args(args, 1));
    if (block.isObject() && block.asObject())
        return block.asObject()->send("EVAL", core::Args(args, 1));
    return {};
}

// The name to ask the server for. A source that is neither symbol nor text gives an empty symbol,
// which init() takes as "no access possible".
Symbol accessName(const Value& source) {
    if (source.isSymbol()) return source.asSymbol();
    if (source.isString()) return Symbol(core::allTrim(source.asString()));
    return {};
}

std::string fieldNumberText(double v, int width, int decimals) {
    char buf[64];
    // A negative number of decimals would make printf fall back to six, so it is raised to 0.
    std::snprintf(buf, sizeof buf, "%*.*f", width, std::max(decimals, 0), v);
    std::string s = buf;
    // A number too wide for its field becomes asterisks rather than a cut, misleading figure: with
    // width 7 and 2 decimals, 1234.5 gives "1234.50", but 12345.5 needs 8 characters and gives
    // "*******". Width 0 switches this check off, as sumValue() needs.
    if (width > 0 && int(s.size()) > width) s.assign(size_t(width), '*');
    // One spelling of a number in a list: the interface's decimal separator, as the other
    // columns and the sums have it.
    if (const size_t point = s.find('.'); point != std::string::npos)
        s[point] = core::runtime().decimalSep;
    return s;
}

std::string trimmedNumber(double v) {
    return core::allTrim(Value(v).toText());
}

}  // namespace

std::string alignText(const std::string& text, int n, const Symbol& align) {
    if (n <= 0) return {};
    // Lengths are counted on the QString, not on the UTF-8 bytes, so an umlaut takes one place and
    // columns stay aligned.
    QString t = QString::fromStdString(text);
    if (t.size() > n) return t.left(n).toStdString();
    const int pad = n - int(t.size());
    if (align == Symbol("RIGHT")) return std::string(size_t(pad), ' ') + text;
    // An odd remainder goes to the right: "abc" in 8 characters has a pad of 5, so 2 blanks before
    // and 3 after.
    if (align == Symbol("CENTER"))
        return std::string(size_t(pad / 2), ' ') + text + std::string(size_t(pad - pad / 2), ' ');
    return text + std::string(size_t(pad), ' ');
}

std::string properCase(const std::string& text) {
    QString t = QString::fromStdString(text).toLower();
    bool start = true;
    for (QChar& c : t) {
        // Anything but a letter or digit starts a new word, so "PLZ_ORT" becomes "Plz_Ort". A
        // leading digit uses up the start: "1ABC" becomes "1abc".
        if (c.isLetterOrNumber()) {
            if (start) c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    return t.toStdString();
}

// Makes the column usable by method name, for instance from a code block that receives it.
// CHECKSUM is no plain read: each send adds the current record again while lToSum is set.
KB_DEFINE_CLASS(DataPrinterColumn, core::Object,
                KB_METHOD_FN(DataPrinterColumn, "VALUE",
                             [](DataPrinterColumn& c) { return Value(c.value()); }),
                KB_METHOD_FN(DataPrinterColumn, "PUREVALUE",
                             [](DataPrinterColumn& c) { return c.pureValue(); }),
                KB_METHOD_FN(DataPrinterColumn, "CHECKSUM",
                             [](DataPrinterColumn& c) { return Value(c.checkSum()); }),
                KB_METHOD_FN(DataPrinterColumn, "SUMVALUE",
                             [](DataPrinterColumn& c) { return Value(c.sumValue()); }))

std::shared_ptr<DataPrinterColumn> DataPrinterColumn::make(
    std::shared_ptr<dbserver::DbServer> server, Value source, const Value& caption, Symbol kind,
    const Value& length, const Value& align) {
    // init() runs after the shared pointer exists because measuring the width may evaluate a code
    // block, and raw() then calls shared_from_this(), which fails inside a constructor.
    auto column = std::make_shared<DataPrinterColumn>(std::move(server), std::move(source));
    column->init(caption, std::move(kind), length, align);
    return column;
}

DataPrinterColumn::DataPrinterColumn(std::shared_ptr<dbserver::DbServer> server, Value source)
    : uValue(std::move(source)), oServer(std::move(server)) {}

void DataPrinterColumn::init(const Value& caption, Symbol kind, const Value& length,
                             const Value& align) {
    if (oServer) {
        if (uValue.isString() || uValue.isSymbol())
            nFieldPos =
                oServer->fieldPos(uValue.isSymbol() ? Value(uValue.asSymbol().name()) : uValue);
        else if (uValue.isNumber())
            nFieldPos = static_cast<int>(uValue.asNumber());
    }
    const dbserver::DataFieldPtr field =
        oServer && nFieldPos != 0 ? oServer->dataField(Value(nFieldPos)) : nullptr;
    if (caption.isString())
        cCaption = caption.asString();
    else if (field && field->hyperLabel())
        cCaption = field->hyperLabel()->caption();
    else if (oServer && nFieldPos >= 1)
        cCaption = properCase(oServer->fieldName(nFieldPos));
    // A given kind is taken unchecked and skips the branches below, so the field's picture is not
    // adopted either.
    if (!kind.empty()) {
        symType = kind;
    } else if (field) {
        symType = kField;
        if (field->fieldSpec() && !field->fieldSpec()->picture().empty())
            cPicture = field->fieldSpec()->picture();
    } else if (core::isCodeBlockEx(uValue)) {
        // Blocks are tested before access names; a name gets this far only if no data field was
        // found for it.
        symType = kCodeBlock;
    } else if (const Symbol name = accessName(uValue);
               oServer && !name.empty() && oServer->respondsTo(name)) {
        symType = kAccess;
    } else {
        core::errBox(Value(), Value(core::resString(2625, "Typ Spalte nicht feststellbar!")));
    }
    // Must come after kind, picture and heading are set, since value() depends on the first two.
    // Only the current record is measured, so longer texts in later records are cut or starred by
    // the layout.
    if (length.isNumber())
        nLen = static_cast<int>(length.asNumber());
    else
        nLen = std::max(int(QString::fromStdString(value()).size()),
                        int(QString::fromStdString(cCaption).size()));
    if (align.isSymbol()) symAlign = align.asSymbol();
    nSum = 0;
}

Value DataPrinterColumn::raw() {
    if (!oServer && symType != kCodeBlock) return Value("??");
    if (symType == kField) return oServer->fieldGet(uValue);
    if (symType == kAccess) return oServer->send(accessName(uValue));
    if (symType == kCodeBlock) return evalEx(uValue, Value(core::ObjectPtr(shared_from_this())));
    return Value("??");
}

Value DataPrinterColumn::pureValue() {
    return raw();
}

std::string DataPrinterColumn::value() {
    const Value v = raw();
    // A picture outranks the type rules below, whatever the value's type.
    if (!cPicture.empty()) return macro::transform(v, cPicture);
    if (v.isDate()) return v.asDate().toText();
    if (v.isLogical()) return v.asLogical() ? "X" : " ";
    if (v.isNumber()) {
        // A length above 0 marks a field column with a known size; other numbers, such as block
        // results, have no fixed width.
        if (const auto [length, decimals] = fieldNumberSize(); length > 0)
            return fieldNumberText(v.asNumber(), length, decimals);
        return trimmedNumber(v.asNumber());
    }
    if (v.isNil()) return {};
    if (v.isString()) return v.asString();
    return v.toText();
}

// Call it once per record, as every call adds the number again. Values that are not numbers leave
// the sum as it is.
double DataPrinterColumn::checkSum() {
    if (!lToSum) return nSum;
    const Value v = symType == kField && oServer ? oServer->fieldGet(uValue) : pureValue();
    if (v.isNumber()) nSum += v.asNumber();
    return nSum;
}

std::string DataPrinterColumn::sumValue() const {
    if (!lToSum || nSum == 0) return {};
    if (!cPicture.empty()) return macro::transform(Value(nSum), cPicture);
    // A field's sum with the field's decimals.
    if (const auto [length, decimals] = fieldNumberSize(); length > 0)
        return core::allTrim(fieldNumberText(nSum, 0, decimals));
    return trimmedNumber(nSum);
}

// Asks the server each time, so it follows the field specification and answers {0, 0} once
// destroy() has dropped the server.
std::pair<int, int> DataPrinterColumn::fieldNumberSize() const {
    if (symType != kField || !oServer) return {0, 0};
    const dbserver::DataFieldPtr field = oServer->dataField(Value(nFieldPos));
    if (!field || !field->fieldSpec()) return {0, 0};
    return {field->fieldSpec()->length(), field->fieldSpec()->decimals()};
}

int ColumnList::addColumn(std::shared_ptr<DataPrinterColumn> column) {
    // A null pointer is skipped, which is also how an object of another class, failing the cast in
    // the overload below, adds nothing.
    if (column) columns_.push_back(std::move(column));
    return int(columns_.size());
}

int ColumnList::addColumn(const Value& column) {
    if (column.isObject())
        return addColumn(std::dynamic_pointer_cast<DataPrinterColumn>(column.asObject()));
    if (column.isSymbol() || column.isNumber() || column.isString())
        return addColumn(DataPrinterColumn::make(server_, column));
    return int(columns_.size());
}

void ColumnList::setServer(std::shared_ptr<dbserver::DbServer> server) {
    // Columns already added keep the server they were made with; only later ones get the new one.
    if (server) server_ = std::move(server);
}

void ColumnList::addFieldsWhenEmpty() {
    // Field positions count from 1, and each number passes through make() like one added by hand.
    if (columns_.empty() && server_)
        for (int i = 1; i <= server_->fCount(); ++i) addColumn(Value(i));
}

// Lets go of the server and the source, which may be a block holding other objects; heading, width
// and sum remain.
void DataPrinterColumn::destroy() {
    oServer.reset();
    uValue = Value();
}

}  // namespace kb::printing
