// The clients and the construction sites through their lists: numbering past numbers in use,
// the copy clearing only the key, cancel, the start record, the site's language list and its
// two client lookups.
#include "MasterDataTestSupport.h"
#include "browse/CbLookupSle.h"
#include "browse/DbChoiceDialog.h"
#include "data/KeyNumbering.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/Controls.h"

namespace kb::masterdata::test {
namespace {

using core::Symbol;
using core::Value;

using KundenBaustellTest = MasterDataTest;

TEST_F(KundenBaustellTest, ClientsAreNumberedPastNumbersInUseEditedCopiedCancelledAndDeleted) {
    addRow("NUMMERN", {{"KUNDENNR", Value(4)}});
    addRow("KUNDEN", {{"KUNDENNR", Value(5)}, {"KNAME", Value("Alpenbau")}});
    addRow("KUNDEN", {{"KUNDENNR", Value(6)}, {"KNAME", Value("Berger")}});
    auto rows = openServer("KUNDEN");
    auto list = openList("KUNDENBROWSER", rows);
    EXPECT_EQ(list->caption(), "Kunden/Firmen");
    EXPECT_EQ(columnFields(*list),
              (std::vector<std::string>{"KUNDENNR", "KODEX", "KNAME", "ORT", "TELEFON"}));

    EntityEdit* w = command(*list, "ADDRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Kunde/Firma anlegen");
    EXPECT_FALSE(w->control(Symbol("KUNDENNR"))->isEnabled());
    EXPECT_FALSE(w->okButton());
    EXPECT_EQ(takeBoxes().back(), "Das Feld muss eingegeben werden!");
    EXPECT_EQ(number("NUMMERN", 1, "KUNDENNR"), 4) << "no number drawn by a refused save";
    type(*w, "KNAME", "Gemeinde Brixen");
    type(*w, "ORT", "Brixen");
    type(*w, "EMAIL", "info@brixen.it");
    shoot(*w, "masterdata_kunden_edit");
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(number("KUNDEN", 3, "KUNDENNR"), 7);
    EXPECT_EQ(number("NUMMERN", 1, "KUNDENNR"), 7);
    EXPECT_EQ(shell->broadcasts.back(), "KUNDEN");
    shoot(*list, "masterdata_kunden_list");

    rows->setOrder(Value(0));
    ASSERT_TRUE(rows->goTo(3));
    w = command(*list, "EDITRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Kunde/Firma ändern");
    type(*w, "TELEFON", "0472");
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_EQ(text("KUNDEN", 3, "TELEFON"), "0472");

    // The copy keeps every value but the key and draws a new number.
    ASSERT_TRUE(rows->goTo(3));
    w = command(*list, "DUPLICATERECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rows->fieldGet(Value("KUNDENNR")).asNumber(), 0);
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_EQ(number("KUNDEN", 4, "KUNDENNR"), 8);
    EXPECT_EQ(text("KUNDEN", 4, "KNAME"), "Gemeinde Brixen");
    EXPECT_EQ(text("KUNDEN", 4, "EMAIL"), "info@brixen.it");
    EXPECT_EQ(number("KUNDEN", 3, "KUNDENNR"), 7) << "the copied client stays as it is";

    // Cancel in a new client: back on the record before, nothing stored.
    ASSERT_TRUE(rows->goTo(2));
    w = command(*list, "ADDRECORD");
    ASSERT_NE(w, nullptr);
    type(*w, "KNAME", "Verworfen");
    w->cancelButton();
    runPostedEvents();
    EXPECT_EQ(rows->recNo(), 2u);
    EXPECT_EQ(liveRows("KUNDEN"), 4u);

    ASSERT_TRUE(rows->goTo(1));
    EXPECT_TRUE(deleteCurrent(*list));
    EXPECT_EQ(liveRows("KUNDEN"), 3u);

    // The sixth argument is a record number, not a client number.
    auto started = openList("KUNDENBROWSER", openServer("KUNDEN"), {}, {}, Value(2));
    EXPECT_EQ(started->dbServer()->recNo(), 2u);

    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    EXPECT_EQ(readBack({{"KUNDEN", "kundennr', 'kname', 'telefon"}, {"NUMMERN", "kundennr"}}),
              "KUNDEN 6|Berger|\n"
              "KUNDEN 7|Gemeinde Brixen|0472\n"
              "KUNDEN 8|Gemeinde Brixen|0472\n"
              "NUMMERN 8\n");
}

TEST_F(KundenBaustellTest, SitesAreNumberedPastNumbersInUseEditedCopiedAndDeleted) {
    addRow("NUMMERN", {{"BAUSTELLNR", Value(1)}});
    addRow("BAUSTELL", {{"BAUSTELLNR", Value(2)}, {"BAUSTELLE", Value("Altbau")}});
    auto rows = openServer("BAUSTELL");
    auto list = openList("BAUSTELLBROWSER", rows);
    EntityEdit* w = command(*list, "ADDRECORD");
    ASSERT_NE(w, nullptr);
    type(*w, "BAUSTELLE", "Neubau");
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_EQ(number("BAUSTELL", 2, "BAUSTELLNR"), 3) << "2 is in use";

    rows->setOrder(Value(0));
    ASSERT_TRUE(rows->goTo(2));
    w = command(*list, "EDITRECORD");
    ASSERT_NE(w, nullptr);
    type(*w, "ORT", "Brixen");
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    ASSERT_TRUE(rows->goTo(2));
    w = command(*list, "DUPLICATERECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_EQ(number("BAUSTELL", 3, "BAUSTELLNR"), 4);
    ASSERT_TRUE(rows->goTo(1));
    EXPECT_TRUE(deleteCurrent(*list));
    EXPECT_EQ(liveRows("BAUSTELL"), 2u);

    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    EXPECT_EQ(readBack({{"BAUSTELL", "baustellnr', 'baustelle', 'ort"}, {"NUMMERN", "baustellnr"}}),
              "BAUSTELL 3|Neubau|Brixen\n"
              "BAUSTELL 4|Neubau|Brixen\n"
              "NUMMERN 4\n");
}

TEST_F(KundenBaustellTest, ASiteNamesItsClientsByNumberShowingANameOnlyForAnExactKey) {
    addRow("KUNDEN", {{"KUNDENNR", Value(3)}, {"KNAME", Value("Zeller")}});
    addRow("KUNDEN", {{"KUNDENNR", Value(21)}, {"KNAME", Value("Alpenbau")}});
    addRow("KUNDEN", {{"KUNDENNR", Value(2)}, {"KNAME", Value("Moser")}});
    auto rows = openServer("BAUSTELL");
    auto list = openList("BAUSTELLBROWSER", rows);
    EXPECT_EQ(list->caption(), "Baustellen");
    EXPECT_EQ(columnFields(*list),
              (std::vector<std::string>{"BAUSTELLNR", "KODEX", "BAUSTELLE", "ORT", "ARTANLAGE"}));

    EntityEdit* w = command(*list, "ADDRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Baustelle anlegen");
    auto* spr = dynamic_cast<gui::ComboBox*>(w->control(Symbol("SPR")));
    ASSERT_NE(spr, nullptr);
    EXPECT_EQ(spr->itemCount(), 2) << "no English without the English switch";
    auto* owner = dynamic_cast<browse::CbLookupSle*>(w->control(Symbol("BAUHERRNR")));
    auto* party = dynamic_cast<browse::CbLookupSle*>(w->control(Symbol("AUFGEBERNR")));
    ASSERT_TRUE(owner && party);
    EXPECT_FALSE(w->control(Symbol("BHNAME"))->isEnabled());
    type(*w, "BAUSTELLE", "Schule Vahrn");
    // The language chosen as a user chooses it: the arrow key moves the list to the next entry.
    spr->setFocus();
    runPostedEvents();
    for (int i = 0; i < 3 && spr->currentItemNo() < 2; ++i)
        gui::test::pressKey(spr->widget(), gui::VK_DOWN);
    runPostedEvents();
    EXPECT_EQ(core::allTrim(rows->fieldGet(Value("SPR")).toText()), "I");

    // The choice in name order: the first row (Alpenbau, 21) into the field, its name beside.
    int dialogs = 0;
    {
        kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            auto* d = dynamic_cast<browse::DbChoiceDialog*>(r.window);
            EXPECT_NE(d, nullptr);
            if (!d) return 0;
            ++dialogs;
            EXPECT_EQ(d->caption(), "Auswählen");
            gui::test::saveScreenshot(d->widget(), "masterdata_baustell_client_choice");
            d->server()->goTop();
            d->okButton();
            return d->result();
        });
        // F5 in the field, as the user opens the choice.
        owner->setFocus();
        runPostedEvents();
        gui::test::pressKey(owner->widget(), gui::VK_F5);
        runPostedEvents();
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(owner->value().asNumber(), 21);
    EXPECT_EQ(w->control(Symbol("BHNAME"))->textValue(), "Alpenbau");
    // The record takes the chosen number as it takes a typed one, when the focus moves on.
    party->setFocus();
    runPostedEvents();
    EXPECT_EQ(rows->fieldGet(Value("BAUHERRNR")).asNumber(), 21);
    // A typed number shows a name only for an exact key; one that no client has is kept.
    type(*w, "AUFGEBERNR", "2");
    party->display();
    EXPECT_EQ(w->control(Symbol("AGNAME"))->textValue(), "Moser");
    type(*w, "AUFGEBERNR", "99");
    party->display();
    EXPECT_EQ(w->control(Symbol("AGNAME"))->textValue(), "");
    shoot(*w, "masterdata_baustell_edit");
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_FALSE(isOpen(*w));
    EXPECT_EQ(number("BAUSTELL", 1, "BAUSTELLNR"), 1);
    EXPECT_EQ(number("BAUSTELL", 1, "BAUHERRNR"), 21);
    EXPECT_EQ(number("BAUSTELL", 1, "AUFGEBERNR"), 99);
    EXPECT_EQ(text("BAUSTELL", 1, "SPR"), "I");
    EXPECT_EQ(shell->broadcasts.back(), "BAUSTELL");
    shoot(*list, "masterdata_baustell_list");

    // The copy keeps both client numbers and the language, with a new number.
    rows->setOrder(Value(0));
    ASSERT_TRUE(rows->goTo(1));
    w = command(*list, "DUPLICATERECORD");
    ASSERT_NE(w, nullptr);
    type(*w, "BAUSTELLE", "Schule Vahrn II");
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_EQ(number("BAUSTELL", 2, "BAUSTELLNR"), 2);
    EXPECT_EQ(number("BAUSTELL", 2, "BAUHERRNR"), 21);
    EXPECT_EQ(text("BAUSTELL", 2, "SPR"), "I");

    // A deleted client's number stays in its sites; the lookup then finds no name.
    auto clients = openServer("KUNDEN");
    auto clientList = openList("KUNDENBROWSER", clients);
    ASSERT_TRUE(clients->goTo(2));
    EXPECT_TRUE(deleteCurrent(*clientList));
    clientList->endWindow();
    runPostedEvents();
    ASSERT_TRUE(rows->goTo(1));
    w = command(*list, "EDITRECORD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Baustelle ändern");
    owner = dynamic_cast<browse::CbLookupSle*>(w->control(Symbol("BAUHERRNR")));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->value().asNumber(), 21);
    owner->display();
    EXPECT_EQ(w->control(Symbol("BHNAME"))->textValue(), "");
    EXPECT_TRUE(w->okButton());
    runPostedEvents();
    EXPECT_EQ(number("BAUSTELL", 1, "BAUHERRNR"), 21);

    // English only with the English switch.
    appstate::appState().lEnglisch = true;
    w = command(*list, "ADDRECORD");
    ASSERT_NE(w, nullptr);
    spr = dynamic_cast<gui::ComboBox*>(w->control(Symbol("SPR")));
    ASSERT_NE(spr, nullptr);
    EXPECT_EQ(spr->itemCount(), 3);
    w->cancelButton();
    runPostedEvents();

    if (!pythonDbfAvailable()) GTEST_SKIP() << "python3-dbf is not installed";
    EXPECT_EQ(readBack({{"BAUSTELL", "baustellnr', 'baustelle', 'spr', 'bauherrnr', 'aufgebernr"}}),
              "BAUSTELL 1|Schule Vahrn|I|21|99\n"
              "BAUSTELL 2|Schule Vahrn II|I|21|99\n");
}

}  // namespace
}  // namespace kb::masterdata::test

namespace kb::masterdata::test {
namespace {

// A counter that another workstation holds: the message, the window stays open with its values
// and nothing is stored; once the lock is gone the same window saves (a client and a
// subcontractor, one register of each kind).
TEST_F(KundenBaustellTest, ALockedCounterKeepsTheNewRecordWindowOpenUntilItSaves) {
    const auto before = data::counterLockTimeout();
    data::setCounterLockTimeout(std::chrono::milliseconds(100));
    for (const char* table : {"KUNDEN", "SUBUNTER"}) {
        SCOPED_TRACE(table);
        const std::string key = std::string(table) == "KUNDEN" ? "KUNDENNR" : "SUBUNTERNR";
        const char* name = std::string(table) == "KUNDEN" ? "KNAME" : "FNAME";
        if (liveRows("NUMMERN") == 0) addRow("NUMMERN", {{key, Value(0)}});
        auto rows = openServer(table);
        auto w = openEditor(std::string(table) + "ADD", rows);
        type(*w, name, "Gesperrt");
        {
            dbserver::DbServer blocker(folder.file("NUMMERN.DBF"), true, false);
            ASSERT_TRUE(blocker.lockCurrentRecord());
            takeBoxes();
            EXPECT_FALSE(w->okButton());
            EXPECT_EQ(takeBoxes(), std::vector<std::string>{"kann Nummerntabelle nicht sperren!"});
            EXPECT_TRUE(isOpen(*w));
            EXPECT_EQ(liveRows(table), 0u);
            EXPECT_EQ(core::allTrim(w->control(Symbol(name))->textValue()), "Gesperrt");
            blocker.close();
        }
        EXPECT_TRUE(w->okButton());
        runPostedEvents();
        EXPECT_FALSE(isOpen(*w));
        EXPECT_EQ(number(table, 1, key.c_str()), 1);
    }
    data::setCounterLockTimeout(before);
}

}  // namespace
}  // namespace kb::masterdata::test
