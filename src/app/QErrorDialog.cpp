/*
 * Shows a failed operation's message and details with four buttons and hands the user's choice
 * back to the error handler. installErrorDialog hooks in showErrorDialog, which builds a
 * QErrorDialog and shows it. The form class supplies the controls and standard captions, and the
 * derived class then lays the request's own values over them. The ignore, retry and cancel
 * handlers record the choice in model_ before ending the dialog, and showErrorDialog reads it from
 * there.
 */
#include "app/QErrorDialog.h"

#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

#include "app/ErrorPrinter.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "resources/Resources.h"

namespace kb::app {

// A button finds its handler by method name, so a handler that is added or renamed must be changed
// in this KB_METHOD list too.
KB_DEFINE_CLASS_NAMED(QErrorDialogForm, "_QERRORDIALOG", gui::DialogWindow)
KB_DEFINE_CLASS(QErrorDialog, QErrorDialogForm, KB_METHOD(QErrorDialog, ignoreButton),
                KB_METHOD(QErrorDialog, retryButton), KB_METHOD(QErrorDialog, cancelButton),
                KB_METHOD(QErrorDialog, printButton), KB_METHOD(QErrorDialog, choice))

namespace {

const core::Symbol kTemplateName("_QERRORDIALOG");

// Looks the template up again after registering, so the dialog works even when it is opened before
// installErrorDialog has run. The fallback is static because the function returns a reference.
const gui::DialogTemplate& errorDialogTemplate() {
    auto& registry = gui::TemplateRegistry::instance();
    if (!registry.find(kTemplateName)) resources::registerDialogTemplates();
    if (const gui::DialogTemplate* t = registry.find(kTemplateName)) return *t;
    // Only a build without the template gets here; the dialog then still asks, without layout.
    static const gui::DialogTemplate empty = [] {
        gui::DialogTemplate t;
        t.name = kTemplateName;
        return t;
    }();
    return empty;
}

// The message with every line that is wider than the message control shortened in its middle,
// so that both the start of a path and the file name at its end stay readable.
std::string fittedMessage(const std::string& text, QWidget* label) {
    // Without a laid-out control there is no width to fit to, so the text stays whole.
    if (!label || label->width() <= 0) return text;
    const QFontMetrics metrics(label->font());
    // Leaves a margin of two average characters: a control 400 wide with an average of 7 allows
    // lines up to 386.
    const int width = label->width() - 2 * metrics.averageCharWidth();
    // Only CR LF pairs separate lines here, and the same pair joins them again; a lone line feed
    // stays inside its line and is measured with it.
    QStringList lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
    for (QString& l : lines)
        if (metrics.horizontalAdvance(l) > width) l = metrics.elidedText(l, Qt::ElideMiddle, width);
    return lines.join(QStringLiteral("\r\n")).toStdString();
}

// Null when no window is active or the active object is not a gui::Window; the dialog is then
// built with a null owner.
gui::Window* activeWindow() {
    return dynamic_cast<gui::Window*>(core::services().activeWindow().get());
}

}  // namespace

// ---- QErrorDialogForm ----

QErrorDialogForm::QErrorDialogForm(gui::Window* owner)
    : gui::DialogWindow(owner, errorDialogTemplate(), true) {}

gui::FixedText* QErrorDialogForm::errorMessageControl() const {
    return controlAs<gui::FixedText>(kErrorMessage);
}
gui::MultiLineEdit* QErrorDialogForm::errorDetailControl() const {
    return controlAs<gui::MultiLineEdit>(kErrorDetail);
}
gui::PushButton* QErrorDialogForm::cancelButtonControl() const {
    return controlAs<gui::PushButton>(kCancelButton);
}
gui::PushButton* QErrorDialogForm::ignoreButtonControl() const {
    return controlAs<gui::PushButton>(kIgnoreButton);
}
gui::PushButton* QErrorDialogForm::retryButtonControl() const {
    return controlAs<gui::PushButton>(kRetryButton);
}
gui::PushButton* QErrorDialogForm::printButtonControl() const {
    return controlAs<gui::PushButton>(kPrintButton);
}

// Each control is tested before use because the fallback template has none.
void QErrorDialogForm::postInit() {
    gui::DialogWindow::postInit();
    setCaption(appstate::ErrorDialogModel::templateCaption());
    if (auto* c = errorMessageControl())
        c->setCaption(core::resString(5080, "Der folgende Fehler ist aufgetreten:"));
    if (auto* c = cancelButtonControl()) c->setCaption(core::resString(5029, "Abbrechen"));
    if (auto* c = ignoreButtonControl()) c->setCaption(appstate::ErrorDialogModel::ignoreCaption());
    if (auto* c = retryButtonControl()) c->setCaption(appstate::ErrorDialogModel::retryCaption());
    if (auto* c = printButtonControl()) c->setCaption(appstate::ErrorDialogModel::printCaption());
}

// ---- QErrorDialog ----

QErrorDialog::QErrorDialog(gui::Window* owner, appstate::ErrorDialogModel model)
    : QErrorDialogForm(owner), model_(std::move(model)) {}

QErrorDialog::QErrorDialog(const appstate::ErrorDialogRequest& request)
    : QErrorDialog(activeWindow(), appstate::ErrorDialogModel(request)) {}

// The form's postInit must run first: it sets the general window, message and cancel captions,
// which the model's values replace here. The other way round, the standard texts would overwrite
// the request's.
void QErrorDialog::postInit() {
    QErrorDialogForm::postInit();
    setCaption(model_.windowCaption());
    if (auto* c = errorMessageControl())
        c->setCaption(fittedMessage(model_.messageText(), c->widget()));
    if (auto* c = errorDetailControl()) c->setTextValue(model_.detailText());
    // Buttons are only ever disabled here, never enabled, so they rely on starting out enabled.
    if (auto* c = ignoreButtonControl(); c && !model_.ignoreEnabled()) c->disable();
    if (auto* c = retryButtonControl(); c && !model_.retryEnabled()) c->disable();
    if (auto* c = cancelButtonControl()) c->setCaption(model_.cancelCaption());
    // Enter presses the default button, Esc the cancel button (the window's escape).
    setDefaultButton(appstate::ErrorDialogModel::kDefaultControlId);
    if (gui::Control* c = control(appstate::ErrorDialogModel::kFocusControlId)) c->setFocus();
}

// The model must take the choice before endDialog, which is passed the value read back from it.
// Retry and cancel follow the same order.
void QErrorDialog::ignoreButton() {
    model_.ignore();
    endDialog(model_.choice());
}

void QErrorDialog::retryButton() {
    model_.retry();
    endDialog(model_.choice());
}

void QErrorDialog::cancelButton() {
    model_.cancel();
    endDialog(model_.choice());
}

// Builds a new print job for each click and passes the model's full message, not the shortened
// text on screen. No choice is recorded and endDialog is not called.
void QErrorDialog::printButton() {
    ErrorPrinter printer(model_.windowCaption(), model_.messageText(), model_.details(),
                         printDevice_);
    if (printer.isValid()) printer.start();
}

// ---- the handler's dialog ----

int showErrorDialog(const appstate::ErrorDialogRequest& request) {
    // show() returns once the modal dialog has ended. The choice is copied out before destroy() so
    // that nothing is read from a dialog already taken down.
    auto dialog = gui::makeWindow<QErrorDialog>(request);
    dialog->show();
    const int choice = dialog->choice();
    dialog->destroy();
    return choice;
}

// Registers the templates before setting the hook, so that an error arriving straight afterwards
// finds the dialog's layout.
void installErrorDialog() {
    if (!gui::TemplateRegistry::instance().find(kTemplateName))
        resources::registerDialogTemplates();
    appstate::setErrorDialogHook(showErrorDialog);
}

}  // namespace kb::app
