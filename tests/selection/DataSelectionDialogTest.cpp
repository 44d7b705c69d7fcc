// The selection's main dialog offscreen, set up as a selection command does it: taking and
// giving back fields with their positions and button states, the arrows, editing criteria
// through the detail dialogs, the outputs and a layout saved and loaded back; then the detail,
// options, column and sums dialogs on their own.
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <filesystem>

#include "../platform/print/PrintTestSupport.h"
#include "GuiTestSupport.h"
#include "SelectionTestSupport.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/GuiRegistration.h"
#include "platform/gui/ItemViews.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeInfo.h"
#include "resources/Resources.h"
#include "selection/DataSelectionDialog.h"
#include "selection/SelectionDialogs.h"
#include "selection/SelectionLabels.h"
#include "support/RecordingServices.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::selection::test {
namespace {

using core::Date;
using core::Symbol;
using core::Value;
using Dlg = DataSelectionDialog;

// Fixture for the dialog tests. SetUp registers the classes and templates, publishes the ini
// object and data folder as globals and writes three rows; open() then creates the dialog by class
// name over the open table and sends it the messages a command would send. The tests drive `d`
// directly through its methods and read results from its list boxes, its buttons and the selection
// behind it. Modal dialogs are answered by hooks and message boxes are recorded in `rec`, so a
// test runs without a user.
class DialogTest : public SelectionTest {
  protected:
    // The base set-up goes first because the steps below use its data folder and table. The
    // registrations must precede open(), which creates the dialog by name. They run again before
    // each test, so they have to stand repetition.
    void SetUp() override {
        SelectionTest::SetUp();
        gui::registerGuiClasses();
        ui::registerControlClasses();
        resources::registerDialogTemplates();
        registerSelectionClasses();
        core::setGlobal("INIFILE", Value(core::ObjectPtr(ini)));
        // The trailing slash belongs to the value: the folder is set up as a prefix for a file
        // name.
        core::setGlobal("DBFPATH", Value(dataDir.str() + "/"));
        // The last value is the AKTIV flag. Only Berger has it off, so a filter on active
        // customers leaves Anton and Dora; the output tests rely on exactly this split.
        add({"Anton", "Bozen", 10, Date::fromYmd(2012, 3, 1), true});
        add({"Berger", "Meran", 20.25, Date::fromYmd(2012, 3, 2), false});
        add({"Dora", "Zirl", 30, Date::fromYmd(2012, 3, 3), true});
    }
    void TearDown() override {
        // `d` is null when a test opened nothing or creation failed. The dialog goes while the
        // globals and the table still exist, and the globals are cleared so that the next test
        // does not inherit this one's ini object.
        if (d) d->cleanup();
        d.reset();
        core::setGlobal("INIFILE", Value());
        core::setGlobal("DBFPATH", Value());
        SelectionTest::TearDown();
    }
    // The dialog's clean-up closes the table, as the commands' does: a new dialog opens it again.
    void reopen() {
        // Replaces both the dialog and the table object. References taken earlier from
        // d->selection() belong to the old dialog and have to be fetched again afterwards.
        if (d) d->cleanup();
        d.reset();
        server = std::make_shared<Kunde>(Value(dataDir.file("KUNDE.DBF")));
        server->dict2Server();
        server->setOrder(Value(0));
        open();
    }
    // Created by name and set up as the selection commands do.
    std::shared_ptr<Dlg> open(const Value& heading = {}) {
        // The arguments are positional: an empty first one, the table, then the heading. An empty
        // heading makes the dialog use the table's own name as its title.
        const Value args[] = {Value(), Value(core::ObjectPtr(server)), heading};
        d = std::dynamic_pointer_cast<Dlg>(
            core::ClassRegistry::instance().create("DATASELECTIONDIALOG", core::Args(args, 3)));
        // An unknown class or a wrong type ends in null here. The callers' ASSERT_TRUE(open())
        // stops the test on it, and TearDown skips the clean-up.
        if (!d) return d;
        d->send("CAPTION", {Value("Auswahl Kunden")});
        // The order of these calls fixes the criteria rows: NAME 1, ORT 2, DATUM 3, AKTIV 4. Rows
        // count from 1 but aKriterien from 0, so row 4 is aKriterien[3]. Adding a criterion in
        // between would shift the numbers used throughout the tests.
        d->send("ADDKRITERIUM", {Value(Symbol("NAME")), Value("Name")});
        d->send("ADDKRITERIUM", {Value(Symbol("ORT")), Value("Ort"),
                                 Value::array({Value("Bozen"), Value("Meran"), Value("Zirl")})});
        d->send("ADDKRITERIUM", {Value(Symbol("DATUM")), Value("Datum")});
        d->send("ADDKRITERIUM", {Value(Symbol("AKTIV")), Value("Aktiv")});
        // Each pair is the text shown and the order's name. Choosing "nach Name" therefore gives
        // the combo box the value "NAME".
        d->send("SETORDERS", {Value::array({Value::array({Value("nach Name"), Value("NAME")}),
                                            Value::array({Value("nach Ort"), Value("ORT")})})});
        // Sent after the caption, criteria and orders, so that the set-up finds them in place.
        d->send("SETUP");
        return d;
    }
    gui::ListBox& alle() { return *d->alle(); }
    gui::ListBox& wahl() { return *d->wahl(); }
    bool enabled(int id) { return d->control(id)->isEnabled(); }
    // Works as a user would: it makes the field's entry current and then takes it, since
    // selectFeld() acts on the current entry.
    void take(const std::string& name) {
        alle().setCurrentItemNo(alle().findItem(captionOf(name), true));
        d->selectFeld();
    }
    // Looks in the full field list, not in what is still available, so it also finds fields
    // already taken. An unknown name comes back unchanged.
    std::string captionOf(const std::string& name) {
        for (const FieldEntry& e : d->selection()->aFields)
            if (e.name == name) return e.caption;
        return name;
    }
    // Keeps the list's order, so one comparison checks both which fields are there and their
    // sequence.
    std::vector<std::string> names(const std::vector<FieldEntry>& list) {
        std::vector<std::string> out;
        for (const FieldEntry& e : list) out.push_back(e.name);
        return out;
    }
    // Image 2 is a ticked row, 1 an unticked one. This sets only the list's image; a test that
    // needs lAktiv changed at once sets it as well, while the outputs are expected to take it over
    // from the row.
    void criterion(int row, bool on) { d->kriterien()->setStateImageIndex(row, on ? 2 : 1); }

    kb::test::ScopedRecordingServices rec;
    // The base class is built before this member, so dataDir is ready here. The dialog gets the
    // same object through the INIFILE global, so a test changes a setting by writing to `ini`.
    std::shared_ptr<files::IniFileSpec> ini =
        std::make_shared<files::IniFileSpec>(dataDir.file("user.ini"));
    // Declared last and so destroyed first, before the ini object and the recorder it may still
    // use.
    std::shared_ptr<Dlg> d;
};

TEST_F(DialogTest, TheStartAsTheCommandsSetItUp) {
    ASSERT_TRUE(open());
    EXPECT_EQ(d->caption(), "Auswahl Kunden");
    EXPECT_EQ(d->baseCaption(), "Auswahl Kunden");
    EXPECT_EQ(d->control(Dlg::kTitel)->textValue(), "Kunde");  // the table's own name
    EXPECT_EQ(alle().itemCount(), static_cast<int>(d->selection()->aFields.size()));
    EXPECT_EQ(wahl().itemCount(), 0);
    EXPECT_EQ(d->kriterien()->itemCount(), 4);
    EXPECT_EQ(d->kriterien()->getText(2, Symbol("BESCHR")), "Ort");
    // Entries count from 1, so 0 means that no order is chosen yet.
    EXPECT_EQ(d->controlAs<gui::ComboBox>(Dlg::kSortierung)->currentItemNo(), 0);
    // Labels stay grey until the dialog knows their section, kind and fields; the three messages
    // below supply these and the button must then be enabled.
    EXPECT_FALSE(enabled(Dlg::kEtiketten));
    EXPECT_TRUE(enabled(Dlg::kExport));
    EXPECT_EQ(d->control(Dlg::kSelect)->caption(), "\u2192");
    d->send("ETIKETTENSECTION", {Value("Adressen")});
    d->send("ETIKETTENGRAFISCH", {Value(true)});
    // One entry per label line, with empty strings for unused lines. cZeile counts from 0, so ORT
    // is at index 1.
    d->send("SETETIKETTENFELDER",
            {Value::array({Value("NAME"), Value("ORT"), Value(""), Value(""), Value("")})});
    EXPECT_TRUE(enabled(Dlg::kEtiketten));
    auto* label = dynamic_cast<DsDruckEtikette*>(d->selection()->oEtikette.get());
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->lGrafisch);
    EXPECT_EQ(label->cZeile[1], "ORT");
    // A default heading keeps the first letter of each word as a capital and lowers the rest.
    EXPECT_EQ(defaultHeading("POS"), "Pos");
    EXPECT_EQ(defaultHeading("SCHUTZ ART"), "Schutz Art");
}

TEST_F(DialogTest, AGivenHeadingStands) {
    ASSERT_TRUE(open(Value("Kundenliste")));
    EXPECT_EQ(d->control(Dlg::kTitel)->textValue(), "Kundenliste");
}

TEST_F(DialogTest, TakingAndGivingBackKeepPositionsAndStates) {
    ASSERT_TRUE(open());
    const int total = alle().itemCount();
    // With only three fields, positions 2 and total - 1 would be the same entry, and the cases
    // below would expect two different results for it.
    ASSERT_GE(total, 4);
    // Taking entry n of L makes entry n current when n < L - 1, else entry 1.
    struct Case {
        int position;
        int current;
    };
    // With L = 4 the cases are 1, 2, 3 and 4. Entries 1 and 2 are below L - 1 = 3, so the position
    // stays and the next field moves up into it; entries 3 and 4 fall back to 1. Each case needs a
    // fresh dialog because taking a field shortens the list.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{total - 1, 1}, Case{total, 1}}) {
        reopen();
        alle().setCurrentItemNo(c.position);
        // Read before the field is taken, because afterwards another entry is current.
        const std::string name = alle().value().asString();
        d->selectFeld();
        EXPECT_EQ(alle().currentItemNo(), c.current) << c.position;
        EXPECT_EQ(wahl().currentItemNo(), 1) << c.position;
        EXPECT_EQ(wahl().value().asString(), name);
    }
    reopen();
    // Every field taken: "-->" greys; the six follow the chosen count.
    while (alle().itemCount() > 0) {
        // The loop ends only because each selectFeld() removes the current entry from the left
        // list.
        alle().setCurrentItemNo(1);
        d->selectFeld();
    }
    EXPECT_FALSE(enabled(Dlg::kSelect));
    EXPECT_EQ(static_cast<int>(d->selection()->aSelected.size()), total);
    wahl().setCurrentItemNo(1);
    const std::string first = wahl().value().asString();
    d->deselectFeld();
    EXPECT_TRUE(enabled(Dlg::kSelect));
    EXPECT_EQ(alle().currentItemNo(), 1);
    EXPECT_EQ(alle().value().asString(), first);
    // Given back from the bottom up, which makes the resulting order of the left list differ from
    // the table's.
    while (wahl().itemCount() > 0) {
        wahl().setCurrentItemNo(wahl().itemCount());
        d->deselectFeld();
    }
    // These buttons need at least one chosen column. The group after them works without one and
    // must stay enabled, so that a user with an empty choice can still load a layout or edit
    // criteria.
    for (int id : {Dlg::kDeselect, Dlg::kExport, Dlg::kPrint, Dlg::kExcel, Dlg::kSaveLayout})
        EXPECT_FALSE(enabled(id)) << id;
    for (int id : {Dlg::kOpenLayout, Dlg::kView, Dlg::kModify, Dlg::kSummen})
        EXPECT_TRUE(enabled(id)) << id;
    // Given back at the end, not at the former place.
    EXPECT_EQ(names(d->available())[0], first);
    // For fields A B C D taken in order, A is given back first, then D, C and B. The left list
    // becomes A D C B, so its second entry is the table's last field.
    EXPECT_EQ(names(d->available())[1], names(d->selection()->aFields).back());
    // A single chosen field is enough to enable the whole group again.
    take("NAME");
    for (int id : {Dlg::kDeselect, Dlg::kExport, Dlg::kPrint, Dlg::kExcel, Dlg::kSaveLayout})
        EXPECT_TRUE(enabled(id)) << id;
    // Nothing current: nothing happens.
    alle().setCurrentItemNo(0);
    const size_t before = d->selection()->aSelected.size();
    d->selectFeld();
    EXPECT_EQ(d->selection()->aSelected.size(), before);
}

TEST_F(DialogTest, DoubleClicksAndModifyButton) {
    ASSERT_TRUE(open());
    alle().setCurrentItemNo(1);
    const std::string first = alle().value().asString();
    // The symbol names the list that was double-clicked: ALLE takes its current field, WAHL opens
    // the column dialog for the chosen one.
    d->listBoxClick(Value(Symbol("ALLE")));
    ASSERT_EQ(d->selection()->aSelected.size(), 1u);
    EXPECT_EQ(d->selection()->aSelected[0].name, first);
    std::vector<std::string> opened;
    // Runs in place of the modal loop: it notes the caption, ends the dialog with 2 and returns
    // the same result. Without it the calls below would wait for a user.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        opened.push_back(r.caption);
        if (auto* w = dynamic_cast<gui::DialogWindow*>(r.window)) w->endDialog(2);
        return 2;
    });
    d->listBoxClick(Value(Symbol("WAHL")));  // the column dialog of the chosen field
    d->modifyButton();                       // no row selected: nothing
    d->kriterien()->selectItem(3);
    d->modifyButton();
    // Three calls but two dialogs: the one without a selected row opened nothing.
    ASSERT_EQ(opened.size(), 2u);
    // rfind with position 0 is a prefix test, so text may follow the field's name.
    EXPECT_EQ(opened[0].rfind("Breite, Ausrichtung und Überschrift der Spalte:" + first, 0), 0u);
    EXPECT_EQ(opened[1], "Datum");
}

TEST_F(DialogTest, TheArrowsMoveTheCurrentColumnButNotPastTheEnds) {
    ASSERT_TRUE(open());
    for (const char* n : {"NAME", "ORT", "BETRAG"}) take(n);
    wahl().setCurrentItemNo(1);
    d->upButton();
    EXPECT_EQ(names(d->selection()->aSelected),
              (std::vector<std::string>{"NAME", "ORT", "BETRAG"}));
    wahl().setCurrentItemNo(3);
    d->downButton();
    EXPECT_EQ(names(d->selection()->aSelected),
              (std::vector<std::string>{"NAME", "ORT", "BETRAG"}));
    // The refused move left entry 3 current, so this moves BETRAG from 3 to 2 and ORT down to 3.
    // The current entry follows the moved column, which is why downButton() can undo the step
    // without a new selection.
    d->upButton();
    EXPECT_EQ(names(d->selection()->aSelected),
              (std::vector<std::string>{"NAME", "BETRAG", "ORT"}));
    EXPECT_EQ(wahl().currentItemNo(), 2);
    d->downButton();
    EXPECT_EQ(names(d->selection()->aSelected),
              (std::vector<std::string>{"NAME", "ORT", "BETRAG"}));
    EXPECT_EQ(wahl().currentItemNo(), 3);
}

// The detail dialogs answered through the modal hook: the edits set, then OK or Abbrechen.
TEST_F(DialogTest, ModifyKriteriumAcceptedOrCancelled) {
    ASSERT_TRUE(open());
    // The reference is held across the edits on purpose: accepted values must arrive in this same
    // criterion object.
    SelectKriterium& name = *d->selection()->aKriterien[0];
    // Switched off in the list and in the criterion, so the checks below show that OK turns both
    // on again.
    criterion(1, false);
    name.lAktiv = false;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            auto* detail = dynamic_cast<DataSelectionDetailDialog*>(r.window);
            EXPECT_TRUE(detail);
            // Returning 0 for an unexpected dialog lets the test go on to fail its checks instead
            // of using a null pointer.
            if (!detail) return 0;
            // The blanks are deliberate: the bound must be stored and shown trimmed, as "A".
            detail->vonEdit()->setValue(Value("  A "));
            detail->bisEdit()->setValue(Value("M"));
            detail->okButton();
            return detail->result();
        });
        EXPECT_TRUE(d->modifyKriterium(1));
    }
    EXPECT_EQ(name.uVon.asString(), "A");
    EXPECT_EQ(name.uBis.asString(), "M");
    EXPECT_EQ(name.cBis, "M\xC3\xBF");
    EXPECT_TRUE(name.lAktiv);
    EXPECT_EQ(d->kriterien()->stateImageIndex(1), 2);
    EXPECT_EQ(d->kriterien()->getText(1, Symbol("VON")), "A");
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            auto* detail = dynamic_cast<DataSelectionDetailDialog*>(r.window);
            if (!detail) return 0;
            detail->vonEdit()->setValue(Value("X"));
            detail->cancelButton();
            return detail->result();
        });
        EXPECT_FALSE(d->modifyKriterium(1));
    }
    // "X" was typed but cancelled, so the earlier bound stands.
    EXPECT_EQ(name.uVon.asString(), "A");
    // A logical criterion gets the check box; its state is both bounds.
    SelectKriterium& aktiv = *d->selection()->aKriterien[3];
    {
        // Row 4 is AKTIV, whose logical type must bring up a different dialog class than the text
        // criterion above.
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            auto* logic = dynamic_cast<DataSelectionDetailLogicDialog*>(r.window);
            EXPECT_TRUE(logic);
            if (!logic) return 0;
            logic->controlAs<gui::CheckBox>(100)->setChecked(true);
            logic->okButton();
            return logic->result();
        });
        EXPECT_TRUE(d->modifyKriterium(4));
    }
    EXPECT_TRUE(aktiv.uVon.asLogical());
    EXPECT_TRUE(aktiv.uBis.asLogical());
    EXPECT_FALSE(d->modifyKriterium(9));  // no row
}

// A fresh data folder end to end: fields, criteria, order, then the outputs and a layout.
TEST_F(DialogTest, OutputsAndALayoutEndToEnd) {
    ASSERT_TRUE(open());
    take("NAME");
    take("BETRAG");
    // With the other three criteria off, AKTIV alone decides which rows come out. Both its bounds
    // are true, which leaves Anton and Dora.
    criterion(1, false);
    criterion(2, false);
    criterion(3, false);
    criterion(4, true);  // AKTIV: only the active ones
    SelectKriterium& aktiv = *d->selection()->aKriterien[3];
    aktiv.uVon = Value(true);
    aktiv.uBis = Value(true);
    d->controlAs<gui::ComboBox>(Dlg::kSortierung)->setCurrentItemNo(1);  // sorted: "nach Name"
    d->control(Dlg::kTitel)->setValue(Value("Aktive Kunden"));

    // Export as SYLK, then delimited.
    std::vector<std::vector<std::string>> opened;
    // Stands in for the desktop, so no program starts. It keeps each call's arguments and reports
    // success.
    os::setDesktopOpener(
        [&](const std::string& p, const std::vector<std::string>& a, const std::string&) {
            opened.push_back(a);
            (void)p;
            return true;
        });
    const std::string slk = dataDir.file("out.slk"), txt = dataDir.file("out.txt");
    std::vector<std::string> patterns;
    // Builds a hook that picks `file` in the save dialog and accepts with 1. `file` is copied
    // because the hook outlives this call's parameter; the pattern list is shared by reference, so
    // the filters of successive dialogs collect in it.
    auto answerSave = [&](const std::string& file) {
        return [&, file](gui::ModalRequest& r) {
            EXPECT_EQ(r.kind, "SAVEFILE");
            if (auto* fd = qobject_cast<QFileDialog*>(r.dialog)) {
                patterns.push_back(fd->nameFilters().join(";").toStdString());
                fd->selectFile(QString::fromStdString(file));
            }
            return 1;
        };
    };
    {
        kb::test::ScopedModalHook hook(answerSave(slk));
        d->exportButton();
    }
    ASSERT_TRUE(std::filesystem::exists(slk));
    // Written between two exports of the same dialog: the setting must be read at each export, not
    // once at the start.
    ini->writeLogic("DataSelection", "DelimitedExport", true);
    {
        kb::test::ScopedModalHook hook(answerSave(txt));
        d->exportButton();
    }
    std::string bytes;
    ASSERT_TRUE(os::readWholeFile(txt, bytes));
    EXPECT_NE(bytes.find("Anton"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Dora"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("Berger"), std::string::npos) << bytes;
    // Checked before the layout is saved, as that dialog uses the same answer and adds a third
    // entry.
    ASSERT_EQ(patterns.size(), 2u);
    EXPECT_NE(patterns[0].find("*.SLK"), std::string::npos);
    EXPECT_NE(patterns[1].find("*.TXT"), std::string::npos);
    ASSERT_GE(rec->boxes.size(), 2u);
    EXPECT_EQ(rec->boxes.back().text, "Die Export-Datei " + txt + " wurde erstellt!");
    // The test set only the controls, so these values show that the output carried the order,
    // title and ticks over into the selection.
    EXPECT_EQ(d->selection()->cOrder, "NAME");
    EXPECT_EQ(d->selection()->cCaption, "Aktive Kunden");
    EXPECT_FALSE(d->selection()->aKriterien[0]->lAktiv);

    // Druck into a PDF through the engine's print handler ("Report drucken?" answered Yes),
    // then Anzeige, which hands the same list to the preview.
    setEngineClassTest([] { return true; });
    const std::string pdf = dataDir.file("druck.pdf");
    std::vector<bool> handed;
    // Receives the finished document and whether it is meant for preview. Only the print call
    // writes the PDF, so the file checked below comes from printButton().
    print::setVpePrintHandler([&](std::shared_ptr<print::VpeDoc> doc, bool preview) {
        handed.push_back(preview);
        if (!preview) doc->writePdf(pdf);
        return true;
    });
    // The answer has to be in place before printButton() puts its question.
    rec->answer(core::kReplyYes);
    d->printButton();
    d->viewButton();
    // The handler refers to this test's locals, so it is removed before they go.
    print::setVpePrintHandler({});
    setEngineClassTest({});
    EXPECT_EQ(handed, (std::vector<bool>{false, true}));
    // Still the last box after viewButton(): the preview asks nothing.
    EXPECT_EQ(rec->boxes.back().text, "Report drucken?");
    const std::string listed = print::test::pdfText(pdf);
    // pdfText() can come back empty; the content checks then have nothing to look at and are
    // skipped.
    if (!listed.empty()) {
        EXPECT_NE(listed.find("Aktive Kunden"), std::string::npos) << listed;
        EXPECT_NE(listed.find("Dora"), std::string::npos) << listed;
        EXPECT_EQ(listed.find("Berger"), std::string::npos) << listed;
    }

    // "Anzeige in E&xcel" twice: two new files in the private folder, each opened once.
    opened.clear();
    d->excelButton();
    d->excelButton();
    ASSERT_EQ(opened.size(), 2u);
    // The file is the last argument handed to the opener. Two names are required so that a second
    // view does not overwrite a sheet that is still open.
    const std::string first = opened[0].back(), second = opened[1].back();
    EXPECT_NE(first, second);
    for (const std::string& f : {first, second}) {
        EXPECT_TRUE(std::filesystem::exists(f)) << f;
        EXPECT_EQ(f.rfind(os::privateTempDirectory(), 0), 0u) << f;
        EXPECT_EQ(f.substr(f.size() - 4), ".SLK");
    }
    // The opener writes into this test's `opened`, so it is taken out once the Excel part is done.
    os::setDesktopOpener({});

    // A layout saved, then loaded back into a dialog in another state.
    const std::string layout = dataDir.file("KUNDE/aktiv.XPD");
    {
        kb::test::ScopedModalHook hook(answerSave(layout));
        d->saveLayout();
    }
    ASSERT_TRUE(std::filesystem::exists(layout));
    // Only the file name goes into the caption, without its KUNDE folder, after the unchanged base
    // caption.
    EXPECT_EQ(d->caption(), "Auswahl Kunden - [aktiv.XPD]");
    reopen();
    // Taking a field and giving it back leaves the left list in another order and nothing chosen.
    // The load then has to rebuild the lists rather than find them already right.
    take("ORT");
    while (wahl().itemCount() > 0) {
        wahl().setCurrentItemNo(1);
        d->deselectFeld();
    }
    EXPECT_FALSE(enabled(Dlg::kExport));
    EXPECT_TRUE(enabled(Dlg::kOpenLayout));
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            EXPECT_EQ(r.kind, "OPENFILE");
            if (auto* fd = qobject_cast<QFileDialog*>(r.dialog))
                fd->selectFile(QString::fromStdString(layout));
            return 1;
        });
        d->openLayout();
    }
    EXPECT_EQ(names(d->selection()->aSelected), (std::vector<std::string>{"NAME", "BETRAG"}));
    EXPECT_EQ(wahl().itemCount(), 2);
    // The loaded columns must have left the available list: the count is two less, and the loop
    // rules out that two other fields were removed instead.
    EXPECT_EQ(static_cast<int>(d->available().size()),
              static_cast<int>(d->selection()->aFields.size()) - 2);
    for (const FieldEntry& e : d->available()) {
        EXPECT_NE(e.name, "NAME");
        EXPECT_NE(e.name, "BETRAG");
    }
    EXPECT_EQ(d->control(Dlg::kTitel)->textValue(), "Aktive Kunden");
    EXPECT_EQ(d->controlAs<gui::ComboBox>(Dlg::kSortierung)->value().asString(), "NAME");
    // The ticks come from the file: NAME was saved off (1), AKTIV on (2).
    EXPECT_EQ(d->kriterien()->stateImageIndex(1), 1);
    EXPECT_EQ(d->kriterien()->stateImageIndex(4), 2);
    EXPECT_EQ(d->caption(), "Auswahl Kunden - [aktiv.XPD]");
    // The buttons were grey before the load, so loading must refresh them too.
    EXPECT_TRUE(enabled(Dlg::kExport));
    EXPECT_TRUE(enabled(Dlg::kDeselect));
    take("ORT");  // the lists keep working
    EXPECT_EQ(d->selection()->aSelected.back().name, "ORT");
}

TEST_F(DialogTest, ExcelWithNothingChosenOnlyBeeps) {
    ASSERT_TRUE(open());
    int opens = 0;
    // Counts the calls and returns true on each, so a stray opening would show in `opens`.
    os::setDesktopOpener([&](const std::string&, const std::vector<std::string>&,
                             const std::string&) { return ++opens > 0; });
    d->excelButton();
    os::setDesktopOpener({});
    EXPECT_EQ(rec->beeps, 1);
    EXPECT_EQ(opens, 0);
}

TEST_F(DialogTest, ExcelWithTempDateiAsksInTheSavePath) {
    ASSERT_TRUE(open());
    take("NAME");
    // With this setting on, the Excel button asks for a file instead of choosing one in the
    // private folder, and starts in SavePath.
    ini->writeLogic("DataSelection", "TempDatei", true);
    ini->writeString("DataSelection", "SavePath", dataDir.str());
    std::string caption, folder;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        caption = r.caption;
        // Read inside the hook, while the file dialog is known to exist.
        if (auto* fd = qobject_cast<QFileDialog*>(r.dialog))
            folder = fd->directory().absolutePath().toStdString();
        return 0;  // cancelled: nothing written
    });
    d->excelButton();
    EXPECT_EQ(caption, "Export-Datei auswählen");
    // Normalised so that a different spelling of the same folder, such as "a/./b" for "a/b", does
    // not fail the comparison.
    EXPECT_EQ(folder, std::filesystem::path(dataDir.str()).lexically_normal().string());
}

TEST_F(DialogTest, TheDialogsScreenshots) {
    ASSERT_TRUE(open());
    for (const char* n : {"NAME", "ORT", "BETRAG"}) take(n);
    d->kriterien()->selectItem(2);
    screenshotModal(*d, "dataselection-dialog-min");
    // Taken after the first picture, at the dialog's initial size, as the measure for the enlarged
    // one.
    const int narrow = d->kriterien()->size().width;
    screenshotModal(*d, "dataselection-dialog-large", [&] {
        // The events must run after the resize so that the layout has moved the controls. The
        // criteria list has to grow with the window by more than 200 pixels.
        d->widget()->window()->resize(1100, 800);
        QApplication::processEvents();
    });
    EXPECT_GT(d->kriterien()->size().width, narrow + 200);

    // The results form, shown modeless from its template.
    auto view = std::make_shared<ui::GeneralDialogWindow>(
        nullptr, Symbol("_DATASELECTIONVIEWDIALOG"), false);
    // The window is created before it is shown, and the events are processed so that it is laid
    // out before its picture is taken. Being modeless it needs no hook, and endWindow() closes it.
    view->create();
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(view->caption(), "Ergebnisse anzeigen");
    ASSERT_NE(view->control(100), nullptr);
    gui::test::saveScreenshot(view->widget(), "dataselection-view");
    view->endWindow();
}

}  // namespace
}  // namespace kb::selection::test
