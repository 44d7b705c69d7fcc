// The catalogue built from an empty data folder as a new user builds it: the first run's
// settings name the firm category, then a hazard and a work section of that category are
// entered through their lists and editors; the stored rows hold the category.

#include "Journey.h"
#include "platform/gui/Window.h"

namespace kb::test {
namespace {

class CatalogueJourney : public Journey {
  protected:
    CatalogueJourney() {
        installProgramFolder();
        presetLanguage();
        answerFirstStartBoxes();
    }
    // Opens a list from the "Ansicht" menu and its new-record window by its button.
    void openNew(const std::string& item, const std::string& listClass,
                 const std::string& addClass) {
        menu({"Ansicht", item});
        ASSERT_EQ(activeChildClass(), listClass);
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), addClass);
    }
};

TEST_F(CatalogueJourney, TheCategoryOfTheFirstRunCarriesAHazardAndAWorkSection) {
    expectFirstRunSettings("BAU");
    const int rc = runProgram([&] {
        ASSERT_EQ(activeChildClass(), "FIRMAEDIT");
        key(Qt::Key_F12);

        openNew("Gefahren", "GEFAHRBROWSER", "GEFAHRADD");
        gui::Window* hazard = activeChild();
        clickField(*hazard, "FIRMKAT");
        type("BAU");
        clickField(*hazard, "ZUORDNUNGD");
        type("Absturz");
        clickField(*hazard, "BESCHRD");
        type("Arbeiten in der Hoehe");
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "GEFAHRBROWSER");
        pressButton("Schließen");

        openNew("Arbeitsabschnitte", "ARBABBROWSER", "ARBABADD");
        gui::Window* section = activeChild();
        clickField(*section, "FIRMKAT");
        type("BAU");
        clickField(*section, "POSNR");
        type("101");
        clickField(*section, "ARBABD");
        type("Maurerarbeiten");
        key(Qt::Key_F12);
        ASSERT_EQ(activeChildClass(), "ARBABBROWSER");
        pressButton("Schließen");
        menu({"Datei", "Programm-Ende"});
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(storedRows("FirmKat", {"FIRMKAT"}), std::vector<std::string>{"BAU"});
    EXPECT_EQ(storedRows("Gefahr", {"FIRMKAT", "ZUORDNUNGD", "BESCHRD"}),
              std::vector<std::string>{"BAU|Absturz|Arbeiten in der Hoehe"});
    EXPECT_EQ(storedRows("ArbAB", {"FIRMKAT", "POSNR", "ARBABD"}),
              std::vector<std::string>{"BAU|101|Maurerarbeiten"});
}

}  // namespace
}  // namespace kb::test
