#pragma once
// "Listen-Definition": the list of a list window's table. The user moves fields from the
// available ones to the chosen ones (their order is the column order), types a heading, and
// prints the list (portrait or landscape, with a key range and a page limit) or exports it as
// comma-separated text, as a SYLK sheet opened at once, or as an HTML page (saved, or opened at
// once). The dialog works on the owner's server as it stands (order and filter) and leaves it
// on the record it stood on; the owner's grid does not follow the server while it is open.
//
// Printing takes the engine's list printer VPEDATAPRINTER (with VPEDATAPRINTERCOLUMN) when
// that class is registered, else the program's own DATAPRINTER (with DATAPRINTERCOLUMN), both
// by name and both with the landscape flag.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "browse/ListExport.h"
#include "platform/dbserver/DbServer.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::browse {

class DataPrinterConfigDialog : public ui::GeneralDialogWindow {
    KB_OBJECT(DataPrinterConfigDialog)
  public:
    // (owner window, table server)
    explicit DataPrinterConfigDialog(core::Args args);
    DataPrinterConfigDialog(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server);

    // An entry: caption, field name.
    using Entry = std::pair<std::string, std::string>;
    const std::vector<Entry>& available() const { return available_; }
    const std::vector<Entry>& chosen() const { return chosen_; }

    void selectButton();
    void deselectButton();
    void selectFeld();
    void deselectFeld();
    void checkAlleWerte();
    core::Value createSelectedFieldArray();
    // The comma-separated file, or with spreadsheet the SYLK sheet opened at once.
    bool createDelimitedFile(const std::string& file, bool spreadsheet);
    void exportButton();
    void excelButton();
    void exportHtml(bool show);
    void showHtml() { exportHtml(true); }
    void printButton(bool landscape);
    void printButtonQuer() { printButton(true); }
    void saveSettings() {}
    void okButton() { endDialog(1); }
    void cancelButton() override { endDialog(2); }
    // Lets the owner's grid follow its server again, then ends the dialog.
    void endDialog(int result) override;
    bool close() override;

    // The heading as typed, and trimmed at the end.
    std::string heading() const;

  protected:
    void completeCreation() override;
    // A click in a list moves its entry; one on "ohne Einschränkung" runs CHECKALLEWERTE.
    void controlValueChanged(gui::Control& c) override;

  private:
    std::vector<ListColumn> columns() const;
    void fillLists(int freeCurrent, int chosenCurrent);
    void enableOutputs(bool on);
    void resumeOwner();
    std::shared_ptr<dbserver::DbServer> server_;
    std::vector<Entry> available_;
    std::vector<Entry> chosen_;
    std::string tableName_;
    bool filling_ = false;
    bool ownerSuspended_ = false;
};

}  // namespace kb::browse
