#pragma once
// Numbered work areas with aliases: each holds one open table; one area is the selected one.
// Area numbers start at 1; a closed area's number is free for the next open.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rdd/DbfTable.h"

namespace kb::rdd {

struct WorkArea {
    int number = 0;
    // Unique for the life of the process: an area number is reused after a close, so a holder
    // of a number tells its own area from a later one by this serial.
    uint64_t serial = 0;
    std::string alias;  // upper-case
    std::unique_ptr<DbfTable> table;
};

class WorkAreas {
  public:
    // The alias a table gets when none is given: the file's base name, upper-case.
    static std::string defaultAlias(const std::string& path);

    // Puts an open table into the lowest free area under the alias (default: its base name)
    // and selects it. 0 when the alias is in use or the table is not open (the table closes).
    int use(std::unique_ptr<DbfTable> table, std::string_view alias = {});
    // Opens a table into a new area; 0 after the open failed or the alias was in use.
    int open(const std::string& path, OpenMode mode, std::string_view alias = {});

    bool aliasInUse(std::string_view alias) const { return areaOf(alias) != 0; }
    int areaOf(std::string_view alias) const;  // 0 when no area has that alias
    std::string aliasOf(int area) const;
    DbfTable* table(int area) const;
    uint64_t serialOf(int area) const;  // 0 when the area is not in use
    DbfTable* table(std::string_view alias) const { return table(areaOf(alias)); }

    int selected() const { return selected_; }
    DbfTable* current() const { return table(selected_); }
    // Selecting an unused number is allowed (as in xBase); the area is then empty.
    void select(int area) { selected_ = area > 0 ? area : 1; }
    bool select(std::string_view alias);

    bool close(int area);
    bool close(std::string_view alias) { return close(areaOf(alias)); }
    void closeAll();
    int count() const { return static_cast<int>(areas_.size()); }
    // The numbers of the open areas, lowest first.
    std::vector<int> areaNumbers() const {
        std::vector<int> numbers;
        for (const auto& [n, area] : areas_) numbers.push_back(n);
        return numbers;
    }

  private:
    std::map<int, WorkArea> areas_;
    int selected_ = 1;
    uint64_t nextSerial_ = 1;
};

}  // namespace kb::rdd
