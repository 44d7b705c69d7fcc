#pragma once
// The work-section tests' fixture: the categories EL and HB, rows of the catalogue and of the
// hazard catalogue, the hazard choice (ARBABLVCHOICEDIALOG) and the documents classes
// registered, and screenshots.

#include "CatalogueTestSupport.h"
#include "GuiTestSupport.h"
#include "documents/DocumentRegistration.h"
#include "plan/PlanRegistration.h"

namespace kb::catalogues::test {

class WorkSectionFixture : public CatalogueTest {
  protected:
    static void SetUpTestSuite() {
        CatalogueTest::SetUpTestSuite();
        plan::registerPlanRowClasses();
        documents::registerDocumentClasses();
    }
    void SetUp() override {
        CatalogueTest::SetUp();
        addRow("FIRMKAT", {{"FIRMKAT", core::Value("EL")}, {"BESCHRD", core::Value("Elektro")}});
        addRow("FIRMKAT", {{"FIRMKAT", core::Value("HB")}, {"BESCHRD", core::Value("Hochbau")}});
    }
    // A catalogue row with its number, category, position and German name.
    uint32_t section(const char* cat, int pos, const char* name, bool system = false,
                     Fields more = {}) {
        more.insert(more.end(), {{"ARBABNR", core::Value(++nextNr_)},
                                 {"FIRMKAT", core::Value(cat)},
                                 {"POSNR", core::Value(pos)},
                                 {"SYSTEM", core::Value(system)},
                                 {"ARBABD", core::Value(name)}});
        return addRow("ARBAB", more);
    }
    double pos(uint32_t rec) { return stored("ARBAB", rec, "POSNR").asNumber(); }
    std::string text(uint32_t rec, const char* field) {
        const core::Value v = stored("ARBAB", rec, field);
        return v.isString() ? v.asString() : std::string();
    }
    void shoot(gui::Window& w, const std::string& name) {
        if (dynamic_cast<EntityBrowser*>(&w)) w.widget()->resize(760, 260);
        runPostedEvents();
        gui::test::saveScreenshot(w.widget(), name);
    }

  private:
    int nextNr_ = 500;
};

}  // namespace kb::catalogues::test
