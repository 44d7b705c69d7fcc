// The Tab key in every window with tab pages, as a person uses it: from the window's fields to
// the tab bar, through the shown page's fields first to last, on to the buttons, and round;
// Shift+Tab the way back. A person reaches another page's fields by Ctrl+Tab from anywhere in
// the window, or by Tab to the tab bar, an arrow key, and Tab into the page.

#include <QApplication>
#include <QTabBar>

#include "Journey.h"
#include "appstate/EnhancedAppState.h"
#include "files/IniFileSpec.h"
#include "platform/gui/Control.h"
#include "platform/gui/TabControl.h"
#include "platform/gui/Window.h"

namespace kb::test {
namespace {

// A person at full width: the name, and the first page's fields with the values typed into them
// (the function's choice button takes none). The firm is the own firm's, set and disabled in
// this version, so the keys pass over it.
const std::string kName = "Waldmüller-Oberhollenzer Maximilian Jörg Sebastian Köflerová";
const std::vector<std::pair<const char*, std::string>> kPage = {
    {"TELEFON", "+39 0471 98765432 10"},
    {"TELEFON2", "0039 335 1234567 890"},
    {"EMAIL", "maximilian.waldmueller-oberhollenzer@baugesellschaft-sued.it"},
    {"FUNKTION", "Sicherheitskoordinator für die Ausführungsphase – Bauleitung"},
    {"SELECTFUNKTION", ""},
    {"FUNKTIONI", "Coordinatore per la sicurezza in esecuzione dei lavori edili"},
    {"STNR", "RSSMRA85T10A562S"},
    {"MATRIKEL", "Matrikel-Nr. 2026/47"},
    {"FIRMKAT", "BAU"},
    {"STR", "Obere Schwefelbadstraße 112/Hinterhöfe 3"},
    {"PLZ", "39046"},
    {"ORT", "Sankt Ulrich in Gröden/Ortisei, Südtirol"},
    {"UNTERSCHR", "Unterschriften/Waldmüller Maximilian.bmp"},
    {"QUALIF1", "01/02/2020"},
    {"QUALIF2", "02/03/2021"},
    {"QUALIF3", "03/04/2022"},
    {"QUALIF4", "04/05/2023"},
    {"QUALIF5", "05/06/2024"},
    {"QUALIF6", "06/07/2025"},
    {"QUALIF7", "07/08/2026"},
    {"QUALIF8", "08/09/2019"},
    {"QUALIF9", "09/10/2018"},
    {"QUALI10", "31/12/2027"},
};

class TabOrderJourney : public Journey {
  protected:
    void SetUp() override { makeDataFolder(); }
    // The control with the focus, by its template name (the tab control's on its tab bar).
    static std::string focusName() {
        const gui::Control* c = gui::Control::of(QApplication::focusWidget());
        return c ? c->nameSym().name() : "(none)";
    }
    static gui::TabControl* tabControlOf(gui::Window& w) {
        for (const auto& c : w.controls())
            if (auto* t = dynamic_cast<gui::TabControl*>(c.get())) return t;
        return nullptr;
    }
    // The controls Tab stops at, in the order the templates give them: the window's, at the
    // tab control its tab bar and the shown page's.
    static void tabStops(gui::Window& w, std::vector<std::string>& stops) {
        for (const auto& c : w.controls()) {
            const QWidget* widget = c->widget();
            if (!widget || !widget->isVisible() || !widget->isEnabled()) continue;
            if (auto* t = dynamic_cast<gui::TabControl*>(c.get())) {
                stops.push_back(c->nameSym().name());
                if (gui::Window* page = t->currentPage()) tabStops(*page, stops);
            } else if (c->hasStyle(gui::WS_TABSTOP) && (widget->focusPolicy() & Qt::TabFocus)) {
                stops.push_back(c->nameSym().name());
            }
        }
    }
    // From the first stop once round by Tab, and once back by Shift+Tab.
    void checkRound(gui::Window& w) {
        std::vector<std::string> stops;
        tabStops(w, stops);
        ASSERT_GT(stops.size(), 2u);
        gui::Control* first = findControl(w, stops.front().c_str());
        ASSERT_NE(first, nullptr);
        first->setFocus();
        settle();
        std::vector<std::string> forth;
        std::vector<std::string> back;
        for (size_t i = 0; i < stops.size(); ++i) {
            key(Qt::Key_Tab);
            forth.push_back(focusName());
        }
        for (size_t i = 0; i < stops.size(); ++i) {
            key(Qt::Key_Backtab, Qt::ShiftModifier);
            back.push_back(focusName());
        }
        std::vector<std::string> round(stops.begin() + 1, stops.end());
        round.push_back(stops.front());
        EXPECT_EQ(forth, round);
        std::vector<std::string> reverse(stops.rbegin(), stops.rend());
        EXPECT_EQ(back, reverse);
    }
    // "Person anlegen", the name typed, then each field of the page after the key that moves
    // to it: Tab (by way of the tab bar), or Enter (and Tab from the choice button).
    void typeThePerson(bool byEnter) {
        menu({"Ansicht", "Personen"});
        pressButton("Anlegen");
        ASSERT_EQ(activeChildClass(), "PERSONENADD");
        ASSERT_EQ(focusName(), "PNAME");
        type(kName);
        if (!byEnter) {
            key(Qt::Key_Tab);
            ASSERT_EQ(focusName(), "TABCONTROL");
            ASSERT_TRUE(qobject_cast<QTabBar*>(QApplication::focusWidget()));
        }
        bool onTheButton = false;
        for (const auto& [field, value] : kPage) {
            key(byEnter && !onTheButton ? Qt::Key_Return : Qt::Key_Tab);
            ASSERT_EQ(focusName(), field);
            type(value);
            onTheButton = value.empty();
        }
    }
    // The stored person reads back every value typed.
    void expectThePersonStored() {
        std::string row = kName;
        for (const auto& [field, value] : kPage)
            if (!value.empty()) row += "|" + value;
        EXPECT_EQ(
            storedRows("Personen",
                       {"PNAME",     "TELEFON",  "TELEFON2", "EMAIL",   "FUNKTION", "FUNKTIONI",
                        "STNR",      "MATRIKEL", "FIRMKAT",  "STR",     "PLZ",      "ORT",
                        "UNTERSCHR", "QUALIF1",  "QUALIF2",  "QUALIF3", "QUALIF4",  "QUALIF5",
                        "QUALIF6",   "QUALIF7",  "QUALIF8",  "QUALIF9", "QUALI10"}),
            std::vector<std::string>{row});
    }
};

// Every window with tab pages: its list, and the class of a new record's window.
struct TabbedWindow {
    const char* item;
    const char* addClass;
};

const TabbedWindow kTabbed[] = {
    {"Personen", "PERSONENADD"},
    {"Subunternehmen", "SUBUNTERADD"},
    {"Auftragnehmer", "FIRMAADD"},
    {"Arbeitsabschnitte", "ARBABADD"},
    {"Allgemeine Gefahren", "ALLGEFADD"},
    {"Gefahren", "GEFAHRADD"},
    {"Lärmmessungen", "LAERMESSADD"},
    {"Gefahrenstoffe", "GEFSTOFFADD"},
    {"Maschinen und Geräte", "MASCHGERADD"},
    {"Schutz-Ausrüstungen", "SCHUTZAADD"},
    {"Informationen", "INFORMADD"},
    {"Sicherheits-Pläne", "POSADD"},
};

TEST_F(TabOrderJourney, EveryWindowWithTabPagesGoesRoundItsFieldsTabBarPageAndButtons) {
    // The protective equipment and the information lists are shown where they are released.
    files::IniFileSpec(data + appstate::kAppIniName)
        .writeLogic("General", "InformationenFreigeben", true);
    const int rc = runProgram([&] {
        for (const TabbedWindow& c : kTabbed) {
            SCOPED_TRACE(c.item);
            menu({"Ansicht", c.item});
            pressButton("Anlegen");
            ASSERT_EQ(activeChildClass(), c.addClass);
            gui::Window* editor = activeChild();
            gui::TabControl* tabs = tabControlOf(*editor);
            ASSERT_NE(tabs, nullptr);
            // Each page: the round, then on to the next page by the arrow on the tab bar.
            for (int page = 1; page <= tabs->tabCount(); ++page) {
                SCOPED_TRACE(tabs->selectedTab().name());
                checkRound(*editor);
                tabs->setFocus();
                settle();
                key(Qt::Key_Right);
            }
            pressButton("Abbrechen");
            ASSERT_NE(activeChild(), editor) << c.addClass << " stayed open";
            pressButton("Schließen");
            ASSERT_TRUE(childClasses().empty()) << c.item << " left windows open";
        }
        endProgram();
    });
    EXPECT_EQ(rc, 0);
}

// A new person typed in with the keyboard alone: the name, Tab to the tab bar, Tab into the
// page and from field to field (its button passed over by the next Tab), Tab to OK and the
// space bar on it.
TEST_F(TabOrderJourney, ANewPersonTypedInByTabAloneIsStoredByOkWithEveryValue) {
    const int rc = runProgram([&] {
        typeThePerson(false);
        if (HasFatalFailure()) return;
        key(Qt::Key_Tab);
        ASSERT_EQ(focusName(), "OKBUTTON");
        type(" ");
        ASSERT_EQ(activeChildClass(), "PERSONENBROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    expectThePersonStored();
}

// The same person by Enter, which moves from field to field as Tab does but never stops on the
// tab bar (where it would press OK): from the name straight into the page, through its fields
// (Enter reaches the choice button, Tab leaves it, as Enter would press it), from the page's last
// field to OK, which Enter presses. A field reached by Enter has its text selected, as by Tab, so
// the firm category the window puts in is replaced by what is typed. Up goes the same way back, out
// of the page to the name.
TEST_F(TabOrderJourney, ANewPersonTypedInByEnterGoesFromTheNameThroughThePageToOk) {
    const int rc = runProgram([&] {
        typeThePerson(true);
        if (HasFatalFailure()) return;
        key(Qt::Key_Return);
        ASSERT_EQ(focusName(), "OKBUTTON");
        findControl(*activeChild(), "TELEFON")->setFocus();
        settle();
        key(Qt::Key_Up);
        EXPECT_EQ(focusName(), "PNAME");
        findControl(*activeChild(), "QUALI10")->setFocus();
        settle();
        key(Qt::Key_Return);
        ASSERT_EQ(focusName(), "OKBUTTON");
        key(Qt::Key_Return);
        ASSERT_EQ(activeChildClass(), "PERSONENBROWSER");
        endProgram();
    });
    EXPECT_EQ(rc, 0);
    expectThePersonStored();
}

}  // namespace
}  // namespace kb::test
