// The lookup edit on the client table as the site editor sets it up, on value lists, its key
// check and messages, the select callback, the filtered search and the multiple-key edit. The
// choice dialogs of other libraries are stand-ins registered by name.
#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "GuiTestSupport.h"
#include "browse/CbLookupSle.h"
#include "browse/DbChoiceDialog.h"
#include "browse/StdBrowser.h"
#include "data/DataRegistration.h"
#include "data/MasterTables.h"
#include "platform/core/Globals.h"
#include "platform/grid/GridRegistration.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ItemViews.h"
#include "resources/Resources.h"
#include "support/RecordingServices.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {

void runPostedEvents() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// CHOICEDIALOG and LVCHOICEDIALOG as the edit uses them: what they were given, and the
// scripted answer.
class ChoiceStandIn : public core::Object {
    KB_OBJECT(ChoiceStandIn)
  public:
    explicit ChoiceStandIn(core::Args args) : given(args.begin(), args.end()) {}
    void caption(const Value& c) { shownCaption = c.toText(); }
    void permitEmpty(const Value& v) { permitEmptySet = v.isLogical() && v.asLogical(); }
    Value show(const Value&) { return Value(answerResult); }
    Value selected() const {
        if (!items.empty())
            return answerItem >= 1 && answerItem <= static_cast<int>(items.size())
                       ? Value(items[static_cast<size_t>(answerItem - 1)])
                       : Value();
        return answerSelection;
    }
    void addCol(const Value& name, const Value& caption, const Value& width) {
        columns.push_back({name.toText(), caption.toText(), static_cast<int>(width.asNumber())});
    }
    void addItem(const Value& item) { items.push_back(item.asObject()); }
    struct Column {
        std::string name, caption;
        int width;
    };
    std::vector<Value> given;
    std::string shownCaption;
    bool permitEmptySet = false;
    std::vector<Column> columns;
    std::vector<core::ObjectPtr> items;
    static inline int answerResult = 2;
    static inline int answerItem = 0;
    static inline Value answerSelection;
    static inline std::vector<std::shared_ptr<ChoiceStandIn>> made;
};

// The form that holds the edit; its KUNDENSELECT notes the calls.
class FormWithCallback : public ui::GeneralDialogWindow {
    KB_OBJECT(FormWithCallback)
  public:
    explicit FormWithCallback(const gui::DialogTemplate& t)
        : ui::GeneralDialogWindow(nullptr, t, false) {}
    void kundenSelect(const Value& server, const Value& edit) {
        auto* s = dynamic_cast<dbserver::DbServer*>(server.asObject().get());
        calls.push_back(s ? static_cast<int>(s->fieldGet(Value("KUNDENNR")).asNumber()) : -1);
        editGiven = edit.isObject() ? edit.asObject().get() : nullptr;
        if (auto* e = dynamic_cast<ui::LookupSLE*>(editGiven))
            inLookupAtCall.push_back(e->inLookup());
    }
    std::vector<int> calls;
    // The edit's INLOOKUP at each call.
    std::vector<bool> inLookupAtCall;
    core::Object* editGiven = nullptr;
};

class FormWithoutCallback : public ui::GeneralDialogWindow {
    KB_OBJECT(FormWithoutCallback)
  public:
    explicit FormWithoutCallback(const gui::DialogTemplate& t)
        : ui::GeneralDialogWindow(nullptr, t, false) {}
};

}  // namespace

KB_DEFINE_CLASS_NAMED(ChoiceStandIn, "CHOICESTANDIN", core::Object,
                      KB_METHOD(ChoiceStandIn, caption), KB_METHOD(ChoiceStandIn, permitEmpty),
                      KB_METHOD(ChoiceStandIn, show), KB_METHOD(ChoiceStandIn, selected),
                      KB_METHOD(ChoiceStandIn, addCol), KB_METHOD(ChoiceStandIn, addItem))
KB_DEFINE_CLASS(FormWithCallback, ui::GeneralDialogWindow,
                KB_METHOD_AS(FormWithCallback, "KUNDENSELECT", kundenSelect))
KB_DEFINE_CLASS(FormWithoutCallback, ui::GeneralDialogWindow)

namespace {

struct Client {
    int nr;
    const char* name;
};
const Client kClients[] = {{12, "Bauer Hoch- und Tiefbau"},
                           {3, "Alpenbau"},
                           {7, "Zimmerei Kofler"},
                           {21, "Tiefbau Rainer"}};

Value entry(const char* text, const char* key) {
    return Value::array({Value(std::string(text)), Value(std::string(key))});
}

class CbLookupSleTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        resources::registerDialogTemplates();
        ui::registerControlClasses();
        grid::registerGridClasses();
        registerBrowseClasses();
        data::registerDataClasses();
        for (const char* name : {"CHOICEDIALOG", "LVCHOICEDIALOG"})
            core::ClassRegistry::instance().replace(Symbol(name), [](core::Args a) {
                auto c = std::make_shared<ChoiceStandIn>(a);
                ChoiceStandIn::made.push_back(c);
                return c;
            });
    }
    void SetUp() override {
        data::Kunden k;
        ASSERT_TRUE(k.used());
        for (const Client& c : kClients) {
            ASSERT_TRUE(k.append());
            k.fieldPut(Value("KUNDENNR"), Value(c.nr));
            k.fieldPut(Value("KNAME"), Value(std::string(c.name)));
            ASSERT_TRUE(k.commit());
        }
        k.close();
        ChoiceStandIn::made.clear();
        ChoiceStandIn::answerResult = 2;
        ChoiceStandIn::answerItem = 0;
        ChoiceStandIn::answerSelection = Value();
        auto t = gui::DialogTemplate::loadFile(std::string(KB_SOURCE_DIR) +
                                               "/tests/browse/dialogs/LOOKUPFORM.dlg");
        ASSERT_TRUE(t.has_value());
        tmpl = *t;
        form = gui::makeWindow<FormWithCallback>(tmpl);
        edit = dynamic_cast<CbLookupSle*>(form->control(101));
        ASSERT_NE(edit, nullptr);
        shown = form->control(102);
    }
    void TearDown() override {
        ChoiceStandIn::made.clear();
        if (form) form->close();
    }
    // As the site editor sets the owner's number up: the client table, its name shown, the
    // number sought in "KUNDENNR" as its key text of 10 characters, the choice by name.
    void siteEditorSetUp(CbLookupSle& e, gui::Control* display) {
        e.setFieldType('N', 10);
        e.fillUsing(Value(Symbol("KUNDEN")), Value(Symbol("KNAME")), Value(Symbol("KUNDENNR")),
                    Value("KUNDENNR"), Value("KNAME"), ui::makeBlock([this](core::Args a) {
                        const Value& v = core::argAt(a, 0);
                        seekBlockArgs.push_back(static_cast<int>(a.size()));
                        const std::string n =
                            v.isNumber() ? std::to_string(static_cast<int64_t>(v.asNumber())) : "";
                        return Value(std::string(10 - std::min<size_t>(10, n.size()), ' ') + n);
                    }));
        e.setDisplayControl(Value(display->weak_from_this().lock()));
    }

    data::test::DataFolder folder{{"KUNDEN"}};
    kb::test::ScopedRecordingServices rec;
    gui::DialogTemplate tmpl;
    std::shared_ptr<FormWithCallback> form;
    CbLookupSle* edit = nullptr;
    gui::Control* shown = nullptr;
    std::vector<int> seekBlockArgs;
};

TEST_F(CbLookupSleTest, SiteEditorShowsTheClientOfTheNumberAtEveryFocusChange) {
    edit->setValue(Value(12));
    siteEditorSetUp(*edit, shown);
    EXPECT_FALSE(shown->isEnabled());
    EXPECT_EQ(shown->textValue(), "Bauer Hoch- und Tiefbau");
    // DISPLAY hands the edit to the seek block too.
    ASSERT_FALSE(seekBlockArgs.empty());
    EXPECT_EQ(seekBlockArgs.back(), 2);
    form->show();
    runPostedEvents();
    edit->setFocus();
    runPostedEvents();
    edit->setValue(Value(99));
    gui::test::loseFocus(edit->widget());
    runPostedEvents();
    EXPECT_EQ(shown->textValue(), "");
    edit->setValue(Value(7));
    EXPECT_TRUE(edit->display());
    EXPECT_EQ(shown->textValue(), "Zimmerei Kofler");
    // CHECKLINK compares the key field with the value and calls the owner only when asked.
    EXPECT_TRUE(edit->checkLink());
    EXPECT_TRUE(form->calls.empty());
    EXPECT_TRUE(edit->checkLink(Value(true), Value(false), Value(false), Value(true)));
    EXPECT_EQ(form->calls, (std::vector<int>{7}));
    EXPECT_EQ(form->editGiven, edit);
    edit->setValue(Value(99));
    EXPECT_FALSE(edit->checkLink());
}

TEST_F(CbLookupSleTest, LookupOnTheTableInNameOrderWithTheCallbackOnlyWhenTheOwnerHasIt) {
    edit->setValue(Value(21));
    siteEditorSetUp(*edit, shown);
    std::weak_ptr<dbserver::DbServer> dialogServer;
    int dialogs = 0;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        ++dialogs;
        auto* d = dynamic_cast<DbChoiceDialog*>(r.window);
        EXPECT_NE(d, nullptr);
        if (!d) return 0;
        EXPECT_EQ(d->caption(), "Auswählen");
        auto s = d->server();
        dialogServer = s;
        // The list in the list order, on the current value (the second edit has none: the
        // first record).
        EXPECT_EQ(core::allTrim(s->orderInfo(5).asString()), "KNAME");
        EXPECT_EQ(s->fieldGet(Value("KUNDENNR")).asNumber(), dialogs == 1 ? 21 : 3);
        EXPECT_EQ(d->choice().grid()->grid()->columnCount(), 2);
        s->goTop();  // Alpenbau, number 3
        d->okButton();
        return d->result();
    });
    EXPECT_TRUE(edit->choose());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(edit->value().asNumber(), 3);
    EXPECT_EQ(shown->textValue(), "Alpenbau");
    EXPECT_EQ(form->calls, (std::vector<int>{3}));
    EXPECT_TRUE(dialogServer.expired() || !dialogServer.lock()->used());

    // An owner without KUNDENSELECT: the value and the display are set, nothing is called.
    auto other = gui::makeWindow<FormWithoutCallback>(tmpl);
    auto* e2 = dynamic_cast<CbLookupSle*>(other->control(101));
    ASSERT_NE(e2, nullptr);
    siteEditorSetUp(*e2, other->control(102));
    EXPECT_TRUE(e2->choose());
    EXPECT_EQ(e2->value().asNumber(), 3);
    EXPECT_EQ(other->control(102)->textValue(), "Alpenbau");
    other->close();
}

TEST_F(CbLookupSleTest, ValueListWithAnEntryThatCannotBeChosen) {
    edit->fillUsing(Value::array({entry("Alpha\tA", "A"),
                                  Value::array({Value("Beta"), Value("B"), Value(false)}),
                                  entry("Delta", "D")}));
    edit->setDisplayControl(Value(shown->weak_from_this().lock()));
    edit->setValue(Value("B"));
    EXPECT_TRUE(edit->display());
    EXPECT_EQ(shown->textValue(), "Beta");
    EXPECT_TRUE(edit->checkLink());
    edit->setValue(Value("A"));
    EXPECT_TRUE(edit->display());
    EXPECT_EQ(shown->textValue(), "Alpha A");

    // LOOKUP offers the two choosable entries, the current one preselected.
    ChoiceStandIn::answerResult = 1;
    ChoiceStandIn::answerSelection = Value(2);
    EXPECT_TRUE(edit->choose());
    ASSERT_EQ(ChoiceStandIn::made.size(), 1u);
    const auto& given = ChoiceStandIn::made[0]->given;
    ASSERT_EQ(given.size(), 3u);
    ASSERT_TRUE(given[1].isArray());
    EXPECT_EQ(given[1].asArray()->size(), 2u);
    EXPECT_EQ(given[2].asNumber(), 1);
    EXPECT_EQ(ChoiceStandIn::made[0]->shownCaption, "Auswählen");
    EXPECT_EQ(edit->value().asString(), "D");
    EXPECT_EQ(shown->textValue(), "Delta");
    // Cancelled: nothing chosen, the display stays.
    ChoiceStandIn::answerResult = 2;
    EXPECT_FALSE(edit->choose());
    EXPECT_EQ(edit->value().asString(), "D");

    // A list after a table: LOOKUP offers the list, DISPLAY still asks the table.
    siteEditorSetUp(*edit, shown);
    edit->fillUsing(Value::array({entry("Alpha", "A")}));
    EXPECT_EQ(edit->tableClass(), Symbol("KUNDEN"));
    EXPECT_FALSE(edit->choose());
    EXPECT_EQ(ChoiceStandIn::made.size(), 3u);
}

TEST_F(CbLookupSleTest, CheckLinkMessagesAndTheListsOwnLetterCase) {
    edit->fillUsing(Value::array({entry("Alpha", "A"), entry("Delta", "D")}));
    edit->setDisplayControl(Value(shown->weak_from_this().lock()));
    edit->setHyperLabel({Symbol("BAUHERRNR"), "Kategorie", "", ""});
    // A key typed in the other case is accepted, and the list's own key is stored; it stays
    // the user's change, so that the window writes it into the record.
    edit->setValue(Value("d"));
    edit->setModified(true);
    EXPECT_TRUE(edit->checkLink(Value(), Value(), Value(true)));
    EXPECT_EQ(edit->value().asString(), "D");
    EXPECT_TRUE(edit->modified());
    EXPECT_TRUE(edit->display());
    EXPECT_EQ(shown->textValue(), "Delta");
    EXPECT_TRUE(rec->boxes.empty());

    edit->setValue(Value(""));
    EXPECT_TRUE(edit->checkLink());
    EXPECT_FALSE(edit->checkLink(Value(false)));
    EXPECT_TRUE(rec->boxes.empty());
    form->show();
    runPostedEvents();
    form->control(103)->setFocus();
    runPostedEvents();
    EXPECT_FALSE(edit->checkLink(Value(false), Value(true), Value(true)));
    runPostedEvents();
    EXPECT_TRUE(edit->hasFocus());
    edit->setValue(Value("X"));
    EXPECT_FALSE(edit->checkLink(Value(), Value(), Value(true)));
    EXPECT_EQ(rec->texts(),
              (std::vector<std::string>{"Dieses Feld darf nicht leer sein!\r\n(Kategorie)",
                                        "Ungültiger Feld-Wert!\r\n(Kategorie)"}));
    // Without a table and without entries there is nothing to check.
    CbLookupSle* none = dynamic_cast<CbLookupSle*>(form->control(101));
    none->close();
    EXPECT_TRUE(none->checkLink(Value(false)));
}

TEST_F(CbLookupSleTest, FilteredSearchOverTheTableAndTheList) {
    siteEditorSetUp(*edit, shown);
    // Nothing is searched before filter fields are set (F3 is bound with the first ones).
    EXPECT_FALSE(edit->searchRecordWithFilter());
    EXPECT_FALSE(edit->key(gui::VK_F3));
    edit->setFilterFields(Value::array({Value(Symbol("KNAME"))}));
    EXPECT_TRUE(edit->key(gui::VK_F3));
    edit->setPicture("");

    edit->setTextValue("");
    const int beeps = rec->beeps;
    EXPECT_FALSE(edit->searchRecordWithFilter());
    EXPECT_EQ(rec->beeps, beeps + 1);

    edit->setTextValue("zzz");
    EXPECT_FALSE(edit->searchRecordWithFilter());
    EXPECT_EQ(rec->texts(), (std::vector<std::string>{"keinen enrsprechenden Satz gefunden"}));

    // "tiefbau" is in two names; the second in the number order is chosen.
    edit->setTextValue("TIEFBAU");
    ChoiceStandIn::answerResult = 1;
    ChoiceStandIn::answerItem = 2;
    EXPECT_TRUE(edit->searchRecordWithFilter());
    ASSERT_EQ(ChoiceStandIn::made.size(), 1u);
    const ChoiceStandIn& lv = *ChoiceStandIn::made[0];
    EXPECT_EQ(lv.shownCaption, "Satz auswählen");
    ASSERT_EQ(lv.columns.size(), 2u);
    EXPECT_EQ(lv.columns[0].name, "KUNDENNR");
    EXPECT_EQ(lv.columns[0].caption, "Nummer Kunde/Firma");
    EXPECT_EQ(lv.columns[0].width, 10);
    EXPECT_EQ(lv.columns[1].width, 15);
    EXPECT_EQ(lv.items.size(), 2u);
    EXPECT_EQ(edit->value().asNumber(), 21);
    EXPECT_EQ(shown->textValue(), "Tiefbau Rainer");
    EXPECT_EQ(form->calls, (std::vector<int>{21}));

    // Over a value list: the matching entries in the array choice dialog.
    auto other = gui::makeWindow<FormWithoutCallback>(tmpl);
    auto* e2 = dynamic_cast<CbLookupSle*>(other->control(101));
    e2->fillUsing(Value::array({entry("Erdbau", "E"), entry("Hochbau", "H"), entry("Maler", "M")}));
    e2->setTextValue("BAU");
    ChoiceStandIn::answerSelection = Value(2);
    EXPECT_TRUE(e2->searchRecordWithFilter());
    ASSERT_EQ(ChoiceStandIn::made.size(), 2u);
    EXPECT_EQ(ChoiceStandIn::made[1]->given.at(1).asArray()->size(), 2u);
    EXPECT_EQ(e2->value().asString(), "H");
    other->close();
}

// The filtered search over the table holds INLOOKUP while it runs and clears it on every way
// out: a record taken, the list cancelled, nothing found, no text.
TEST_F(CbLookupSleTest, FilteredSearchHoldsInLookupOnlyWhileItRuns) {
    siteEditorSetUp(*edit, shown);
    edit->setFilterFields(Value::array({Value(Symbol("KNAME"))}));
    edit->setPicture("");
    struct Case {
        const char* text;
        int result;
        bool answer;
    };
    const Case cases[] = {
        {"tiefbau", 1, true}, {"tiefbau", 2, true}, {"zzz", 1, false}, {"", 1, false}};
    ChoiceStandIn::answerItem = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.result));
        ChoiceStandIn::answerResult = c.result;
        edit->setTextValue(c.text);
        EXPECT_EQ(edit->searchRecordWithFilter(), c.answer);
        EXPECT_FALSE(edit->inLookup());
    }
    EXPECT_EQ(form->calls, (std::vector<int>{12}));
    EXPECT_EQ(form->inLookupAtCall, std::vector<bool>{true});
}

TEST_F(CbLookupSleTest, MultipleKeysFromOneList) {
    auto multi = ui::makeControl<CbLookupMultiSle>(form.get(), 110);
    form->addControl(multi);
    multi->fillUsing(Value::array({entry("Alpha", "A"), entry("Beta", "B")}));
    multi->setDisplayControl(Value(shown->weak_from_this().lock()));
    EXPECT_TRUE(multi->lineEdit()->isReadOnly());
    multi->setValue(Value("B, X ,A"));
    EXPECT_EQ(multi->positions(), (std::vector<int>{2, 1}));
    EXPECT_EQ(multi->textValue(), "B,A");
    multi->display();
    EXPECT_EQ(shown->textValue(), "Beta,Alpha");
    multi->setValue(Value("X"));
    EXPECT_EQ(multi->textValue(), "");
    EXPECT_TRUE(multi->getElement(0).isNil());
    EXPECT_TRUE(multi->getElement(3).isNil());

    // LOOKUP: the multiple choice with the chosen positions, empty allowed.
    ChoiceStandIn::answerResult = 1;
    ChoiceStandIn::answerSelection = Value::array({Value(1), Value(2)});
    multi->choose();
    ASSERT_EQ(ChoiceStandIn::made.size(), 1u);
    EXPECT_TRUE(ChoiceStandIn::made[0]->permitEmptySet);
    EXPECT_TRUE(ChoiceStandIn::made[0]->given.at(3).asLogical());
    EXPECT_EQ(multi->textValue(), "A,B");
    EXPECT_EQ(shown->textValue(), "Alpha,Beta");

    // Plain values: the edit shows them, the display control stays empty.
    multi->fillUsing(Value::array({Value("X1"), Value("Y2")}));
    multi->setValue(Value("Y2,X1"));
    EXPECT_EQ(multi->textValue(), "Y2,X1");
    multi->display();
    EXPECT_EQ(shown->textValue(), "");
}

TEST_F(CbLookupSleTest, ScreenshotOfTheEditWithItsDisplay) {
    edit->setValue(Value(12));
    siteEditorSetUp(*edit, shown);
    form->show();
    runPostedEvents();
    const std::string path = gui::test::saveScreenshot(form->widget(), "cblookupsle");
    EXPECT_FALSE(path.empty());
}

}  // namespace
}  // namespace kb::browse
