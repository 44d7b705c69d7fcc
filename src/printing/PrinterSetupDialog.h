#pragma once
// PRINTERSETUPDIALOG2, the printer setup: one row per installed printer (full device entry,
// type, lines per page), the details of one row opened for change with Ändern or a double
// click, and the program's default printer. The rows are a working copy: WIN.INI and the
// per-user INI change only at the final OK of the browse state.

#include <string>
#include <utility>
#include <vector>

#include "printing/PrinterList.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::ui {
class EnhListView;
}

namespace kb::printing {

// _PRINTERSETUPDIALOG2: the form (template _PRINTERSETUPDIALOG2).
class PrinterSetupDialogForm : public ui::GeneralDialogWindow {
    KB_OBJECT(PrinterSetupDialogForm)
  public:
    enum Id {
        kDrucker = 100,
        kDruckerTyp = 102,
        kSchacht = 104,
        kZeilenSeite = 106,
        kZeilenSeiteQuer = 108,
        kStandardDrucker = 110,
        kOk = 111,
        kModify = 112,
        kCancel = 113
    };
    explicit PrinterSetupDialogForm(gui::Window* owner);
    ui::EnhListView* listView() const;

  protected:
    void postInit() override;
};

class PrinterSetupDialog : public PrinterSetupDialogForm {
    KB_OBJECT(PrinterSetupDialog)
  public:
    struct Row {
        std::string entry;
        PrinterSettings settings;
    };

    explicit PrinterSetupDialog(core::Args args);
    explicit PrinterSetupDialog(gui::Window* owner);

    void okButton();
    void cancelButton() override;
    void modifyButton();
    void fillDrucker();
    void fillSchacht(const std::string& fullEntry, int bin);
    bool enableDetails();
    bool disableDetails();
    void endDialog(int result) override;
    // The list view's owner calls with the item concerned (NIL when none).
    void listViewItemChanged(const core::Value& item);
    void listViewMouseButtonDown(const core::Value& item);
    void listViewMouseButtonDoubleClick(const core::Value& item);

    const std::vector<Row>& rows() const { return rows_; }
    bool editing() const { return editing_; }
    int currentRow() const { return current_; }
    const std::string& standardPrinter() const { return standard_; }

  protected:
    void completeCreation() override;

  private:
    // Makes the row of an item object current; false when it names none.
    bool takeRowOf(const core::Value& item);
    void showRow(const Row& r);

    std::vector<Row> rows_;
    bool editing_ = false;
    int current_ = 0;
    std::string standard_;
    std::vector<std::pair<std::string, int>> bins_;
};

// Registers the print front-end's dialogs by name.
void registerPrinterDialogClasses();

}  // namespace kb::printing
