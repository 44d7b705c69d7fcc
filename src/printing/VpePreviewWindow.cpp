/*
 * Shows documents of the print engine in a modeless window and prints them through the printer
 * dialog. installPreviewHandler gives the engine a callback that either calls printDocument or
 * creates the window by class name, puts it in openList and hands it the page view and the
 * document before show(). Key bindings and the wheel run named operations of the window, and those
 * that move the page go through engineKey to the view. doc_ and hPreview_ are the shared state:
 * cancelButton clears both, and the operations that need them check first. closed() takes the
 * window out of openList.
 */
#include "printing/VpePreviewWindow.h"

#include "printing/PrinterDialogSupport.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPrinter>
#include <QWheelEvent>

#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/DataWindow.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PrintingDevice.h"
#include "platform/gui/ScreenUnits.h"
#include "platform/print/VpeInfo.h"
#include "printing/PreviewExport.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/framework/Placement.h"

namespace kb::printing {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS_NAMED(VpeControl, "VPECONTROL", gui::CustomControl)
KB_DEFINE_CLASS_NAMED(
    VpePreviewWindow, "VPEPREVIEW", ui::GeneralDialogWindow, KB_METHOD(VpePreviewWindow, preview),
    KB_METHOD(VpePreviewWindow, execModal), KB_METHOD(VpePreviewWindow, vpeMapMessage),
    KB_METHOD(VpePreviewWindow, druckButton), KB_METHOD(VpePreviewWindow, gotopButton),
    KB_METHOD(VpePreviewWindow, zurueckButton), KB_METHOD(VpePreviewWindow, weiterButton),
    KB_METHOD(VpePreviewWindow, gobottomButton), KB_METHOD(VpePreviewWindow, scrollLeft),
    KB_METHOD(VpePreviewWindow, scrollRight), KB_METHOD(VpePreviewWindow, lineUp),
    KB_METHOD(VpePreviewWindow, lineDown), KB_METHOD(VpePreviewWindow, redraw),
    KB_METHOD(VpePreviewWindow, cancelButton), KB_METHOD(VpePreviewWindow, speichernButton),
    KB_METHOD(VpePreviewWindow, emailButton), KB_METHOD(VpePreviewWindow, packToZip))

namespace {

// Keys whose press already went to the page view: their release runs no binding.
bool isViewKey(int vk) {
    return (vk >= 33 && vk <= 40) || vk == 116;
}

class WheelFilter : public QObject {
  public:
    explicit WheelFilter(VpeControl* c) : c_(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Wheel) return false;
        auto* w = static_cast<QWheelEvent*>(e);
        // Ctrl and the wheel zoom inside the page view.
        if (w->modifiers() & Qt::ControlModifier) return false;
        // wheel() does nothing for a delta of 0, as from a sideways movement, but the event is
        // consumed either way, so the view does not scroll by itself on top of the operation.
        c_->wheel(w->angleDelta().y(), w->modifiers() & Qt::ShiftModifier);
        return true;
    }

  private:
    VpeControl* c_;
};

// Owns the modeless windows: installPreviewHandler adds the ones it creates and closed() removes
// them. The handler's own pointer ends with the call, so this reference keeps the window alive
// while it is open.
std::vector<std::shared_ptr<VpePreviewWindow>>& openList() {
    static std::vector<std::shared_ptr<VpePreviewWindow>> list;
    return list;
}

bool isDataOrDialog(gui::Window* w) {
    return dynamic_cast<gui::DataWindow*>(w) || dynamic_cast<gui::DialogWindow*>(w);
}

// Turns the screen area, measured from the top, into a box with its origin at the lower left and y
// up. On a screen 1080 high, an area from (0, 0) to (1920, 1040) gives origin (0, 40) and extent
// 1920 by 1040.
gui::BoundingBox workArea() {
    const ui::FrameRect r = ui::getScreenArea();
    return {{r.left, ui::getScreenY() - r.bottom}, {r.right - r.left, r.bottom - r.top}};
}

// The order must match PreviewLayout::buttons, because resizeWindow pairs the two by index.
const char* const kButtons[] = {"DRUCKBUTTON",    "SPEICHERNBUTTON", "EMAILBUTTON",
                                "GOTOPBUTTON",    "ZURUECKBUTTON",   "WEITERBUTTON",
                                "GOBOTTOMBUTTON", "CANCELBUTTON"};

}  // namespace

// VpeControl

VpeControl::VpeControl(gui::Window* owner, int id) : gui::CustomControl(owner, id) {}

print::VpePreview* VpeControl::makeView() {
    if (!view_) setVpePreviewHandle(new print::VpePreview(widget()));
    return view_;
}

// Null only clears the pointer. During the hand-over this runs twice for the same view, once from
// makeView and once from the window's hook; the second run replaces the wheel filter, and Qt drops
// a destroyed filter from the objects it watched.
void VpeControl::setVpePreviewHandle(print::VpePreview* view) {
    view_ = view;
    if (!view_) return;
    if (view_->parentWidget() != widget()) view_->setParent(widget());
    view_->setGeometry(0, 0, widget()->width(), widget()->height());
    wheelFilter_ = std::make_unique<WheelFilter>(this);
    view_->installEventFilter(wheelFilter_.get());
    view_->viewport()->installEventFilter(wheelFilter_.get());
    // setParent hides a widget, so a view that came from elsewhere needs this call to appear in
    // the control.
    view_->show();
}

void VpeControl::resized(gui::ResizeEvent& e) {
    if (view_) view_->setGeometry(0, 0, e.newSize.width, e.newSize.height);
}

// View keys count as handled as soon as there is a view. For other keys the owner's binding runs
// with this control as its argument, which the blocks made in postInit use to find the window.
bool VpeControl::keyUp(gui::KeyEvent& e) {
    if (isViewKey(e.vk)) return view_ != nullptr;
    gui::Window* o = owner();
    if (!o) return false;
    gui::KeyBinding b = o->key(e.vk);
    if (!b) return false;
    gui::runKeyBinding(b, this);
    return true;
}

void VpeControl::callOwner(const char* operation) {
    if (gui::Window* o = owner()) o->sendIfDefined(Symbol(operation));
}

// Only the sign of the delta counts: 120 and 360 both run a single LINEUP, or a single
// ZURUECKBUTTON with Shift.
bool VpeControl::wheel(int delta, bool shift) {
    if (delta == 0) return false;
    if (delta < 0)
        callOwner(shift ? "WEITERBUTTON" : "LINEDOWN");
    else
        callOwner(shift ? "ZURUECKBUTTON" : "LINEUP");
    return true;
}

// Layout

PreviewLayout previewLayout(gui::Dimension canvas, const std::function<int(int)>& a) {
    // With a(n) = n, a canvas of 1004 by 735 gives w 1000 and h 700: buttons 123 wide, a gap of 16
    // / 7 = 2, and left edges at 2, 127 and so on up to 877. The buttons reach up to 26 and the
    // preview starts at 30.
    PreviewLayout l;
    const int w = canvas.width - a(4);
    const int h = canvas.height - a(35);
    const int m = a(2);
    l.buttonWidth = std::max(w / 8 - a(2), a(70));
    l.buttonHeight = a(24);
    // When the minimum width wins, the gap can turn negative: w 400 gives buttons 70 wide, a gap
    // of -160 / 7 = -22 and a step of 48.
    l.gap = (w - 8 * l.buttonWidth) / 7;
    l.preview = {{m, a(30)}, {w, h}};
    for (int k = 0; k < 8; ++k) l.buttons.push_back({m + k * (l.buttonWidth + l.gap), m});
    return l;
}

// VpePreviewWindow

namespace {
// A modal dialog whose loop runs now.
bool runningModal(gui::Window* w) {
    auto* d = dynamic_cast<gui::DialogWindow*>(w);
    return d && d->isModal() && d->dialog() && d->dialog()->isVisible();
}
// The frame the preview takes its size from: the first window above data windows and dialogs.
gui::Window* frameOf(gui::Window* w) {
    while (w && isDataOrDialog(w)) w = w->owner();
    return w;
}
}  // namespace

// Stops at a running dialog where frameOf goes on. For a data window owned by a running modal
// dialog owned by a frame, this gives the dialog and frameOf the frame, so the preview belongs to
// the dialog but is sized by the frame.
gui::Window* previewOwner(gui::Window* w) {
    while (w && isDataOrDialog(w) && !runningModal(w)) w = w->owner();
    return w;
}

void noPrinterBox(const Value& owner) {
    core::errBox(owner, Value(core::resString(2880,
                                              "Es ist kein Drucker verfügbar: der Druck ist "
                                              "nicht möglich. Bitte einen Drucker "
                                              "einrichten oder in eine PDF-Datei drucken.")));
}

bool printDocument(gui::Window* owner, print::VpeDoc& doc) {
    const std::string entry = doc.printer();
    gui::PrintingDevice device = entry.empty() ? gui::PrintingDevice() : gui::PrintingDevice(entry);
    // Two calls differ by one capital: setup(owner) asks the user, and its false ends the job
    // without a message; setUp(printer) applies the choice to the QPrinter, and its failure is
    // reported.
    if (!device.setup(owner)) return false;
    const Value boxOwner = owner ? Value(owner->shared_from_this()) : Value();
    QPrinter printer(QPrinter::HighResolution);
    if (!device.setUp(printer)) {
        noPrinterBox(boxOwner);
        return false;
    }
    // Puts the origin at the corner of the paper instead of the printable area, and has to be set
    // before printTo starts painting.
    printer.setFullPage(true);
    printer.setDocName(QString::fromStdString(doc.vpeGetDevJobName()));
    if (doc.printTo(printer)) return true;
    core::services().debugOutput("print: " + doc.lastError());
    const std::string target = printer.outputFormat() == QPrinter::PdfFormat
                                   ? printer.outputFileName().toStdString()
                                   : printer.printerName().toStdString();
    core::errBox(boxOwner,
                 Value(core::parmSubst(
                     core::resString(2881, "Der Druck auf %1 ist fehlgeschlagen."), target)));
    return false;
}

namespace {
gui::Window* ownerOf(core::Args args) {
    if (args.empty() || !args[0].isObject()) return nullptr;
    return dynamic_cast<gui::Window*>(args[0].asObject().get());
}
bool screenFlag(core::Args args) {
    return args.size() > 1 && args[1].isLogical() && args[1].asLogical();
}
}  // namespace

VpePreviewWindow::VpePreviewWindow(core::Args args)
    : VpePreviewWindow(ownerOf(args), screenFlag(args)) {}

// The base is owned by the window previewOwner picks, while construct() gets the owner as passed
// and only tests it for null.
VpePreviewWindow::VpePreviewWindow(gui::Window* owner, bool screenSize)
    : ui::GeneralDialogWindow(previewOwner(owner), Symbol("_VPEPreview"), false) {
    construct(owner, screenSize);
}

// Picks the starting area: the frame's canvas, or the work area when the screen-size flag is set
// or when there is no owner or live frame. In that last case screenSize_ stays false even if the
// caller passed true.
void VpePreviewWindow::construct(gui::Window* owner, bool screenSize) {
    print::VpeInfo info;
    ptrHandle_ = info.vpeGetMajorVersion() > 3;
    core::services().debugOutput(std::string("CloseOwner defined, has value of ") +
                                 (info.closeOwner() ? ".T." : ".F."));
    core::services().debugOutput(std::string("SaveDisabled defined, has value of ") +
                                 (info.saveDisabled() ? ".T." : ".F."));
    saveDisabled_ = info.saveDisabled();
    gui::Window* o = frameOf(this->owner());
    if (owner && o && !o->destroyed()) {
        area_ = o->canvasArea();
        screenSize_ = screenSize;
        if (screenSize_) area_ = workArea();
    } else {
        area_ = workArea();
    }
}

std::shared_ptr<gui::Control> VpePreviewWindow::createControl(const gui::TemplateItem& item) {
    if (item.className == Symbol("VPECONTROL")) return std::make_shared<VpeControl>(this, item.id);
    return ui::GeneralDialogWindow::createControl(item);
}

void VpePreviewWindow::postInit() {
    ui::GeneralDialogWindow::postInit();
    setCaption(core::resString(1981, "Vorschau"));
    static const std::pair<const char*, std::pair<int, const char*>> captions[] = {
        {"DRUCKBUTTON", {5088, "Drucken"}},         {"SPEICHERNBUTTON", {5648, "Speichern"}},
        {"EMAILBUTTON", {5650, "Versenden"}},       {"GOTOPBUTTON", {5644, "erste Seite"}},
        {"ZURUECKBUTTON", {5647, "Seite zurück"}},  {"WEITERBUTTON", {5646, "nächste Seite"}},
        {"GOBOTTOMBUTTON", {5645, "letzte Seite"}}, {"CANCELBUTTON", {5422, "Schließen"}}};
    for (const auto& [name, text] : captions)
        if (gui::Control* c = control(Symbol(name)))
            c->setCaption(core::resString(text.first, text.second));
    // The operation can also be run by name, so speichernButton() tests the flag again.
    if (saveDisabled_)
        if (gui::Control* c = control(Symbol("SPEICHERNBUTTON"))) c->disable();
    // A first size: show() sets it again for a screen-size window or a live frame, and otherwise
    // this one stands.
    setSize({area_.extent.width, area_.extent.height - 1});
    ui::setOriginOnCanvasOf(*this, frameOf(owner()), {0, 0});
    static const std::pair<int, const char*> keys[] = {
        {34, "WEITERBUTTON"}, {33, "ZURUECKBUTTON"}, {37, "SCROLLLEFT"},  {39, "SCROLLRIGHT"},
        {38, "LINEUP"},       {40, "LINEDOWN"},      {36, "GOTOPBUTTON"}, {35, "GOBOTTOMBUTTON"},
        {116, "REDRAW"},      {27, "CANCELBUTTON"}};
    for (const auto& [vk, op] : keys) {
        const Symbol sym(op);
        // The block gets the control that received the key; its owner runs the operation.
        conventions().setKey(vk, ui::makeBlock([this, sym](core::Args args) -> Value {
                                 auto* c =
                                     !args.empty() && args[0].isObject()
                                         ? dynamic_cast<gui::Control*>(args[0].asObject().get())
                                         : nullptr;
                                 gui::Window* target = c && c->owner() ? c->owner() : this;
                                 target->sendIfDefined(sym);
                                 return {};
                             }));
    }
    if (VpeControl* p = previewControl()) p->setFocus();
}

Value VpePreviewWindow::preview() {
    gui::Control* c = control(Symbol("PREVIEW"));
    return c ? Value(c->shared_from_this()) : Value();
}

VpeControl* VpePreviewWindow::previewControl() const {
    return dynamic_cast<VpeControl*>(control(Symbol("PREVIEW")));
}

// Gives the view to the control and connects its notifications to dispatchMessage. The callback
// holds a plain pointer to this window, so it must not outlive the window; cancelButton clears it.
// Null just forgets the view.
void VpePreviewWindow::setVpePreviewHandle(print::VpePreview* view) {
    hPreview_ = view;
    if (view && previewControl()) previewControl()->setVpePreviewHandle(view);
    if (view) {
        // The engine's notifications of the page view reach the window as its messages.
        view->onEvent = [this](int code) { dispatchMessage(code); };
    }
}

// The engine's major version decides the field: above 3 it is pDocHandle_, else nDocHandle_, and
// docHandle() reads by the same flag. Anything but a number leaves the old handle.
void VpePreviewWindow::setVpeDocHandle(const Value& handle) {
    if (!handle.isNumber()) return;
    const long h = static_cast<long>(handle.asNumber());
    if (ptrHandle_)
        pDocHandle_ = h;
    else
        nDocHandle_ = h;
}

// Strips spaces only, at both ends: "  a b " starts at 2, ends at 4 and keeps 3 characters. A
// string of blanks gives an empty address, and a non-string value leaves the old one.
void VpePreviewWindow::setEmail(const Value& v) {
    if (!v.isString()) return;
    const std::string& s = v.asString();
    const auto b = s.find_first_not_of(' ');
    email_ = b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

void VpePreviewWindow::setSendZipped(const Value& v) {
    if (v.isLogical()) sendZipped_ = v.asLogical();
}

int VpePreviewWindow::vpeMapMessage(int message) const {
    return doc_ ? print::VpeInfo().vpeMapMessage(message) : 0;
}

void VpePreviewWindow::show(int showState) {
    ui::GeneralDialogWindow::show(showState);
    if (hPreview_) {
        hPreview_->raise();
        hPreview_->show();
    }
    if (screenSize_) {
        const gui::BoundingBox wa = workArea();
        setSize(wa.extent);
        // Sums the origins along the owner chain and negates the sum to lead back out of the
        // owner's canvas. An owner at (100, 50) whose own owner is at (10, 20) gives 115 and 71,
        // so the origin is (-115, -71). A coordinate of 0 further up adds nothing, not even the 5
        // or 1.
        int x = 0, y = 0;
        if (gui::Window* o = owner()) {
            x = o->origin().x;
            y = o->origin().y;
            for (gui::Window* up = o->owner(); up; up = up->owner()) {
                if (up->origin().x != 0) x += up->origin().x + 5;
                if (up->origin().y != 0) y += up->origin().y + 1;
            }
        }
        ui::setOriginOnOwnerCanvas(*this, {-x, -y});
    } else if (gui::Window* o = frameOf(owner()); o && !o->destroyed()) {
        // The frame's canvas, also when a running dialog owns the preview to keep it in
        // front: sized to the dialog alone it kept the corner set for the frame's size and
        // stood above the screen's top edge.
        setSize(o->canvasArea().extent);
        ui::setOriginOnCanvasOf(*this, o, {0, 0});
    }
    if (hPreview_) hPreview_->setFocus();
}

// Shared path of the page and scroll operations. It does nothing until the hand-over has set both
// document and view, and again after cancelButton() has cleared them.
void VpePreviewWindow::engineKey(int code) {
    if (!doc_ || !hPreview_) return;
    hPreview_->sendKey(code);
    // The focus goes to the engine's window inside the preview control, so that the next key
    // presses reach the engine.
    hPreview_->setFocus();
}

void VpePreviewWindow::druckButton() {
    if (doc_) printDocument(this, *doc_);
}

// The empty value covers both a saved file and having nothing to do; only a failed save gives
// false.
Value VpePreviewWindow::speichernButton() {
    if (!doc_ || saveDisabled_) return {};
    return saveDocument(this, *doc_) ? Value() : Value(false);
}

Value VpePreviewWindow::emailButton() {
    if (!doc_) return {};
    return mailDocument(this, *doc_, email_, sendZipped_) ? Value() : Value(false);
}

std::string VpePreviewWindow::packToZip(const std::string& file) {
    return printing::packToZip(file, this);
}

// Closes the document while doc_ still holds it, then clears handles, callback, view and document,
// and lets the base cancel last. From then on engineKey() and the print, save and mail operations
// return at once.
void VpePreviewWindow::cancelButton() {
    if (doc_) doc_->vpeCloseDoc();
    nDocHandle_ = pDocHandle_ = 0;
    if (hPreview_) hPreview_->onEvent = nullptr;
    hPreview_ = nullptr;
    doc_.reset();
    ui::GeneralDialogWindow::cancelButton();
}

// Consumes only codes that mean closed or destroyed. A code is tested as it comes and again after
// vpeMapMessage, which gives 0 once there is no document.
bool VpePreviewWindow::dispatchMessage(int message) {
    const bool ends = message == print::kVpePreviewClosed ||
                      message == print::kVpePreviewDestroyed ||
                      vpeMapMessage(message) == print::kVpePreviewClosed ||
                      vpeMapMessage(message) == print::kVpePreviewDestroyed;
    if (!ends) return false;
    if (hPreview_) hPreview_->onEvent = nullptr;
    endDialog(1);
    return true;
}

void VpePreviewWindow::resized(gui::ResizeEvent& e) {
    ui::GeneralDialogWindow::resized(e);
    if (VpeControl* p = previewControl(); p && p->size().width > 0 && p->size().height > 0)
        resizeWindow();
}

void VpePreviewWindow::resizeWindow(std::optional<gui::Dimension>) {
    // Setting sizes below can bring a resize back into this method; the guard makes the nested
    // call return at once. The area argument is ignored and the canvas read afresh.
    const ReentryGuard guard(resizeModel().lInResize);
    if (!guard.held()) return;
    const gui::BoundingBox canvas = canvasArea();
    const PreviewLayout l =
        previewLayout(canvas.extent, [](int n) { return gui::adjustScreenPixel(n); });
    gui::Control* print = control(Symbol("DRUCKBUTTON"));
    // DRUCKBUTTON stands for all eight: the buttons are resized only if its width differs from the
    // new one, and without it they are only moved.
    const bool resizeButtons = print && print->size().width != l.buttonWidth;
    if (VpeControl* p = previewControl()) {
        p->setSize(l.preview.extent);
        p->setOrigin(l.preview.origin);
    }
    for (int k = 0; k < 8; ++k) {
        gui::Control* b = control(Symbol(kButtons[k]));
        if (!b) continue;
        if (resizeButtons) b->setSize({l.buttonWidth, l.buttonHeight});
        b->setOrigin(l.buttons[static_cast<size_t>(k)]);
    }
}

void VpePreviewWindow::closed() {
    ui::GeneralDialogWindow::closed();
    // The work below runs once, however often the window is told that it closed.
    if (closedOnce_) return;
    closedOnce_ = true;
    if (print::VpeInfo().closeOwner())
        if (gui::Window* o = owner(); o && !o->destroyed()) o->endWindow();
    auto& list = openList();
    auto it =
        std::find_if(list.begin(), list.end(), [this](const auto& w) { return w.get() == this; });
    if (it != list.end()) {
        // The window may be deep in its own event handler: let it go after the pending events.
        std::shared_ptr<VpePreviewWindow> keep = *it;
        list.erase(it);
        QMetaObject::invokeMethod(
            qApp, [keep] {}, Qt::QueuedConnection);
    }
}

const std::vector<std::shared_ptr<VpePreviewWindow>>& VpePreviewWindow::openWindows() {
    return openList();
}

// The hand-over

void registerPrintingClasses() {
    ui::registerControlClasses();
    static bool done = false;
    if (done) return;
    done = true;
    gui::registerWindowClass<VpePreviewWindow>();
}

void installPreviewHandler(std::function<gui::Window*()> owner) {
    // Registration comes first because the handler creates the window by class name.
    registerPrintingClasses();
    print::setVpePrintHandler([owner](std::shared_ptr<print::VpeDoc> doc, bool showPreview) {
        if (!doc) return false;
        // Without a provider the window the user works in owns the preview.
        // A modal dialog that runs now is that window, also before it is the active one.
        QWidget* active = QApplication::activeModalWidget();
        if (!active) active = QApplication::activeWindow();
        // The active window counts only when no provider was given; a provider that returns null
        // leaves the preview without an owner.
        gui::Window* o = owner ? owner() : gui::windowOf(active);
        if (!showPreview) return printDocument(o, *doc);
        Value ownerValue = o ? Value(o->shared_from_this()) : Value();
        const Value args[] = {ownerValue, Value(false)};
        auto w = std::dynamic_pointer_cast<VpePreviewWindow>(
            core::ClassRegistry::instance().create(Symbol("VPEPREVIEW"), args));
        if (!w) return false;
        openList().push_back(w);
        // The hooks in the engine's order.
        Value host = w->preview();
        auto* control =
            host.isObject() ? dynamic_cast<VpeControl*>(host.asObject().get()) : nullptr;
        // Without a PREVIEW control the view is created with no parent and stands by itself.
        print::VpePreview* view = control ? control->makeView() : new print::VpePreview;
        view->setDocument(doc);
        w->setVpePreviewHandle(view);
        w->setVpeDoc(doc);
        w->setVpeDocHandle(Value(static_cast<double>(doc->handle())));
        w->setEmail(Value(doc->email));
        w->setSendZipped(Value(doc->sendZipped));
        w->show();
        return true;
    });
}

}  // namespace kb::printing
