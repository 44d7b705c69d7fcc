/*
 * Gives a data window its conduct from opening to closing: it reports to its shell, remembers who
 * called it, completes labels and text limits from the field specifications, asks before unsaved
 * entries are lost and hands the keys back to the caller. Set-up is spread over createWidgets,
 * completeCreation and postInit, each of which also runs the base's step. close undoes it, but
 * only after the base has agreed to close. Standard keys, balloons and image printing go through
 * conventions_, resizing through resize_. Many methods act differently for a page, a form owned by
 * another data window.
 */
#include "ui/framework/GeneralDataWindow.h"

#include <QWidget>

#include "data/BufferServer.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menu.h"
#include "platform/gui/PrintingDevice.h"
#include "platform/gui/ShellWindow.h"
#include "ui/framework/FieldLabels.h"
#include "ui/framework/Placement.h"

namespace kb::ui {

using core::Symbol;
using core::Value;
using gui::Control;

// The object that SURFACE answers. It has no state of its own: OKBUTTON and the tool tip text are
// fetched from the window behind it.
KB_DEFINE_CLASS(StdFormDialogWindow, core::Object,
                KB_METHOD_AS(StdFormDialogWindow, "OKBUTTON", okButton),
                KB_METHOD_AS(StdFormDialogWindow, "TOOLTIPTEXT", toolTipText))

KB_DEFINE_CLASS(
    GeneralDataWindow, gui::DataWindow,
    KB_METHOD_FN(GeneralDataWindow, "CALLER",
                 [](GeneralDataWindow& w, const Value& v) -> Value {
                     // With a value the call sets the caller and answers that value; without one
                     // it answers the caller window, or nil when there is none left.
                     if (!v.isNil()) return w.setCaller(v);
                     gui::Window* c = w.callerWindow();
                     return c ? Value(c->shared_from_this()) : Value();
                 }),
    KB_METHOD_FN(GeneralDataWindow, "CAPTION",
                 [](GeneralDataWindow& w, const Value& v) -> Value {
                     // A value that is no text leaves the caption alone, so the same call without
                     // an argument reads it.
                     if (v.isString()) w.assignCaption(v.asString());
                     return w.caption();
                 }),
    KB_METHOD_AS(GeneralDataWindow, "MENUCOMMAND", menuCommand),
    KB_METHOD_FN(GeneralDataWindow, "SETKEY",
                 [](GeneralDataWindow& w, core::Args a) { return w.setKey(a); }),
    KB_METHOD_FN(GeneralDataWindow, "ESCKEYCLOSE",
                 [](GeneralDataWindow& w, const Value& v) { return w.escKeyClose(v); }),
    KB_METHOD_FN(GeneralDataWindow, "ENABLESYSCLOSE",
                 [](GeneralDataWindow& w, const Value& v) { w.enableSysClose(v); }),
    KB_METHOD_AS(GeneralDataWindow, "SETFOCUSDELAYED", setFocusDelayedTo),
    KB_METHOD_AS(GeneralDataWindow, "SETFOCUSTOCONTROL", setFocusToControl),
    KB_METHOD_FN(GeneralDataWindow, "CHECKFOCUSCONTROL",
                 [](GeneralDataWindow& w) { return w.checkFocusControl(); }),
    KB_METHOD(GeneralDataWindow, setFocusToFirstControl),
    KB_METHOD(GeneralDataWindow, getFirstFocusControl),
    KB_METHOD(GeneralDataWindow, checkFocusDisabled),
    KB_METHOD_AS(GeneralDataWindow, "PRINT", printWindow),
    KB_METHOD_FN(GeneralDataWindow, "SHOW", [](GeneralDataWindow& w, int s) { w.show(s); }),
    KB_METHOD_FN(GeneralDataWindow, "HIDE", [](GeneralDataWindow& w) { w.hide(); }),
    KB_METHOD_FN(GeneralDataWindow, "CLOSE", [](GeneralDataWindow& w) { return w.close(); }),
    KB_METHOD_FN(GeneralDataWindow, "ISHIDDEN",
                 [](GeneralDataWindow& w) { return w.isHiddenByHide(); }),
    KB_METHOD_FN(GeneralDataWindow, "HASFOCUS",
                 [](GeneralDataWindow& w, const Value& v) {
                     if (v.isLogical()) w.setHasFocus(v.asLogical());
                     return w.hasFocusFlag();
                 }),
    KB_METHOD_FN(GeneralDataWindow, "ABOUTTOCLOSE",
                 [](GeneralDataWindow& w) { return w.aboutToClose(); }),
    KB_METHOD_FN(GeneralDataWindow, "GETSHELL",
                 [](GeneralDataWindow& w) -> Value {
                     gui::Window* s = w.getShell();
                     return s ? Value(s->shared_from_this()) : Value();
                 }),
    KB_METHOD(GeneralDataWindow, enableWindowScrollBars, false),
    KB_METHOD_FN(GeneralDataWindow, "SURFACE",
                 [](GeneralDataWindow& w) { return Value(w.surfaceObject().shared_from_this()); }),
    KB_METHOD_AS(GeneralDataWindow, "TOOLTIPTEXT", toolTipText),
    KB_METHOD(GeneralDataWindow, deactivateAllOleObjects),
    KB_METHOD_FN(GeneralDataWindow, "GETCONTROLS",
                 [](GeneralDataWindow& w, Symbol kind) {
                     return controlArray(w.getControls(kind));
                 }),
    KB_METHOD_FN(GeneralDataWindow, "GETCONTROLBYNAME",
                 [](GeneralDataWindow& w, const Value& name) -> Value {
                     Control* c = w.getControlByName(name);
                     return c ? Value(c->shared_from_this()) : Value();
                 }),
    KB_METHOD(GeneralDataWindow, enableControlByName),
    KB_METHOD(GeneralDataWindow, disableControlByName),
    KB_METHOD(GeneralDataWindow, disableAllControls),
    KB_METHOD(GeneralDataWindow, setReadOnlyAllControls),
    KB_METHOD_FN(GeneralDataWindow, "PERFORMVALIDATIONS",
                 [](GeneralDataWindow& w) { return w.performValidations(); }),
    KB_METHOD(GeneralDataWindow, checkValues),
    KB_METHOD_FN(GeneralDataWindow, "VALIDATERECORD",
                 [](GeneralDataWindow& w) { return w.validateRecord(); }),
    KB_METHOD_AS(GeneralDataWindow, "USE", useServer),
    KB_METHOD(GeneralDataWindow, setAutoHyperLabel), KB_METHOD(GeneralDataWindow, enableBalloons),
    KB_METHOD(GeneralDataWindow, disableBalloons),
    KB_METHOD(GeneralDataWindow, listViewColumnClick),
    KB_METHOD(GeneralDataWindow, updateCurrentControl), KB_METHOD(GeneralDataWindow, fieldLabel),
    KB_METHOD(GeneralDataWindow, saveOriginalControlSizes),
    KB_METHOD_FN(GeneralDataWindow, "RESIZEWINDOW",
                 [](GeneralDataWindow& w, const Value& area) {
                     w.resizeWindow(dimensionOf(area));
                 }),
    KB_METHOD_AS(GeneralDataWindow, "CENTER", centerWindow),
    KB_METHOD(GeneralDataWindow, fillOwnerCanvas),
    KB_METHOD_FN(GeneralDataWindow, "SETNONRESIZE",
                 [](GeneralDataWindow& w, const Value& fixed) {
                     w.setNonResize(fixed);
                     return Value(w.shared_from_this());
                 }),
    KB_METHOD_FN(GeneralDataWindow, "LINRESIZE",
                 [](GeneralDataWindow& w) { return w.resizeModel().lInResize; }))

KB_DEFINE_CLASS(ResizeDataWindow, GeneralDataWindow)

Value StdFormDialogWindow::okButton(core::Args args) {
    // Once the window is gone w_ is null, and the call does nothing but answer this object.
    if (w_) w_->sendIfDefined("OKBUTTON", args);
    return Value(shared_from_this());
}

std::string StdFormDialogWindow::toolTipText() const {
    return w_ ? w_->caption() : std::string();
}

// The caller is only stored here and takes effect in initBase. The shell registration done there
// needs shared_from_this, which does not work while the constructor runs.
GeneralDataWindow::GeneralDataWindow(gui::Window* owner, const Symbol& templateName,
                                     std::shared_ptr<dbserver::BindableServer> server,
                                     Placement placement, Value caller)
    : DataWindow(owner, templateName, std::move(server), placement),
      conventions_(*this),
      surfaceObject_(std::make_shared<StdFormDialogWindow>(*this)),
      callerArg_(std::move(caller)) {
    setEscKeyClose(true);
}

GeneralDataWindow::GeneralDataWindow(gui::Window* owner, const gui::DialogTemplate& t,
                                     std::shared_ptr<dbserver::BindableServer> server,
                                     Placement placement, Value caller)
    : DataWindow(owner, t, std::move(server), placement),
      conventions_(*this),
      surfaceObject_(std::make_shared<StdFormDialogWindow>(*this)),
      callerArg_(std::move(caller)) {
    setEscKeyClose(true);
}

GeneralDataWindow::~GeneralDataWindow() {
    // The surface object is shared and may outlive the window; without this its methods would
    // follow a dangling pointer.
    surfaceObject_->w_ = nullptr;
}

void GeneralDataWindow::setKey(int vk, gui::KeyBinding binding) {
    // Must come before the next line, which moves the binding away.
    conventions_.noteKey(vk, binding);
    DataWindow::setKey(vk, std::move(binding));
}

Value GeneralDataWindow::self() {
    return Value(shared_from_this());
}

// True for a page, that is, a form whose owner is itself a data window. Escape, printing, closing
// and the question about unsaved changes all leave part of their work to that owner.
bool GeneralDataWindow::isSubForm() const {
    return owner() && owner()->isInstanceOf("DATAWINDOW");
}

void GeneralDataWindow::createWidgets() {
    DataWindow::createWidgets();
    // Comes after the base call because the icon and the standard keys need the widget made there.
    initBase();
}

void GeneralDataWindow::initBase() {
    gui::Window* o = owner();
    // The counterpart is DELETECHILDWINDOW in close; a shell that defines neither is simply not
    // told.
    if (o && o->isInstanceOf("GENERALSHELLWINDOW")) o->sendIfDefined("ADDCHILDWINDOW", {self()});
    setCaller(callerArg_);
    // Dropped at once, since the value would keep the caller alive for as long as this window
    // exists; caller_ and callerEdit_ hold it weakly.
    callerArg_ = {};
    hasFocus_ = false;
    conventions_.releaseKeys();
    if (!lSysClose) enableSysClose(Value(false));
    // QWidget::window() gives the top-level window around the owner, so a child nested at any
    // depth shows that frame's icon.
    if (o && !o->destroyed() && o->widget() && widget())
        widget()->setWindowIcon(o->widget()->window()->windowIcon());
    conventions_.bindStandardKeys();
}

void GeneralDataWindow::postInit() {
    DataWindow::postInit();
    // The size the window opens with becomes its smallest one, and the control sizes of the same
    // moment are the base of the resize model. Both are therefore taken after the base's postInit
    // and before the user can resize.
    if (resize_.lResizable) {
        setMinSize(size());
        saveOriginalControlSizes();
    }
    enableBalloons();
    // A focus already asked for during creation wins, as the call returns when one is pending.
    setFocusToFirstControl();
}

void GeneralDataWindow::completeCreation() {
    // The layer's binding fills empty descriptions from the fields; the hyper labels are
    // completed here by the base's own rule, from the controls' own values first.
    std::vector<gui::HyperLabel> own = ownLabels();
    DataWindow::completeCreation();
    if (server()) completeLabels(own);
    offerFieldLabels();
}

// Copies the labels in window order. completeLabels matches them to the controls by index, so the
// order of the controls must not change between the two calls.
std::vector<gui::HyperLabel> GeneralDataWindow::ownLabels() const {
    std::vector<gui::HyperLabel> own;
    for (const auto& c : controls()) own.push_back(c->hyperLabel());
    return own;
}

void GeneralDataWindow::completeLabels(const std::vector<gui::HyperLabel>& own) {
    // A control with a field specification starts again from its own label; the others keep
    // what the layer's binding gave them.
    for (size_t i = 0; i < own.size() && i < controls().size(); ++i)
        if (fieldSpecOf(*controls()[i])) controls()[i]->setHyperLabel(own[i]);
    // With the own labels back in place, the gaps left in them are filled from the field
    // specifications.
    setAutoHyperLabel();
}

// Accepts an edit control or a window. From an edit it climbs past nested data windows: for an
// edit on a page of an editor, the editor becomes the caller, not the page. Nil, a destroyed
// object or anything else leaves the caller as it was. The argument is answered in every case.
Value GeneralDataWindow::setCaller(const Value& v) {
    if (!v.isObject() || !v.asObject() || v.asObject()->destroyed()) return v;
    if (auto c = std::dynamic_pointer_cast<Control>(v.asObject());
        c && isKind(*c, Symbol("EDIT"))) {
        callerEdit_ = c;
        gui::Window* w = c->owner();
        while (w && w->owner() && w->owner()->isInstanceOf("DATAWINDOW")) w = w->owner();
        if (w) caller_ = w->weak_from_this();
    } else if (auto w = std::dynamic_pointer_cast<gui::Window>(v.asObject())) {
        caller_ = w;
    }
    return v;
}

void GeneralDataWindow::returnToCaller() {
    if (gui::Window* c = callerWindow()) {
        c->show();
        c->toTop();
        // Setting the focus waits until the closing is through. front is taken now, when the call
        // is posted, so the posted code can tell whether the caller was in front and has lost that
        // place since.
        c->post([c, front = c->inFront()] {
            // Another child came to the front meanwhile.
            if (front && c->leftTheFront()) return;
            if (Control* f = c->lastFocus())
                f->setFocus();
            else if (c->widget())
                c->widget()->setFocus();
        });
    }
    // The links are cut once used, so a second call would not bring the caller forward again.
    caller_.reset();
    callerEdit_.reset();
    // Without a caller to come back (one opened from the menu, or whose caller is gone) the
    // child that was in front before this one takes the keys.
    if (auto* shell = dynamic_cast<gui::ShellWindow*>(getShell()); shell && !isSubForm())
        shell->bringNextChildToFront();
}

gui::Window* GeneralDataWindow::callerWindow() const {
    // A destroyed window counts as no caller even while somebody still holds it. The static cast
    // relies on setCaller putting nothing but windows into caller_.
    auto o = caller_.lock();
    return o && !o->destroyed() ? static_cast<gui::Window*>(o.get()) : nullptr;
}

Control* GeneralDataWindow::callerEdit() const {
    auto o = callerEdit_.lock();
    return o ? static_cast<Control*>(o.get()) : nullptr;
}

void GeneralDataWindow::assignCaption(const std::string& text) {
    setCaption(text);
    // An owner that shows its children's captions has to follow the change; one without the method
    // is left alone.
    if (owner() && owner()->respondsTo("UPDATECHILDCAPTION"))
        owner()->send("UPDATECHILDCAPTION", {self(), Value(text)});
}

// The order matters: the old menu is fetched before the base replaces it, the keys are activated
// once the new menu is in place, and the old menu is destroyed last, when the window no longer
// uses it. Setting the same menu again builds its keys anew and must not destroy it.
void GeneralDataWindow::setMenu(std::shared_ptr<gui::Menu> menu) {
    std::shared_ptr<gui::Menu> previous = menuPtr();
    DataWindow::setMenu(menu);
    if (menu && menu->respondsTo("ACTIVATEACCELERATORKEYS"))
        menu->send("ACTIVATEACCELERATORKEYS", {self()});
    if (previous && previous != menu) previous->destroy();
}

// Looks for a receiver in three steps: this window, then an owning shell through its MENUCOMMAND,
// then the base's dispatch. A shell that has the method itself is left to the base. MENUCOMMAND
// gets the command alone, without the arguments. An empty command is answered with false before
// anything is asked.
bool GeneralDataWindow::dispatchCommand(const Symbol& command, core::Args args) {
    if (command.empty()) return false;
    if (respondsTo(command)) {
        send(command, args);
        return true;
    }
    gui::Window* shell = owner() && owner()->isInstanceOf("SHELLWINDOW") ? owner() : nullptr;
    if (shell && !shell->respondsTo(command) && shell->respondsTo("MENUCOMMAND")) {
        shell->send("MENUCOMMAND", {Value(command)});
        return true;
    }
    return DataWindow::dispatchCommand(command, args);
}

void GeneralDataWindow::menuCommand(const Symbol& command) {
    dispatchCommand(command);
}

bool GeneralDataWindow::hasUnsavedChanges() const {
    // Only a window with an OKBUTTON has a way to save, and a page leaves the matter to the window
    // that holds it.
    if (isSubForm() || !respondsTo("OKBUTTON")) return false;
    auto* buffer = dynamic_cast<data::BufferServer*>(server());
    if (!buffer || !buffer->used()) return false;
    // What the window put in as it opened is its starting state, no change to save.
    if (buffer->changed() && editedSinceShown()) return true;
    // A value that has not reached the record yet: the edit in progress, or one put into a
    // control on the user's behalf, on the window or one of its pages.
    auto typing = [](const gui::Window& w) {
        // Among all controls only those bound to a field count, since a changed search box is
        // nothing to save. The control being edited counts even without a field.
        for (const auto& c : w.controls())
            if (c->changedSinceStart() && !c->fieldSym().empty()) return true;
        const Control* c = w.currentControl();
        return c && c->changedSinceStart();
    };
    if (typing(*this)) return true;
    // Pages keep their own controls, so an entry typed there would be missed by looking at this
    // window alone. Pages within pages are not visited.
    for (const gui::Window* page : ownedWindows())
        if (page && !page->destroyed() && page->isInstanceOf("DATAWINDOW") && typing(*page))
            return true;
    return false;
}

// True means the caller may go on and drop the entries: nothing was unsaved, or the user chose No.
// Yes and Cancel both give false, because after Yes the closing is OKBUTTON's business and the
// caller must not close as well.
bool GeneralDataWindow::mayDropChanges() {
    // OKBUTTON may close the window and release its last reference while this method still runs.
    // keep is declared first and so is destroyed last, after the guard below has written asking_
    // back.
    const std::shared_ptr<core::Object> keep = weak_from_this().lock();
    // A call that arrives while the question is open gets true at once instead of a second box.
    if (asking_ || !hasUnsavedChanges()) return true;
    struct Asking {
        bool& flag;
        explicit Asking(bool& f) : flag(f) { flag = true; }
        ~Asking() { flag = false; }
    } asking(asking_);
    // Brought forward first, so the user sees which record the question is about.
    show();
    toTop();
    const int reply = core::yesNoCancelBox(
        self().asObject(), core::resString(1923, "Änderungen speichern"),
        core::resString(1924,
                        "Die Änderungen an diesem Datensatz sind noch nicht gespeichert. "
                        "Sollen sie gespeichert werden?"));
    if (reply == core::kReplyNo) return true;
    // Yes saves as OK does (and closes the window when the record could be written).
    if (reply == core::kReplyYes) send("OKBUTTON");
    return false;
}

void GeneralDataWindow::escape() {
    // Esc (or the frame's close) on an editor with unsaved changes asks first; a page decides
    // itself what its Esc does (EntityPage asks as it hands Esc to its editor).
    if (!isSubForm() && !mayDropChanges()) return;
    // A cancel of the window's own comes first. A page without one passes Esc to its holder, whose
    // escape then asks about unsaved changes itself; the base's CANCEL is the last resort.
    if (respondsTo("CANCELBUTTON"))
        send("CANCELBUTTON");
    else if (auto* o = isSubForm() ? dynamic_cast<GeneralDataWindow*>(owner()) : nullptr)
        o->escape();  // a page without its own cancel cancels the window that holds it
    else
        send("CANCEL");
}

void GeneralDataWindow::activated() {
    DataWindow::activated();
    hasFocus_ = true;
}

void GeneralDataWindow::deactivated() {
    DataWindow::deactivated();
    hasFocus_ = false;
}

void GeneralDataWindow::setFocusDelayedTo(const Value& control) {
    if (!control.isObject()) return;
    if (auto c = std::dynamic_pointer_cast<Control>(control.asObject())) setFocusDelayed(c.get());
}

void GeneralDataWindow::setFocusToControl(const Value& name) {
    // A symbol is tried on the window's own lookup first and then among the surface controls; a
    // text goes straight to the second search. An unknown name moves nothing.
    Control* c = name.isSymbol() ? control(name.asSymbol()) : nullptr;
    if (!c) c = getControlByName(name);
    if (c) setFocusDelayed(c);
}

// Answers a position counted from 1, so that 0 can mean that no control takes the focus.
int GeneralDataWindow::getFirstFocusControl() const {
    const auto& list = controls();
    for (size_t i = 0; i < list.size(); ++i)
        if (takesFirstFocus(*list[i])) return static_cast<int>(i) + 1;
    return 0;
}

// start is a position counted from 1: with 4 the search begins at index 3, and with nil or a
// number below 1 at the first control. When no control from there on takes the focus, it stays
// where it is. The chosen control is remembered for lastFocusControl.
void GeneralDataWindow::setFocusToFirstControl(const Value& start) {
    if (pendingFocus()) return;
    int from = start.isNumber() && start.asNumber() >= 1 ? static_cast<int>(start.asNumber()) : 1;
    const auto& list = controls();
    for (size_t i = static_cast<size_t>(from) - 1; i < list.size(); ++i) {
        if (!takesFirstFocus(*list[i])) continue;
        list[i]->setFocus();
        firstFocus_ = list[i].get();
        return;
    }
}

// Until the base knows a last focus, the control picked by setFocusToFirstControl stands in. Its
// raw pointer is only compared with the present controls and never followed, so it may be stale.
Control* GeneralDataWindow::lastFocusControl() const {
    if (lastFocus()) return lastFocus();
    // A layout made at run time may have taken the control off the window since.
    for (const auto& c : controls())
        if (c.get() == firstFocus_) return firstFocus_;
    return nullptr;
}

// Counts from 1 and gives 0 for null or a control not found. An equal name is enough for a match,
// so of two controls sharing a name the first one's position is answered.
int GeneralDataWindow::positionOf(const Control* c) const {
    if (!c) return 0;
    const auto& list = controls();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == c || (!c->nameSym().empty() && list[i]->nameSym() == c->nameSym()))
            return static_cast<int>(i) + 1;
    return 0;
}

// Moves the focus on from a control that can no longer hold it. The search starts right behind
// that control: position 3 leads to a start at 4, while a value that is no control has position 0
// and leads to 1. With a last focus known, this happens only if it is the given control or stands
// no later than the first one able to take the focus. A focus already pending is respected.
bool GeneralDataWindow::checkFocusDisabled(const Value& control) {
    if (pendingFocus()) return false;
    auto c = control.isObject() ? std::dynamic_pointer_cast<Control>(control.asObject()) : nullptr;
    int p = positionOf(c.get());
    int f = getFirstFocusControl();
    Control* last = lastFocusControl();
    if (!last) {
        // Nothing has had the focus yet, so only a control at or before the first focusable one
        // matters; the answer is false even when the focus is moved.
        if (p <= f) setFocusToFirstControl(Value(p + 1));
        return false;
    }
    if (last == c.get() || positionOf(last) <= f) {
        setFocusToFirstControl(Value(p + 1));
        return true;
    }
    return false;
}

// A page lets its owner print and answers false whatever comes of it. Otherwise only a call
// without a device prints the window's image; with a device given, nothing is printed and the
// answer is false.
bool GeneralDataWindow::printWindow(const Value& device) {
    if (isSubForm()) {
        owner()->sendIfDefined("PRINT", {device});
        return false;
    }
    if (!device.isNil()) return false;
    return conventions_.printImage();
}

void GeneralDataWindow::show(int showState) {
    DataWindow::show(showState);
    if (!isSubForm() && placement() != Placement::Dialog) toTop();
}

bool GeneralDataWindow::close() {
    // Leaving the shell's list of children may drop the last reference to this window.
    const std::shared_ptr<core::Object> keep = weak_from_this().lock();
    // Raised before the base is asked, so code that runs during the closing can query
    // ABOUTTOCLOSE; it is lowered again when the base refuses.
    aboutToClose_ = true;
    // Changes still pending are given up here without a question, which is escape's part. The
    // server is refreshed before the controls, as they show its values.
    if (server() && recordChanged()) {
        server()->send("REFRESH");
        refreshControls();
    }
    if (!DataWindow::close()) {
        aboutToClose_ = false;
        return false;
    }
    withdrawRefusal();
    gui::Window* o = owner();
    // Sent only after the base has closed, so a refused close leaves the window in the shell's
    // list.
    if (o && o->isInstanceOf("GENERALSHELLWINDOW")) o->sendIfDefined("DELETECHILDWINDOW", {self()});
    returnToCaller();
    // A raw pointer to one of the controls, of no use once the window is closed.
    firstFocus_ = nullptr;
    resize_.release();
    conventions_.releaseKeys();
    setMinSize(gui::Dimension{});
    // The local pointer holds the menu while the window lets go of it. The base's setMenu is
    // called on purpose: this class's own would destroy the previous menu without looking whether
    // the owner still uses it.
    if (std::shared_ptr<gui::Menu> m = menuPtr()) {
        DataWindow::setMenu(nullptr);
        // A tab page shows its owner's menu; that one stays.
        if (!owner() || owner()->menuPtr() != m) m->destroy();
    }
    return true;
}

gui::Window* GeneralDataWindow::getShell() const {
    // Climbs through all owners, so a page inside an editor finds the shell as well; null when no
    // shell is above.
    for (gui::Window* w = owner(); w; w = w->owner())
        if (w->isInstanceOf("SHELLWINDOW")) return w;
    return nullptr;
}

void GeneralDataWindow::enableWindowScrollBars(bool on) {
    enableHorizontalScroll(on);
    enableVerticalScroll(on);
}

void GeneralDataWindow::deactivateAllOleObjects() {
    // The work is left to the owner, and only if it defines this method.
    if (owner()) owner()->sendIfDefined("__ADJUSTCLIENT");
}

std::vector<Control*> GeneralDataWindow::getControls(const Symbol& kind) const {
    return surfaceControls(*this, kind);
}

Control* GeneralDataWindow::getControlByName(const Value& name) const {
    Symbol sym = name.isSymbol()   ? name.asSymbol()
                 : name.isString() ? Symbol(name.asString())
                                   : Symbol();
    // Anything but a symbol or a text ends here, as does an empty name, which would otherwise
    // match an unnamed control.
    if (sym.empty()) return nullptr;
    for (Control* c : surfaceControls(*this, Symbol("CONTROL")))
        if (c->nameSym() == sym) return c;
    return nullptr;
}

bool GeneralDataWindow::enableControlByName(const Value& name) {
    Control* c = getControlByName(name);
    if (c) c->enable();
    // Tells whether the control was found, not whether its state changed.
    return c != nullptr;
}

bool GeneralDataWindow::disableControlByName(const Value& name) {
    Control* c = getControlByName(name);
    if (c) c->disable();
    return c != nullptr;
}

namespace {
// Controls that the bulk methods leave alone. Labels and frames take no entry, and a disabled tab
// control would keep the user from turning to the other pages.
bool sparedByBulk(const Control& c) {
    return c.isInstanceOf("FIXEDTEXT") || c.isInstanceOf("GROUPBOX") ||
           c.isInstanceOf("TABCONTROL");
}
}  // namespace

void GeneralDataWindow::disableAllControls(const Value& okToo) {
    for (const auto& c : controls())
        if (!sparedByBulk(*c)) c->disable();
    // Sent by name, so each page runs its own version and reaches its own pages in turn.
    for (gui::Window* page : ownedWindows())
        if (page->isInstanceOf("DATAWINDOW")) page->sendIfDefined("DISABLEALLCONTROLS");
    // Only an explicit false spares the OK button; nil and values of other types disable it too.
    if (!(okToo.isLogical() && !okToo.asLogical()))
        if (Control* ok = getControlByName(Value(Symbol("OKBUTTON")))) ok->disable();
}

void GeneralDataWindow::setReadOnlyAllControls() {
    for (const auto& c : controls())
        if (!sparedByBulk(*c)) c->setStyle(gui::ES_READONLY, true);
    for (gui::Window* page : ownedWindows())
        if (page->isInstanceOf("DATAWINDOW")) page->sendIfDefined("SETREADONLYALLCONTROLS");
    // A read-only window has nothing to save, so OK goes off here without the choice that
    // disableAllControls offers.
    if (Control* ok = getControlByName(Value(Symbol("OKBUTTON")))) ok->disable();
}

std::string GeneralDataWindow::fieldLabel(const Symbol& field) const {
    return fieldLabelIn(*this, field);
}

// Null without a server or for a control with no specification; the callers read null as "no rule
// for this control".
dbserver::FieldSpecPtr GeneralDataWindow::fieldSpecOf(const Control& c) const {
    return server() ? fieldSpecIn(*server(), c.fieldSym()) : nullptr;
}

// Stops at the first refused entry, so the user deals with one at a time. Controls without a
// specification pass, and only this window's own controls are looked at, not those of its pages.
bool GeneralDataWindow::performValidations() {
    for (const auto& c : controls()) {
        dbserver::FieldSpecPtr spec = fieldSpecOf(*c);
        if (spec && !entryPasses(*this, *c, *spec, &status_)) return false;
    }
    return true;
}

// The server's CHECKVALUES names the field at fault; an empty or missing name means that all is
// well. The first control with that name gets the focus, but the answer is false even when no
// control carries it.
bool GeneralDataWindow::checkValues() {
    if (!server()) return true;
    Value field = server()->sendIfDefined("CHECKVALUES", {self()});
    Symbol sym = field.isSymbol()   ? field.asSymbol()
                 : field.isString() ? Symbol(field.asString())
                                    : Symbol();
    if (sym.empty()) return true;
    for (const auto& c : controls())
        if (c->nameSym() == sym) {
            c->setFocus();
            break;
        }
    return false;
}

bool GeneralDataWindow::useServer(const Value& server) {
    auto s = server.isObject()
                 ? std::dynamic_pointer_cast<dbserver::BindableServer>(server.asObject())
                 : nullptr;
    // A value that is no server arrives as null, which use answers with false.
    return use(s);
}

bool GeneralDataWindow::use(std::shared_ptr<dbserver::BindableServer> server) {
    // Refused before the base sees it, so a server that is not in use leaves the present binding
    // untouched.
    if (!server || !server->isInstanceOf("DATASERVER") ||
        !server->sendIfDefined("USED").asLogical())
        return false;
    // Must be read before the base's use, whose binding fills empty descriptions; afterwards the
    // controls' own texts could not be told from the filled ones.
    std::vector<gui::HyperLabel> own = ownLabels();
    bool ok = DataWindow::use(std::move(server));
    if (ok) completeLabels(own);
    if (ok) offerFieldLabels();
    return ok;
}

void GeneralDataWindow::offerFieldLabels() {
    // Only a record buffer asks questions that name fields, so other servers need no labels.
    if (auto* b = dynamic_cast<data::BufferServer*>(server()))
        b->addLabelSource(shared_from_this());
}

// Fills gaps and never replaces a text the control already has. A control with the caption "Name"
// and no description takes the specification's description, and if that is empty too, its
// description becomes "Name".
void GeneralDataWindow::setAutoHyperLabel() {
    for (const auto& c : controls()) {
        dbserver::FieldSpecPtr spec = fieldSpecOf(*c);
        if (!spec) continue;
        // The length limits plain text entries only. A picture sets the form of the entry itself,
        // and a memo may grow beyond any field length.
        if (isKind(*c, Symbol("EDIT")) && spec->length() > 0 &&
            spec->usualType() == core::ValueType::String && spec->picture().empty() &&
            spec->type() != 'M') {
            if (auto* e = dynamic_cast<gui::SingleLineEdit*>(c.get()))
                e->setTextLimit(spec->length());
            else if (auto* m = dynamic_cast<gui::MultiLineEdit*>(c.get()))
                m->setTextLimit(spec->length());
        }
        if (auto* e = dynamic_cast<gui::SingleLineEdit*>(c.get());
            e && spec->usualType() == core::ValueType::Date)
            e->setOverwrite(gui::SingleLineEdit::kOverwriteAlways);
        gui::HyperLabel h = c->hyperLabel();
        const dbserver::HyperLabelPtr& from = spec->hyperLabel();
        // Set by take when it fills something, so a label that was complete is not written back.
        bool changed = false;
        auto take = [&changed](std::string& own, const std::string& other) {
            if (own.empty() && !other.empty()) {
                own = other;
                changed = true;
            }
        };
        if (from) {
            take(h.caption, from->caption());
            take(h.description, from->description());
            take(h.helpContext, from->helpContext());
        }
        // Has to follow the specification's texts: its description goes before the caption, and a
        // caption just taken from it can serve here too.
        take(h.description, h.caption);
        if (changed) c->setHyperLabel(h);
    }
}

void GeneralDataWindow::enableBalloons() {
    std::vector<Control*> all;
    for (const auto& c : controls()) all.push_back(c.get());
    conventions_.enableBalloons(true, all);
}

void GeneralDataWindow::listViewColumnClick(const Value& listView, const Symbol& column) {
    auto c =
        listView.isObject() ? std::dynamic_pointer_cast<Control>(listView.asObject()) : nullptr;
    if (c) WindowConventions::listViewColumnClick(*c, column);
}

void GeneralDataWindow::updateCurrentControl() {
    if (currentControl()) updateCurrent();
}

bool GeneralDataWindow::entriesHandedOver() {
    Control* refused = handOverEdits();
    if (!refused) return true;
    // The refused control may sit on a page, so the window that owns it sets the focus, and not
    // this one by itself.
    if (refused->owner()) refused->owner()->setFocusDelayed(refused);
    return false;
}

// --- the resize model and placement

void GeneralDataWindow::saveOriginalControlSizes() {
    resize_.record();
}

void GeneralDataWindow::resized(gui::ResizeEvent& e) {
    DataWindow::resized(e);
    // Without a resize model in force the controls stay where the base put them.
    if (!resize_.applies()) return;
    // The event's size is the canvas's when the frame is the canvas (dialogs, pages).
    resizeWindow(widget() == surface() ? e.newSize : canvasArea().extent);
}

void GeneralDataWindow::resizeWindow(std::optional<gui::Dimension> area) {
    resize_.resizeWindow(area);
}

void GeneralDataWindow::centerWindow() {
    centerDataWindow(*this);
}

// Takes the size from the tab control when this window is one of its pages, else from the owner's
// canvas. A window without a minimum size keeps its size, but its top edge is adjusted in either
// case.
void GeneralDataWindow::fillOwnerCanvas(const Value& resizeToo) {
    if (const auto minimum = conventions_.minSize()) {
        gui::Window* o = owner();
        std::optional<gui::Dimension> size;
        // A page of the owner's tab control takes the control's page size.
        if (o && o->isInstanceOf("DATAWINDOW")) {
            Value tabs = o->sendIfDefined("TABCONTROL");
            core::Object* t = tabs.isObject() ? tabs.asObject().get() : nullptr;
            if (t && t->respondsTo("__QGETINDEXFROMSYMBOL") && t->respondsTo("MAXPAGESIZE")) {
                // The tab control knows its pages by class name. A negative index means this
                // window is not one of them, and the size is then worked out from the owner's
                // canvas below.
                Value index = t->send("__QGETINDEXFROMSYMBOL", {Value(className())});
                if (index.isNumber() && index.asNumber() >= 0)
                    size = dimensionOf(t->send("MAXPAGESIZE"));
            }
        }
        // Also reached when the tab control gave no usable size.
        if (!size && o && !o->destroyed())
            size = ownerCanvasFill(o->canvasArea().extent, alignChildX(o), *minimum);
        if (size) {
            setSize(*size);
            // The controls follow only on an explicit true; nil leaves them where they are.
            if (resizeToo.isLogical() && resizeToo.asLogical()) resizeWindow(*size);
        }
    }
    adjustWindowTop(*this);
}

void GeneralDataWindow::setNonResize(const Value& fixed) {
    // The qualifier is needed: the bare name would find this member, which hides the free
    // function.
    ui::setNonResize(*this, fixed);
}

}  // namespace kb::ui
