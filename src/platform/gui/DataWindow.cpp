#include "platform/gui/DataWindow.h"

#include <functional>
#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QStyle>

#include "platform/core/Services.h"
#include "platform/gui/ChoicePlacement.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogWidget.h"
#include "platform/gui/ModalHook.h"
#include "platform/gui/ShellWindow.h"

namespace kb::gui {

KB_DEFINE_CLASS(DataWindow, Window, KB_METHOD(DataWindow, cancel))

namespace {
DataWindow::Placement choosePlacement(Window* owner, DataWindow::Placement p) {
    if (p != DataWindow::Placement::Automatic) return p;
    if (owner && owner->isInstanceOf("SHELLWINDOW")) return DataWindow::Placement::Child;
    return DataWindow::Placement::Dialog;
}
bool isEdit(const Control& c) {
    return c.isInstanceOf("SINGLELINEEDIT") || c.isInstanceOf("MULTILINEEDIT");
}
using dbserver::BindableServer;
}  // namespace

DataWindow::DataWindow(Window* owner, std::shared_ptr<BindableServer> server, Placement placement)
    : Window(owner),
      server_(std::move(server)),
      client_(std::make_shared<dbserver::ServerClient>(
          [this](int kind, const core::Value& description) { return notify(kind, description); })),
      placement_(choosePlacement(owner, placement)) {
    setEscKeyClose(placement_ == Placement::Dialog || placement_ == Placement::ModelessDialog);
}

DataWindow::DataWindow(Window* owner, const core::Symbol& templateName,
                       std::shared_ptr<BindableServer> server, Placement placement)
    : DataWindow(owner, std::move(server), placement) {
    useTemplate(templateName);
}

DataWindow::DataWindow(Window* owner, const DialogTemplate& t,
                       std::shared_ptr<BindableServer> server, Placement placement)
    : DataWindow(owner, std::move(server), placement) {
    setTemplate(t);
}

namespace {
// Runs its action after each resize of the widget it watches.
class ResizeWatcher : public QObject {
  public:
    ResizeWatcher(QWidget* watched, std::function<void()> action)
        : QObject(watched), action_(std::move(action)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) action_();
        return false;
    }

  private:
    std::function<void()> action_;
};
}  // namespace

DataWindow::~DataWindow() {
    client_->detach();
    // The window lets go of the server; it does not close it.
    if (server_) server_->unregisterClient(client_, false);
}

void DataWindow::createWidgets() {
    if (hostWidget() && placement_ != Placement::Page) placement_ = Placement::Page;
    switch (placement_) {
        case Placement::Page: {
            auto* page = new QWidget(hostWidget());
            setFrame(page, page);
            return;
        }
        case Placement::Child: {
            auto* surface = new QWidget();
            scroll_ = new QScrollArea();
            scroll_->setWidget(surface);
            scroll_->setWidgetResizable(false);
            scroll_->setFrameShape(QFrame::NoFrame);
            // The frame around the form is no stop of the Tab key: the keys belong to the form.
            scroll_->setFocusPolicy(Qt::NoFocus);
            // Found through the canvas, which forgets its window when the window goes.
            new ResizeWatcher(scroll_, [surface] {
                auto* w = dynamic_cast<DataWindow*>(windowOf(surface));
                if (w && w->surface() == surface) w->fitCanvas();
            });
            auto* shell = dynamic_cast<ShellWindow*>(owner());
            QMdiSubWindow* sub = shell ? shell->embedChild(*this, scroll_) : nullptr;
            if (!sub) {
                setFrame(scroll_, surface);
                formSize_ = surface->size();
                return;
            }
            setFrame(sub, surface);
            formSize_ = surface->size();
            // The sub-window's frame and title bar around the form; the sizes of a widget not
            // yet shown say nothing about them.
            const int border =
                sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
            const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
            sub->resize(surface->size() + QSize(2 * border, title + border) + QSize(4, 4));
            return;
        }
        case Placement::Dialog:
        case Placement::ModelessDialog:
        case Placement::Automatic: {
            QWidget* parent = owner() && owner()->widget() ? owner()->widget()->window() : nullptr;
            auto* d = new detail::DialogWidget(parent);
            d->setModal(placement_ == Placement::Dialog);
            QObject::connect(d, &QDialog::finished, d, [this](int r) {
                if (running_) result_ = r;
            });
            setFrame(d, d);
            return;
        }
    }
}

void DataWindow::fitCanvas() {
    QWidget* canvas = surface();
    if (!scroll_ || !canvas) return;
    const QSize want = scroll_->size().expandedTo(formSize_);
    const QSize old = canvas->size();
    if (want == old) return;
    canvas->resize(want);
    ResizeEvent e{{old.width(), old.height()}, {want.width(), want.height()}};
    resized(e);
}

void DataWindow::buildControls() {
    Window::buildControls();
    groupRadioButtons(*this);
}

void DataWindow::completeCreation() {
    if (server_) {
        server_->registerClient(client_);
        linkControls();
        refreshControls();
    }
}

void DataWindow::unbind() {
    if (server_) server_->unregisterClient(client_, false);
    for (const auto& c : controls()) c->linkField({});
    server_.reset();
}

bool DataWindow::use(std::shared_ptr<BindableServer> server) {
    unbind();
    server_ = std::move(server);
    if (!server_) return true;
    if (created()) {
        server_->registerClient(client_);
        linkControls();
        refreshControls();
    }
    return true;
}

void DataWindow::linkControls() {
    for (const auto& c : controls()) {
        if (c->nameSym().empty() || !server_->fieldPos(core::Value(c->nameSym()))) continue;
        c->linkField(c->nameSym());
        if (auto* e = dynamic_cast<SingleLineEdit*>(c.get())) {
            dbserver::FieldInfo f = server_->fieldInfo(core::Value(c->nameSym()));
            e->setFieldType(f.type, f.length, f.decimals);
            if (!f.picture.empty()) e->setPicture(f.picture);
        }
        if (c->hyperLabel().description.empty()) {
            dbserver::FieldInfo f = server_->fieldInfo(core::Value(c->nameSym()));
            HyperLabel h = c->hyperLabel();
            h.caption = f.caption;
            h.description = f.description;
            c->setHyperLabel(h);
        }
    }
}

void DataWindow::refreshControls() {
    if (!server_) return;
    for (const auto& c : controls())
        if (!c->fieldSym().empty()) c->showValue(server_->fieldGet(core::Value(c->fieldSym())));
    recordChanged_ = false;
}

void DataWindow::refreshField(const core::Symbol& field) {
    if (!server_) return;
    for (const auto& c : controls())
        if (c->fieldSym() == field) c->showValue(server_->fieldGet(core::Value(field)));
}

bool DataWindow::writeControl(Control& c) {
    if (!server_ || c.fieldSym().empty()) return true;
    core::Value v = c.value();
    // Input the field's type cannot hold is refused, not stored changed or dropped.
    std::string diagnostic = c.inputError();
    if (diagnostic.empty()) diagnostic = server_->fieldValidate(core::Value(c.fieldSym()), v);
    if (!diagnostic.empty()) {
        lastDiagnostic_ = diagnostic;
        refused_ = &c;
        refusedText_ = c.textValue();
        validationFailed(c, diagnostic);
        return false;
    }
    lastDiagnostic_.clear();
    // Another control's value taken leaves a refused entry as refused.
    if (refused_ == &c) refused_ = nullptr;
    // A starting value that reaches its field (the focus passed through its edit) is no entry.
    DataWindow& holder = startHolder();
    const bool starting =
        holder.startEdits_ && *holder.startEdits_ == server_->editCount() && !c.changedSinceStart();
    writing_ = true;
    bool ok = !server_->fieldPut(core::Value(c.fieldSym()), v).isNil();
    writing_ = false;
    if (ok) {
        if (starting) holder.startEdits_ = server_->editCount();
        if (refusalControl_ == &c) withdrawRefusal();
        c.markShown();
        recordChanged_ = true;
    }
    return ok;
}

void DataWindow::showRefusal(const Control& c, const std::string& text) {
    statusMessage(text);
    refusalControl_ = &c;
    refusalText_ = text;
}

void DataWindow::withdrawRefusal() {
    // Only the window's own text goes: a later message of another window stays.
    if (!refusalText_.empty() && statusText() == refusalText_) statusMessage({});
    refusalControl_ = nullptr;
    refusalText_.clear();
}

void DataWindow::validationFailed(Control& c, const std::string& diagnostic) {
    showRefusal(c, diagnostic);
    core::BoxRequest r;
    r.owner = shared_from_this();
    r.caption = caption();
    r.text = diagnostic;
    r.icon = core::BoxIcon::Stop;
    r.beep = true;
    core::services().messageBox(r);
    setFocusDelayed(&c);
}

Control* DataWindow::refusedControl() const {
    for (const auto& c : controls())
        if (c.get() == refused_ && c->modified() && c->textValue() == refusedText_) return c.get();
    return nullptr;
}

bool DataWindow::updateCurrent() {
    Control* c = currentControl();
    if (!c || !c->modified()) return true;
    // The text that was refused as the focus left it (a save moves the focus before it hands
    // over the edit) stays refused without its message again, until the control is back in use.
    if (c == refused_ && c->textValue() == refusedText_) return false;
    return writeControl(*c);
}

Control* DataWindow::handOverEdits() {
    for (const auto& c : controls()) {
        if (c->fieldSym().empty() || !c->modified()) continue;
        if (c.get() == refused_ && c->textValue() == refusedText_) continue;
        if (!writeControl(*c) && refused_ == c.get()) break;
    }
    if (Control* refused = refusedControl()) return refused;
    // A box that a refusal opens may change the window's list of pages: the list is copied.
    const std::vector<Window*> owned = ownedWindows();
    for (Window* w : owned) {
        // A page stands in a slot of the window's tab control.
        auto* page = dynamic_cast<DataWindow*>(w);
        if (!page || page->destroyed() || !page->hostWidget()) continue;
        if (Control* refused = page->handOverEdits()) return refused;
    }
    return nullptr;
}

bool DataWindow::performValidations() {
    if (!server_) return true;
    for (const auto& c : controls()) {
        if (c->fieldSym().empty()) continue;
        if (c->modified()) {
            if (!writeControl(*c)) return false;
            continue;
        }
        const core::Value field(c->fieldSym());
        std::string diagnostic = server_->fieldValidate(field, server_->fieldGet(field));
        if (!diagnostic.empty()) {
            lastDiagnostic_ = diagnostic;
            validationFailed(*c, diagnostic);
            return false;
        }
    }
    return true;
}

bool DataWindow::commit() {
    if (!server_ || !performValidations()) return false;
    if (!server_->commit()) return false;
    recordChanged_ = false;
    withdrawRefusal();
    return true;
}

void DataWindow::controlFocusChanged(Control& c, bool gotFocus) {
    Window::controlFocusChanged(c, gotFocus);
    if (gotFocus && refused_ == &c) refused_ = nullptr;
    if (!gotFocus && c.modified() && isEdit(c) && focusStaysToWrite(c)) writeControl(c);
}

bool DataWindow::focusStaysToWrite(const Control& c) const {
    // The edit is handed over when the focus moves on within the window. A box, a dialog or
    // another window that takes the focus is no leaving (the focus comes back, and a refusal
    // would stand beside that box), nor is a move to the window's Abbrechen, which drops the
    // entry.
    if (c.focusLeftWindow()) return false;
    const QWidget* now = QApplication::focusWidget();
    if (!now || !c.widget()) return true;
    // The window a widget stands in: its MDI sub-window, else its top-level window.
    auto frameOf = [](const QWidget* w) {
        while (w && !w->isWindow() && !qobject_cast<const QMdiSubWindow*>(w)) w = w->parentWidget();
        return w;
    };
    if (frameOf(now) != frameOf(c.widget())) return false;
    const Control* target = Control::of(now);
    return !target || target->nameSym() != core::Symbol("CANCELBUTTON");
}

void DataWindow::controlValueChanged(Control& c) {
    // An edit with the focus hands its value over when the focus leaves it, as typing does;
    // a value put into any other control (a choice, a key or a button on the user's behalf)
    // reaches the field at once.
    if (c.fieldSym().empty()) return;
    if (isEdit(c) && (!c.assigning() || c.hasFocus())) return;
    writeControl(c);
}

bool DataWindow::notify(int kind, const core::Value& description) {
    // A window whose widgets are gone (a page of a closed window that something still holds)
    // has nothing to show: it only lets go of a closing server.
    if (!widget()) {
        if (kind == BindableServer::kClose) unbind();
        return true;
    }
    switch (kind) {
        case BindableServer::kFieldChange:
            if (!writing_ && description.isSymbol())
                refreshField(description.asSymbol());
            else if (!writing_ && description.isString())
                refreshField(core::Symbol(description.asString()));
            return true;
        case BindableServer::kClose:
            unbind();
            return true;
        case BindableServer::kIntentToMove:
            return updateCurrent();
        case BindableServer::kCompletion:
        case BindableServer::kRecordChange:
        case BindableServer::kGoBottom:
        case BindableServer::kGoTop:
        case BindableServer::kDelete:
        case BindableServer::kAppend:
        case BindableServer::kFileChange:
            refreshControls();
            return true;
        default:
            return true;
    }
}

const DataWindow& DataWindow::startHolder() const {
    const DataWindow* w = this;
    while (w->placement_ == Placement::Page)
        if (const auto* o = dynamic_cast<const DataWindow*>(w->owner()))
            w = o;
        else
            break;
    return *w;
}

DataWindow& DataWindow::startHolder() {
    return const_cast<DataWindow&>(std::as_const(*this).startHolder());
}

void DataWindow::markStartState() {
    if (startMarked_) return;
    startMarked_ = true;
    if (server_ && &startHolder() == this) startEdits_ = server_->editCount();
    for (const auto& c : controls()) c->markStartState();
    for (Window* w : ownedWindows())
        if (auto* page = dynamic_cast<DataWindow*>(w);
            page && page->placement_ == Placement::Page && !page->destroyed())
            page->markStartState();
}

bool DataWindow::editedSinceShown() const {
    const DataWindow& holder = startHolder();
    if (!holder.startEdits_ || !server_) return true;
    return server_->editCount() != *holder.startEdits_;
}

void DataWindow::show(int showState) {
    create();
    if (!widget()) return;
    if (placement_ != Placement::Dialog) {
        Window::show(showState);
        markStartState();
        return;
    }
    if (showState == SHOW_CENTERED) center();
    ChoiceAnchor::place(*widget());
    markStartState();
    result_ = 0;
    running_ = true;
    focusOnShow(beginShow());
    int r = runModal(*static_cast<QDialog*>(widget()), this, className().name());
    running_ = false;
    if (r != 0 && result_ == 0) result_ = r;
    widget()->hide();
}

void DataWindow::endDialog(int result) {
    result_ = result;
    if (!widget()) return;
    if (auto* d = dynamic_cast<QDialog*>(widget()); d && running_)
        d->done(result);
    else if (placement_ == Placement::Child || placement_ == Placement::Page) {
        Window::endWindow();
        // A child of the shell that ends leaves the shell's list of children, as one that
        // closes does: the shell shows its start panel again when none is left.
        // The drop waits for the pending events, so that the window it returns to is back
        // first.
        if (placement_ == Placement::Child && owner() && owner()->respondsTo("DELETECHILDWINDOW"))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self = weak_from_this(), shell = owner()->weak_from_this()] {
                    const auto s = shell.lock();
                    const auto w = self.lock();
                    if (s && w) s->send("DELETECHILDWINDOW", {core::Value(w)});
                },
                Qt::QueuedConnection);
        return;
    } else
        widget()->hide();
    result_ = result;
    closed();
}

void DataWindow::cancel() {
    for (const auto& c : controls()) c->setModified(false);
    refreshControls();
    endWindow();
}

void DataWindow::enableHorizontalScroll(bool on) {
    if (scroll_)
        scroll_->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
void DataWindow::enableVerticalScroll(bool on) {
    if (scroll_)
        scroll_->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

}  // namespace kb::gui
