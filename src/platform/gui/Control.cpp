/*
 * Binds a control to one toolkit widget and keeps the two in step. setWidget() tags the widget
 * with the control's pointer and installs the bridge, after which handleEvent() turns Qt events
 * into the virtual handlers and passes focus changes and unconsumed key releases to the owner
 * window. Style changes are stored in style_ first and reach the widget through applyStyle().
 * Changes of the value are judged against shownText_, which markShown() sets: showValue() raises
 * showing_ so that valueAssigned() does not take the field's own value for a change.
 */
#include "platform/gui/Control.h"

#include "platform/gui/StateBrushes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

namespace kb::gui {

// SETCOLOR by name: every control answers it (lFocus FALSE, lValid TRUE, lDisabled FALSE).
// The state changes bind through the virtual methods, so a kind that redefines one answers
// by name as it does through the base.
KB_DEFINE_CLASS(Control, core::Object, KB_METHOD(Control, setColor, false, true, false),
                KB_METHOD_FN(Control, "ENABLED",
                             [](Control& c) { return !c.hasStyle(WS_DISABLED); }),
                KB_METHOD(Control, enable), KB_METHOD(Control, disable), KB_METHOD(Control, show),
                KB_METHOD(Control, hide), KB_METHOD(Control, setFocus),
                KB_METHOD_FN(Control, "SETORIGIN",
                             [](Control& c, int x, int y) {
                                 c.setOrigin({x, y});
                             }),
                KB_METHOD_FN(Control, "SETSIZE", [](Control& c, int width, int height) {
                    c.setSize({width, height});
                }))

namespace {
const char* const kControlProperty = "kbControl";
}

// Passes the widget's events to its control before the widget sees them; a true result keeps the
// event from the widget. The control owns its bridge, so c_ stays valid as long as the filter
// runs.
class ControlBridge : public QObject {
  public:
    explicit ControlBridge(Control* c) : c_(c) {}
    bool eventFilter(QObject* target, QEvent* ev) override { return c_->handleEvent(target, ev); }

  private:
    Control* c_;
};

Control::Control(Window* owner, int id)
    : owner_(owner), id_(id), bridge_(std::make_unique<ControlBridge>(this)) {}

Control::~Control() {
    // The owner drops its note of this control's focus while the pointer is still good.
    if (owner_) owner_->forgetControlFocus(this);
    if (widget_) {
        widget_->removeEventFilter(bridge_.get());
        // A widget under a parent is left to that parent and can outlive the control, so neither
        // the filter nor the tag may still lead here. A filter on a focus proxy ends when bridge_
        // is destroyed.
        widget_->setProperty(kControlProperty, QVariant());
        if (!widget_->parent()) delete widget_.data();
    }
}

Control* Control::of(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        QVariant v = p->property(kControlProperty);
        if (v.isValid()) return static_cast<Control*>(v.value<void*>());
        // The search ends at a window surface, so a widget of a window nested in a control is not
        // taken for a part of that outer control. The control tag is tested first, for a widget
        // that carries both.
        if (p->property("kbWindow").isValid()) break;
    }
    return nullptr;
}

void Control::setWidget(QWidget* w) {
    widget_ = w;
    if (owner_ && owner_->surface()) w->setParent(owner_->surface());
    w->setProperty(kControlProperty, QVariant::fromValue<void*>(this));
    w->installEventFilter(bridge_.get());
    if (w->focusProxy()) w->focusProxy()->installEventFilter(bridge_.get());
    // This comes last because it reads widget_ and because setParent() hides a widget, which the
    // style's visible bit then undoes. Called from a kind's constructor, it reaches that kind's
    // applyStyle() but not one of a class derived further.
    applyStyle();
}

void Control::setHyperLabel(const HyperLabel& h) {
    hyperLabel_ = h;
    if (widget_ && (!owner_ || owner_->toolTipsEnabled()))
        widget_->setToolTip(QString::fromStdString(h.description));
}

void Control::setName(const core::Symbol& name) {
    // Works on a copy so that the description stays, and goes through setHyperLabel() so that a
    // kind's override sees the new name.
    HyperLabel h = hyperLabel_;
    h.name = name;
    setHyperLabel(h);
}

void Control::setStyleWord(uint32_t style) {
    // WS_CHILD cannot be switched off, not even through setStyle().
    style_ = style | WS_CHILD;
    applyStyle();
}

void Control::setStyle(uint32_t bits, bool on) {
    setStyleWord(on ? (style_ | bits) : (style_ & ~bits));
}

void Control::applyStyle() {
    if (!widget_) return;
    widget_->setEnabled(!(style_ & WS_DISABLED));
    widget_->setHidden(!(style_ & WS_VISIBLE));
    // A kind that set NoFocus before setWidget() keeps it, whatever its style says. The others can
    // be clicked into without WS_TABSTOP, but Tab passes them by.
    if (widget_->focusPolicy() != Qt::NoFocus)
        widget_->setFocusPolicy((style_ & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
}

std::string Control::caption() const {
    return widget_ ? widget_->windowTitle().toStdString() : std::string();
}

void Control::setCaption(const std::string& text) {
    if (widget_) widget_->setWindowTitle(QString::fromStdString(text));
}

core::Value Control::value() const {
    return core::Value(textValue());
}

void Control::setValue(const core::Value& v) {
    setTextValue(v.isString() ? v.asString() : v.isNil() ? std::string() : v.toText());
    valueAssigned();
}

namespace {
// Raises a flag for one block and lowers it on every way out, an exception included. It lowers it
// to false, not to the value it had before.
struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
};
}  // namespace

void Control::showValue(const core::Value& v) {
    {
        FlagScope showing(showing_);
        setValue(v);
    }
    // Runs after the assignment because it records the text as the control shows it, which need
    // not be the text of v.
    markShown();
}

void Control::markShown() {
    modified_ = false;
    shownText_ = textValue();
}

void Control::valueAssigned() {
    // A control without a field has nothing to differ from, so an assignment to it never marks it
    // modified or reaches the owner here.
    if (showing_ || field_.empty()) {
        modified_ = false;
        return;
    }
    // With "10" shown, assigning "12" marks the control and tells the owner; assigning "10" again
    // clears the mark, and the owner is not called.
    modified_ = textValue() != shownText_;
    if (!modified_ || !owner_) return;
    FlagScope assigning(assigning_);
    owner_->controlValueChanged(*this);
}

void Control::enable() {
    setStyle(WS_DISABLED, false);
}
void Control::disable() {
    setStyle(WS_DISABLED, true);
}
bool Control::isEnabled() const {
    // Asks the widget, which is also disabled under a disabled parent; the style word does not
    // tell that.
    return widget_ && widget_->isEnabled();
}
void Control::show() {
    setStyle(WS_VISIBLE, true);
}
void Control::hide() {
    setStyle(WS_VISIBLE, false);
}
bool Control::isVisible() const {
    // isHidden() asks for the widget's own state, so a control counts as visible even while its
    // window is not yet shown.
    return widget_ && !widget_->isHidden();
}

void Control::setFocus() {
    if (!widget_) return;
    widget_->setFocus(Qt::OtherFocusReason);
    // Qt sends no FocusIn while the window is inactive, so the owner is told directly which
    // control is to have the focus.
    if (owner_) owner_->noteFocus(*this, true);
}

bool Control::hasFocus() const {
    return widget_ && widget_->hasFocus();
}

void Control::setBackground(const Brush& b) {
    if (!widget_) return;
    QPalette p = widget_->palette();
    p.setBrush(QPalette::Window, b.qbrush());
    p.setBrush(QPalette::Base, b.qbrush());
    widget_->setPalette(p);
    // A hollow brush turns the filling off, so that what lies behind shows through.
    widget_->setAutoFillBackground(b.kind() != Brush::Kind::Hollow);
}

void Control::setColor(bool focus, bool valid, bool disabled) {
    setBackground(stateBrush(focusFirstState(focus, valid, disabled)));
}

void Control::setFont(const Font& f) {
    if (widget_) widget_->setFont(f.qfont());
}

void Control::setTemplateGeometry(const QRect& r) {
    if (widget_) widget_->setGeometry(r);
}

Dimension Control::size() const {
    if (!widget_) return {};
    return {widget_->width(), widget_->height()};
}

void Control::setSize(Dimension d) {
    if (widget_) widget_->resize(d.width, d.height);
}

Point Control::origin() const {
    if (!widget_ || !widget_->parentWidget()) return {};
    QRect g = widget_->geometry();
    // In a parent 300 high, a widget at y 40 with height 20 has its origin at 300 - 60 = 240;
    // setOrigin() turns that back into 300 - 240 - 20 = 40.
    return {g.x(), widget_->parentWidget()->height() - (g.y() + g.height())};
}

void Control::setOrigin(Point p) {
    if (!widget_ || !widget_->parentWidget()) return;
    // The widget's present height enters here, and setSize() keeps the upper edge, so a caller who
    // changes both must set the size first.
    widget_->move(p.x, widget_->parentWidget()->height() - p.y - widget_->height());
}

void Control::appendFocusChain(std::vector<QWidget*>& chain) const {
    if (!widget_ || widget_->focusPolicy() == Qt::NoFocus) return;
    chain.push_back(widget_);
    // A widget that hands its focus to one inside it (the grid's view, the tab widget's bar)
    // has that one just after it, so that Shift+Tab, too, finds the control where Tab does.
    QWidget* proxy = widget_->focusProxy();
    // A proxy outside the widget is left out, since this control does not contain it.
    if (proxy && widget_->isAncestorOf(proxy) && proxy->focusPolicy() != Qt::NoFocus)
        chain.push_back(proxy);
}

void Control::appendFieldOrder(std::vector<Control*>& order) {
    order.push_back(this);
}

KeyBinding Control::key(int vk) const {
    return keys_.find(vk);
}

void Control::userChanged() {
    // Unlike valueAssigned(), this does not compare texts: typing the shown text again still
    // counts as modified. assigning_ stays false, which lets the owner tell typing from an
    // assignment.
    modified_ = true;
    if (owner_) owner_->controlValueChanged(*this);
}

bool Control::handleEvent(QObject* target, QEvent* ev) {
    // With a focus proxy the keys are handled at the proxy, where they arrive; what the proxy
    // leaves travels on through the widget unhandled, so that each key runs the chain once.
    const bool isKey = ev->type() == QEvent::KeyPress || ev->type() == QEvent::KeyRelease;
    if (isKey && widget_ && widget_->focusProxy() && target == widget_.data()) return false;
    switch (ev->type()) {
        case QEvent::KeyPress: {
            auto* qk = static_cast<QKeyEvent*>(ev);
            KeyEvent k = keyEventFrom(*qk);
            if (owner_) owner_->noteFocus(*this, true);
            if (keyDown(k)) return true;
            // A key with text that keyDown() leaves comes a second time as a character. The code
            // is the first UTF-16 unit only, while the text is passed whole.
            if (!k.text.empty()) {
                CharEvent c{static_cast<int>(qk->text().at(0).unicode()), k.text, k.modifiers};
                if (charEvent(c)) return true;
            }
            return false;
        }
        case QEvent::KeyRelease: {
            KeyEvent k = keyEventFrom(*static_cast<QKeyEvent*>(ev));
            if (keyUp(k)) return true;
            // A release runs through keyUp(), then the control's own key table, then the owner.
            // With Ctrl or Alt held the table is skipped; Shift does not matter.
            if (!k.modifiers.control && !k.modifiers.alt) {
                if (runKeyBinding(key(k.vk), this)) return true;
            }
            // Set before the owner is asked, because a release that nobody consumes travels on to
            // the parent widget and should carry the mark there.
            detail::markKeyReleaseHandled(ev);
            return owner_ && owner_->handleKeyUp(k, this);
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            FocusEvent f{ev->type() == QEvent::FocusIn};
            if (!f.gotFocus) {
                const Qt::FocusReason r = static_cast<QFocusEvent*>(ev)->reason();
                // A menu gives another reason and so leaves this false. It is set before
                // focusChange(), so that a handler can already read it.
                focusLeftWindow_ = r == Qt::ActiveWindowFocusReason;
            }
            focusChange(f);
            if (owner_) owner_->noteFocus(*this, f.gotFocus);
            // The event is never consumed, as the widget needs it for its own cursor and focus
            // frame.
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(ev);
            MouseEvent e;
            e.button = m->button() == Qt::LeftButton     ? MouseButton::Left
                       : m->button() == Qt::RightButton  ? MouseButton::Right
                       : m->button() == Qt::MiddleButton ? MouseButton::Middle
                                                         : MouseButton::None;
            QPoint p = m->position().toPoint();
            e.position = {p.x(), p.y()};
            e.modifiers = modifiersFrom(static_cast<int>(m->modifiers()));
            e.doubleClick = ev->type() == QEvent::MouseButtonDblClick;
            // Qt sends the second press of a double click as MouseButtonDblClick, so
            // mouseButtonDown() runs once for it but mouseButtonUp() twice.
            if (ev->type() == QEvent::MouseButtonPress) return mouseButtonDown(e);
            if (ev->type() == QEvent::MouseButtonRelease) return mouseButtonUp(e);
            return mouseButtonDoubleClick(e);
        }
        case QEvent::Wheel: {
            auto* w = static_cast<QWheelEvent*>(ev);
            WheelEvent e;
            // One notch of a common wheel gives 120, positive when turned away from the user.
            e.delta = w->angleDelta().y();
            QPoint p = w->position().toPoint();
            e.position = {p.x(), p.y()};
            e.modifiers = modifiersFrom(static_cast<int>(w->modifiers()));
            return mouseWheel(e);
        }
        case QEvent::Resize: {
            auto* r = static_cast<QResizeEvent*>(ev);
            ResizeEvent e{{r->oldSize().width(), r->oldSize().height()},
                          {r->size().width(), r->size().height()}};
            resized(e);
            return false;
        }
        default:
            return false;
    }
}

ControlFactory& ControlFactory::instance() {
    // Built at the first call, so a registration made during static initialisation already finds
    // it.
    static ControlFactory f;
    return f;
}

void ControlFactory::add(const core::Symbol& className, Maker maker) {
    // A second maker for the same class name replaces the first.
    makers_[className] = std::move(maker);
}

bool ControlFactory::has(const core::Symbol& className) const {
    return makers_.count(className) != 0;
}

std::shared_ptr<Control> ControlFactory::create(Window& owner, const TemplateItem& item) const {
    auto it = makers_.find(item.className);
    // An unknown class name gives null and no error, so the caller must test the result.
    if (it == makers_.end()) return nullptr;
    return it->second(owner, item);
}

}  // namespace kb::gui
