#pragma once
// A small table for the selection's tests: KUNDE.DBF with a text, a second text, a number with
// two decimals, a date, a logical, a memo and a list field, opened through a table class with
// two computed properties: FNAME ("F-" and the name) and ORT, which is also a stored field.
// A lookup table class SELLOOKUP (ORTE.DBF) counts how often it is opened.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/DictDbServer.h"
#include "data/VirtFieldDbServer.h"
#include "platform/core/Date.h"
#include "platform/core/Object.h"
#include "selection/DataSelection.h"
#include "support/TempDir.h"
#include "tools/mkdict/DictWriter.h"

namespace kb::selection::test {

class Kunde : public data::VirtFieldDbServer {
    KB_OBJECT(Kunde)
  public:
    using VirtFieldDbServer::VirtFieldDbServer;
    std::vector<VirtualField> virtualFields() const override {
        return {{core::Symbol("FNAME")}, {core::Symbol("ORT")}};
    }
    core::Value fName();
    core::Value ort() { return core::Value("berechnet"); }
};

class SelLookup : public dbserver::DbServer {
    KB_OBJECT(SelLookup)
  public:
    explicit SelLookup(core::Args);
    static inline std::string file;
    static inline int opens = 0;
};

struct Row {
    Row(std::string n, std::string o = {}, double b = 0, core::Date d = {}, bool a = false,
        std::string memo = {}, std::string words = {})
        : name(std::move(n)),
          ort(std::move(o)),
          betrag(b),
          datum(d),
          aktiv(a),
          notiz(std::move(memo)),
          stichw(std::move(words)) {}
    std::string name;
    std::string ort;
    double betrag = 0;
    core::Date datum;
    bool aktiv = false;
    std::string notiz;
    std::string stichw;
};

class SelectionTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    void add(const Row& r);
    // The model over the table, with FNAME offered as a computed column.
    DataSelectionPtr model(const core::Value& excluded = {});
    // Names of the records that pass, in walk order.
    std::vector<std::string> passing(DataSelection& s);

    kb::test::TempDir dictDir;
    kb::test::TempDir dataDir;
    std::shared_ptr<Kunde> server;
};

// Shows a dialog modally through the modal hook, runs the step inside, saves its screenshot
// under the name and ends it with 2.
void screenshotModal(core::Object& dialog, const std::string& name,
                     const std::function<void()>& inside = {});

}  // namespace kb::selection::test
