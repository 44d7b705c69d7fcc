/*
 * Wraps a Qt status bar and a Qt tool bar as objects of the class system. Tool bar actions carry
 * their command's name as data, which enableItem() searches, and a click goes through trigger() to
 * the owner window, so setOwnerWindow() has to come before clicks have an effect.
 */
#include "platform/gui/StatusBar.h"

#include <QAction>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include "platform/gui/Window.h"

namespace kb::gui {

KB_DEFINE_CLASS(StatusBar, core::Object)
KB_DEFINE_CLASS(ToolBar, core::Object)

StatusBar::StatusBar() : bar_(new QStatusBar()) {}
StatusBar::~StatusBar() {
    // A bar with a Qt parent is deleted by that parent; the QPointer turns null if that happened
    // first.
    if (bar_ && !bar_->parent()) delete bar_.data();
}
void StatusBar::setMessage(const std::string& text) {
    bar_->showMessage(QString::fromStdString(text));
}
void StatusBar::clearMessage() {
    bar_->clearMessage();
}
std::string StatusBar::message() const {
    return bar_->currentMessage().toStdString();
}
QStatusBar* StatusBar::qbar() const {
    return bar_;
}

ToolBar::ToolBar() : bar_(new QToolBar()) {}
ToolBar::~ToolBar() {
    if (bar_ && !bar_->parent()) delete bar_.data();
}

void ToolBar::appendItem(const core::Symbol& command, const std::string& caption,
                         const std::string& toolTip) {
    QAction* a = bar_->addAction(QString::fromStdString(caption));
    a->setData(QString::fromStdString(command.name()));
    a->setToolTip(QString::fromStdString(toolTip.empty() ? caption : toolTip));
    QObject::connect(a, &QAction::triggered, bar_, [this, command] { trigger(command); });
}

void ToolBar::appendSeparator() {
    bar_->addSeparator();
}

void ToolBar::enableItem(const core::Symbol& command, bool on) {
    // Several buttons may carry the same command; all of them are switched.
    for (QAction* a : bar_->actions())
        if (a->data().toString().toStdString() == command.name()) a->setEnabled(on);
}

bool ToolBar::trigger(const core::Symbol& command) {
    if (!owner_) return false;
    return owner_->dispatchCommand(command);
}

}  // namespace kb::gui
