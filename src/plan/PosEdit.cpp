/*
 * Opens one plan in a tabbed window and writes it back through one buffered server that its pages
 * share. OK, print and, while the plan is unwritten, Back and Next lead into the same chain:
 * entries are handed over, pages validate, the record is checked, then savePlan locks, commits and
 * tells the owner. A pending append decides the path: while there is one, the new-plan and copy
 * windows go through firstSave, which settles number and category first; afterwards they act like
 * the edit window. aPageList_, filled once at creation, decides which pages navigation,
 * validation, layout and closing reach. Derived windows run the base creation first, because they
 * disable tabs and fill fields on what it built.
 */
#include "plan/PosEdit.h"

#include <algorithm>

#include <QKeySequence>
#include <QWidget>

#include "appstate/EnhancedAppState.h"
#include "data/BufferServer.h"
#include "data/KeyNumbering.h"
#include "data/MasterTables.h"
#include "data/PlanRows.h"
#include "data/PlanTables.h"
#include "plan/PosBrowser.h"
#include "plan/PosPageSupport.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/DrawObjects.h"
#include "platform/gui/Menu.h"
#include "ui/controls/DynamicTabControl.h"
#include "ui/framework/Placement.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

namespace {

const Symbol kPage1("POSPAGE1"), kPage2("POSPAGE2"), kPage3("POSPAGE3"), kPage4("POSPAGE4"),
    kPage5N("POSPAGE5N"), kPage5("POSPAGE5"), kPage6("POSPAGE6"), kPage7("POSPAGE7"),
    kPage8("POSPAGE8"), kPage9("POSPAGE9"), kDokumente("POSDOKUMENTE");

// Null for a value that is no object and for an object of another class, so the constructors
// taking core::Args need no checks of their own.
gui::Window* windowOf(const Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

std::shared_ptr<data::BufferServer> bufferOf(const Value& v) {
    return v.isObject() ? std::dynamic_pointer_cast<data::BufferServer>(v.asObject()) : nullptr;
}

// False also without a server and for a field whose value is not logical, so an unreadable flag
// counts as not set.
bool logicalField(data::BufferServer* s, const char* field) {
    if (!s) return false;
    const Value v = s->fieldGet(Value(field));
    return v.isLogical() && v.asLogical();
}

// Sends a method of the page protocol when the page answers it.
Value sendToPage(gui::Window* page, const char* method, const Value& arg = Value(),
                 bool withArg = false) {
    // Without a page the result is an empty Value. performValidations refuses on a logical false
    // alone, so a page that could not be made does not block a save.
    if (!page) return Value();
    if (!withArg) return page->sendIfDefined(Symbol(method));
    return page->sendIfDefined(Symbol(method), {arg});
}

// The number of firms in FIRMA, read from a shared read-only instance. Counted by skipping, so
// that a deleted firm that is not packed away yet does not count.
uint32_t firmCount() {
    auto firms = data::openTable<data::Firma>(true);
    // A table that cannot be opened counts as 0 firms. completeCreation treats that like several
    // firms, since it tests for exactly 1.
    const uint32_t n = firms && firms->used() ? static_cast<uint32_t>(firms->anzRec()) : 0;
    if (firms) firms->close();
    return n;
}

// The only firm's number, 0 when FIRMA holds none or several.
double onlyFirm() {
    auto firms = data::openTable<data::Firma>(true);
    double nr = 0;
    if (firms && firms->used()) {
        // Order 0 is the plain record order without an index, so goTop does not depend on which
        // index the table opened with.
        firms->setOrder(Value(0));
        firms->goTop();
        if (firms->anzRec() == 1) nr = numberField(*firms, "FIRMENNR");
    }
    if (firms) firms->close();
    return nr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(PosEditForm, "_POSEDIT", ui::GeneralDataWindow)

PosEditForm::PosEditForm(gui::Window* owner, std::shared_ptr<dbserver::BindableServer> server,
                         Value caller)
    : ui::GeneralDataWindow(owner, Symbol("_POSEDIT"), std::move(server),
                            owner && owner->isInstanceOf("SHELLWINDOW") ? Placement::Child
                                                                        : Placement::ModelessDialog,
                            std::move(caller)) {}

void PosEditForm::completeCreation() {
    ui::GeneralDataWindow::completeCreation();
    // An empty caption keeps the label from the template, while the description is replaced in
    // both cases, so passing {} for it clears the tool tip. Controls the window lacks are skipped.
    auto describe = [this](int id, const std::string& caption, const std::string& description) {
        if (gui::Control* c = control(id)) {
            gui::HyperLabel h = c->hyperLabel();
            if (!caption.empty()) {
                h.caption = caption;
                c->setCaption(caption);
            }
            h.description = description;
            c->setHyperLabel(h);
        }
    };
    describe(kOk, {}, core::resString(3042, "Speichert die Änderungen und schließt das Fenster"));
    describe(kCancel, {},
             core::resString(3043, "Verwirft die Änderungen und schließt das Fenster"));
    const std::string druck = core::resString(1107, "Druck");
    describe(kPrint, druck, druck);
    // The label of "Druck Dokumente" is kept out of its tool tip.
    describe(kDruckDok, core::resString(1488, "Druck Dokumente"), {});
    const std::string liste = core::resString(1489, "Liste Dokumente");
    describe(kListeDok, liste, liste);
    const std::string zus = core::resString(1612, "Zusammenfassen");
    describe(kZusFassen, zus, zus);
    const gui::Font bold("MS Sans Serif", 8, true);
    for (int id : {kPrevious, kNext})
        if (gui::Control* c = control(id)) c->setFont(bold);
    setCaption("");
    escKeyClose(Value(true));
    // The menu class is created by name with this window as its single argument. When the result
    // is no gui::Menu, the cast gives null and the window stays without a menu.
    const Value args[] = {Value(shared_from_this())};
    if (auto menu = std::dynamic_pointer_cast<gui::Menu>(
            core::ClassRegistry::instance().create(Symbol("EDITMENU"), core::Args(args, 1))))
        setMenu(menu);
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(PosEdit, "POSEDIT", PosEditForm, KB_METHOD(PosEdit, okButton),
                      KB_METHOD(PosEdit, cancelButton), KB_METHOD(PosEdit, printButton),
                      KB_METHOD(PosEdit, performValidations), KB_METHOD(PosEdit, tabSelect),
                      KB_METHOD(PosEdit, nextTab), KB_METHOD(PosEdit, previousTab),
                      KB_METHOD(PosEdit, selectNextTab), KB_METHOD(PosEdit, selectPreviousTab),
                      KB_METHOD(PosEdit, duplicateMode), KB_METHOD(PosEdit, lPage5Selected),
                      KB_METHOD(PosEdit, lPage6Selected), KB_METHOD(PosEdit, getDokumenteGrid),
                      KB_METHOD(PosEdit, druckDokButton), KB_METHOD(PosEdit, listeDokButton),
                      KB_METHOD(PosEdit, zusFassenButton),
                      KB_METHOD_FN(PosEdit, "GETPAGE",
                                   [](PosEdit& w, const Symbol& page) {
                                       // getPage returns a plain pointer. The message protocol
                                       // needs an object value, so the page is wrapped through
                                       // shared_from_this, and no page becomes an empty Value.
                                       gui::Window* p = w.getPage(page);
                                       return p ? Value(p->shared_from_this()) : Value();
                                   }),
                      KB_METHOD_FN(PosEdit, "RESIZEWINDOW", [](PosEdit& w) { w.resizeWindow(); }),
                      KB_METHOD(PosEdit, searchBBeschr))

PosEdit::PosEdit(core::Args args)
    : PosEdit(windowOf(core::argAt(args, 0)), bufferOf(core::argAt(args, 2)),
              core::argAt(args, 3)) {}

// The base class is built before server_, so it receives a copy of the pointer. Moving the pointer
// into the base would leave server_ null.
PosEdit::PosEdit(gui::Window* owner, std::shared_ptr<data::BufferServer> server, Value caller,
                 bool duplicateMode)
    : PosEditForm(owner, server, std::move(caller)),
      server_(std::move(server)),
      duplicateMode_(duplicateMode) {}

// Null when the template's control is absent or of another class; callers test it before use.
ui::DynamicTabControl* PosEdit::tabControl() const {
    return controlAs<ui::DynamicTabControl>(kTabControl);
}

void PosEdit::completeCreation() {
    PosEditForm::completeCreation();
    assignCaption(core::resString(1022, "Änderung Sicherheits-Plan"));
    // Notes the plan's rows as they stand at opening, so that savePlan can write them again under
    // a new number if the plan is deleted elsewhere meanwhile. An appended record has no number
    // yet, hence no rows to note.
    if (server_ && !server_->appendPending()) rowsSeen_.take(numberField(*server_, "BAUSTNR"));
    const auto& state = appstate::appState();
    const bool combined = state.lMitPosArbEditDialog;
    const bool system = logicalField(server_.get(), "SYSTEM");
    // System plans get no documents page. Merging depends on that page, so lMergePdf_ implies
    // lDocumentsPage_, and the layout may test it inside the documents branch.
    lDocumentsPage_ = state.lMitDokumentVerwaltung && !system;
    lMergePdf_ = lDocumentsPage_ && state.lPdfZusammenfassen;

    struct Tab {
        Symbol page;
        int id;
        const char* text;
    };
    // The order here is more than cosmetic: Back and Next walk it, laterPages leaves out the first
    // two entries, and resizeWindow treats positions 0, 1 and 2 specially. A tab inserted near the
    // front shifts all of these.
    std::vector<Tab> tabs = {{kPage1, 1318, "Bau-Daten"},
                             {kPage2, 1254, "Verteiler"},
                             {kPage3, 1169, "Mitarbeiter"},
                             {kPage4, 1226, "Subunternehmen"}};
    // One combined page replaces the pair of work-section and hazard pages. Without documents that
    // gives 8 tabs instead of 9, and since page lookups go by symbol, the unused ones are simply
    // not found.
    if (combined) {
        tabs.push_back({kPage5N, 1048, "Arbeitsabschnitte"});
    } else {
        tabs.push_back({kPage5, 1048, "Arbeitsabschnitte"});
        tabs.push_back({kPage6, 1245, "Unfall- Gesundheitsgefährdung"});
    }
    tabs.push_back({kPage7, 1036, "Allgemeine Gefahren"});
    tabs.push_back({kPage8, 1204, "Schutzausrüstung"});
    tabs.push_back({kPage9, 1389, "Gefahrenstoffe"});
    if (lDocumentsPage_) tabs.push_back({kDokumente, 1451, "zugeordnete Dokumente"});
    ui::DynamicTabControl* tc = tabControl();
    for (const Tab& t : tabs) {
        if (tc) tc->appendDynamicTab(t.page, core::resString(t.id, t.text));
        aPageList_.push_back(t.page);
    }
    if (lDocumentsPage_) enableDragDropClient(true);
    if (tc) tc->selectTab(kPage1);
    ui::adjustWindowTop(*this);
    enableBalloons();

    const bool pending = server_ && server_->appendPending();
    // With exactly one firm there is nothing to choose, so a new plan starts on the client field.
    // With none or several, the firm number comes first. An existing plan starts on the client
    // field in either case.
    const char* focus = pending && firmCount() != 1 ? "FIRMENNR" : "AUFGEBER";
    sendToPage(tc ? tc->currentPage() : nullptr, "SETFOCUSTOCONTROL", Value(Symbol(focus)), true);
    if (gui::Control* c = control(kPrevious)) c->setCaption("< " + core::resString(1262, "Zurück"));
    if (gui::Control* c = control(kNext)) c->setCaption(core::resString(1259, "Weiter") + " >");
    // The opening size becomes the minimum, so the window can grow but not shrink below the layout
    // it started with.
    setMinSize(size());
    if (gui::Control* c = control(kPrevious)) c->disable();

    // The lock comes after the tabs are filled in, because lockSystemPlan walks aPageList_. In the
    // system version these plans stay editable.
    if (!appstate::isSystemVersion() && system) lockSystemPlan();

    if (lDocumentsPage_) {
        if (!lMergePdf_)
            if (gui::Control* c = control(kZusFassen)) c->hide();
    } else {
        gui::Control* cancel = control(kCancel);
        gui::Control* druckDok = control(kDruckDok);
        // Without document buttons, Cancel moves into the free place next to Print. resizeWindow
        // keeps it there: its default cancelX equals the x of the first document button.
        if (cancel && druckDok) cancel->setOrigin(druckDok->origin());
        for (int id : {kDruckDok, kListeDok, kZusFassen})
            if (gui::Control* c = control(id)) c->hide();
    }
    fillOwnerCanvas();
    if (tc) tc->selectTab(kPage1);
}

// Goes through getPage, which makes pages not opened yet, so the lock also reaches tabs the user
// has not visited. Three pages receive DISABLEALLCONTROLS instead of DISABLE. Print is switched
// off too, as printing would save the plan first.
void PosEdit::lockSystemPlan() {
    for (const Symbol& p : aPageList_) {
        if (p == kDokumente) continue;
        gui::Window* page = getPage(p);
        if (p == kPage1 || p == kPage2 || p == kPage8)
            sendToPage(page, "DISABLEALLCONTROLS");
        else
            sendToPage(page, "DISABLE");
    }
    if (gui::Control* c = control(kPrint)) c->disable();
}

gui::Window* PosEdit::getPage(const Symbol& page) {
    ui::DynamicTabControl* tc = tabControl();
    if (!tc) return nullptr;
    const int i = tc->qGetIndexFromSymbol(page);
    return i < 0 ? nullptr : tc->qGetPageFromIndex(i);
}

// The fixed list gives the order and aPageList_ the selection: POSPAGE5N appears or POSPAGE5 with
// POSPAGE6, not both. POSPAGE2, POSPAGE9 and the documents page are not asked.
std::vector<Symbol> PosEdit::validationOrder() const {
    std::vector<Symbol> order;
    for (const Symbol& p : {kPage1, kPage3, kPage4, kPage5N, kPage5, kPage6, kPage7, kPage8})
        if (std::find(aPageList_.begin(), aPageList_.end(), p) != aPageList_.end())
            order.push_back(p);
    return order;
}

// The min keeps the start iterator inside the list when it holds fewer than two pages; the result
// is then empty.
std::vector<Symbol> PosEdit::laterPages() const {
    return std::vector<Symbol>(aPageList_.begin() + std::min<size_t>(2, aPageList_.size()),
                               aPageList_.end());
}

bool PosEdit::performValidations() {
    // An entry that its field refused keeps the plan unsaved, with its one message.
    if (!entriesHandedOver()) return false;
    // Stops at the first page that answers false and brings it to the front, so the user sees
    // where the entry is wrong. Pages not opened yet are made by getPage and asked as well.
    for (const Symbol& p : validationOrder()) {
        const Value ok = sendToPage(getPage(p), "PERFORMVALIDATIONS");
        if (ok.isLogical() && !ok.asLogical()) {
            if (ui::DynamicTabControl* tc = tabControl()) tc->selectTab(p);
            return false;
        }
    }
    return true;
}

void PosEdit::broadcastPos() {
    if (gui::Window* o = owner())
        o->sendIfDefined(Symbol("BROADCASTMESSAGE"),
                         {Value(shared_from_this()), Value(Symbol("POS"))});
}

bool PosEdit::savePlan() {
    if (!server_) return false;
    // A new record has no record to lock yet: its commit appends it under the append lock.
    if (!server_->appendPending() && !server_->lockCurrentRecord()) {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(5178, "Kann Satz nicht sperren!")));
        return false;
    }
    // A plan that another workstation deleted meanwhile and that is stored anew takes a new
    // number: its rows, deleted with it there, are written again under that number.
    const double number = server_->appendPending() ? 0 : numberField(*server_, "BAUSTNR");
    // The lock spans the commit alone and is given back whether or not the commit succeeded, so
    // every failure branch below leaves the record unlocked.
    const bool ok = server_->commit();
    server_->unlock();
    // The number is 0 for an appended record, which rules out the repair below for a first save.
    // For example, a plan opened as 120 that comes back from the commit as 135 gets its noted rows
    // stored under 135.
    if (ok && number > 0 && numberField(*server_, "BAUSTNR") != number) {
        rowsSeen_.storeAnew(number, numberField(*server_, "BAUSTNR"));
        // The pages' rows follow the plan to its new number.
        server_->goTo(server_->recNo());
    }
    // Renews the noted rows after each successful save, so a later loss of the plan is repaired
    // from the state of this save and not from that of the opening.
    if (ok) rowsSeen_.take(numberField(*server_, "BAUSTNR"));
    if (!ok && data::droppedAfterDeletion(server_.get())) {
        // The plan is gone at another workstation and the edits with it.
        hide();
        endWindow();
        broadcastPos();
        return false;
    }
    // The order of the failure tests matters: a plan deleted elsewhere closes the window, a commit
    // the user declined returns without a message, and what is left gets the general error box.
    if (!ok && data::declinedByUser(server_.get())) return false;
    if (!ok) {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(2521, "Der Plan konnte nicht gespeichert werden.")));
        return false;
    }
    broadcastPos();
    return true;
}

// Focus moves to the button first, so the field being edited loses it before the checks run. The
// result is true even when the save was refused; the window staying open is the sign of that.
bool PosEdit::okButton() {
    if (gui::Control* c = control(kOk)) c->setFocus();
    if (performValidations() && validateRecord() && savePlan()) endWindow();
    return true;
}

// Hides the window before the refresh, so the user does not watch the fields fall back to their
// stored values.
void PosEdit::cancelButton() {
    hide();
    if (server_) server_->refresh();
    endWindow();
}

// Prints after a successful save, so paper and record agree. The window stays open, and true comes
// back even when validation or saving stopped the print.
bool PosEdit::printButton() {
    if (!performValidations() || !validateRecord() || !savePlan()) return true;
    gui::Window* o = owner();
    printPlan(o ? o->shared_from_this() : core::ObjectPtr(), server_);
    return true;
}

// The position counts from 1, as tabSelect and stepTab pass it, not from 0 as in aPageList_.
void PosEdit::enableNavigation(int p) {
    gui::Control* next = control(kNext);
    gui::Control* back = control(kPrevious);
    if (!next || !back) return;
    const int n = static_cast<int>(aPageList_.size());
    if (p == n) {
        next->disable();
        back->enable();
    } else if (p == 1) {
        next->enable();
        back->disable();
    } else {
        next->enable();
        back->enable();
    }
}

void PosEdit::tabSelect(const Value&, const Value& tab) {
    const Symbol page = tab.isSymbol() ? tab.asSymbol() : Symbol(tab.toText());
    // The two flags exclude each other: whichever of the two pages is opened first sets its flag
    // and keeps the other from being set for the life of the window. Opening POSPAGE5 and then
    // POSPAGE6 leaves lPage6Selected_ false.
    if (page == kPage6 && !lPage5Selected_) lPage6Selected_ = true;
    if (page == kPage5 && !lPage6Selected_) lPage5Selected_ = true;
    const auto it = std::find(aPageList_.begin(), aPageList_.end(), page);
    if (it != aPageList_.end()) enableNavigation(static_cast<int>(it - aPageList_.begin()) + 1);
    if (page == kPage6) sendToPage(getPage(kPage6), "GRIDREFRESH");
}

void PosEdit::stepTab(int step) {
    // While the plan is not written yet, both buttons save it (a new plan's first save).
    if (server_ && server_->appendPending()) {
        // Sent by name, so the handler of the actual class runs: in a new-plan window this is the
        // first save. The page does not change on this click.
        send(Symbol("OKBUTTON"));
        return;
    }
    ui::DynamicTabControl* tc = tabControl();
    if (!tc || aPageList_.empty()) return;
    const auto it = std::find(aPageList_.begin(), aPageList_.end(), tc->selectedTab());
    // A selected tab not found in the list counts as the first. The clamp holds the ends: with 9
    // pages, Next on page 9 gives 10 and is cut back to 9.
    const int p = it == aPageList_.end() ? 1 : static_cast<int>(it - aPageList_.begin()) + 1;
    const int n = static_cast<int>(aPageList_.size());
    const int target = std::clamp(p + step, 1, n);
    tc->selectTab(aPageList_[target - 1]);
    enableNavigation(target);
}

void PosEdit::nextTab() {
    stepTab(1);
}

void PosEdit::previousTab() {
    stepTab(-1);
}

void PosEdit::selectNextTab() {
    if (ui::DynamicTabControl* tc = tabControl()) tc->selectNextTab();
}

void PosEdit::selectPreviousTab() {
    if (ui::DynamicTabControl* tc = tabControl()) tc->selectPreviousTab();
}

void PosEdit::resized(gui::ResizeEvent& e) {
    PosEditForm::resized(e);
    enableWindowScrollBars(false);
    // Button size is the unit of the whole layout, so nothing is placed until OK has a width.
    gui::Control* ok = control(kOk);
    // The event's size is the canvas's only when the frame is the canvas.
    if (ok && ok->size().width > 0)
        resizeWindow(widget() == surface() ? e.newSize : canvasArea().extent);
}

void PosEdit::closed() {
    PosEditForm::closed();
    // A second call would send CLOSE to the pages again and return to the caller twice; the flag
    // lets this part run once.
    if (pagesClosed_) return;
    pagesClosed_ = true;
    // Asks for existing pages only. getPage would build the unvisited ones just to close them.
    if (ui::DynamicTabControl* tc = tabControl())
        for (const Symbol& p : aPageList_) sendToPage(tc->getExistingPageFromSymbol(p), "CLOSE");
    // OK and Cancel end the window without its close(): the plan list comes back all the same.
    returnToCaller();
}

void PosEdit::placePage(gui::Window& page, gui::Point origin) {
    // The origin is measured on this window's canvas (lower left, y up), while the page sits in
    // the tab control's page area: the point is carried over into that area's coordinates.
    QWidget* frame = page.widget();
    QWidget* host = frame ? frame->parentWidget() : nullptr;
    if (!host || !surface()) {
        page.setOrigin(origin);
        return;
    }
    // Turns the y axis over: with a canvas 600 high, a page 532 high at y 45 has its top edge at
    // 600 - 45 - 532 = 23.
    const int top = surface()->height() - origin.y - page.size().height;
    frame->move(host->mapFrom(surface(), QPoint(origin.x, top)));
}

void PosEdit::resizeWindow(std::optional<gui::Dimension> area) {
    // Sizing the tab control and the pages can raise another resize, which would start this layout
    // again from within itself.
    if (lInResize_) return;
    lInResize_ = true;
    // The guard goes on every way out, an exception included.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{lInResize_};
    gui::Control* ok = control(kOk);
    ui::DynamicTabControl* tc = tabControl();
    if (!ok || !tc) return;
    const gui::Dimension d = area ? *area : canvasArea().extent;
    const int w = d.width, h = d.height;
    const int bw = ok->size().width, bh = ok->size().height;
    // Example with a canvas of 800 x 600 and buttons of 80 x 25: the tab control is 794 x 562 at y
    // 35, so it ends 3 below the top edge. The buttons start at 3, 86, 169, 251 and 333, with
    // Cancel at 415 when merging is offered, 333 without it and 169 without documents. Back sits
    // at 634 and Next at 717.
    const int tw = w - 6, th = h - 13 - bh;
    tc->setSize({tw, th});
    tc->setOrigin({3, bh + 10});
    auto place = [this](int id, int x) {
        if (gui::Control* c = control(id)) c->setOrigin({x, 5});
    };
    place(kOk, 3);
    place(kPrint, bw + 6);
    int cancelX = 2 * bw + 9;
    if (lDocumentsPage_) {
        place(kDruckDok, 2 * bw + 9);
        place(kListeDok, 3 * bw + 11);
        if (lMergePdf_) place(kZusFassen, 4 * bw + 13);
        cancelX = lMergePdf_ ? 5 * bw + 15 : 4 * bw + 13;
    }
    place(kCancel, cancelX);
    place(kPrevious, w - 2 * bw - 6);
    place(kNext, w - bw - 3);
    for (size_t i = 0; i < aPageList_.size(); ++i) {
        // The second page is neither made nor sized here. For the others getPage makes what does
        // not exist yet, so the first full layout builds them.
        if (i == 1) continue;
        gui::Window* page = getPage(aPageList_[i]);
        if (!page) continue;
        page->setSize({tw - 6, th - 30});
        placePage(*page, {6, bh + 20});
        // The page receives the tab control's measures, not its own size. The first and third
        // pages get a height smaller by 35, in the example 527 instead of 562.
        const Value dim =
            Value::array({Value(double(tw)), Value(double(i == 0 || i == 2 ? th - 35 : th))});
        sendToPage(page, "RESIZEWINDOW", dim, true);
    }
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(PosAdd, "POSADD", PosEdit, KB_METHOD(PosAdd, okButton),
                      KB_METHOD(PosAdd, cancelButton))

PosAdd::PosAdd(core::Args args)
    : PosAdd(windowOf(core::argAt(args, 0)), bufferOf(core::argAt(args, 2)), core::argAt(args, 3)) {
}

PosAdd::PosAdd(gui::Window* owner, std::shared_ptr<data::BufferServer> server, Value caller,
               bool duplicateMode)
    : PosEdit(owner, server, std::move(caller), duplicateMode) {
    if (server) {
        // Taken before the append, which moves the server to the new record. Cancel returns to
        // this record, and the copy window reads its source from it. Appending in the constructor
        // means that completeCreation already finds the append pending.
        nOldRecNo_ = server->recNo();
        // The list that opens an add window hides itself while the window is open, so no other
        // window on the server refuses the move to the new record.
        (void)server->append();
    }
}

void PosAdd::completeCreation() {
    PosEdit::completeCreation();
    assignCaption(core::resString(1062, "Sicherheitsplan anlegen"));
    // The first two pages stay open for entry. The others wait for firstSave, which draws the plan
    // number and then enables them.
    if (ui::DynamicTabControl* tc = tabControl())
        for (const Symbol& p : laterPages()) tc->disableTab(p);
    if (gui::Control* c = control(kPrint)) c->disable();
}

bool PosAdd::firstSave() {
    if (!server_ || !entriesHandedOver()) return false;
    // The first page is asked ahead of the general validation, which asks it again in its turn.
    const Value page1 = sendToPage(getPage(kPage1), "PERFORMVALIDATIONS");
    if (page1.isLogical() && !page1.asLogical()) {
        if (ui::DynamicTabControl* tc = tabControl()) tc->selectTab(kPage1);
        return false;
    }
    if (!performValidations() || !validateRecord()) return false;
    // A retry after a refused question or a failed write finds the number already set and draws no
    // second one.
    if (numberField(*server_, "BAUSTNR") == 0) {
        const int64_t nr = data::getBaustNr();
        // The counter could not be locked (its message has been shown): no plan without number.
        if (nr == 0) return false;
        server_->fieldPut(Value("BAUSTNR"), Value(double(nr)));
    }
    // Asked at every first save until it is answered Yes; the number drawn stays.
    auto* pos = dynamic_cast<data::Pos*>(server_.get());
    const std::string contractorKat = pos ? pos->firmKat() : std::string();
    const std::string planKat = textField(*server_, "FIRMKAT");
    // Trimmed before comparing, so field padding does not count as a difference: "A" and "A  "
    // raise no question. A plan that is not a copy takes the contractor's category without being
    // asked.
    if (duplicateMode_ && core::allTrim(contractorKat) != core::allTrim(planKat)) {
        gui::Window* o = owner();
        if (!core::noYesBox(o ? o->shared_from_this() : core::ObjectPtr(), "",
                            data::firmKatQuestion(planKat, contractorKat)))
            return false;
    }
    server_->fieldPut(Value("FIRMKAT"), Value(contractorKat));
    // The standard hazards are written once, even when the plan's own write must be repeated.
    if (!duplicateMode_ && !lTextsCopied_) {
        // Needs the number drawn above, since the texts are stored under it. Copies skip this
        // step, because PosDuplicate::okButton brings over the rows of the source plan instead.
        data::copyStandardTexts(*server_, contractorKat, textField(*server_, "SPR"),
                                numberField(*server_, "BAUSTNR"));
        lTextsCopied_ = true;
    }
    if (!savePlan()) return false;
    lFirstSaved_ = true;
    ui::DynamicTabControl* tc = tabControl();
    for (const Symbol& p : laterPages()) {
        if (tc) tc->enableTab(p);
        if (p == kDokumente) sendToPage(getPage(p), "SETDOKUMENTE");
    }
    for (int id : {kNext, kPrevious, kPrint})
        if (gui::Control* c = control(id)) c->enable();
    return true;
}

bool PosAdd::okButton() {
    if (gui::Control* c = control(kOk)) c->setFocus();
    // After the first save the append is no longer pending, so OK behaves as in the edit window
    // and closes it. The first OK leaves the window open so that the newly enabled pages can be
    // filled in.
    if (!server_ || !server_->appendPending()) return PosEdit::okButton();
    setPointer(gui::POINTER_HOURGLASS);
    const bool ok = firstSave();
    setPointer(gui::POINTER_ARROW);
    return ok;
}

// Goes back to the record noted in the constructor instead of refreshing, because the current one
// is the appended record.
void PosAdd::cancelButton() {
    hide();
    if (server_) server_->goTo(nOldRecNo_);
    endWindow();
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(PosDuplicate, "POSDUPLICATE", PosAdd, KB_METHOD(PosDuplicate, okButton))

PosDuplicate::PosDuplicate(core::Args args)
    : PosDuplicate(windowOf(core::argAt(args, 0)), bufferOf(core::argAt(args, 2)),
                   core::argAt(args, 3)) {}

PosDuplicate::PosDuplicate(gui::Window* owner, std::shared_ptr<data::BufferServer> server,
                           Value caller)
    : PosAdd(owner, server, std::move(caller), true) {}

void PosDuplicate::completeCreation() {
    PosAdd::completeCreation();
    if (!server_) return;
    // The source is the record the list stood on before the append.
    auto source = data::openTable<data::Pos>(true);
    // The source is read through a separate instance, so server_ stays on its appended record. If
    // the source cannot be reached, sourceValues_ is no array and the new record keeps its own
    // values.
    if (source && source->used() && source->goTo(nOldRecNo()) && !source->eof()) {
        sourceValues_ = source->fieldValues();
        nSourceBaustNr_ = numberField(*source, "BAUSTNR");
    }
    if (source) source->close();
    // The values arrive after the base class has built the window, so its system-plan test saw the
    // appended record and not the source. The fields below must follow this line, or the source
    // would overwrite them.
    if (sourceValues_.isArray()) server_->setFieldValues(sourceValues_);
    // Zero makes firstSave draw a new number; with the source's number the copy would be saved
    // under the same one.
    server_->fieldPut(Value("BAUSTNR"), Value(0.0));
    server_->fieldPut(Value("DATERF"), Value(core::Date()));
    server_->fieldPut(Value("DATAEND"), Value(core::Date()));
    // A copy of a system plan becomes an ordinary plan unless it is made in the system version,
    // where every copy becomes a system plan.
    server_->fieldPut(Value("SYSTEM"), Value(appstate::isSystemVersion()));
    // A single firm replaces the one copied from the source; with none or several, the source's
    // firm stays.
    if (const double firm = onlyFirm(); firm > 0) server_->fieldPut(Value("FIRMENNR"), Value(firm));
}

bool PosDuplicate::okButton() {
    if (gui::Control* c = control(kOk)) c->setFocus();
    if (server_ && server_->appendPending()) {
        setPointer(gui::POINTER_HOURGLASS);
        // The rows need the new number, so they follow the save. The flag is set before copying,
        // so a copy that breaks off is not started again and cannot double rows already written.
        if (firstSave() && !rowsCopied_) {
            rowsCopied_ = true;
            data::copyPlanRows(nSourceBaustNr_, numberField(*server_, "BAUSTNR"));
            server_->skip(0);
        }
        setPointer(gui::POINTER_ARROW);
        return true;
    }
    // Reached once the record is written: PosAdd passes on to the edit window's OK, which saves
    // and closes.
    PosAdd::okButton();
    return true;
}

// Registers the three windows that are opened as such; PosEditForm serves only as their base and
// is left out.
void registerPlanWindows() {
    gui::registerWindowClass<PosEdit>();
    gui::registerWindowClass<PosAdd>();
    gui::registerWindowClass<PosDuplicate>();
}

}  // namespace kb::plan
