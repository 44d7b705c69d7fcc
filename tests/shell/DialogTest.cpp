// The forms of the application dialogs: their controls by name, id, class, caption and
// dialog-unit geometry, the tab order, the lookup edits' class, the hooks, the standard buttons,
// the interface texts beside the template-only statics, the program-type group both ways, the
// behaviour of the program-type and qualification dialogs, and screenshots of the four forms.

#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "GuiTestSupport.h"
#include "TableTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "data/BufferServer.h"
#include "data/DataRegistration.h"
#include "files/IniFileSpec.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/DbServer.h"
#include "platform/os/StringModules.h"
#include "shell/Dialog.h"
#include "shell/ShellRegistration.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/gui/TextFit.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/EnhancedSLE.h"
#include "ui/controls/SpecialControl.h"
#include "ui/framework/DynMenu.h"

namespace kb::shell {
namespace {

using core::Symbol;
using core::Value;

// Stands in for the lookup edit while the controls library has not registered it.
class LookupStandIn : public ui::EnhancedSLE {
    KB_OBJECT(LookupStandIn)
  public:
    using ui::EnhancedSLE::EnhancedSLE;
};
KB_DEFINE_CLASS_NAMED(LookupStandIn, "LOOKUPSLE", ui::EnhancedSLE)

void registerControls() {
    ui::registerControlClasses();
    registerShellClasses();
    auto& factory = gui::ControlFactory::instance();
    if (!factory.has(Symbol("LOOKUPSLE")))
        factory.add(
            Symbol("LOOKUPSLE"),
            [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
                // The template item's id goes to the control, because ids() and expectRows() find
                // controls by that id.
                return ui::makeControl<LookupStandIn>(&owner, item.id);
            });
}

// Builds a dialog ready for inspection. Construction and create() are separate steps: the
// constructor takes owner and extra, and the controls can be used after create(). The registration
// has to come before both, since the template's controls are made from the registered classes.
template <class T>
std::shared_ptr<T> form(gui::Window* owner = nullptr, Value extra = {}) {
    registerControls();
    auto d = std::make_shared<T>(owner, std::move(extra));
    d->create();
    return d;
}

// The ids of the template's controls in the window's order (a lookup edit's own button is left
// out).
std::vector<int> ids(const gui::Window& w) {
    // Each control's id is looked up in the window's own template, and one without an item there
    // is skipped. The window's order is kept rather than sorted, so comparing the result with a
    // list of ids checks the tab order as well as completeness.
    std::vector<int> out;
    for (const auto& c : w.controls())
        if (w.dialogTemplate() && w.dialogTemplate()->item(c->controlId()))
            out.push_back(c->controlId());
    return out;
}

// Both ends are included: range(100, 120) gives 21 ids. With from greater than to the result is
// empty.
std::vector<int> range(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
}

// One expected control. The geometry is in dialog units, as in the template, and is turned into
// pixels by the form under test.
struct Row {
    int id;
    const char* name;  // "" for a template-only static
    const char* cls;
    const char* caption;
    int x, y, cx, cy;
};

// Checks just the rows it is given, so a caller may list a sample and leave completeness to ids().
// A missing control ends this function at its ASSERT and the rows after it go unchecked, but the
// calling test carries on.
void expectRows(const DialogForm& d, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        gui::Control* c = d.control(r.id);
        ASSERT_NE(c, nullptr);
        // An empty name skips both name checks; such a static can be reached by its id alone.
        if (*r.name) {
            EXPECT_EQ(d.control(Symbol(r.name)), c);
            EXPECT_EQ(c->hyperLabel().name, Symbol(r.name));
        }
        EXPECT_EQ(c->className(), Symbol(r.cls));
        EXPECT_EQ(c->caption(), r.caption);
        // The form converts the units itself, so the expected pixels follow the font the form runs
        // with and the rows hold on differing displays.
        EXPECT_EQ(c->widget()->geometry(), d.dluToPixels(r.x, r.y, r.cx, r.cy));
    }
}

TEST(DialogForms, ProgramTypeFormControlsTabOrderAndGroup) {
    auto d = form<ProgrammTypUmschaltenForm>();
    EXPECT_EQ(d->className(), Symbol("_PROGRAMMTYPUMSCHALTEN"));
    EXPECT_EQ(d->caption(), "Programmtyp umschalten");
    EXPECT_EQ(d->hyperLabel().name, Symbol("_PROGRAMMTYPUMSCHALTEN"));
    EXPECT_EQ(d->hyperLabel().caption, "Programmtyp umschalten");
    EXPECT_TRUE(d->escKeyClose(Value()));
    // The group frame has the lowest id, 100, yet stands last in the order, behind the radio
    // buttons and the two push buttons.
    EXPECT_EQ(ids(*d), (std::vector<int>{101, 102, 103, 104, 105, 100}));
    expectRows(*d, {{101, "TYPSYSTEM", "ENHANCEDRB", "System", 176, 14, 70, 12},
                    {102, "TYPMULI", "ENHANCEDRB", "Multi", 99, 14, 69, 12},
                    {103, "TYPSINGEL", "ENHANCEDRB", "Einzel", 22, 14, 69, 12},
                    {104, "OKBUTTON", "OKBUTTON", "&OK", 54, 41, 64, 14},
                    {105, "CANCELBUTTON", "CANCELBUTTON", "A&bbrechen", 143, 41, 63, 14},
                    {100, "TYP", "RADIOBUTTONGROUP", "Typ", 14, 3, 245, 29}});
    // The typed members have to be the very objects the lookup by id returns, not second controls
    // with the same data.
    EXPECT_EQ(d->typ, d->control(100));
    EXPECT_EQ(d->typSingel, d->control(103));
    // Radio buttons carry no tab stop; the buttons do.
    EXPECT_EQ(d->typSystem->style() & gui::WS_TABSTOP, 0u);
    EXPECT_NE(d->okButtonControl->style() & gui::WS_TABSTOP, 0u);
    // The frame lies below the buttons it frames.
    const auto& kids = d->surface()->children();
    // Qt stacks sibling widgets in the order of the children list, later ones on top. A frame with
    // a higher index than its buttons would cover them and take their mouse clicks.
    EXPECT_LT(kids.indexOf(d->typ->widget()), kids.indexOf(d->typSingel->widget()));

    // The group both ways: a chosen button gives its value, a value chooses its button.
    EXPECT_TRUE(d->typ->value().isNil());
    // The values run against the ids: Einzel is "1" with id 103, Multi "2" with 102, System "3"
    // with 101. A value derived from the id order would fail here.
    const std::pair<gui::RadioButton*, const char*> pairs[] = {
        {d->typSingel, "1"}, {d->typMuli, "2"}, {d->typSystem, "3"}};
    for (const auto& [button, value] : pairs) {
        button->button()->click();
        EXPECT_EQ(d->typ->value().asString(), value);
    }
    // The clicks above end on System, value "3", and this loop begins with "1", so each setValue()
    // has to move the choice and cannot pass because its button was already pressed.
    for (const auto& [button, value] : pairs) {
        d->typ->setValue(Value(value));
        EXPECT_TRUE(button->pressed()) << value;
    }
}

TEST(DialogForms, StandardButtonTexts) {
    auto d = form<VonBisPosDialogForm>();
    // The texts are compared through the string table by number, with the German text as the
    // default for a number the table lacks. The check therefore holds with and without a loaded
    // table.
    EXPECT_EQ(d->okButtonControl->caption(), core::resString(5401, "&OK"));
    EXPECT_EQ(d->okButtonControl->hyperLabel().description,
              core::resString(5402, "Speichert die Änderungen und schließt das Fenster (F12)"));
    EXPECT_EQ(d->cancelButtonControl->caption(), core::resString(5372, "A&bbrechen"));
    EXPECT_EQ(d->cancelButtonControl->hyperLabel().description,
              core::resString(5373, "Verwirft die Änderungen und schließt das Fenster (ESC)"));
    EXPECT_NE(d->okButtonControl->hyperLabel().description,
              "Speichern der Änderungen und Schließen des Fensters (F12)");
}

TEST(DialogForms, SetupFormControlsAndLookupEdits) {
    auto d = form<SetupDialogForm>();
    EXPECT_EQ(d->caption(), "Einstellungen");
    EXPECT_EQ(d->hyperLabel().name, Symbol("_SETUPDIALOG"));
    std::vector<int> order = range(100, 120);
    // The ids have a gap: 100 to 120 gives 21 controls and 131 to 149 another 19, so the form has
    // 40, and none between 121 and 130.
    for (int i = 131; i <= 149; ++i) order.push_back(i);
    EXPECT_EQ(ids(*d), order);
    // Without a registered CBLOOKUPSLE the lookup edits are the controls library's LOOKUPSLE.
    const char* lookup =
        gui::ControlFactory::instance().has(Symbol("CBLOOKUPSLE")) ? "CBLOOKUPSLE" : "LOOKUPSLE";
    expectRows(*d, {{100, "SC_FNAME", "FIXEDTEXT", "Firmenbezeichnung", 3, 5, 83, 11},
                    {103, "STR", "ENHANCEDSLE", "", 87, 17, 200, 13},
                    {106, "ORT", "ENHANCEDSLE", "", 127, 31, 160, 12},
                    {107, "ITALIENISCHBOX", "GROUPBOX", "in Italienisch", 1, 43, 291, 49},
                    {113, "ORTI", "ENHANCEDSLE", "", 87, 77, 200, 12},
                    {116, "", "FIXEDTEXT", "Firmen-Kategorie", 3, 110, 83, 11},
                    {117, "FIRMKAT", lookup, "", 87, 108, 40, 13},
                    {120, "FIRMKAT4", lookup, "", 261, 108, 40, 13},
                    {132, "SPR", lookup, "", 87, 163, 13, 12},
                    {136, "INFORMATIONENFREIGEBEN", "ENHANCEDCB",
                     "Schutzausrüstungen und Informationen ändern lassen", 252, 194, 190, 11},
                    {142, "PAPERBACKGROUND", "ENHANCEDCB", "Browser-Hintergrund einfärben", 3, 243,
                     241, 11},
                    {143, "", "FIXEDTEXT", "Farbe", 252, 243, 83, 11},
                    {146, "PAPERBACKGROUNDB", "ENHANCEDSLE", "", 402, 241, 26, 13},
                    {147, "SELECTCOLORBUTTON", "ENHANCEDPB", "...", 430, 241, 14, 13},
                    {149, "CANCELBUTTON", "CANCELBUTTON", "A&bbrechen", 378, 20, 64, 15}});
    EXPECT_EQ(d->firmKat3, d->control(Symbol("FIRMKAT3")));
    EXPECT_EQ(d->mitArbAbGruppen, d->control(141));
    // Styles: caps on the category and colour edits, the box's text to the left, no tab stop
    // on the colour button.
    EXPECT_NE(d->firmKat->style() & gui::ES_UPPERCASE, 0u);
    // The firm name is the counter-check: it has to keep mixed case, so the caps style must be
    // absent where the category and colour edits carry it.
    EXPECT_EQ(d->fName->style() & gui::ES_UPPERCASE, 0u);
    EXPECT_NE(d->paperBackgroundR->style() & gui::ES_UPPERCASE, 0u);
    EXPECT_NE(d->openRW->style() & gui::BS_LEFTTEXT, 0u);
    EXPECT_EQ(d->selectColorButton->style() & gui::WS_TABSTOP, 0u);
    EXPECT_NE(d->italienischBox->style() & gui::WS_GROUP, 0u);
    // A template-only static has no member: no hyper label name.
    EXPECT_TRUE(d->control(116)->hyperLabel().name.empty());
}

TEST(DialogForms, RangeAndQualificationForms) {
    auto plans = form<VonBisPosDialogForm>();
    EXPECT_EQ(plans->caption(), "Sicherheitspläne löschen");
    EXPECT_EQ(ids(*plans), (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107}));
    expectRows(*plans, {{100, "", "FIXEDTEXT", "von Sicherheits-Plan", 14, 11, 84, 11},
                        {102, "VONPOSBESCHR", "ENHANCEDSLE", "", 183, 8, 173, 12},
                        {103, "", "FIXEDTEXT", "bis Sicherheitsplan", 14, 24, 84, 11},
                        {104, "BISPOS", "LOOKUPSLE", "", 103, 22, 67, 12},
                        {106, "OKBUTTON", "OKBUTTON", "&OK", 109, 43, 64, 14}});

    auto q = form<QualiDialogForm>();
    EXPECT_EQ(q->caption(), "Qualifikationen ändern");
    EXPECT_EQ(q->hyperLabel().name, Symbol("_QUALIDIALOG"));
    // The 45 ids follow a pattern: 100 to 102 are the frames, then each of the ten rows takes
    // four, label, German, Italian, English, starting at 103 + 4 * (row - 1). Row 4 starts at 115,
    // so its English edit is 118; row 10 starts at 139 and ends at 142. The two buttons are 143
    // and 144.
    EXPECT_EQ(ids(*q), range(100, 144));
    expectRows(*q,
               {{100, "DEUTSCH", "RADIOBUTTONGROUP", "Qualifikationen deutsch", 19, 8, 145, 152},
                {102, "ENGLISCH", "RADIOBUTTONGROUP", "Qualifikationen englisch", 314, 8, 144, 152},
                {103, "SC_QUALIF1", "FIXEDTEXT", "1", 6, 21, 11, 11},
                {104, "QUALIFD1", "ENHANCEDSLE", "", 25, 20, 133, 12},
                {109, "QUALIFI2", "ENHANCEDSLE", "", 172, 33, 134, 13},
                {118, "QUALIFE4", "ENHANCEDSLE", "", 320, 60, 133, 13},
                {139, "SC_QUALIF10", "FIXEDTEXT", "10", 6, 143, 11, 11},
                {142, "QUALIFE10", "ENHANCEDSLE", "", 320, 142, 133, 12},
                {144, "CANCELBUTTON", "CANCELBUTTON", "A&bbrechen", 274, 172, 63, 15}});
    // The arrays count from 0 and the names from 1, so index 6 is QUALIFI7.
    EXPECT_EQ(q->qualifI[6], q->control(Symbol("QUALIFI7")));
}

// Records the hooks of a form.
class HookedForm : public QualiDialogForm {
  public:
    using QualiDialogForm::QualiDialogForm;
    // One entry for each hook call in the order they ran, so a single comparison checks order,
    // arguments and the state of the window at that moment.
    std::vector<std::string> calls;

  protected:
    void preInitDialog(gui::Window* owner, const Value& extra) override {
        // surface() is still null when this hook runs, which gives "none": code placed here can
        // use owner and extra, but no window and no controls.
        calls.push_back(std::string("pre ") + (surface() ? "window" : "none") + " " +
                        (owner ? "owner" : "-") + " " + extra.asString());
    }
    void postInitDialog(gui::Window* owner, const Value& extra) override {
        // The base hook runs first, so the entry describes the form after its own work. qualifE[9]
        // is the last English edit; being set, it shows that the control members can be used here.
        QualiDialogForm::postInitDialog(owner, extra);
        calls.push_back(std::string("post ") + (qualifE[9] ? "controls" : "none") + " " +
                        (owner ? "owner" : "-") + " " + extra.asString() + " " + caption());
    }
};

TEST(DialogForms, HooksGetOwnerAndExtra) {
    registerControls();
    auto owner = gui::makeWindow<gui::Window>();
    auto d = std::make_shared<HookedForm>(owner.get(), Value("extra"));
    d->create();
    EXPECT_EQ(d->calls,
              (std::vector<std::string>{"pre none owner extra",
                                        "post controls owner extra Qualifikationen ändern"}));
    // By name with {owner, extra}.
    const Value args[] = {Value(core::ObjectPtr(owner)), Value("x")};
    // Creating by name takes owner and extra as an argument list and also builds the window:
    // create() is not called here, yet the OK button exists below.
    auto byName = std::dynamic_pointer_cast<SetupDialogForm>(
        core::ClassRegistry::instance().create(Symbol("_SETUPDIALOG"), core::Args(args, 2)));
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->owner(), owner.get());
    EXPECT_EQ(byName->extra().asString(), "x");
    EXPECT_NE(byName->okButtonControl, nullptr);
}

TEST(DialogForms, ItalianTextsBesideGermanTemplateOnlyStatics) {
    auto& table = core::stringTable();
    // The string table is shared by the whole test program, so the module in use is kept here and
    // put back once the forms are built.
    const auto program = table.programModule();
    ASSERT_TRUE(
        os::loadProgramModule(std::string(KB_SOURCE_DIR) + "/tests/shell/strings/KerbatoI.txt"));
    auto setup = form<SetupDialogForm>();
    auto range = form<VonBisPosDialogForm>();
    auto type = form<ProgrammTypUmschaltenForm>();
    auto q = form<QualiDialogForm>();
    // The forms took their texts while they were built, so the former module can return before the
    // checks. The captions stay Italian, and a failing check leaves no Italian table behind for
    // later tests.
    table.setProgramModule(program);
    EXPECT_EQ(setup->caption(), "Impostazioni");
    EXPECT_EQ(setup->scFName->caption(), "Denominazione ditta");
    EXPECT_EQ(setup->scFName1->caption(), "Denominazione ditta");
    EXPECT_EQ(setup->noStatusBar->caption(), "Nessuna barra di stato");
    // Statics without a member keep the template's German text whatever module is loaded, here for
    // ids 116 and 143 and below for 100 and 103 of the range form.
    EXPECT_EQ(setup->control(116)->caption(), "Firmen-Kategorie");
    EXPECT_EQ(setup->control(143)->caption(), "Farbe");
    EXPECT_EQ(range->caption(), "Cancellare piani di sicurezza");
    EXPECT_EQ(range->control(100)->caption(), "von Sicherheits-Plan");
    EXPECT_EQ(range->control(103)->caption(), "bis Sicherheitsplan");
    EXPECT_EQ(type->typSingel->caption(), "Singolo");
    EXPECT_EQ(type->typ->caption(), "Tipo");
    EXPECT_EQ(q->deutsch->caption(), "Qualifiche tedesco");
    // Ids the module lacks keep the German default.
    EXPECT_EQ(q->englisch->caption(), "Qualifikationen englisch");
}

// ---- the behaviour classes ----

class DialogBehaviour : public ::testing::Test {
  protected:
    // Files and state are in place before any dialog is built, because the dialogs read both while
    // they are created. Each test gets its own folder, so no setting carries over from one test to
    // the next.
    void SetUp() override {
        registerControls();
        state.oAppIni = std::make_shared<files::IniFileSpec>(dir.file("user.ini"));
        state.oSysIni = std::make_shared<files::IniFileSpec>(dir.file("data.ini"));
        appstate::registerAppState(&state);
    }
    // The registration holds a pointer to the fixture's member, which ends with the test. Without
    // this reset the pointer would dangle.
    void TearDown() override { appstate::registerAppState(nullptr); }
    // Declared before the state and so destroyed after it: the ini objects the state holds are
    // released while the folder object still exists.
    kb::test::TempDir dir;
    appstate::EnhancedAppState state;
};

TEST_F(DialogBehaviour, ProgramTypeSwitchOffersTheListsAsTheMenuDoes) {
    auto owner = gui::makeWindow<gui::Window>();
    auto menu = std::make_shared<ui::DynMenu>();
    // The first three commands are the lists the program type governs. POSBROWSER is the control:
    // it has to stay enabled in each case.
    for (const char* command : {"FIRMKATBROWSER", "SCHUTZABROWSER", "INFORMBROWSER", "POSBROWSER"})
        menu->addItem(Symbol(command), command);
    owner->setMenu(menu);
    auto item = [&](const char* command) {
        return menu->isItemEnabled(menu->menuGetId(Symbol(command)));
    };
    struct Case {
        const char* from;
        // A pointer to member, because each case builds a new dialog and the button to click does
        // not exist yet when the table is written. Null means OK without a click.
        gui::RadioButton* ProgrammTypUmschaltenForm::*button;
        const char* to;
        bool listsUsable;
        // Outside type S the switches offer the lists as the menu does.
        bool keinSysDbImport = false, informationenFreigeben = false;
        // Cases that leave out the last two values get them from the earlier members, which works
        // since members are initialised in order of declaration. From S to E with both switches
        // off, firmKat is false || false. With keinSysDbImport set, it is true while infos stays
        // false.
        bool firmKat = listsUsable || keinSysDbImport;
        bool infos = listsUsable || informationenFreigeben;
    };
    const Case cases[] = {
        {"S", &ProgrammTypUmschaltenForm::typSingel, "E", false},
        {"E", &ProgrammTypUmschaltenForm::typSystem, "S", true},
        {"S", &ProgrammTypUmschaltenForm::typMuli, "M", false},
        {"M", nullptr, "M", false},
        {"S", &ProgrammTypUmschaltenForm::typSingel, "E", false, true, false, true, false},
        {"S", &ProgrammTypUmschaltenForm::typMuli, "M", false, false, true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // Type and switches are set before the dialog exists: it chooses its radio button from the
        // type while it is built, as the check ahead of the click shows.
        state.cTyp = c.from;
        state.lKeinSysDbImport = c.keinSysDbImport;
        state.lInformationenFreigeben = c.informationenFreigeben;
        auto d = form<ProgrammTypUmschalten>(owner.get());
        EXPECT_EQ(d->typ->value().asString(), groupValueOfProgramType(c.from));
        if (c.button) (d.get()->*c.button)->button()->click();
        d->send(Symbol("OKBUTTON"));
        EXPECT_EQ(d->result(), 1);
        EXPECT_EQ(state.cTyp, c.to);
        EXPECT_EQ(item("FIRMKATBROWSER"), c.firmKat);
        EXPECT_EQ(item("SCHUTZABROWSER"), c.infos);
        EXPECT_EQ(item("INFORMBROWSER"), c.infos);
        EXPECT_TRUE(item("POSBROWSER"));
        // A new object on the same path looks the value up apart from the state's own ini object.
        // The case without a click has to store its type "M" as well.
        EXPECT_EQ(files::IniFileSpec(dir.file("user.ini")).getString("Misc", "ProgrammTyp", ""),
                  c.to);
    }
    // Cancel changes nothing and ends with 1 too.
    auto d = form<ProgrammTypUmschalten>(owner.get());
    // The last case left the type at "M". Another button is chosen before Cancel, so the unchanged
    // type below shows that the choice was dropped.
    d->typSystem->button()->click();
    d->send(Symbol("CANCELBUTTON"));
    EXPECT_EQ(d->result(), 1);
    EXPECT_EQ(state.cTyp, "M");
}

TEST_F(DialogBehaviour, QualificationNamesShownWithDefaultsAndStoredTrimmed) {
    // Three situations are told apart: a key that is present but empty stays empty, a key with a
    // text shows that text, and a missing key shows the default, if its place has one.
    state.oSysIni->writeString("QualifD", "Qualif2", "");
    state.oSysIni->writeString("QualifE", "Qualif1", "training");
    auto d = form<QualiDialog>();
    EXPECT_EQ(d->qualifD[0]->textValue(), "Ausbildung Arbeitsicherheit");
    EXPECT_EQ(d->qualifD[1]->textValue(), "");  // present and empty: no default
    EXPECT_EQ(d->qualifI[7]->textValue(), "formazione montaggio ponteggio");
    EXPECT_EQ(d->qualifE[0]->textValue(), "training");
    // The tenth German name has no default, so with no key stored the edit is empty.
    EXPECT_EQ(d->qualifD[9]->textValue(), "");
    d->qualifD[0]->setTextValue("  Kran  ");
    d->qualifI[4]->setTextValue("");
    d->qualifE[9]->setTextValue(" last");
    d->send(Symbol("OKBUTTON"));
    EXPECT_EQ(d->result(), 1);
    // The fallback "?" separates a missing key from one stored empty: Qualif5 has to come back as
    // "", which shows that the cleared edit was written.
    files::IniFileSpec ini(dir.file("data.ini"));
    EXPECT_EQ(ini.getString("QualifD", "Qualif1", "?"), "Kran");
    EXPECT_EQ(ini.getString("QualifI", "Qualif5", "?"), "");
    EXPECT_EQ(ini.getString("QualifE", "Qualif10", "?"), "last");
    // This edit was not touched. Its default is in the file all the same, since OK writes the
    // shown names and not just the changed ones.
    EXPECT_EQ(ini.getString("QualifI", "Qualif1", "?"), "formazione sicurezza");
    // OK refreshes the lists in the state too, with the trimmed names, so the rest of the program
    // sees them without reading the file again.
    ASSERT_EQ(state.aQualifD.size(), 10u);
    EXPECT_EQ(state.aQualifD[0], "Kran");
    EXPECT_EQ(state.aQualifI[4], "");
}

TEST(PlanRangeDialog, ChoicesWithoutSystemPlansAndTheRangeCheck) {
    data::registerDataClasses();
    data::test::DataFolder data({"POS"});
    // Plan 5 becomes the system plan below and has to be missing from the choices. The rows are
    // added as 12, 5, 3, while the choices are expected as 3 and 12, by number. Plan 3 has a site
    // text of two lines, of which the first is shown.
    const std::pair<int, const char*> plans[] = {
        {12, "Lager"}, {5, "Muster"}, {3, "Baustelle A\r\nZweite Zeile"}};
    for (const auto& [nr, site] : plans)
        data::test::addRow(data, "POS",
                           {{"BAUSTNR", Value(nr)},
                            {"SYSTEM", Value(nr == 5)},
                            {"BBESCHR", Value(std::string(site))}});
    auto d = form<VonBisPosDialog>();
    ASSERT_EQ(d->planChoices().size(), 2u);
    auto entry = [&](size_t i) { return d->planChoices()[i].asArray(); };
    // The number is right-aligned in ten places, nine blanks before "3" and eight before "12",
    // followed by a blank and the text. The second element holds the number itself.
    EXPECT_EQ((*entry(0))[0].asString(), "         3 Baustelle A");
    EXPECT_EQ((*entry(0))[1].asNumber(), 3);
    EXPECT_EQ((*entry(1))[0].asString(), "        12 Lager");
    EXPECT_EQ(d->vonPos->picture(), "9999999999");
    EXPECT_EQ(d->send(Symbol("VONPOS")).asNumber(), 0);

    // Collects the message boxes for as long as it lives, so that a refused range can be counted
    // and its text read.
    kb::test::ScopedRecordingServices services;
    struct Case {
        const char* von;
        const char* bis;
        bool ends;
        double lower, upper;
    };
    // The check refuses a lower bound above the upper one, so 7 to 7 passes, and two empty edits
    // pass as 0 to 0. The ten-digit bounds lie above 4294967295, the largest 32-bit number, and
    // would be mangled by a conversion to that width.
    const Case cases[] = {{"12", "3", false, 12, 3},
                          {"3", "12", true, 3, 12},
                          {"7", "7", true, 7, 7},
                          {"", "", true, 0, 0},
                          // Every ten-digit number holds.
                          {"5000000000", "9999999999", true, 5000000000.0, 9999999999.0},
                          {"9999999999", "5000000000", false, 9999999999.0, 5000000000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.von) + "-" + c.bis);
        auto dialog = form<VonBisPosDialog>();
        services->boxes.clear();
        dialog->vonPos->setTextValue(c.von);
        dialog->bisPos->setTextValue(c.bis);
        dialog->send(Symbol("OKBUTTON"));
        // A refused range leaves the result at 0 and the dialog open, with one box shown; an
        // accepted one gives 1 and no box.
        EXPECT_EQ(dialog->result(), c.ends ? 1 : 0);
        EXPECT_EQ(services->boxes.size(), c.ends ? 0u : 1u);
        if (!c.ends) {
            EXPECT_EQ(services->texts().front(),
                      "Von-Baustelle darf nicht größer als Bis-Baustelle sein!");
        }
        // The bounds are asked for by name after OK, the way a caller reads them from the finished
        // dialog. A refused range still answers with what was typed.
        EXPECT_EQ(dialog->send(Symbol("VONPOS")).asNumber(), c.lower);
        EXPECT_EQ(dialog->send(Symbol("BISPOS")).asNumber(), c.upper);
    }
}

TEST(PasswordDialog, FormMaskedEditAndOneTry) {
    auto d = form<PasswortDialog>();
    EXPECT_EQ(d->className(), Symbol("PASSWORTDIALOG"));
    EXPECT_EQ(d->caption(), "Paßwort-Abfrage");
    EXPECT_EQ(d->hyperLabel().name, Symbol("_PASSWORTDIALOG"));
    EXPECT_EQ(ids(*d), (std::vector<int>{100, 101, 102, 103}));
    expectRows(*d, {{100, "", "FIXEDTEXT", "Bitte Paßwort eingeben:", 16, 11, 120, 11},
                    {101, "PASSWORT", "ENHANCEDSLE", "", 138, 9, 54, 12},
                    {102, "OKBUTTON", "OKBUTTON", "&OK", 28, 37, 64, 14},
                    {103, "CANCELBUTTON", "CANCELBUTTON", "A&bbrechen", 117, 37, 63, 14}});
    EXPECT_NE(d->passwort->style() & gui::ES_PASSWORD, 0u);
    // The masking is checked twice, as a style bit and on the Qt widget, because the style alone
    // would not prove that the typed text is hidden.
    auto* line = qobject_cast<QLineEdit*>(d->passwort->widget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d->passwort->value().asString(), "");

    kb::test::ScopedRecordingServices services;
    struct Case {
        const char* typed;
        int result;
    };
    // The comparison is exact: a difference in capitals, a trailing blank or an empty entry each
    // ends with 2.
    for (const Case& c :
         {Case{"danKIRO", 1}, Case{"dankiro", 2}, Case{"danKIRO ", 2}, Case{"", 2}}) {
        SCOPED_TRACE(c.typed);
        auto dialog = form<PasswortDialog>();
        services->boxes.clear();
        dialog->passwort->setTextValue(c.typed);
        dialog->send(Symbol("OKBUTTON"));
        // A wrong entry closes the dialog at once instead of asking again. Its result 2 equals
        // that of Cancel below, so a caller cannot tell the two apart by the result; the box shown
        // here is the difference.
        EXPECT_EQ(dialog->result(), c.result);
        EXPECT_EQ(services->texts(), c.result == 1
                                         ? std::vector<std::string>{}
                                         : std::vector<std::string>{"Ungültges Paßwort!"});
    }
    auto cancelled = form<PasswortDialog>();
    cancelled->send(Symbol("CANCELBUTTON"));
    EXPECT_EQ(cancelled->result(), 2);
}

// ---- the settings dialog ----

class SettingsDialog : public DialogBehaviour {
  protected:
    // The base set-up comes first, as it registers the state and its ini files. The table rows
    // come before any dialog, which reads the categories while it is built.
    void SetUp() override {
        DialogBehaviour::SetUp();
        data::registerDataClasses();
        state.cTyp = "E";
        state.cLanguage = "D";
        // Switching document management on makes the dialog ask for this object. A plain one is
        // enough, since the tests look only at whether the state received it.
        state.options.createArtLink = [] { return std::make_shared<core::Object>(); };
        data::test::addRow(data, "FIRMKAT", {{"FIRMKAT", Value("AB")}, {"BESCHRD", Value("Bau")}});
        data::test::addRow(data, "NUMMERN", {});
    }
    // The extra value marks the first run: true starts it, and left out the dialog behaves as on
    // later runs.
    std::shared_ptr<SetupDialog> dialog(Value firstRun = {}) {
        registerControls();
        auto d = std::make_shared<SetupDialog>(nullptr, std::move(firstRun));
        d->create();
        return d;
    }
    // Fills what OK insists on, a name and a category, and the Italian name with the same text. A
    // test for a refusal passes blanks for one of them.
    static void fill(SetupDialog& d, const char* name, const char* category) {
        d.fName->setTextValue(name);
        d.fNameI->setTextValue(name);
        d.firmKat->setTextValue(category);
    }
    // Reads the firms back from the table after a dialog has written them. Each row is name,
    // category, number, in that order; the tests use the positions 0 and 2. The name comes back
    // padded to the field's width, so callers trim it on the right.
    std::vector<std::vector<Value>> firms() {
        std::vector<std::vector<Value>> out;
        const Value args[] = {Value(), Value(true), Value(true)};
        auto f = std::dynamic_pointer_cast<data::BufferServer>(
            core::ClassRegistry::instance().create(Symbol("FIRMA"), core::Args(args)));
        for (f->goTop(); !f->eof(); f->skip(1))
            out.push_back({f->fieldGet(Value("FNAME")), f->fieldGet(Value("FIRMKAT")),
                           f->fieldGet(Value("FIRMENNR"))});
        f->close();
        return out;
    }
    // The stored categories: key and German description, trimmed, in record order.
    std::vector<std::string> categories() {
        // Opens the table file directly instead of going through the dialog's own list, so the
        // result is what was stored. Both fields are trimmed: the row from SetUp gives "AB/Bau".
        std::vector<std::string> out;
        dbserver::DbServer t(data.file("FIRMKAT.DBF"), true, true);
        for (t.goTop(); !t.eof(); t.skip())
            out.push_back(core::allTrim(t.fieldGet(Value("FIRMKAT")).toText()) + "/" +
                          core::allTrim(t.fieldGet(Value("BESCHRD")).toText()));
        t.close();
        return out;
    }
    files::IniFileSpec dataIni() { return files::IniFileSpec(dir.file("data.ini")); }
    // Members are built before SetUp runs, so the three tables exist by the time it adds its rows.
    data::test::DataFolder data{{"FIRMA", "FIRMKAT", "NUMMERN"}};
    kb::test::ScopedRecordingServices services;
};

TEST_F(SettingsDialog, FirstRunNeedsNamesAndACategoryAndAppendsTheOwnFirmOnce) {
    auto d = dialog(Value(true));
    EXPECT_TRUE(d->firstRun());
    ASSERT_EQ(d->firmKatChoices().size(), 1u);
    // A choice shows the key and the German description with a tab between them.
    EXPECT_EQ((*d->firmKatChoices()[0].asArray())[0].asString(), "AB\tBau");
    EXPECT_FALSE(d->informationenFreigeben->isEnabled());
    // Blanks only count as empty.
    struct Case {
        const char* name;
        const char* category;
        const char* message;
    };
    const Case refused[] = {{"   ", "AB", "Der Firmenname muss eingegeben werden!"},
                            {"Bau GmbH", "  ", "Das Feld muss eingegeben werden!"}};
    for (const Case& c : refused) {
        // The same dialog serves both refusals and the accepted entry after them, so a refusal
        // must leave it open and usable. The boxes are emptied to count those of this round alone.
        services->boxes.clear();
        fill(*d, c.name, c.category);
        EXPECT_FALSE(d->send(Symbol("OKBUTTON")).asLogical());
        ASSERT_EQ(services->texts().size(), 1u);
        EXPECT_EQ(services->texts().front(), c.message);
        EXPECT_EQ(d->result(), 0);
    }
    // Neither refusal may have appended a firm; the single row further down then comes from the
    // accepted entry.
    EXPECT_TRUE(firms().empty());
    fill(*d, "  Bau GmbH ", "AB");
    EXPECT_TRUE(d->send(Symbol("OKBUTTON")).asLogical());
    EXPECT_EQ(d->result(), 1);
    auto rows = firms();
    ASSERT_EQ(rows.size(), 1u);
    // The helper strips blanks on the right only, so the match shows that the leading blanks were
    // removed before storing. The state, two lines below, keeps the name as typed, blanks
    // included.
    EXPECT_EQ(core::rTrim(rows[0][0].asString()), "Bau GmbH");
    EXPECT_GT(rows[0][2].asNumber(), 0);
    EXPECT_EQ(state.cFName, "  Bau GmbH ");
    EXPECT_EQ(dataIni().getString("General", "FirmKat", ""), "AB");
    EXPECT_EQ(categories(), (std::vector<std::string>{"AB/Bau"})) << "an existing one is kept";
}

// A category typed at the first run that the table lacks is created with its key, so that the
// editors that check against the table accept it.
TEST_F(SettingsDialog, TheFirstRunCreatesTheTypedCategoriesTheTableLacks) {
    auto d = dialog(Value(true));
    // The key is trimmed before it is stored and also serves as the description, giving "BAU/BAU".
    // "AB" in the second edit is already in the table and gets no second row.
    fill(*d, "Bau GmbH", " BAU ");
    d->firmKat2->setTextValue("AB");
    d->firmKat3->setTextValue("EL");
    // Present but empty, like a list that was read before. OK has to drop it altogether, since a
    // kept list would lack the new categories.
    state.aFirmKatArray = appstate::ChoiceArray{};
    EXPECT_TRUE(d->send(Symbol("OKBUTTON")).asLogical());
    EXPECT_EQ(categories(), (std::vector<std::string>{"AB/Bau", "BAU/BAU", "EL/EL"}));
    EXPECT_FALSE(state.aFirmKatArray.has_value()) << "the lists are read again";
    EXPECT_TRUE(services->texts().empty());
    // A later run creates nothing.
    auto later = dialog();
    EXPECT_FALSE(later->firstRun());
    // An unknown category on a later run is accepted without a message, and the table stays at
    // three rows.
    later->firmKat4->setTextValue("XY");
    EXPECT_TRUE(later->send(Symbol("OKBUTTON")).asLogical());
    EXPECT_EQ(categories().size(), 3u);
}

// Later runs show and write the own firm (the lowest number) in every type; type E keeps
// every firm in step with it.
TEST_F(SettingsDialog, LaterRunsKeepEveryFirmInStepOnlyInTypeE) {
    // Number 2 is added before number 1, so taking the first record as the own firm would show
    // "Zweit" and fail.
    data::test::addRow(data, "FIRMA", {{"FNAME", Value("Zweit")}, {"FIRMENNR", Value(2)}});
    data::test::addRow(data, "FIRMA", {{"FNAME", Value("Alt")}, {"FIRMENNR", Value(1)}});
    struct Case {
        const char* type;
        const char* shown;
        const char* name;
        std::vector<std::string> stored;  // by firm number
    };
    // The cases build on each other, as the tables are not reset between them. M stores "Eigen"
    // for firm 1, S therefore shows "Eigen" and stores "System", and E shows "System" and writes
    // "Neu" to both firms. Changing their order changes the expected names.
    const Case cases[] = {{"M", "Alt", "Eigen", {"Eigen", "Zweit"}},
                          {"S", "Eigen", "System", {"System", "Zweit"}},
                          {"E", "System", "Neu", {"Neu", "Neu"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        state.cTyp = c.type;
        auto d = dialog();
        EXPECT_FALSE(d->firstRun());
        EXPECT_EQ(core::rTrim(d->fName->textValue()), c.shown);
        fill(*d, c.name, "EL");
        // Colour parts outside a byte are kept at its ends.
        d->paperBackgroundR->setTextValue("300");
        d->paperBackgroundG->setTextValue("-5");
        d->noStatusBar->setChecked(true);
        d->openRW->setChecked(true);
        d->mitDokumentVerwaltung->setChecked(true);
        EXPECT_TRUE(d->send(Symbol("OKBUTTON")).asLogical());
        EXPECT_TRUE(state.lMitDokumentVerwaltung);
        EXPECT_TRUE(state.oArtLink);
        EXPECT_EQ(dataIni().getString("General", "FirmKat", ""), "EL");
        EXPECT_TRUE(dataIni().getLogic("General", "OpenRW", Value(false)));
        EXPECT_TRUE(state.lOpenRW);
        EXPECT_TRUE(state.lNoStatusBar);
        auto rows = firms();
        ASSERT_EQ(rows.size(), 2u);
        std::vector<std::string> stored(2);
        // Sorted in by firm number, as record order is not the order of the numbers here: number 2
        // goes to index 1. A number outside 1 and 2 makes at() throw.
        for (const auto& r : rows)
            stored.at(static_cast<size_t>(r[2].asNumber()) - 1) = core::rTrim(r[0].asString());
        EXPECT_EQ(stored, c.stored);
        files::IniFileSpec user(dir.file("user.ini"));
        // 300 is stored as 255 and -5 as 0. The colours go to the user's file, the category and
        // the switches checked above to the data file.
        EXPECT_EQ(user.getString("Vorgaben", "PaperBackgroundR", ""), "255");
        EXPECT_EQ(user.getString("Vorgaben", "PaperBackgroundG", ""), "0");
    }
}

TEST_F(SettingsDialog, LocalEditingSwitchAsksAndTypeSLeavesIt) {
    data::test::addRow(data, "FIRMA", {{"FNAME", Value("Alt")}, {"FIRMENNR", Value(1)}});
    auto d = dialog();
    EXPECT_TRUE(d->informationenFreigeben->isEnabled());
    fill(*d, "Alt", "AB");
    d->informationenFreigeben->setChecked(true);
    // The answer is laid down before OK is sent, because the question comes up while the message
    // is being handled. Two boxes result, the question and then the request to restart.
    services->answer(core::kReplyYes);
    EXPECT_TRUE(d->send(Symbol("OKBUTTON")).asLogical());
    EXPECT_TRUE(dataIni().getLogic("General", "InformationenFreigeben", Value(false)));
    ASSERT_EQ(services->texts().size(), 2u);
    EXPECT_EQ(services->texts()[1], "Bitte Programm neu starten!");
    EXPECT_FALSE(state.lInformationenFreigeben);  // until the next start

    // The file holds true from the first part. In type S the box is disabled and unchecked, and OK
    // must not write that unchecked state back: the value is still true at the end, and no
    // question is asked.
    state.cTyp = "S";
    services->boxes.clear();
    auto s = dialog();
    EXPECT_FALSE(s->informationenFreigeben->isEnabled());
    EXPECT_FALSE(s->informationenFreigeben->checked());
    fill(*s, "Alt", "AB");
    EXPECT_TRUE(s->send(Symbol("OKBUTTON")).asLogical());
    EXPECT_TRUE(services->boxes.empty());
    EXPECT_TRUE(dataIni().getLogic("General", "InformationenFreigeben", Value(false)));
}

TEST_F(SettingsDialog, ItalianFieldsTakeTheGermanOnFocusAndTheColourChoice) {
    auto d = dialog();
    d->fName->setTextValue("Bau");
    d->fNameI->setTextValue("  ");
    d->strasseI->setTextValue("Via Roma");
    d->str->setTextValue("Hauptstraße");
    // The focus change is reported directly, without real focus. The blank Italian name takes over
    // "Bau"; the street already has a text and keeps it.
    d->editFocusChange(*d->fNameI, true);
    EXPECT_EQ(d->fNameI->textValue(), "Bau");
    d->editFocusChange(*d->strasseI, true);
    EXPECT_EQ(d->strasseI->textValue(), "Via Roma");
    EXPECT_EQ(d->paperBackgroundB->textValue(), "128");
    EXPECT_EQ(d->paperBackgroundR->picture(), "999");
    {
        // Takes the place of the colour dialog's own loop and answers as if it had been cancelled,
        // so the red part has to stay at 255.
        gui::test::ScopedModalHook cancel([](gui::ModalRequest& r) {
            EXPECT_EQ(r.kind, "COLOR");
            return int(QDialog::Rejected);
        });
        d->send(Symbol("SELECTCOLORBUTTON"));
        EXPECT_EQ(cancel.calls, 1);
    }
    EXPECT_EQ(d->paperBackgroundR->textValue(), "255");
    // Cancel writes nothing and ends with 1.
    d->noStatusBar->setChecked(true);
    d->send(Symbol("CANCELBUTTON"));
    EXPECT_EQ(d->result(), 1);
    EXPECT_FALSE(state.lNoStatusBar);
    // The fallback "none" comes back because the key was not written at all; an empty stored value
    // would give "".
    EXPECT_EQ(dataIni().getString("General", "FirmKat", "none"), "none");
}

// ---- screenshots ----

template <class T>
void screenshot(const char* name) {
    auto d = form<T>();
    // The hook stands in for the dialog's loop: it shows the dialog for the picture only.
    gui::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        EXPECT_EQ(r.window, d.get());
        r.dialog->show();
        // Lets Qt lay out and paint the shown dialog before the picture is taken; without it the
        // picture could be empty or incomplete.
        QApplication::processEvents();
        gui::test::saveScreenshot(r.dialog, name);
        r.dialog->hide();
        return 0;
    });
    d->show();
    EXPECT_EQ(hook.calls, 1);
}

// The shown form with the shipped Italian table: its picture italian_shell_<name>.png to look
// at for German left, and no text cut off.
void italianScreenshot(gui::Window& d, const std::string& name) {
    // Cut texts are gathered inside the hook and compared after it, so one failure lists them all
    // by name.
    std::string clipped;
    gui::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        r.dialog->show();
        QApplication::processEvents();
        gui::test::saveScreenshot(r.dialog, "italian_shell_" + name);
        for (const std::string& c : kb::test::clippedTexts(r.dialog)) clipped += "\n  " + c;
        r.dialog->hide();
        return 0;
    });
    d.show();
    EXPECT_EQ(hook.calls, 1) << name;
    EXPECT_EQ(clipped, "") << name;
}

TEST(DialogForms, ItalianScreenshots) {
    // Must exist before the forms are built, since they take their texts at that moment, and stays
    // in place until the test ends.
    const kb::test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    // The temporary form lives until the end of the full expression, so the reference stays valid
    // throughout the call.
    italianScreenshot(*form<ProgrammTypUmschaltenForm>(), "programmtypumschalten");
    italianScreenshot(*form<VonBisPosDialogForm>(), "vonbisposdialog");
    italianScreenshot(*form<QualiDialog>(), "qualidialog");
    italianScreenshot(*form<PasswortDialog>(), "passwortdialog");
}

TEST(DialogForms, Screenshots) {
    screenshot<ProgrammTypUmschaltenForm>("ProgrammTypUmschalten");
    screenshot<SetupDialogForm>("SetupDialog");
    screenshot<VonBisPosDialogForm>("VonBisPosDialog");
    screenshot<QualiDialog>("QualiDialog");
    screenshot<PasswortDialog>("PasswortDialog");
}

// The settings as the program shows them, their texts set by the code included.
TEST_F(SettingsDialog, TheDialogInItalian) {
    const kb::test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    auto d = dialog();
    // Gives the name edits a realistic text, so the picture shows filled fields and the check for
    // cut texts covers them too.
    fill(*d, "Edilizia Rossi S.r.l.", "AB");
    italianScreenshot(*d, "setupdialog");
}

}  // namespace
}  // namespace kb::shell
