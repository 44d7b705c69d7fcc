/*
 * Ties a window object to its Qt frame and content surface, and to the controls, owner and menu
 * around it. Showing a window creates it once: widgets first, then the template's controls, then
 * the focus order. An event filter on both widgets feeds Qt events to one dispatcher, which turns
 * them into key, resize, paint, activation, close and drop calls. Keys and commands that a window
 * does not handle can climb to its owner. Owner links are raw pointers in both directions, so
 * destruction unlinks them, while controls and adopted windows are held by shared pointers.
 */
#include "platform/gui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QUrl>

#include "platform/core/Services.h"
#include "platform/gui/Control.h"
#include "platform/gui/Menu.h"
#include "platform/gui/PrintingDevice.h"
#include "platform/gui/StatusBar.h"

namespace kb::gui {

// Every window offers its caption as its tool-tip text.
// OWNER answers the owning window (NIL without one): the data layer, which knows no windows,
// owns its messages by the owner of the window it was handed.
KB_DEFINE_CLASS(Window, core::Object, KB_METHOD_AS(Window, "TOOLTIPTEXT", caption),
                KB_METHOD_FN(Window, "OWNER", [](Window& w) -> core::ObjectPtr {
                    // An owner that no shared pointer holds answers null too, since its weak
                    // reference cannot be locked.
                    return w.owner() ? w.owner()->weak_from_this().lock() : nullptr;
                }))

namespace {
const char* const kWindowProperty = "kbWindow";

QRect screenRect() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

// The filter keeps a raw pointer to the window. The window owns the bridge and takes the filter
// off its widgets before either goes.
class WindowBridge : public QObject {
  public:
    explicit WindowBridge(Window* w) : w_(w) {}
    bool eventFilter(QObject* target, QEvent* ev) override {
        // A key or a close may end the window: it lives until its handler returns.
        const std::shared_ptr<core::Object> keep = w_->weak_from_this().lock();
        return w_->handleEvent(target, ev);
    }

  private:
    Window* w_;
};

// Climbs from the widget to the nearest ancestor marked by setFrame, so a widget inside an
// embedded page finds the page's window and not the owner around it.
Window* windowOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        QVariant v = p->property(kWindowProperty);
        if (v.isValid()) return static_cast<Window*>(v.value<void*>());
    }
    return nullptr;
}

Window::Window(Window* owner) : owner_(owner), bridge_(std::make_unique<WindowBridge>(this)) {
    if (owner_) owner_->addOwned(this);
}

Window::~Window() {
    // Adopted windows go first: one released here for the last time takes itself out of its
    // owner's list, so the loop below touches only windows that still exist.
    adopted_.clear();
    for (Window* w : owned_) w->owner_ = nullptr;
    if (owner_) owner_->removeOwned(this);
    // These are raw pointers into the controls, so they are cleared before the controls are
    // released.
    current_ = lastFocus_ = focused_ = nullptr;
    // A control that someone else still holds outlives the window without its owner.
    for (const auto& c : controls_) c->owner_ = nullptr;
    controls_.clear();
    // The mark and the filter come off before the frame is deleted; otherwise events sent during
    // the deletion would reach a half-destroyed window. The frame pointer is null when Qt has
    // already deleted the widget, and deleting null does nothing.
    if (frame_) {
        frame_->setProperty(kWindowProperty, QVariant());
        frame_->removeEventFilter(bridge_.get());
    }
    if (surface_) {
        surface_->setProperty(kWindowProperty, QVariant());
        surface_->removeEventFilter(bridge_.get());
    }
    delete frame_.data();
}

void Window::addOwned(Window* w) {
    owned_.push_back(w);
}
void Window::removeOwned(Window* w) {
    std::erase(owned_, w);
}

void Window::create() {
    if (created_) return;
    // Set before the hooks run, so a hook that calls create or show does not build the window a
    // second time.
    created_ = true;
    preInit();
    createWidgets();
    // Applies a caption that was set before the frame existed, or the one setFrame took from the
    // template.
    if (!pendingCaption_.empty()) setCaption(pendingCaption_);
    buildControls();
    postInit();
    completeCreation();
}

void Window::createWidgets() {
    auto* w = new QWidget(host_);
    setFrame(w, w);
}

void Window::setFrame(QWidget* frame, QWidget* surface) {
    frame_ = frame;
    surface_ = surface;
    // Frame and surface may be the same widget. Installing the same filter twice only moves it, so
    // each event still arrives once.
    for (QWidget* w : {frame, surface}) {
        if (!w) continue;
        w->setProperty(kWindowProperty, QVariant::fromValue<void*>(this));
        w->installEventFilter(bridge_.get());
    }
    if (hasTemplate_ && surface_) {
        surface_->setFont(dialogFont());
        // The template's size is in dialog units and describes the surface, so it is converted
        // with the dialog font. The frame follows when it is the surface itself or a top-level
        // window; an embedded frame around a separate surface keeps its own size.
        QRect r = dluToPixels(0, 0, template_.cx, template_.cy);
        surface_->resize(r.size());
        if (frame_ == surface_ || frame_->isWindow()) frame_->resize(r.size());
        // A caption set by the program before creation wins over the template's.
        if (!template_.caption.empty() && pendingCaption_.empty())
            pendingCaption_ = template_.caption;
    }
}

void Window::setTemplate(const DialogTemplate& t) {
    template_ = t;
    template_.resolveTexts();
    hasTemplate_ = true;
}

bool Window::useTemplate(const core::Symbol& name) {
    const DialogTemplate* t = TemplateRegistry::instance().find(name);
    // On failure a template set earlier stays in force.
    if (!t) {
        core::services().debugOutput("dialog template " + name.name() + " not found");
        return false;
    }
    setTemplate(*t);
    return true;
}

QFont Window::dialogFont() const {
    if (hasTemplate_) return Font(template_.fontFace, template_.fontPoints).qfont();
    return Font().qfont();
}

BaseUnits Window::baseUnits() const {
    return baseUnitsOf(dialogFont());
}

// Positions and extents are scaled by units taken from the dialog font, so a template with a
// larger font gives a proportionally larger layout.
QRect Window::dluToPixels(int x, int y, int cx, int cy) const {
    BaseUnits u = baseUnits();
    return QRect(dluToPixelsX(x, u), dluToPixelsY(y, u), dluToPixelsX(cx, u), dluToPixelsY(cy, u));
}

std::shared_ptr<Control> Window::createControl(const TemplateItem& item) {
    return ControlFactory::instance().create(*this, item);
}

// Makes the template's controls in item order, which is also their order in the focus chain. An
// item whose class is unknown is traced and skipped, and a control without a widget is dropped, so
// one bad item does not stop the rest.
void Window::buildControls() {
    if (!hasTemplate_ || !surface_) return;
    for (const TemplateItem& item : template_.items) {
        std::shared_ptr<Control> c = createControl(item);
        if (!c) {
            core::services().debugOutput("Class " + item.className.name() + " not found!");
            continue;
        }
        if (!c->widget()) continue;
        c->setTemplateGeometry(dluToPixels(item.x, item.y, item.cx, item.cy));
        // A name the control already has is kept; the template only fills in a missing one.
        if (c->nameSym().empty() && !item.name.empty()) c->setName(item.name);
        c->setStyleWord(item.style | WS_CHILD | WS_VISIBLE);
        if (!item.text.empty()) c->setCaption(item.text);
        // Allows for a control that is already in the list by the time it has been made.
        if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) addControl(c);
    }
    orderFocusChain();
}

// True for a window placed inside its owner, such as a tab page, and false for a top-level window
// or an MDI child. Focus order, key bindings and key releases go on to the owner only when this
// holds.
bool Window::embedded() const {
    return owner_ && frame_ && !frame_->isWindow() && !frame_->inherits("QMdiSubWindow");
}

void Window::appendFocusChain(std::vector<QWidget*>& chain) const {
    for (const auto& c : controls_) c->appendFocusChain(chain);
}

void Window::orderFocusChain() {
    // The toolkit adds a widget to the end of its top-level window's chain when it gets there,
    // so a page made after its owner's buttons would be reached after them: the whole order
    // is set anew from the outermost window.
    Window* root = this;
    while (root->embedded() && !root->owner_->destroyed()) root = root->owner_;
    std::vector<QWidget*> chain;
    root->appendFocusChain(chain);
    // Links neighbours pair by pair from the front: for A, B, C first A to B, then B to C. A pair
    // in different top-level windows is skipped, because Qt keeps a separate tab chain for each.
    for (size_t i = 1; i < chain.size(); ++i)
        if (chain[i - 1]->window() == chain[i]->window())
            QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Null and duplicates are ignored, so a control appears once in the focus and field orders.
void Window::addControl(std::shared_ptr<Control> c) {
    if (c && std::find(controls_.begin(), controls_.end(), c) == controls_.end())
        controls_.push_back(std::move(c));
}

void Window::removeControl(Control* c) {
    auto it = std::find_if(controls_.begin(), controls_.end(),
                           [c](const std::shared_ptr<Control>& p) { return p.get() == c; });
    if (it == controls_.end()) return;
    // Keeps the control alive past the erase, since its focus records, owner link and widget are
    // still handled below.
    std::shared_ptr<Control> keep = *it;
    controls_.erase(it);
    forgetControlFocus(c);
    c->owner_ = nullptr;
    // The widget is hidden at once but deleted from the event loop, so a control can be removed
    // while its widget is still handling an event.
    if (QWidget* w = c->widget()) {
        w->hide();
        w->deleteLater();
    }
}

Control* Window::control(int id) const {
    for (const auto& c : controls_)
        if (c->controlId() == id) return c.get();
    return nullptr;
}

Control* Window::control(const core::Symbol& name) const {
    // Without this test an empty name would match the first unnamed control.
    if (name.empty()) return nullptr;
    for (const auto& c : controls_)
        if (c->nameSym() == name) return c.get();
    return nullptr;
}

std::string Window::caption() const {
    // Before the frame exists the stored caption is the answer; setCaption always updates it, so
    // text set early is not lost.
    if (!frame_) return pendingCaption_;
    return frame_->windowTitle().toStdString();
}

void Window::setCaption(const std::string& text) {
    pendingCaption_ = text;
    if (frame_) frame_->setWindowTitle(QString::fromStdString(text));
}

Dimension Window::size() const {
    if (!frame_) return {};
    // A visible top-level window is measured with its title bar and borders. While it is hidden
    // those may not be known yet, so the plain geometry is used.
    QRect r =
        frame_->isWindow() && frame_->isVisible() ? frame_->frameGeometry() : frame_->geometry();
    return {r.width(), r.height()};
}

void Window::setSize(Dimension d) {
    if (!frame_) return;
    // Qt resizes the inner area while the caller gives the outer size, as size() reports it. With
    // decorations 16 wide and 39 high, a request for 400 by 300 gives an inner area of 384 by 261.
    QSize extra(0, 0);
    if (frame_->isWindow() && frame_->isVisible())
        extra = frame_->frameGeometry().size() - frame_->geometry().size();
    QSize inner(d.width - extra.width(), d.height - extra.height());
    // A dialog without a sizing border has a fixed size for the user, not for the program.
    if (frame_->minimumSize() == frame_->maximumSize())
        frame_->setFixedSize(inner);
    else
        frame_->resize(inner);
}

// Answers the lower left corner with y counted upwards, while Qt counts from the top. On a screen
// 768 high, a frame at y 100 with height 200 has its origin at 768 - 300 = 468.
Point Window::origin() const {
    if (!frame_) return {};
    QRect r = frame_->isWindow() ? frame_->frameGeometry() : frame_->geometry();
    int ownerHeight = frame_->isWindow() || !frame_->parentWidget()
                          ? screenRect().height()
                          : frame_->parentWidget()->height();
    return {r.x(), ownerHeight - (r.y() + r.height())};
}

void Window::setOrigin(Point p) {
    if (!frame_) return;
    int ownerHeight = frame_->isWindow() || !frame_->parentWidget()
                          ? screenRect().height()
                          : frame_->parentWidget()->height();
    Dimension d = size();
    // The reverse of origin(): with height 768, an origin y of 468 and a window 200 high, the top
    // edge goes to 768 - 468 - 200 = 100. The height is read first, so a resize belongs before
    // this call if the lower edge is to stay put.
    frame_->move(p.x, ownerHeight - p.y - d.height);
}

BoundingBox Window::canvasArea() const {
    if (!surface_) return {};
    return BoundingBox{{0, 0}, {surface_->width(), surface_->height()}};
}

// A top-level window is centred over its owner's visible window, else on the primary screen; a
// child is centred in its parent widget. In an area 800 wide, a frame 300 wide starts 250 from the
// left edge.
void Window::center() {
    if (!frame_) return;
    QRect area = screenRect();
    if (frame_->isWindow() && owner_ && owner_->widget() && owner_->widget()->window()->isVisible())
        area = owner_->widget()->window()->frameGeometry();
    if (!frame_->isWindow() && frame_->parentWidget()) area = frame_->parentWidget()->rect();
    QRect r = frame_->frameGeometry();
    frame_->move(area.x() + (area.width() - r.width()) / 2,
                 area.y() + (area.height() - r.height()) / 2);
}

void Window::show(int showState) {
    // Does nothing after the first call, so show can be used both to open a window and to bring it
    // back.
    create();
    if (!frame_) return;
    bool wasHidden = beginShow();
    if (showState == SHOW_CENTERED) center();
    if (showState == SHOW_MINIMIZED)
        frame_->showMinimized();
    else
        frame_->show();
    focusOnShow(wasHidden);
}

// Answers whether hide() had hidden the window and clears that mark. It must run before the focus
// is set, because delayed focus messages are held back while the mark is on.
bool Window::beginShow() {
    bool was = hiddenByHide_;
    hiddenByHide_ = false;
    return was;
}

void Window::focusOnShow(bool wasHidden) {
    // A focus request held back while the window was hidden is carried out now. Without any
    // request or current control the first suitable field gets the focus. A request made on a
    // window that was not hidden is left to its own posted message.
    if (wasHidden && pendingFocus())
        checkFocusControl();
    else if (!current_ && !pendingFocus())
        focusNext();
}

void Window::hide() {
    hiddenByHide_ = true;
    if (frame_) frame_->hide();
}

bool Window::isHidden() const {
    return !frame_ || frame_->isHidden();
}

void Window::toTop() {
    if (!frame_) return;
    frame_->raise();
    frame_->activateWindow();
    // An MDI child in front is the active one, which takes the keys; raising it alone leaves
    // the keys where they were.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame_.data()); sub && sub->isVisible())
        if (QMdiArea* area = sub->mdiArea(); area && area->activeSubWindow() != sub)
            area->setActiveSubWindow(sub);
}

bool Window::close() {
    if (!frame_) return true;
    // Tells the Close event that the program is asking. It then goes straight to queryClose
    // instead of being ignored and posted again, and a refusal there makes the result false.
    programClose_ = true;
    bool closed = frame_->close();
    programClose_ = false;
    return closed;
}

// Ends the window without asking queryClose, so unlike close() it cannot be refused.
void Window::endWindow() {
    if (!frame_) return;
    bool keep = frame_->testAttribute(Qt::WA_DeleteOnClose);
    (void)keep;
    frame_->hide();
    closed();
}

void Window::enableSysClose(bool on) {
    sysClose_ = on;
    // A tab page has no title bar; an MDI child has one of its own.
    if (!frame_ || (!frame_->isWindow() && !frame_->inherits("QMdiSubWindow"))) return;
    // Read before the flag changes, since afterwards the window is hidden and it could not be told
    // whether to show it again.
    bool visible = frame_->isVisible();
    frame_->setWindowFlag(Qt::WindowCloseButtonHint, on);
    if (visible) frame_->show();  // changing flags hides a window
}

void Window::setMinSize(Dimension d) {
    minSize_ = d;
    if (frame_) frame_->setMinimumSize(d.width, d.height);
}

void Window::destroy() {
    if (destroyed()) return;
    // The window is marked first, so a nested call returns at the top. The object itself lives on
    // for as long as someone holds it.
    core::Object::destroy();
    dropPendingFocus();
    adopted_.clear();
    current_ = lastFocus_ = focused_ = nullptr;
    // A control held elsewhere must not keep a pointer to this window.
    for (const auto& c : controls_) c->owner_ = nullptr;
    controls_.clear();
    if (frame_) {
        closed();
        // The frame is deleted from the event loop, because destroy may be running inside one of
        // the frame's own events.
        frame_->deleteLater();
        frame_->hide();
    }
}

void Window::setPointer(int p) {
    pointer_ = p;
    if (!frame_) return;
    if (p == POINTER_HOURGLASS)
        frame_->setCursor(Qt::WaitCursor);
    else
        frame_->setCursor(Qt::ArrowCursor);
}

void Window::post(std::function<void()> action) {
    // A window held by a shared pointer is followed through it; one that is not, through its
    // frame, which goes with the window.
    std::weak_ptr<core::Object> weak = weak_from_this();
    bool tracked = !weak.expired();
    QPointer<QWidget> guard = frame_;
    Window* self = this;
    // Queued on the application object, so the action runs after the current handler returns and
    // the call is not tied to the window's life. That is why the lambda tests for life itself, and
    // why the raw pointer is used only after that test.
    QMetaObject::invokeMethod(
        qApp,
        [weak, tracked, guard, self, action = std::move(action)] {
            // The action may end the window: a tracked one lives until the action returns.
            const std::shared_ptr<core::Object> keep = weak.lock();
            bool alive = tracked ? keep != nullptr : !guard.isNull();
            if (alive && !self->destroyed()) action();
        },
        Qt::QueuedConnection);
}

namespace {
// The toolkit's tab focus policy is required besides the tab stop style, so a widget that takes
// the focus by mouse alone is passed over.
bool takesFocusStep(const Control* c) {
    return c->widget() && c->hasStyle(WS_TABSTOP) && c->isEnabled() && c->isVisible() &&
           (c->widget()->focusPolicy() & Qt::TabFocus);
}
// A step to the next field selects its whole text, as Tab does, so that what is typed next
// replaces the value it holds rather than joining it.
void focusByStep(Control* c) {
    c->setFocus();
    QWidget* w = c->widget();
    // A compound widget hands the focus to an inner one; the text to select is in that inner edit.
    if (w && w->focusProxy()) w = w->focusProxy();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}
}  // namespace

// Each control contributes at its own place in the list, which lets a container such as a tab
// control put its shown page's fields there.
void Window::appendFieldOrder(std::vector<Control*>& order) {
    for (const auto& c : controls_) c->appendFieldOrder(order);
}

// Steps through the fields of the outermost window, so the focus can pass from a page to its
// owner's fields and back. False means that there is no current control or that it is not in the
// order, and the callers then search their own list.
bool Window::stepFieldOrder(bool forward) {
    if (!current_) return false;
    Window* root = this;
    while (root->embedded() && !root->owner_->destroyed()) root = root->owner_;
    std::vector<Control*> order;
    root->appendFieldOrder(order);
    const auto at = std::find(order.begin(), order.end(), current_);
    if (at == order.end()) return false;
    const size_t n = order.size();
    const size_t from = static_cast<size_t>(at - order.begin());
    for (size_t k = 1; k < n; ++k) {
        // Wraps round at both ends. With 4 fields, forward from 3 gives (3 + 1) % 4 = 0 and back
        // from 0 gives (0 + 4 - 1) % 4 = 3. Adding n before subtracting keeps the unsigned value
        // from going below zero.
        Control* c = order[forward ? (from + k) % n : (from + n - k) % n];
        if (takesFocusStep(c)) {
            focusByStep(c);
            return true;
        }
    }
    return true;  // the control is the only one that takes the focus
}

void Window::focusNext(bool queued) {
    if (queued) {
        post([this] { focusNext(false); });
        return;
    }
    if (controls_.empty() || stepFieldOrder(true)) return;
    size_t n = controls_.size();
    size_t start = 0;
    // The search begins after the current control, or at the first when there is none. With 3
    // controls and the last one current, start is 3, which the modulo below turns into 0.
    for (size_t i = 0; i < n; ++i)
        if (controls_[i].get() == current_) start = i + 1;
    for (size_t k = 0; k < n; ++k) {
        Control* c = controls_[(start + k) % n].get();
        if (takesFocusStep(c)) {
            focusByStep(c);
            return;
        }
    }
}

void Window::focusPrevious(bool queued) {
    if (queued) {
        post([this] { focusPrevious(false); });
        return;
    }
    if (controls_.empty() || stepFieldOrder(false)) return;
    size_t n = controls_.size();
    size_t start = n - 1;
    for (size_t i = 0; i < n; ++i)
        if (controls_[i].get() == current_) start = (i + n - 1) % n;
    for (size_t k = 0; k < n; ++k) {
        Control* c = controls_[(start + n - k) % n].get();
        if (takesFocusStep(c)) {
            focusByStep(c);
            return;
        }
    }
}

void Window::setFocusDelayed(Control* c) {
    if (!c) return;
    // The control is followed through its weak pointer when a shared pointer holds it, else
    // through its widget. A newer request replaces an older one; the first message to run uses it
    // up, and later ones find nothing.
    pendingFocus_ = c->weak_from_this();
    pendingFocusTracked_ = !pendingFocus_.expired();
    pendingFocusWidget_ = c->widget();
    pendingFocusRaw_ = c;
    // Noted at the time of the request, so that delayedFocusMessage can tell whether the window
    // has lost the front since.
    pendingFocusInFront_ = inFront();
    post([this] { delayedFocusMessage(); });
}

Control* Window::pendingFocus() const {
    if (!pendingFocusRaw_) return nullptr;
    // The raw pointer is used only once the weak pointer or the widget has shown that the control
    // still exists.
    bool alive = pendingFocusTracked_ ? !pendingFocus_.expired() : !pendingFocusWidget_.isNull();
    if (!alive || pendingFocusRaw_->destroyed() || !pendingFocusRaw_->widget()) return nullptr;
    return pendingFocusRaw_;
}

void Window::dropPendingFocus() {
    pendingFocus_.reset();
    pendingFocusWidget_.clear();
    pendingFocusRaw_ = nullptr;
    pendingFocusTracked_ = false;
}

bool Window::checkFocusControl() {
    Control* c = pendingFocus();
    // Dropped before the focus is set, so a new request made by a focus handler is not wiped out.
    dropPendingFocus();
    if (!c) return false;
    c->setFocus();
    return true;
}

void Window::delayedFocusMessage() {
    // The request stays pending while the window is hidden, and focusOnShow carries it out.
    if (hiddenByHide_) return;
    // Only a live control is worth the wait; a gone one is dropped without running events.
    if (!pendingFocus()) {
        checkFocusControl();
        return;
    }
    // Lets waiting events run first. They may remove the control or replace the request, so
    // checkFocusControl looks it up afresh afterwards.
    QApplication::processEvents();
    // An MDI child that another child has replaced in front meanwhile leaves the keys there:
    // its focus would bring it forward again.
    if (pendingFocusInFront_ && leftTheFront()) {
        dropPendingFocus();
        return;
    }
    checkFocusControl();
}

namespace {
QMdiSubWindow* subWindowOf(QWidget* w) {
    while (w && !qobject_cast<QMdiSubWindow*>(w)) w = w->parentWidget();
    // The loop stops at an MDI child or at null, so the cast is valid. An MDI child without an
    // area counts as none.
    auto* sub = static_cast<QMdiSubWindow*>(w);
    return sub && sub->mdiArea() ? sub : nullptr;
}
}  // namespace

bool Window::leftTheFront() const {
    QMdiSubWindow* sub = subWindowOf(frame_);
    if (!sub) return false;
    QMdiSubWindow* active = sub->mdiArea()->activeSubWindow();
    // Having no active child at all does not count as leaving the front, as long as this one is
    // visible. In that state inFront() is false as well, so the two are not opposites.
    return !sub->isVisible() || (active && active != sub);
}

bool Window::inFront() const {
    QMdiSubWindow* sub = subWindowOf(frame_);
    return sub && sub->isVisible() && sub->mdiArea()->activeSubWindow() == sub;
}

Control* Window::defaultButton() const {
    // The button type is a number held in the masked bits and not a flag, so it is compared as a
    // whole. The first match in control order wins.
    for (const auto& c : controls_)
        if (c->isInstanceOf("PUSHBUTTON") && (c->style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return c.get();
    return nullptr;
}

void Window::setDefaultButton(int id) {
    for (const auto& c : controls_) {
        if (!c->isInstanceOf("PUSHBUTTON")) continue;
        // An id of 0 leaves the window without a default button. All push buttons are rewritten,
        // so the previous default loses its mark, while style bits outside the type are kept.
        bool on = id != 0 && c->controlId() == id;
        uint32_t s = (c->style() & ~BS_TYPEMASK) | (on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        c->setStyleWord(s);
    }
}

// An empty binding removes the entry, so key() answers the same as for a key never bound.
void Window::setKey(int vk, KeyBinding binding) {
    if (binding)
        keys_[vk] = std::move(binding);
    else
        keys_.erase(vk);
}

KeyBinding Window::key(int vk) const {
    auto it = keys_.find(vk);
    return it == keys_.end() ? KeyBinding{} : it->second;
}

// Offers the command to this window and then to each owner in turn; the first that responds takes
// it, whatever its method answers. If none does, the outermost window runs unhandledCommand and so
// becomes the argument for the object created there.
bool Window::dispatchCommand(const core::Symbol& command, core::Args args) {
    if (command.empty()) return false;
    if (respondsTo(command)) {
        send(command, args);
        return true;
    }
    if (owner_) return owner_->dispatchCommand(command, args);
    return unhandledCommand(command);
}

bool Window::unhandledCommand(const core::Symbol& command) {
    auto& reg = core::ClassRegistry::instance();
    // A command that no window responds to may name a class. Checking first turns an unknown name
    // into a trace line and false.
    if (!reg.has(command)) {
        core::services().debugOutput("command " + command.name() + " not handled");
        return false;
    }
    core::Value arg(shared_from_this());
    core::ObjectPtr o = reg.create(command, core::Args(&arg, 1));
    // A window made this way is shown and adopted, since nothing else here would hold it. Any
    // other object is released on return, yet the command still counts as handled.
    if (auto w = std::dynamic_pointer_cast<Window>(o)) {
        w->show();
        adopt(w);
    }
    return o != nullptr;
}

void Window::adopt(std::shared_ptr<Window> w) {
    // Holding a window keeps it alive until this one is destroyed. A window is not allowed to
    // adopt itself, because that reference would keep it from ever being released.
    if (w && w.get() != this) adopted_.push_back(std::move(w));
}

void Window::buttonClick(Control& button) {
    dispatchCommand(button.nameSym());
}

void Window::setMenu(std::shared_ptr<Menu> menu) {
    menu_ = std::move(menu);
    if (menu_) menu_->setOwnerWindow(this);
    // A window whose menu the owner's bar shows (an MDI child) has the bar follow.
    if (owner_ && !owner_->destroyed()) owner_->childMenuChanged(*this);
}

// A window without a bar answers null, which sends statusMessage and statusText on to its owner.
StatusBar* Window::statusBar() const {
    return nullptr;
}

void Window::statusMessage(const std::string& text) {
    for (const Window* w = this; w; w = w->owner()) {
        if (StatusBar* s = w->statusBar()) {
            s->setMessage(text);
            return;
        }
    }
}

std::string Window::statusText() const {
    for (const Window* w = this; w; w = w->owner())
        if (StatusBar* s = w->statusBar()) return s->message();
    return {};
}

void Window::enableToolTips(bool on) {
    toolTips_ = on;
    for (const auto& c : controls_)
        if (c->widget())
            c->widget()->setToolTip(on ? QString::fromStdString(c->hyperLabel().description)
                                       : QString());
}

QPixmap Window::image() const {
    return frame_ ? frame_->grab() : QPixmap();
}

bool Window::print(PrintingDevice& device) {
    QPixmap picture = image();
    // A window without a frame gives a null picture, so it is turned down here, before a print job
    // is begun.
    if (picture.isNull() || !device.isValid()) return false;
    QPrinter& printer = device.printer();
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The painter's origin is the printable area's top-left corner; the device's size is
    // that area's.
    QSize target = picture.size().scaled(printer.width(), printer.height(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(QPoint(0, 0), target), picture);
    return painter.end();
}

void Window::enableDragDropClient(bool on) {
    dropClient_ = on;
    if (frame_) frame_->setAcceptDrops(on);
    if (surface_) surface_->setAcceptDrops(on);
}

// Looks in the places a key release will try: the focused control, this window, then the owners
// for as long as the windows are embedded. The two searches must stay in step, or a press would be
// held back for a binding that never runs.
bool Window::hasKeyBinding(int vk, const Control* focused) const {
    if (focused && focused->key(vk)) return true;
    for (const Window* w = this; w; w = w->owner_) {
        if (w->key(vk)) return true;
        if (!w->embedded()) break;
    }
    return false;
}

bool Window::keyDown(KeyEvent& e) {
    // A key that the key tables bind acts on its release only.
    if (!e.modifiers.control && !e.modifiers.alt && hasKeyBinding(e.vk, current_)) return false;
    if (e.vk == VK_ESCAPE && escKeyClose_ && !e.modifiers.control && !e.modifiers.alt) {
        escape();
        return true;
    }
    // Enter presses the default button by sending its name as a command. Without an enabled one
    // the key is not consumed and goes on to the focused widget.
    if (e.vk == VK_RETURN && !e.modifiers.control && !e.modifiers.alt) {
        if (Control* b = defaultButton(); b && b->isEnabled()) {
            buttonClick(*b);
            return true;
        }
    }
    return false;
}

bool Window::keyUp(KeyEvent&) {
    return false;
}

// Prefers the window's own cancel methods, so that their work is done; the window is ended
// directly only when it has neither.
void Window::escape() {
    if (respondsTo("CANCELBUTTON"))
        send("CANCELBUTTON");
    else if (respondsTo("CANCEL"))
        send("CANCEL");
    else
        endWindow();
}

bool Window::runKeyTable(int vk, Control* focused) {
    // This is a copy, so a handler may rebind or remove its own key while it runs. A handler takes
    // precedence over a code block.
    KeyBinding b = key(vk);
    if (!b) return false;
    if (b.handler)
        b.handler(focused);
    else if (b.block.isBlock()) {
        core::Value arg = focused ? core::Value(focused->shared_from_this()) : core::Value();
        b.block.asBlock()->eval(core::Args(&arg, 1));
    }
    return true;
}

// The keyUp hook comes first and sees every release; the tables are skipped with Ctrl or Alt held.
// An embedded window passes the release on with the same focused control, so an owner's binding
// learns which field in the page had the focus.
bool Window::handleKeyUp(KeyEvent& e, Control* focused) {
    if (keyUp(e)) return true;
    if (!e.modifiers.control && !e.modifiers.alt && runKeyTable(e.vk, focused)) return true;
    return embedded() && owner_->handleKeyUp(e, focused);
}

namespace detail {
namespace {
const QEvent*& lastRelease() {
    static const QEvent* e = nullptr;
    return e;
}
}  // namespace
// Remembers the release a control has already run through the key chain. When the same event then
// travels up to the window it is recognised by its address, which is only compared and never
// followed, and the binding does not run twice.
void markKeyReleaseHandled(const QEvent* e) {
    lastRelease() = e;
}
bool keyReleaseHandled(const QEvent* e) {
    return e && lastRelease() == e;
}
}  // namespace detail

void Window::controlFocusChanged(Control& c, bool gotFocus) {
    if (c.isInstanceOf("SINGLELINEEDIT") || c.isInstanceOf("MULTILINEEDIT"))
        editFocusChange(c, gotFocus);
    // Losing the focus leaves the current control in place, so stepping and key releases still
    // know the last field.
    if (gotFocus) {
        current_ = &c;
        lastFocus_ = &c;
    }
}

// Turns the toolkit's focus events into one gain and one loss per control. When B gains the focus
// while A has it, A's loss is reported first and then B's gain; a late loss event for A is ignored
// because A is no longer recorded.
void Window::noteFocus(Control& c, bool gotFocus) {
    if (gotFocus) {
        if (focused_ == &c) return;
        if (Control* previous = focused_) {
            // Cleared before the handler runs, so a loss event arriving during it is not reported
            // again.
            focused_ = nullptr;
            controlFocusChanged(*previous, false);
        }
        focused_ = &c;
        controlFocusChanged(c, true);
    } else {
        if (focused_ != &c) return;
        focused_ = nullptr;
        controlFocusChanged(c, false);
    }
}

// Must run before a control goes away, because these records are plain pointers. A pending focus
// request for it is dropped too.
void Window::forgetControlFocus(Control* c) {
    if (focused_ == c) focused_ = nullptr;
    if (current_ == c) current_ = nullptr;
    if (lastFocus_ == c) lastFocus_ = nullptr;
    if (pendingFocusRaw_ == c) dropPendingFocus();
}

// Runs ahead of the widget's own handling. True stops the event here, while false lets the widget
// and the toolkit go on with it.
bool Window::handleEvent(QObject* target, QEvent* ev) {
    switch (ev->type()) {
        case QEvent::KeyPress: {
            // A key that travels from the surface up to the frame is handled once, at the surface.
            if (target != surface_ && surface_) return false;
            KeyEvent k = keyEventFrom(*static_cast<QKeyEvent*>(ev));
            if (keyDown(k)) return true;
            // Accelerators come after keyDown has declined the key. The nearest window whose menu
            // holds the id takes it; a disabled item still consumes the key, so no owner further
            // up acts on it instead.
            if (accelerator_) {
                // The accelerator's ids are those of the menu of this window or of an owner.
                int id = accelerator_->match(k);
                for (Window* w = this; id && w; w = w->owner()) {
                    Menu* m = w->menu();
                    if (m && m->hasItem(id)) {
                        if (m->isItemEnabled(id)) m->trigger(id);
                        return true;
                    }
                }
            }
            return false;
        }
        case QEvent::KeyRelease: {
            if (target != surface_ && surface_) return false;
            if (detail::keyReleaseHandled(ev)) return false;  // a control ran the chain already
            KeyEvent k = keyEventFrom(*static_cast<QKeyEvent*>(ev));
            return handleKeyUp(k, current_);
        }
        case QEvent::Resize: {
            // Only the frame reports a resize; a separate surface resized along with it would
            // report the same change again.
            if (target != frame_) return false;
            auto* r = static_cast<QResizeEvent*>(ev);
            ResizeEvent e{{r->oldSize().width(), r->oldSize().height()},
                          {r->size().width(), r->size().height()}};
            resized(e);
            return false;
        }
        case QEvent::Move:
            if (target == frame_) moved();
            return false;
        case QEvent::Paint:
            // As filters run first, expose is called before the surface paints itself.
            if (target == surface_) expose();
            return false;
        // The toolkit passes a top-level window's activation on to every widget in it. Only a
        // top-level frame takes it as its own: an MDI child comes to the front or leaves it
        // through its area (ShellWindow), and when the main window comes back after a message
        // box, no child behind the one in front may take the focus for itself.
        case QEvent::WindowActivate:
            if (target == frame_ && frame_->isWindow()) activated();
            return false;
        case QEvent::WindowDeactivate:
            if (target == frame_ && frame_->isWindow()) deactivated();
            return false;
        case QEvent::Close: {
            if (target != frame_) return false;
            // The title bar's close while the system menu's Close is disabled: the toolkit
            // cannot grey the button out, so it does what Esc does.
            if (!sysClose_ && !programClose_) {
                ev->ignore();
                // Posted, so that the window is not ended inside its own close event.
                post([this] { escape(); });
                return true;
            }
            if (!programClose_) {
                // The title bar's close (or Alt+F4) goes through the window's own close, as the
                // program's does, so that what a window does on closing happens either way. Qt
                // refuses a close started while one is under way: it runs after this event.
                ev->ignore();
                post([this] { close(); });
                return true;
            }
            // Only a close started by close() gets this far. Ignoring the event makes that call
            // answer false; otherwise closed() runs and the toolkit goes on to close the frame.
            if (!queryClose()) {
                ev->ignore();
                return true;
            }
            closed();
            return false;
        }
        case QEvent::DragEnter: {
            auto* d = static_cast<QDragEnterEvent*>(ev);
            // The drag has to be accepted here, or the toolkit sends no drop afterwards.
            if (dropClient_ && d->mimeData()->hasUrls()) {
                d->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(ev);
            if (!dropClient_ || !d->mimeData()->hasUrls()) return false;
            std::vector<std::string> files;
            // Addresses that are not local files are left out, so the list can be empty when drop
            // is called.
            for (const QUrl& u : d->mimeData()->urls())
                if (u.isLocalFile()) files.push_back(u.toLocalFile().toStdString());
            d->acceptProposedAction();
            drop(files);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace kb::gui
