// The callers that create the array choice dialog by name, with the real dialog: the input
// dialog's value list and its yes/no choice, and the shell's table import and deletion of
// stored printer settings.
#include <filesystem>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ChoiceTestSupport.h"
#include "DataFolder.h"
#include "browse/ChoiceDialog.h"
#include "data/DataRegistration.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Controls.h"
#include "platform/os/Folders.h"
#include "support/RecordingServices.h"
#include "support/Structures.h"
#include "support/TempDir.h"
#include "ui/controls/LookupControl.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/framework/GeneralShellWindow.h"

namespace kb::browse {

using core::Value;

namespace {

// The shell with table descriptors.
class ChoiceShell : public ui::GeneralShellWindow {
    KB_OBJECT(ChoiceShell)
  public:
    // Appends one descriptor per name without clearing earlier ones, so the order of the names
    // here is the order in which the import's choice lists the tables. The text "Tabelle " + n
    // comes back in the entries, as in "Tabelle ARBAB [ARBAB]".
    void useTables(const std::vector<std::string>& names, const std::string& folder) {
        for (const std::string& n : names)
            mutableDbServers().push_back(
                std::make_shared<data::ServerInfo>(n, "Tabelle " + n, Value(), Value(folder)));
    }
};

}  // namespace

KB_DEFINE_CLASS(ChoiceShell, ui::GeneralShellWindow)

namespace {

// What the choice dialog showed when it opened, and the step that answers it.
struct Seen {
    // Everything in here is read before the answer acts, so it shows the preselection and never
    // the choice made later.
    std::string caption;
    std::vector<std::string> entries;
    // Counted from 1; 0 means that no entry is current.
    int current = 0;
    std::vector<int> selected;
    bool multi = false;
    // Counts the openings. Unlike the entries it is not reset, so a second opening under the same
    // ChoiceAnswer would raise it to 2.
    int shown = 0;
};

// Answers every CHOICEDIALOG that opens: records it, then runs the answer with it on screen.
class ChoiceAnswer {
  public:
    // The hook keeps a pointer to this object, which must therefore stay where it was built. Its
    // return value is the dialog's result after the answer has run, so the answer has to click a
    // button or double-click an entry to end the dialog with a result.
    explicit ChoiceAnswer(std::function<void(ChoiceDialog&)> answer)
        : hook_([this, answer](gui::ModalRequest& r) {
              auto* d = dynamic_cast<ChoiceDialog*>(r.window);
              EXPECT_NE(d, nullptr) << "an unexpected modal window: " << r.kind;
              // The failed expectation does not stop the lambda, so the null pointer has to be
              // caught here before it is used.
              if (!d) return 0;
              // The dialog is put on screen and its pending events are handled first, so that the
              // recorded state is the one a user would see.
              r.dialog->show();
              QApplication::processEvents();
              ++seen.shown;
              seen.caption = d->caption();
              seen.multi = d->multi();
              gui::ListBox* l = d->visibleList();
              // Without this a second opening would append its entries to those of the first.
              seen.entries.clear();
              for (int i = 1; i <= l->itemCount(); ++i) seen.entries.push_back(l->item(i));
              seen.current = choicelist::currentEntry(*l);
              seen.selected = choicelist::selectedEntries(*l);
              answer(*d);
              return d->result();
          }) {}
    // Declared before hook_, so it exists before the hook is installed and is destroyed only after
    // the hook is gone.
    Seen seen;

  private:
    kb::test::ScopedModalHook hook_;
};

// The cast is unchecked: pass push buttons only. Events queued by the click are handled before
// returning, so the caller can test the outcome at once.
void click(gui::Control* button) {
    static_cast<gui::PushButton*>(button)->button()->click();
    QApplication::processEvents();
}

// The classes are registered first because the lookup creates its choice dialog by name.
std::shared_ptr<ui::InputDialog> input(const Value& value) {
    test::registerChoiceTestClasses();
    return gui::makeWindow<ui::InputDialog>(nullptr, Value("Wert:"), value, Value(), Value(),
                                            Value(true));
}

// The cast to a reference throws std::bad_cast if the input control is no lookup control, which
// ends the test instead of going on with a null pointer.
void lookUp(ui::InputDialog& d) {
    dynamic_cast<ui::LookupSLE&>(*d.inputControl()).lookup();
}

TEST(ChoiceCallers, TheInputDialogsValueListUsesTheRealChoice) {
    kb::test::ScopedRecordingServices services;
    auto d = input(Value("R"));
    // Each pair is a shown text followed by the value it stands for. The input holds "R", which
    // matches the second pair, so the choice opens on entry 2, "Rom".
    d->send("LOOKUP", {Value::array({Value::array({Value("Berlin"), Value("B")}),
                                     Value::array({Value("Rom"), Value("R")})})});
    {
        // Each answer lives in its own block, so its hook is gone before the next one is
        // installed.
        ChoiceAnswer a([](ChoiceDialog& c) {
            c.grid()->setCurrentItemNo(1);
            click(c.okControl());
        });
        lookUp(*d);
        EXPECT_EQ(a.seen.shown, 1);
        EXPECT_EQ(a.seen.entries, (std::vector<std::string>{"Berlin", "Rom"}));
        EXPECT_EQ(a.seen.current, 2) << "the current value's pair";
        EXPECT_FALSE(a.seen.multi);
    }
    EXPECT_EQ(d->inputControl()->textValue(), "B") << "the chosen pair's value";

    // A value that is not in the list: no entry current, so OK beeps until one is chosen.
    d->inputControl()->setValue(Value("X"));
    {
        ChoiceAnswer a([&](ChoiceDialog& c) {
            // OK without a current entry leaves the result at 0 and beeps once; the same opening
            // then goes on to choose entry 2.
            click(c.okControl());
            EXPECT_EQ(c.result(), 0);
            EXPECT_EQ(services->beeps, 1);
            c.grid()->setCurrentItemNo(2);
            click(c.okControl());
        });
        lookUp(*d);
        // Still 0 although entry 2 was chosen, because the state was recorded before the answer
        // ran.
        EXPECT_EQ(a.seen.current, 0);
    }
    EXPECT_EQ(d->inputControl()->textValue(), "R");

    // Abbrechen changes nothing.
    {
        ChoiceAnswer a([](ChoiceDialog& c) {
            // Entry 1 stands for "B". Moving there first makes the test notice if Abbrechen took
            // over the current entry, as the value must stay "R".
            c.grid()->setCurrentItemNo(1);
            click(c.cancelControl());
        });
        lookUp(*d);
    }
    EXPECT_EQ(d->inputControl()->textValue(), "R");
}

TEST(ChoiceCallers, TheInputDialogsYesNoChoiceUsesTheRealChoice) {
    // No LOOKUP list is sent here: with a logical value the lookup offers "ja" and "nein" by
    // itself.
    auto d = input(Value(false));
    // Blanks and upper case must not matter: " NEIN " still finds "nein", entry 2.
    d->inputControl()->setTextValue(" NEIN ");
    {
        ChoiceAnswer a([](ChoiceDialog& c) {
            c.grid()->setCurrentItemNo(1);
            click(c.okControl());
        });
        lookUp(*d);
        EXPECT_EQ(a.seen.caption, "Auswählen");
        EXPECT_EQ(a.seen.entries, (std::vector<std::string>{"ja", "nein"}));
        EXPECT_EQ(a.seen.current, 2);
    }
    EXPECT_EQ(d->inputControl()->textValue(), "ja");
    // A double click confirms as well.
    {
        ChoiceAnswer a([](ChoiceDialog& c) {
            QListWidget* l = c.grid()->list();
            // Rows count from 0 here, so row 1 is entry 2, "nein".
            test::doubleClick(l, test::rowPoint(l, 1));
        });
        lookUp(*d);
        EXPECT_EQ(a.seen.current, 1);
    }
    EXPECT_EQ(d->inputControl()->textValue(), "nein");
    // OK turns the text "nein" back into the logical value that the dialog returns.
    d->okButton();
    EXPECT_EQ(d->input().asLogical(), false);
}

class ShellChoices : public ::testing::Test {
  protected:
    void SetUp() override {
        test::registerChoiceTestClasses();
        data::registerDataClasses();
        shell = gui::makeWindow<ChoiceShell>();
        shell->useTables({"ARBAB", "FIRMKAT", "POSPERS"}, folder.folder());
    }
    // Runs before the members are destroyed, so no table is still open when the data folder goes
    // away.
    void TearDown() override { dbserver::DbServer::workAreas().closeAll(); }

    // Opens the table afresh and walks it to the end, so the count comes from the table itself and
    // not from what the import reports.
    size_t firmKatRows() {
        dbserver::DbServer t(folder.file("FIRMKAT.DBF"), true, true);
        size_t n = 0;
        for (t.goTop(); !t.eof(); t.skip()) ++n;
        t.close();
        return n;
    }

    data::test::DataFolder folder{{"ARBAB", "FIRMKAT", "POSPERS"}};
    kb::test::TempDir out;
    kb::test::ScopedRecordingServices services;
    std::shared_ptr<ChoiceShell> shell;
};

TEST_F(ShellChoices, TheTableImportChoosesItsTargetInTheRealChoice) {
    // The second dot matters: only the part before the first one, "FIRMKAT", names a table, and
    // that table is proposed.
    const std::string source = out.file("FIRMKAT.OLD.DBF");
    ASSERT_TRUE(dbserver::DbServer::create(
        source, kb::test::structureOf(
                    {kb::test::row("FIRMKAT", "C", 4), kb::test::row("BESCHRD", "C", 60)})));
    {
        // The source is committed and closed before the import opens it.
        dbserver::DbServer s(source);
        EXPECT_TRUE(s.append());
        s.fieldPut(Value("FIRMKAT"), Value("CC"));
        s.fieldPut(Value("BESCHRD"), Value("neu"));
        EXPECT_TRUE(s.commit());
        s.close();
    }
    // Abbrechen: nothing is imported.
    {
        ChoiceAnswer a([](ChoiceDialog& c) { click(c.cancelControl()); });
        shell->importTabelle(std::vector<Value>{Value(source), Value(), Value("FIRMKAT")});
        // Shows that the choice did open; otherwise zero rows could also mean that the import gave
        // up before asking.
        EXPECT_EQ(a.seen.shown, 1);
    }
    EXPECT_EQ(firmKatRows(), 0u);
    // OK on the proposed table.
    {
        ChoiceAnswer a([](ChoiceDialog& c) { click(c.okControl()); });
        shell->importTabelle(std::vector<Value>{Value(source), Value(), Value("FIRMKAT")});
        EXPECT_EQ(a.seen.caption, "Ziel-Tabelle wählen");
        EXPECT_EQ(a.seen.entries,
                  (std::vector<std::string>{"Tabelle ARBAB [ARBAB]", "Tabelle FIRMKAT [FIRMKAT]",
                                            "Tabelle POSPERS [POSPERS]"}));
        EXPECT_EQ(a.seen.current, 2) << "the table named before the first dot";
    }
    // Exactly one row: the cancelled import before it added none.
    EXPECT_EQ(firmKatRows(), 1u);
    EXPECT_EQ(services->texts().back(), "1 Sätze importiert");
}

TEST_F(ShellChoices, TheStoredPrinterSettingsAreDeletedFromTheRealMultipleChoice) {
    kb::test::TempDir docs;
    // Both variables are set before the document path is asked for, so the files are created and
    // deleted below the temporary folder.
    kb::test::ScopedEnv home("HOME", docs.str());
    kb::test::ScopedEnv xdg("XDG_CONFIG_HOME", docs.str());
    const std::string dir = os::documentPath();
    kb::test::spit(dir + "a.prs", "a");
    kb::test::spit(dir + "B.PRS", "b");
    kb::test::spit(dir + "c.prs", "c");
    ChoiceAnswer a([&](ChoiceDialog& c) {
        // The preselection 1 selects nothing: OK beeps until the user has chosen.
        click(c.okControl());
        EXPECT_EQ(c.result(), 0);
        EXPECT_EQ(services->beeps, 1);
        gui::ListBox* l = c.visibleList();
        // Qt counts rows from 0, so rows 1 and 2 are "a.prs" and "c.prs"; row 0, "B.PRS", stays
        // unselected and must survive.
        l->list()->item(1)->setSelected(true);
        l->list()->item(2)->setSelected(true);
        click(c.okControl());
    });
    EXPECT_TRUE(shell->deleteVpeSettings().isNil());
    EXPECT_TRUE(a.seen.multi);
    EXPECT_EQ(a.seen.caption, "Löschen Drucker-Einstellungen");
    // Upper case sorts before lower case, which puts "B.PRS" ahead of "a.prs"; the suffix is
    // matched in either case.
    EXPECT_EQ(a.seen.entries, (std::vector<std::string>{"B.PRS", "a.prs", "c.prs"}));
    EXPECT_TRUE(a.seen.selected.empty());
    EXPECT_TRUE(std::filesystem::exists(dir + "B.PRS"));
    EXPECT_FALSE(std::filesystem::exists(dir + "a.prs"));
    EXPECT_FALSE(std::filesystem::exists(dir + "c.prs"));
}

}  // namespace
}  // namespace kb::browse
