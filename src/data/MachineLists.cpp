/*
 * Turns a stored list of machine numbers into rows for display, and the machine table into a list
 * of rows to tick. Both readers reach the table through a guard object that opens it and closes it
 * on whichever return is taken. They give nullopt when the table did not open, while an empty
 * vector means that it was read and no row matched.
 */
#include "data/MachineLists.h"

#include <unordered_set>

#include "data/CatalogueTables.h"
#include "data/PlanSectionFill.h"
#include "platform/core/StringFunctions.h"

namespace kb::data {

using core::Value;

namespace {

// MASCHGER shared and read-only in number order; closed when the scope ends.
class MachineTable {
  public:
    MachineTable() : table_(openTable<MaschGer>(true)) {
        // No order is selected on a table that failed to open, so used() must be asked before a
        // seek or a walk.
        if (table_->used()) table_->setOrder(Value("MASCHGERNR"));
    }
    ~MachineTable() { table_->close(); }
    // A copy would close the shared table while the first guard still uses it.
    MachineTable(const MachineTable&) = delete;
    MachineTable& operator=(const MachineTable&) = delete;

    bool used() const { return table_->used(); }
    MaschGer& operator*() const { return *table_; }
    MaschGer* operator->() const { return table_.get(); }

  private:
    std::shared_ptr<MaschGer> table_;
};

std::string trimmed(MaschGer& t, const std::string& field) {
    const Value v = t.fieldGet(Value(field));
    return v.isString() ? core::allTrim(v.asString()) : std::string();
}

double number(MaschGer& t) {
    const Value v = t.fieldGet(Value("MASCHGERNR"));
    return v.isNumber() ? v.asNumber() : 0;
}

}  // namespace

bool machineListForm(bool documentManagement, const std::string& freeText) {
    return documentManagement && Value(freeText).empty();
}

std::optional<std::vector<MachineItem>> listedMachines(const std::string& list,
                                                       const std::string& beschrField) {
    MachineTable t;
    if (!t.used()) return std::nullopt;
    std::vector<MachineItem> items;
    for (double n : machineNumbers(list)) {
        // The number read back must equal the one sought, so a seek that ends on a different row
        // adds nothing.
        if (!t->seek(Value(keyText(n, 10))) || number(*t) != n) continue;
        items.push_back({n, trimmed(*t, "GRUPPE"), trimmed(*t, beschrField), {}, false});
    }
    return items;
}

std::optional<std::vector<MachineItem>> machineOffer(const std::optional<std::string>& category,
                                                     const std::string& list,
                                                     const std::string& lang) {
    MachineTable t;
    if (!t.used()) return std::nullopt;
    const std::vector<double> current = machineNumbers(list);
    const std::unordered_set<double> chosen(current.begin(), current.end());
    const std::string wanted = category ? core::allTrim(*category) : std::string();
    const std::string beschr = "BESCHR" + lang, verwend = "VERWEND" + lang;
    std::vector<MachineItem> items;
    for (t->goTop(); !t->eof(); t->skip()) {
        if (category) {
            const std::string own = trimmed(*t, "FIRMKAT");
            // A category of blanks is still a filter: wanted is then empty and only rows with an
            // empty FIRMKAT pass.
            if (!own.empty() && own != wanted) continue;
        }
        const double n = number(*t);
        items.push_back({n, trimmed(*t, "GRUPPE"), trimmed(*t, beschr), trimmed(*t, verwend),
                         chosen.count(n) > 0});
    }
    return items;
}

}  // namespace kb::data
