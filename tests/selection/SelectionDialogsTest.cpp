// The selection's small dialogs offscreen under the main dialog: the detail dialog's
// conversions, lookups and widened form, GETSELECTPOSITION, the logic dialog, the options'
// INI keys, the column dialog's defaults and widths, and the sums over numeric columns.
#include <QApplication>
#include <QFontDialog>

#include "GuiTestSupport.h"
#include "SelectionTestSupport.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/gui/Controls.h"
#include "platform/gui/GuiRegistration.h"
#include "platform/gui/ItemViews.h"
#include "platform/os/Folders.h"
#include "resources/Resources.h"
#include "selection/DataSelectionDialog.h"
#include "selection/SelectionDialogs.h"
#include "support/RecordingServices.h"
#include "support/gui/TextFit.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/framework/GeneralDialogWindow.h"

#include <optional>

namespace kb::selection::test {
namespace {

using core::Date;
using core::Symbol;
using core::Value;
using Detail = DataSelectionDetailDialog;

// A stand-in for the array choice: answers position `pick` (0: cancelled) and records what it
// was given.
class StandInChoice : public core::Object {
    KB_OBJECT(StandInChoice)
  public:
    // The dialog under test creates this object through the class registry, so a test has no hold
    // on the instance and works through the statics. preselection is set only when a third
    // argument comes; otherwise it keeps the value of an earlier choice.
    explicit StandInChoice(core::Args a) {
        given = a.size();
        if (a.size() > 2) preselection = a[2];
    }
    static inline int pick = 0;
    static inline size_t given = 0;
    static inline Value preselection;
    Value show(const Value&) { return Value(pick ? 1 : 2); }
    // 1 means confirmed and 2 cancelled, the same numbers the selection's own dialogs give as
    // their result.
    Value result() { return Value(pick ? 1 : 2); }
    Value selected() { return Value(pick); }
};
// Registered under the name the dialogs ask for, so they get this class without knowing it.
KB_DEFINE_CLASS_NAMED(StandInChoice, "CHOICEDIALOG", core::Object, KB_METHOD(StandInChoice, show),
                      KB_METHOD(StandInChoice, result), KB_METHOD(StandInChoice, selected))

// Stand-ins for the calendar and the table choice.
class StandInCalendar : public core::Object {
    KB_OBJECT(StandInCalendar)
  public:
    // The date goes into the control as soon as the calendar is made; show() adds nothing. A
    // second argument that is no control is passed over.
    explicit StandInCalendar(core::Args a) {
        if (a.size() > 1 && a[1].isObject())
            if (auto* c = dynamic_cast<gui::Control*>(a[1].asObject().get()))
                c->setValue(Value(Date::fromYmd(2011, 5, 6)));
        ++opened;
    }
    // The fixture does not reset this count, so the test that expects 1 holds only while no other
    // test opens the calendar earlier in the same process.
    static inline int opened = 0;
    Value show(const Value&) { return Value(1); }
};
KB_DEFINE_CLASS_NAMED(StandInCalendar, "SELECTDATE", core::Object, KB_METHOD(StandInCalendar, show))

class StandInTableChoice : public core::Object {
    KB_OBJECT(StandInTableChoice)
  public:
    explicit StandInTableChoice(core::Args a) {
        table = core::argAt(a, 1).toText();
        columns = core::argAt(a, 2).isArray() ? core::argAt(a, 2).asArray()->size() : 0;
    }
    static inline std::string table;
    static inline size_t columns = 0;
    static inline int cleanups = 0;
    static inline core::ObjectPtr server;
    Value show(const Value&) { return Value(1); }
    int result() { return 1; }
    // The method is registered as SERVER below; its C++ name differs because the static field
    // already uses that name.
    Value serverOf() { return Value(server); }
    void cleanup() { ++cleanups; }
};
KB_DEFINE_CLASS_NAMED(StandInTableChoice, "DBCHOICEDIALOG", core::Object,
                      KB_METHOD(StandInTableChoice, show), KB_METHOD(StandInTableChoice, result),
                      KB_METHOD_AS(StandInTableChoice, "SERVER", serverOf),
                      KB_METHOD(StandInTableChoice, cleanup))

class SubDialogTest : public SelectionTest {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        // What the dialogs look up by name has to be registered before create() below asks the
        // registry for the main dialog.
        gui::registerGuiClasses();
        ui::registerControlClasses();
        resources::registerDialogTemplates();
        registerSelectionClasses();
        core::registerClass<StandInChoice>();
        core::registerClass<StandInCalendar>();
        core::registerClass<StandInTableChoice>();
        core::setGlobal("INIFILE", Value(core::ObjectPtr(ini)));
        add({"Anton", "Bozen", 10, Date::fromYmd(2012, 3, 1), true});
        const Value args[] = {Value(), Value(core::ObjectPtr(server))};
        main = std::dynamic_pointer_cast<DataSelectionDialog>(
            core::ClassRegistry::instance().create("DATASELECTIONDIALOG", core::Args(args, 2)));
        ASSERT_TRUE(main);
        main->send("ADDKRITERIUM", {Value(Symbol("NAME")), Value("Name")});
        // ORT gets a list of values and NAME none; the lookup tests rest on this difference, and
        // positions 1 to 3 there mean BOZEN, MERAN and ZIRL.
        main->send("ADDKRITERIUM", {Value(Symbol("ORT")), Value("Ort"),
                                    Value::array({Value("BOZEN"), Value("MERAN"), Value("ZIRL")})});
        main->send("ADDKRITERIUM", {Value(Symbol("DATUM")), Value("Datum")});
        main->send("ADDKRITERIUM", {Value(Symbol("BETRAG")), Value("Betrag")});
        main->send("SETUP");
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at its ASSERT, so main may be null here. The
        // dialog goes first, before the INI global and the base fixture it was built on.
        if (main) main->cleanup();
        main.reset();
        core::setGlobal("INIFILE", Value());
        SelectionTest::TearDown();
    }
    template <class T>
    std::shared_ptr<T> make(const char* cls, std::vector<Value> args) {
        // The main dialog becomes the first argument of each dialog made here, ahead of the
        // caller's own. The cast gives null for an object of another type.
        args.insert(args.begin(), Value(core::ObjectPtr(main)));
        return std::dynamic_pointer_cast<T>(core::ClassRegistry::instance().create(
            Symbol(cls), core::Args(args.data(), args.size())));
    }
    std::shared_ptr<Detail> detail(const Value& von, const Value& bis, const char* field,
                                   bool multiple = false) {
        return make<Detail>("DATASELECTIONDETAILDIALOG",
                            {von, bis, Value(Symbol(field)), Value("Kriterium"), Value(multiple)});
    }
    bool lookupShown(Detail& d, int id) {
        auto* e = d.controlAs<SelectLookupSle>(id);
        return e && e->lookupButton() && !e->buttonSuppressed();
    }

    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<files::IniFileSpec> ini =
        std::make_shared<files::IniFileSpec>(dataDir.file("user.ini"));
    std::shared_ptr<DataSelectionDialog> main;
};

TEST(GetSelectPosition, PairsPlainItemsAndNumbersAsText) {
    // Pairs are compared by their second element, as text: "12" finds the number 12 at position 2.
    // Positions start at 1, and 0 means not found. With duplicates the first wins, and case
    // counts.
    const core::Array pairs{Value::array({Value("elf"), Value(11)}),
                            Value::array({Value("zwölf"), Value(12)})};
    EXPECT_EQ(getSelectPosition(pairs, Value("12")), 2);
    EXPECT_EQ(getSelectPosition(pairs, Value(11)), 1);
    EXPECT_EQ(getSelectPosition(pairs, Value("13")), 0);
    const core::Array plain{Value("A"), Value("B"), Value("B")};
    EXPECT_EQ(getSelectPosition(plain, Value("B")), 2);
    EXPECT_EQ(getSelectPosition(plain, Value("b")), 0);
    EXPECT_EQ(getSelectPosition({}, Value("A")), 0);
}

TEST_F(SubDialogTest, TheConversionsByTheKindOfTheLowerBound) {
    // What can be read from the start counts, with comma or point as decimal sign: "12x" gives 12,
    // "-3,5" gives -3.5. A text with no number gives 0, so the bound stays numeric.
    const std::pair<const char*, double> numbers[] = {
        {"12x", 12}, {"x", 0}, {"-3,5", -3.5}, {" 7.25 ", 7.25}, {"", 0}};
    for (const auto& [typed, expected] : numbers) {
        const Value v = Detail::convert(Detail::Kind::Numeric, Value(typed));
        ASSERT_TRUE(v.isNumber()) << typed;
        EXPECT_DOUBLE_EQ(v.asNumber(), expected) << typed;
    }
    // An unreadable date gives an empty date rather than NIL, so the bound keeps its type.
    const std::pair<const char*, Date> dates[] = {
        {"31/12/2010", Date::fromYmd(2010, 12, 31)}, {"kein Datum", Date()}, {"", Date()}};
    for (const auto& [typed, expected] : dates) {
        const Value v = Detail::convert(Detail::Kind::Date, Value(typed));
        ASSERT_TRUE(v.isDate()) << typed;
        EXPECT_EQ(v.asDate(), expected) << typed;
    }
    EXPECT_EQ(Detail::convert(Detail::Kind::String, Value("abc")).asString(), "abc");
    EXPECT_EQ(Detail::convert(Detail::Kind::Numeric, Value(4)).asNumber(), 4);
}

TEST_F(SubDialogTest, LookupsByKind) {
    // A date: the calendar on both edits and the date picture.
    auto date =
        detail(Value(Date::fromYmd(2010, 12, 31)), Value(Date::fromYmd(2010, 1, 1)), "DATUM");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->kind(), Detail::Kind::Date);
    EXPECT_TRUE(lookupShown(*date, Detail::kVon));
    EXPECT_TRUE(lookupShown(*date, Detail::kBis));
    EXPECT_EQ(date->vonEdit()->picture(), "99/99/9999");
    date->okButton();  // a range upside down is accepted unchanged
    EXPECT_EQ(date->von().asDate(), Date::fromYmd(2010, 12, 31));
    EXPECT_EQ(date->bis().asDate(), Date::fromYmd(2010, 1, 1));
    // A text without lookup: no buttons.
    auto name = detail(Value(""), Value(""), "NAME");
    EXPECT_FALSE(name->hasLookup());
    EXPECT_FALSE(lookupShown(*name, Detail::kVon));
    EXPECT_FALSE(lookupShown(*name, Detail::kBis));
    name->searchVon();  // nothing to choose from: nothing happens
    EXPECT_EQ(StandInChoice::given, 0u);
    // The list of values fills BIS only while it is empty; BIS's own choice leaves VON.
    auto ort = detail(Value(""), Value(""), "ORT");
    EXPECT_TRUE(ort->hasLookup());
    // Position 2 is MERAN. VON takes it, and so does BIS because it is empty; the next choice,
    // ZIRL, then changes VON alone.
    StandInChoice::pick = 2;
    ort->searchVon();
    EXPECT_EQ(ort->vonEdit()->textValue(), "MERAN");
    EXPECT_EQ(ort->bisEdit()->textValue(), "MERAN");
    StandInChoice::pick = 3;
    ort->searchVon();
    EXPECT_EQ(StandInChoice::preselection.asNumber(), 2);  // MERAN preselected
    EXPECT_EQ(ort->vonEdit()->textValue(), "ZIRL");
    EXPECT_EQ(ort->bisEdit()->textValue(), "MERAN");
    StandInChoice::pick = 1;
    ort->searchBis();
    EXPECT_EQ(StandInChoice::given, 2u);  // no preselection, no multiple mode
    EXPECT_EQ(ort->vonEdit()->textValue(), "ZIRL");
    EXPECT_EQ(ort->bisEdit()->textValue(), "BOZEN");
    StandInChoice::pick = 0;
    ort->searchBis();  // cancelled
    EXPECT_EQ(ort->bisEdit()->textValue(), "BOZEN");
    // Cancelling after a lookup gives the bounds passed in.
    ort->cancelButton();
    EXPECT_EQ(ort->result(), 2);
    EXPECT_EQ(ort->von().asString(), "");
}

TEST_F(SubDialogTest, TheCalendarAndTheTableChoiceFillOneEditOnly) {
    auto date = detail(Value(Date()), Value(Date()), "DATUM");
    date->searchVon();
    EXPECT_EQ(StandInCalendar::opened, 1);
    EXPECT_EQ(date->vonEdit()->value().asDate(), Date::fromYmd(2011, 5, 6));
    EXPECT_TRUE(date->bisEdit()->value().asDate().empty());
    // A lookup table: VON takes the chosen record's value field, BIS stays empty.
    SelectKriterium& name = *main->getKriterium(Symbol("NAME"));
    name.symServer = Symbol("SELLOOKUP");
    name.symValue = Symbol("NAME");
    // The chosen record is the one this server stands on: goTop puts it on Anton, and VON reads
    // NAME from there.
    StandInTableChoice::server = server;
    server->goTop();
    auto lookup = detail(Value(""), Value(""), "NAME");
    EXPECT_TRUE(lookup->hasLookup());
    lookup->searchVon();
    EXPECT_EQ(StandInTableChoice::table, "SELLOOKUP");
    EXPECT_EQ(StandInTableChoice::columns, 2u);
    EXPECT_EQ(StandInTableChoice::cleanups, 1);
    EXPECT_EQ(core::allTrim(lookup->vonEdit()->textValue()), "ANTON");  // the edit's upper case
    EXPECT_EQ(core::allTrim(lookup->bisEdit()->textValue()), "");
    // The static pointer would otherwise keep the table object alive past the test.
    StandInTableChoice::server.reset();
}

TEST_F(SubDialogTest, TypedLettersBecomeUpperCase) {
    auto name = detail(Value(""), Value(""), "NAME");
    ASSERT_TRUE(name);
    // Keys are sent to the widget, so it is the edit's own input handling that turns them to upper
    // case. okButton then takes the text into von().
    gui::test::typeText(name->vonEdit()->widget(), "abc");
    name->okButton();
    EXPECT_EQ(core::allTrim(name->von().asString()), "ABC");
}

TEST_F(SubDialogTest, AModeFlagWidensTheFormAndDisablesBis) {
    auto plain = detail(Value(""), Value(""), "NAME");
    auto wide = detail(Value(""), Value(""), "NAME", true);
    ASSERT_TRUE(plain && wide);
    // The form doubles, VON takes the added width, and the buttons move by half of it to keep
    // their place relative to the middle. With w = 300 the form is 600 wide, VON grows by 300 and
    // the buttons move 150 to the right at the same height.
    const int w = plain->size().width;
    EXPECT_EQ(wide->size().width, 2 * w);
    EXPECT_EQ(wide->vonEdit()->size().width, plain->vonEdit()->size().width + w);
    for (int id : {Detail::kOk, Detail::kCancel}) {
        EXPECT_EQ(wide->control(id)->origin().x, plain->control(id)->origin().x + w / 2);
        EXPECT_EQ(wide->control(id)->origin().y, plain->control(id)->origin().y);
    }
    // Several values are all entered in VON, so BIS and its label are switched off.
    EXPECT_FALSE(wide->bisEdit()->isEnabled());
    EXPECT_FALSE(wide->control(Detail::kScBis)->isEnabled());
    EXPECT_TRUE(wide->vonEdit()->multiple());
    screenshotModal(*plain, "dataselection-detail");
    screenshotModal(*wide, "dataselection-detail-wide");
}

TEST_F(SubDialogTest, TheMultipleEditShowsItsChoiceJoined) {
    auto d = detail(Value(""), Value(""), "ORT", true);
    SelectLookupSle& e = *d->vonEdit();
    // Positions start at 1. The chosen elements are trimmed and joined with a comma, so "A " and "
    // C" become "A,C". A position past the end gives NIL.
    e.selectPositions({1, 3}, Value::array({Value("A "), Value("B"), Value(" C")}));
    EXPECT_EQ(e.textValue(), "A,C");
    EXPECT_TRUE(e.getElement(4).isNil());
    // Setting a text works the other way: it is split at "-", B and C are found at positions 2 and
    // 3, and X, which is not in the list, is dropped. The text is then written anew with a comma.
    e.setValue(Value("B-C-X"));
    EXPECT_EQ(e.selectedPositions(), (std::vector<int>{2, 3}));
    EXPECT_EQ(e.textValue(), "B,C");
}

TEST_F(SubDialogTest, TheLogicDialogGivesItsBoxAsBothBounds) {
    auto d = make<DataSelectionDetailLogicDialog>(
        "DATASELECTIONDETAILLOGICDIALOG", {Value(false), Value(Symbol("AKTIV")), Value("Aktiv")});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->caption(), "Aktiv");
    auto* box = d->controlAs<gui::CheckBox>(100);
    EXPECT_EQ(box->caption(), "Aktiv");
    EXPECT_FALSE(box->checked());
    // One box serves for both bounds: once it is ticked and confirmed, VON and BIS both give true,
    // though the dialog was opened with false.
    box->setChecked(true);
    d->okButton();
    EXPECT_EQ(d->result(), 1);
    EXPECT_TRUE(d->send("VON").asLogical());
    EXPECT_TRUE(d->send("BIS").asLogical());
    screenshotModal(*d, "dataselection-detail-logic");
}

TEST_F(SubDialogTest, TheOptionsDefaultsKeysAndFontText) {
    auto d = make<DataSelectionOptionenDialog>("DATASELECTIONOPTIONENDIALOG", {});
    ASSERT_TRUE(d);
    using O = DataSelectionOptionenDialog;
    EXPECT_EQ(d->control(O::kPfad)->textValue(), os::tempDirectory());
    EXPECT_FALSE(d->control(O::kTempDatei)->value().asLogical());
    EXPECT_FALSE(d->control(O::kDelimitedExport)->value().asLogical());
    EXPECT_EQ(d->control(O::kFontName)->textValue(), "Arial (9)");
    screenshotModal(*d, "dataselection-options");
    d->control(O::kTempDatei)->setValue(Value(true));
    d->control(O::kQuerformat)->setValue(Value(true));
    // The blanks around the path show that it is trimmed on saving.
    d->control(O::kPfad)->setValue(Value("  /srv/export  "));
    {
        // The font dialog answers Courier 12.
        kb::test::ScopedModalHook hook([](gui::ModalRequest& r) {
            EXPECT_EQ(r.kind, "FONT");
            if (auto* fd = qobject_cast<QFontDialog*>(r.dialog))
                fd->setCurrentFont(QFont("Courier", 12)), fd->accept();
            return 1;
        });
        d->searchFont();
    }
    EXPECT_EQ(d->fontSize(), 12);
    d->okButton();
    EXPECT_EQ(ini->getString("DataSelection", "SavePath"), "/srv/export");
    EXPECT_TRUE(ini->getLogic("DataSelection", "TempDatei"));
    // The default true makes an unwritten key show up: false can then only come from the file.
    EXPECT_FALSE(ini->getLogic("DataSelection", "DelimitedExport", Value(true)));
    // OK passes orientation and font to the main dialog's selection. The font name is compared
    // with what the dialog holds, so the check does not depend on Courier being installed.
    EXPECT_TRUE(main->selection()->lLandscape);
    EXPECT_EQ(main->selection()->nFontSize, 12);
    EXPECT_EQ(main->selection()->cFontName, d->fontName());
    // Read back from the INI.
    auto again = make<DataSelectionOptionenDialog>("DATASELECTIONOPTIONENDIALOG", {});
    EXPECT_EQ(again->control(O::kPfad)->textValue(), "/srv/export");
    EXPECT_TRUE(again->control(O::kTempDatei)->value().asLogical());
}

TEST_F(SubDialogTest, TheColumnDialogStoresDefaultsAndRefusesWidthZero) {
    auto d = make<DataSelectionSpaltenDialog>("DATASELECTIONSPALTENDIALOG", {Value("BETRAG")});
    ASSERT_TRUE(d);
    using S = DataSelectionSpaltenDialog;
    DataSelection& s = *main->selection();
    EXPECT_EQ(d->caption(), "Breite, Ausrichtung und Überschrift der Spalte:BETRAG");
    EXPECT_EQ(static_cast<int>(d->control(S::kBreite)->value().asNumber()),
              s.getSpaltenBreite("BETRAG"));
    EXPECT_EQ(d->control(S::kAusrichtung)->value().asString(), "R");
    screenshotModal(*d, "dataselection-column");
    // Width 0 is refused with one beep and without closing, so the same dialog can be used again
    // below.
    d->control(S::kBreite)->setValue(Value(0));
    d->okButton();
    EXPECT_EQ(rec->beeps, 1);
    EXPECT_NE(d->result(), 1);  // stays open
    // The edit is emptied first so that the typed text stands alone. A negative width is accepted
    // and stored with its sign.
    d->control(S::kBreite)->setValue(Value(""));
    gui::test::typeText(d->control(S::kBreite)->widget(), "-25");
    EXPECT_EQ(d->control(S::kBreite)->value().asNumber(), -25);
    d->control(S::kTitel)->setValue(Value(""));
    d->okButton();
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(s.getSpaltenBreite("BETRAG"), -25);
    EXPECT_EQ(s.getSpaltenAusrichtung("BETRAG"), "R");
    EXPECT_FALSE(s.getSpaltenTitel("BETRAG").empty());  // an emptied heading keeps the derived
}

TEST_F(SubDialogTest, TheSumsOfferNumericColumnsOnlyAndOkReplacesTheList) {
    DataSelection& s = *main->selection();
    // Of these four columns only BETRAG is numeric: NAME and FNAME hold text, DATUM a date.
    s.aSelected = {
        {"Name", "NAME"}, {"Betrag", "BETRAG"}, {"Datum", "DATUM"}, {"Firmenname", "FNAME"}};
    // Neither name is among the columns offered. Both survive a cancel, but OK replaces the whole
    // list with the ticked rows, so they are gone after it. BETRAG2 also shows that names are
    // compared whole and not by their beginning.
    s.aSummen = std::vector<std::string>{"BETRAG2", "WEG"};
    auto d = make<DataSelectionSummenDialog>("DATASELECTIONSUMMENDIALOG", {});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->rows(), (std::vector<std::string>{"BETRAG"}));
    auto* lv = d->controlAs<ui::EnhListView>(DataSelectionSummenDialog::kSummenFelder);
    EXPECT_EQ(lv->stateImageIndex(1), 1);  // BETRAG2 is no total of BETRAG
    screenshotModal(*d, "dataselection-sums");
    d->cancelButton();
    EXPECT_EQ(s.aSummen->size(), 2u);
    auto again = make<DataSelectionSummenDialog>("DATASELECTIONSUMMENDIALOG", {});
    again->controlAs<ui::EnhListView>(DataSelectionSummenDialog::kSummenFelder)
        ->setStateImageIndex(1, 2);
    again->okButton();
    EXPECT_EQ(*s.aSummen, (std::vector<std::string>{"BETRAG"}));
    auto third = make<DataSelectionSummenDialog>("DATASELECTIONSUMMENDIALOG", {});
    EXPECT_EQ(third->controlAs<ui::EnhListView>(DataSelectionSummenDialog::kSummenFelder)
                  ->stateImageIndex(1),
              2);
    // Image 1 takes the tick away again. OK with nothing ticked then leaves a list that is empty
    // but still present.
    third->controlAs<ui::EnhListView>(DataSelectionSummenDialog::kSummenFelder)
        ->setStateImageIndex(1, 1);
    third->okButton();
    EXPECT_TRUE(s.aSummen->empty());
}

// The selection's windows with the shipped Italian table (loaded before the main dialog is
// made): pictures to look at for German texts left, and no text cut off.
class ItalianSubDialogTest : public SubDialogTest {
  protected:
    void SetUp() override {
        italian.emplace();
        ASSERT_TRUE(italian->loaded());
        SubDialogTest::SetUp();
    }
    void TearDown() override {
        // The reverse of SetUp: the dialogs are taken down while the Italian texts are still
        // loaded.
        SubDialogTest::TearDown();
        italian.reset();
    }
    std::optional<kb::test::ShippedItalianTexts> italian;
};

TEST_F(ItalianSubDialogTest, EachWindowSpeaksItalianAndShowsItsTextsWhole) {
    // This window is not run modally: it is created, shown and ended by hand here, while the
    // others go through screenshotModal.
    auto view = std::make_shared<ui::GeneralDialogWindow>(
        nullptr, Symbol("_DATASELECTIONVIEWDIALOG"), false);
    view->create();
    const std::pair<const char*, std::shared_ptr<gui::Window>> windows[] = {
        {"main", main},
        {"detail", detail(Value(""), Value(""), "NAME")},
        {"detail_logic",
         make<gui::Window>("DATASELECTIONDETAILLOGICDIALOG",
                           {Value(false), Value(Symbol("AKTIV")), Value("Attivo")})},
        {"options", make<gui::Window>("DATASELECTIONOPTIONENDIALOG", {})},
        {"column", make<gui::Window>("DATASELECTIONSPALTENDIALOG", {Value("BETRAG")})},
        {"sums", make<gui::Window>("DATASELECTIONSUMMENDIALOG", {})},
        {"view", view},
    };
    for (const auto& [name, w] : windows) {
        ASSERT_TRUE(w) << name;
        const std::string shot = std::string("italian_dataselection_") + name;
        std::vector<std::string> clipped;
        // The texts have to be measured while the window is up, so for the modal ones
        // screenshotModal is handed this function to call. Inside it w is a raw pointer under the
        // same name, and clipped is captured by reference so that the result can be read
        // afterwards.
        auto look = [&, w = w.get()] { clipped = kb::test::clippedTexts(w->widget()); };
        if (w == view) {
            view->show();
            // Pending events have to run first, so that the layout is done before the texts are
            // measured.
            QApplication::processEvents();
            look();
            EXPECT_FALSE(gui::test::saveScreenshot(view->widget(), shot).empty());
        } else {
            screenshotModal(*w, shot, look);
        }
        EXPECT_TRUE(clipped.empty()) << name << ": " << ::testing::PrintToString(clipped);
    }
    view->endWindow();
}

}  // namespace
}  // namespace kb::selection::test
