#pragma once
// The error dialog through which the default error handler asks the user what a failing
// operation does next, and its installation as the handler's dialog.
//
// QErrorDialogForm ("_QERRORDIALOG") is the dialog built from the template of that name:
// the message (100), the detail lines (101) and the buttons CANCELBUTTON (102), IGNOREBUTTON
// (103), RETRYBUTTON (104) and PRINTBUTTON (105), with the captions of the string table.
// QErrorDialog fills it from an ErrorDialogRequest through ErrorDialogModel (which decides the
// button states and captions) and answers CHOICE: 1 ignore, 2 retry, 3 abort, 0 when the dialog
// was closed from its title bar or system menu. A button calls the dialog's method of its name.

#include "appstate/ErrorSys.h"
#include "platform/gui/DialogWindow.h"
#include "platform/print/Printer.h"

namespace kb::gui {
class FixedText;
class MultiLineEdit;
class PushButton;
}  // namespace kb::gui

namespace kb::app {

class QErrorDialogForm : public gui::DialogWindow {
    KB_OBJECT(QErrorDialogForm)
  public:
    // The template comes from the compiled-in resources (registered on first use).
    explicit QErrorDialogForm(gui::Window* owner);

    enum ControlId {
        kErrorMessage = 100,
        kErrorDetail = 101,
        kCancelButton = 102,
        kIgnoreButton = 103,
        kRetryButton = 104,
        kPrintButton = 105
    };
    gui::FixedText* errorMessageControl() const;
    gui::MultiLineEdit* errorDetailControl() const;
    gui::PushButton* cancelButtonControl() const;
    gui::PushButton* ignoreButtonControl() const;
    gui::PushButton* retryButtonControl() const;
    gui::PushButton* printButtonControl() const;

  protected:
    // The captions of the current string table.
    void postInit() override;
};

class QErrorDialog : public QErrorDialogForm {
    KB_OBJECT(QErrorDialog)
  public:
    QErrorDialog(gui::Window* owner, appstate::ErrorDialogModel model);
    // The owner is the window that is active at that moment.
    explicit QErrorDialog(const appstate::ErrorDialogRequest& request);

    const appstate::ErrorDialogModel& model() const { return model_; }
    int choice() const { return model_.choice(); }

    // The buttons.
    void ignoreButton();
    void retryButton();
    void cancelButton();
    // Prints the report on the print device (the default printer unless set); the dialog stays
    // open. Nothing happens when no printer is available.
    void printButton();
    void setPrintDevice(print::PrintingDevice device) { printDevice_ = std::move(device); }
    const print::PrintingDevice& printDevice() const { return printDevice_; }

  protected:
    void postInit() override;

  private:
    appstate::ErrorDialogModel model_;
    print::PrintingDevice printDevice_;
};

// Builds the dialog for a request, shows it modally (through the GUI layer's modal hook) and
// answers its choice.
int showErrorDialog(const appstate::ErrorDialogRequest& request);

// Makes the default error handler ask through the error dialog whenever a window of the program
// is active; registers the compiled-in dialog templates when that has not happened yet.
void installErrorDialog();

}  // namespace kb::app
