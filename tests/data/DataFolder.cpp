/*
 * Builds a folder of empty tables from the parsed dictionary source and points the data layer at
 * it. The constructor writes the dictionary and switches the paths, then passes table names to
 * createTable, which takes structure and tags from the same parsed source. DBFPATH is global, so
 * nested objects must end in reverse order for each to put back the value it found.
 */
#include "DataFolder.h"

#include <gtest/gtest.h>

#include "data/DictDbServer.h"
#include "platform/core/Globals.h"
#include "platform/dbserver/DbServer.h"
#include "platform/rdd/DbfTable.h"
#include "tools/mkdict/DictWriter.h"

namespace kb::data::test {

namespace mk = tools::mkdict;

const mk::Dictionary& DataFolder::dictionary() {
    static const mk::Dictionary parsed = [] {
        auto result = mk::parseSourceFolder(std::string(KB_SOURCE_DIR) + "/resources/dictionary");
        // Runs once, so a diagnostic fails only the test that makes the first call.
        for (const auto& d : result.diagnostics) ADD_FAILURE() << d.text();
        return result.dictionary;
    }();
    return parsed;
}

DataFolder::DataFolder(const std::vector<std::string>& tables) {
    const core::Value old = core::getGlobal(core::Symbol("DBFPATH"));
    // A DBFPATH that holds no string is put back as an empty string.
    oldDbfPath_ = old.isString() ? old.asString() : std::string();
    auto written = mk::writeDictionary(dictionary(), dict_.path().string());
    for (const auto& e : written.errors) ADD_FAILURE() << e;
    dictForget();
    setDictionaryPath(core::Value(dictFolder()));
    core::setGlobal(core::Symbol("DBFPATH"), core::Value(folder()));
    if (tables.empty()) {
        for (const auto& t : dictionary().tables) createTable(t.name);
    } else {
        for (const auto& t : tables) createTable(t);
    }
}

DataFolder::~DataFolder() {
    // Closed first, while the files still exist: the folder members are destroyed only after this
    // body.
    dbserver::DbServer::workAreas().closeAll();
    dictForget();
    core::setGlobal(core::Symbol("DBFPATH"), core::Value(oldDbfPath_));
}

std::string DataFolder::folder() const {
    return data_.folder();
}
std::string DataFolder::dictFolder() const {
    return dict_.folder();
}

void DataFolder::createTable(const std::string& name) {
    const mk::TableDef* def = dictionary().table(name);
    // A failed assertion leaves only this method; the constructor goes on with the next table.
    ASSERT_NE(def, nullptr) << "no table " << name << " in the dictionary";
    const std::string path = file(def->name + ".DBF");
    ASSERT_TRUE(rdd::DbfTable::create(path, def->structure())) << path;
    if (def->tags.empty()) return;
    auto table = rdd::DbfTable::open(path, rdd::OpenMode{false, false});
    ASSERT_TRUE(table) << path;
    for (const auto& tag : def->tags) {
        rdd::OrderSpec spec;
        spec.tag = tag.name;
        spec.keyExpr = tag.key;
        spec.forExpr = tag.condition;
        spec.descending = tag.descending;
        ASSERT_TRUE(table->createOrder(spec)) << def->name << " " << tag.name;
    }
}

}  // namespace kb::data::test
