// The layer's dialogs and the program's message boxes with the shipped Italian table: a picture
// of each (italian_dialogs_<name>.png) to look at for German left, and no text cut off.

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "DialogsTestSupport.h"
#include "files/IniFileSpec.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Application.h"
#include "platform/gui/Controls.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/gui/TextFit.h"
#include "ui/controls/DynamicTabControl.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/AskDialog.h"
#include "ui/dialogs/DynDialog.h"
#include "ui/dialogs/EasyStartDialog.h"
#include "ui/dialogs/InfoWin.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/PathSetupDialog.h"
#include "ui/dialogs/SelectDate.h"
#include "ui/dialogs/TextEditDialog.h"

namespace kb::ui::test {
namespace {

using core::Symbol;
using core::Value;

// The picture of the shown window and the check that its texts show whole.
void look(QWidget* w, const std::string& name) {
    // Lets pending layout and paint events run first, so that the picture and the text check see
    // the finished window.
    QApplication::processEvents();
    // An empty result means that no picture was saved. Both checks are non-fatal, so a failed
    // picture does not keep the texts from being checked.
    EXPECT_FALSE(gui::test::saveScreenshot(w, "italian_dialogs_" + name).empty()) << name;
    EXPECT_TRUE(kb::test::showsItsTextsWhole(w)) << name;
}

// A modal dialog shown through the hook, looked at and closed.
void lookModal(gui::DialogWindow& d, const std::string& name,
               const std::function<void()>& before = {}) {
    // Everything in the callback happens while the dialog is open. The optional step comes first,
    // so that it can still change what the picture shows, and endDialog(2) closes the dialog
    // without confirming anything.
    runDialog(d, [&] {
        if (before) before();
        look(d.widget(), name);
        d.endDialog(2);
    });
}

// Wraps the table's text for the constructors that take a Value. The German text is the fallback
// for an id the table does not have, so a missing translation shows up as German in the picture.
Value text(int id, const char* german) {
    return Value(core::resString(id, german));
}

// Each test gets its own recording services and Italian texts. The members are destroyed in
// reverse order, so the texts go before the services.
class ItalianDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs with the
        // German fallbacks when the table was not loaded.
        ASSERT_TRUE(italian.loaded());
        registerDialogTestClasses();
    }
    kb::test::ScopedRecordingServices services;
    kb::test::ShippedItalianTexts italian;
};

// The captions are read from the table while the dialogs are being created, which works because
// the fixture has loaded it by then.
TEST_F(ItalianDialogs, AskInputDynAndTextEdit) {
    auto ask =
        gui::makeWindow<AskDialog>(nullptr, text(1456, "Neues oder bestehendes Dokument zuweisen?"),
                                   text(1455, "neues Dokument"), text(1453, "bestehendes Dokument"),
                                   text(1454, "Dokument zuweisen"));
    lookModal(*ask, "ask");

    // The search of the text viewer and the filter of the choice lists.
    auto search = gui::makeWindow<InputDialog>(nullptr, text(5624, "zu suchender Text"),
                                               Value(std::string()));
    // The constructor takes only the prompt and the value, so the caption is set afterwards and
    // before the dialog is shown.
    search->setCaption(core::resString(5622, "Text suchen"));
    lookModal(*search, "input_search");
    auto filter = gui::makeWindow<InputDialog>(nullptr, text(5517, "Bitte Such-Wert eingeben:"),
                                               Value(std::string()), Value(std::string("@! ")));
    filter->setCaption(core::resString(5518, "Filter setzen"));
    lookModal(*filter, "input_filter");

    // The field names and contents are typed in Italian here and do not come from the table; only
    // the dialog's own texts do.
    auto dyn = gui::makeWindow<DynDialog>(nullptr);
    dyn->send("ADDFIELD", {Value("NAME"), Value("Nome"), Value(), Value(30), Value("Rossi")});
    dyn->send("ADDFIELD",
              {Value("COPIA"), Value("Con copia"), Value(), Value(), Value(true), Value("L")});
    // Both fields are added before setup(), and the dialog is shown after it.
    dyn->setup();
    lookModal(*dyn, "dyndialog");

    auto viewer =
        gui::makeWindow<TextEditDialog>(nullptr, Value("Testo\r\nin due righe"), Value(true));
    // A block that returns nil will do, since the test only looks at the viewer and selects
    // nothing.
    viewer->setSelectBlock(makeBlock([](core::Args) { return Value(); }));
    lookModal(*viewer, "textedit", [&] {
        // The new size is set once the viewer is open, and the events are processed so that its
        // controls have followed before the picture is taken.
        viewer->setSize({500, 300});
        QApplication::processEvents();
    });
}

TEST_F(ItalianDialogs, PathSetupSelectDateAndSaveFolder) {
    kb::test::TempDir dir;
    // The INI file lies in the temporary folder, so the test does not touch a real user's
    // settings.
    auto ini = std::make_shared<files::IniFileSpec>(dir.file("user.ini"));
    auto paths = gui::makeWindow<PathSetupDialog>(nullptr, ini);
    lookModal(*paths, "pathsetup");

    // A fixed date keeps the picture the same from one run to the next.
    auto date = gui::makeWindow<SelectDate>(nullptr, Value(), Value(),
                                            Value(core::Date::fromYmd(2011, 3, 15)));
    lookModal(*date, "selectdate");

    const Value args[] = {Value(), Value(dir.str())};
    // Created through the registry by its class name. The count given to Args must match the array
    // above it.
    core::ObjectPtr folder =
        core::ClassRegistry::instance().create("SAVEDIRDIALOG", core::Args(args, 2));
    ASSERT_NE(folder, nullptr);
    // The toolkit's own texts of the folder dialog come from its translations, which an
    // Italian start loads where they are installed.
    gui::loadToolkitTranslations("I");
    // Declared outside the hook because the dialog's title is read while the hook runs but
    // compared only after SHOW has returned.
    std::string title;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        title = r.dialog->windowTitle().toStdString();
        // The hook takes the place of the modal loop, so it has to show the dialog itself before
        // the picture and hide it afterwards; returning 0 counts as cancelled.
        r.dialog->show();
        look(r.dialog, "savedir");
        r.dialog->hide();
        return 0;
    });
    folder->send("SHOW");
    // Switches the toolkit's texts away from Italian again, so that later tests in the same
    // process do not inherit them.
    gui::loadToolkitTranslations("E");
    EXPECT_EQ(title, core::resString(5283, "Verzeichnis wählen"));
    // The comparison above would also pass if both sides fell back to German; this one proves that
    // the table has a translation.
    EXPECT_NE(title, "Verzeichnis wählen");
}

TEST_F(ItalianDialogs, AboutBoxInfoWinPagesAndEasyStart) {
    setAboutLinkAddresses(AboutLinkAddresses{});
    auto about = gui::makeWindow<AboutBox>(nullptr);
    // The addresses are replaced only while the box is being created and are reset before it is
    // shown.
    setAboutLinkAddresses(std::nullopt);
    lookModal(*about, "aboutbox");

    auto owner = gui::makeWindow<gui::DialogWindow>(
        nullptr, *gui::DialogTemplate::parse("DIALOG OWNER 0 0 400 300\n"), false);
    auto info = gui::makeWindow<InfoWin>(owner.get());
    auto* tabs = info->controlAs<DynamicTabControl>(108);
    ASSERT_NE(tabs, nullptr);
    runDialog(*info, [&] {
        // Only the selected page is visible, so each one has to be brought to the front for its
        // own picture and text check.
        for (const char* page :
             {"INFOWINTABSERVERS", "INFOWINTABOBJECTS", "INFOWINTABDLLS", "INFOWINTABVARIABLES"}) {
            tabs->selectTab(Symbol(page));
            look(info->widget(), std::string("infowin_") + page);
        }
        info->endDialog(0);
    });

    owner->show();
    std::vector<EasyStartEntry> entries;
    // Only the first element names std::pair; the type of the whole list is deduced from it, so it
    // has to stay on the first one.
    for (auto [id, german] : {std::pair{1292, "Sicherheits-Pläne"},
                              {1419, "Dokumente"},
                              {1184, "Personen"},
                              {1226, "Subunternehmen"},
                              {1048, "Arbeitsabschnitte"},
                              {1290, "Gefahren"},
                              {1194, "Programmende"}})
        entries.push_back({core::resString(id, german), Symbol("FILEEXIT")});
    auto start = openEasyStartDialog(owner.get(), entries);
    look(start->widget(), "easystart");
}

// The boxes of core: their buttons speak the table's language whatever the toolkit's
// translations are.
TEST_F(ItalianDialogs, MessageBoxesAnswerWithItalianButtons) {
    // The fixture's recording services would only note a message box. The real ones are installed
    // so that a QMessageBox opens, and the earlier ones are kept to be put back at the end.
    std::shared_ptr<core::Services> before =
        core::installServices(std::make_shared<gui::GuiServices>());
    std::vector<std::vector<std::string>> buttons;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            // The cast is unchecked; it holds because only message boxes are opened while this
            // hook is in place.
            auto* box = static_cast<QMessageBox*>(r.dialog);
            std::vector<std::string> texts;
            for (QAbstractButton* b : box->buttons())
                texts.push_back(b->text().remove('&').toStdString());
            buttons.push_back(texts);
            // The button texts were pushed before this, so size() numbers the pictures from 1 to 4
            // in the order of the calls below.
            box->show();
            look(box, "messagebox_" + std::to_string(buttons.size()));
            box->hide();
            return 0;
        });
        core::yesNoBox(nullptr, core::resString(1468, "Löschen Dokument"),
                       core::resString(1467,
                                       "Dokument wird an %1 Stellen verwendet - soll es "
                                       "wirklich gelöscht werden?"));
        core::errBox(Value(), text(5621, "Der gesuchte Text wurde nicht gefunden!"));
        core::msgBox(Value(), text(5622, "Text suchen"),
                     text(5621, "Der gesuchte Text wurde nicht gefunden!"), Value(true));
        core::retryCancelBox(nullptr, core::resString(5455, "Fehler"),
                             core::resString(5621, "Der gesuchte Text wurde nicht gefunden!"));
    }
    core::installServices(before);
    // Fatal, because the lines below index the list and need all four boxes to have come up.
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0], (std::vector<std::string>{"S\xC3\xAC", "No"}));
    EXPECT_EQ(buttons[1], std::vector<std::string>{"OK"});
    EXPECT_EQ(buttons[2], std::vector<std::string>{"OK"});
    EXPECT_EQ(buttons[3], (std::vector<std::string>{"Riprova", "Annulla"}));
}

}  // namespace
}  // namespace kb::ui::test
