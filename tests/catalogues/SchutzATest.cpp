// The protective equipment: the list, one row per firm category (a taken category, a prefix of
// a stored one, trailing blanks), the copy with its blank category, a new row kept open by its
// documents page that saves again, the edit window's check of a changed category, the focus and
// documents of every row, and dropped files taken whole as the desktop names them.
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include "FamilyTestSupport.h"
#include "platform/gui/ModalHook.h"
#include "support/gui/ModalGuard.h"

namespace kb::catalogues::test {
namespace {

using core::Symbol;
using core::Value;

// Adds the categories A and AB, one the beginning of the other, so that a comparison by prefix
// would be caught. The rules under test are that a category belongs to one row, and when that is
// checked.
class SchutzATest : public FamilyTest {
  protected:
    void SetUp() override {
        FamilyTest::SetUp();
        addRow("FIRMKAT", {{"FIRMKAT", Value("A")}, {"BESCHRD", Value("Ausbau")}});
        addRow("FIRMKAT", {{"FIRMKAT", Value("AB")}, {"BESCHRD", Value("Abbruch")}});
    }
    // Writes a row past the editor and its duplicate check, which lets a test store two rows of
    // one category. Returns the record number, for goTo and for reading the row back.
    uint32_t equipment(const char* cat, const char* text, int nr) {
        return addRow(
            "SCHUTZA",
            {{"SCHUTZANR", Value(nr)}, {"FIRMKAT", Value(cat)}, {"SCHUTZAD", Value(text)}});
    }
    std::string category(uint32_t rec) { return text("SCHUTZA", rec, "FIRMKAT"); }
};

TEST_F(SchutzATest, TheListShowsTheProgramLanguagesColumnsAndDeletesEveryRowAfterTheQuestion) {
    equipment("EL", "Helm", 1);
    // Pairs a program language with the letter its columns end in: "I" gives SCHUTZAI and BEMERKI.
    // A language that is not known, like "X", falls back to the German columns.
    for (const auto& [language, letter] : std::vector<std::pair<const char*, std::string>>{
             {"D", "D"}, {"I", "I"}, {"E", "E"}, {"X", "D"}}) {
        SCOPED_TRACE(language);
        appstate::appState().cLanguage = language;
        auto list = openList("SCHUTZABROWSER", openServer("SCHUTZA"));
        EXPECT_EQ(columnFields(*list),
                  (std::vector<std::string>{"FIRMKAT", "SCHUTZA" + letter, "BEMERK" + letter}));
        EXPECT_FALSE(list->browser()->grid()->viewLogicAsCheckBox());
        EXPECT_EQ(list->caption(), "Schutz-Ausrüstungen");
        // Tested on the language and not on the letter, because "X" also has the letter D and
        // would take the screenshot a second time.
        if (*language == 'D') shoot(*list, "catalogues_schutza_list");
        list->close();
    }
    // The loop ends on "X", so the language is put back before the deletion.
    appstate::appState().cLanguage = "D";
    auto list = openList("SCHUTZABROWSER", openServer("SCHUTZA"));
    // The reply has to be ready before deleteRecord, which asks its question and waits for the
    // answer.
    rec->answer(core::kReplyYes);
    EXPECT_TRUE(list->deleteRecord());
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Soll dieser Satz wirklich gelöscht werden??"});
    EXPECT_EQ(liveRows("SCHUTZA"), 0u);
}

// Works through accepted and refused categories on one server. A refusal has to leave the window
// open and take neither a row nor a number.
TEST_F(SchutzATest, ANewRowTakesOnlyACategoryWithoutARow) {
    equipment("EL", "Elektro", 1);
    equipment("AB", "Abbruch", 2);
    auto server = openServer("SCHUTZA");
    struct Case {
        const char* typed;
        bool taken;
    } cases[] = {
        {"EL", true},   // the category has a row
        {"AB", true},   // the stored "AB  " and the typed "AB" are the same category
        {"AB ", true},  // trailing blanks do not count
        {"A", false},   // only begins like the stored "AB": another category
        {"HB", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Read anew for each case, because the accepted ones add rows: there are 2 before "A" and
        // 3 before "HB".
        const size_t before = liveRows("SCHUTZA");
        const double count = counter("SCHUTZANR");
        auto w = openEditor("SCHUTZAADD", server);
        type(*w, "FIRMKAT", c.typed);
        w->okButton();
        runPostedEvents();
        if (c.taken) {
            EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Schlüssel bereits vergeben!"});
            EXPECT_TRUE(isOpen(*w));
            EXPECT_EQ(focusName(*w), "FIRMKAT");
            EXPECT_EQ(liveRows("SCHUTZA"), before);
            // The duplicate check comes before the number is drawn, so a refused row leaves no gap
            // in the numbering.
            EXPECT_EQ(counter("SCHUTZANR"), count);
            w->cancelButton();
        } else {
            EXPECT_TRUE(takeBoxes().empty());
            EXPECT_FALSE(isOpen(*w));
            EXPECT_EQ(liveRows("SCHUTZA"), before + 1);
            // The new row is expected right behind the existing ones. The three refused windows
            // before "A" must therefore have left no record behind: "A" is record 3.
            EXPECT_EQ(category(static_cast<uint32_t>(before + 1)), c.typed);
        }
        runPostedEvents();
    }
}

TEST_F(SchutzATest, ACopyOpensWithABlankCategoryInEveryTypeAndOnlyOneSavesUnchanged) {
    // Number 4 is given directly, so that the copy's own number can be told from it.
    const uint32_t source = equipment("EL", "Helm und Handschuhe", 4);
    auto server = openServer("SCHUTZA");
    // The order matters: the copy made in type S stores a row with a blank category, and that row
    // is what the copy made in type E then collides with.
    for (const char* t : {"S", "E"}) {
        SCOPED_TRACE(t);
        appstate::appState().cTyp = t;
        ASSERT_TRUE(server->goTo(source));
        auto w = openEditor("SCHUTZADUPLICATE", server);
        // The untrimmed field is looked at here: its first character is a blank, so the category
        // is emptied in the record and not only on the screen.
        EXPECT_EQ(server->fieldGet(Value("FIRMKAT")).toText().substr(0, 1), " ");
        EXPECT_EQ(core::allTrim(w->control(Symbol("FIRMKAT"))->textValue()), "");
        // The description beside the category goes with it, while the equipment's text is kept.
        EXPECT_EQ(w->control(Symbol("FKBESCHR"))->textValue(), "");
        EXPECT_EQ(core::allTrim(page(*w, "SCHUTZAPAGE1")->control(Symbol("SCHUTZAD"))->textValue()),
                  "Helm und Handschuhe");
        w->okButton();
        runPostedEvents();
        if (*t == 'S') {
            // The first copy passes: no row has an empty category yet.
            EXPECT_TRUE(takeBoxes().empty());
            EXPECT_FALSE(isOpen(*w));
        } else {
            // The blank category counts like any other, so a second row with it is refused.
            EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Schlüssel bereits vergeben!"});
            EXPECT_TRUE(isOpen(*w));
            w->cancelButton();
        }
    }
    ASSERT_EQ(liveRows("SCHUTZA"), 2u);
    EXPECT_EQ(category(2), "");
    EXPECT_EQ(text("SCHUTZA", 2, "SCHUTZAD"), "Helm und Handschuhe");
    // The copy has a number of its own, and the source keeps both its number and its category.
    EXPECT_NE(number("SCHUTZA", 2, "SCHUTZANR"), 4);
    EXPECT_EQ(number("SCHUTZA", source, "SCHUTZANR"), 4);
    EXPECT_EQ(category(source), "EL");
}

TEST_F(SchutzATest, ANewRowKeptOpenByItsDocumentsPageSavesAgainWithoutANewNumber) {
    appstate::appState().lMitDokumentVerwaltung = true;
    auto server = openServer("SCHUTZA");
    auto w = openEditor("SCHUTZAADD", server);
    type(*w, "FIRMKAT", "EL");
    gui::Window* docs = page(*w, "SCHUTZADOKUMENTE");
    // The button on the documents page needs a saved row, so it asks first; this reply lets it
    // save.
    rec->answer(core::kReplyYes);
    {
        // Ends the modal window that the button opens after the save. The block takes the hook
        // away again before the rest of the test.
        kb::test::ScopedModalHook hook([](gui::ModalRequest&) { return 2; });
        docs->send("NEUBUTTON");
    }
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{
                               "Schutzausrüstung ist noch nicht gespeichert - jetzt speichern?"});
    EXPECT_TRUE(isOpen(*w));
    ASSERT_EQ(liveRows("SCHUTZA"), 1u);
    EXPECT_EQ(number("SCHUTZA", 1, "SCHUTZANR"), 1);
    // The cast to a reference throws if the window is of another class, so this line also proves
    // that the editor for a new row is still the same one.
    EXPECT_TRUE(dynamic_cast<EntityAdd&>(*w).saved());
    EXPECT_EQ(w->getDokumenteGrid()->artLink(), "SA");
    // The documents grid has taken over the number just given, so new documents can be linked to
    // this row.
    EXPECT_EQ(w->getDokumenteGrid()->dokLinkNr(), 1);

    // Its own row does not count as a second row of the category.
    type(*page(*w, "SCHUTZAPAGE2"), "SCHUTZAI", "Casco");
    // The second save changes the stored row: the Italian text arrives there, while row count,
    // number and counter all stay at 1.
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*w));
    ASSERT_EQ(liveRows("SCHUTZA"), 1u);
    EXPECT_EQ(number("SCHUTZA", 1, "SCHUTZANR"), 1);
    EXPECT_EQ(text("SCHUTZA", 1, "SCHUTZAI"), "Casco");
    EXPECT_EQ(counter("SCHUTZANR"), 1);
}

// The edit window checks a category only when it was changed. Otherwise old rows that share one
// could no longer be saved at all.
TEST_F(SchutzATest, AStoredRowIsRefusedOnlyACategoryItChangedToThatAnotherRowHas) {
    equipment("EL", "Elektro", 1);
    const uint32_t hb = equipment("HB", "Hochbau", 2);
    // Rows that already share a category still open and save.
    const uint32_t twin = equipment("EL", "Elektro doppelt", 3);
    auto server = openServer("SCHUTZA");
    // Record 3 has the same category as record 1. Only its remark is changed, so the save has to
    // pass.
    ASSERT_TRUE(server->goTo(twin));
    auto w = openEditor("SCHUTZAEDIT", server);
    type(*page(*w, "SCHUTZAPAGE1"), "BEMERKD", "bleibt doppelt");
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(text("SCHUTZA", twin, "BEMERKD"), "bleibt doppelt");

    ASSERT_TRUE(server->goTo(hb));
    w = openEditor("SCHUTZAEDIT", server);
    type(*w, "FIRMKAT", "EL");
    w->okButton();
    runPostedEvents();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"Schlüssel bereits vergeben!"});
    EXPECT_TRUE(isOpen(*w));
    EXPECT_EQ(focusName(*w), "FIRMKAT");
    // Refused before anything was written: the stored row keeps its old category while the window
    // shows the new one.
    EXPECT_EQ(category(hb), "HB");
    // Typed back to its own category, the row saves; a free one saves too.
    type(*w, "FIRMKAT", "HB");
    // Saves without closing, which is why the next category can be typed into the same window.
    w->okButton(Value(false));
    EXPECT_TRUE(takeBoxes().empty());
    type(*w, "FIRMKAT", "A");
    w->okButton();
    runPostedEvents();
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(category(hb), "A");
}

// Looks at both ways of opening, a stored row and a new one; both have to start on the category
// and have the documents tab.
TEST_F(SchutzATest, EveryOpeningFocusesTheCategoryAndShowsDocumentsWithoutASystemMark) {
    appstate::appState().lMitDokumentVerwaltung = true;
    equipment("EL", "Helm", 1);
    auto server = openServer("SCHUTZA");
    auto w = openEditor("SCHUTZAEDIT", server);
    runPostedEvents();
    EXPECT_EQ(w->caption(), "Änderung Schutzausrüstung");
    EXPECT_EQ(focusName(*w), "FIRMKAT");
    // Asking for a control that the window does not have gives null, and this editor must not have
    // one by that name.
    EXPECT_EQ(w->control(Symbol("SYSTEM")), nullptr);
    EXPECT_EQ(w->control(Symbol("FKBESCHR"))->textValue(), "Elektro");
    EXPECT_TRUE(w->control(Symbol("OKBUTTON"))->isEnabled());
    EXPECT_TRUE(hasTab(*w, "SCHUTZADOKUMENTE"));
    for (const char* p : {"SCHUTZAPAGE1", "SCHUTZAPAGE2", "SCHUTZAPAGE3", "SCHUTZADOKUMENTE"}) {
        page(*w, p);
        shoot(*w, std::string("catalogues_schutza_") + p);
    }
    w->cancelButton();

    w = openEditor("SCHUTZAADD", server);
    runPostedEvents();
    EXPECT_EQ(w->caption(), "Schutzausrüstung anlegen");
    EXPECT_EQ(focusName(*w), "FIRMKAT");
    EXPECT_TRUE(hasTab(*w, "SCHUTZADOKUMENTE"));
    w->cancelButton();
}

// What the file adder was made with and given.
struct AdderCalls {
    // The values that the window passed when it created the adder, in their order.
    std::vector<Value> args;
    // Kept in the order of the calls and without trimming, so that blanks in a name stay visible.
    std::vector<std::string> files;
    bool cleaned = false;
};
// The window creates the adder through the registry and the test never holds that object. What the
// adder was given is therefore collected in this one place, which lives as long as the program.
AdderCalls& adderCalls() {
    static AdderCalls calls;
    return calls;
}

// Takes the place of the real adder and only notes its calls: no document is stored, and each file
// is answered with success. It offers the two methods that the drop uses, under the names
// published below.
class AdderStandIn : public core::Object {
    KB_OBJECT(AdderStandIn)
  public:
    bool addFile(const Value& file) {
        adderCalls().files.push_back(file.toText());
        return true;
    }
    void cleanup() { adderCalls().cleaned = true; }
};
KB_DEFINE_CLASS(AdderStandIn, core::Object, KB_METHOD(AdderStandIn, addFile),
                KB_METHOD(AdderStandIn, cleanup))

// The stand-in for the test's scope; the real adder comes back after it.
struct ScopedAdderStandIn {
    ScopedAdderStandIn() {
        adderCalls() = {};
        core::ClassRegistry::instance().replace(Symbol("CLSADDDOKUMENTE"), [](core::Args a) {
            // Copied into the notes, since they are read long after this call has ended.
            adderCalls().args.assign(a.begin(), a.end());
            return core::ObjectPtr(std::make_shared<AdderStandIn>());
        });
    }
    // Registering the document classes again puts the real factory back, also when an assertion
    // ends the test early.
    ~ScopedAdderStandIn() { documents::registerDocumentClasses(); }
};

TEST_F(SchutzATest, DroppedFilesReachTheAdderWithTheirWholeNames) {
    appstate::appState().lMitDokumentVerwaltung = true;
    equipment("EL", "Helm", 9);
    auto server = openServer("SCHUTZA");
    auto w = openEditor("SCHUTZAEDIT", server);
    // It is enough to set this up after the editor has opened, because the adder is created only
    // when files are dropped.
    ScopedAdderStandIn standIn;
    // Names on Linux may begin and end with blanks; they belong to the name.
    const std::vector<std::string> names = {tmp.file("plan .pdf "), tmp.file(" zwei.pdf")};
    // The events below only point to this object and do not own it, so it has to live until both
    // have been handled.
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& n : names) urls << QUrl::fromLocalFile(QString::fromStdString(n));
    mime.setUrls(urls);
    // A drop follows an enter event that was accepted, as on a real desktop, so both are sent in
    // that order.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->surface(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->surface(), &drop);
    runPostedEvents();
    // Compares whole paths and their order; a trimmed blank at the end of the first name or before
    // "zwei" would show here.
    EXPECT_EQ(adderCalls().files, names);
    // The window, the row's category, a 0, the link kind "SA" and the row's number 9. The size is
    // asserted because the lines below read each position.
    ASSERT_EQ(adderCalls().args.size(), 5u);
    EXPECT_EQ(adderCalls().args[0].asObject().get(), w.get());
    EXPECT_EQ(adderCalls().args[1].toText(), "EL");
    EXPECT_EQ(adderCalls().args[2].asNumber(), 0);
    EXPECT_EQ(adderCalls().args[3].toText(), "SA");
    EXPECT_EQ(adderCalls().args[4].asNumber(), 9);
    EXPECT_TRUE(adderCalls().cleaned);
    // The drop also brings the documents tab to the front, although it was made on the window and
    // not on that page.
    EXPECT_EQ(currentTab(*w), Symbol("SCHUTZADOKUMENTE"));
    w->cancelButton();
}

}  // namespace
}  // namespace kb::catalogues::test
