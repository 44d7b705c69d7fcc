#pragma once
// A fresh data folder with the program's real tables, made from the shipped dictionary source:
// the dictionary is written into a folder of its own, each table is created with its fields
// and every tag of the dictionary. For the life of the object the data layer works on them
// (DBFPATH and the dictionary folder point there); the end of the scope closes every work
// area, forgets the dictionary and removes both folders.

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tools/mkdict/DictSource.h"

namespace kb::data::test {

class DataFolder {
  public:
    // The named tables (upper case, as in the dictionary); every table when none is named.
    explicit DataFolder(const std::vector<std::string>& tables = {});
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // With a trailing separator.
    std::string folder() const;
    std::string dictFolder() const;
    // The full path of a file in the data folder ("POS.DBF").
    std::string file(const std::string& name) const { return data_.file(name); }
    // The parsed dictionary source (read once per test program).
    static const tools::mkdict::Dictionary& dictionary();
    // Creates one more table of the dictionary in the data folder (with its tags).
    void createTable(const std::string& table);

  private:
    kb::test::TempDir data_;
    kb::test::TempDir dict_;
    std::string oldDbfPath_;
};

}  // namespace kb::data::test
