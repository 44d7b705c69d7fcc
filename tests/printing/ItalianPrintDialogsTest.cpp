// The print dialogs with the shipped Italian table: each one shown once as its callers set it
// up, a picture to look at for German texts left, and no text cut off.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GuiTestSupport.h"
#include "PrinterDialogFixture.h"
#include "printing/EtikettenSetup.h"
#include "printing/PreviewDialog.h"
#include "printing/PrinterChoiceDialog.h"
#include "printing/VonBisDatumDialog.h"
#include "support/gui/TextFit.h"

namespace kb::printing {
namespace {

using core::Value;

// Works together with the fixture base, which supplies the ini object and run(). A test makes a
// dialog by its registered class name, sets it up through send(), and hands run() the checks to
// make while it is shown.
class ItalianPrintDialogs : public kb::test::PrinterDialogFixture {
  protected:
    // Goes through the class registry with a name and a list of Values. The result is null when
    // the created object is not a DialogWindow, which the loop below catches before it touches the
    // dialog.
    static std::shared_ptr<gui::DialogWindow> byName(const char* name,
                                                     std::initializer_list<Value> args) {
        // The copy gives the arguments a named home that lives until create() has returned.
        const std::vector<Value> a(args);
        return std::dynamic_pointer_cast<gui::DialogWindow>(
            core::ClassRegistry::instance().create(name, core::Args(a)));
    }
};

TEST_F(ItalianPrintDialogs, EachDialogSpeaksItalianAndShowsItsTextsWhole) {
    // Stays in scope for the whole test and must come before the first dialog is made. The
    // assertion stops the test early, since a run without the table would say nothing about the
    // Italian texts.
    const kb::test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    const Value iniObject{core::ObjectPtr(ini)};
    // One dialog with its screenshot name, which also labels failures. make is a function, so a
    // dialog comes into being only on its turn in the loop; setUp may be left empty.
    struct Case {
        const char* shot;
        std::function<std::shared_ptr<gui::DialogWindow>()> make;
        std::function<void(gui::DialogWindow&)> setUp;
    };
    const Case cases[] = {
        {"italian_printing_printer_setup", [] { return byName("PRINTERSETUPDIALOG2", {}); }, {}},
        {"italian_printing_printer_choice",
         [] {
             return byName("PRINTERCHOICEDIALOG", {Value(), Value("Stampa etichette"),
                                                   Value("Stampare le etichette?"), Value(3)});
         },
         {}},
        {"italian_printing_printer_choice_options",
         [] {
             return byName("PRINTERCHOICEDIALOG",
                           {Value(), Value("Stampa"), Value("Stampare l'elenco?"), Value()});
         },
         [](gui::DialogWindow& d) {
             // The optional texts are sent before the dialog is shown, so the search for clipped
             // texts covers them as well.
             d.send("CHOICETEXT", {Value("Cantiere")});
             d.send("OPTIONTEXT", {Value("con intestazione")});
             d.send("OPTION3TEXT", {Value("ordinato")});
             d.send("FILLUSING", {Value::array({Value("12"), Value("14")})});
         }},
        {"italian_printing_date_range", [] { return byName("VONBISDATUMDIALOG", {}); },
         [](gui::DialogWindow& d) { d.send("OPTIONTEXT", {Value("con totali")}); }},
        {"italian_printing_date_range_print", [] { return byName("VONBISDATUMDRUCKDIALOG", {}); },
         [](gui::DialogWindow& d) {
             d.send("OPTIONTEXT", {Value("con totali")});
             d.send("VIEWENABLE", {Value(true)});
             // The export is switched on by a direct C++ call, hence the cast to the concrete
             // class; with another type the dialog is still shown, just without this step.
             if (auto* p = dynamic_cast<VonBisDatumDruckDialog*>(&d)) p->enableExport();
         }},
        {"italian_printing_labels_text",
         [&] {
             return byName("ETIKETTENSETUPDIALOG",
                           {Value(), iniObject, Value("Etiketten"), Value(true)});
         },
         {}},
        {"italian_printing_labels_graphic",
         [&] {
             return byName("ETIKETTENSETUPDIALOG",
                           {Value(), iniObject, Value("EtikettenGrafisch"), Value(false)});
         },
         {}},
        {"italian_printing_text_preview",
         [] { return PreviewDialog::make(nullptr, Value("riga uno\r\nriga due\r\n")); },
         {}},
    };
    for (const Case& c : cases) {
        auto d = c.make();
        ASSERT_TRUE(d) << c.shot;
        // Calling an empty std::function would throw, and several cases have no setup.
        if (c.setUp) c.setUp(*d);
        std::vector<std::string> clipped;
        // Picture and measurement are taken while the dialog is up; CANCELBUTTON comes last
        // because it ends the dialog. The result is kept outside the lambda and judged after run()
        // returns.
        run(*d, [&] {
            EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), c.shot).empty());
            clipped = kb::test::clippedTexts(d->widget());
            d->send("CANCELBUTTON");
        });
        EXPECT_TRUE(clipped.empty()) << c.shot << ": " << ::testing::PrintToString(clipped);
    }
}

}  // namespace
}  // namespace kb::printing
