#pragma once
// The base of every control: a core::Object on one toolkit widget that lies on its owner
// window's surface. A control has an id (the template's), a hyper label (whose name symbol is
// the control's name: data binding and button commands use it), a style word with the Windows
// bit values, a key table, and a value.
//
// Subclassing: derive from a control kind, override the event handlers or value(), and create
// the subclass on a template id by overriding Window::createControl(); or register a class name
// with ControlFactory so that templates can name it.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/core/Object.h"
#include "platform/gui/DrawObjects.h"
#include "platform/gui/Events.h"
#include "platform/gui/GuiTypes.h"
#include "platform/gui/KeyTable.h"
#include "platform/gui/Window.h"

namespace kb::gui {

class Control : public core::Object {
    KB_OBJECT(Control)
  public:
    Control(Window* owner, int id);
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Window* owner() const { return owner_; }
    int controlId() const { return id_; }
    QWidget* widget() const { return widget_; }

    const HyperLabel& hyperLabel() const { return hyperLabel_; }
    // Virtual: kinds with standard labels (the OK and cancel buttons) replace what they are given.
    virtual void setHyperLabel(const HyperLabel& h);
    const core::Symbol& nameSym() const { return hyperLabel_.name; }
    void setName(const core::Symbol& name);

    // The style word; setStyle switches bits and applies them.
    uint32_t style() const { return style_; }
    void setStyleWord(uint32_t style);
    void setStyle(uint32_t bits, bool on = true);
    bool hasStyle(uint32_t bits) const { return (style_ & bits) != 0; }

    virtual std::string caption() const;
    virtual void setCaption(const std::string& text);
    // The control's value (a text unless the kind says otherwise) and its text form.
    virtual core::Value value() const;
    // What is wrong with the text as input for the control's type ("" when value() gives what
    // was typed): the data windows write no value that would lose the typed text.
    virtual std::string inputError() const { return {}; }
    virtual void setValue(const core::Value& v);
    virtual std::string textValue() const { return caption(); }
    virtual void setTextValue(const std::string& t) { setCaption(t); }

    // The state changes are virtual: kinds that keep a companion (the lookup's button) or a
    // colour in step redefine them, and a call through the base, on the kind and by name must
    // do the same.
    virtual void enable();
    virtual void disable();
    bool isEnabled() const;
    virtual void show();
    virtual void hide();
    bool isVisible() const;
    virtual void setFocus();
    bool hasFocus() const;
    // Virtual: kinds whose face is not drawn from the base colour (a combo box) add it there.
    virtual void setBackground(const Brush& b);
    // The background by the control's state, focus tested first: the focused brush, else the
    // disabled one, else the normal brush when valid, else the invalid brush (the shared
    // control state brushes, StateBrushes.h).
    virtual void setColor(bool focus = false, bool valid = true, bool disabled = false);
    void setFont(const Font& f);

    // Geometry in pixels; the origin is the lower-left corner relative to the owner's canvas, y
    // up.
    Dimension size() const;
    virtual void setSize(Dimension d);
    Point origin() const;
    virtual void setOrigin(Point p);

    // The control's own key table (consulted on key release before the owner's). setKey keeps
    // one pair per key; kinds that append (keyTable().append) keep the first binding in force.
    void setKey(int vk, KeyBinding b) { keys_.set(vk, std::move(b)); }
    KeyBinding key(int vk) const;
    KeyTable& keyTable() { return keys_; }
    const KeyTable& keyTable() const { return keys_; }

    // Data binding: the field the control shows (empty: none). The data window sets it.
    const core::Symbol& fieldSym() const { return field_; }
    void linkField(const core::Symbol& f) { field_ = f; }
    // True when the value differs from what the field holds: changed by the user or assigned
    // since the binding last showed or saved it.
    bool modified() const { return modified_; }
    void setModified(bool m) { modified_ = m; }
    // The binding shows its field's value: the one assignment that is no change of the field.
    // Every other assignment to a bound control (a key such as F4, a choice, the calendar, a
    // button, the program on the user's behalf) that changes its text is a change as typing
    // is: the control becomes modified and its owner hears of it (controlValueChanged).
    void showValue(const core::Value& v);
    // The field now holds what the control shows (the binding wrote it).
    void markShown();
    // The window's starting state: what the control shows as its window is shown, entries the
    // window made while it opened among it. An entry made after it (typed, chosen, pasted)
    // differs from it; before the first mark every modified control counts.
    void markStartState() { startText_ = textValue(); }
    bool changedSinceStart() const {
        return modified_ && (!startText_ || textValue() != *startText_);
    }
    // True while the owner hears of an assignment (not of typing).
    bool assigning() const { return assigning_; }
    // The focus last left the control for another window (a box, a dialog, another program;
    // a menu that pops up is no other window).
    bool focusLeftWindow() const { return focusLeftWindow_; }

    // Places the control on the rectangle a template gives (pixels); kinds whose template height
    // means something else (a combo box's dropped-down height) adjust it.
    virtual void setTemplateGeometry(const QRect& r);

    // The control's widgets in the window's Tab order (Window::orderFocusChain): its widget
    // when it takes the focus at all; a kind that holds other windows (the tab control's
    // pages) adds theirs.
    virtual void appendFocusChain(std::vector<QWidget*>& chain) const;
    // The controls that Enter and the arrows step through (Window::focusNext): the control
    // itself; a tab control stands for the controls of its shown page instead.
    virtual void appendFieldOrder(std::vector<Control*>& order);

    // Event handlers; true consumes.
    virtual bool keyDown(KeyEvent&) { return false; }
    virtual bool keyUp(KeyEvent&) { return false; }
    virtual bool charEvent(CharEvent&) { return false; }
    virtual void focusChange(FocusEvent&) {}
    virtual bool mouseButtonDown(MouseEvent&) { return false; }
    virtual bool mouseButtonUp(MouseEvent&) { return false; }
    virtual bool mouseButtonDoubleClick(MouseEvent&) { return false; }
    virtual bool mouseWheel(WheelEvent&) { return false; }
    virtual void resized(ResizeEvent&) {}

    // Internal: the event path of the bridge. A widget with a focus proxy (set before
    // setWidget) gets its keys at the proxy.
    bool handleEvent(QObject* target, QEvent* ev);
    // The control of a widget (or of one of its parents up to a window surface), or null.
    static Control* of(const QWidget* w);

  protected:
    // Installs the widget: parent = owner's surface, event bridge, lookup property.
    void setWidget(QWidget* w);
    // Applies the style word to the widget; kinds extend it for their own bits.
    virtual void applyStyle();
    // Called by kinds when the user changed the value.
    void userChanged();
    // Every kind's setValue ends here (see showValue).
    void valueAssigned();

  private:
    friend class Window;  // detaches its controls when it goes
    Window* owner_;
    int id_;
    QPointer<QWidget> widget_;
    std::unique_ptr<QObject> bridge_;
    HyperLabel hyperLabel_;
    uint32_t style_ = WS_CHILD | WS_VISIBLE;
    KeyTable keys_;
    core::Symbol field_;
    bool modified_ = false;
    bool showing_ = false;
    bool assigning_ = false;
    bool focusLeftWindow_ = false;
    // The text of the field's value as the binding last showed or wrote it.
    std::string shownText_;
    std::optional<std::string> startText_;
};

// Creates controls by class name for templates.
class ControlFactory {
  public:
    using Maker = std::function<std::shared_ptr<Control>(Window& owner, const TemplateItem& item)>;
    static ControlFactory& instance();
    void add(const core::Symbol& className, Maker maker);
    bool has(const core::Symbol& className) const;
    std::shared_ptr<Control> create(Window& owner, const TemplateItem& item) const;

  private:
    ControlFactory();
    std::map<core::Symbol, Maker> makers_;
};

}  // namespace kb::gui
