// The table-linked key edit on the real firm-category table of a fresh data folder: the exact
// key check, its messages and status texts, the alternate order, the focus-loss check, the pick
// in the browser, the edit window and the filter search; and a list item from a record.

#include <filesystem>

#include <QApplication>

#include <gtest/gtest.h>

#include "LookupTestSupport.h"
#include "TableTestSupport.h"
#include "data/BufferServer.h"
#include "data/DataRegistration.h"
#include "data/GeneralDbServer.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"

namespace kb::ui {
namespace {

using core::Symbol;
using core::Value;

// A form with the firm-category select callback: the key and the German description.
class SelectForm : public test::LookupForm {
    KB_OBJECT(SelectForm)
  public:
    using LookupForm::LookupForm;
    std::vector<std::string> calls;
    // The key edit's INLOOKUP at each call.
    std::vector<bool> inLookupAtCall;
    void firmKatSelect(std::shared_ptr<dbserver::DbServer> server, core::Symbol sym) {
        calls.push_back(sym.name());
        inLookupAtCall.push_back(this->template controlAs<DbLookupSLE>(124)->inLookup());
        if (!server || server->eof()) return;
        this->control(124)->setValue(server->fieldGet(Value("FIRMKAT")));
        this->control(125)->setValue(server->fieldGet(Value("BESCHRD")));
    }
};
KB_DEFINE_CLASS(SelectForm, test::LookupForm,
                KB_METHOD_AS(SelectForm, "FIRMKATSELECT", firmKatSelect))

const char* const kEmpty = "Dieses Feld darf nicht leer sein!";
const char* const kInvalid = "Ungültiger Feld-Wert!";

class KeyEditTest : public ::testing::Test {
  protected:
    KeyEditTest() {
        data::registerDataClasses();
        registerControlClasses();
        test::registerStandIns();
        using F = data::test::Fields;
        data::test::addRow(folder, "FIRMKAT",
                           F{{"FIRMKAT", Value("A1")},
                             {"BESCHRD", Value("Statik")},
                             {"BESCHRE", Value("static statics")}});
        data::test::addRow(folder, "FIRMKAT",
                           F{{"FIRMKAT", Value("A10")}, {"BESCHRD", Value("Holzbau")}});
        data::test::addRow(folder, "FIRMKAT",
                           F{{"FIRMKAT", Value("B")}, {"BESCHRD", Value("STATUS")}});
    }
    // The choice dialog keeps its owner window: it goes with the test.
    ~KeyEditTest() override { test::StandInChoiceDialog::last.reset(); }
    template <class W = test::LookupForm>
    DbLookupSLE* keyEdit(std::shared_ptr<W>& form, bool withCaption = true) {
        form = test::showLookupForm<W>();
        auto* e = form->template controlAs<DbLookupSLE>(124);
        if (withCaption) e->setHyperLabel({Symbol("FIRMKAT"), "Kategorie", "", ""});
        e->linkToField(Value(Symbol("FIRMKAT")), Value(Symbol("FIRMKAT")), Value("FIRMKAT"),
                       Value(false), Value(true));
        server()->close();  // the dictionary's own tables stay open from the first open on
        areas = dbserver::DbServer::workAreas().count();
        return e;
    }
    std::shared_ptr<dbserver::DbServer> server() {
        return std::dynamic_pointer_cast<dbserver::DbServer>(
            core::ClassRegistry::instance().create("FIRMKAT"));
    }
    data::test::DataFolder folder{{"FIRMKAT", "LAERMESS"}};
    int areas = 0;
    data::test::AppStateGuard state;
    kb::test::ScopedRecordingServices rec;
};

TEST_F(KeyEditTest, PaddedKeysValidAPrefixRefused) {
    std::shared_ptr<test::LookupForm> form;
    DbLookupSLE* e = keyEdit(form);
    struct Case {
        const char* typed;
        bool valid;
    };
    for (const Case& c : {Case{"A1", true}, Case{"A1  ", true}, Case{"B", true}, Case{"A", false},
                          Case{"a1", false}, Case{"ZZ", false}}) {
        SCOPED_TRACE(c.typed);
        rec->boxes.clear();
        e->setTextValue(c.typed);
        EXPECT_EQ(e->checkLink(), c.valid);
        EXPECT_EQ(rec->texts(),
                  c.valid ? std::vector<std::string>{}
                          : std::vector<std::string>{std::string(kInvalid) + "\r\n(Kategorie)"});
    }
    // The servers the checks opened are closed again.
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), areas);
}

TEST_F(KeyEditTest, ATableThatDoesNotOpenIsNamedInTheBox) {
    std::shared_ptr<test::LookupForm> form;
    DbLookupSLE* e = keyEdit(form);
    std::filesystem::remove(folder.file("FIRMKAT.DBF"));
    e->setTextValue("A1");
    rec->boxes.clear();
    EXPECT_FALSE(e->checkLink());
    const std::vector<std::string> texts = rec->texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(),
              "Fehler beim \xC3\x96"
              "ffnen der Tabelle Firmkat!");
}

TEST_F(KeyEditTest, EmptyKeyAndNotFoundMessagesAndStatusTexts) {
    std::shared_ptr<test::LookupForm> form;
    DbLookupSLE* e = keyEdit(form);
    test::focus(form->control(126));
    e->setTextValue("");
    EXPECT_FALSE(e->checkLink(Value(false), Value(true), Value(true)));
    EXPECT_EQ(rec->texts(), std::vector<std::string>{std::string(kEmpty) + "\r\n(Kategorie)"});
    ASSERT_EQ(form->status.size(), 1u);
    EXPECT_EQ(form->status[0], std::make_pair(std::string(kEmpty) + " (Kategorie)", 4));
    QApplication::processEvents();
    EXPECT_EQ(form->currentControl(), e);
    // An empty key that is allowed passes and empties the display.
    EXPECT_TRUE(e->checkLink(Value(true)));

    rec->boxes.clear();
    form->status.clear();
    e->setTextValue("ZZ");
    EXPECT_FALSE(e->checkLink(Value(true), Value(false), Value(false), Value(false)));
    EXPECT_TRUE(rec->boxes.empty());
    EXPECT_EQ(
        form->status,
        (std::vector<std::pair<std::string, int>>{{std::string(kInvalid) + " (Kategorie)", 4}}));

    // Without a caption there are no parentheses, in the box nor in the status bar.
    e->setHyperLabel({Symbol("FIRMKAT"), "", "", ""});
    rec->boxes.clear();
    form->status.clear();
    EXPECT_FALSE(e->checkLink(Value(true), Value(false), Value(true)));
    e->setTextValue("");
    EXPECT_FALSE(e->checkLink(Value(false), Value(false), Value(true)));
    EXPECT_EQ(rec->texts(), (std::vector<std::string>{kInvalid, kEmpty}));
    EXPECT_EQ(form->status, (std::vector<std::pair<std::string, int>>{{kInvalid, 4}, {kEmpty, 4}}));

    // A hidden owner (a browser lookup runs) lets every key pass.
    e->setTextValue("ZZ");
    form->hide();
    rec->boxes.clear();
    EXPECT_TRUE(e->checkLink());
    EXPECT_TRUE(rec->boxes.empty());
    form->show();
}

TEST_F(KeyEditTest, AHandedServerStaysOpenWhereTheSearchLeftIt) {
    std::shared_ptr<test::LookupForm> form;
    DbLookupSLE* e = keyEdit(form);
    e->linkOrder = "FIRMKAT";
    auto s = server();
    ASSERT_TRUE(s && s->used());
    s->setOrder(Value("BESCHRD"));
    s->goTop();
    e->setTextValue("B");
    EXPECT_TRUE(e->checkLink(Value(), Value(), Value(), Value(), Value(core::ObjectPtr(s))));
    EXPECT_TRUE(s->used());
    EXPECT_EQ(core::rTrim(s->fieldGet(Value("FIRMKAT")).asString()), "B");
    EXPECT_EQ(core::rTrim(s->orderInfo(38).toText()), "B");  // the key of the link order
    s->close();
}

// The lookup switches the server to its link order through the table server's interface; the
// data layer's server re-applies the scopes it remembers for that order all the same.
TEST_F(KeyEditTest, TheLinkOrderKeepsTheScopesItsServerRemembers) {
    std::shared_ptr<test::LookupForm> form;
    DbLookupSLE* e = keyEdit(form);
    e->linkOrder = "FIRMKAT";
    auto s = std::dynamic_pointer_cast<data::GeneralDbServer>(server());
    ASSERT_TRUE(s && s->used());
    ASSERT_TRUE(s->setOrder(Value("FIRMKAT")));
    s->limitToScope(Value("FIRMKAT"), Value("A10"), Value("B"));
    // The driver's scopes go when it opens the index anew; the server still knows them.
    s->table()->clearScope();
    ASSERT_TRUE(s->setOrder(Value("BESCHRD")));
    s->goTo(1);  // A1: not the value sought
    e->setTextValue("B");
    EXPECT_TRUE(e->dbSeekExact(*s));
    EXPECT_EQ(s->currentOrder(), "FIRMKAT");
    s->goTop();
    EXPECT_EQ(core::rTrim(s->fieldGet(Value("FIRMKAT")).asString()), "A10");  // the scope's top
    s->close();
}

TEST_F(KeyEditTest, AlternateOrderAndConditionBlock) {
    std::shared_ptr<test::LookupForm> form;
    DbLookupSLE* e = keyEdit(form);
    e->linkOrder = "FIRMKAT";
    e->setAlternateOrder(Value("BESCHRD"));
    auto s = server();
    auto check = [&](const char* typed) {
        s->goBottom();
        s->skip(1);  // at end of file: the quick test finds nothing there
        e->setTextValue(typed);
        return e->dbSeekExact(*s);
    };
    EXPECT_TRUE(check("B"));
    EXPECT_TRUE(check("STATIK"));  // the second try in the alternate order
    EXPECT_FALSE(check("STAT"));
    int conditions = 0;
    e->setConditionBlock(test::block([&](core::Args) {
        ++conditions;
        return Value(false);
    }));
    EXPECT_FALSE(check("B"));
    EXPECT_TRUE(check("STATIK"));  // the condition does not veto the second try
    EXPECT_EQ(conditions, 1);
    e->setConditionBlock(test::block([](core::Args) { return Value(true); }));
    std::vector<std::string> alternateArgs;
    e->setAlternateBlock(test::block([&](core::Args a) {
        alternateArgs.push_back(a[0].toText());
        return Value(true);
    }));
    EXPECT_FALSE(check("B"));  // searched in the alternate order only
    EXPECT_TRUE(check("STATUS"));
    EXPECT_EQ(alternateArgs, (std::vector<std::string>{"B", "STATUS"}));
    s->close();
}

TEST_F(KeyEditTest, FocusLossChecksSilentlyIgnoringTrailingBlanks) {
    std::shared_ptr<test::LookupForm> form;
    DbLookupSLE* e = keyEdit(form);
    e->setValue(Value("A1"));
    test::focus(e);
    e->setTextValue("A1  ");
    test::focus(form->control(126));
    EXPECT_TRUE(form->status.empty());
    test::focus(e);
    e->setTextValue("a1");
    test::focus(form->control(126));
    EXPECT_EQ(
        form->status,
        (std::vector<std::pair<std::string, int>>{{std::string(kInvalid) + " (Kategorie)", 4}}));
    EXPECT_TRUE(rec->boxes.empty());
    EXPECT_EQ(form->currentControl(), form->control(126));
}

TEST_F(KeyEditTest, F5PicksInTheBrowserThroughTheCallbackOrSelectRecord) {
    for (bool withCallback : {true, false}) {
        SCOPED_TRACE(withCallback);
        std::shared_ptr<test::LookupForm> form;
        std::shared_ptr<SelectForm> selectForm;
        DbLookupSLE* e = nullptr;
        if (withCallback) {
            e = keyEdit(selectForm);
            form = selectForm;
        } else {
            e = keyEdit(form);
        }
        e->linkOrder = "FIRMKAT";
        e->displayOrder = "BESCHRD";
        e->setValue(Value("B"));
        test::focus(e);
        gui::test::pressKey(e->widget(), gui::VK_F5);
        auto browser = test::StandInBrowser::last.lock();
        ASSERT_TRUE(browser);
        EXPECT_TRUE(form->hiddenByHide());
        EXPECT_FALSE(e->inLookup());
        EXPECT_EQ(browser->args[3].asObject().get(), e);
        EXPECT_EQ(browser->args[5].asString(), "B");
        EXPECT_EQ(browser->orders,
                  (std::vector<std::string>{"SETORDER FIRMKAT", "SETORDER BESCHRD"}));
        EXPECT_EQ(browser->shows, 1);
        e->setValue(Value(""));
        browser->take();
        QApplication::processEvents();
        EXPECT_EQ(e->textValue(), "B");
        EXPECT_FALSE(form->hiddenByHide());
        EXPECT_EQ(form->currentControl(), e);
        if (withCallback) {
            EXPECT_EQ(selectForm->calls, std::vector<std::string>{"FIRMKAT"});
            EXPECT_EQ(form->control(125)->textValue(), "STATUS");
        } else {
            EXPECT_EQ(form->control(125)->textValue(), "");
        }
    }
}

TEST_F(KeyEditTest, F2OpensTheEditWindowOnTheRecord) {
    std::shared_ptr<test::LookupForm> form;
    DbLookupSLE* e = keyEdit(form);
    test::focus(e);
    e->setValue(Value(""));
    gui::test::pressKey(e->widget(), gui::VK_F2);
    EXPECT_FALSE(test::StandInEditWindow::last.lock());
    e->setValue(Value("A10"));
    gui::test::pressKey(e->widget(), gui::VK_F2);
    auto w = test::StandInEditWindow::last.lock();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->shows, 1);
    ASSERT_EQ(w->args.size(), 3u);
    auto s = std::dynamic_pointer_cast<dbserver::DbServer>(w->args[2].asObject());
    ASSERT_TRUE(s && s->used());
    EXPECT_FALSE(s->table()->readOnly());
    EXPECT_EQ(core::rTrim(s->fieldGet(Value("FIRMKAT")).asString()), "A10");
    EXPECT_FALSE(form->hiddenByHide());
    s->close();
}

TEST_F(KeyEditTest, FilterSearchListsEachMatchOnce) {
    std::shared_ptr<SelectForm> form;
    DbLookupSLE* e = keyEdit(form);
    e->displayField = Symbol("BESCHRD");
    e->setPicture("@! 9999");
    EXPECT_TRUE(
        e->enableFilter(Value::array({Value(Symbol("BESCHRD")), Value(Symbol("BESCHRE"))})));
    EXPECT_EQ(e->picture(), "");
    test::StandInChoiceDialog::pick = 2;
    e->setTextValue(" Stat ");
    test::focus(e);
    gui::test::pressKey(e->widget(), gui::VK_F3);
    auto d = test::StandInChoiceDialog::last;
    ASSERT_TRUE(d);
    EXPECT_EQ(d->caption, "Satz auswählen");
    ASSERT_EQ(d->columns.size(), 2u);
    EXPECT_EQ(d->columns[0], std::make_pair(Symbol("FIRMKAT"), std::string("Firmen-Kategorie")));
    EXPECT_EQ(d->columns[1].first, Symbol("BESCHRD"));
    EXPECT_EQ(d->widths, (std::vector<int>{15, 15}));
    ASSERT_EQ(d->items.size(), 2u);  // A1 matches in both fields and is listed once
    EXPECT_EQ(d->items[0]->getText("FIRMKAT"), "A1");
    EXPECT_EQ(d->items[1]->getText("BESCHRD"), "STATUS");
    EXPECT_EQ(d->items[1]->getValue("FIRMKAT").asNumber(), 3);
    EXPECT_EQ(form->calls, std::vector<std::string>{"FIRMKAT"});
    EXPECT_EQ(e->textValue(), "B");
    EXPECT_FALSE(e->inLookup());

    e->setTextValue("xyz");
    EXPECT_FALSE(e->searchRecordWithFilter());
    EXPECT_EQ(rec->texts(), std::vector<std::string>{"keinen enrsprechenden Satz gefunden"});
    e->setTextValue("  ");
    EXPECT_FALSE(e->searchRecordWithFilter());
    EXPECT_EQ(rec->beeps, 1);
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), areas);

    // A template without a 9 keeps the picture.
    e->setPicture("@! XXXX");
    e->enableFilter(Value::array({Value(Symbol("BESCHRD"))}));
    EXPECT_EQ(e->picture(), "@! XXXX");
}

// The filter search holds INLOOKUP while it runs and clears it on every way out: a record
// taken, the list cancelled, nothing found, no text, and a link to a class that does not exist.
TEST_F(KeyEditTest, FilterSearchHoldsInLookupOnlyWhileItRuns) {
    std::shared_ptr<SelectForm> form;
    DbLookupSLE* e = keyEdit(form);
    e->enableFilter(Value::array({Value(Symbol("BESCHRD"))}));
    struct Case {
        const char* text;
        int pick;
        const char* table;
        bool answer;
    };
    const Case cases[] = {{"stat", 1, "FIRMKAT", true},
                          {"stat", 0, "FIRMKAT", true},
                          {"xyz", 1, "FIRMKAT", false},
                          {"", 1, "FIRMKAT", false},
                          {"stat", 1, "NOSUCHTABLE", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.pick) + " " + c.table);
        e->linkServer = Symbol(c.table);
        test::StandInChoiceDialog::pick = c.pick;
        e->setTextValue(c.text);
        EXPECT_EQ(e->searchRecordWithFilter(), c.answer);
        EXPECT_FALSE(e->inLookup());
    }
    EXPECT_EQ(form->inLookupAtCall, std::vector<bool>{true});
    EXPECT_EQ(dbserver::DbServer::workAreas().count(), areas);
}

TEST_F(KeyEditTest, DisplayControlAndForcedCheck) {
    std::shared_ptr<test::LookupForm> form;
    DbLookupSLE* e = keyEdit(form);
    e->displayField = Symbol("BESCHRD");
    e->setValue(Value("A10"));
    e->setDisplayControl(form->control(125));
    EXPECT_FALSE(form->control(125)->isEnabled());
    EXPECT_EQ(form->control(125)->textValue(), "Holzbau");
    e->setTextValue("ZZ");
    e->display();
    EXPECT_EQ(form->control(125)->textValue(), "");
    e->setValue(Value("B"));
    EXPECT_TRUE(e->checkLinkForced());
    EXPECT_EQ(form->control(125)->textValue(), "STATUS");
}

// A display bound to a field of its own shows what the record holds while the key is the
// record's: a record only looked at (here one without a key) is never changed by the lookup; a
// key entered puts its description there.
TEST_F(KeyEditTest, ABoundDisplayChangesOnlyWithAnEnteredKey) {
    data::test::addRow(folder, "FIRMKAT",
                       data::test::Fields{{"FIRMKAT", Value("")}, {"BESCHRD", Value("Eigene")}});
    std::shared_ptr<test::LookupForm> form;
    DbLookupSLE* e = keyEdit(form);
    e->displayField = Symbol("BESCHRD");
    auto record = std::dynamic_pointer_cast<data::BufferServer>(server());
    ASSERT_TRUE(record && record->used());
    ASSERT_TRUE(record->goTo(4));
    form->use(record);
    gui::Control* display = form->control(127);
    ASSERT_EQ(display->textValue(), "Eigene");
    e->setDisplayControl(display);
    e->display();
    EXPECT_EQ(display->textValue(), "Eigene");
    EXPECT_FALSE(display->modified());
    EXPECT_FALSE(record->changed());

    e->setValue(Value("A10"));
    EXPECT_TRUE(e->checkLink(Value(true), Value(false), Value(false), Value(true)));
    EXPECT_EQ(display->textValue(), "Holzbau");
    EXPECT_EQ(core::allTrim(record->fieldGet(Value("BESCHRD")).asString()), "Holzbau");
    form->use(nullptr);
    record->close();
}

TEST_F(KeyEditTest, ListItemFromARecordWithAnEmptyDate) {
    data::test::addRow(folder, "LAERMESS", {{"LAERMESSNR", Value(7)}, {"ARTTAET", Value("AB")}});
    auto s = core::ClassRegistry::instance().create("LAERMESS");
    ASSERT_TRUE(s);
    s->send("GOTOP");
    EnhListViewItem item(s);
    EXPECT_EQ(item.getText("DATUM"), "");
    EXPECT_EQ(item.getText("ARTTAET"), "AB");
    EXPECT_EQ(item.getText("LAERMESSNR"), "7");
    EXPECT_EQ(item.getValue("LAERMESSNR").asNumber(), 1);
    const Value args[] = {Value(s)};
    auto byName = core::ClassRegistry::instance().create("ENHLISTVIEWITEM", args);
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->send("GETTEXT", {Value(Symbol("ARTTAET"))}).asString(), "AB");
    s->send("CLOSE");
}

}  // namespace
}  // namespace kb::ui
