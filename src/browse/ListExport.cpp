/*
 * Writes a list's columns to a delimited, SYLK or HTML file. The three exporters share
 * walkRecords, which reads the fields of one record after another and passes them to a callback.
 * The delimited export writes inside that callback, so a failed write stops the walk; the other
 * two gather cells in a sheet or table and call create once the walk is over.
 */
#include "browse/ListExport.h"

#include <functional>

#include "files/DelimitedFileSpec.h"
#include "files/HtmlFileSpec.h"
#include "files/SylkFileSpec.h"
#include "platform/core/StringFunctions.h"

namespace kb::browse {

using core::Value;

namespace {

// Walks every record the server shows, quietly, and puts the server back where it stood.
// False when `row` asked to stop.
bool walkRecords(dbserver::DbServer& server, const std::vector<ListColumn>& columns,
                 const std::function<bool(const std::vector<Value>&)>& row) {
    // From here to resetNotification the function must not return early, or the server would stay
    // silent and on the wrong record; a refused row therefore leaves the loop by break.
    server.suspendNotification();
    // The end needs a flag of its own: past the last record there is no record that goTo could
    // return to by number.
    const bool atEnd = server.eof();
    const uint32_t rec = server.recNo();
    bool ok = true;
    // One buffer serves every row, in column order. It is overwritten for the next record, so a
    // callback must copy what it wants to keep.
    std::vector<Value> values(columns.size());
    for (server.goTop(); !server.eof(); server.skip(1)) {
        for (size_t i = 0; i < columns.size(); ++i)
            values[i] = server.fieldGet(Value(columns[i].field));
        if (!row(values)) {
            ok = false;
            break;
        }
    }
    if (atEnd) {
        server.goPastEnd();
    } else {
        server.goTo(rec);
    }
    server.resetNotification();
    return ok;
}

}  // namespace

bool exportDelimited(dbserver::DbServer& server, const std::vector<ListColumn>& columns,
                     const std::string& path) {
    files::DelimitedFileSpec file(path);
    if (!file.create()) return false;
    std::vector<std::string> captions;
    for (const ListColumn& c : columns) captions.push_back(c.caption);
    bool ok = file.writeHeader(captions);
    // Skipped when the header failed; the first record that cannot be written ends the walk
    // through the callback's false.
    if (ok) ok = walkRecords(server, columns, [&](const auto& v) { return file.writeRecord(v); });
    // close stands on the left of && so that it runs after a failed write too; its own failure
    // also makes the export fail.
    return file.close() && ok;
}

bool exportSylk(dbserver::DbServer& server, const std::vector<ListColumn>& columns,
                const std::string& path) {
    files::SylkFileSpec sheet(path);
    for (size_t i = 0; i < columns.size(); ++i)
        sheet.addCellValue(Value(1), static_cast<uint32_t>(i + 1), Value(columns[i].caption));
    // Raised before a row is written: the captions hold row 1, so the first record lands in row 2.
    uint32_t rowNo = 1;
    walkRecords(server, columns, [&](const std::vector<Value>& values) {
        ++rowNo;
        for (size_t i = 0; i < values.size(); ++i)
            sheet.addCellValue(Value(static_cast<double>(rowNo)), static_cast<uint32_t>(i + 1),
                               values[i]);
        // No row stops this walk, which is why the result of walkRecords is not looked at; success
        // is decided by create.
        return true;
    });
    sheet.pauseAfterCreate = std::chrono::milliseconds(0);
    return sheet.create(path);
}

// The early returns leave numbers, dates and logicals out of the blank and quote handling at the
// end. The text 'Rohr 1/2"  ' comes out as "Rohr 1/2'", and NIL gives an empty cell.
std::string htmlValueText(const Value& v) {
    switch (v.type()) {
        case core::ValueType::Nil:
            return {};
        case core::ValueType::Logical:
            return v.asLogical() ? "T" : "F";
        case core::ValueType::Number:
            return core::allTrim(v.toText());
        case core::ValueType::Date:
            return v.toText();
        default:
            break;
    }
    std::string t = core::rTrim(v.isString() ? v.asString() : v.toText());
    for (char& c : t)
        if (c == '"') c = '\'';
    return t;
}

bool exportHtml(dbserver::DbServer& server, const std::vector<ListColumn>& columns,
                const std::string& path, const std::string& heading, const std::string& title,
                const std::string& author) {
    files::HtmlFileSpec page(path);
    page.setTitle(Value(title));
    page.setAuthor(Value(author));
    auto paragraph = std::make_shared<files::HtmlParagraph>(Value(core::Symbol("CENTER")));
    paragraph->addElement(std::make_shared<files::HtmlText>(Value(heading), Value(4), Value(true)));
    page.addElement(paragraph);
    const double n = static_cast<double>(columns.size());
    // Created with one row for the captions and a column per field; the cells of later rows are
    // added by number as the records arrive.
    auto table = std::make_shared<files::HtmlTable>(Value(1), Value(n), Value(1));
    for (size_t i = 0; i < columns.size(); ++i)
        table->addElement(
            Value(1), Value(static_cast<double>(i + 1)),
            std::make_shared<files::HtmlText>(Value(columns[i].caption), Value(3), Value(true)));
    double rowNo = 1;
    walkRecords(server, columns, [&](const std::vector<Value>& values) {
        ++rowNo;
        for (size_t i = 0; i < values.size(); ++i)
            table->addElement(
                Value(rowNo), Value(static_cast<double>(i + 1)),
                std::make_shared<files::HtmlText>(Value(htmlValueText(values[i])), Value(2)));
        return true;
    });
    // Added after the centred paragraph, so the heading stands above the table.
    page.addElement(table);
    return page.create(path);
}

}  // namespace kb::browse
