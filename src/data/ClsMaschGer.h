#pragma once
// The machine descriptions of the run: each machine asked for is read once from MASCHGER (its
// own shared read-only instance, order "MASCHGERNR") and then answered from memory until the
// cache is cleaned. The application state keeps one in oMaschGer.

#include <memory>
#include <vector>

#include "platform/core/Object.h"

namespace kb::data {

class MaschGer;

class ClsMaschGer : public core::Object {
    KB_OBJECT(ClsMaschGer)
  public:
    ClsMaschGer() = default;
    ~ClsMaschGer() override;

    // The 1-based index of the machine's cached row (all its field values in field order);
    // 0 for 0 or a number that no machine has.
    int getMaschGer(double nNr);
    // The machine's description in the language (not a text or empty: the program language),
    // trimmed; "" for an unknown machine.
    std::string getBeschr(double nNr, const core::Value& cLang);
    // Empties the cache; the machine table stays open.
    bool clean();
    // Drops the cache and closes the machine table.
    void destroy() override;

    size_t cachedRows() const { return cache_ ? cache_->size() : 0; }

  private:
    std::shared_ptr<MaschGer> server_;
    std::unique_ptr<std::vector<std::vector<core::Value>>> cache_;
};

}  // namespace kb::data
