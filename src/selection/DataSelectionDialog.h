#pragma once
// DATASELECTIONDIALOG, the window of the data selection: the fields offered and chosen (in
// column order), the heading, the criteria (ticked rows are switched on), the order, and the
// outputs, layouts and settings dialogs. It holds no selection logic: every output and layout
// goes to its model (DataSelection), after SAVESELECTIONS has taken the ticks, the order and the
// heading over.
//
// Enabled states follow the two counts: "-->" while a field is offered; "<--", the four outputs
// but "Anzeige", and "Layout speichern..." while a field is chosen. "Layout laden..." is always
// enabled (otherwise no layout could be loaded once the last field was given back), and a
// loaded layout sets the states from the counts like taking and giving back do.
//
// "Anzeige in E&xcel" writes a new file created exclusively in the private temporary folder
// (a name nobody can guess or plant beforehand), left in place; the SYLK writer opens it.

#include <memory>
#include <string>
#include <vector>

#include "selection/DataSelection.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::gui {
class ListBox;
}
namespace kb::ui {
class EnhListView;
}

namespace kb::selection {

// _DATASELECTIONDIALOG: the form (template _DATASELECTIONDIALOG), resizable with KRITERIEN
// following the window size.
class DataSelectionDialogForm : public ui::ResizeDialogWindow {
    KB_OBJECT(DataSelectionDialogForm)
  public:
    enum Id {
        kFelderBox = 100,
        kScAlle,
        kAlle,
        kScWahl,
        kWahl,
        kSelect,
        kDeselect,
        kUp,
        kDown,
        kScTitel,
        kTitel,
        kKriterien,
        kModify,
        kScSortierung,
        kSortierung,
        kExport,
        kPrint,
        kView,
        kExcel,
        kEtiketten,
        kSaveLayout,
        kOpenLayout,
        kSummen,
        kOptionen,
        kSpaltenBreite,
        kCancel
    };
    explicit DataSelectionDialogForm(gui::Window* owner);
    gui::ListBox* alle() const;
    gui::ListBox* wahl() const;
    ui::EnhListView* kriterien() const;

  protected:
    void postInit() override;
};

class DataSelectionDialog : public DataSelectionDialogForm {
    KB_OBJECT(DataSelectionDialog)
  public:
    // (owner, server, [heading], [computed fields], [names not offered])
    explicit DataSelectionDialog(core::Args args);

    void setCaptionText(const core::Value& text);
    size_t addKriterium(core::Args args);
    // Entries {description, order name}.
    void setOrders(const core::Value& orders);
    void setup();
    void cleanup();
    const DataSelectionPtr& selection() const { return oSelection; }
    SelectKriterium* getKriterium(const core::Symbol& field) const;

    void selectFeld();
    void deselectFeld();
    void upButton();
    void downButton();
    void saveSelections();
    // The criterion of the row (1-based); false when nothing was changed.
    bool modifyKriterium(int row);
    void modifyButton();
    void listBoxClick(const core::Value& control);
    void listViewMouseButtonDoubleClick(const core::Value& listView, const core::Value& item);

    void exportButton();
    void printButton();
    void viewButton();
    void excelButton();
    void etikettenButton();
    void saveLayout();
    void openLayout();
    void summenButton();
    void optionenButton();
    void spaltenBreiteButton();

    // Labels: the five line expressions; enables "Etiketten".
    void setEtikettenFelder(const core::Value& fields);

    const std::vector<FieldEntry>& available() const { return aAvailable; }
    const std::string& baseCaption() const { return cBaseCaption; }

  protected:
    void completeCreation() override;

  private:
    void fillLists();
    void layoutCaption();
    void setButtonStates();
    // A dialog created by name with this dialog first in its arguments.
    core::ObjectPtr subDialog(const char* cls, const std::vector<core::Value>& args) const;
    // Shows it modally and centred; its result (0 without a dialog).
    static int runSubDialog(const core::ObjectPtr& d);

    core::Value serverArg_, headingArg_, virtualsArg_, excludedArg_;
    DataSelectionPtr oSelection;
    std::vector<FieldEntry> aAvailable;
    std::string cBaseCaption;
};

// The heading of a table without one: each word of its own name in proper case ("POS" gives
// "Pos").
std::string defaultHeading(const std::string& tableName);

// Registers every window of the data selection by name.
void registerSelectionClasses();

}  // namespace kb::selection
