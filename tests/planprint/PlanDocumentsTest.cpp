// The plan's documents page and the plan window's document commands on the plan fixture: the
// page's layout, guards, keys and column widths, the search through the page, printing the
// documents (an lp stand-in), their list as PDF, the merge into one PDF and dropped files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>

#include <filesystem>
#include <functional>

#include "GuiTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "appstate/RuntimeLibraries.h"
#include "browse/LvChoiceDialog.h"
#include "browse/StdBrowser.h"
#include "data/DataRegistration.h"
#include "data/DocumentTables.h"
#include "data/PlanTables.h"
#include "documents/DocumentRegistration.h"
#include "documents/DokumenteLV.h"
#include "documents/PlanDocumentDialogs.h"
#include "documents/RecordLockHolder.h"
#include "files/IniFileSpec.h"
#include "plan/PlanRegistration.h"
#include "plan/PosEdit.h"
#include "planprint/PosDokumente.h"
#include "planprint/PosPrint.h"
#include "platform/core/Services.h"
#include "platform/grid/GridRegistration.h"
#include "platform/gui/ShellWindow.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "platform/print/VpeInfo.h"
#include "resources/Resources.h"
#include "support/PdfFiles.h"
#include "support/PlanFixture.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/gui/TextFit.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::planprint {
namespace {

using core::Symbol;
using core::Value;
using kb::test::PlanFixture;
namespace fs = std::filesystem;

// A shell without a parent, made anew in SetUp and passed as the first argument when a plan window
// is made.
class Shell : public gui::ShellWindow {
    KB_OBJECT(Shell)
  public:
    Shell() : gui::ShellWindow(nullptr) {}
};

// The stand-in of the file adder: the files it was given.
std::vector<std::string>& addedFiles() {
    // The list outlives the AdderStandIn objects and the tests, so a test that reads it has to
    // clear it first.
    static std::vector<std::string> files;
    return files;
}
class AdderStandIn : public core::Object {
    KB_OBJECT(AdderStandIn)
  public:
    explicit AdderStandIn(core::Args) {}
    void addFile(const std::string& f) { addedFiles().push_back(f); }
    // The marker goes into the same list as the files, so a test can tell by position that the
    // cleanup came after the last file.
    void cleanup() { addedFiles().push_back("CLEANUP"); }
};

}  // namespace

KB_DEFINE_CLASS(Shell, gui::ShellWindow)
KB_DEFINE_CLASS_NAMED(AdderStandIn, "CLSADDDOKUMENTE", core::Object,
                      KB_METHOD(AdderStandIn, addFile), KB_METHOD(AdderStandIn, cleanup))

namespace {

// One program start as the opener set in SetUp received it. Nothing is launched; tests read these
// records instead.
struct DesktopCall {
    std::string program;
    std::vector<std::string> args;
};

// Runs real plan windows on the fixture's tables while message boxes, program starts and print
// output are caught. SetUp redirects global state (application settings, desktop opener, print
// handler) and TearDown puts it back, so a test that changes other global state has to reset it
// itself.
class PlanDocumentsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The classes are registered once for the whole suite. A test that replaces one must
        // register the originals again before it ends, as the drop test does.
        resources::registerDialogTemplates();
        ui::registerControlClasses();
        grid::registerGridClasses();
        browse::registerBrowseClasses();
        data::registerDataClasses();
        documents::registerDocumentClasses();
        plan::registerPlanClasses();
        registerPlanPrintClasses();
    }
    void SetUp() override {
        auto& s = appstate::appState();
        // The order has to match the std::tie in TearDown. The first three values are all bool, so
        // a swap would still compile and restore the wrong switches.
        saved = {s.lMitDokumentVerwaltung, s.lPdfZusammenfassen, s.lMitPosArbEditDialog, s.oAppIni,
                 s.cTempPath};
        s.lMitDokumentVerwaltung = s.lPdfZusammenfassen = s.lMitPosArbEditDialog = true;
        // The settings file and the temporary path lie in folders of this test, so stored column
        // widths and work files do not carry over from one test to the next.
        s.oAppIni = std::make_shared<files::IniFileSpec>(tmp.file("USER.INI"));
        s.cTempPath = temp.folder();
        // The opener records the call and reports success. whenOpened runs after the recording and
        // before the return, so a test can look at the disk while the command under test is still
        // inside its call.
        previousOpener =
            os::setDesktopOpener([this](const std::string& program,
                                        const std::vector<std::string>& args, const std::string&) {
                desktop.push_back({program, args});
                if (whenOpened) whenOpened();
                return true;
            });
        shell = std::make_shared<Shell>();
        shell->create();
        // One table object serves all windows of a test. It needs the order BAUSTNR because open()
        // seeks by plan number.
        server = std::make_shared<data::Pos>();
        server->setOrder(Value("BAUSTNR"));
        // Accepts a document without showing it. A test that wants to inspect the document sets
        // its own handler, and TearDown clears whichever is set.
        print::setVpePrintHandler([](std::shared_ptr<print::VpeDoc>, bool) { return true; });
    }
    void TearDown() override {
        // A test may have closed its window already, which leaves it hidden. One still visible is
        // ended first, then released, and only then is the table it works on closed.
        if (window && !window->isHidden()) window->endWindow();
        window.reset();
        server->close();
        // The recording opener captures this, so it has to be gone before the fixture object is
        // destroyed.
        os::setDesktopOpener(previousOpener);
        print::setVpePrintHandler({});
        auto& s = appstate::appState();
        std::tie(s.lMitDokumentVerwaltung, s.lPdfZusammenfassen, s.lMitPosArbEditDialog, s.oAppIni,
                 s.cTempPath) = saved;
    }
    // Moves the shared table to the plan and makes the window on that row. A second call replaces
    // the window held before, so tests that open several plans end the old one first.
    std::shared_ptr<plan::PosEdit> open(double plan = PlanFixture::kFullPlan) {
        EXPECT_TRUE(server->seek(Value(data::keyText(plan, 10))));
        window = gui::makeWindow<plan::PosEdit>(shell.get(), server, Value());
        window->show();
        return window;
    }
    // Also usable while the documents tab has not been selected, which several tests rely on. The
    // result is null if the page is of another type.
    PosDokumente* page() {
        return dynamic_cast<PosDokumente*>(window->getPage(Symbol("POSDOKUMENTE")));
    }
    // A registered document linked to the plan.
    double attach(const std::string& path, const std::string& description,
                  double plan = PlanFixture::kFullPlan) {
        // Numbers start at 1 in each test because gtest makes a new fixture object for it.
        // Expected choices such as "1|3" therefore name the first and third attached document.
        const double nr = ++lastDoc;
        auto docs = data::openTable<data::Dokument>(false);
        EXPECT_TRUE(docs->append());
        docs->fieldPut(Value("DOKNR"), Value(nr));
        docs->fieldPut(Value("DOKPFAD"), Value(path));
        docs->fieldPut(Value("DOKBESCHR"), Value(description));
        EXPECT_TRUE(docs->commit());
        docs->close();
        auto links = data::openTable<data::DokuLink>(false);
        // The kind "PO" and the plan number tie the document to the plan. The path is not checked
        // here, so a test can attach a file that does not exist.
        EXPECT_TRUE(documents::appendLink(*links, "PO", plan, nr));
        links->close();
        return nr;
    }
    // Each string becomes the text of a page, so a test can recognise the file by its words inside
    // a merged PDF.
    std::string pdf(const std::string& name, const std::vector<std::string>& pages) {
        const std::string path = files.file(name);
        EXPECT_TRUE(kb::test::writeTextPdf(path, pages));
        return path;
    }
    std::vector<std::string> desktopFiles(const std::string& program) const {
        std::vector<std::string> out;
        // The last argument is taken as the file, so options before it do not matter. The files
        // come back in the order of the calls.
        for (const DesktopCall& c : desktop)
            if (c.program == program && !c.args.empty()) out.push_back(c.args.back());
        return out;
    }
    std::string storedChoice() {
        // Opens the plan's row separately instead of asking the window, so the test sees what was
        // written to the table and not what is still in an edit buffer.
        auto pos = fixture.openPlan(PlanFixture::kFullPlan);
        const std::string v = core::allTrim(pos->fieldGet(Value("DRUCKDOK")).asString());
        pos->close();
        return v;
    }

    // Members are destroyed in reverse order, so the plan data declared first outlives the server
    // and the window below it.
    PlanFixture fixture;
    // tmp takes settings and results, files holds the documents to attach, and temp is the folder
    // given to the program as cTempPath.
    kb::test::TempDir tmp, files, temp;
    kb::test::ScopedRecordingServices rec;
    std::tuple<bool, bool, bool, std::shared_ptr<files::IniFileSpec>, std::string> saved;
    os::DesktopOpener previousOpener;
    std::vector<DesktopCall> desktop;
    std::function<void()> whenOpened;  // runs inside each desktop open
    std::shared_ptr<Shell> shell;
    std::shared_ptr<data::Pos> server;
    std::shared_ptr<plan::PosEdit> window;
    double lastDoc = 0;
};

// Answers the choice dialog: ticks as given (all when empty), records what it offered.
struct ChoiceAnswer {
    // The ticks to set; the rest is what the choice showed.
    explicit ChoiceAnswer(std::vector<bool> t = {}) : ticks(std::move(t)) {}
    // Entry 0 stands for row 1. If the vector is empty, the rows keep the ticks the dialog opened
    // with.
    std::vector<bool> ticks;
    std::vector<std::string> offered;
    std::vector<bool> ticked;
    std::string caption;
    // Answers one dialog and returns its result to the modal hook. offered and ticked are appended
    // to, not cleared, so a test that expects a second dialog assigns a new ChoiceAnswer first.
    int handle(gui::ModalRequest& r) {
        auto* d = dynamic_cast<browse::LvChoiceDialog*>(r.window);
        EXPECT_NE(d, nullptr) << r.kind;
        if (!d) return 0;
        caption = d->caption();
        ui::EnhListView* lv = d->listView();
        for (int i = 1; i <= lv->itemCount(); ++i) {
            offered.push_back(lv->getText(i, Symbol("DOKBESCHR")));
            // Read before the tick is changed below, so ticked holds the dialog's own preselection
            // and not this answer.
            ticked.push_back(lv->checked(i));
            // Rows past the end of ticks are unticked: with three entries, row 4 fails 4 <= 3 and
            // is cleared without reading the vector out of range.
            if (!ticks.empty())
                lv->setChecked(i, size_t(i) <= ticks.size() && ticks[size_t(i - 1)]);
        }
        d->okButton();
        return d->result();
    }
};

TEST(DokumenteLayout, SpreadsTheButtonsOverTheWidth) {
    // For width 700 the usable width is 700 - 6 = 694 and six buttons take 600. The remaining 94 /
    // 5 gives a gap of 18, so the left edges step by 118 from 3. The remainder of 4 stays on the
    // right, next to the margin of 3. At 606 nothing remains and the buttons touch.
    const struct {
        int w, h, bw, bh;
        std::vector<int> lefts;
    } cases[] = {
        {700, 400, 100, 25, {3, 121, 239, 357, 475, 593}},
        // Narrower than the buttons need: -6 / 5 truncates to -1, the buttons overlap.
        {600, 400, 100, 25, {3, 102, 201, 300, 399, 498}},
        {606, 300, 100, 20, {3, 103, 203, 303, 403, 503}},
    };
    for (const auto& c : cases) {
        const DokumenteLayout l = dokumenteLayout(c.w, c.h, c.bw, c.bh);
        // With height 400 and buttons 25 high the list is 362 high and ends at 365. The buttons
        // start at 370 and end at 395, which leaves 5 pixels above and below them.
        EXPECT_EQ(l.list, (PixelRect{3, 3, c.w - 6, c.h - 13 - c.bh}));
        // An ASSERT, because the loop below indexes six buttons.
        ASSERT_EQ(l.buttons.size(), 6u);
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(l.buttons[k].x, c.lefts[k]) << c.w << " " << k;
            EXPECT_EQ(l.buttons[k].y, c.h - 5 - c.bh);
        }
    }
    // 700: the last button ends 7 pixels from the right edge.
    EXPECT_EQ(700 - (593 + 100), 7);
}

TEST_F(PlanDocumentsTest, ThePageListsThePlansDocumentsAndIsMadeWithoutSelectingItsTab) {
    attach(pdf("a.pdf", {"Alpha"}), "Erstes Dokument");
    attach(files.put("w.docx", "word"), "Zweites Dokument");
    open();
    ui::DynamicTabControl* tabs = window->tabControl();
    // Shows that the page does not exist yet, so it is the request for the grid below that makes
    // it.
    EXPECT_FALSE(tabs->isCreated(Symbol("POSDOKUMENTE")));
    const Value grid = window->getDokumenteGrid();
    ASSERT_TRUE(grid.isObject());
    auto* lv = dynamic_cast<documents::DokumenteLV*>(grid.asObject().get());
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(lv->itemCount(), 2);
    EXPECT_EQ(tabs->selectedTab().name(), "POSPAGE1") << "the tab stays where it was";
    EXPECT_EQ(lv->artLink(), "PO");
    EXPECT_EQ(lv->dokLinkNr(), PlanFixture::kFullPlan);

    // The page's own layout at its size, buttons of equal gaps.
    tabs->selectTab(Symbol("POSDOKUMENTE"));
    PosDokumente* p = page();
    ASSERT_NE(p, nullptr);
    // Applies the layout for the present size. The expected positions come from dokumenteLayout
    // with the measured page and button sizes, so the check does not depend on the font or on the
    // size of the window.
    p->resizeWindow();
    const gui::Dimension size = p->size();
    gui::Control* first = p->control(PosDokumenteForm::kSuche);
    const DokumenteLayout l =
        dokumenteLayout(size.width, size.height, first->size().width, first->size().height);
    // The ids of the six buttons follow one another from kSuche, in the same order as the buttons
    // of the layout.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(p->control(PosDokumenteForm::kSuche + k)->origin().x, l.buttons[size_t(k)].x);
    EXPECT_EQ(p->control(PosDokumenteForm::kGrid)->size().width, size.width - 6);
    const std::string shot = gui::test::saveScreenshot(window->widget(), "plan_documents_page");
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_EQ(p->control(PosDokumenteForm::kSuche)->caption(), "Dokumente suchen");
    EXPECT_EQ(p->control(PosDokumenteForm::kDelete)->caption(), "Dokument entfernen");
}

TEST_F(PlanDocumentsTest, ASystemPlanKeepsOnlyTheOrderAndRefusesAdding) {
    fixture.updatePlan(PlanFixture::kFullPlan, {{"SYSTEM", Value(true)}});
    open();
    // Made directly with the plan window as its owner and not taken from the tab control, so the
    // test closes the page itself.
    auto p = gui::makeWindow<PosDokumente>(window.get(), 0);
    for (int id : {PosDokumenteForm::kSuche, PosDokumenteForm::kNeu, PosDokumenteForm::kView,
                   PosDokumenteForm::kDetail, PosDokumenteForm::kDelete})
        EXPECT_FALSE(p->control(id)->isEnabled()) << id;
    EXPECT_TRUE(p->control(PosDokumenteForm::kOrdnen)->isEnabled());
    p->neuButton();
    // The button for a new document and the search each refuse with the same message, hence the
    // two equal texts expected below.
    EXPECT_TRUE(p->sucheDokumente().isNil());
    EXPECT_EQ(rec->texts(),
              (std::vector<std::string>(
                  2, "System-Baustellen können keine Dokumente zugewiesen bekommen!")));
    p->close();
}

TEST_F(PlanDocumentsTest, ColumnWidthsComeBackForTheNextPlanAndCancelClosesTheListFirst) {
    attach(pdf("a.pdf", {"Alpha"}), "Erstes Dokument");
    open();
    documents::DokumenteLV* lv = page()->getDokumenteGrid();
    // Column 2 is the description, stored as DokumenteGrid.Dokbeschr in the section POSDOKUMENTE.
    lv->setPixelWidth(2, 222);
    // Ending the plan window without a close of the page keeps the widths as well.
    window->endWindow();
    window.reset();
    EXPECT_EQ(appstate::appState().oAppIni->getInt("POSDOKUMENTE", "DokumenteGrid.Dokbeschr"), 222);
    open(PlanFixture::kNoticePlan);
    lv = page()->getDokumenteGrid();
    EXPECT_EQ(lv->pixelWidth(2), 222);
    // The second plan has no documents, so the width is restored even where the list has no rows.
    EXPECT_EQ(lv->itemCount(), 0);

    // Cancel: the list's tables first, then the window's cancel (hidden, buffer dropped).
    server->fieldPut(Value("BAUSTELLE"), Value("geändert"));
    page()->cancelButton();
    // Cancel only hides the window and the fixture still holds it, so lv can still be asked for
    // its tables here.
    EXPECT_EQ(lv->documentTable(), nullptr);
    EXPECT_EQ(lv->linkTable(), nullptr);
    EXPECT_TRUE(window->isHidden());
    // The changed name sat in the buffer of server. Opening the plan separately shows that the
    // cancel did not write it.
    auto pos = fixture.openPlan(PlanFixture::kNoticePlan);
    EXPECT_EQ(core::allTrim(pos->fieldGet(Value("BAUSTELLE")).asString()), "Schule Mitte");
    pos->close();
}

TEST_F(PlanDocumentsTest, F12OnThePageSavesAndClosesThePlanWindow) {
    // The site-data page's checks pass: the plan has its work description.
    fixture.updatePlan(PlanFixture::kFullPlan, {{"BBESCHR", Value("Neubau")}});
    open();
    window->tabControl()->selectTab(Symbol("POSDOKUMENTE"));
    server->fieldPut(Value("BAUSTELLE"), Value("Neuer Name"));
    // The key goes to the list's own widget, so the test also covers its way from the list to the
    // plan window, which has to save and close.
    gui::test::pressKey(page()->getDokumenteGrid()->widget(), gui::VK_F12);
    EXPECT_TRUE(window->isHidden());
    auto pos = fixture.openPlan(PlanFixture::kFullPlan);
    EXPECT_EQ(core::allTrim(pos->fieldGet(Value("BAUSTELLE")).asString()), "Neuer Name");
    pos->close();
}

TEST_F(PlanDocumentsTest, TheSearchAsksBeforeARepeatAndCountsEvenNothing) {
    const double nr = attach(pdf("a.pdf", {"Alpha"}), "Erstes Dokument");
    // Links the same document to the plan's firm as well, so the search has a link to come across
    // whose document the plan already lists.
    auto links = data::openTable<data::DokuLink>(false);
    ASSERT_TRUE(documents::appendLink(*links, "FA", PlanFixture::kFirm, nr));
    links->close();
    open();
    PosDokumente* p = page();
    rec->answer(core::kReplyNo);
    // A declined repeat returns a logical false, while a finished search returns nil.
    EXPECT_FALSE(p->sucheDokumente().asLogical());
    rec->answer(core::kReplyYes);
    EXPECT_TRUE(p->sucheDokumente().isNil());
    const auto texts = rec->texts();
    // The three boxes are the question answered No, the question answered Yes and the count.
    // Nothing new turns up, yet the 0 is reported and the list stays at one row.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "wirklich noch einmal Dokumente suchen?");
    EXPECT_EQ(texts[2], "0 Dokumente in der Liste ergänzt");
    EXPECT_EQ(p->getDokumenteGrid()->itemCount(), 1);
}

TEST_F(PlanDocumentsTest, PrintingHandsEachChosenFileToLpAndNamesWhatItCannotPrint) {
    const std::string a = pdf("a.pdf", {"Alpha"});
    const std::string w = files.put("brief.docx", "word");
    // Only a path: the file is not written, so the document is registered but missing on disk.
    const std::string gone = files.file("weg.pdf");
    attach(a, "A");
    attach(w, "Brief");
    const double missing = attach(gone, "Weg");
    open();
    std::string noticeCaption;
    ChoiceAnswer choice;
    // Two kinds of dialog arrive here. The notice about missing files is recognised by its type
    // and left with 0, and whatever else comes goes to the choice.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        if (auto* d = dynamic_cast<documents::DokumenteListeDialog*>(r.window)) {
            noticeCaption = d->caption();
            EXPECT_EQ(d->listView()->itemCount(), 1);
            return 0;
        }
        return choice.handle(r);
    });
    window->druckDokButton();
    EXPECT_EQ(noticeCaption, "Fehlende Dokumente");
    EXPECT_EQ(choice.caption, "Druck Dokumente");
    EXPECT_EQ(choice.ticked, (std::vector<bool>{true, true, true})) << "no saved choice: all";
    // The Word file is left out and named in the one message box. The missing file has its own
    // notice but stays in the choice and is still handed to lp.
    EXPECT_EQ(desktopFiles("lp"), (std::vector<std::string>{a, gone}));
    ASSERT_EQ(rec->texts().size(), 1u);
    EXPECT_NE(rec->texts()[0].find(w), std::string::npos);
    // The numbers of the ticked documents are joined with "|", here "1|2|3". The Word file counts
    // as chosen although it was not printed.
    EXPECT_EQ(storedChoice(), "1|2|" + data::numberText(missing));

    // The saved choice ticks only its documents next time.
    choice = ChoiceAnswer{{true, false, false}};
    window->druckDokButton();
    // The dialog opens with the choice stored by the first run, which was all three. The new
    // answer shows only in what is stored afterwards.
    EXPECT_EQ(choice.ticked, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(storedChoice(), "1");
    // Without ticks the answer changes nothing, so ticked shows how the stored "1" preselects the
    // rows.
    choice = ChoiceAnswer{};
    window->druckDokButton();
    EXPECT_EQ(choice.ticked, (std::vector<bool>{true, false, false}));
}

TEST_F(PlanDocumentsTest, TheListAsPdfNumbersItsRowsAcrossPages) {
    // The rows are built by hand instead of attaching 50 documents. DOKNAME carries the number
    // that comes back in the stored choice.
    std::vector<Value> entries;
    for (int i = 1; i <= 50; ++i) {
        auto item = std::make_shared<gui::ListViewItem>();
        item->setText(Symbol("DOKBESCHR"), "Dokument Nummer " + std::to_string(i));
        item->setValue(Symbol("DOKNAME"), Value(double(i)));
        entries.emplace_back(std::static_pointer_cast<core::Object>(item));
    }
    open();
    const std::string out = tmp.file("liste.pdf");
    const Value listed = window->listeDokButton(Value::array(entries), Value(out));
    EXPECT_TRUE(listed.isLogical() && listed.asLogical());
    // 50 rows at 44 a page give 44 + 6, so two pages.
    ASSERT_EQ(kb::test::pdfPages(out), 2) << "44 rows a page";
    const std::string text = kb::test::pdfText(out);
    EXPECT_NE(text.find("Liste der Dokumente"), std::string::npos);
    EXPECT_NE(text.find("Wohnanlage Sonnenhof"), std::string::npos);
    const size_t row44 = text.find("Dokument Nummer 44"), row45 = text.find("Dokument Nummer 45");
    ASSERT_NE(row45, std::string::npos);
    EXPECT_NE(text.find("Seite 2", row44), std::string::npos);
    // The extracted text has a form feed at the end of a page. The first one has to come before
    // row 45.
    EXPECT_LT(text.find('\f'), row45) << "row 45 starts page 2";
    EXPECT_NE(text.find("50"), std::string::npos);
    EXPECT_EQ(storedChoice().substr(0, 8), "1|2|3|4|") << "the list saves the choice too";
    // Tmp disappears with the test, so the list is copied to the binary folder, where it can be
    // looked at after the run.
    std::filesystem::copy_file(out, std::string(KB_TEST_BIN_DIR) + "/plan_documents_list.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    window->endWindow();

    // A firm that does not exist.
    open(PlanFixture::kBarePlan);
    // The list is written to the same file again, so the text read next is that of this plan.
    window->listeDokButton(Value::array({entries[0]}), Value(out));
    EXPECT_NE(kb::test::pdfText(out).find("<nicht gefunden>"), std::string::npos);
    // No template: 1081 with its path, nothing printed.
    appstate::appState().cPrgPath = tmp.folder();
    // The program path now points to a folder without the template, so the command returns false
    // and reports the full path it tried.
    EXPECT_FALSE(window->listeDokButton().asLogical());
    EXPECT_EQ(rec->texts().back(), "Datei " + tmp.folder() + "DokumentListe.VOR fehlt!");
}

TEST_F(PlanDocumentsTest, TheListsLogoIsTheFirmsOrInTypeEThatOfTheDataFolder) {
    auto item = std::make_shared<gui::ListViewItem>();
    item->setText(Symbol("DOKBESCHR"), "Einziges Dokument");
    const Value entries = Value::array({Value(std::static_pointer_cast<core::Object>(item))});
    // Counts the pictures in a PDF from the lines pdfimages prints: two header lines and one line
    // for a picture give 3 - 2 = 1. If the tool prints nothing the result is -2, so a failed run
    // cannot pass for a PDF without pictures.
    auto images = [](const std::string& file) {
        const auto r = kb::test::runTool("pdfimages", {"-list", QString::fromStdString(file)});
        return std::count(r.out.begin(), r.out.end(), '\n') - 2;  // two header lines
    };
    const std::string out = tmp.file("logo.pdf");
    open();
    window->listeDokButton(entries, Value(out));
    EXPECT_EQ(images(out), 1) << "the firm's logo";
    // The plan window stays open while the firm changes, so the logo has to be read again for each
    // list.
    fixture.updateFirm(PlanFixture::kFirm, {{"LOGO", Value("")}});
    window->listeDokButton(entries, Value(out));
    EXPECT_EQ(images(out), 0);
    // Type E: the data folder's [General] Logo, whatever the firm holds.
    appstate::appState().cTyp = "E";
    fixture.setGeneral("Logo", fixture.logoFile());
    window->listeDokButton(entries, Value(out));
    // cTyp is not among the values TearDown restores, so it is set back here, before the check.
    appstate::appState().cTyp = "M";
    EXPECT_EQ(images(out), 1);
}

TEST_F(PlanDocumentsTest, TheListsLogoWidthIsWidthTimes100ByHeightWithoutTheFraction) {
    auto item = std::make_shared<gui::ListViewItem>();
    item->setText(Symbol("DOKBESCHR"), "Einziges Dokument");
    const Value entries = Value::array({Value(std::static_pointer_cast<core::Object>(item))});
    std::shared_ptr<print::VpeDoc> shown;
    // Called without a file name, the list goes to the print handler. Keeping the document lets
    // the test read the drawn width directly instead of measuring a PDF.
    print::setVpePrintHandler([&](std::shared_ptr<print::VpeDoc> doc, bool) {
        shown = std::move(doc);
        return true;
    });
    // The template draws the logo LOGOBREITE wide at the right margin.
    const struct {
        // Width times 100 divided by height, cut to a whole number: 3 x 2 gives 150, 2 x 3 gives
        // 66.67 and so 66, 7 x 3 gives 233.33 and so 233.
        int w, h;
        double width;
    } cases[] = {{3, 2, 150}, {2, 3, 66}, {600, 400, 150}, {7, 3, 233}};
    for (const auto& c : cases) {
        const std::string file =
            tmp.file("logo-" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png");
        QImage img(c.w, c.h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        ASSERT_TRUE(img.save(QString::fromStdString(file)));
        fixture.updateFirm(PlanFixture::kFirm, {{"LOGO", Value(file)}});
        open();
        // Drops the document of the previous round, so a list that prints nothing fails at the
        // ASSERT and is not measured by the old logo.
        shown.reset();
        window->listeDokButton(entries);
        ASSERT_TRUE(shown);
        // Stays at -1 if page 1 has no picture, which matches none of the expected widths.
        double width = -1;
        for (const print::VpeOp& op : shown->pageAt(1).ops)
            if (const auto* pic = std::get_if<print::VpePictureOp>(&op)) width = pic->rect.width();
        EXPECT_EQ(width, c.width) << c.w << " x " << c.h;
        window->endWindow();
    }
}

TEST_F(PlanDocumentsTest, TheMergeJoinsPlanListAndChosenPdfsInChoiceOrderAndOpensIt) {
    const std::string a = pdf("a.pdf", {"Alpha eins", "Alpha zwei"});
    // The ending in capitals is deliberate: the file still has to count as a PDF and be offered.
    const std::string b = pdf("b.PDF", {"Bravo eins"});
    attach(a, "Anlage A");
    attach(files.put("brief.docx", "word"), "Brief");
    attach(b, "Anlage B");
    // A file of an earlier merge in the temporary folder never joins.
    kb::test::writeTextPdf(temp.file("Kerbato1.pdf"), {"Alt und vergessen"});
    open();
    rec->answer(core::kReplyYes);  // to the non-PDF question
    ChoiceAnswer choice;
    const std::string out = tmp.file("Zusammen.pdf");
    std::string offeredName;
    // Answers both dialogs of the merge: the choice of parts and the file dialog for the result.
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        if (r.kind == "SAVEFILE") {
            auto* d = static_cast<QFileDialog*>(r.dialog);
            // The suggested name has to be read before selectFile replaces it.
            offeredName = d->selectedFiles().value(0).toStdString();
            d->selectFile(QString::fromStdString(out));
            return int(QDialog::Accepted);
        }
        return choice.handle(r);
    });
    // While the merge runs, its parts lie in a folder of the user's private temporary folder,
    // none in the program's temporary folder, which may be shared.
    bool partsPrivate = false;
    std::vector<std::string> inShared;
    // The merged file is opened while the parts still exist, so this is the moment to see where
    // they lie. Afterwards only their absence can be checked.
    whenOpened = [&] {
        for (const auto& e : fs::directory_iterator(temp.path()))
            inShared.push_back(e.path().filename().string());
        // Only a folder named merge-... that holds both parts counts. partsPrivate becomes true if
        // none of its group and other permission bits is set.
        for (const auto& e : fs::directory_iterator(os::privateTempDirectory()))
            if (e.path().filename().string().rfind("merge-", 0) == 0 &&
                fs::exists(e.path() / "Kerbato1.pdf") && fs::exists(e.path() / "POSDokumente1.pdf"))
                partsPrivate = (fs::status(e.path()).permissions() &
                                (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none;
    };
    window->zusFassenButton();
    // The function refers to local variables of this test, so it is emptied before they go out of
    // scope.
    whenOpened = {};
    EXPECT_TRUE(partsPrivate);
    EXPECT_EQ(inShared, std::vector<std::string>{"Kerbato1.pdf"});
    ASSERT_FALSE(rec->boxes.empty());
    EXPECT_NE(
        rec->texts()[0].find("In der Liste sind 1 nich-PDF-Dokumente enthalten\r\nbrief.docx"),
        std::string::npos);
    // The plan and the list come first as rows of their own, followed by the PDFs in the order
    // they were attached. The Word file is not offered.
    EXPECT_EQ(choice.offered, (std::vector<std::string>{"Sicherheitsplan", "Liste Dokumente",
                                                        "Anlage A", "Anlage B"}));
    EXPECT_EQ(choice.caption, "Druck Dokumente");
    EXPECT_NE(offeredName.find("POS1Dokumente.pdf"), std::string::npos);
    ASSERT_EQ(desktopFiles("xdg-open"), std::vector<std::string>{out});
    EXPECT_TRUE(kb::test::qpdfCheckClean(out));
    const std::string text = kb::test::pdfText(out);
    const size_t plan = text.find("Wohnanlage Sonnenhof"), list = text.find("Liste der Dokumente"),
                 alpha = text.find("Alpha eins"), bravo = text.find("Bravo eins");
    // find returns npos, the largest size_t, for a missing text. Once bravo is known to be found,
    // the chain of comparisons below also proves that the other three were.
    ASSERT_NE(bravo, std::string::npos) << text;
    EXPECT_LT(plan, list);
    EXPECT_LT(list, alpha);
    EXPECT_LT(alpha, bravo);
    EXPECT_EQ(text.find("Alt und vergessen"), std::string::npos);
    // Two pages of A, one of B, one for the list and at least one for the plan make five.
    EXPECT_GE(kb::test::pdfPages(out), 5);
    EXPECT_EQ(std::count_if(fs::directory_iterator(temp.path()), fs::directory_iterator(),
                            [](const fs::directory_entry&) { return true; }),
              1)
        << "this merge's temporary files are gone";
    // Only documents are stored, not the rows for plan and list. The Word file was number 2, so A
    // and B are 1 and 3.
    EXPECT_EQ(storedChoice(), "1|3");
}

TEST_F(PlanDocumentsTest, TheMergeTakesWhatIsTickedInTheChoicesOrder) {
    attach(pdf("a.pdf", {"Alpha eins"}), "Anlage A");
    attach(pdf("b.pdf", {"Bravo eins"}), "Anlage B");
    open();
    // order holds texts that must appear one after another, and absent holds texts of the parts
    // left unticked.
    const struct {
        std::vector<bool> ticks;  // plan, list, A, B
        std::vector<const char*> order;
        std::vector<const char*> absent;
    } cases[] = {
        {{true, false, false, false}, {"Wohnanlage Sonnenhof"}, {"Liste der", "Alpha", "Bravo"}},
        {{false, false, true, true}, {"Alpha eins", "Bravo eins"}, {"Wohnanlage", "Liste der"}},
        {{false, true, false, true}, {"Liste der Dokumente", "Bravo eins"}, {"Alpha", "Teil 1"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // n is raised only here, after the trace took its value, so a failure traced as 0 belongs
        // to m1.pdf.
        const std::string out = tmp.file("m" + std::to_string(++n) + ".pdf");
        ChoiceAnswer choice{c.ticks};
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            if (r.kind == "SAVEFILE") {
                static_cast<QFileDialog*>(r.dialog)->selectFile(QString::fromStdString(out));
                return int(QDialog::Accepted);
            }
            return choice.handle(r);
        });
        window->zusFassenButton();
        ASSERT_EQ(desktopFiles("xdg-open").back(), out);
        const std::string text = kb::test::pdfText(out);
        // Each search starts where the previous text was found, so parts joined in the wrong order
        // are not found.
        size_t at = 0;
        for (const char* part : c.order) {
            const size_t found = text.find(part, at);
            ASSERT_NE(found, std::string::npos) << part << "\n" << text;
            at = found;
        }
        for (const char* part : c.absent) EXPECT_EQ(text.find(part), std::string::npos) << part;
    }
    // Both documents are PDFs, so none of the three merges has a reason to ask or report anything.
    EXPECT_TRUE(rec->texts().empty());

    // The list without documents writes no list: nothing is left to join.
    ChoiceAnswer listOnly{{false, true, false, false}};
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        if (r.kind == "SAVEFILE") {
            static_cast<QFileDialog*>(r.dialog)->selectFile(
                QString::fromStdString(tmp.file("leer.pdf")));
            return int(QDialog::Accepted);
        }
        return listOnly.handle(r);
    });
    window->zusFassenButton();
    EXPECT_FALSE(fs::exists(tmp.file("leer.pdf")));
    EXPECT_EQ(rec->texts(),
              std::vector<std::string>{"Keine der gewählten Dateien kann zusammengefasst werden."});
}

TEST_F(PlanDocumentsTest, TheSearchOffersThePlansOtherLinksAndRemovesTheTickedOnes) {
    const double keep = attach(pdf("a.pdf", {"Alpha"}), "Behalten");
    const double drop = attach(pdf("b.pdf", {"Bravo"}), "Entfernen");
    const double held = attach(pdf("c.pdf", {"Charlie"}), "Gesperrt");
    open();
    // The link row of "held" is held by another workstation during the removal.
    uint32_t heldRec = 0;
    {
        // The lock is placed by record number, so the row is looked up first by walking the link
        // table. The table is closed again before the lock is taken.
        auto links = data::openTable<data::DokuLink>(true);
        links->setOrder(Value(0));
        for (links->goTop(); !links->eof(); links->skip(1))
            if (links->fieldGet(Value("DOKNR")).asNumber() == held) heldRec = links->recNo();
        links->close();
    }
    // Keeps the row locked until release(), so the removal meets a row it cannot change.
    documents::test::RecordLockHolder other(fixture.data().file("DOKULINK.DBF"), heldRec);
    rec->answer(core::kReplyYes);
    std::vector<std::string> offered;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        auto* d = dynamic_cast<documents::DokumenteListeDialog*>(r.window);
        EXPECT_NE(d, nullptr);
        if (!d) return 0;
        for (int i = 1; i <= d->listView()->itemCount(); ++i)
            offered.push_back(d->listView()->getText(i, Symbol("DOKBESCHR")));
        // Rows 2 and 3 stay ticked. Both are meant to be removed, but the lock prevents it for row
        // 3.
        d->listView()->setChecked(1, false);  // "Behalten" stays
        d->okButton();
        return d->result();
    });
    page()->sucheDokumente();
    other.release();
    EXPECT_EQ(offered, (std::vector<std::string>{"Behalten", "Entfernen", "Gesperrt"}));
    const auto texts = rec->texts();
    // The repeat question, the notice that names the locked document, and the count of added ones.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[1].find("Gesperrt"), std::string::npos) << texts[1];
    EXPECT_EQ(texts[2], "0 Dokumente in der Liste ergänzt");
    const Value left = page()->getDokumenteGrid()->getDokumente();
    std::vector<double> nrs;
    // Element 5 of a row, counted from 0, is the document number.
    for (const Value& row : *left.asArray()) nrs.push_back((*row.asArray())[5].asNumber());
    // The test is about which documents remain and not about their order, so the numbers are
    // sorted before comparing.
    std::sort(nrs.begin(), nrs.end());
    EXPECT_EQ(nrs, (std::vector<double>{keep, held}));
    (void)drop;
}

TEST_F(PlanDocumentsTest, AMergeWithNothingUsableOpensNothing) {
    attach(pdf("a.pdf", {"Alpha"}), "Anlage A");
    open();
    // Makes the print engine count as missing, so the plan, the only ticked part, cannot be turned
    // into a PDF.
    appstate::setLibraryFault(Symbol("VPEDOC"), appstate::LibraryFault::Missing);
    ChoiceAnswer choice{{true, false, false}};  // the plan alone, and no engine to print it
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        if (r.kind == "SAVEFILE") {
            static_cast<QFileDialog*>(r.dialog)->selectFile(
                QString::fromStdString(tmp.file("x.pdf")));
            return int(QDialog::Accepted);
        }
        return choice.handle(r);
    });
    window->zusFassenButton();
    // The fault is global and TearDown does not clear it, so it is lifted before the checks.
    appstate::setLibraryFault(Symbol("VPEDOC"), appstate::LibraryFault::None);
    EXPECT_TRUE(desktopFiles("xdg-open").empty());
    EXPECT_FALSE(fs::exists(tmp.file("x.pdf")));
    ASSERT_FALSE(rec->texts().empty());
    EXPECT_EQ(rec->texts().back(), "Keine der gewählten Dateien kann zusammengefasst werden.");
}

TEST_F(PlanDocumentsTest, ADropOfTwelveFilesAddsTenAndShowsTheDocuments) {
    core::replaceClass<AdderStandIn>();
    addedFiles().clear();
    open();
    std::vector<std::string> dropped;
    for (int i = 1; i <= 12; ++i) dropped.push_back(files.file("f" + std::to_string(i) + ".pdf"));
    window->drop(dropped);
    // Puts the real classes back for the tests that follow, before anything is checked.
    documents::registerDocumentClasses();
    EXPECT_EQ(rec->texts(),
              std::vector<std::string>{"maximal 10 Dokumente können auf einmal eingefügt werden!"});
    // Ten files and the cleanup marker make 11. Index 9 is therefore the tenth dropped file and
    // index 10 the marker; files 11 and 12 are left out.
    ASSERT_EQ(addedFiles().size(), 11u);
    EXPECT_EQ(addedFiles()[9], dropped[9]);
    EXPECT_EQ(addedFiles()[10], "CLEANUP");
    EXPECT_EQ(window->tabControl()->selectedTab().name(), "POSDOKUMENTE");
}

TEST_F(PlanDocumentsTest, AnUnsavedPlanRefusesTheCommandsAndDrops) {
    EXPECT_TRUE(server->seek(Value(data::keyText(PlanFixture::kFullPlan, 10))));
    // PosAdd enters a new plan that has no stored row yet, so there is nothing a document could be
    // linked to.
    window = gui::makeWindow<plan::PosAdd>(shell.get(), server, Value());
    window->show();
    window->druckDokButton();
    window->listeDokButton();
    window->zusFassenButton();
    window->drop({files.file("x.pdf")});
    EXPECT_EQ(
        rec->texts(),
        std::vector<std::string>(
            4, "übergeordneter Satz ist noch nicht gespeichert - kann kein Dokument zuordnen"));
    // Each of the four calls gave its one message and stopped there, before any program was
    // started.
    EXPECT_TRUE(desktop.empty());
}

// The documents page and the windows of the plan's document printing with the shipped Italian
// table: pictures to look at for German texts left, and no text cut off.
TEST_F(PlanDocumentsTest, ThePageAndItsDocumentWindowsInItalian) {
    // Has to live until the end of the test, since the windows opened below are to show the
    // Italian texts.
    const kb::test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    attach(pdf("a.pdf", {"Alpha"}), "Allegato A");
    // Attached without writing the file, which is what brings up the notice about missing
    // documents.
    attach(files.file("manca.pdf"), "Allegato mancante");
    open();
    window->setSize({1000, 640});
    window->tabControl()->selectTab(Symbol("POSDOKUMENTE"));
    auto expectWhole = [](QWidget* w, const std::string& name) {
        // Lets pending layout and paint events run first, so the picture and the text measurement
        // see the finished widget.
        QApplication::processEvents();
        EXPECT_FALSE(gui::test::saveScreenshot(w, name).empty());
        EXPECT_TRUE(kb::test::showsItsTextsWhole(w)) << name;
    };
    expectWhole(window->widget(), "italian_planprint_documents_page");
    std::vector<std::string> shown;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        auto* d = dynamic_cast<ui::GeneralDialogWindow*>(r.window);
        if (!d) return 0;
        // The two special dialogs are recognised by type and what remains is taken as the choice.
        // The name goes into the screenshot's file name and into the expected order below.
        const char* name = dynamic_cast<documents::DokumenteListeDialog*>(d)    ? "missing"
                           : dynamic_cast<documents::DokumenteOrdnenDialog*>(d) ? "order"
                                                                                : "choice";
        shown.push_back(name);
        // The hook takes the place of the modal loop, so the dialog has to be shown here before it
        // can be photographed.
        r.dialog->show();
        expectWhole(d->widget(), std::string("italian_planprint_documents_") + name);
        // Cancelling the choice ends the print command, so the test goes on to the order dialog
        // without printing.
        d->cancelButton();
        return 0;
    });
    window->druckDokButton();
    page()->ordnenButton();
    // The print command shows the missing files before the choice, and the order dialog comes from
    // the page's own button.
    EXPECT_EQ(shown, (std::vector<std::string>{"missing", "choice", "order"}));
}

}  // namespace
}  // namespace kb::planprint
