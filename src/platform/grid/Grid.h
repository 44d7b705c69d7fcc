#pragma once
// The data grid: a table view bound to a table server. It never reads the whole table: it
// holds only the rows that fit into its viewport, read by moving the server around its current
// record with the server's notifications suspended, and places its own vertical scroll bar
// from the key position and key count of the controlling order (record number and record
// count in natural order). So a grid on a million records opens, pages and jumps to the end
// as fast as on ten. Dragging the thumb skips to the key position from the nearest of the first,
// the current and the last record.
//
// The grid's current row is the server's current record: moving the cursor moves the server
// (which may refuse through its intent-to-move notification), and the server's own moves, made
// by anyone, move the cursor. The grid is a client of the server (dbserver::BindableServer) and
// follows its notifications: field change, close, completion, the moves (record change, go
// top, go bottom), delete, append and file change. A move onto a row on the screen
// only moves the cursor; otherwise the rows are read again around the current record, which
// stays on the same screen row (a stable position, even when an indexed field moved it
// elsewhere in the order). That reading waits for the event loop: it walks the server, and the
// code that caused the notification may still ask the server for found(), bof() or eof().
//
// In-cell editing: for an editable cell the owner's cellEdit() is asked with mode 1 before the
// editor is created (it may create its own, see editCreate), mode 3 before the typed value is
// taken (false refuses it) and mode 7 after the value went into the server's record buffer.
// The owner may commit then and set kEditFlagCommitted; otherwise the grid locks the record,
// commits and unlocks it itself, so a grid without an owner still writes its edits.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QWidget>

#include "platform/dbserver/DbServer.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridComboEdit.h"
#include "platform/grid/GridOwner.h"
#include "platform/gui/Events.h"

class QTableView;
class QScrollBar;
class QKeyEvent;

namespace kb::grid {

class Grid;
class GridModel;
class GridDelegate;

// Where a grid keeps its settings (an INI section): the caller adapts its INI file to it.
class GridSettingsStore {
  public:
    virtual ~GridSettingsStore() = default;
    virtual int getInt(const std::string& section, const std::string& key, int def) = 0;
    virtual void writeInt(const std::string& section, const std::string& key, int value) = 0;
    virtual std::string getString(const std::string& section, const std::string& key,
                                  const std::string& def) = 0;
    virtual void writeString(const std::string& section, const std::string& key,
                             const std::string& value) = 0;
};

// The paper colour of grids created afterwards (rows alternate between the neutral colour and
// the paper colour); nullopt switches it off.
void setBrowserPaperBackground(std::optional<QColor> colour);
std::optional<QColor> browserPaperBackground();

class Grid : public QWidget {
  public:
    enum class CurrentMode { Row, Cell };
    enum class FieldChangeMode { Stable };

    explicit Grid(QWidget* parent = nullptr, GridOwner* owner = nullptr);
    ~Grid() override;

    void setOwner(GridOwner* owner) { owner_ = owner; }
    GridOwner* owner() const { return owner_; }

    // Binds an open server: without a column list one column per field; an empty list gives
    // no columns; a list holds field names or symbols. False (and nothing bound) when the
    // server is missing or closed.
    bool use(std::shared_ptr<dbserver::DbServer> server,
             std::optional<std::vector<core::Value>> columns = std::nullopt);
    const std::shared_ptr<dbserver::DbServer>& server() const { return server_; }

    // --- columns (indexes 1-based among the open columns)
    void addColumn(GridColumnPtr column);
    // Shows a column that was added (appends it to the open columns).
    bool openColumn(const GridColumnPtr& column);
    bool closeColumn(const GridColumnPtr& column);
    // Adds and opens a column on a field (or, with kind Access, on a server property);
    // width 0 gives memos 300 pixels and other fields the automatic width.
    GridColumnPtr addSimpleColumn(const core::Value& field, const std::string& caption,
                                  ColumnKind kind = ColumnKind::Field, int width = 0,
                                  int alignment = kAlignDefault);
    int columnCount() const { return static_cast<int>(open_.size()); }
    GridColumnPtr getColumn(int n) const;
    GridColumnPtr getColumn(const core::Symbol& fieldSym) const;
    const std::vector<GridColumnPtr>& columns() const { return columns_; }  // every added one
    int currentColumn() const { return currentColumn_; }
    void setCurrentColumn(int n);
    // The width of the caption and the visible cells of a column; autoWidthColumn applies it.
    int calculateWidth(int n) const;
    void autoWidthColumn(int n);
    void autoSize();
    // Applies the columns' widths after they were changed directly.
    void recalculate() { applyColumnLayout(); }

    // --- navigation
    bool skip(int64_t rows);
    bool pageDown();
    bool pageUp();
    bool goTop();
    bool goBottom();
    // Reads the visible rows again around the server's current record.
    void refresh();
    // Deletes the current record through the server, then stands on the next record (the
    // previous one at the end).
    bool deleteRecord();

    // Nested: while any suspension is in force server notifications are only noted; the last
    // resume reads the rows again when one arrived.
    void suspendNotification() { ++suspended_; }
    void resetNotification();

    // --- state of the viewport
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int currentRow() const { return cursor_ + 1; }  // 1-based, 0 when none
    uint32_t rowRecNo(int row) const;               // 1-based
    QString cellText(int row, int column) const;    // 1-based both
    // Rows that fit into the viewport.
    int pageSize() const;

    // --- settings
    void setEditable(bool on) { editable_ = on; }
    bool editable() const { return editable_; }
    void setViewLogicAsCheckBox(bool on);
    bool viewLogicAsCheckBox() const { return checkBoxes_; }
    void setWordBreakInMemo(bool on);
    void setRowHeightVariable(bool on);
    void setFieldChangeMode(FieldChangeMode mode) { fieldChangeMode_ = mode; }
    void setCurrentMode(CurrentMode mode);
    void setGridLines(bool on);
    // Grid lines go on below the last row down to the bottom of the grid.
    void setGridInEmptyArea(bool on);
    // The selection keeps its active colours while the grid has no focus.
    void setInactiveSelection(bool on);
    void setGridFont(const QFont& font);
    // Data rows take these brushes in turn; empty: the view's own background.
    void setRowBackgrounds(std::vector<QBrush> brushes);
    const std::vector<QBrush>& rowBackgrounds() const { return backgrounds_; }

    // Column widths (key: the caption) of every open column but the last, which fills the
    // rest, and the columns' order under "ColumnOrder" (captions separated by ";").
    void saveSettings(GridSettingsStore& store, const std::string& section) const;
    void restoreSettings(GridSettingsStore& store, const std::string& section);

    // Creates a cell editor by class name: "BCOMBOEDIT" a combo box (GridComboEdit), "BMEMOEDIT"
    // a multi-line edit, anything else a single-line edit.
    QWidget* editCreate(GridColumn& column, int row, uint32_t recNo, const std::string& className,
                        QWidget* parent);

    // Keys as Windows virtual-key numbers: the owner's keyDown / keyUp first, then the grid's
    // navigation (arrows, Page Up/Down, Home/End, with Ctrl to the first or last record) and
    // the space key on a check box. True consumes the key.
    bool keyDown(const gui::KeyEvent& k);
    bool keyUp(const gui::KeyEvent& k);
    // On a window the grid's control (GridControl) passes the keys along the window's key
    // chain; a grid alone takes them from its view itself.
    void setControlled(bool on) { controlled_ = on; }

    QTableView* view() const { return view_; }
    QScrollBar* verticalBar() const { return vbar_; }

    // For the server client.
    bool serverNotify(int kind, const core::Value& description);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class GridModel;
    friend class GridDelegate;
    struct Cell {
        core::Value value;
        QString text;
        QColor foreground;
        QColor background;
    };
    struct Row {
        uint32_t recNo = 0;
        std::vector<Cell> cells;
    };

    void readRow(Row& row);
    // Reads the viewport's rows with the server's current record on screen row wantRow
    // (0-based, kept where the table allows).
    void fillAround(int wantRow);
    void applyRows(std::vector<Row> rows, int cursor);
    // Reading the rows again after a notification waits for the event loop: the walk moves the
    // server, and the caller that caused the notification still reads its found() and bof().
    void scheduleFill(int wantRow);
    void updateScrollBar();
    void syncView();
    void applyColumnLayout();
    void onViewCurrentChanged(int row, int column);
    void onScrollAction(int action);
    void onThumbReleased();
    bool moveServer(const std::function<bool()>& move);
    GridCellEvent cellEvent(int row, int column) const;
    bool writeCell(int row, int column, const core::Value& value, const QString& text);
    core::Value valueFromText(const GridColumn& column, const QString& text) const;
    bool isCheckBox(int column) const;
    bool isMemo(int column) const;

    GridOwner* owner_ = nullptr;
    std::shared_ptr<dbserver::DbServer> server_;
    std::shared_ptr<dbserver::ServerClient> client_;
    std::vector<GridColumnPtr> columns_;
    std::vector<GridColumnPtr> open_;
    std::vector<Row> rows_;
    int cursor_ = -1;
    int currentColumn_ = 1;
    int suspended_ = 0;
    bool missed_ = false;     // a notification arrived while suspended
    int64_t keyCount_ = -1;   // of the controlling order; -1: to be counted
    int64_t keyPos_ = 0;      // the scroll bar's key position (1-based), 0: unknown
    int64_t keyPosHint_ = 0;  // the key position a move of the grid's own arrived at
    int building_ = 0;        // columns are being set up: no reading yet
    bool fillPending_ = false;
    bool editorOpen_ = false;
    int pendingRow_ = 0;
    int ownMove_ = 0;          // the grid moves the server itself
    bool editing_ = false;     // an in-cell edit writes into the server
    bool syncing_ = false;     // the view's cursor is set by the grid
    bool controlled_ = false;  // a GridControl passes the keys
    bool editable_ = false;
    bool checkBoxes_ = false;
    bool wordBreak_ = false;
    bool rowHeightVariable_ = false;
    FieldChangeMode fieldChangeMode_ = FieldChangeMode::Stable;
    std::vector<QBrush> backgrounds_;
    QTableView* view_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    GridModel* model_ = nullptr;
    GridDelegate* delegate_ = nullptr;
};

}  // namespace kb::grid
