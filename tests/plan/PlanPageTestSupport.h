#pragma once
// What the plan page tests share: answers to the choice, text and calendar dialogs through the
// modal hook, the grid's edit events as the grid sends them, and a plan window fixture that
// finds its pages, selects their tabs and reads a grid's column and a plan's stored rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QPlainTextEdit>
#include <QTextCursor>

#include "GuiTestSupport.h"
#include "PlanTestSupport.h"
#include "TableTestSupport.h"
#include "browse/ChoiceDialog.h"
#include "browse/LvChoiceDialog.h"
#include "browse/QbBrowser.h"
#include "plan/PosEdit.h"
#include "plan/PosPage3Form.h"
#include "platform/core/StringFunctions.h"
#include "platform/grid/Grid.h"
#include "support/RecordingServices.h"
#include "ui/controls/CalendarControl.h"
#include "ui/controls/DynamicTabControl.h"
#include "ui/controls/EnhancedMLE.h"
#include "ui/dialogs/SelectDate.h"
#include "ui/dialogs/TextEditDialog.h"

namespace kb::plan {

// What a choice dialog showed: its texts, caption and size; ok: answered with OK, else
// cancelled.
struct Seen {
    std::vector<std::string> offered;
    std::string caption;
    gui::Dimension size;
    bool ok = true;
};

// Answers the modal dialog of that class: choose picks the answer, then OK or cancel.
template <class Dialog>
inline int answerDialog(gui::ModalRequest& r, Seen& seen,
                        const std::function<void(Dialog&)>& choose) {
    auto* d = dynamic_cast<Dialog*>(r.window);
    if (!d) {
        ADD_FAILURE() << "unexpected " << r.kind << " " << r.caption;
        return 0;
    }
    seen.caption = d->caption();
    seen.size = d->size();
    seen.offered.clear();
    choose(*d);
    if (seen.ok)
        d->okButton();
    else
        d->cancelButton();
    return d->result();
}

// A list-view choice: the rows whose column shows one of the texts are ticked (multi) or
// selected (single); before runs last.
struct LvAnswer : Seen {
    LvAnswer(core::Symbol c, std::vector<std::string> p)
        : column(std::move(c)), pick(std::move(p)) {}
    core::Symbol column;
    std::vector<std::string> pick;
    std::function<void(browse::LvChoiceDialog&)> before;
};

inline int answerLv(gui::ModalRequest& r, LvAnswer& a) {
    return answerDialog<browse::LvChoiceDialog>(r, a, [&](browse::LvChoiceDialog& d) {
        auto* lv = d.listView();
        for (int i = 1; i <= lv->itemCount(); ++i) {
            const std::string text = lv->getText(i, a.column);
            a.offered.push_back(text);
            if (std::find(a.pick.begin(), a.pick.end(), text) == a.pick.end()) continue;
            if (d.multi())
                lv->setChecked(i, true);
            else
                lv->selectItemAt(i - 1);
        }
        if (a.before) a.before(d);
    });
}

// The array choice: entry n (0: none); the entry current when it opened is kept.
struct ChoiceAnswer : Seen {
    int entry = 0;
    int current = -1;
};

inline int answerChoice(gui::ModalRequest& r, ChoiceAnswer& a) {
    return answerDialog<browse::ChoiceDialog>(r, a, [&](browse::ChoiceDialog& d) {
        for (const core::Value& item : d.items())
            a.offered.push_back(browse::choicelist::itemText(item));
        a.current = browse::choicelist::currentEntry(*d.visibleList());
        if (a.ok) d.visibleList()->setCurrentItemNo(a.entry);
    });
}

// The page control of that name.
inline gui::Control& ctl(gui::Window& w, const char* name) {
    gui::Control* c = w.control(core::Symbol(name));
    EXPECT_NE(c, nullptr) << name;
    return *c;
}

class PlanPageTest : public test::PlanWindowTest {
  protected:
    template <class P>
    P& page(const char* name) {
        gui::Window* p = window->getPage(core::Symbol(name));
        auto* typed = dynamic_cast<P*>(p);
        EXPECT_NE(typed, nullptr) << name;
        return *typed;
    }
    void select(const char* name) {
        window->tabControl()->selectTab(core::Symbol(name));
        test::runPostedEvents();
    }
    // The grid's texts of one column, top to bottom.
    static std::vector<std::string> column(PosPage3Form& p, int col) {
        test::runPostedEvents();
        grid::Grid& g = *p.browser()->grid();
        std::vector<std::string> out;
        for (int r = 1; r <= g.rowCount(); ++r)
            out.push_back(core::allTrim(g.cellText(r, col).toStdString()));
        return out;
    }
    // A plan's stored rows in "BaustNr" order: the field's trimmed text.
    static std::vector<std::string> stored(const char* table, double plan, const char* field) {
        auto rows = data::test::openByName(table);
        rows->setOrder(core::Value("BaustNr"));
        std::vector<std::string> out;
        if (rows->seek(core::Value(data::keyText(plan, 10))))
            for (; !rows->eof() && rows->fieldGet(core::Value("BAUSTNR")).asNumber() == plan;
                 rows->skip())
                out.push_back(core::allTrim(rows->fieldGet(core::Value(field)).toText()));
        rows->close();
        return out;
    }
    std::string file(const char* name) const { return fixture.data().file(name); }
    // Opens the plan at 1000 x 640 and writes a screenshot "<prefix><page>" of each page.
    void screenshotPages(double plan, std::initializer_list<const char*> pages,
                         const std::string& prefix = "plan_") {
        open(plan);
        window->setSize({1000, 640});
        test::runPostedEvents();
        for (const char* name : pages) {
            select(name);
            const std::string path = gui::test::saveScreenshot(window->widget(), prefix + name);
            EXPECT_FALSE(path.empty()) << name;
            EXPECT_TRUE(kb::test::showsItsTextsWhole(window->widget())) << name;
        }
    }
};

// Edits a cell as the grid does after the value went into the row (mode 7).
inline grid::GridEditEvent afterPut(PosPage3Form& p, const char* field) {
    grid::GridEditEvent ev;
    ev.grid = p.browser()->grid();
    ev.column = ev.grid->getColumn(core::Symbol(field)).get();
    ev.editMode = grid::kEditAfterPut;
    return ev;
}

// Asks the page for the editor of a cell of its current row, as the grid does (mode 1).
inline grid::GridEditEvent beforeCreate(PosPage3Form& p, const char* field, QWidget& parent) {
    grid::GridEditEvent ev;
    ev.grid = p.browser()->grid();
    ev.column = ev.grid->getColumn(core::Symbol(field)).get();
    ev.editMode = grid::kEditBeforeCreate;
    ev.editorParent = &parent;
    p.cellEdit(ev);
    return ev;
}

// Opens the drop-down of a cell editor; the choice it shows is answered.
inline void openDropDown(PosPageCombo& combo, LvAnswer& a) {
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) { return answerLv(r, a); });
    combo.onChoiceOpen();
}

// Moves the page's row server onto the plan's row with that firm name.
inline void standOn(PosPage3Form& p, const char* field, const std::string& value) {
    auto rows = p.rowServer();
    for (rows->goTop(); !rows->eof(); rows->skip())
        if (core::allTrim(rows->fieldGet(core::Value(field)).toText()) == value) return;
    ADD_FAILURE() << value;
}

// The dialog of the request as a D; a failure when it is another one.
template <class D>
inline D* expected(gui::ModalRequest& r) {
    auto* d = dynamic_cast<D*>(r.window);
    if (!d) ADD_FAILURE() << "unexpected " << r.caption;
    return d;
}

// Counts the request, then take(dialog) or Cancel (result 2); the dialog's result.
template <class D, class Take>
inline int answered(gui::ModalRequest& r, int& calls, bool ok, Take take) {
    auto* d = expected<D>(r);
    if (!d) return 0;
    ++calls;
    if (ok)
        take(*d);
    else
        d->endDialog(2);
    return d->result();
}

// The text dialog answered: its text replaced by typed and OK, or cancelled.
struct TextAnswer {
    std::string caption, typed;
    bool ok = true;
    int calls = 0;
    int operator()(gui::ModalRequest& r) {
        if (auto* d = dynamic_cast<ui::TextEditDialog*>(r.window)) caption = d->caption();
        return answered<ui::TextEditDialog>(r, calls, ok, [&](ui::TextEditDialog& d) {
            d.setBuffer(typed);
            d.okButton();
        });
    }
};

// Makes the grid column on the field current.
inline void onColumn(PosPage3Form& p, const char* field) {
    grid::Grid& g = *p.browser()->grid();
    for (int i = 1; i <= g.columnCount(); ++i)
        if (g.getColumn(i)->fieldSym() == core::Symbol(field)) g.setCurrentColumn(i);
}

// The calendar answered: a day taken with "Übernehmen", or "Abbrechen".
struct DateAnswer {
    explicit DateAnswer(core::Date day = {}, bool take = true) : pick(day), ok(take) {}
    core::Date pick;
    bool ok = true;
    int calls = 0;
    core::Date started;
    int operator()(gui::ModalRequest& r) {
        if (auto* d = dynamic_cast<ui::SelectDate*>(r.window)) started = d->dateValue();
        return answered<ui::SelectDate>(r, calls, ok, [&](ui::SelectDate& d) {
            d.calendar()->setCurrentDate(pick);
            d.applyButton();
        });
    }
};

// The hazards' text dialog: "Auswählen" pressed once for each pick (the hazard choice answered
// with that entry), the edit's selection noted after each; then OK or Cancel.
struct HazardTextAnswer {
    std::vector<int> picks;
    bool ok = true;
    std::vector<std::string> offered;
    std::vector<std::pair<int, int>> selections;
    std::vector<std::string> selected;
    std::string caption;
    int operator()(gui::ModalRequest& r) {
        if (auto* c = dynamic_cast<browse::ChoiceDialog*>(r.window)) {
            offered.clear();
            // The assignment texts come as stored, padded: shown up to the TAB.
            for (const core::Value& item : c->items()) {
                const std::string text = browse::choicelist::itemText(item);
                const size_t tab = text.find('\t');
                offered.push_back(tab == std::string::npos
                                      ? text
                                      : core::rTrim(text.substr(0, tab)) + text.substr(tab));
            }
            const int pick = picks.empty() ? 0 : picks.front();
            if (!picks.empty()) picks.erase(picks.begin());
            if (pick <= 0) {
                c->endDialog(2);
            } else {
                c->visibleList()->setCurrentItemNo(pick);
                c->okButton();
            }
            return c->result();
        }
        auto* d = expected<ui::TextEditDialog>(r);
        if (!d) return 0;
        caption = d->caption();
        for (size_t n = picks.size(); n > 0; --n) {
            d->selectButton();
            ui::EnhancedMLE* e = d->editControl();
            selections.push_back(e->selection());
            selected.push_back(e->editor()->textCursor().selectedText().toStdString());
        }
        if (ok)
            d->okButton();
        else
            d->endDialog(2);
        return d->result();
    }
};

}  // namespace kb::plan
