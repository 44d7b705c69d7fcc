#include "platform/gui/ShellWindow.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>
#include <QTimer>

#include "platform/core/Services.h"
#include "platform/gui/Menu.h"
#include "platform/gui/StatusBar.h"

namespace kb::gui {

KB_DEFINE_CLASS(ShellWindow, Window)

ShellWindow::ShellWindow(Window* owner)
    : Window(owner), childTracker_(std::make_unique<QObject>()) {}

ShellWindow::~ShellWindow() {
    destroying_ = true;
    // Children go first: their frames live in the MDI area.
    releaseAdopted();
}

void ShellWindow::createWidgets() {
    auto* main = new QMainWindow();
    mdi_ = new QMdiArea(main);
    main->setCentralWidget(mdi_);
    main->resize(1024, 700);
    // A child learns here that it came to the front or left it; the activation of the main
    // window does not count for its children (see Window::handleEvent).
    QObject::connect(mdi_, &QMdiArea::subWindowActivated, main, [this](QMdiSubWindow* sub) {
        Window* w = sub ? windowOf(sub) : nullptr;
        if (w == this) w = nullptr;
        if (w) {
            std::erase(frontOrder_, w);
            frontOrder_.push_back(w);
        }
        Window* before = std::exchange(frontChild_, w);
        if (before && before != w) before->deactivated();
        showMenuOf(w && w->menu() ? w : this);
        if (w) w->activated();
    });
    setFrame(main, mdi_);
    // The session ends (log-out, shut-down): the shell may refuse as its queryClose says.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, main, [this](QSessionManager& m) {
        if (!queryClose()) m.cancel();
    });
}

QMainWindow* ShellWindow::mainWindow() const {
    return static_cast<QMainWindow*>(widget());
}

QMdiSubWindow* ShellWindow::embedChild(Window& child, QWidget* content) {
    create();
    if (!mdi_) return nullptr;
    auto* sub = new QMdiSubWindow();
    sub->setWidget(content);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    mdi_->addSubWindow(sub);
    children_.push_back(&child);
    // The sub-window may outlive the shell object (the MDI area goes later): the connection's
    // context goes with the shell object.
    // The menu bar may still show the actions of the child's own menu, which go with it: when
    // no child is active any more, the shell's own menu comes back (the area does not always
    // announce that no sub-window is active).
    QObject::connect(sub, &QObject::destroyed, childTracker_.get(), [this, w = &child] {
        std::erase(children_, w);
        std::erase(frontOrder_, w);
        if (frontChild_ == w) frontChild_ = nullptr;
        if (!destroying_ && mdi_ && !mdi_->activeSubWindow()) showMenuOf(this);
    });
    return sub;
}

std::vector<Window*> ShellWindow::childWindows() const {
    std::vector<Window*> r;
    for (Window* w : children_)
        if (w->widget()) r.push_back(w);
    return r;
}

Window* ShellWindow::activeChild() const {
    QMdiSubWindow* sub = mdi_ ? mdi_->activeSubWindow() : nullptr;
    return sub ? windowOf(sub) : nullptr;
}

void ShellWindow::activateChild(Window* w) {
    if (auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->widget()) : nullptr)
        mdi_->setActiveSubWindow(sub);
}

void ShellWindow::bringNextChildToFront() {
    if (destroying_ || !mdi_) return;
    // A modal box in front keeps the keys; the choice is made when it is gone, so the window
    // in front before the box (see FocusReturn) comes back first.
    if (QApplication::activeModalWidget()) {
        if (!frontPending_)
            QTimer::singleShot(50, childTracker_.get(), [this] {
                frontPending_ = false;
                bringNextChildToFront();
            });
        frontPending_ = true;
        return;
    }
    if (QMdiSubWindow* active = mdi_->activeSubWindow(); active && active->isVisible()) return;
    // The child that was in front before the one that left: the most recently active one that
    // is still shown (a list put aside for its editor is not), else the topmost shown.
    for (auto it = frontOrder_.rbegin(); it != frontOrder_.rend(); ++it)
        if (auto* sub = qobject_cast<QMdiSubWindow*>((*it)->widget()); sub && sub->isVisible()) {
            mdi_->setActiveSubWindow(sub);
            return;
        }
    const QList<QMdiSubWindow*> stacked = mdi_->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it)
        if ((*it)->isVisible()) {
            mdi_->setActiveSubWindow(*it);
            return;
        }
}

void ShellWindow::arrangeChildren(int style) {
    if (!mdi_) return;
    if (style == 1)
        mdi_->cascadeSubWindows();
    else if (style == 2)
        mdi_->tileSubWindows();
    else {
        // Minimised children line up along the bottom of the area.
        int x = 0;
        for (QMdiSubWindow* sub : mdi_->subWindowList())
            if (sub->isMinimized()) {
                sub->move(x, mdi_->viewport()->height() - sub->height());
                x += sub->width();
            }
    }
}

void ShellWindow::setMenu(std::shared_ptr<Menu> menu) {
    Window::setMenu(std::move(menu));
    create();
    showFrontMenu();
}

void ShellWindow::childMenuChanged(Window&) {
    // A child that lost its menu (closing) gives the bar back to the shell's own menu.
    if (mdi_ && widget()) showFrontMenu();
}

void ShellWindow::showFrontMenu() {
    Window* active = activeChild();
    showMenuOf(active && active->menu() ? active : this);
}

void ShellWindow::showMenuOf(Window* w) {
    QMenuBar* bar = mainWindow()->menuBar();
    bar->clear();
    Menu* m = w ? w->menu() : nullptr;
    if (!m) return;
    for (const Menu::Item& item : m->items()) {
        if (item.action) bar->addAction(item.action);
        if (item.sub && item.sub.get() == m->windowListPopup()) {
            QMenu* popup = item.sub->qmenu();
            popup->disconnect(mainWindow());
            QObject::connect(popup, &QMenu::aboutToShow, mainWindow(), [this, popup] {
                for (QAction* a : popup->actions())
                    if (a->property("kbWindowList").toBool()) delete a;
                int n = 0;
                for (Window* child : childWindows()) {
                    if (child->isHidden()) continue;  // closed or hidden children are not listed
                    QAction* a = popup->addAction(QString::number(++n) + " " +
                                                  QString::fromStdString(child->caption()));
                    a->setProperty("kbWindowList", true);
                    a->setCheckable(true);
                    a->setChecked(child == activeChild());
                    QObject::connect(a, &QAction::triggered, mainWindow(),
                                     [this, child] { activateChild(child); });
                }
            });
        }
    }
}

void ShellWindow::enableStatusBar(bool on) {
    create();
    if (on && !status_) {
        status_ = std::make_shared<StatusBar>();
        mainWindow()->setStatusBar(status_->qbar());
    }
    if (status_ && status_->qbar()) status_->qbar()->setVisible(on);
}

void ShellWindow::setToolBar(std::shared_ptr<ToolBar> bar) {
    create();
    toolBar_ = std::move(bar);
    if (toolBar_) {
        toolBar_->setOwnerWindow(this);
        mainWindow()->addToolBar(toolBar_->qbar());
    }
}

}  // namespace kb::gui
