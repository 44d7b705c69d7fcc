/*
 * Keeps open tables in numbered areas and finds them by number or by alias. Aliases are stored
 * upper-case and arguments are trimmed and upper-cased before they are compared, so lookups ignore
 * case and outer blanks. A table enters through use(), which open() also calls once it has the
 * file open.
 */
#include "platform/rdd/WorkAreas.h"

#include "platform/core/Error.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/Symbol.h"
#include "platform/rdd/RddError.h"

namespace kb::rdd {

namespace {
std::string trimmedUpper(std::string_view s) {
    return core::asciiUpper(core::allTrimView(s));
}
}  // namespace

// "data/stock.dbf" gives "STOCK". Only the last extension goes, so "a.b.dbf" gives "A.B", and a
// name whose only dot comes first stays whole.
std::string WorkAreas::defaultAlias(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return core::asciiUpper(base);
}

int WorkAreas::use(std::unique_ptr<DbfTable> table, std::string_view alias) {
    if (!table || !table->isOpen()) return 0;
    std::string name = alias.empty() ? defaultAlias(table->fileName()) : trimmedUpper(alias);
    if (name.empty() || aliasInUse(name)) {
        raiseRddError(core::kGenNoAlias, 0, table->fileName(), RddMessage::kAliasInUse,
                      "alias " + name + " is in use", "USE");
        return 0;
    }
    // The search starts at 1 every time, so with areas 1 and 3 in use the next table gets 2.
    int n = 1;
    while (areas_.count(n)) ++n;
    WorkArea& a = areas_[n];
    a.number = n;
    a.alias = std::move(name);
    a.table = std::move(table);
    // The counter only moves forward, even past closeAll(), which is what keeps serials unique
    // when numbers come round again.
    a.serial = nextSerial_++;
    selected_ = n;
    return n;
}

int WorkAreas::open(const std::string& path, OpenMode mode, std::string_view alias) {
    std::string name = alias.empty() ? defaultAlias(path) : trimmedUpper(alias);
    // Checked before the file is touched, so a taken alias costs no open; use() checks again for
    // its other callers.
    if (aliasInUse(name)) {
        raiseRddError(core::kGenNoAlias, 0, path, RddMessage::kAliasInUse,
                      "alias " + name + " is in use", "USE");
        return 0;
    }
    auto t = DbfTable::open(path, mode);
    if (!t) return 0;
    return use(std::move(t), name);
}

int WorkAreas::areaOf(std::string_view alias) const {
    std::string name = trimmedUpper(alias);
    for (const auto& [n, a] : areas_)
        if (a.alias == name) return n;
    return 0;
}

std::string WorkAreas::aliasOf(int area) const {
    auto it = areas_.find(area);
    return it == areas_.end() ? std::string() : it->second.alias;
}

DbfTable* WorkAreas::table(int area) const {
    auto it = areas_.find(area);
    return it == areas_.end() ? nullptr : it->second.table.get();
}

uint64_t WorkAreas::serialOf(int area) const {
    auto it = areas_.find(area);
    return it == areas_.end() ? 0 : it->second.serial;
}

bool WorkAreas::select(std::string_view alias) {
    int n = areaOf(alias);
    if (n == 0) return false;
    selected_ = n;
    return true;
}

// The area goes even when its table fails to close, so false means either an unused number or a
// failed close. The selection stays on the number, and current() is then null if that was the
// selected area.
bool WorkAreas::close(int area) {
    auto it = areas_.find(area);
    if (it == areas_.end()) return false;
    const bool ok = !it->second.table || it->second.table->close();
    areas_.erase(it);
    return ok;
}

void WorkAreas::closeAll() {
    // Each close that fails to flush raises its own error; every area goes regardless.
    for (auto& [n, a] : areas_)
        if (a.table) (void)a.table->close();
    areas_.clear();
    selected_ = 1;
}

}  // namespace kb::rdd
