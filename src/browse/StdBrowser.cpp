/*
 * Runs a list window over one table: it shows the records in a QbBrowser, seeks and filters them
 * and opens editors for them. At creation the table's name picks the editor classes from the class
 * registry; setKeyArray then supplies the orders that the search field and the combo work on.
 * Typed text reaches the server through recordSeek, and a filter stays in filter_ until
 * clearFilter or closing removes it. The list hides while an editor uses its server and reads its
 * rows again when shown. The flags suppressSeek_, gridSuspension_ and closing_ keep these paths
 * from disturbing each other.
 */
#include "browse/StdBrowser.h"

#include <algorithm>
#include <cctype>

#include "data/DictDbServer.h"
#include "data/FilterBlock.h"
#include "data/GeneralDbServer.h"
#include "data/TableChangeStamp.h"
#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Runtime.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/TableName.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menu.h"
#include "platform/gui/ScreenUnits.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {

// The six buttons from kSelectButton to kCloseButton have the consecutive ids 106 to 111.
// resizeWindow reaches them by adding 0 to 5 to the first, so other numbers would break the
// layout.
constexpr int kSearch = 101, kFilterButton = 102, kKeyCombo = 104, kGrid = 105, kSelectButton = 106,
              kVkF7 = 118, kVkF8 = 119, kEdit = 107, kAdd = 108, kCopy = 109, kDelete = 110,
              kCloseButton = 111;

bool endsWith(const std::string& s, const std::string& t) {
    // The size test comes first, so the unsigned subtraction cannot wrap when the ending is longer
    // than the text.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The table a server's alias names: a second server of a table gets "<table>_<n>".
std::string tableOf(const Symbol& alias) {
    // Only digits after the last underscore are cut: "KUNDEN_2" gives "KUNDEN", while "KUNDEN_ALT"
    // and "KUNDEN_" stay whole.
    std::string a = core::asciiUpper(alias.name());
    const auto cut = a.find_last_of('_');
    if (cut != std::string::npos && cut + 1 < a.size() &&
        a.find_first_not_of("0123456789", cut + 1) == std::string::npos)
        a.erase(cut);
    return a;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
ClsAcl::ClsAcl(const Value& server, const std::string& rights) {
    // A string is raised to upper case because setAcl compares symServer with the upper-case class
    // name of the server.
    if (server.isSymbol())
        symServer = server.asSymbol();
    else if (server.isString())
        symServer = Symbol(core::asciiUpper(server.asString()));
    // Letters count in any order and case: "va" grants viewing and adding, an S anywhere grants
    // all four rights, and a text with none of the five letters sets lDenied.
    const std::string r = core::asciiUpper(rights);
    if (r.find('S') != std::string::npos) {
        lView = lModify = lAdd = lDelete = true;
        lDenied = false;
        return;
    }
    lView = r.find('V') != std::string::npos;
    lAdd = r.find('A') != std::string::npos;
    lModify = r.find('M') != std::string::npos;
    lDelete = r.find('D') != std::string::npos;
    lDenied = !(lView || lAdd || lModify || lDelete);
}

// A second argument that is not a string becomes an empty rights text, and with it a denied entry.
ClsAcl::ClsAcl(core::Args args)
    : ClsAcl(core::argAt(args, 0),
             core::argAt(args, 1).isString() ? core::argAt(args, 1).asString() : std::string{}) {}

KB_DEFINE_CLASS_NAMED(ClsAcl, "CLSACL", core::Object)

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(
    StdBrowser, "STDBROWSER", ui::GeneralDataWindow, KB_METHOD(StdBrowser, selectRecord),
    KB_METHOD(StdBrowser, editRecord), KB_METHOD(StdBrowser, addRecord),
    KB_METHOD(StdBrowser, duplicateRecord), KB_METHOD(StdBrowser, closeButton),
    KB_METHOD_FN(StdBrowser, "DELETERECORD",
                 [](StdBrowser& b, const Value& ask) { return b.deleteRecord(ask); }),
    KB_METHOD(StdBrowser, setReadOnly), KB_METHOD(StdBrowser, refresh),
    KB_METHOD(StdBrowser, refreshData), KB_METHOD(StdBrowser, fullRefresh),
    KB_METHOD(StdBrowser, receiveBroadcastMessage),
    KB_METHOD(StdBrowser, suspendBrowserNotification),
    KB_METHOD(StdBrowser, resetBrowserNotification), KB_METHOD(StdBrowser, setFocusToBrowser),
    KB_METHOD(StdBrowser, lineUp), KB_METHOD(StdBrowser, lineDown), KB_METHOD(StdBrowser, pageUp),
    KB_METHOD(StdBrowser, pageDown), KB_METHOD(StdBrowser, goTopRecord),
    KB_METHOD(StdBrowser, goBottomRecord), KB_METHOD(StdBrowser, addFilter),
    KB_METHOD(StdBrowser, used), KB_METHOD(StdBrowser, isSelectEnabled),
    KB_METHOD(StdBrowser, changeOrder), KB_METHOD(StdBrowser, keyChange),
    KB_METHOD(StdBrowser, orderDown), KB_METHOD(StdBrowser, orderUp),
    KB_METHOD(StdBrowser, recordSeek), KB_METHOD(StdBrowser, filterButton),
    KB_METHOD(StdBrowser, clearFilter), KB_METHOD(StdBrowser, setAcl),
    KB_METHOD_FN(StdBrowser, "SETFILTER",
                 [](StdBrowser& b, const Value& text, const Value& all) {
                     // Called by name without a logic as second argument, SETFILTER keeps the
                     // present all-fields choice.
                     b.setFilter(text.isString() ? text.asString() : std::string{},
                                 all.isLogical() ? all.asLogical() : b.allFields());
                 }),
    KB_METHOD_FN(StdBrowser, "BROWSERKEYUP",
                 [](StdBrowser& b, const Value& vk, const Value& text, const Value& alt) {
                     // Arguments of another type fall back to no key, no text and Alt not held.
                     return b.browserKeyUp(vk.isNumber() ? static_cast<int>(vk.asNumber()) : 0,
                                           text.isString() ? text.asString() : std::string{},
                                           alt.isLogical() && alt.asLogical());
                 }))

StdBrowser::StdBrowser(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server, Value caller,
                       Value select, const Symbol& templateName)
    // A child of the main window; without one (a list opened on its own) a modeless window,
    // never a modal one.
    : ui::GeneralDataWindow(owner, templateName, server,
                            owner && owner->isInstanceOf("SHELLWINDOW") ? Placement::Child
                                                                        : Placement::ModelessDialog,
                            caller),
      server_(std::move(server)),
      selectArg_(std::move(select)) {
    // A list keeps the system Close command.
    lSysClose = true;
}

StdBrowser::~StdBrowser() = default;

// Null when the template has no control 105 or one of another class, so callers test the result.
QbBrowser* StdBrowser::browser() const {
    return dynamic_cast<QbBrowser*>(control(kGrid));
}

// The registered class name heads the INI section that column widths, the saved order and the
// filter history share.
std::string StdBrowser::section() const {
    return std::string(classInfo().name.name());
}

void StdBrowser::completeCreation() {
    ui::GeneralDataWindow::completeCreation();
    if (auto* b = controlAs<gui::PushButton>(kFilterButton))
        b->setCaption(core::resString(5745, "&Filter (F3)"));
    if (QbBrowser* g = browser()) {
        g->grid()->setFieldChangeMode(grid::Grid::FieldChangeMode::Stable);
        g->grid()->setViewLogicAsCheckBox(true);
        g->grid()->setOwner(this);
    }
    // Any list not in select mode offers the print dialog.
    select_ = selectArg_.isLogical() && selectArg_.asLogical();
    if (gui::Control* b = control(kSelectButton)) {
        if (!select_) b->setCaption(core::resString(2170, "Drucken"));
        b->enable();
    }
    const Value app = core::getGlobal(Symbol("LCLEARFILTER"));
    clearFilterSwitch_ = app.isLogical() && app.asLogical();
    if (server_) {
        name_ = dbserver::tableSym(*server_).name();
        // A table symbol "dbKunde" gives name_ "KUNDE"; the editors looked for below are then
        // KUNDEEDIT, KUNDEADD and KUNDEDUPLICATE, and selectRecord builds KUNDESELECT from the
        // same name.
        if (name_.size() >= 2 && core::asciiUpper(name_.substr(0, 2)) == "DB")
            name_ = name_.substr(2);
        name_ = core::asciiUpper(name_);
        auto& reg = core::ClassRegistry::instance();
        // An empty symbol marks an editor for which no class is registered; the record methods
        // then open nothing.
        auto found = [&](const char* suffix) {
            Symbol s(name_ + suffix);
            return reg.has(s) ? s : Symbol();
        };
        editClass_ = found("EDIT");
        addClass_ = found("ADD");
        copyClass_ = found("DUPLICATE");
        if (!copyClass_.empty())
            if (gui::Control* c = control(kCopy)) c->enable();
    }
    // The blocks hold a plain this pointer, so they belong only in tables that live no longer than
    // this window, such as its own and its search field's.
    auto bindTo = [this](void (StdBrowser::*m)()) {
        return ui::makeBlock([this, m](core::Args) {
            (this->*m)();
            return Value();
        });
    };
    // In the search field the arrow and page keys move the list. The methods bound here also take
    // the focus to the grid.
    if (gui::Control* s = control(kSearch)) {
        auto bind = [&](int vk, void (StdBrowser::*m)()) {
            s->keyTable().append(vk, gui::KeyBinding{bindTo(m), {}});
        };
        bind(gui::VK_DOWN, &StdBrowser::lineDown);
        bind(gui::VK_UP, &StdBrowser::lineUp);
        bind(gui::VK_NEXT, &StdBrowser::pageDown);
        bind(gui::VK_PRIOR, &StdBrowser::pageUp);
    }
    // These keys work for the whole window. browserKeyUp passes over keys found in this table, so
    // they do not touch the search text as well.
    conventions().setKey(kVkF7, bindTo(&StdBrowser::orderDown));
    conventions().setKey(kVkF8, bindTo(&StdBrowser::orderUp));
    conventions().setKey(gui::VK_F2, bindTo(&StdBrowser::editRecord));
    conventions().setKey(gui::VK_F3, bindTo(&StdBrowser::filterButton));
    conventions().setKey(gui::VK_INSERT, bindTo(&StdBrowser::addRecord));
    orders_.clear();
    if (core::ClassRegistry::instance().has(Symbol("BROWSEMENU"))) {
        Value self(shared_from_this());
        if (auto m = std::dynamic_pointer_cast<gui::Menu>(
                core::ClassRegistry::instance().create(Symbol("BROWSEMENU"), core::Args(&self, 1))))
            setMenu(m);
    }
    // More than 20000 records need no row mode of their own: the grid places its scroll bar
    // by key position for every table.
    suppressSeek_ = true;
    // The flag set above keeps this clearing from seeking; setSearchText takes it back afterwards.
    setSearchText("");
    setMinSize(gui::Dimension{550, 150});
    fillOwnerCanvas();
    // The scopes of the order in use; the only driver keeps its orders in a CDX file.
    if (used()) {
        // Kept so that switchOrder can put the same scopes on another order.
        scopeTop_ = server_->orderInfo(39);
        scopeBottom_ = server_->orderInfo(40);
    }
    allFields_ = true;
    presets_.clear();
    setDescriptions();
    enableBalloons();
    // The starting value that refreshWhenChanged compares with.
    if (used()) readStamp_ = data::tableChangeStamp(*server_);
}

void StdBrowser::setDescriptions() {
    struct Tip {
        int id;
        int textId;
        const char* text;
    };
    static const Tip tips[] = {
        {kSearch, 2290, "Bitte zu suchende Zeichenfolge eingeben"},
        {kFilterButton, 2291, "Erlaubt das Setzen eines Filters auf den Suchbegriff"},
        {kKeyCombo, 2292, "Auswählen der Sortier- und Suchreihenfolge"},
        {kSelectButton, 2293, "Wählt den aktuellen Satz aus und kehrt in die Ausgangsmaske zurück"},
        {kEdit, 2294, "Bietet den aktuellen Satz zur Änderung an"},
        {kAdd, 2295, "Legt einen neuen Satz an"},
        {kCopy, 2296, "Dupliziert den aktuellen Satz"},
        {kDelete, 2297, "Löscht den aktuellen Satz"},
        {kCloseButton, 2298, "Schließt den Browser"},
    };
    for (const Tip& t : tips)
        if (gui::Control* c = control(t.id)) {
            // The label is copied, changed and set again, so its other parts are kept.
            gui::HyperLabel h = c->hyperLabel();
            h.description = core::resString(t.textId, t.text);
            c->setHyperLabel(h);
        }
}

void StdBrowser::activated() {
    ui::GeneralDataWindow::activated();
    // Picks up writes to the table made while another window was active.
    refreshWhenChanged();
    // Typing goes to the search field while there are orders to search in.
    gui::Control* target =
        orders_.empty() ? static_cast<gui::Control*>(browser()) : control(kSearch);
    if (target) setFocusDelayed(target);
}

// --- record operations --------------------------------------------------------------------

bool StdBrowser::rightsRefuse(bool allowed) {
    // Without an ACL the argument is ignored, so callers may pass the false that a missing acl_
    // produces; then only read-only mode refuses.
    if (readOnly_ || (acl_ && !allowed)) {
        core::msgBeep();
        return true;
    }
    return false;
}

void StdBrowser::openEditor(const Symbol& cls) {
    // The switch comes from the global LCLEARFILTER; with it the editor gets the server without
    // the list's filter.
    if (clearFilterSwitch_) clearFilter();
    // hide suspends the grid's notification, as the editor is about to work on the same server. If
    // no window comes of the class, show lifts the suspension again.
    hide();
    Value args[] = {owner() ? Value(owner()->shared_from_this()) : Value(), Value(), Value(server_),
                    Value(shared_from_this())};
    core::ObjectPtr o = core::ClassRegistry::instance().create(cls, core::Args(args, 4));
    auto w = std::dynamic_pointer_cast<gui::Window>(o);
    if (!w) {
        show();
        return;
    }
    // Whoever may view but not modify gets the same editor with its controls disabled. Adding and
    // copying have a right of their own, so only the edit class is affected.
    if (acl_ && !acl_->lModify && cls == editClass_) w->sendIfDefined(Symbol("DISABLEALLCONTROLS"));
    w->show();
    adopt(w);
}

void StdBrowser::selectRecord() {
    if (!server_) return;
    // Outside select mode the same button prints, and the list stays open.
    if (!select_) {
        auto& reg = core::ClassRegistry::instance();
        Value args[] = {Value(shared_from_this()), Value(server_)};
        if (auto d = reg.create(Symbol("DATAPRINTERCONFIGDIALOG"), core::Args(args, 2)))
            d->sendIfDefined(Symbol("SHOW"), {Value(3)});
        return;
    }
    // clearFilter keeps the current record, so the caller receives the chosen record on a server
    // without the list's filter.
    clearFilter();
    const Symbol method(name_ + "SELECT");
    gui::Control* callerCtl = callerEdit();
    const Value symCaller = callerCtl ? Value(callerCtl->nameSym()) : Value();
    Value answer(true);
    gui::Window* cw = callerWindow();
    // The caller's window is asked first, by the name made from the table, and the caller's
    // control only when the window has no such method. With neither, the answer stays TRUE and the
    // list closes.
    if (cw && cw->respondsTo(method))
        answer = cw->send(method, {Value(server_), symCaller});
    else if (callerCtl && callerCtl->respondsTo(Symbol("SELECTRECORD")))
        answer = callerCtl->send(Symbol("SELECTRECORD"), {Value(server_), symCaller});
    // Only an explicit FALSE keeps the list open; NIL or a value of another type counts as
    // consent.
    if (!answer.isLogical() || answer.asLogical()) endWindow();
    // closeSteps sends this too when the list closes; here it also reaches the control when the
    // answer kept the list open.
    if (callerCtl) callerCtl->sendIfDefined(Symbol("INLOOKUP"), {Value(false)});
}

// Only the end of file counts as standing on no record and brings up the box; a missing server
// answers false silently.
bool StdBrowser::standsOnRecord() {
    if (!server_) return false;
    if (!server_->eof()) return true;
    core::errBox(Value(shared_from_this()),
                 Value(core::resString(5734, "ein Satz muß gewählt werden!")));
    return false;
}

void StdBrowser::editRecord() {
    if (rightsRefuse(acl_ && (acl_->lModify || acl_->lView))) return;
    if (editClass_.empty() || !standsOnRecord()) return;
    openEditor(editClass_);
}

void StdBrowser::addRecord() {
    if (rightsRefuse(acl_ && acl_->lAdd)) return;
    if (addClass_.empty()) return;
    openEditor(addClass_);
}

void StdBrowser::duplicateRecord() {
    // A copy is a new record, so it needs the right to add.
    if (rightsRefuse(acl_ && acl_->lAdd)) return;
    if (copyClass_.empty() || !standsOnRecord()) return;
    openEditor(copyClass_);
}

void StdBrowser::broadcastChange() {
    // server_ must be set; deleteRecord, which calls this, has checked it through standsOnRecord.
    // The symbol sent is what receiveBroadcastMessage compares with its own table.
    if (gui::Window* o = owner())
        o->sendIfDefined(Symbol("BROADCASTMESSAGE"),
                         {Value(shared_from_this()), Value(dbserver::tableSym(*server_))});
}

bool StdBrowser::confirmDelete() {
    core::BoxRequest ask;
    ask.owner = shared_from_this();
    ask.caption = core::resString(5418, "Satz löschen");
    ask.text = core::resString(5419, "Soll dieser Satz wirklich gelöscht werden??");
    ask.icon = core::BoxIcon::Stop;
    ask.buttons = core::BoxButtons::YesNo;
    return core::services().messageBox(ask) == core::kReplyYes;
}

// Returns false when the record cannot be locked or the pre-delete method refuses. A refusal by
// rights, a declined question and a failed delete that was reported in a box return true.
bool StdBrowser::deleteRecord(const Value& ask) {
    if (rightsRefuse(acl_ && acl_->lDelete)) return true;
    if (!standsOnRecord()) return true;
    // Anything but a logic asks; only an explicit FALSE deletes without the question.
    const bool lAsk = ask.isLogical() ? ask.asLogical() : true;
    if (lAsk && !confirmDelete()) return true;
    if (!server_->lockCurrentRecord()) {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(5178, "Kann Satz nicht sperren!")));
        return false;
    }
    // Number and key are taken before the delete: the number names the record to unlock, and the
    // key is needed to find the following record once this one is gone.
    const uint32_t rec = server_->recNo();
    const Value key = server_->orderInfo(38);
    // A pre-delete method that answers FALSE keeps the record (its own box said why).
    if (!preDelete_.empty()) {
        const Value go = sendIfDefined(preDelete_);
        if (go.isLogical() && !go.asLogical()) {
            // The lock is already held here, so this early return has to release it.
            server_->unlock(rec);
            if (QbBrowser* g = browser()) g->refresh();
            return false;
        }
    }
    const bool ok = server_->deleteRecord();
    server_->unlock(rec);
    if (ok) {
        broadcastChange();
        // The list stands on the record that followed the deleted one in the order, or on
        // the new last record when the deleted one was the last.
        if (!key.isNil()) server_->seek(key, true);
        // The seek can end at the end of file or still on a deleted record; both lead to the last
        // record.
        if (server_->eof() || server_->deleted()) {
            server_->goBottom();
        }
    } else {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(5427, "Kann diesen Satz nicht löschen!")));
        if (status()) core::errBox(Value(shared_from_this()), Value(status()->description()));
    }
    // Runs after success and failure alike, so the grid shows the server's present position and
    // has the keyboard again.
    if (QbBrowser* g = browser()) {
        g->refresh();
        g->setFocus();
    }
    return true;
}

bool StdBrowser::setReadOnly() {
    // Disabled buttons alone are not enough: F2, Insert and a double click call the record methods
    // directly, and there rightsRefuse reads this flag.
    readOnly_ = true;
    for (int id : {kAdd, kDelete, kCopy, kEdit})
        if (gui::Control* c = control(id)) c->disable();
    return true;
}

void StdBrowser::closeButton() {
    endWindow();
}

void StdBrowser::closeSteps() {
    gui::Control* callerCtl = callerEdit();
    if (callerCtl) callerCtl->sendIfDefined(Symbol("INLOOKUP"), {Value(false)});
    // Keeps close and queryClose from running the steps twice, and show from reading the rows
    // again.
    closing_ = true;
    // Has to come before the orders are emptied: with an empty orders_ the order in use would not
    // be written.
    saveSettings();
    if (filter_ && server_) {
        // The filter leaves the server before its block is cleaned up, so the server does not go
        // on using a block that has been taken apart.
        server_->clearFilter();
        filter_->cleanup();
        filter_.reset();
    }
    orders_.clear();
    fileColumns_.clear();
}

bool StdBrowser::close() {
    if (!closing_) closeSteps();
    const bool closed = ui::GeneralDataWindow::close();
    // After a refused close the flag is taken back, so the next attempt runs the steps again.
    if (!closed) closing_ = false;
    return closed;
}

void StdBrowser::endWindow() {
    // "Schließen", Esc and the end after a selection close the list as its close box does.
    close();
}

bool StdBrowser::queryClose() {
    // The base is asked first, so its refusal leaves settings, filter and orders untouched.
    if (!ui::GeneralDataWindow::queryClose()) return false;
    if (!closing_) closeSteps();
    return true;
}

// Several calls of hide or suspendBrowserNotification may have piled up, so all suspensions are
// lifted before the window appears; one left over would keep the grid from following its server.
void StdBrowser::show(int showState) {
    while (gridSuspension_ > 0) resetBrowserNotification();
    ui::GeneralDataWindow::show(showState);
    setFocusToBrowser();
    // Brings in what an editor changed while the list was hidden; a list that is closing leaves
    // the server alone.
    if (!closing_) refresh();
}

void StdBrowser::hide() {
    // The grid stops following the server first, because an editor may move the shared server
    // while the list is hidden.
    suspendBrowserNotification();
    ui::GeneralDataWindow::hide();
}

void StdBrowser::resized(gui::ResizeEvent& e) {
    ui::GeneralDataWindow::resized(e);
    enableWindowScrollBars(false);
    if (control(kSelectButton)) resizeWindow();
}

void StdBrowser::resizeWindow(std::optional<gui::Dimension> area) {
    // Moving the controls may lead back into this method; the guard ends such a nested call, and
    // Release clears it on every way out.
    auto& guard = resizeModel().lInResize;
    if (guard || !widget()) return;
    guard = true;
    struct Release {
        bool& g;
        ~Release() { g = false; }
    } release{guard};
    // The controls lie on the window's canvas.
    const gui::Dimension client = area ? *area : canvasArea().extent;
    const int W = client.width;
    const int H = client.height;
    auto s = [](int n) { return gui::adjustScreenPixel(n); };
    // With an area of 800 by 600 and a scale of 1, the margin m is 5, w is 790 and h is 530.
    const int m = s(5), w = W - s(10), h = H - s(70);
    // Six buttons and five gaps fill w. In the example 790 / 6 - 10 gives 121, below the cap of
    // 160, and the gap is (790 - 726) / 5 = 12. The last button starts at 5 + 5 * 133 = 670 and
    // ends at 791.
    const int bw = std::min(w / 6 - s(10), s(160));
    const int g = (w - 6 * bw) / 5;
    auto geo = [this](int id) -> QWidget* {
        gui::Control* c = control(id);
        return c ? c->widget() : nullptr;
    };
    // Top row: lower edges s(70) - s(39) below the top of the client area.
    const int bottomTop = s(70) - s(39);
    auto placeTop = [&](int id, int x) {
        if (QWidget* q = geo(id)) q->move(x, bottomTop - q->height());
    };
    QWidget* label = geo(100);
    QWidget* search = geo(kSearch);
    QWidget* keyLabel = geo(103);
    QWidget* combo = geo(kKeyCombo);
    // Each control is placed from the one before it: the filter button reads the position the
    // search field has just been given, so this order matters.
    if (label) placeTop(100, m);
    if (search && label) placeTop(kSearch, m + label->width() + s(10));
    if (search) placeTop(kFilterButton, search->x() + search->width() + s(10));
    if (keyLabel && combo) placeTop(103, w - (keyLabel->width() + combo->width()));
    if (combo) placeTop(kKeyCombo, w - combo->width());
    // In the example the grid begins at 600 - 34 - 530 = 36, 5 below the top row, and ends at 566;
    // buttons 24 high begin at 571.
    if (QWidget* grid = geo(kGrid)) grid->setGeometry(m, H - s(34) - h, w, h);
    QWidget* first = geo(kSelectButton);
    // The first button stands for all six: they are resized only when its width differs from the
    // new one.
    const bool resizeButtons = first && first->width() != bw;
    for (int k = 0; k < 6; ++k) {
        QWidget* b = geo(kSelectButton + k);
        if (!b) continue;
        if (resizeButtons) b->resize(bw, s(24));
        b->move(m + k * (bw + g), H - m - b->height());
    }
}

void StdBrowser::refresh() {
    // The stamp is taken before the rows are read: a write between the two is then seen by
    // both the rows and the next check, never by neither.
    const std::string stamp = used() ? data::tableChangeStamp(*server_) : std::string();
    // The record is read again first, so that the grid sees a delete made through another
    // server of the table; a record gone from the list leaves the list on its neighbour, so
    // that the buttons and the grid's cursor have a record to work on.
    if (used()) {
        server_->skip(0);
        // A deleted record is left only while the runtime hides deleted records; when they are
        // shown, it may stay current.
        const bool gone = !server_->eof() && server_->deleted() && core::runtime().deletedHidden;
        if (gone) {
            // The following record comes first, and the last one only when nothing follows.
            server_->skip(1);
            if (server_->eof()) server_->goBottom();
        } else if (server_->eof()) {
            // An end-of-file position has no neighbour, so the list starts at the top; an empty
            // table remains without a record.
            server_->goTop();
        }
    }
    if (QbBrowser* g = browser()) g->refresh();
    readStamp_ = stamp;
}

void StdBrowser::refreshWhenChanged() {
    // A server that holds edits is left alone, because refresh would move it off the record being
    // edited or read that record again.
    if (!used() || data::tableChangeStamp(*server_) == readStamp_ || server_->holdsEdits()) return;
    refresh();
}

void StdBrowser::refreshData() {
    if (server_) server_->notify(10);
}

void StdBrowser::fullRefresh() {
    if (!used()) return;
    const std::string stamp = data::tableChangeStamp(*server_);
    server_->goTop();
    if (QbBrowser* g = browser()) g->refresh();
    readStamp_ = stamp;
    // goTop gave up the position, so a text in the search field is sought again.
    if (!searchText().empty()) recordSeek();
}

void StdBrowser::receiveBroadcastMessage(const Value& table) {
    // Both names are reduced to the table, so a change made through "KUNDEN_2" also reaches a list
    // on "KUNDEN".
    if (!server_ || !table.isSymbol() ||
        tableOf(table.asSymbol()) != tableOf(dbserver::tableSym(*server_)))
        return;
    // A hidden list needs no message, since show reads the rows again.
    if (hiddenByHide() || isHidden()) return;
    // Only a server that buffers its edits (it answers CHANGED) can say that it holds none.
    static const core::Symbol changed("CHANGED");
    // A server without CHANGED is passed over here; the stamp check in activated still finds the
    // change.
    if (!server_->respondsTo(changed) || server_->holdsEdits()) return;
    refresh();
}

int StdBrowser::suspendBrowserNotification() {
    // The grid and gridSuspension_ are stepped together, so that show can undo exactly as many
    // suspensions as were made here.
    if (QbBrowser* g = browser()) g->grid()->suspendNotification();
    return ++gridSuspension_;
}

int StdBrowser::resetBrowserNotification() {
    // A reset without a matching suspension is ignored, so the count does not fall below 0.
    if (gridSuspension_ > 0) {
        --gridSuspension_;
        if (QbBrowser* g = browser()) g->grid()->resetNotification();
    }
    return gridSuspension_;
}

void StdBrowser::setFocusToBrowser() {
    if (QbBrowser* g = browser()) g->setFocus();
}
void StdBrowser::lineUp() {
    // The key usually comes from the search field. Taking the focus away from it also empties it,
    // through editFocusChange, and the move then starts from the record found.
    setFocusToBrowser();
    if (QbBrowser* g = browser()) g->grid()->skip(-1);
}
void StdBrowser::lineDown() {
    setFocusToBrowser();
    if (QbBrowser* g = browser()) g->grid()->skip(1);
}
void StdBrowser::pageUp() {
    setFocusToBrowser();
    if (QbBrowser* g = browser()) g->grid()->pageUp();
}
void StdBrowser::pageDown() {
    setFocusToBrowser();
    if (QbBrowser* g = browser()) g->grid()->pageDown();
}
// Unlike the line and page moves, this one and goBottomRecord leave the focus where it is.
void StdBrowser::goTopRecord() {
    if (QbBrowser* g = browser()) g->grid()->goTop();
}
void StdBrowser::goBottomRecord() {
    if (QbBrowser* g = browser()) g->grid()->goBottom();
}

grid::GridColumnPtr StdBrowser::addColumn(const std::string& caption, const Value& field,
                                          grid::ColumnKind kind, int width, int alignment) {
    QbBrowser* g = browser();
    if (!g) return nullptr;
    grid::GridColumnPtr col;
    if (field.isBlock()) {
        // An expression column: the block gets the server.
        col = std::make_shared<grid::GridColumn>(field.asBlock());
        col->setCaption(caption);
        col->setAlignment(alignment);
        g->grid()->addColumn(col);
        // A width of 0 leaves the column at its own width.
        if (width > 0) col->setWidth(width);
        g->grid()->openColumn(col);
    } else {
        col = g->addSimpleColumn(field, caption, kind, width, alignment);
    }
    // An explicit alignment holds for the caption too; the default leaves the caption as the
    // column made it.
    if (col && alignment != grid::kAlignDefault) col->captionView().alignment = alignment;
    return col;
}

void StdBrowser::addFilter(const std::string& expression, const std::string& name) {
    // filterButton offers a preset as "name [expression]", and presetExpression takes the
    // expression out of that form again.
    presets_.emplace_back(expression, name);
}

// --- orders and quick search ----------------------------------------------------------------

std::string StdBrowser::searchText() const {
    gui::Control* s = control(kSearch);
    return s ? s->caption() : std::string{};
}

void StdBrowser::setSearchText(const std::string& text) {
    gui::Control* s = control(kSearch);
    if (!s) return;
    s->setCaption(text);
    // A text put in by the program seeks as a typed one does, unless suppressed.
    if (!suppressSeek_) recordSeek();
    // The suppression lasts for one text. A caller that wants the next change ignored as well sets
    // the flag again, as browserKeyUp does.
    suppressSeek_ = false;
}

void StdBrowser::controlValueChanged(gui::Control& c) {
    ui::GeneralDataWindow::controlValueChanged(c);
    if (c.controlId() == kSearch) {
        // A suppressed change uses up the flag here too, so the character typed after it seeks
        // again.
        if (!suppressSeek_) recordSeek();
        suppressSeek_ = false;
    } else if (c.controlId() == kKeyCombo) {
        keyChange();
    }
}

void StdBrowser::editFocusChange(gui::Control& c, bool gotFocus) {
    ui::GeneralDataWindow::editFocusChange(c, gotFocus);
    if (c.controlId() == kSearch && !gotFocus) {
        // Leaving the field empties it without a seek, so the list stays on the record that was
        // found.
        suppressSeek_ = true;
        setSearchText("");
    }
}

void StdBrowser::setupSearchOrders(const Value& leaveOut) {
    auto* dict = dynamic_cast<data::DictDbServer*>(server_.get());
    if (!dict) return;
    // The server's own list comes first; only when it is empty is the dictionary asked by the
    // table's name.
    Value list = dict->getOrderArray();
    if (!list.isArray() || list.asArray()->empty())
        list = dict->getOrderArray(Value(core::asciiUpper(dbserver::tableSym(*server_).name())));
    if (!list.isArray() || list.asArray()->empty()) return;
    std::vector<OrderEntry> entries;
    // An entry needs at least two elements, and shorter ones are dropped. The search block stays
    // empty until addSearchExpression fills it.
    for (const Value& e : *list.asArray())
        if (e.isArray() && e.asArray()->size() >= 2)
            entries.push_back({(*e.asArray())[0].toText(), (*e.asArray())[1].toText(), {}});
    std::vector<std::string> names;
    if (leaveOut.isString()) names.push_back(leaveOut.asString());
    if (leaveOut.isArray())
        for (const Value& n : *leaveOut.asArray())
            if (n.isString()) names.push_back(n.asString());
    // Entries are visited from the back, so erasing one does not shift those still to come; names
    // are compared without outer blanks.
    for (const std::string& n : names)
        for (size_t i = entries.size(); i-- > 0;)
            if (core::allTrim(entries[i].order) == core::allTrim(n))
                entries.erase(entries.begin() + static_cast<long>(i));
    setKeyArray(std::move(entries));
}

void StdBrowser::setKeyArray(std::vector<OrderEntry> orders) {
    orders_ = std::move(orders);
    auto* combo = controlAs<gui::ComboBox>(kKeyCombo);
    const bool any = !orders_.empty();
    // The search field, the combo and their labels 100 and 103 can be used only while there is at
    // least one order.
    for (int id : {kKeyCombo, kSearch, 100, 103})
        if (gui::Control* c = control(id)) any ? c->enable() : c->disable();
    if (combo) {
        std::vector<std::pair<std::string, Value>> items;
        for (const OrderEntry& e : orders_) items.emplace_back(e.description, Value(e.order));
        combo->fillUsing(items);
        if (any) combo->setCurrentItemNo(1);
    }
    // Only the combo and the position go to entry 1. The server keeps its order until
    // restoreSettings, setOrder or keyChange switches it.
    orderPos_ = any ? 1 : 0;
}

void StdBrowser::setOrder(const std::string& order, bool stay) {
    if (!server_) return;
    const uint32_t rec = server_->recNo();
    auto it = std::find_if(orders_.begin(), orders_.end(),
                           [&](const OrderEntry& e) { return e.order == order; });
    // An order that is not listed is still set on the server below; the combo and orderPos_ then
    // keep their entry.
    if (it != orders_.end()) {
        orderPos_ = static_cast<int>(it - orders_.begin()) + 1;
        if (auto* combo = controlAs<gui::ComboBox>(kKeyCombo)) combo->setCurrentItemNo(orderPos_);
    }
    switchOrder(order, false);
    // With stay the server remains where the change of order put it; without it the earlier record
    // becomes current again.
    if (!stay) server_->goTo(rec);
}

void StdBrowser::switchOrder(const std::string& order, bool keepScopes) {
    // The table servers keep the scopes of each order; a plain server takes the order alone.
    if (auto* g = dynamic_cast<data::GeneralDbServer*>(server_.get()))
        g->setOrder(Value(order));
    else
        server_->setOrder(Value(order));
    // The scopes kept at creation are put on the new order only when both are there; one alone is
    // not carried over.
    if (keepScopes && !scopeTop_.empty() && !scopeBottom_.empty()) {
        server_->orderInfo(39, {}, {}, scopeTop_);
        server_->orderInfo(40, {}, {}, scopeBottom_);
    }
}

void StdBrowser::changeOrder(const std::string& order) {
    auto* combo = controlAs<gui::ComboBox>(kKeyCombo);
    if (!combo) return;
    // An order that is not listed leaves the combo as it is; keyChange then finds the old
    // position, clears the filter and returns.
    for (size_t i = 0; i < orders_.size(); ++i)
        if (orders_[i].order == order) combo->setCurrentItemNo(static_cast<int>(i) + 1);
    // The combo and the server stay in step: choosing the entry switches the order.
    keyChange();
}

void StdBrowser::keyChange() {
    if (orders_.empty() || orderPos_ <= 0 || !server_) return;
    auto* combo = controlAs<gui::ComboBox>(kKeyCombo);
    if (!combo) return;
    const int n = combo->currentItemNo();
    if (n <= 0 || n > static_cast<int>(orders_.size())) return;
    // The filter goes even when the chosen entry is the one already in use, because the comparison
    // comes after it.
    clearFilter();
    if (n == orderPos_) return;
    orderPos_ = n;
    const std::string order = orders_[static_cast<size_t>(n - 1)].order;
    switchOrder(order, true);
    server_->goTop();
    // A text still in the field is sought again, now in the new order.
    if (!searchText().empty()) recordSeek();
    setFocusDelayedTo(Value(browser() ? browser()->shared_from_this() : core::ObjectPtr()));
}

void StdBrowser::orderDown() {
    if (orders_.size() < 2) return;
    // orderPos_ counts from 1, so as a 0-based index it already names the next entry: with three
    // orders, position 1 gives index 1, and position 3 gives 3 % 3 = 0, the first.
    const size_t next = static_cast<size_t>(orderPos_) % orders_.size();
    changeOrder(orders_[next].order);
}

void StdBrowser::orderUp() {
    if (orders_.size() < 2) return;
    // Position 1 wraps to the last entry; position 3 gives index 1, the second entry.
    const size_t prev = orderPos_ <= 1 ? orders_.size() - 1 : static_cast<size_t>(orderPos_ - 2);
    changeOrder(orders_[prev].order);
}

// Call it after setKeyArray, which replaces all entries and their blocks. The result is the
// order's position counted from 1, or 0 when it is not listed. recordSeek uses the block to turn
// the typed text into the seek key.
int StdBrowser::addSearchExpression(const std::string& order, const Value& block) {
    for (size_t i = 0; i < orders_.size(); ++i)
        if (orders_[i].order == order) {
            orders_[i].searchBlock = block;
            return static_cast<int>(i) + 1;
        }
    return 0;
}

bool StdBrowser::recordSeek() {
    if (!server_ || !server_->used()) return false;
    const std::string text = searchText();
    // An empty text counts as found and moves nothing.
    if (text.empty()) return true;
    // Listeners hear neither the seek nor a way back to the old record; they get a single
    // notification at the end.
    server_->suspendNotification();
    const uint32_t rec = server_->recNo();
    Value key(text);
    // Without a valid position, or without a block for the order, the text itself is the key.
    if (orderPos_ >= 1 && orderPos_ <= static_cast<int>(orders_.size())) {
        const Value& b = orders_[static_cast<size_t>(orderPos_ - 1)].searchBlock;
        if (b.isBlock()) {
            Value arg(text);
            key = b.asBlock()->eval(core::Args(&arg, 1));
        }
    }
    server_->seek(key, true);
    bool found = true;
    if (server_->eof()) {
        statusMessage(core::resString(2175, "Gesuchten Satz nicht gefunden!") + " (" + text + ")");
        // The end of file is no place for the list, so the earlier record becomes current again
        // while the typed text stays in the field.
        server_->goTo(rec);
        found = false;
    }
    // Both outcomes pass through here, so suspension and reset stay paired.
    server_->resetNotification();
    server_->notify(3);
    return found;
}

// True lets Return through. An empty text has nothing to compare, and for an order with a search
// block the key need not begin with the typed text.
bool StdBrowser::searchEnterAccepted() {
    const std::string t = core::allTrim(searchText());
    if (t.empty() || !server_) return true;
    if (orderPos_ >= 1 && orderPos_ <= static_cast<int>(orders_.size()) &&
        orders_[static_cast<size_t>(orderPos_ - 1)].searchBlock.isBlock())
        return true;
    const Value key = server_->orderInfo(38);
    // The current record's key must begin with the text, with case counting: "MEIER" accepts "MEI"
    // and refuses "MEY". A key that is not a string is not compared.
    if (key.isString() && key.asString().substr(0, t.size()) != t) {
        core::msgBeep();
        return false;
    }
    return true;
}

bool StdBrowser::browserKeyUp(int vk, const std::string& text, bool alt) {
    // A key bound in the window's table is a command and not part of the search text.
    if (vk != 0 && conventions().hasKey(vk)) return true;
    if (alt) return true;
    // The byte is read as unsigned, so the lead byte of an umlaut counts as above 31 and the whole
    // text is appended below.
    const int c = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    gui::Control* s = control(kSearch);
    if (!s) return true;
    if (vk == gui::VK_BACK || c == 8) {
        const std::string cur = s->caption();
        if (cur.empty())
            core::services().beep(-1);
        else {
            // One character of UTF-8 less.
            size_t cut = cur.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(cur[cut]) & 0xC0) == 0x80) --cut;
            // For "Mü", three bytes long, cut starts at 2 on the continuation byte, steps back to
            // 1 and leaves "M".
            setSearchText(cur.substr(0, cut));
        }
    } else if (c > 31) {
        // Drops a suppression left by an earlier clearing, so this character seeks at once.
        suppressSeek_ = false;
        setSearchText(s->caption() + text);
    } else if (!s->caption().empty()) {
        // A key without printable text, such as an arrow, ends the search: the field is emptied
        // and the record stays.
        suppressSeek_ = true;
        setSearchText("");
        // setSearchText has just taken the flag back; it is set once more so that the next change
        // of the field does not seek either.
        suppressSeek_ = true;
    }
    return true;
}

void StdBrowser::cellDoubleClick(const grid::GridCellEvent&) {
    cellDoubleClickRecord();
}

bool StdBrowser::cellDoubleClickRecord() {
    if (!server_ || server_->eof()) return true;
    // Copied before the field is emptied, because the comparison below still needs it.
    const std::string t = searchText();
    suppressSeek_ = true;
    setSearchText("");
    suppressSeek_ = true;
    if (!t.empty()) {
        const Value key = server_->orderInfo(38);
        // A row whose key does not begin with the searched text is not opened; this is the one
        // case that answers false.
        if (key.isString() && key.asString().substr(0, t.size()) != t) return false;
    }
    select_ ? selectRecord() : editRecord();
    return true;
}

void StdBrowser::saveSettings(const Value& force) {
    const bool lForce = force.isLogical() && force.asLogical();
    const Value atSelect = core::getGlobal(Symbol("SAVEORDERATSELECT"));
    // In select mode the order is written only when forced or when the global SAVEORDERATSELECT is
    // TRUE; the column widths are written in either mode.
    const bool saveOrder = !select_ || lForce || (atSelect.isLogical() && atSelect.asLogical());
    files::IniFileSpec* ini = files::userIniFile().get();
    if (!ini) return;
    if (QbBrowser* g = browser()) g->saveSettings(*ini, section());
    if (saveOrder && server_ && server_->used() && !orders_.empty()) {
        const Value cur = server_->orderInfo(5);
        // Without an order in use the entry written earlier stays.
        if (cur.isString() && !core::allTrim(cur.asString()).empty())
            ini->writeString(section(), "SaveOrder", core::allTrim(cur.asString()));
    }
}

// The orders have to be set before this call; without them only the column widths come back.
void StdBrowser::restoreSettings(const Value& restoreOrder) {
    if (!used()) return;
    files::IniFileSpec* ini = files::userIniFile().get();
    if (ini)
        if (QbBrowser* g = browser()) g->restoreSettings(*ini, section());
    if (orders_.empty() || (restoreOrder.isLogical() && !restoreOrder.asLogical())) return;
    const std::string saved = ini ? ini->getString(section(), "SaveOrder", "") : std::string{};
    auto* combo = controlAs<gui::ComboBox>(kKeyCombo);
    auto position = [&](const std::string& name) {
        for (size_t i = 0; i < orders_.size(); ++i)
            if (orders_[i].order == name) return static_cast<int>(i) + 1;
        return 0;
    };
    const Value curV = server_->orderInfo(5);
    const std::string cur = curV.isString() ? core::allTrim(curV.asString()) : std::string{};
    // The server's own order counts only when none was saved. With the orders NR, NAME and ORT, a
    // saved "NAME" gives 2.
    int n = saved.empty() ? position(cur) : position(saved);
    // The combo shows the order in use: a saved order, the server's own when it is listed,
    // else entry 1 (also for a saved order that is no longer there), which the server takes.
    if (n == 0) n = 1;
    const std::string want = orders_[static_cast<size_t>(n - 1)].order;
    if (combo) combo->setCurrentItemNo(n);
    orderPos_ = n;
    // Trailing blanks do not count as a difference, and the order is switched only when it really
    // is another one; goTop follows in either case.
    if (core::rTrim(cur) != core::rTrim(want)) {
        switchOrder(want, true);
    }
    server_->goTop();
    if (!searchText().empty()) recordSeek();
}

// --- filter -----------------------------------------------------------------------------------

std::string filterTextCase(const std::string& text) {
    // A text with braces at these places keeps its case, also inside the "name [{...}]" form of a
    // preset; any other text is lowered, so "Meier" becomes "meier".
    if (!text.empty() && (text.front() == '{' || endsWith(text, "}") || endsWith(text, "}]") ||
                          text.find("[{") != std::string::npos))
        return text;
    return core::lowerAnsi(text);
}

std::vector<std::string> filterHistoryWith(std::vector<std::string> list, const std::string& text) {
    // Entries that differ only in case or outer blanks count as the same: adding "X" to "abc", "x"
    // gives "X", "abc".
    const std::string key = core::upperAnsi(core::allTrim(text));
    auto it = std::find_if(list.begin(), list.end(), [&](const std::string& e) {
        return core::upperAnsi(core::allTrim(e)) == key;
    });
    if (it != list.end()) list.erase(it);
    list.insert(list.begin(), text);
    return list;
}

std::string presetExpression(const std::string& text) {
    const auto at = text.find(" [");
    if (at == std::string::npos || !endsWith(text, "]")) return text;
    // For "Aktive [status=1]" at is 6 and the size 17, so 17 - 6 - 3 = 8 characters are taken from
    // index 8: "status=1".
    return core::allTrim(text.substr(at + 2, text.size() - at - 3));
}

void StdBrowser::filterButton() {
    std::vector<std::string> list;
    // The presets come first in the list, followed by up to ten texts from the history.
    for (const auto& [expr, name] : presets_) list.push_back(name + " [" + expr + "]");
    files::IniFileSpec* ini = files::userIniFile().get();
    if (ini)
        for (int i = 1; i <= 10; ++i) {
            std::string t = ini->getString(section(), "FilterExp" + std::to_string(i), "");
            if (!t.empty()) list.push_back(t);
        }
    core::Array texts;
    for (const std::string& t : list) texts.push_back(Value(t));
    Value args[] = {Value(shared_from_this()), Value(filterText_), Value(allFields_),
                    Value::array(std::move(texts))};
    auto dlg = core::ClassRegistry::instance().create(Symbol("STDBROWSERFILTERDIALOG"),
                                                      core::Args(args, 4));
    if (!dlg) return;
    const Value result = dlg->send(Symbol("SHOW"), {Value(3)});
    // Only the answer 1 goes on; any other result leaves filter and history as they are.
    if (!(result.isNumber() && result.asNumber() == 1)) return;
    std::string t = core::allTrim(dlg->send(Symbol("FILTER")).toText());
    t = filterTextCase(t);
    // Both sides are lowered for the comparison, because filterTextCase may have lowered the text
    // while the preset kept its case.
    const std::string tl = core::lowerAnsi(t);
    const bool hasPreset = std::any_of(presets_.begin(), presets_.end(), [&](const auto& p) {
        return tl.find(core::lowerAnsi(p.first)) != std::string::npos;
    });
    // A cleared filter is no history entry: it would push the oldest text out.
    if (!hasPreset && ini && !t.empty()) {
        list = filterHistoryWith(std::move(list), t);
        int n = 0;
        for (const std::string& e : list) {
            // The list still contains the presets, which are not history. n counts only what is
            // written, so the FilterExp numbers have no gaps; as reading stops at 10, an eleventh
            // entry no longer appears.
            if (e.find(" [") != std::string::npos && endsWith(e, "]")) continue;
            ini->writeString(section(), "FilterExp" + std::to_string(++n), e);
        }
    }
    // From a chosen preset only the expression in the brackets goes on to setFilter.
    t = presetExpression(t);
    const Value all = dlg->send(Symbol("ALLFIELDS"));
    allFields_ = all.isLogical() ? all.asLogical() : allFields_;
    setFilter(t, allFields_);
}

void StdBrowser::setFilter(const std::string& text, bool allFields) {
    if (!server_) return;
    allFields_ = allFields;
    if (text.empty()) {
        clearFilter();
        server_->notify(10);
        return;
    }
    // The only driver is DBFCDX; its setting 111 means nothing to it.
    if (auto* g = dynamic_cast<data::GeneralDbServer*>(server_.get())) {
        // The earlier filter has to go first: clearFilter cleans up its block and also resets the
        // button's caption and filterText_, which are both set anew below.
        clearFilter();
        if (auto* b = controlAs<gui::PushButton>(kFilterButton))
            b->setCaption(core::resString(5436, "F&ilter") + ":" + gui::literalCaption(text));
        filterText_ = text;
        filter_ = std::make_shared<data::FilterBlock>(*server_, Value(filterText_),
                                                      Value(allFields_), Value(), Value(false));
        g->setFilter(Value(filter_), "RecValue='" + filterText_ + "'");
        server_->notify(10);
    }
    filterSet_ = true;
}

void StdBrowser::clearFilter() {
    // Without a filter nothing moves, so callers need not test for one themselves.
    if (!filter_ && !filterSet_) return;
    if (!server_) return;
    // Record numbers begin at 1, so 0 can mark the end of file; the list then goes to the top
    // below.
    const uint32_t rec = server_->eof() ? 0 : server_->recNo();
    if (auto* g = dynamic_cast<data::GeneralDbServer*>(server_.get()))
        g->clearFilter();
    else
        server_->clearFilter();
    if (filter_) {
        filter_->cleanup();
        filter_.reset();
    }
    filterText_.clear();
    if (auto* b = controlAs<gui::PushButton>(kFilterButton))
        b->setCaption(core::resString(5745, "&Filter (F3)"));
    if (rec != 0) {
        // The record chosen under the filter stays current when all rows come back.
        if (server_->recNo() != rec) server_->goTo(rec);
    } else {
        server_->goTop();
    }
    filterSet_ = false;
}

// --- rights -----------------------------------------------------------------------------------

bool StdBrowser::setAcl(const Value& acl) {
    bool result = false;
    if (acl.isArray()) {
        // An array counts as accepted even when none of its entries names this server's class;
        // acl_ then stays as it was.
        result = true;
        const Symbol cls =
            server_ ? Symbol(core::asciiUpper(std::string(server_->classInfo().name.name())))
                    : Symbol();
        for (const Value& e : *acl.asArray())
            if (e.isObject())
                if (auto a = std::dynamic_pointer_cast<ClsAcl>(e.asObject());
                    a && a->symServer == cls) {
                    // The first matching entry wins.
                    acl_ = a;
                    break;
                }
    } else if (acl.isObject()) {
        if (auto a = std::dynamic_pointer_cast<ClsAcl>(acl.asObject())) {
            // A single object is taken as it is, without comparing its server.
            acl_ = a;
            result = true;
        }
    }
    // The buttons show what the rights allow; keys and double clicks bypass them and are checked
    // by rightsRefuse in the record methods.
    if (acl_) {
        if (!acl_->lAdd)
            for (int id : {kAdd, kCopy})
                if (gui::Control* c = control(id)) c->disable();
        if (!acl_->lView) {
            if (gui::Control* c = control(kEdit)) c->disable();
        } else if (!acl_->lModify) {
            // The button stays usable under another caption, because openEditor shows the record
            // with its controls disabled.
            if (gui::Control* c = control(kEdit)) c->setCaption(core::resString(5047, "Anzeige"));
        }
        if (!acl_->lDelete)
            if (gui::Control* c = control(kDelete)) c->disable();
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(StdBrowserSearchSle, "STDBROWSERSEARCHSLE", ui::EnhancedSLE)

bool StdBrowserSearchSle::keyDown(gui::KeyEvent& e) {
    // Return is swallowed when the current record does not match the typed text, so it cannot act
    // on a record the user did not search for. With Ctrl held it passes without the check.
    if (e.vk == gui::VK_RETURN && !e.modifiers.control)
        if (auto* b = dynamic_cast<StdBrowser*>(owner()); b && !b->searchEnterAccepted())
            return true;
    return ui::EnhancedSLE::keyDown(e);
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(StdBrowserReadOnly, "STDBROWSERREADONLY", StdBrowser)

void StdBrowserReadOnly::completeCreation() {
    StdBrowser::completeCreation();
    // Has to follow the base, which enables the copy button when a class for copying is
    // registered; the other way round that button would stay usable.
    setReadOnly();
}

}  // namespace kb::browse
