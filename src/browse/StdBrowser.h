#pragma once
// The list window of one table: the records in the program's grid (control 105), a quick
// search field, the order combo, the filter button and the record buttons (print or select,
// edit, add, copy, delete, close). Entity list windows derive from it and add their columns.
//
// Two modes, fixed at creation: browse mode (the first button reads "Drucken" and opens the
// list print dialog, DATAPRINTERCONFIGDIALOG by name) and select mode (it reads "Auswählen" and
// hands the record to the caller: <NAME>SELECT on the caller window, else the caller control's
// SELECTRECORD). Any list not in select mode reads "Drucken".
//
// Editors are found by name at run time: the server's name less a leading "DB", then "EDIT",
// "ADD" or "DUPLICATE"; each is created with (owner, NIL, server, browser) while the list is
// hidden, and shows the list again when it closes (the list is its caller).
//
// Orders: the dictionary's orders in the combo, F7 / F8 cycle them, scopes found at creation
// survive an order change, typing into the search field or the grid seeks softly. The combo
// always shows the order the server uses: restoring a saved order selects its entry, a saved
// order that vanished puts the server on entry 1, and CHANGEORDER switches the server as the
// combo's selection does.
//
// The filter (FILTERBUTTON, F3): the dialog STDBROWSERFILTERDIALOG with the preset filters and
// the filter texts used last in this kind of list (per-user INI, section = class name), a
// data::FilterBlock on the server.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browse/QbBrowser.h"
#include "platform/dbserver/DbServer.h"
#include "platform/grid/GridOwner.h"
#include "ui/controls/EnhancedSLE.h"
#include "ui/framework/GeneralDataWindow.h"

namespace kb::data {
class FilterBlock;
}

namespace kb::browse {

// One user's rights on one table class. Letters (any case, any order): S all, V view, M modify,
// A add, D delete; none of them: denied.
class ClsAcl : public core::Object {
    KB_OBJECT(ClsAcl)
  public:
    ClsAcl(const core::Value& server, const std::string& rights);
    explicit ClsAcl(core::Args args);
    core::Symbol symServer;
    bool lView = false;
    bool lModify = false;
    bool lAdd = false;
    bool lDelete = false;
    bool lDenied = true;
};

// An order entry: description, order name, optional search block (typed text -> seek value).
struct OrderEntry {
    std::string description;
    std::string order;
    core::Value searchBlock;
};

// The lines of a column file (".BRW"): CR removed, split at LF, trailing blanks removed. A file
// that cannot be read as one (a link, a FIFO, longer than such a file can be) has one empty
// line, as a missing one.
std::vector<std::string> columnFileLines(const std::string& path);

class StdBrowser : public ui::GeneralDataWindow, public grid::GridOwner {
    KB_OBJECT(StdBrowser)
  public:
    // caller: a window or a control (a lookup edit); select: a logic, or NIL for browse mode.
    StdBrowser(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server,
               core::Value caller = {}, core::Value select = {},
               const core::Symbol& templateName = core::Symbol("_STDBROWSER"));
    ~StdBrowser() override;

    // --- record operations
    virtual void selectRecord();
    virtual void editRecord();
    virtual void addRecord();
    void duplicateRecord();
    // False when the lock fails or the pre-delete method answers FALSE (the record stays).
    virtual bool deleteRecord(const core::Value& ask = {});
    bool setReadOnly();
    void closeButton();
    bool close() override;
    void endWindow() override;
    void show(int showState = gui::SHOW_NORMAL) override;
    void hide() override;
    void resizeWindow(std::optional<gui::Dimension> area = std::nullopt) override;
    // Reads the rows again and stands on a record: the one it stood on, else the one after it
    // in the order, else the last; from behind the last record (nothing current) the first.
    void refresh();
    void refreshData();
    void fullRefresh();
    void receiveBroadcastMessage(const core::Value& table);
    int suspendBrowserNotification();
    int resetBrowserNotification();
    void setFocusToBrowser();
    void lineUp();
    void lineDown();
    void pageUp();
    void pageDown();
    void goTopRecord();
    void goBottomRecord();
    grid::GridColumnPtr addColumn(const std::string& caption, const core::Value& field,
                                  grid::ColumnKind kind = grid::ColumnKind::Field, int width = 0,
                                  int alignment = grid::kAlignDefault);
    void addFilter(const std::string& expression, const std::string& name);
    const std::vector<std::pair<std::string, std::string>>& getFilter() const { return presets_; }
    bool used() const { return server_ && server_->used(); }
    bool isSelectEnabled() const { return select_; }
    bool isReadOnly() const { return readOnly_; }
    // The name the editors and the select method are named after.
    const std::string& tableName() const { return name_; }
    const core::Symbol& editClass() const { return editClass_; }
    const core::Symbol& addClass() const { return addClass_; }
    const core::Symbol& copyClass() const { return copyClass_; }
    void setPreDeleteMethod(const core::Symbol& m) { preDelete_ = m; }

    // --- orders and quick search
    void setupSearchOrders(const core::Value& leaveOut = {});
    void setKeyArray(std::vector<OrderEntry> orders);
    const std::vector<OrderEntry>& keyArray() const { return orders_; }
    int currentOrderPosition() const { return orderPos_; }
    void setOrder(const std::string& order, bool stay = true);
    void changeOrder(const std::string& order);
    void keyChange();
    void orderDown();
    void orderUp();
    int addSearchExpression(const std::string& order, const core::Value& block);
    bool recordSeek();
    // Typing in the grid feeds the search field.
    bool browserKeyUp(int vk, const std::string& text = {}, bool alt = false);
    bool cellDoubleClickRecord();
    virtual void saveSettings(const core::Value& force = {});
    virtual void restoreSettings(const core::Value& restoreOrder = {});
    std::string searchText() const;
    // Enter in the search field: false (a beep) when the text is not the start of the key.
    bool searchEnterAccepted();

    // --- filter
    void filterButton();
    void setFilter(const std::string& text, bool allFields);
    void clearFilter();
    const std::string& filterText() const { return filterText_; }
    bool filterSet() const { return filterSet_; }
    bool allFields() const { return allFields_; }

    // --- columns from the field list and the column file
    // Binds the server (the list's own when none is given), sets up its orders, adds one column
    // per field of the list (all fields in record order when it is empty; a name that is no
    // field gives no column) with the dictionary's caption and picture, then seeks seekValue
    // (with seek) and restores the widths only, else restores widths and order.
    StdBrowser& setupBrowser(std::shared_ptr<dbserver::DbServer> server = nullptr,
                             const std::vector<std::string>& fields = {}, bool seek = false,
                             const core::Value& seekValue = {});
    // The columns of the table's column file "<table>.BRW" (beside the DBF file), one a line
    // "[L|R|C]caption=expression", then an empty final column of width 1. The expressions see
    // the table's fields and, as Server:NAME, the server's fields; a line that does not compile
    // or reads anything else gives one message naming it and no column. False (and no change)
    // without a table path ending in ".DBF" or without the file.
    bool setupFromFile(std::shared_ptr<dbserver::DbServer> server = nullptr);
    // Adds the colour condition to the grid column at that position; true also when there is
    // no such column.
    bool setColumnColorCondition(int column, grid::ColorCondition condition);
    struct FileColumn {
        std::string caption;
        std::string expression;
        core::BlockPtr block;
    };
    const std::vector<FileColumn>& fileColumns() const { return fileColumns_; }

    // --- rights
    bool setAcl(const core::Value& acl);
    const std::shared_ptr<ClsAcl>& acl() const { return acl_; }

    QbBrowser* browser() const;
    const std::shared_ptr<dbserver::DbServer>& dbServer() const { return server_; }
    // The INI section of this list: its class name.
    std::string section() const;

    // GridOwner
    void cellDoubleClick(const grid::GridCellEvent& event) override;

  protected:
    // True when the list stands on a record; else it says so (the table has none to show).
    bool standsOnRecord();
    void completeCreation() override;
    void controlValueChanged(gui::Control& c) override;
    void editFocusChange(gui::Control& c, bool gotFocus) override;
    void resized(gui::ResizeEvent& e) override;
    // The close box: the same steps as close().
    bool queryClose() override;
    // "Satz löschen": the yes/no question with the stop icon; true on Yes.
    bool confirmDelete();
    // The rows read again when the table changed since the list last read them (another
    // workstation's write included), then the delayed focus to the search field when there are
    // orders, else to the grid.
    void activated() override;

    // State that entity lists use.
    int orderPos_ = 0;
    std::vector<OrderEntry> orders_;
    bool select_ = false;
    std::shared_ptr<dbserver::DbServer> server_;
    core::Symbol editClass_, addClass_, copyClass_;
    core::Symbol preDelete_;
    bool suppressSeek_ = false;
    bool closing_ = false;
    core::Value scopeTop_, scopeBottom_;
    std::shared_ptr<data::FilterBlock> filter_;
    std::string filterText_;
    bool allFields_ = true;
    bool filterSet_ = false;
    std::vector<std::pair<std::string, std::string>> presets_;
    bool readOnly_ = false;
    std::shared_ptr<ClsAcl> acl_;
    bool clearFilterSwitch_ = false;
    std::vector<FileColumn> fileColumns_;
    // Asks the owner to tell the other lists that the table changed.
    void broadcastChange();

  private:
    // The controls' tool tips.
    void setDescriptions();
    // What every close does first: the caller edit's INLOOKUP off, the settings saved, the
    // filter released.
    void closeSteps();
    void openEditor(const core::Symbol& cls);
    bool rightsRefuse(bool allowed);
    void setSearchText(const std::string& text);
    // The server's order, with the scopes found at creation when keepScopes.
    void switchOrder(const std::string& order, bool keepScopes);

    // The rows read again when the table's file changed since the last read, unless the record
    // holds edits not saved.
    void refreshWhenChanged();

    int gridSuspension_ = 0;
    // The table's change stamp when the list last read its rows.
    std::string readStamp_;
    core::Value selectArg_;
    std::string name_;
};

// A column's value for SETUPBROWSER: the field at a position, formatted by a picture when one
// is given.
class GridColumnBlock : public core::Object {
    KB_OBJECT(GridColumnBlock)
  public:
    explicit GridColumnBlock(int field, std::string picture = {})
        : field_(field), picture_(std::move(picture)) {}
    core::Value eval(dbserver::DbServer& server) const;
    int field() const { return field_; }
    const std::string& picture() const { return picture_; }

  private:
    int field_;
    std::string picture_;
};

// The search field: Enter on a text that is not the beginning of the current key beeps and
// keeps the focus; otherwise Enter moves on as in every edit.
class StdBrowserSearchSle : public ui::EnhancedSLE {
    KB_OBJECT(StdBrowserSearchSle)
  public:
    using ui::EnhancedSLE::EnhancedSLE;

  protected:
    bool keyDown(gui::KeyEvent& e) override;
};

// The read-only list: every record operation only beeps.
class StdBrowserReadOnly : public StdBrowser {
    KB_OBJECT(StdBrowserReadOnly)
  public:
    using StdBrowser::StdBrowser;

  protected:
    void completeCreation() override;
};

// Lower-cases a filter text unless it is an expression in braces (or a preset entry holding
// one): begins with "{", ends with "}" or "}]", or contains "[{".
std::string filterTextCase(const std::string& text);
// The history after choosing text: the first entry equal to it (upper-cased, trimmed) removed,
// the text put first.
std::vector<std::string> filterHistoryWith(std::vector<std::string> list, const std::string& text);
// A preset entry's expression ("name [expr]" -> "expr"); other texts unchanged.
std::string presetExpression(const std::string& text);

// Registers the library's window and control classes for creation by name.
void registerBrowseClasses();

}  // namespace kb::browse
