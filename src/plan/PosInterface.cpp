/*
 * Reads the import's settings, lists an administration table's records and copies the chosen one
 * into a plan through configured field pairs. readPosInterface supplies the paths and pairs,
 * importListItems the list, and transferToPlan checks the pairs before it computes and writes the
 * values. The functions share no variables, but they work on the current record of the tables they
 * are given. The listed table must therefore stand on the chosen record before openCustomerTable
 * seeks the matching customer, and still stand there when transferToPlan reads.
 */
#include "plan/PosInterface.h"

#include <algorithm>

#include "appstate/AppUtilities.h"
#include "files/IniFileSpec.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/ItemViews.h"
#include "platform/os/Folders.h"
#include "ui/controls/EnhancedListView.h"

namespace kb::plan {

using core::Value;

namespace {

const char kGeneral[] = "General";
// Seven characters with the dot, in lower case. The 7 in isCustomerSource and in the places that
// cut the prefix off must match this length.
const char kKunden[] = "kunden.";

std::string lower(std::string_view text) {
    std::string out(text);
    // The character is taken as unsigned because tolower is undefined for negative values, which
    // umlauts in a one-byte text can have.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool isCustomerSource(const std::string& source) {
    return lower(source.substr(0, 7)) == kKunden;
}

// No characters, or only blanks, tabs and line ends.
bool blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A name with blanks around it names no field.
bool hasField(data::BufferServer& table, const std::string& field) {
    // Field positions count from 1, so 0 means that the table has no such field.
    return !field.empty() && core::allTrim(field) == field && table.fieldPos(Value(field)) > 0;
}

// The two sources of an entry: before and after the first comma (the second empty when there
// is none).
std::pair<std::string, std::string> splitSource(const std::string& source) {
    // Only the first comma splits: "A,B,C" gives "A" and "B,C", and the latter is then looked up
    // as one field name.
    const size_t comma = source.find(',');
    if (comma == std::string::npos) return {source, std::string()};
    return {source.substr(0, comma), source.substr(comma + 1)};
}

// The post code or the place of a combined value, for a target that wants one of them.
std::string splitPlzOrt(const std::string& target, const std::string& source,
                        const std::string& value) {
    // With the source "kunden.PLZORT" the target "BAUPLZ" gets the post code and "BAUORT" the
    // place. A target naming neither gets the combined value unchanged.
    if (lower(source).find("plzort") == std::string::npos) return value;
    const std::string t = lower(target);
    if (t.find("plz") != std::string::npos) return appstate::ClsPlzOrt(value).cPlz;
    if (t.find("ort") != std::string::npos) return appstate::ClsPlzOrt(value).cOrt;
    return value;
}

std::string entryText(const std::pair<std::string, std::string>& entry) {
    return entry.first + "=" + entry.second;
}

}  // namespace

std::string posInterfaceFile(const std::string& dataPath) {
    return os::findFileCaseInsensitive(dataPath, "POSinterface.ini");
}

std::string existingPath(const std::string& written) {
    std::string path = written;
    std::replace(path.begin(), path.end(), '\\', '/');
    // A blank path ends here, before the search, so a key left empty in the INI counts as no file.
    if (core::allTrim(path).empty()) return std::string();
    return os::findFileCaseInsensitive("", path);
}

std::optional<PosInterfaceConfig> readPosInterface(files::IniFileSpec& ini, std::string& message) {
    PosInterfaceConfig c;
    message.clear();
    c.tablePath = ini.getStringCheck(kGeneral, "TablePath", "c:\\xxx\\yyy.dbf");
    if (existingPath(c.tablePath).empty()) {
        message = core::parmSubst(core::resString(1642, "die Datei %1 ist nicht vorhanden!"),
                                  c.tablePath);
        return std::nullopt;
    }
    c.order = ini.getStringCheck(kGeneral, "Order", "");
    // The value is not used; the call is made for its effect on the INI, where it puts the key
    // with its default if it is missing.
    ini.getStringCheck(kGeneral, "FilterFields", "Field1,Field2");
    const std::string noFields = core::resString(1643, "die Section %1 enthält keine Felder!");
    c.displayFields = ini.getSection("DisplayFields");
    if (c.displayFields.empty()) {
        message = core::parmSubst(noFields, "[DisplayFields]");
        return std::nullopt;
    }
    c.transferFields = ini.getSection("TransferFields");
    if (c.transferFields.empty()) {
        message = core::parmSubst(noFields, "[TransferFields]");
        return std::nullopt;
    }
    c.kundenPath = ini.getStringCheck(kGeneral, "KundenPath", "");
    c.kundenOrder = ini.getStringCheck(kGeneral, "KundenOrder", "");
    c.kundenField = ini.getStringCheck(kGeneral, "KundenField", "");
    return c;
}

std::shared_ptr<data::BufferServer> openAdminTable(const std::string& path) {
    auto table = std::make_shared<data::BufferServer>(Value(path), true, true, "DBFCDX");
    // The constructor returns an object even when opening fails, so success has to be asked for
    // here.
    if (!table->used()) return nullptr;
    return table;
}

std::vector<std::shared_ptr<gui::ListViewItem>> importListItems(data::BufferServer& table,
                                                                const std::string& keyColumn) {
    std::vector<std::shared_ptr<gui::ListViewItem>> items;
    const core::Symbol key(keyColumn);
    // Items refer to the table through a shared pointer, so the table must itself be owned by one;
    // an object on the stack would fail here.
    const core::ObjectPtr self = table.shared_from_this();
    // The item is made while the table stands on its record. The loop leaves the table past its
    // end, so a chosen record has to be fetched again by the stored number.
    for (table.goTop(); !table.eof(); table.skip()) {
        auto item = std::make_shared<ui::EnhListViewItem>(self);
        item->setValue(key, Value(static_cast<int64_t>(table.recNo())));
        items.push_back(std::move(item));
    }
    return items;
}

std::shared_ptr<data::BufferServer> openCustomerTable(const PosInterfaceConfig& config,
                                                      data::BufferServer& importTable) {
    if (core::allTrim(config.kundenPath).empty() || !hasField(importTable, config.kundenField))
        return nullptr;
    const std::string path = existingPath(config.kundenPath);
    if (path.empty()) return nullptr;
    auto kunden = openAdminTable(path);
    if (!kunden) return nullptr;
    // Without a usable order the key cannot be sought. The table is closed here because the caller
    // gets null and has nothing to close.
    if (core::allTrim(config.kundenOrder).empty() || !kunden->setOrder(Value(config.kundenOrder))) {
        kunden->close();
        return nullptr;
    }
    // The result of the seek is not tested: a missing customer still returns the open table, which
    // the caller must close.
    kunden->seek(importTable.fieldGet(Value(config.kundenField)), false);
    return kunden;
}

std::string getVwFieldValue(data::BufferServer& importTable, data::BufferServer* kunden,
                            const std::string& source) {
    data::BufferServer* table = &importTable;
    std::string field = source;
    if (isCustomerSource(source)) {
        if (!kunden) return std::string();
        table = kunden;
        field = source.substr(7);
    }
    if (!hasField(*table, field)) return std::string();
    const Value v = table->fieldGet(Value(field));
    // Strings keep their blanks as stored; other types, such as dates and numbers, come as
    // formatted text, because the targets are text fields.
    if (v.isString()) return v.asString();
    return table->fieldGetFormatted(Value(field));
}

std::string checkTransferFields(const IniEntries& transfer, data::BufferServer& plan,
                                data::BufferServer& importTable, data::BufferServer* kunden) {
    for (const auto& entry : transfer) {
        const std::string& target = entry.first;
        // An unknown target keeps position 0 and never reaches fieldInfo.
        const int pos = hasField(plan, target) ? plan.fieldPos(Value(target)) : 0;
        const char type = pos > 0 ? plan.fieldInfo(Value(pos)).type : ' ';
        if (pos == 0 || (type != 'C' && type != 'M') || core::upperTrim(target) == "SPR")
            return core::parmSubst(
                core::resString(2671,
                                "Das Feld %1 des Plans kann nicht aus der Verwaltung "
                                "übernommen werden (POSinterface.ini, [TransferFields] %2)!"),
                target, entryText(entry));
        const auto [first, second] = splitSource(entry.second);
        std::vector<std::string> sources = {first};
        // The comma decides, not the text behind it: "NAME," adds an empty second source, which
        // names no field and is refused, while "NAME" has one source only.
        if (entry.second.find(',') != std::string::npos) sources.push_back(second);
        for (const std::string& source : sources) {
            const bool customer = isCustomerSource(source);
            if (customer && !kunden) continue;
            if (!hasField(customer ? *kunden : importTable, customer ? source.substr(7) : source))
                return core::parmSubst(
                    core::resString(2672,
                                    "Das Feld %1 ist in der Tabelle der Verwaltung nicht "
                                    "vorhanden (POSinterface.ini, [TransferFields] %2)!"),
                    source, entryText(entry));
        }
    }
    return std::string();
}

IniEntries transferValues(const IniEntries& transfer, data::BufferServer& importTable,
                          data::BufferServer* kunden) {
    IniEntries values;
    for (const auto& [target, source] : transfer) {
        const auto [first, second] = splitSource(source);
        const std::string v1 =
            splitPlzOrt(target, first, getVwFieldValue(importTable, kunden, first));
        std::string v2;
        if (source.find(',') != std::string::npos)
            v2 = splitPlzOrt(target, second, getVwFieldValue(importTable, kunden, second));
        // Blankness is judged after the split, so a combined value without a post code also falls
        // back. A blank first value without a comma gives "" and not the blanks.
        values.emplace_back(target, blank(v1) ? v2 : v1);
    }
    return values;
}

bool transferToPlan(const IniEntries& transfer, data::BufferServer& plan,
                    data::BufferServer& importTable, data::BufferServer* kunden,
                    std::string& message) {
    message = checkTransferFields(transfer, plan, importTable, kunden);
    if (!message.empty()) return false;
    // The values are computed in full before the first write. An empty value is written too and
    // clears what the plan's field held.
    for (const auto& [target, value] : transferValues(transfer, importTable, kunden))
        plan.fieldPut(Value(target), Value(value));
    return true;
}

}  // namespace kb::plan
