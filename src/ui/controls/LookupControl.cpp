/*
 * Puts a small button and a lookup behind an edit and specialises the pair for dates, folders,
 * files and database keys. The button, F5 and the script's LOOKUP() all end in LookupSLE::lookup,
 * which evaluates the stored block with the edit; the derived classes store a block of their own
 * in init or linkToField. DbLookupSLE adds the checking side: dbSeekExact finds the key in the
 * linked table, and checkLink turns the result into a filled display, a callback to the owner or a
 * refusal. Browsers, dialogs and servers are created by class name through the registry, so their
 * existence is tested first. A lookup runs foreign code that may close the window, hence the
 * strong pointers named keep.
 */
#include "ui/controls/LookupControl.h"

#include <QRect>
#include <QWidget>

#include "platform/core/CodePage.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/DbServer.h"
#include "platform/dbserver/FieldSpec.h"
#include "platform/dbserver/HyperLabel.h"
#include "platform/dbserver/TableName.h"
#include "platform/gui/ChoicePlacement.h"
#include "platform/gui/DataWindow.h"
#include "platform/gui/ItemViews.h"
#include "platform/gui/StdDialogs.h"

namespace kb::ui {

using core::Value;

namespace {

// Wraps a C++ function as a code block, so that native lookups can sit in the same Value as script
// blocks and be evaluated the same way.
class FunctionBlock : public core::CodeBlock {
  public:
    explicit FunctionBlock(std::function<Value(core::Args)> f) : f_(std::move(f)) {}
    Value eval(core::Args args) const override { return f_(args); }

  private:
    std::function<Value(core::Args)> f_;
};

// Objects with an EVAL method count as well as real blocks; LookupSLEBlock below is one of them.
bool isBlockOrEval(const Value& v) {
    return v.isBlock() || (v.isObject() && v.asObject() && v.asObject()->respondsTo("EVAL"));
}

// One call for both kinds, so that the database edit need not know whether a block or an EVAL
// object was set.
Value evalWith(const Value& block, std::initializer_list<Value> args) {
    if (block.isBlock()) return block.asBlock()->eval(core::Args(args.begin(), args.size()));
    return core::sendIfDefined(block, "EVAL", args);
}

// A strict test: NIL, numbers and texts count as FALSE, so a callback that answers nothing is not
// taken for consent.
bool isTrue(const Value& v) {
    return v.isLogical() && v.asLogical();
}

// Turns a raw window pointer into a shared object for a Value. A null window, or one that no
// shared pointer holds, gives NIL.
Value ownerValue(gui::Window* w) {
    core::ObjectPtr p = w ? w->weak_from_this().lock() : nullptr;
    return p ? Value(p) : Value();
}

// Hides or shows a window, by its methods of that name when it has them.
void hideWindow(gui::Window* w) {
    if (!w) return;
    if (w->respondsTo("HIDE"))
        w->send("HIDE");
    else
        w->hide();
}

void showObject(const core::ObjectPtr& o) {
    if (!o) return;
    if (o->respondsTo("SHOW"))
        o->send("SHOW");
    else if (auto* w = dynamic_cast<gui::Window*>(o.get()))
        w->show();
}

// The posted activation of a new child window: it comes to the top once the current message is
// done.
void activateLater(const core::ObjectPtr& o) {
    auto* w = dynamic_cast<gui::Window*>(o.get());
    if (!w) return;
    // Holding only a weak pointer lets the window be closed before the posted call runs; the call
    // then does nothing. The static_cast inside relies on the dynamic_cast above having succeeded
    // for the same object.
    std::weak_ptr<core::Object> weak = o;
    w->post([weak] {
        if (auto p = weak.lock()) static_cast<gui::Window*>(p.get())->toTop();
    });
}

// The message of a table that did not open, with the table's name in proper case.
std::string openErrorText(const core::Symbol& table);

// Lets callers give a table or field name either as a text or as a symbol.
std::string textOf(const Value& v) {
    return v.isString() ? v.asString() : v.toText();
}

}  // namespace

Value functionBlock(std::function<Value(core::Args)> f) {
    return Value(std::make_shared<FunctionBlock>(std::move(f)));
}

namespace {
std::string openErrorText(const core::Symbol& table) {
    return core::parmSubst(core::resString(5758, "Fehler beim Öffnen der Tabelle %1!"),
                           properCase(table.name()));
}
}  // namespace

// Splits after the first character and not after the first byte: in "ÄRZTE" the first letter takes
// two bytes, so the rest starts at offset 2 and the result is "Ärzte".
std::string properCase(const std::string& text) {
    if (text.empty()) return text;
    return core::upperAnsi(std::string(core::utf8Left(text, 1))) +
           core::lowerAnsi(text.substr(core::utf8Offset(text, 1)));
}

// Goes up one level when the edit's window itself lies in a data window or split window, because
// hiding just the inner one would leave the frame standing. Without an owner the result is null,
// which hideWindow and the callers accept.
gui::Window* lookupWindowToHide(gui::Control& c) {
    gui::Window* w = c.owner();
    if (w && w->owner() &&
        (w->owner()->isInstanceOf("DATAWINDOW") || w->owner()->isInstanceOf("SPLITWINDOW")))
        return w->owner();
    return w;
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(LookupPB, EnhancedPB)

void LookupPB::attach(LookupSLE* edit, std::optional<int> width) {
    // Also used to lay the button out again: a call without a width keeps the one given earlier.
    // Without any width the button is square, so an edit at x 10 that is 100 wide and 20 high gets
    // a button of 20 by 20 at x 110.
    edit_ = edit;
    if (width) width_ = width;
    // The link and the width are stored before this exit, so they hold even while one of the two
    // has no widget yet.
    if (!edit_ || !edit_->widget() || !widget()) return;
    QRect g = edit_->widget()->geometry();
    int w = width_ ? *width_ : g.height();
    widget()->setGeometry(g.x() + g.width(), g.y(), w, g.height());
}

void LookupPB::destroy() {
    // Cleared before the base call, so a late mouse event finds no edit to look up.
    edit_ = nullptr;
    EnhancedPB::destroy();
}

bool LookupPB::mouseButtonUp(gui::MouseEvent& e) {
    // The release must still lie over the button: pressing, dragging off and letting go starts no
    // lookup.
    bool inside = widget() && widget()->rect().contains(e.position.x, e.position.y);
    if (e.button == gui::MouseButton::Left && inside && edit_) {
        // The edit may go with its window during the lookup: keep it until the end.
        core::ObjectPtr keep = edit_->weak_from_this().lock();
        // A local copy is needed because closing the window during the lookup detaches the button,
        // after which edit_ can no longer be relied on.
        LookupSLE* edit = edit_;
        edit->lookup();
        // An edit that has lost its owner meanwhile gets no focus.
        if (edit->owner()) ownerHook(*this, "SETFOCUSDELAYED", {selfValue(*edit)});
    }
    return EnhancedPB::mouseButtonUp(e);
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(LookupSLE, EnhancedSLE,
                // LOOKUP() runs the lookup; LOOKUP(u), the assign, stores u unchecked.
                KB_METHOD_FN(LookupSLE, "LOOKUP",
                             [](LookupSLE& e, core::Args args) -> Value {
                                 if (args.empty()) {
                                     e.lookup();
                                     return {};
                                 }
                                 e.setLookup(args[0]);
                                 return args[0];
                             }),
                KB_METHOD_FN(LookupSLE, "INLOOKUP",
                             [](LookupSLE& e, const Value& on) {
                                 if (on.isLogical()) e.setInLookup(on.asLogical());
                                 return e.inLookup();
                             }),
                KB_METHOD_FN(LookupSLE, "LOOKUPBUTTON",
                             [](LookupSLE& e) -> Value {
                                 return e.lookupButton() ? selfValue(*e.lookupButton()) : Value();
                             }),
                KB_METHOD(LookupSLE, hidePB),
                // A non-logical keep counts as FALSE.
                KB_METHOD_FN(LookupSLE, "DISABLE", [](LookupSLE& e, const Value& keep) {
                    if (isTrue(keep))
                        e.disableKeepingButton();
                    else
                        e.disable();
                }))

LookupSLE::~LookupSLE() {
    // The owner was given the button too and may keep it longer than this edit lives; detaching
    // removes the button's raw pointer back to the edit.
    if (button_) button_->detach();
}

void LookupSLE::init() {
    // Without an owner there is no button, which is why the other methods test button_ first. The
    // button's id is the edit's plus 300 (110 gives 410) and its name has "_LOOKUP" appended
    // (KUNDE gives KUNDE_LOOKUP).
    if (owner()) {
        button_ = std::make_shared<LookupPB>(owner(), controlId() + 300);
        button_->setHyperLabel(
            gui::HyperLabel{core::Symbol(nameSym().name() + "_LOOKUP"), "...", "", ""});
        button_->setCaption("...");
        // Tab passes over the button; from the keyboard the lookup is reached with F5.
        button_->setStyle(gui::WS_TABSTOP, false);
        owner()->addControl(button_);
        button_->attach(this);
        button_->show();
    }
    // Bound outside the owner test, so an edit without a button can still look up. The base init
    // comes last because it calls the owner's SLEINIT hook, which should meet the finished edit.
    setKey(gui::VK_F5, gui::KeyBinding{{}, [this](gui::Control*) { lookup(); }});
    EnhancedSLE::init();
}

void LookupSLE::evaluateLookup() {
    // setLookup stores its argument unchecked, so the check happens here: NIL or anything else
    // that cannot be evaluated does nothing.
    Value self = selfValue(*this);
    if (lookup_.isBlock())
        lookup_.asBlock()->eval(core::Args(&self, 1));
    else if (isBlockOrEval(lookup_))
        lookup_.asObject()->send("EVAL", {self});
}

void LookupSLE::lookup() {
    // The block may close the window that holds this edit; without this reference the hook call at
    // the end could touch a destroyed object.
    core::ObjectPtr keep = weak_from_this().lock();
    inLookup_ = true;
    // The typed text is the edit's value already; the events queued by the click run first.
    core::services().processEvents();
    {
        // The choice the lookup opens stands beside the edit.
        gui::ChoiceAnchor beside(widget());
        evaluateLookup();
    }
    ownerHook(*this, "SETFOCUSDELAYED", {selfValue(*this)});
}

// Works in one pass: open the table, collect each matching record as a row of a choice dialog,
// show it, then go back to the chosen record by its number. kRefused means that no dialog was
// shown (no search text, no open table, no hit), kCancelled that it was left without a choice.
// kConfirmed is returned once the dialog answers 1, even when no usable row came back and take was
// not called.
LookupSLE::SearchEnd LookupSLE::searchRecords(const RecordSearch& search) {
    core::ObjectPtr keep = weak_from_this().lock();
    // A guard object, so that the flag drops again on each of the returns below.
    struct InLookup {
        LookupSLE& edit;
        explicit InLookup(LookupSLE& e) : edit(e) { edit.setInLookup(true); }
        ~InLookup() { edit.setInLookup(false); }
    } inLookup(*this);
    // Text and fields are both put in lower case and the match may lie anywhere: "mei" finds
    // "Meier" as well as "Obermeier".
    const std::string text = core::lowerAnsi(core::allTrim(textValue()));
    if (text.empty()) {
        core::msgBeep();
        return SearchEnd::kRefused;
    }
    if (owner()) owner()->setPointer(gui::POINTER_HOURGLASS);
    std::shared_ptr<dbserver::DbServer> server = search.open();
    // Holds a reference to the pointer declared just above and is destroyed before it, so the
    // server is closed on every return from here on, including the one for a table that did not
    // open.
    struct Closing {
        std::shared_ptr<dbserver::DbServer>& server;
        ~Closing() {
            if (server) server->close();
        }
    } closing{server};
    if (!server || !server->used()) {
        if (owner()) owner()->setPointer(gui::POINTER_ARROW);
        return SearchEnd::kRefused;
    }
    if (!search.filterOrder.empty()) server->setOrder(Value(search.filterOrder));
    server->goTop();
    // A caption given with the column wins, then the label from the server's field description;
    // without either the heading stays empty.
    auto captionOf = [&](const SearchColumn& c) {
        if (c.caption) return *c.caption;
        auto spec = server->fieldSpec(Value(c.field));
        return spec && spec->hyperLabel() ? spec->hyperLabel()->caption() : std::string();
    };
    // One matching field is enough. With an empty field list no record matches.
    auto matches = [&] {
        for (const core::Symbol& f : search.filterFields)
            if (core::lowerAnsi(textOf(server->fieldGet(Value(f)))).find(text) != std::string::npos)
                return true;
        return false;
    };
    auto& registry = core::ClassRegistry::instance();
    core::ObjectPtr dialog;
    for (; !server->eof(); server->skip()) {
        if (!matches()) continue;
        // The dialog is created at the first hit and not before, so a null dialog after the loop
        // means that there is nothing to show, and the message below appears instead.
        if (!dialog) {
            const Value args[] = {ownerValue(owner()), Value(), Value(false), Value(false)};
            dialog = registry.create("LVCHOICEDIALOG", args);
            if (!dialog) break;
            for (const SearchColumn& c : search.columns)
                dialog->send("ADDCOL", {Value(c.field), Value(captionOf(c)), Value(c.width)});
            search.setCaption(*dialog, core::resString(5750, "Satz auswählen"));
        }
        auto item = std::make_shared<gui::ListViewItem>();
        for (const SearchColumn& c : search.columns) {
            // A column marked byMethod takes its text from the server's method of that name, if
            // there is one; otherwise the field is read in its formatted form.
            const std::string t = c.byMethod && server->respondsTo(c.field)
                                      ? textOf(server->send(c.field))
                                      : server->fieldGetFormatted(Value(c.field));
            item->setText(c.field, core::allTrim(t));
        }
        // The record number travels with the row as the value of one column, so rows with the same
        // texts still lead back to different records.
        item->setValue(search.recordColumn, Value(static_cast<int64_t>(server->recNo())));
        dialog->send("ADDITEM", {Value(core::ObjectPtr(item))});
    }
    // The hourglass belongs to the scan; it must be gone before a message or the dialog waits for
    // the user.
    if (owner()) owner()->setPointer(gui::POINTER_ARROW);
    if (!dialog) {
        core::errBox(ownerValue(owner()),
                     Value(core::resString(5749, "keinen enrsprechenden Satz gefunden")));
        return SearchEnd::kRefused;
    }
    if (search.show(dialog) != 1) return SearchEnd::kCancelled;
    const Value selected = dialog->send("SELECTED");
    // SELECTED may answer NIL or some other object; the cast then gives null, rec stays NIL and no
    // record is taken.
    auto chosen = selected.isObject()
                      ? std::dynamic_pointer_cast<gui::ListViewItem>(selected.asObject())
                      : nullptr;
    const Value rec = chosen ? chosen->getValue(search.recordColumn) : Value();
    // The lower bound comes before the cast, as a negative number would turn into a large unsigned
    // one. take is called with the server standing on the chosen record, and the server closes
    // afterwards, so take must read what it needs at once.
    if (rec.isNumber() && rec.asNumber() >= 1 &&
        server->goTo(static_cast<uint32_t>(rec.asNumber())) && !server->eof())
        search.take(*server);
    return SearchEnd::kConfirmed;
}

bool LookupSLE::keyUp(gui::KeyEvent& e) {
    return EnhancedSLE::keyUp(e);
}

void LookupSLE::hidePB() {
    // The flag outlasts this call: show, enable, resizing and moving check it and leave the button
    // alone, so a later show() of the edit does not bring it back.
    suppressed_ = true;
    if (button_) button_->hide();
}

void LookupSLE::show() {
    gui::Control::show();
    if (button_ && !suppressed_) button_->show();
}

void LookupSLE::hide() {
    gui::Control::hide();
    if (button_ && !suppressed_) button_->hide();
}

void LookupSLE::enable() {
    EnhancedSLE::enable();
    if (button_ && !suppressed_) button_->enable();
}

void LookupSLE::disable() {
    EnhancedSLE::disable();
    if (button_ && !suppressed_) button_->disable();
}

void LookupSLE::disableKeepingButton() {
    // Calls the base version past LookupSLE::disable, so typing is blocked while the button keeps
    // working. A script gets here with DISABLE(TRUE).
    EnhancedSLE::disable();
}

void LookupSLE::setOrigin(gui::Point p) {
    gui::Control::setOrigin(p);
    // The button follows at the edit's right border: an edit moved to 10, 20 with a width of 100
    // puts it at 110, 20.
    if (button_ && !suppressed_) button_->setOrigin({p.x + size().width, p.y});
}

void LookupSLE::setSize(gui::Dimension d) {
    // Taken before the base call, which changes size(). Widening from 100 to 130 gives 30, and the
    // button moves 30 to the right; a change of height alone leaves it where it is.
    int delta = d.width - size().width;
    gui::Control::setSize(d);
    if (button_ && !suppressed_ && delta != 0) {
        gui::Point o = button_->origin();
        button_->setOrigin({o.x + delta, o.y});
    }
}

void LookupSLE::setTemplateGeometry(const QRect& r) {
    EnhancedSLE::setTemplateGeometry(r);
    // The button's place is worked out anew from the edit's widget, so the base call must have set
    // the new geometry already.
    if (button_ && !suppressed_) button_->attach(this);
}

void LookupSLE::setHyperLabel(const gui::HyperLabel& h) {
    EnhancedSLE::setHyperLabel(h);
    if (button_) {
        // Starts from the button's present label, so its "..." caption survives and just the name
        // follows the edit.
        gui::HyperLabel b = button_->hyperLabel();
        b.name = core::Symbol(h.name.name() + "_LOOKUP");
        button_->setHyperLabel(b);
    }
}

void LookupSLE::destroy() {
    // Detached before it is released, since the owner may hold the button further. The lookup is
    // dropped as well because the native blocks capture a raw pointer to this edit.
    if (button_) button_->detach();
    button_.reset();
    lookup_ = Value();
    EnhancedSLE::destroy();
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(LookupSLEBlock, core::Object,
                KB_METHOD_FN(LookupSLEBlock, "EVAL",
                             [](LookupSLEBlock& b, std::shared_ptr<gui::Control> c) { b.eval(c); }),
                KB_METHOD_FN(LookupSLEBlock, "CSERVER",
                             [](LookupSLEBlock& b) { return b.cServer; }),
                KB_METHOD_FN(LookupSLEBlock, "CORDER", [](LookupSLEBlock& b) { return b.cOrder; }))

LookupSLEBlock::LookupSLEBlock(core::Args args) {
    // The table may be named by a text or a symbol; any other type leaves cServer as it was. An
    // empty order is not stored, and eval then asks for no change of order.
    const Value& s = core::argAt(args, 0);
    const Value& o = core::argAt(args, 1);
    if (s.isString()) cServer = s.asString();
    if (s.isSymbol()) cServer = s.asSymbol().name();
    if (o.isString() && !o.asString().empty()) cOrder = o.asString();
}

LookupSLEBlock::LookupSLEBlock(std::string server, std::string order) : cServer(std::move(server)) {
    if (!order.empty()) cOrder = std::move(order);
}

void LookupSLEBlock::eval(const std::shared_ptr<gui::Control>& control) {
    if (!control) return;
    // The browser's class follows from the table's name: "kunden" leads to KUNDENBROWSER.
    core::Symbol browserClass(core::upperTrim(cServer) + "BROWSER");
    auto& registry = core::ClassRegistry::instance();
    // Left before the window is hidden; otherwise the form would vanish with no browser to take
    // its place.
    if (!registry.has(browserClass)) return;
    gui::Window* hidden = lookupWindowToHide(*control);
    hideWindow(hidden);
    // The browser reads these by position. It is owned by the owner of the hidden window and not
    // by the hidden window itself, and it gets the control and its present value.
    const Value args[] = {ownerValue(hidden ? hidden->owner() : nullptr),
                          Value(),
                          Value(),
                          Value(core::ObjectPtr(control)),
                          Value(true),
                          control->value()};
    core::ObjectPtr browser = registry.create(browserClass, args);
    if (!browser) return;
    lastBrowser = browser;
    // The order changes before the browser is shown, so the list appears in its final order.
    if (!cOrder.empty()) browser->sendIfDefined("CHANGEORDER", {Value(cOrder)});
    showObject(browser);
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(DateSLE, LookupSLE, KB_METHOD(DateSLE, changeDate))

int dateStepDays(int vk) {
    // 0 stands for "not a date key", which keyUp uses as its test. Page Down and Page Up move a
    // week, plus and minus one day.
    switch (vk) {
        case gui::VK_NEXT:
            return 7;
        case gui::VK_PRIOR:
            return -7;
        case gui::VK_ADD:
            return 1;
        case gui::VK_SUBTRACT:
            return -1;
        default:
            return 0;
    }
}

void DateSLE::init() {
    // The base init comes first and already calls the owner's SLEINIT hook, so a lookup that the
    // hook sets is replaced below when SELECTDATE is registered.
    LookupSLE::init();
    // A date edit holds a date wherever it stands: letters are refused as they are typed, also
    // before (or without) a date field that would say so.
    if (fieldType() == 'C') setFieldType('D', 8, 0);
    setKey(gui::VK_F4,
           gui::KeyBinding{{}, [this](gui::Control*) { setValue(Value(core::Date::today())); }});
    // Without this class no lookup is stored here, and the button and F5 find nothing to evaluate
    // unless one is set elsewhere.
    if (core::ClassRegistry::instance().has("SELECTDATE")) {
        setLookup(functionBlock([this](core::Args) -> Value {
            const Value args[] = {ownerValue(owner()), selfValue(*this)};
            lastDialog = core::ClassRegistry::instance().create("SELECTDATE", args);
            if (lastDialog) return lastDialog->sendIfDefined("SHOW");
            return {};
        }));
    }
}

// The result is a date in every case: a date passes, a text is trimmed and converted, any other
// type becomes the empty date. Callers therefore test for empty and not for NIL.
Value DateSLE::value() const {
    Value v = EnhancedSLE::value();
    if (v.isDate()) return v;
    if (v.isString()) return Value(core::Date::fromText(core::allTrim(v.asString())));
    return Value(core::Date());
}

void DateSLE::changeDate(int vk) {
    Value v = value();
    int days = dateStepDays(vk);
    // An empty date is left alone, as there is no day to count from.
    if (v.isDate() && !v.asDate().empty()) setValue(Value(v.asDate().addDays(days)));
}

bool DateSLE::keyUp(gui::KeyEvent& e) {
    // Comes before the base handler, whose test for Ctrl and Alt therefore does not apply to the
    // date keys. The key counts as used even when the date is empty and nothing changes.
    if (dateStepDays(e.vk) != 0) {
        changeDate(e.vk);
        return true;
    }
    return LookupSLE::keyUp(e);
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(SelectPathSLE, LookupSLE, KB_METHOD(SelectPathSLE, searchPath),
                KB_METHOD_FN(SelectPathSLE, "DIALOGCAPTION",
                             [](SelectPathSLE& e, const std::string& c) { e.setDialogCaption(c); }))

std::optional<std::string> folderChoice(const std::string& typed,
                                        const std::function<std::string(const std::string&)>& ask) {
    // A closing slash is taken off for the dialog and put back on its answer: "/data/in/" asks
    // with "/data/in", and the choice "/data/out" comes back as "/data/out/". An empty answer
    // gives nothing, which leaves the edit as it is.
    std::string path = core::allTrim(typed);
    bool separator = !path.empty() && path.back() == '/';
    if (separator) path.pop_back();
    std::string folder = ask(path);
    if (folder.empty()) return std::nullopt;
    if (separator && folder.back() != '/') folder += '/';
    return folder;
}

void SelectPathSLE::init() {
    LookupSLE::init();
    caption_ = core::resString(5730, "Pfad wählen");
    // The block captures this edit by raw pointer and is dropped in LookupSLE::destroy.
    setLookup(functionBlock([this](core::Args) -> Value {
        searchPath();
        return {};
    }));
}

void SelectPathSLE::searchPath() {
    // The dialog is handed in as a function, which keeps the slash handling in folderChoice apart
    // from any window.
    auto chosen = folderChoice(textValue(), [this](const std::string& start) {
        return gui::folderDialog(owner(), caption_, start);
    });
    if (chosen) setValue(Value(*chosen));
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(SelectFileSLE, LookupSLE, KB_METHOD(SelectFileSLE, searchPath),
                KB_METHOD(SelectFileSLE, selectFile),
                KB_METHOD_FN(SelectFileSLE, "DIALOGCAPTION",
                             [](SelectFileSLE& e, const std::string& c) { e.setDialogCaption(c); }),
                KB_METHOD_FN(SelectFileSLE, "SAVEAS",
                             [](SelectFileSLE& e, bool on) { e.setSaveAs(on); }),
                KB_METHOD_FN(SelectFileSLE, "SETFILTER",
                             [](SelectFileSLE& e, const Value& patterns, const Value& names) {
                                 // An argument that is no array leaves its list empty, so
                                 // SETFILTER() without arguments removes the filters set before.
                                 std::vector<std::string> p, n;
                                 if (patterns.isArray())
                                     for (const auto& x : *patterns.asArray())
                                         p.push_back(textOf(x));
                                 if (names.isArray())
                                     for (const auto& x : *names.asArray()) n.push_back(textOf(x));
                                 e.setFilter(std::move(p), std::move(n));
                             }))

void SelectFileSLE::init() {
    LookupSLE::init();
    caption_ = core::resString(5730, "Pfad wählen");
    setLookup(functionBlock([this](core::Args) -> Value {
        searchPath();
        return {};
    }));
}

void SelectFileSLE::setFilter(std::vector<std::string> patterns, std::vector<std::string> names) {
    patterns_ = std::move(patterns);
    names_ = std::move(names);
}

void SelectFileSLE::searchPath() {
    // The button and F5 come here, and saveAs_ picks the open or the save dialog.
    choose(saveAs_);
}

void SelectFileSLE::selectFile() {
    // Takes the save dialog whatever saveAs_ says.
    choose(true);
}

void SelectFileSLE::choose(bool save) {
    gui::FileDialogRequest r;
    r.owner = owner();
    r.caption = caption_;
    r.startName = core::allTrim(textValue());
    // Patterns decide the number of filters and a pattern without a name stands for itself: the
    // patterns "*.txt" and "*.csv" with the single name "Text" give "Text" for the first and
    // "*.csv" for the second. Surplus names are ignored.
    for (size_t i = 0; i < patterns_.size(); ++i)
        r.filters.emplace_back(i < names_.size() ? names_[i] : patterns_[i], patterns_[i]);
    std::string file = save ? gui::saveFileDialog(r) : gui::openFileDialog(r);
    // An empty file name leaves the present text in place.
    if (!file.empty()) setValue(Value(file));
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(DbLookupSLE, LookupSLE, KB_METHOD(DbLookupSLE, linkToField),
                KB_METHOD(DbLookupSLE, checkLink), KB_METHOD(DbLookupSLE, checkLinkForced),
                KB_METHOD(DbLookupSLE, display), KB_METHOD(DbLookupSLE, dbLookup),
                KB_METHOD(DbLookupSLE, dbEdit), KB_METHOD(DbLookupSLE, searchRecordWithFilter),
                KB_METHOD(DbLookupSLE, selectRecord), KB_METHOD(DbLookupSLE, enableFilter),
                KB_METHOD_FN(DbLookupSLE, "DBSEEKEXACT",
                             [](DbLookupSLE& e, std::shared_ptr<dbserver::DbServer> s) {
                                 return s && e.dbSeekExact(*s);
                             }),
                KB_METHOD_FN(DbLookupSLE, "LINKSERVER",
                             [](DbLookupSLE& e, const Value& v) {
                                 // A text or symbol is stored, anything else just reads, and the
                                 // answer is the value after the store. The property methods below
                                 // follow this pattern with their own types.
                                 if (v.isSymbol() || v.isString())
                                     e.linkServer = core::Symbol(textOf(v));
                                 return e.linkServer;
                             }),
                KB_METHOD_FN(DbLookupSLE, "LINKFIELD",
                             [](DbLookupSLE& e, const Value& v) {
                                 if (v.isSymbol() || v.isString())
                                     e.linkField = core::Symbol(textOf(v));
                                 return e.linkField;
                             }),
                KB_METHOD_FN(DbLookupSLE, "LINKORDER",
                             [](DbLookupSLE& e, const Value& v) {
                                 if (v.isString()) e.linkOrder = v.asString();
                                 return e.linkOrder;
                             }),
                KB_METHOD_FN(DbLookupSLE, "EMPTYOK",
                             [](DbLookupSLE& e, const Value& v) {
                                 if (v.isLogical()) e.emptyOk = v.asLogical();
                                 return e.emptyOk;
                             }),
                KB_METHOD_FN(DbLookupSLE, "FOCUSCHANGECHECK",
                             [](DbLookupSLE& e, const Value& v) {
                                 if (v.isLogical()) e.focusChangeCheck = v.asLogical();
                                 return e.focusChangeCheck;
                             }),
                KB_METHOD_FN(DbLookupSLE, "DISPLAYORDER",
                             [](DbLookupSLE& e, const Value& v) {
                                 if (v.isString()) e.displayOrder = v.asString();
                                 return e.displayOrder;
                             }),
                KB_METHOD_FN(DbLookupSLE, "ALTERNATEORDER",
                             [](DbLookupSLE& e, const Value& v) {
                                 e.setAlternateOrder(v);
                                 return e.alternateOrder;
                             }),
                KB_METHOD_FN(DbLookupSLE, "SEARCHBLOCK",
                             [](DbLookupSLE& e, const Value& v) { e.setSearchBlock(v); }),
                KB_METHOD_FN(DbLookupSLE, "ALTERNATEBLOCK",
                             [](DbLookupSLE& e, const Value& v) { e.setAlternateBlock(v); }),
                KB_METHOD_FN(DbLookupSLE, "CONDITIONBLOCK",
                             [](DbLookupSLE& e, const Value& v) { e.setConditionBlock(v); }),
                KB_METHOD_FN(DbLookupSLE, "CHECKBLOCK",
                             [](DbLookupSLE& e, const Value& v) { e.setCheckBlock(v); }),
                KB_METHOD_FN(DbLookupSLE, "DISPLAYFIELD",
                             [](DbLookupSLE& e, core::Symbol f) { e.displayField = f; }),
                KB_METHOD_FN(DbLookupSLE, "DISPLAYFIELDS",
                             [](DbLookupSLE& e, const Value& v) { e.setDisplayFields(v); }),
                KB_METHOD_FN(DbLookupSLE, "FILTERFIELDS",
                             [](DbLookupSLE& e, const Value& v) { e.setFilterFields(v); }),
                KB_METHOD_FN(DbLookupSLE, "DISPLAYCONTROL",
                             [](DbLookupSLE& e, std::shared_ptr<gui::Control> c) {
                                 e.setDisplayControl(c.get());
                             }))

void DbLookupSLE::linkToField(const Value& server, const Value& field, const Value& order,
                              const Value& lEmptyOk, const Value& focusCheck,
                              const Value& searchBlock, const Value& dispOrder) {
    linkServer = core::Symbol(textOf(server));
    // Without a field the edit's own name is used, so an edit named like the key field needs no
    // further argument.
    linkField = field.isNil() ? nameSym() : core::Symbol(textOf(field));
    linkOrder = order.isString() ? order.asString() : std::string();
    // Arguments that are left out act differently on a second call: the order is cleared and
    // emptyOk goes back to TRUE, while the focus check, the search block and the display order
    // keep what they had.
    emptyOk = lEmptyOk.isLogical() ? lEmptyOk.asLogical() : true;
    if (focusCheck.isLogical()) focusChangeCheck = focusCheck.asLogical();
    setSearchBlock(searchBlock);
    if (dispOrder.isString()) displayOrder = dispOrder.asString();
    setLookup(functionBlock([this](core::Args) -> Value {
        dbLookup();
        return {};
    }));
    auto edit = [this](gui::Control*) { dbEdit(); };
    setKey(gui::VK_F2, gui::KeyBinding{{}, edit});
    setKey(gui::VK_F4, gui::KeyBinding{{}, edit});
}

void DbLookupSLE::setSearchBlock(const Value& b) {
    // Anything that cannot be evaluated is ignored, here and in the three setters below, so
    // evalWith gets a block or an EVAL object. It also means that NIL does not remove a block.
    if (isBlockOrEval(b)) searchBlock_ = b;
}
void DbLookupSLE::setAlternateBlock(const Value& b) {
    if (isBlockOrEval(b)) alternateBlock_ = b;
}
void DbLookupSLE::setConditionBlock(const Value& b) {
    if (isBlockOrEval(b)) conditionBlock_ = b;
}
void DbLookupSLE::setCheckBlock(const Value& b) {
    if (isBlockOrEval(b)) checkBlock_ = b;
}
void DbLookupSLE::setAlternateOrder(const Value& o) {
    if (o.isString()) alternateOrder = o.asString();
}

gui::Control* DbLookupSLE::displayControl() const {
    // Held weakly, so this turns null by itself when the control is destroyed; callers must test
    // it each time.
    return dynamic_cast<gui::Control*>(displayControl_.lock().get());
}

void DbLookupSLE::setDisplayControl(gui::Control* c) {
    displayControl_ = c ? c->weak_from_this() : std::weak_ptr<core::Object>();
    // Remembers that a display was set and makes focusChange check the link even when
    // focusChangeCheck is off.
    hasDisplayControl_ = c != nullptr;
    if (c) {
        // The display shows looked-up text and takes no typing of its own.
        c->disable();
    }
    // Fills the new display for the key already in the edit: empty allowed, no focus change, no
    // message box, owner callback on.
    checkLink(Value(true), Value(false), Value(false), Value(true));
}

void DbLookupSLE::setFilterFields(const Value& fields) {
    if (!fields.isArray()) return;
    // F3 is bound with the first list only; later lists just replace the fields, as the key calls
    // a method that reads them afresh.
    if (!hasFilterFields_)
        setKey(gui::VK_F3,
               gui::KeyBinding{{}, [this](gui::Control*) { searchRecordWithFilter(); }});
    hasFilterFields_ = true;
    filterFields_.clear();
    for (const auto& f : *fields.asArray()) filterFields_.emplace_back(textOf(f));
}

void DbLookupSLE::setDisplayFields(const Value& fields) {
    if (fields.isArray()) displayFields_ = fields;
}

bool DbLookupSLE::enableFilter(const Value& filterFields, const Value& displayFields,
                               const Value& filterOrder) {
    setFilterFields(filterFields);
    setDisplayFields(displayFields);
    if (filterOrder.isString()) filterOrder_ = filterOrder.asString();
    // The template is the part after the first blank: "@R 99999" gives "99999", and a picture
    // without a blank is looked at whole. A 9 admits digits only, which would keep letters from
    // being typed as search text, so such a picture is removed.
    std::string pic = picture();
    size_t blank = pic.find(' ');
    std::string templ = blank == std::string::npos ? pic : pic.substr(blank + 1);
    if (templ.find('9') != std::string::npos) {
        // Read before the picture goes and set again afterwards, so the value is kept and shown
        // without the old format.
        Value v = value();
        setPicture("");
        setValue(v);
    }
    return true;
}

// Null when the class is not registered or is no database server. An object alone does not mean an
// open table: callers test used() and must close the server themselves.
std::shared_ptr<dbserver::DbServer> DbLookupSLE::openServer(bool readOnly) const {
    auto& registry = core::ClassRegistry::instance();
    if (linkServer.empty() || !registry.has(linkServer)) return nullptr;
    const Value ro[] = {Value(), Value(true), Value(true)};
    core::ObjectPtr o = readOnly ? registry.create(linkServer, ro) : registry.create(linkServer);
    return std::dynamic_pointer_cast<dbserver::DbServer>(o);
}

std::shared_ptr<dbserver::DbServer> DbLookupSLE::handedServer(const Value& v) const {
    // Only a server of the linked class is accepted. For anything else the result is null, and
    // checkLink and checkLinkForced then open one of their own.
    if (!v.isObject() || !v.asObject() || !v.asObject()->isInstanceOf(linkServer)) return nullptr;
    return std::dynamic_pointer_cast<dbserver::DbServer>(v.asObject());
}

// Checks after a seek that the whole key agrees, because the trimmed text that was sought may also
// be the start of a longer key: "12" must not be satisfied by "123". Texts are compared without
// their outer blanks.
bool DbLookupSLE::keyMatches(dbserver::DbServer& server, const Value& seekValue) {
    Value key = server.orderInfo(38);
    if (seekValue.isString())
        return key.isString() &&
               core::allTrim(key.asString()) == core::allTrim(seekValue.asString());
    Value wanted =
        searchBlock_.isNil() ? seekValue : evalWith(searchBlock_, {seekValue, selfValue(*this)});
    // Two values that cannot be compared give no answer, which counts as no match.
    std::optional<bool> eq = core::valuesExactlyEqual(wanted, key);
    return eq && *eq;
}

bool DbLookupSLE::dbSeekExact(dbserver::DbServer& server) {
    // Looks for the edit's value and leaves the server on the record when it answers TRUE. After
    // FALSE the order and the position may both have changed, so the caller cannot count on the
    // old ones.
    Value v = value();
    Value current = server.fieldGet(Value(linkField));
    // The record that the server already stands on is tried first, which saves the seek and leaves
    // the order as it is.
    if (v.isString() && current.isString() &&
        core::allTrim(current.asString()) == core::allTrim(v.asString()))
        return true;
    std::optional<bool> same = core::valuesExactlyEqual(current, v);
    if (same && *same) return true;

    // The alternate order gets one attempt at most. If the alternate block says TRUE for this
    // value it is used at once in place of linkOrder, and the flag then keeps the fallback below
    // from repeating it; otherwise it is the second try after linkOrder has failed.
    bool alternateTried = false;
    if (!alternateOrder.empty() && !alternateBlock_.isNil() &&
        isTrue(evalWith(alternateBlock_, {v}))) {
        server.setOrder(Value(alternateOrder));
        alternateTried = true;
    } else if (!linkOrder.empty()) {
        server.setOrder(Value(linkOrder));
    }
    Value seekValue = searchBlock_.isNil() ? v : evalWith(searchBlock_, {v, selfValue(*this)});
    // The blanks that pad a key do not matter: the trimmed text is sought.
    Value sought = seekValue.isString() ? Value(core::rTrim(seekValue.asString())) : seekValue;
    // seek gets the shortened text and keyMatches the full seek value; both must succeed.
    bool found = server.seek(sought, false) && keyMatches(server, seekValue);
    if (found && !conditionBlock_.isNil()) {
        // Only an outright FALSE rejects the record; a condition block that answers nothing lets
        // it pass.
        Value ok = evalWith(conditionBlock_, {Value(server.weak_from_this().lock())});
        if (ok.isLogical() && !ok.asLogical()) found = false;
    }
    if (!found && !alternateTried && !alternateOrder.empty()) {
        server.setOrder(Value(alternateOrder));
        if (server.seek(sought, false)) {
            // In the fallback a check block replaces the key comparison, for orders whose key is
            // not the entered value. It must answer TRUE, and no answer counts as a rejection.
            found = checkBlock_.isNil()
                        ? keyMatches(server, seekValue)
                        : isTrue(evalWith(checkBlock_,
                                          {Value(server.weak_from_this().lock()), seekValue}));
        }
    }
    return found;
}

bool DbLookupSLE::keyEntered() const {
    if (modified()) return true;
    // The key written into its record already (a choice goes there at once) is an entry
    // until the record is saved.
    auto* w = dynamic_cast<gui::DataWindow*>(owner());
    dbserver::BindableServer* s = w ? w->server() : nullptr;
    // Outside a data window, or without a bound field, there is no record to ask and only
    // modified() counts.
    if (!s || fieldSym().empty()) return false;
    return isTrue(s->sendIfDefined("ISFIELDCHANGED", {Value(fieldSym())}));
}

void DbLookupSLE::showInDisplay(const Value& v, bool entered) {
    gui::Control* c = displayControl();
    if (!c || displayField.empty()) return;
    // A display bound to a field of its own shows what its record holds while the key is the
    // record's too: only a key entered changes it (once, with the new text), so that a record
    // only looked at never counts as changed.
    if (!entered && !c->fieldSym().empty()) return;
    c->setValue(v);
}

void DbLookupSLE::emptyDisplay(bool entered) {
    // Goes through showInDisplay, so a display with a field of its own is not blanked while a
    // record is merely looked at.
    showInDisplay(Value(std::string()), entered);
}

void DbLookupSLE::fillDisplay(dbserver::DbServer& server, bool entered) {
    if (!displayControl() || displayField.empty()) return;
    // A server method named like the display field is preferred to the raw field, which lets the
    // server supply a composed text.
    showInDisplay(server.respondsTo(displayField) ? server.send(displayField)
                                                  : server.fieldGet(Value(displayField)),
                  entered);
}

void DbLookupSLE::callSelect(const std::string& stem, dbserver::DbServer& server) {
    // The owner's method is named after the stem, so "KUNDEN" calls KUNDENSELECT. The edit's name
    // goes along to tell apart several edits linked to the same table.
    ownerHook(*this, core::Symbol(stem + "SELECT"),
              {Value(server.weak_from_this().lock()), Value(nameSym())});
}

void DbLookupSLE::refuse(const std::string& text, bool setFocus, bool message) {
    std::string caption = hyperLabel().caption;
    if (message)
        core::errBox(ownerValue(owner()),
                     Value(caption.empty() ? text : text + "\r\n(" + caption + ")"));
    // The status line gets the text even when the message box is off, so a quiet check still
    // leaves a trace. The box puts the edit's caption on a second line, the status line puts it
    // behind the text.
    ownerHook(*this, "STATUSMESSAGE",
              {Value(caption.empty() ? text : text + " (" + caption + ")"), Value(4)});
    // The focus is set directly only when the owner has not taken it over through SETFOCUSDELAYED.
    if (setFocus && !ownerHook(*this, "SETFOCUSDELAYED", {selfValue(*this)})) this->setFocus();
}

bool DbLookupSLE::checkLink(const Value& lEmptyOk, const Value& lSetFocus, const Value& lMessage,
                            const Value& lCallSelect, const Value& serverArg) {
    // An edit on a hidden window, as dbLookup leaves it, passes without any table being opened.
    if (owner() && isTrue(owner()->sendIfDefined("ISHIDDEN"))) return true;
    core::ObjectPtr keep = weak_from_this().lock();
    // Arguments left out mean: empty as emptyOk says, focus and message on, callback off.
    bool allowEmpty = lEmptyOk.isLogical() ? lEmptyOk.asLogical() : emptyOk;
    bool setFocus = !lSetFocus.isLogical() || lSetFocus.asLogical();
    bool message = !lMessage.isLogical() || lMessage.asLogical();
    bool callSel = lCallSelect.isLogical() && lCallSelect.asLogical();
    // Asked before a select callback writes the key into the record.
    const bool entered = keyEntered();
    if (value().empty()) {
        if (!allowEmpty) {
            refuse(core::resString(5085, "Dieses Feld darf nicht leer sein!"), setFocus, message);
            return false;
        }
        emptyDisplay(entered);
        return true;
    }
    bool found = false;
    // When the table's class is not registered, found stays false and the value is refused;
    // checkLinkForced lets it pass in the same case.
    if (core::ClassRegistry::instance().has(linkServer)) {
        std::shared_ptr<dbserver::DbServer> server = handedServer(serverArg);
        // Only a server opened here is closed here; one handed in stays open for its owner, though
        // it may now stand on another record.
        bool own = !server;
        if (own) {
            server = openServer(true);
            if (!server || !server->used()) {
                core::errBox(ownerValue(owner()), Value(openErrorText(linkServer)));
                if (server) server->close();
                return false;
            }
        }
        found = dbSeekExact(*server);
        // Must run before the server is closed, as the callback and the display read the record
        // found. Without callSel a good key is confirmed and the display stays as it is.
        if (found && callSel) {
            callSelect(linkServer.name(), *server);
            fillDisplay(*server, entered);
        }
        if (own) server->close();
    }
    if (found) return true;
    // Otherwise the text of the former key would stand beside a value that the table does not
    // know.
    emptyDisplay(entered);
    refuse(core::resString(5277, "Ungültiger Feld-Wert!"), setFocus, message);
    return false;
}

bool DbLookupSLE::checkLinkForced(const Value& serverArg) {
    // This variant answers TRUE on each path: it fills in what belongs to the key and refuses
    // nothing, not even an unknown value.
    if (value().empty()) return true;
    if (!core::ClassRegistry::instance().has(linkServer)) return true;
    std::shared_ptr<dbserver::DbServer> server = handedServer(serverArg);
    bool own = !server;
    if (own) server = openServer(true);
    if (!server) return true;
    if (server->used() && dbSeekExact(*server)) {
        core::Symbol callback(linkServer.name() + "SELECT");
        // Either the callback or the display, not both as in checkLink: an owner with its own
        // SELECT method fills the form itself.
        if (owner() && owner()->respondsTo(callback))
            callSelect(linkServer.name(), *server);
        else
            fillDisplay(*server, keyEntered());
    }
    if (own) server->close();
    return true;
}

void DbLookupSLE::display() {
    if (displayControl()) checkLink(Value(true), Value(false), Value(false), Value(true));
}

void DbLookupSLE::focusChange(gui::FocusEvent& e) {
    LookupSLE::focusChange(e);
    // Edits that ask for neither a check nor a display open no table when the focus moves.
    if (!focusChangeCheck && !hasDisplayControl_) return;
    if (e.gotFocus) {
        // Remembered so that merely passing through the edit causes no check on the way out.
        valueAtGain_ = value();
        return;
    }
    Value now = value();
    bool unchanged = false;
    // A change of type counts as a change of value. Texts are compared without their trailing
    // blanks, so padding added by the edit does not count.
    if (now.type() == valueAtGain_.type()) {
        if (now.isString())
            unchanged = core::rTrim(now.asString()) == core::rTrim(valueAtGain_.asString());
        else {
            std::optional<bool> eq = core::valuesExactlyEqual(now, valueAtGain_);
            unchanged = eq && *eq;
        }
    }
    // modified() decides about the callback: a value that the program changed is checked, but the
    // owner's SELECT method is called only after typing.
    if (!unchanged) checkLink(Value(true), Value(false), Value(false), Value(modified()));
}

void DbLookupSLE::dbLookup() {
    core::ObjectPtr keep = weak_from_this().lock();
    setInLookup(true);
    // KUNDEN leads to KUNDENBROWSER. As in LookupSLEBlock::eval, the class is tested before any
    // window is hidden.
    core::Symbol browserClass(linkServer.name() + "BROWSER");
    auto& registry = core::ClassRegistry::instance();
    if (!registry.has(browserClass)) {
        core::services().debugOutput("Class " + properCase(linkServer.name()) +
                                     "Browser not found!");
        setInLookup(false);
        return;
    }
    gui::Window* hidden = lookupWindowToHide(*this);
    hideWindow(hidden);
    Value v = value();
    // The value passes through the search block as in dbSeekExact, so the browser gets the key in
    // the form that the table's order uses.
    Value seekValue = searchBlock_.isNil() ? v : evalWith(searchBlock_, {v, selfValue(*this)});
    const Value args[] = {ownerValue(hidden ? hidden->owner() : nullptr),
                          Value(),
                          Value(),
                          selfValue(*this),
                          Value(true),
                          seekValue};
    core::ObjectPtr browser = registry.create(browserClass, args);
    lastBrowser = browser;
    if (!browser) {
        setInLookup(false);
        return;
    }
    if (browser->respondsTo("USED") && !isTrue(browser->send("USED"))) {
        showObject(browser);
        core::errBox(Value(browser), Value(openErrorText(linkServer)));
        return;
    }
    // The key can be sought only under the link order, so that one is set first. The display order
    // follows after the seek and sorts the list as the user should see it.
    if (!linkOrder.empty() && browser->respondsTo("SETORDER")) {
        browser->send("SETORDER", {Value(linkOrder), Value(false)});
        if (!v.empty())
            core::sendIfDefined(browser->sendIfDefined("SERVER"), "SEEK",
                                {seekValue, Value(false)});
    }
    if (!displayOrder.empty())
        browser->sendIfDefined("SETORDER", {Value(displayOrder), Value(false)});
    showObject(browser);
    // Posted and not called directly, because the click or key that started the lookup is still
    // being handled.
    activateLater(browser);
    setInLookup(false);
}

void DbLookupSLE::dbEdit() {
    core::Symbol editClass(linkServer.name() + "EDIT");
    auto& registry = core::ClassRegistry::instance();
    // An empty value has no record to edit, and both the window's class and the table's class must
    // be registered.
    if (!registry.has(editClass) || value().empty() || !registry.has(linkServer)) return;
    // Opened for writing, unlike the server of a check, since the edit window works on it. It is
    // closed here only on the paths where no window takes it over.
    std::shared_ptr<dbserver::DbServer> server = openServer(false);
    if (!server) return;
    if (!server->used() || !dbSeekExact(*server)) {
        server->close();
        return;
    }
    gui::Window* w = lookupWindowToHide(*this);
    const Value args[] = {ownerValue(w ? w->owner() : nullptr), Value(),
                          Value(core::ObjectPtr(server))};
    core::ObjectPtr editWindow = registry.create(editClass, args);
    lastEditWindow = editWindow;
    if (!editWindow) {
        server->close();
        return;
    }
    showObject(editWindow);
    activateLater(editWindow);
}

bool DbLookupSLE::searchRecordWithFilter() {
    auto& registry = core::ClassRegistry::instance();
    // FALSE means that the search could not be offered or came to nothing. A cancelled dialog
    // answers TRUE, since only kRefused is turned into FALSE at the end.
    if (filterFields_.empty() || !registry.has("LVCHOICEDIALOG")) return false;
    if (!registry.has(linkServer)) return true;
    RecordSearch search;
    // The functions stored here capture this edit, which holds because search lives no longer than
    // this call.
    search.open = [this] { return openServer(false); };
    search.filterFields = filterFields_;
    search.filterOrder = filterOrder_;
    // The columns: the key field and the display field, or the display fields' list (whose
    // texts come from the server's methods where it has them).
    if (!displayFields_.isArray()) {
        search.columns.push_back({linkField, std::nullopt, 15, false});
        if (!displayField.empty())
            search.columns.push_back({displayField, std::nullopt, 15, false});
    } else {
        // An entry is a pair of field and caption or a plain name: the pair "NAME", "Name" brings
        // its own heading, a plain "ORT" takes the one from the field's label. Entries of any
        // other form are skipped.
        for (const auto& entry : *displayFields_.asArray()) {
            if (entry.isArray() && entry.asArray()->size() >= 2)
                search.columns.push_back({core::Symbol(textOf((*entry.asArray())[0])),
                                          textOf((*entry.asArray())[1]), 15, true});
            else if (entry.isSymbol() || entry.isString())
                search.columns.push_back({core::Symbol(textOf(entry)), std::nullopt, 15, true});
        }
    }
    // The record number needs a column to travel under. With no usable entry the link field's name
    // serves.
    search.recordColumn = search.columns.empty() ? linkField : search.columns.front().field;
    search.setCaption = [](core::Object& dialog, const std::string& caption) {
        dialog.send("CAPTION", {Value(caption)});
    };
    search.show = [](const core::ObjectPtr& dialog) {
        dialog->send("SHOW", {Value(gui::SHOW_CENTERED)});
        const Value result = dialog->send("RESULT");
        // An answer that is no number becomes 0, which searchRecords treats as cancelled.
        return result.isNumber() ? static_cast<int>(result.asNumber()) : 0;
    };
    search.take = [this](dbserver::DbServer& server) {
        // The callback's name comes from the server's own name, never from a field.
        std::string name = dbserver::tableSym(server).name();
        // A leading DB is dropped from the table's name, so DBKUNDEN calls KUNDENSELECT.
        if (name.size() >= 2 && core::upperAnsi(name.substr(0, 2)) == "DB") name = name.substr(2);
        core::Symbol callback(name + "SELECT");
        // An owner with such a method fills its form itself; otherwise selectRecord just puts the
        // key into the edit.
        if (owner() && owner()->respondsTo(callback))
            callSelect(name, server);
        else
            selectRecord(Value(server.weak_from_this().lock()));
    };
    return searchRecords(search) != SearchEnd::kRefused;
}

void DbLookupSLE::selectRecord(const Value& serverArg) {
    std::shared_ptr<dbserver::DbServer> server = handedServer(serverArg);
    // Needs a server of the linked class that stands on a record. At the end of the table there is
    // no key to read, and the edit keeps its value.
    if (!server || server->eof()) return;
    setValue(server->fieldGet(Value(linkField)));
    ownerHook(*this, "SETFOCUSDELAYED", {selfValue(*this)});
}

}  // namespace kb::ui
