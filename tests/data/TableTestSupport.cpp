/*
 * Writes and reads test rows through plain DbServer objects, so that no table class can alter what
 * a test stores or checks. Each helper opens the file shared and closes it again, which lets it
 * work beside servers a test holds open. Table classes themselves are created by name through the
 * registry, and the guard saves the application state around a test.
 */
#include "TableTestSupport.h"

#include <gtest/gtest.h>

#include "data/DataRegistration.h"
#include "platform/dbserver/DbServer.h"

namespace kb::data::test {

using core::Value;

uint32_t addRow(const DataFolder& folder, const std::string& table, const Fields& fields) {
    return addRowToFile(folder.file(table + ".DBF"), fields);
}

uint32_t addRowToFile(const std::string& file, const Fields& fields) {
    dbserver::DbServer server(file, true, false);
    EXPECT_TRUE(server.used()) << file;
    EXPECT_TRUE(server.append()) << file;
    // The new record is filled before the commit, and its number is read while the server is still
    // open.
    for (const auto& [name, value] : fields) server.fieldPut(Value(name), value);
    EXPECT_TRUE(server.commit());
    const uint32_t record = server.recNo();
    server.unlock();
    server.close();
    return record;
}

Value storedValue(const DataFolder& folder, const std::string& table, uint32_t record,
                  const std::string& field) {
    dbserver::DbServer server(folder.file(table + ".DBF"), true, true);
    server.goTo(record);
    Value v = server.fieldGet(Value(field));
    server.close();
    return v;
}

uint32_t recordCount(const DataFolder& folder, const std::string& table) {
    dbserver::DbServer server(folder.file(table + ".DBF"), true, true);
    const uint32_t n = server.recCount();
    server.close();
    return n;
}

std::shared_ptr<AppDbServer> openByName(const std::string& table, core::Args args) {
    registerDataClasses();
    // The cast gives null for an object that is not an AppDbServer.
    return std::dynamic_pointer_cast<AppDbServer>(
        core::ClassRegistry::instance().create(core::Symbol(table), args));
}

AppStateGuard::AppStateGuard() {
    auto& s = appstate::appState();
    language_ = s.cLanguage;
    beschr_ = s.symBeschr;
    typ_ = s.cTyp;
    firms_ = s.aFirmaArray;
    maschGer_ = s.oMaschGer;
    lookups_ = s.lookupTables;
    s.oMaschGer = nullptr;
    // Called last, since it overwrites the language and description field saved above.
    setLanguage("D");
}

AppStateGuard::~AppStateGuard() {
    auto& s = appstate::appState();
    s.cLanguage = language_;
    s.symBeschr = beschr_;
    s.cTyp = typ_;
    s.aFirmaArray = firms_;
    s.oMaschGer = maschGer_;
    s.lookupTables = lookups_;
}

void AppStateGuard::setLanguage(const std::string& letter) {
    auto& s = appstate::appState();
    s.cLanguage = letter;
    // Only "I" selects BESCHRI; any other letter, such as "X", goes with BESCHRD.
    s.symBeschr = core::Symbol(letter == "I" ? "BESCHRI" : "BESCHRD");
}

}  // namespace kb::data::test
