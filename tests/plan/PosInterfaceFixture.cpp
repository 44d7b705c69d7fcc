/*
 * Builds the import table and the customer table on disk through one helper that creates, fills,
 * indexes and closes each file, so the tests can open them afresh. The path methods give the
 * writer and the tests the same names, and ini() puts the import path into a configuration text.
 * make() has to run before either path leads to a file, while ini() only joins strings.
 */
#include "PosInterfaceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "platform/rdd/DbfTable.h"

namespace kb::plan::test {

using core::Value;

namespace {

using Row = std::vector<std::pair<const char*, std::string>>;

Value column(const char* name, const char* type, int length) {
    return Value::array({Value(name), Value(type), Value(length), Value(0)});
}

// Columns a row does not name are left as append() made them, which gives the tests their blank
// fields. A failed ASSERT returns from this helper only, so make() carries on with the next table.
void write(const std::string& path, const Value& structure, const std::vector<Row>& rows,
           const rdd::OrderSpec& tag) {
    ASSERT_TRUE(rdd::DbfTable::create(path, structure)) << path;
    auto t = rdd::DbfTable::open(path, rdd::OpenMode{false, false});
    ASSERT_TRUE(t);
    for (const Row& row : rows) {
        ASSERT_TRUE(t->append());
        for (const auto& [field, value] : row) ASSERT_TRUE(t->fieldPut(field, Value(value)));
    }
    ASSERT_TRUE(t->commit());
    // The tag is created once the rows are in, so it is built over the complete table.
    ASSERT_TRUE(t->createOrder(tag));
    ASSERT_TRUE(t->close());
}

}  // namespace

std::string AdminTables::importPath() const {
    return dir_.file("Verwaltung/BauStellen.DBF");
}

std::string AdminTables::customerPath() const {
    return dir_.file("Verwaltung/kunden.dbf");
}

void AdminTables::make() {
    std::filesystem::create_directories(dir_.file("Verwaltung"));
    write(
        importPath(),
        Value::array({column("NR", "C", 6), column("BAUSTELLE", "C", 30), column("NAME1", "C", 30),
                      column("NAME2", "C", 30), column("KUNDE", "C", 6), column("PLZORT", "C", 40),
                      column("PLZ", "C", 10), column("LEER", "C", 10), column("NOTIZ", "M", 10)}),
        {{{"NR", "1"},
          {"BAUSTELLE", "Schule"},
          {"NAME2", "Gemeinde Bozen"},
          {"KUNDE", "K1"},
          {"PLZORT", "I-39100 Bozen (BZ)"},
          {"NOTIZ", "erste Zeile\r\nzweite"}},
         {{"NR", "2"},
          {"BAUSTELLE", "Brücke"},
          {"NAME1", "Land Tirol"},
          {"NAME2", "x"},
          {"KUNDE", "K9"},
          {"PLZORT", "39012 Meran"},
          {"PLZ", "39012"}},
         {{"NR", "3"}, {"BAUSTELLE", "Halle"}, {"NAME1", "Halle AG"}, {"KUNDE", "K2"}}},
        rdd::OrderSpec{"BAUSTELLE", "BAUSTELLE", "", false, false, {}, 500});
    write(customerPath(),
          Value::array(
              {column("KUNDENNR", "C", 6), column("KNAME", "C", 30), column("KPLZORT", "C", 40)}),
          {{{"KUNDENNR", "K1"}, {"KNAME", "Kunde Eins"}, {"KPLZORT", "39040 Auer"}},
           {{"KUNDENNR", "K2"}, {"KNAME", "Kunde Zwei"}}},
          rdd::OrderSpec{"KUNDENNR", "KUNDENNR", "", false, false, {}, 500});
}

// Both arguments must be empty or end in a line feed: general is followed directly by a section
// header, which would otherwise join its last line.
std::string AdminTables::ini(const std::string& general, const std::string& transfer) const {
    return "[General]\nTablePath=" + importPath() + "\n" + general +
           "[DisplayFields]\nBAUSTELLE=Baustelle\nNR=Nummer\n[TransferFields]\n" + transfer;
}

}  // namespace kb::plan::test
