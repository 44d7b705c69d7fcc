// The label sheet geometry: the definition object and the setup dialog on empty and filled
// sections in both modes, the "grafisch" rule, the values written and the text-mode keys a
// graphic sheet leaves alone, and what happens without an INI object.

#include "printing/EtikettenSetup.h"

#include <QLineEdit>

#include "GuiTestSupport.h"
#include "PrinterDialogFixture.h"
#include "platform/os/Profile.h"

namespace kb::printing {
namespace {

using core::Value;

// Creates the definition and the dialog by class name through the registry and reads their values
// back as plain vectors, so that a whole sheet is compared in one expectation.
class Labels : public kb::test::PrinterDialogFixture {
  protected:
    // With iniArg left empty the definition takes the INI object from the INIFILE global. The cast
    // gives null when the registry returns some other type, and geometry(*definition(...)) does
    // not check for that.
    std::shared_ptr<EtikettenDefinition> definition(const Value& section, const Value& graphic,
                                                    const Value& iniArg = {}) {
        const Value args[] = {iniArg, section, graphic};
        return std::dynamic_pointer_cast<EtikettenDefinition>(
            core::ClassRegistry::instance().create("ETIKETTENDEFINITION", core::Args(args, 3)));
    }
    // The last argument is true for text mode, the reverse of the graphic flag that definition()
    // takes.
    std::shared_ptr<EtikettenSetupDialog> dialog(const Value& section, const Value& text) {
        const Value args[] = {Value(), Value(core::ObjectPtr(ini)), section, text};
        return std::dynamic_pointer_cast<EtikettenSetupDialog>(
            core::ClassRegistry::instance().create("ETIKETTENSETUPDIALOG", core::Args(args, 4)));
    }
    // The order is that of the INI keys from "Anzahl horizontal" to "Pitch", the same as in the
    // key lists below. Whole numbers are widened to double so that one vector holds them all.
    std::vector<double> geometry(const EtikettenDefinition& d) {
        return {double(d.nAnzHor), double(d.nAnzVer),    d.nBreite,
                d.nHoehe,          d.nVorschub,          d.nEinzug,
                d.nAbstand,        double(d.nKorrZeile), double(d.nPitch)};
    }
    static std::vector<double> shownValues(const EtikettenSetupDialog& d, bool text) {
        std::vector<double> v;
        // The edits have the odd ids. Text mode has nine, 101 to 117; graphic mode stops at 113
        // and so leaves out the correction line and the pitch.
        for (int id = 101; id <= (text ? 117 : 113); id += 2)
            v.push_back(numericValue(d.control(id)));
        return v;
    }
    std::string stored(const char* section, const char* key) {
        return os::getProfileString(ini->fullPath(), section, key, "<none>");
    }
};

using Dlg = EtikettenSetupDialog;

TEST_F(Labels, TheDefinitionReadsDefaultsAndDividesGraphicLengths) {
    // No section and no mode means the text sheet. Its height of 30 belongs to the definition; the
    // dialog's default for the same field is 7.
    EXPECT_EQ(geometry(*definition(Value(), Value())),
              (std::vector<double>{2, 6, 30, 30, 2, 6, 6, 0, 10}));
    // The lengths come from an A4 sheet shared out: 210 / 2 = 105 across and 297 / 6 = 49.5 down.
    EXPECT_EQ(geometry(*definition(Value("EtikettenGrafisch"), Value())),
              (std::vector<double>{2, 6, 105, 49.5, 0, 0, 0, 0, 10}));

    ini->writeString("Blatt", "Anzahl horizontal", "3");
    ini->writeString("Blatt", "Anzahl vertikal", "0");
    // Graphic lengths are stored in hundredths of a millimetre, so 1250.5 is read as 12.505.
    ini->writeString("Blatt", "Hoehe", "1250.5");
    ini->writeString("Blatt", "Pitch", "12");
    // "Blatt" does not contain "grafisch", so the mode has to be given. No width is stored, which
    // leaves 210 / 3 = 70 for three labels across.
    const auto g = definition(Value("Blatt"), Value(true));
    EXPECT_EQ(g->nAnzHor, 3);
    EXPECT_EQ(g->nAnzVer, 1);             // 0 counts as 1
    EXPECT_DOUBLE_EQ(g->nBreite, 70);     // A4 width shared by the labels across
    EXPECT_DOUBLE_EQ(g->nHoehe, 12.505);  // a stored fraction stays one
    EXPECT_EQ(g->nPitch, 12);
    // The mode follows the name when it is not given, in any case of "grafisch".
    ini->writeString("ETIKETTENGRAFISCH", "Breite", "8000");
    ini->writeString("Etiketten", "Breite", "80");
    // Both calls give 80, but by different ways: 8000 / 100 in the graphic section and 80
    // characters undivided in the text section. The section is also found although it was written
    // in capitals.
    EXPECT_DOUBLE_EQ(definition(Value("etikettenGRAFISCH"), Value())->nBreite, 80);
    EXPECT_DOUBLE_EQ(definition(Value("Etiketten"), Value())->nBreite, 80);
    EXPECT_TRUE(rec->boxes.empty());
}

// Values no sheet can hold are bounded: counts, characters and lines to the dialog's 99,
// graphic lengths to an A3 sheet's long edge; negative values are 0.
TEST_F(Labels, TheDefinitionBoundsEveryValueToWhatASheetHolds) {
    // 4000000000 does not fit a signed 32-bit integer, so the bound must hold for numbers an int
    // cannot take. Even divided by 100 it is far above the 420 allowed for a length.
    for (const char* section : {"Etiketten", "EtikettenGrafisch"}) {
        for (const char* key :
             {"Anzahl horizontal", "Anzahl vertikal", "Breite", "Hoehe", "Vorschub", "Einzug",
              "Abstand horizontal", "Korrektur-Zeile", "Pitch"})
            ini->writeString(section, key, "4000000000");
    }
    EXPECT_EQ(geometry(*definition(Value("Etiketten"), Value())),
              (std::vector<double>{99, 99, 99, 99, 99, 99, 99, 99, 99}));
    EXPECT_EQ(geometry(*definition(Value("EtikettenGrafisch"), Value())),
              (std::vector<double>{99, 99, 420, 420, 420, 420, 420, 99, 99}));
    // Both values are first raised to 0. Only the count then goes on to 1, since a sheet has at
    // least one label across; a width may stay 0.
    ini->writeString("Etiketten", "Anzahl horizontal", "-7");
    ini->writeString("Etiketten", "Breite", "-30");
    const auto d = definition(Value("Etiketten"), Value());
    EXPECT_EQ(d->nAnzHor, 1);  // 0 counts as 1
    EXPECT_DOUBLE_EQ(d->nBreite, 0);
}

// The dialog shows what printing takes from the shared INI, and OK writes it back so.
TEST_F(Labels, TheDialogShowsAndWritesBoundedValues) {
    const char* keys[] = {
        "Anzahl horizontal",  "Anzahl vertikal", "Breite", "Hoehe", "Vorschub", "Einzug",
        "Abstand horizontal", "Korrektur-Zeile", "Pitch"};
    for (const bool text : {true, false}) {
        const char* section = text ? "Etiketten" : "EtikettenGrafisch";
        SCOPED_TRACE(section);
        for (const char* key : keys) ini->writeString(section, key, "4000000000");
        // Replaces the large value just written, so that each mode also has one negative number to
        // raise to 0.
        ini->writeString(section, "Einzug", "-7");
        auto d = dialog(Value(section), Value(text));
        ASSERT_TRUE(d);
        EXPECT_EQ(shownValues(*d, text),
                  text ? (std::vector<double>{99, 99, 99, 99, 99, 0, 99, 99, 99})
                       : (std::vector<double>{99, 99, 420, 420, 420, 0, 420}));
        // OK is clicked with no edit changed, so what is stored afterwards is exactly what the
        // dialog made of the values it read.
        EXPECT_EQ(run(*d, [&] { click(*d, Dlg::kOk); }), 1);
        for (const char* key : keys) {
            const std::string k = key;
            // "Einzug" is a length too, but it is left out here because its value of 0 is the same
            // in either unit.
            const bool length =
                k == "Breite" || k == "Hoehe" || k == "Vorschub" || k == "Abstand horizontal";
            const bool textOnly = k == "Korrektur-Zeile" || k == "Pitch";
            // The order of the cases matters: "Einzug" is 0 in both modes, so it comes first. In
            // graphic mode a shown 420 is written back as 420 * 100 = 42000, while the text-only
            // keys keep the raw number because the dialog never writes them.
            const std::string expected = k == "Einzug"       ? "0"
                                         : !text && textOnly ? "4000000000"  // untouched
                                         : !text && length   ? "42000"
                                                             : "99";
            EXPECT_EQ(stored(section, key), expected) << key;
        }
    }
}

TEST_F(Labels, WithoutAnIniObjectEverythingStaysZero) {
    core::setGlobal("INIFILE", Value());
    // Not even the defaults apply here: the counts stay 0 and are not raised to 1 as they are when
    // an INI object is present.
    EXPECT_EQ(geometry(*definition(Value(), Value())), std::vector<double>(9, 0));
    ASSERT_EQ(rec->texts().size(), 1u);
    EXPECT_EQ(rec->texts()[0], "Keine Ini-Datei verfügbar (GetGlobal(IniFile))!");

    // Built by hand because dialog() always passes the fixture's INI object as the second
    // argument.
    const Value args[] = {Value(), Value(), Value("Etiketten"), Value(true)};
    auto d = std::dynamic_pointer_cast<Dlg>(
        core::ClassRegistry::instance().create("ETIKETTENSETUPDIALOG", core::Args(args, 4)));
    ASSERT_TRUE(d);
    // The list still holds the definition's message from above, so the dialog has added exactly
    // one.
    EXPECT_EQ(rec->texts().size(), 2u);  // once for the dialog
    EXPECT_FALSE(d->control(Dlg::kOk)->isEnabled());
    // True for an empty text and for one of blanks only, so the edit shows no number, not even a
    // 0.
    EXPECT_EQ(d->control(Dlg::kBreite)->textValue().find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(run(*d,
                  [&] {
                      // F12 must not end the dialog: its result is still 0 afterwards, and only
                      // the cancel gives the 2 that run returns.
                      gui::test::pressKey(d->widget(), gui::VK_F12);  // inert
                      EXPECT_EQ(d->result(), 0);
                      d->send("CANCELBUTTON");
                  }),
              2);
}

TEST_F(Labels, TheTextDialogShowsItsDefaultsAndWritesEveryKey) {
    // With neither section nor mode given, the dialog chooses "Etiketten" and text mode.
    auto d = dialog(Value(), Value());
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->textMode());
    EXPECT_EQ(d->section(), "Etiketten");
    EXPECT_EQ(shownValues(*d, true), (std::vector<double>{2, 6, 30, 7, 2, 6, 6, 0, 10}));
    // An edit's description is its tool tip.
    EXPECT_EQ(d->control(Dlg::kAbstand)->widget()->toolTip().toStdString(),
              "Abstand in Zeichen zwischen den Etiketten in horizontaler Richtung");
    EXPECT_EQ(d->control(Dlg::kPitch)->hyperLabel().description, "Schriftgröße Zeichen/Zoll");
    EXPECT_EQ(run(*d, [&] { click(*d, Dlg::kCancel); }), 2);
    EXPECT_EQ(stored("Etiketten", "Breite"), "<none>");  // a cancel writes nothing

    auto e = dialog(Value("Etiketten"), Value(true));
    ASSERT_TRUE(e);
    EXPECT_EQ(
        run(*e,
            [&] {
                EXPECT_FALSE(gui::test::saveScreenshot(e->widget(), "etiketten-text").empty());
                // The dialog stores the 0 as it is. It is the definition that turns a vertical
                // count of 0 into 1 when it reads the sheet.
                e->control(Dlg::kAnzVer)->setValue(Value(0));  // written as typed
                e->control(Dlg::kPitch)->setValue(Value(12));
                click(*e, Dlg::kOk);
            }),
        1);
    // Only two fields were changed, yet all nine keys are expected: OK also writes the defaults
    // that were merely shown.
    const std::pair<const char*, const char*> keys[] = {{"Anzahl horizontal", "2"},
                                                        {"Anzahl vertikal", "0"},
                                                        {"Breite", "30"},
                                                        {"Hoehe", "7"},
                                                        {"Vorschub", "2"},
                                                        {"Einzug", "6"},
                                                        {"Abstand horizontal", "6"},
                                                        {"Korrektur-Zeile", "0"},
                                                        {"Pitch", "12"}};
    for (const auto& [key, value] : keys) EXPECT_EQ(stored("Etiketten", key), value) << key;
}

TEST_F(Labels, TheGraphicDialogWorksInMillimetres) {
    // A text-only key stored beforehand, to show after OK that a graphic sheet leaves it alone.
    ini->writeString("EtikettenGrafisch", "Korrektur-Zeile", "4");
    ini->writeString("EtikettenGrafisch", "Anzahl horizontal", "3");
    auto d = dialog(Value("EtikettenGrafisch"), Value(false));
    ASSERT_TRUE(d);
    // The width shown is the fixed default of 105 although three labels are set; the definition
    // would divide the sheet and give 70.
    EXPECT_EQ(shownValues(*d, false), (std::vector<double>{3, 6, 105, 49.5, 0, 0, 0}));
    // The interface's decimal separator, as everywhere a number is shown.
    EXPECT_EQ(d->control(Dlg::kBreite)->textValue(), "105,00");
    EXPECT_EQ(d->control(Dlg::kHoehe)->textValue(), "49,50");
    EXPECT_EQ(d->control(104)->caption(), "Breite Etikett in mm");
    EXPECT_EQ(d->control(112)->caption(), "Abst. horizontal in mm");
    EXPECT_FALSE(d->control(Dlg::kPitch)->isEnabled());
    EXPECT_FALSE(d->control(Dlg::kKorrZeile)->isEnabled());
    EXPECT_EQ(
        run(*d,
            [&] {
                EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "etiketten-grafisch").empty());
                // A typed point or comma is the decimal point; a second one is refused.
                const std::pair<int, const char*> typed[] = {
                    {Dlg::kBreite, "12.5"}, {Dlg::kHoehe, "49,5"}, {Dlg::kVorschub, "1.2.5"}};
                // The text is typed key by key into a cleared edit, so that each character passes
                // the edit's own check, which setValue might not exercise.
                for (const auto& [id, text] : typed) {
                    auto* e = d->controlAs<gui::SingleLineEdit>(id);
                    e->lineEdit()->clear();
                    e->setFocus();
                    gui::test::typeText(e->lineEdit(), text);
                }
                EXPECT_EQ(d->control(Dlg::kBreite)->textValue(), "12,5");
                // The second point is dropped and the digit after it kept, so "1.2.5" becomes 1,25
                // and is stored as 125 below.
                EXPECT_EQ(d->control(Dlg::kVorschub)->textValue(), "1,25");
                click(*d, Dlg::kOk);
            }),
        1);
    EXPECT_EQ(stored("EtikettenGrafisch", "Breite"), "1250");
    EXPECT_EQ(stored("EtikettenGrafisch", "Hoehe"), "4950");
    EXPECT_EQ(stored("EtikettenGrafisch", "Vorschub"), "125");
    EXPECT_EQ(stored("EtikettenGrafisch", "Korrektur-Zeile"), "4");  // untouched
    // A key that was missing stays missing; the disabled edit's value is not written.
    EXPECT_EQ(stored("EtikettenGrafisch", "Pitch"), "<none>");
    // The way back: the stored 1250 is read as 12.5, the width that was typed.
    EXPECT_DOUBLE_EQ(definition(Value("EtikettenGrafisch"), Value())->nBreite, 12.5);
}

}  // namespace
}  // namespace kb::printing
