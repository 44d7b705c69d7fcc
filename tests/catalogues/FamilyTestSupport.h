#pragma once
// What the tests of the general hazards and the protective equipment share: the catalogue
// fixture with the document windows registered and two firm categories, helpers that drive an
// editor's pages, registered documents of a category, the links written, and a helper process
// that holds a record lock of a table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "GuiTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "browse/QbBrowser.h"
#include "data/AppDbServer.h"
#include "data/DocumentTables.h"
#include "documents/DocumentRegistration.h"
#include "documents/DokumenteLV.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"
#include "support/ChildProcesses.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::catalogues::test {

class FamilyTest : public CatalogueTest {
  protected:
    static void SetUpTestSuite() {
        CatalogueTest::SetUpTestSuite();
        documents::registerDocumentClasses();
    }
    void SetUp() override {
        CatalogueTest::SetUp();
        appstate::appState().cDataPath = folder.folder();
        addRow("FIRMKAT", {{"FIRMKAT", core::Value("EL")},
                           {"BESCHRD", core::Value("Elektro")},
                           {"BESCHRI", core::Value("Elettrico")},
                           {"BESCHRE", core::Value("Electrical")}});
        addRow("FIRMKAT", {{"FIRMKAT", core::Value("HB")}, {"BESCHRD", core::Value("Hochbau")}});
    }
    void TearDown() override {
        appstate::appState().lMitDokumentVerwaltung = false;
        CatalogueTest::TearDown();
    }
    static core::Symbol currentTab(EntityEdit& w) {
        ui::DynamicTabControl* tc = w.tabControl();
        return tc ? tc->selectedTab() : core::Symbol();
    }
    static bool hasTab(EntityEdit& w, const char* name) {
        return w.tabControl()->qGetIndexFromSymbol(core::Symbol(name)) >= 0;
    }
    // The counter of a table in NUMMERN (-1 without the counter record).
    double counter(const char* field) {
        return liveRows("NUMMERN") ? number("NUMMERN", 1, field) : -1;
    }
};

// A helper process that holds the lock of one record of a table until it is released (or the
// holder goes out of scope).
class LockHolder {
  public:
    LockHolder(const std::string& file, uint32_t record)
        : child_([this, file, record] {
              dbserver::DbServer other(file, true, false);
              if (!other.goTo(record) || !other.lockCurrentRecord()) return 1;
              locked_.send('L');
              release_.receive();
              other.unlock();
              return 0;
          }) {
        held_ = locked_.receive() == 'L';
    }
    ~LockHolder() { release(); }
    bool held() const { return held_; }
    // 0 when the helper held the lock and let it go.
    int release() {
        if (released_) return status_;
        released_ = true;
        release_.send('Q');
        status_ = child_.wait();
        return status_;
    }

  private:
    kb::test::Pipe locked_, release_;
    kb::test::Child child_;
    bool held_ = false;
    bool released_ = false;
    int status_ = 0;
};

}  // namespace kb::catalogues::test
