/*
 * Holds the helpers and the per-window object that give windows common behaviour: entry
 * validation, picking controls by kind, a key table, a minimum size while sizing, tool tips and
 * printing. The free functions keep no state. WindowConventions works on one window, w_, and keeps
 * the list of bound keys and a flag for the tool tips. A binding goes out through setKey to the
 * window, while the list is filled by noteKey, so the table shows a key only once noteKey has been
 * told of it.
 */
#include "ui/framework/WindowConventions.h"

#include <algorithm>

#include <QApplication>

#include "platform/core/MessageBoxes.h"
#include "platform/dbserver/BindableServer.h"
#include "platform/gui/DataWindow.h"
#include "platform/gui/PrintingDevice.h"

namespace kb::ui {

using core::Symbol;
using core::Value;
using gui::Control;

Value makeBlock(std::function<Value(core::Args)> f) {
    return Value(core::BlockPtr(std::make_shared<FunctionBlock>(std::move(f))));
}

// Null comes back for an empty field name and for any answer that is not a FieldSpec, so callers
// must test the result.
dbserver::FieldSpecPtr fieldSpecIn(dbserver::BindableServer& server, const Symbol& field) {
    if (field.empty()) return nullptr;
    const Value spec = server.sendIfDefined("FIELDSPEC", {Value(field)});
    return spec.isObject() ? std::dynamic_pointer_cast<dbserver::FieldSpec>(spec.asObject())
                           : nullptr;
}

// The control's own input error comes first; the field's validations run only when there is none.
// The failed label is set only by a refused validation, so after an input error it keeps what the
// caller put there.
bool entryPasses(gui::Window& w, Control& c, dbserver::FieldSpec& spec,
                 dbserver::HyperLabelPtr* failed) {
    std::string text = c.inputError();
    if (text.empty()) {
        const dbserver::HyperLabelPtr refused = spec.performValidations(c.value());
        if (!refused) return true;
        // The status of the spec is preferred to the returned label, and the caption stands in
        // when the description is empty.
        const dbserver::HyperLabelPtr status = spec.status() ? spec.status() : refused;
        if (failed) *failed = status;
        text = status->description().empty() ? status->caption() : status->description();
    }
    // A data window withdraws the refusal from its status bar once the entry is corrected.
    if (auto* data = dynamic_cast<gui::DataWindow*>(&w))
        data->showRefusal(c, text);
    else
        w.statusMessage(text);
    core::errBox(Value(w.shared_from_this()), Value(text));
    c.setFocus();
    // The window the box gave the activation back to puts its own focus back as it comes
    // back: the field takes it again after that.
    if (gui::Window* owner = c.owner()) owner->setFocusDelayed(&c);
    return false;
}

// The side being dragged gives way and the opposite one stays put. With left 100, right 150 and a
// minimum width of 200, dragging the right edge gives right 300, while dragging the left edge
// gives left -50. For the plain top or bottom edge a width that is too small is made up on the
// left.
FrameRect keepMinimumSize(FrameRect r, int edge, gui::Dimension minimum) {
    if (r.right - r.left < minimum.width) {
        if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT)
            r.right = r.left + minimum.width;
        else
            r.left = r.right - minimum.width;
    }
    if (r.bottom - r.top < minimum.height) {
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
            r.top = r.bottom - minimum.height;
        else
            r.bottom = r.top + minimum.height;
    }
    return r;
}

// EDIT, BUTTON and BASELISTBOX are treated as groups of classes here; any other symbol is tested
// as a class name.
bool isKind(const Control& c, const Symbol& kind) {
    if (kind == Symbol("EDIT"))
        return c.isInstanceOf("SINGLELINEEDIT") || c.isInstanceOf("MULTILINEEDIT") ||
               c.isInstanceOf("RICHEDIT");
    if (kind == Symbol("BUTTON"))
        return c.isInstanceOf("PUSHBUTTON") || c.isInstanceOf("CHECKBOX") ||
               c.isInstanceOf("RADIOBUTTON");
    if (kind == Symbol("BASELISTBOX"))
        return c.isInstanceOf("LISTBOX") || c.isInstanceOf("COMBOBOX");
    return c.isInstanceOf(kind);
}

bool isDefaultKind(const Control& c) {
    return isKind(c, Symbol("BUTTON")) || isKind(c, Symbol("BASELISTBOX")) ||
           isKind(c, Symbol("EDIT"));
}

// Push buttons are passed over although they count as a default kind; check boxes and radio
// buttons can qualify.
bool takesFirstFocus(const Control& c) {
    if (!isDefaultKind(c) || c.isInstanceOf("PUSHBUTTON")) return false;
    return c.hasStyle(gui::WS_TABSTOP) && !c.hasStyle(gui::WS_DISABLED);
}

// An empty kind selects the default kinds. Only direct children of the surface are looked at, in
// their child order.
std::vector<Control*> surfaceControls(const gui::Window& w, const Symbol& kind) {
    std::vector<Control*> out;
    if (!w.surface()) return out;
    for (QObject* child : w.surface()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        Control* c = widget ? Control::of(widget) : nullptr;
        // The widget must be the control's own, not merely one that leads to it, and the control
        // must belong to this window.
        if (!c || c->widget() != widget || c->owner() != &w) continue;
        if (kind.empty() ? isDefaultKind(*c) : isKind(*c, kind)) out.push_back(c);
    }
    return out;
}

Value controlArray(const std::vector<Control*>& controls) {
    core::Array items;
    for (Control* c : controls) items.emplace_back(c->shared_from_this());
    return Value::array(std::move(items));
}

bool controlEnabled(const Control& c) {
    return !c.hasStyle(gui::WS_DISABLED);
}

Value WindowConventions::setKey(core::Args args) {
    if (!args.empty() && args[0].isNumber())
        setKey(static_cast<int>(args[0].asNumber()), core::argAt(args, 1));
    return keyTable();
}

// The list keys_ is not touched here. A nil block for a key that is not listed is dropped, so it
// cannot disturb a binding the table does not know.
void WindowConventions::setKey(int vk, const Value& block) {
    if (block.isNil() && !hasKey(vk)) return;
    w_.setKey(vk, gui::KeyBinding{block, {}});
}

// An empty binding removes the key; a repeated key has its block replaced in place, so each key is
// listed once and keeps its position.
void WindowConventions::noteKey(int vk, const gui::KeyBinding& binding) {
    auto it =
        std::find_if(keys_.begin(), keys_.end(), [vk](const auto& e) { return e.first == vk; });
    if (!binding) {
        if (it != keys_.end()) keys_.erase(it);
        return;
    }
    Value block = binding.block;
    // A native handler is wrapped in a block so that the table can list it like the others; an
    // argument that is not a control reaches the handler as null.
    if (block.isNil())
        block = makeBlock([handler = binding.handler](core::Args args) -> Value {
            const Value& arg = core::argAt(args, 0);
            handler(arg.isObject() ? dynamic_cast<Control*>(arg.asObject().get()) : nullptr);
            return {};
        });
    if (it != keys_.end())
        it->second = block;
    else
        keys_.emplace_back(vk, block);
}

Value WindowConventions::keyTable() const {
    core::Array items;
    for (const auto& [vk, block] : keys_) items.push_back(Value::array({Value(vk), block}));
    return Value::array(std::move(items));
}

bool WindowConventions::hasKey(int vk) const {
    return std::any_of(keys_.begin(), keys_.end(), [vk](const auto& e) { return e.first == vk; });
}

void WindowConventions::releaseKeys() {
    // The loop walks a local list, so a noteKey call that erases from keys_ meanwhile cannot upset
    // it.
    const auto bound = std::move(keys_);
    keys_.clear();
    for (const auto& e : bound) w_.setKey(e.first, gui::KeyBinding{});
}

namespace {
// A block that calls a method on the owner of the control it gets (the window the key was
// released in, or one of its pages).
Value ownerCall(const char* method) {
    // The block keeps only the pointer to the method name, so the text must outlive it, as a
    // string literal does. The owner is looked up at each key press, not at binding.
    return makeBlock([method](core::Args args) -> Value {
        const Value& arg = core::argAt(args, 0);
        auto c = arg.isObject() ? std::dynamic_pointer_cast<Control>(arg.asObject()) : nullptr;
        gui::Window* owner = c ? c->owner() : nullptr;
        if (owner) return owner->sendIfDefined(method);
        return {};
    });
}
}  // namespace

void WindowConventions::bindStandardKeys() {
    // F12 is bound only if the window responds to OKBUTTON when this runs.
    if (w_.respondsTo("OKBUTTON")) setKey(gui::VK_F12, ownerCall("OKBUTTON"));
    setKey(gui::VK_SNAPSHOT, ownerCall("PRINT"));
}

bool WindowConventions::escKeyClose(const Value& v) {
    if (v.isLogical()) w_.setEscKeyClose(v.asLogical());
    return w_.escKeyClose();
}

// Only an explicit FALSE disables closing; nil or any other type enables it.
void WindowConventions::enableSysClose(const Value& v) {
    w_.enableSysClose(!(v.isLogical() && !v.asLogical()));
}

// One positive measure is enough to count as a minimum: 300 by 0 limits the width and leaves the
// height free.
std::optional<gui::Dimension> WindowConventions::minSize() const {
    const gui::Dimension d = w_.minSize();
    if (d.width <= 0 && d.height <= 0) return std::nullopt;
    return d;
}

FrameRect WindowConventions::sizing(FrameRect r, int edge) const {
    const auto minimum = minSize();
    return minimum ? keepMinimumSize(r, edge, *minimum) : r;
}

void WindowConventions::enableBalloons(bool pushButtons, const std::vector<Control*>& named) {
    // Only the first call has an effect; controls named in a later call get no tool tip.
    if (balloons_) return;
    w_.enableToolTips(true);
    std::vector<Control*> tips;
    if (pushButtons) tips = surfaceControls(w_, Symbol("PUSHBUTTON"));
    for (Control* c : named)
        if (!c->nameSym().empty() && !c->hyperLabel().name.empty()) tips.push_back(c);
    // USEHLFORTOOLTIP: the tool tip shows the hyper label's description.
    for (Control* c : tips)
        if (c->widget())
            c->widget()->setToolTip(QString::fromStdString(c->hyperLabel().description));
    balloons_ = true;
}

void WindowConventions::listViewColumnClick(Control& listView, const Symbol& column) {
    listView.sendIfDefined("ORDERCOLUMN", {Value(column)});
}

// FALSE when the printer setup is not completed, before the pointer is changed, or when printing
// fails.
bool WindowConventions::printImage() {
    gui::PrintingDevice device;
    device.setOrientation(gui::PrintingDevice::LANDSCAPE);
    if (!device.setup(&w_)) return false;
    w_.setPointer(gui::POINTER_HOURGLASS);
    // Pending events, repaints among them, are handled before the window is printed; other queued
    // handlers can run here too.
    QApplication::processEvents();
    bool ok = w_.print(device);
    QApplication::processEvents();
    w_.setPointer(gui::POINTER_ARROW);
    return ok;
}

}  // namespace kb::ui
