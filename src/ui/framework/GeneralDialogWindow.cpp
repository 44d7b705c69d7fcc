/*
 * Gives dialogs their shared behaviour: key bindings, tool tips, first focus, placement, resizing,
 * and keeping control values in an ini file. Much of it is delegated, with conventions_ handling
 * keys and printing and resize_ the layout. The class tables let the methods be called by name,
 * which is also how Esc finds the cancel action. Creation binds the keys and then records the
 * layout for a resizable dialog; endDialog and close each give some of this up before the base
 * class acts. ProxyDialogWindow passes buttons, keys, size and focus changes on to another object.
 */
#include "ui/framework/GeneralDialogWindow.h"

#include <QApplication>
#include <QWidget>

#include "ui/framework/Placement.h"

namespace kb::ui {

using core::Symbol;
using core::Value;
using gui::Control;

// ENDWINDOW is routed to endDialog, so ending the dialog under that name also releases the keys.
KB_DEFINE_CLASS(
    GeneralDialogWindow, gui::DialogWindow, KB_METHOD(GeneralDialogWindow, cancelButton),
    KB_METHOD(GeneralDialogWindow, endDialog),
    KB_METHOD_FN(GeneralDialogWindow, "ENDWINDOW",
                 [](GeneralDialogWindow& d, int result) { d.endDialog(result); }),
    KB_METHOD_FN(GeneralDialogWindow, "CLOSE", [](GeneralDialogWindow& d) { return d.close(); }),
    KB_METHOD(GeneralDialogWindow, showCentered),
    KB_METHOD_FN(GeneralDialogWindow, "SETKEY",
                 [](GeneralDialogWindow& w, core::Args a) { return w.setKey(a); }),
    KB_METHOD_AS(GeneralDialogWindow, "SETFOCUSDELAYED", setFocusDelayedTo),
    KB_METHOD_FN(GeneralDialogWindow, "CHECKFOCUSCONTROL",
                 [](GeneralDialogWindow& d) { return d.checkFocusControl(); }),
    KB_METHOD_FN(GeneralDialogWindow, "ESCKEYCLOSE",
                 [](GeneralDialogWindow& w, const Value& v) { return w.escKeyClose(v); }),
    KB_METHOD_FN(GeneralDialogWindow, "ENABLESYSCLOSE",
                 [](GeneralDialogWindow& w, const Value& v) { w.enableSysClose(v); }),
    KB_METHOD(GeneralDialogWindow, enableBalloons), KB_METHOD(GeneralDialogWindow, disableBalloons),
    KB_METHOD_FN(GeneralDialogWindow, "GETCONTROLS",
                 [](GeneralDialogWindow& d, Symbol kind) {
                     return controlArray(d.getControls(kind));
                 }),
    KB_METHOD(GeneralDialogWindow, listViewColumnClick),
    KB_METHOD_AS(GeneralDialogWindow, "PRINT", printDialog),
    KB_METHOD_AS(GeneralDialogWindow, "TOOLTIPTEXT", toolTipText),
    KB_METHOD_FN(GeneralDialogWindow, "SAVECONTROLVALUESTOINI",
                 [](GeneralDialogWindow& d, std::shared_ptr<files::IniFileSpec> ini,
                    const std::string& section, bool emptyToo) {
                     // A null ini object turns the call into a no-op, since the method itself
                     // takes a reference.
                     if (ini) d.saveControlValuesToIni(*ini, section, emptyToo);
                 }),
    KB_METHOD_FN(GeneralDialogWindow, "RESTORECONTROLVALUESFROMINI",
                 [](GeneralDialogWindow& d, std::shared_ptr<files::IniFileSpec> ini,
                    const std::string& section) {
                     if (ini) d.restoreControlValuesFromIni(*ini, section);
                 }),
    KB_METHOD_FN(GeneralDialogWindow, "RESIZEWINDOW",
                 [](GeneralDialogWindow& d, const Value& area) {
                     d.resizeWindow(dimensionOf(area));
                 }),
    KB_METHOD_FN(GeneralDialogWindow, "CENTER",
                 [](GeneralDialogWindow& d, const Value& showOwner, const Value& area) {
                     // Only an explicit logical FALSE keeps the owner from being shown; NIL, a
                     // number or any other value counts as TRUE.
                     d.centerDialog(!(showOwner.isLogical() && !showOwner.asLogical()),
                                    dimensionOf(area));
                 }),
    KB_METHOD(GeneralDialogWindow, fillOwnerCanvas),
    KB_METHOD_FN(GeneralDialogWindow, "LINRESIZE",
                 [](GeneralDialogWindow& d) { return d.resizeModel().lInResize; }))

KB_DEFINE_CLASS(ResizeDialogWindow, GeneralDialogWindow)

KB_DEFINE_CLASS(ProxyDialogWindow, GeneralDialogWindow,
                KB_METHOD_FN(ProxyDialogWindow, "PROXY",
                             [](ProxyDialogWindow& d, const Value& v) -> Value {
                                 // Serves as both assign and access: an object becomes the proxy,
                                 // anything else leaves the present one, so passing NIL does not
                                 // clear it. The answer is the proxy after the call, or NIL when
                                 // there is none.
                                 if (v.isObject()) d.setProxy(v.asObject());
                                 return d.proxy() ? Value(d.proxy()) : Value();
                             }),
                KB_METHOD(ProxyDialogWindow, enableDispatch),
                KB_METHOD(ProxyDialogWindow, okButton), KB_METHOD(ProxyDialogWindow, cancelButton))

GeneralDialogWindow::GeneralDialogWindow(gui::Window* owner, const Symbol& templateName, bool modal)
    : DialogWindow(owner, templateName, modal), conventions_(*this) {}

GeneralDialogWindow::GeneralDialogWindow(gui::Window* owner, const gui::DialogTemplate& t,
                                         bool modal)
    : DialogWindow(owner, t, modal), conventions_(*this) {}

void GeneralDialogWindow::createWidgets() {
    DialogWindow::createWidgets();
    conventions_.releaseKeys();
    // The icon comes from the owner's top-level widget, so an owner nested in another window still
    // supplies one. An owner that is destroyed or has no widget yet is passed over.
    if (gui::Window* o = owner(); o && !o->destroyed() && o->widget() && widget())
        widget()->setWindowIcon(o->widget()->window()->windowIcon());
    conventions_.bindStandardKeys();
}

void GeneralDialogWindow::postInit() {
    DialogWindow::postInit();
    enableBalloons();
    // The size at creation becomes the smallest allowed: a dialog built at 400 by 300 cannot be
    // made smaller until close() lifts the limit. lResizable therefore has to be set before this
    // step runs.
    if (resize_.lResizable) {
        setMinSize(size());
        resize_.record();
    }
}

void GeneralDialogWindow::resized(gui::ResizeEvent& e) {
    DialogWindow::resized(e);
    if (resize_.applies()) resizeWindow(e.newSize);
}

void GeneralDialogWindow::resizeWindow(std::optional<gui::Dimension> area) {
    resize_.resizeWindow(area);
}

// The ui:: qualifier is needed, because the bare name would find this member first, which hides
// the free function.
void GeneralDialogWindow::centerDialog(bool showOwner, std::optional<gui::Dimension> area) {
    ui::centerDialog(*this, showOwner, area);
}

void GeneralDialogWindow::fillOwnerCanvas() {
    fillOwnerCanvasDialog(*this);
}

void GeneralDialogWindow::escape() {
    // The class's own CANCELBUTTON, else the base's.
    send("CANCELBUTTON");
}

// Events already waiting are handled first, so the focus check sees the state they leave behind.
void GeneralDialogWindow::delayedFocusMessage() {
    QApplication::processEvents();
    checkFocusControl();
}

// Also reached by Esc through escape(), unless a derived class registers its own CANCELBUTTON; the
// dialog then ends with result 2.
void GeneralDialogWindow::cancelButton() {
    endDialog(2);
}

void GeneralDialogWindow::endDialog(int result) {
    conventions_.releaseKeys();
    DialogWindow::endDialog(result);
}

// Lifts the minimum size set in postInit and lets go of the layout before the base class closes
// the dialog.
bool GeneralDialogWindow::close() {
    setMinSize(gui::Dimension{});
    resize_.release();
    return DialogWindow::close();
}

// The binding is noted first because the next call moves it away, after which its content can no
// longer be relied on.
void GeneralDialogWindow::setKey(int vk, gui::KeyBinding binding) {
    conventions_.noteKey(vk, binding);
    DialogWindow::setKey(vk, std::move(binding));
}

// Anything that is not a control, NIL included, is ignored.
void GeneralDialogWindow::setFocusDelayedTo(const Value& control) {
    if (!control.isObject()) return;
    if (auto c = std::dynamic_pointer_cast<Control>(control.asObject())) setFocusDelayed(c.get());
}

std::vector<Control*> GeneralDialogWindow::getControls(const Symbol& kind) const {
    return surfaceControls(*this, kind);
}

void GeneralDialogWindow::enableBalloons() {
    conventions_.enableBalloons(false, getControls());
}

void GeneralDialogWindow::disableBalloons() {
    enableToolTips(false);
}

void GeneralDialogWindow::listViewColumnClick(const Value& listView, const Symbol& column) {
    auto c =
        listView.isObject() ? std::dynamic_pointer_cast<Control>(listView.asObject()) : nullptr;
    if (c) WindowConventions::listViewColumnClick(*c, column);
}

bool GeneralDialogWindow::printDialog() {
    return conventions_.printImage();
}

// Each control is stored under its own name, so unnamed controls are left out, as are push
// buttons. Without emptyToo an empty control writes nothing, and an entry from an earlier save
// stays in the file.
void GeneralDialogWindow::saveControlValuesToIni(files::IniFileSpec& ini,
                                                 const std::string& section, bool emptyToo) {
    for (Control* c : getControls()) {
        const std::string key = c->nameSym().name();
        if (key.empty() || c->isInstanceOf("PUSHBUTTON")) continue;
        Value v = c->value();
        if (v.empty() && !emptyToo) continue;
        // The control's class decides before the value's type does. Numbers are stored whole, the
        // fraction being cut off: 12.75 is written as 12. A value of no listed type is stored as
        // the control's text.
        if (c->isInstanceOf("CHECKBOX"))
            ini.writeLogic(section, key, v.asLogical());
        else if (v.isNumber())
            ini.writeInt(section, key, static_cast<int64_t>(v.asNumber()));
        else if (v.isDate())
            ini.writeDate(section, key, v.asDate());
        else if (v.isString())
            ini.writeString(section, key, v.asString());
        else
            ini.writeString(section, key, c->textValue());
    }
}

void GeneralDialogWindow::restoreControlValuesFromIni(files::IniFileSpec& ini,
                                                      const std::string& section) {
    // Serves as the default for a key that is not in the file, so such a control keeps its present
    // value. A stored text equal to this marker would count as missing too.
    static const char* const kMissing = "?$?";
    for (Control* c : getControls()) {
        const std::string key = c->nameSym().name();
        if (key.empty()) continue;
        std::string text = ini.getString(section, key, Value(kMissing));
        if (text == kMissing || c->isInstanceOf("PUSHBUTTON")) continue;
        // The control's present value, not the file, decides how the entry is read: a control now
        // holding a number gets 42 from the entry 42 as a number, while one holding a string gets
        // it as text.
        Value current = c->value();
        if (c->isInstanceOf("CHECKBOX"))
            c->setValue(Value(ini.getLogic(section, key, Value(false))));
        else if (current.isNumber())
            c->setValue(Value(ini.getInt(section, key, Value(0))));
        else if (current.isDate())
            c->setValue(Value(ini.getDate(section, key, Value(core::Date()))));
        else if (current.isString())
            c->setValue(Value(ini.getString(section, key, Value(""))));
        else
            c->setTextValue(text);
    }
}

// Answers the setting from before the call, so a caller can put it back later. A value that is not
// logical, such as NIL, switches dispatching on. Only forward() obeys the switch; the buttons and
// focus changes reach the proxy regardless.
bool ProxyDialogWindow::enableDispatch(const Value& on) {
    bool previous = dispatch_;
    dispatch_ = on.isLogical() ? on.asLogical() : true;
    return previous;
}

void ProxyDialogWindow::okButton() {
    if (proxy_) proxy_->sendIfDefined("OKBUTTON");
}

// Takes the place of the base action, also for Esc, so the dialog is not ended here; that is left
// to the proxy. A proxy without the method is simply not called.
void ProxyDialogWindow::cancelButton() {
    if (proxy_) proxy_->sendIfDefined("CANCELBUTTON");
}

// The proxy's DISPATCH gets one array: the event's symbol, then its numbers, for example RESIZE,
// 400, 300.
void ProxyDialogWindow::forward(core::Array event) {
    if (dispatch_ && proxy_) proxy_->sendIfDefined("DISPATCH", {Value::array(std::move(event))});
}

// The dialog acts first and its answer is the one returned. The proxy is told even of keys already
// handled and cannot change the outcome.
bool ProxyDialogWindow::keyDown(gui::KeyEvent& e) {
    bool handled = GeneralDialogWindow::keyDown(e);
    forward({Value(Symbol("KEYDOWN")), Value(e.vk)});
    return handled;
}

bool ProxyDialogWindow::keyUp(gui::KeyEvent& e) {
    bool handled = GeneralDialogWindow::keyUp(e);
    forward({Value(Symbol("KEYUP")), Value(e.vk)});
    return handled;
}

// The base call comes first, so any new layout is in place when the proxy hears of the size.
void ProxyDialogWindow::resized(gui::ResizeEvent& e) {
    GeneralDialogWindow::resized(e);
    forward({Value(Symbol("RESIZE")), Value(e.newSize.width), Value(e.newSize.height)});
}

// Has its own method on the proxy instead of DISPATCH, with the control itself and TRUE when it
// gained the focus.
void ProxyDialogWindow::editFocusChange(Control& c, bool gotFocus) {
    GeneralDialogWindow::editFocusChange(c, gotFocus);
    if (proxy_ && proxy_->respondsTo("EDITFOCUSCHANGE"))
        proxy_->send("EDITFOCUSCHANGE", {Value(c.shared_from_this()), Value(gotFocus)});
}

}  // namespace kb::ui
