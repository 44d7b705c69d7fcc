/*
 * Looks up machine rows by number and remembers them, so a repeated request needs no second seek.
 * getBeschr goes through getMaschGer, which opens the table on the first miss and hands back a
 * position in the cache. Cached rows follow the table's field order, so the open table supplies
 * the column and the cached row the value.
 */
#include "data/ClsMaschGer.h"

#include "appstate/EnhancedAppState.h"
#include "data/CatalogueTables.h"

namespace kb::data {

using core::Value;

KB_DEFINE_CLASS(ClsMaschGer, core::Object, KB_METHOD(ClsMaschGer, getMaschGer),
                KB_METHOD(ClsMaschGer, getBeschr), KB_METHOD(ClsMaschGer, clean),
                KB_METHOD(ClsMaschGer, destroy))

ClsMaschGer::~ClsMaschGer() {
    if (server_) server_->close();
}

int ClsMaschGer::getMaschGer(double nNr) {
    if (nNr == 0) return 0;
    if (!cache_) cache_ = std::make_unique<std::vector<std::vector<Value>>>();
    for (size_t i = 0; i < cache_->size(); ++i) {
        const auto& row = (*cache_)[i];
        if (!row.empty() && row[0].isNumber() && row[0].asNumber() == nNr)
            return static_cast<int>(i) + 1;
    }
    if (!server_) {
        // Kept even when the table cannot be opened, so that a printout does not report the
        // missing table once per machine.
        server_ = openTable<MaschGer>(true);
        if (server_->used()) server_->setOrder(Value("MASCHGERNR"));
    }
    if (!server_->used()) return 0;
    // A number that is not found is not cached, so the next request for it seeks again.
    if (!server_->seek(Value(keyText(nNr, 10))) ||
        server_->fieldGet(Value("MASCHGERNR")).asNumber() != nNr)
        return 0;
    std::vector<Value> row;
    const int count = server_->fCount();
    row.reserve(static_cast<size_t>(count));
    // Field i lands in row[i - 1]; getBeschr relies on this when it turns a field position into an
    // index.
    for (int i = 1; i <= count; ++i) row.push_back(server_->fieldGet(Value(i)));
    cache_->push_back(std::move(row));
    return static_cast<int>(cache_->size());
}

std::string ClsMaschGer::getBeschr(double nNr, const Value& cLang) {
    std::string lang = cLang.isString() ? allTrim(cLang.asString()) : std::string();
    if (lang.empty()) lang.assign(1, appstate::appState().cLanguage == "I" ? 'I' : 'D');
    const int n = getMaschGer(nNr);
    if (n == 0) return {};
    // A nonzero n implies that server_ is set: rows enter the cache through it, and destroy()
    // drops both. Language "I" reads BESCHRI; a position below 1 ends in an empty text.
    const int column = server_->DbServer::fieldPos(Value("BESCHR" + lang));
    const auto& row = (*cache_)[static_cast<size_t>(n) - 1];
    if (column < 1 || column > static_cast<int>(row.size())) return {};
    const Value& v = row[static_cast<size_t>(column) - 1];
    return v.isString() ? allTrim(v.asString()) : std::string();
}

bool ClsMaschGer::clean() {
    cache_.reset();
    return true;
}

void ClsMaschGer::destroy() {
    cache_.reset();
    if (server_) server_->close();
    server_.reset();
    core::Object::destroy();
}

}  // namespace kb::data
