#pragma once
// The frame of the plan window's grid pages: one kind of plan row in a grid over the page and
// "Anlegen", an extra button and "Löschen" below it (template "_POSPAGE3"). A member page
// describes itself as data (PosGridMember: its row table, columns, read-only columns, extra
// button, delete wait text and cell editors) and adds its own operations; the frame does the
// rest:
//
// - Set-up: bound to the plan window's POS server; F12 to the plan window's OK; a row server
//   of the member's table (or one the member hands in) in order "BaustNr", related to the plan
//   by Str(BAUSTNR, 10), so the grid shows exactly the plan's rows in position order and
//   follows the plan's record (also the number a new plan's first save gives it); the columns,
//   the read-only ones, the widths of the per-user INI section named after the class.
// - Layout (RESIZEWINDOW): the grid over the page with margins of 3 and a strip for the
//   buttons, which stand 5 pixels above the bottom edge: two centred 10 pixels apart, or three
//   half a button width apart when the extra button is shown.
// - DELETERECORD: asks, then deletes the current row under its lock in the wait box; the row
//   servers with positions close the gap.
// - The grid's in-cell edits (CELLEDIT): before the editor of a drop-down column is made
//   (mode 1) the member's cell editor is used; after a value went into the row (mode 7) the row
//   is committed under its lock, a position edit in the renumbering wait box.
// - CLOSE stores the widths (never those of the last column) and closes the row server.
//
// A row that another workstation holds is neither deleted nor written: the page says 5178
// "Kann Satz nicht sperren!" and the row is read again.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridComboEdit.h"
#include "platform/grid/GridOwner.h"
#include "ui/framework/GeneralDataWindow.h"

namespace kb::browse {
class QbBrowser;
}
namespace kb::data {
class BufferServer;
class Pos;
}  // namespace kb::data

namespace kb::plan {

struct PosGridColumn {
    int stringId;
    const char* caption;
    const char* field;
    int width = 0;  // pixels; 0: the grid's default (memos 300)
    // A table field, or a read-only property of the row server (Access).
    grid::ColumnKind kind = grid::ColumnKind::Field;
};

// A drop-down column: the class of its editor and the page method its drop-down calls.
struct PosGridCellEditor {
    const char* field;
    const char* editorClass;
    const char* pageMethod;
};

struct PosGridMember {
    // The form's template and its grid's id; a form without the buttons (no ADDRECORD) gives
    // the grid the whole page.
    const char* form = "_POSPAGE3";
    int gridId = 102;
    // The row table's server class, created by name with no arguments (shared, read-write);
    // a member whose row server is shared hands it in through rowServer instead.
    const char* rowTable = "";
    std::function<std::shared_ptr<data::BufferServer>()> rowServer;
    std::vector<PosGridColumn> columns;
    std::vector<const char*> readOnly;
    // The columns whose lines set the row's height.
    std::vector<const char*> heightVariable;
    // The extra button's caption (string id and default); 0: the button is hidden and the
    // page has the two-button layout.
    int extraStringId = 0;
    const char* extraText = "";
    // The row name of the delete wait text ("Löschen" + " " + it); 0: no wait box.
    int deleteStringId = 0;
    const char* deleteText = "";
    std::vector<PosGridCellEditor> cellEditors;
    bool rowHeightVariable = true;
    // CLOSE closes the row server (a shared one may stay open for its other page).
    bool closesRowServer = true;
    // The text columns a double click edits: in the row dialog of that class when the row
    // dialogs are switched on, else in the text dialog (PosRowTexts.h).
    std::vector<std::string> textFields;
    const char* rowDialog = "";
};

// The drop-down cell editor of the plan pages: opening its list runs the combo editor's own
// handling, then the page's search method; the cell then shows what the row holds now, so that
// closing the editor writes nothing else into the row.
class PosPageCombo : public grid::GridComboEdit {
  public:
    using Search = std::function<void(PosPageCombo&)>;
    PosPageCombo(QWidget* parent, const PosGridCellEditor& editor, Search search,
                 std::shared_ptr<data::BufferServer> rows);
    void onChoiceOpen() override;
    // The list opens only when the search left entries in it.
    void showPopup() override;
    const std::string& editorClass() const { return editorClass_; }

  private:
    std::string editorClass_;
    std::string field_;
    Search search_;
    std::weak_ptr<data::BufferServer> rows_;
};

class PosPage3Form : public ui::GeneralDataWindow, public grid::GridOwner {
    KB_OBJECT(PosPage3Form)
  public:
    static constexpr int kDelete = 100, kAdd = 101, kExtra = 103;

    PosPage3Form(gui::Window* owner, PosGridMember member);
    ~PosPage3Form() override;

    browse::QbBrowser* browser() const;
    // The grid's row server (null until set up, and after CLOSE).
    const std::shared_ptr<data::BufferServer>& rowServer() const { return rows_; }
    // The plan window's POS server.
    data::BufferServer* planServer() const;
    gui::Window* planWindow() const { return owner(); }
    double planNumber() const;
    std::string planLanguage() const;
    const PosGridMember& member() const { return member_; }
    bool threeButtons() const { return member_.extraStringId != 0; }
    // The INI section of the column widths: the page's class name.
    std::string settingsSection() const;

    virtual void addRecord() {}
    virtual void zusatzButton() {}
    virtual void deleteRecord();
    // The delete question of the current row: "Diesen Eintrag löschen?" unless the member
    // page names the row.
    virtual std::string deleteQuestion();
    bool performValidations() override { return true; }
    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override;
    bool close() override;
    bool cellEdit(grid::GridEditEvent& event) override;
    // CELLDOUBLECLICK: the member's text fields; the event is not used. Always true.
    virtual bool cellDoubleClickByName(const core::Value& event = {});
    void cellDoubleClick(const grid::GridCellEvent& event) override;

  protected:
    void completeCreation() override;
    // What the drop-down of a cell editor runs: the page method of the member's table, by
    // name; a page whose method takes the editor replaces it.
    virtual void openCellChoice(const PosGridCellEditor& editor, PosPageCombo& combo);
    void focusGrid();
    // A row at the next position, filled by fillFromCatalogue, then committed.
    void appendAndFill();
    // fillFromCatalogue into the current row, committed under its lock; true when filled.
    bool fillCurrentRow();
    // The member's catalogue choice into the current row of the row server (not committed),
    // with the "Anlegen" button focused and the hourglass on the plan window; true when filled.
    virtual bool fillFromCatalogue(data::Pos& plan, data::BufferServer& rows,
                                   const std::string& spr) {
        (void)plan, (void)rows, (void)spr;
        return false;
    }
    // Appends a row of the plan at the position after its highest one (a second server of the
    // row table finds it), the row server's notifications suspended until the row is
    // committed (commitAppendedRow). False when the plan has no number or no row server.
    bool appendAtNextPosition();

  private:
    bool chooseIntoRow();
    void setUpRows();
    void setUpColumns();
    PosGridMember member_;
    std::shared_ptr<data::BufferServer> rows_;
    bool closed_ = false;
};

}  // namespace kb::plan
