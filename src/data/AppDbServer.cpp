/*
 * Opens an application table under its default file name and connects it with its dictionary rows
 * and, where it has one, its number counter. The constructor does this in a fixed order: the base
 * class opens the file, then the dictionary is applied if that worked, then the key drawer is set.
 * The free functions turn numbers and texts into the forms that index keys and fields hold.
 */
#include "data/AppDbServer.h"

#include <cmath>
#include <cstdio>

#include "appstate/EnhancedAppState.h"
#include "data/KeyNumbering.h"
#include "platform/core/Globals.h"
#include "platform/core/StringFunctions.h"

namespace kb::data {

using core::Args;
using core::Value;

KB_DEFINE_CLASS(AppDbServer, VirtFieldDbServer)

namespace {

bool logicalOr(const Value& v, bool fallback) {
    return v.isLogical() ? v.asLogical() : fallback;
}

}  // namespace

Value AppDbServer::defaultFile(std::string_view table, const Value& file) {
    if (!file.isNil()) return file;
    const Value folder = core::getGlobal(core::Symbol("DBFPATH"));
    return Value((folder.isString() ? folder.asString() : std::string()) + std::string(table) +
                 ".DBF");
}

AppDbServer::AppDbServer(std::string_view table, Args a, std::string dictTable)
    : VirtFieldDbServer(
          defaultFile(table, core::argAt(a, 0)), logicalOr(core::argAt(a, 1), true),
          logicalOr(core::argAt(a, 2), false),
          core::argAt(a, 3).isString() ? core::argAt(a, 3).asString() : std::string("DBFCDX")),
      table_(table),
      dictTable_(std::move(dictTable)) {
    // The table classes carry their table's name.
    if (used())
        dict2Server(dictTable_.empty() ? Value() : Value(dictTable_), Value(),
                    core::Symbol(core::upperTrim(table_)));
    // An entry stored anew for a record deleted meanwhile is numbered as every new record.
    if (const CounterSpec* counter = counterOfTable(table_))
        setKeyDrawer([spec = *counter](BufferServer& s) { return drawNumber(s, spec); });
}

std::string AppDbServer::language() {
    return appstate::appState().cLanguage == "I" ? "I" : "D";
}

std::string AppDbServer::text(std::string_view field) {
    const Value v = fgTrim(Value(std::string(field)));
    return v.isString() ? v.asString() : std::string();
}

std::string AppDbServer::rawText(std::string_view field) {
    const Value v = fieldGet(Value(std::string(field)));
    return v.isString() ? v.asString() : std::string();
}

double AppDbServer::number(std::string_view field) {
    return fieldGet(Value(std::string(field))).asNumber();
}

// The number is rounded to a whole one and filled with blanks on the left: 7 in width 3 gives "
// 7". 100 in width 2 gives "**", so the result never exceeds the width and later parts of a key
// keep their place.
std::string keyText(double n, int width) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.0f", width, n);
    std::string s(buf);
    if (static_cast<int>(s.size()) > width) s.assign(static_cast<size_t>(width), '*');
    return s;
}

// Reading stops at the first character that does not fit, without an error: "-12.5x" gives 12,
// then 12.5 from the decimals, then -12.5 through the sign. Only leading blanks are skipped.
double textValue(std::string_view text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    double v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            v += (text[i] - '0') * scale;
    }
    return negative ? -v : v;
}

// Below 1e15 a double still holds whole numbers exactly, so all printed digits are true ones;
// larger values take the general form.
std::string numberText(double n) {
    if (std::floor(n) == n && std::fabs(n) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", n);
        return buf;
    }
    return allTrim(Value(n).toText());
}

// In each row of the structure the first element is the name and the third the width. The name is
// compared with regard to letter case.
size_t fieldWidth(const dbserver::DbServer& s, std::string_view name) {
    const Value structure = s.dbStruct();
    if (!structure.isArray()) return 0;
    for (const Value& row : *structure.asArray()) {
        if (!row.isArray() || row.asArray()->size() < 3) continue;
        const core::Array& r = *row.asArray();
        if (r[0].isString() && core::allTrim(r[0].asString()) == name && r[2].isNumber())
            return static_cast<size_t>(r[2].asNumber());
    }
    return 0;
}

// A text that is already longer stays uncut, and an unknown field, with width 0, leaves the text
// as it is.
std::string paddedToField(const dbserver::DbServer& s, std::string_view name, std::string text) {
    const size_t width = fieldWidth(s, name);
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace kb::data
