#pragma once
// What a grid tells its owner: the in-cell edit protocol, cell clicks and selections, keys and
// vertical scrolling, each with the cell or the grid it concerns.

#include <cstdint>

#include <QString>
#include <QWidget>

namespace kb::grid {

class Grid;
class GridColumn;

// Vertical scroll event types.
enum class ScrollType { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom };

// Edit modes of the in-cell edit protocol.
enum EditMode : int { kEditBeforeCreate = 1, kEditBeforeAccept = 3, kEditAfterPut = 7 };
// Edit flag bit the owner sets in mode 7 when it committed the record itself.
inline constexpr int kEditFlagCommitted = 1;

struct GridCellEvent {
    Grid* grid = nullptr;
    GridColumn* column = nullptr;
    int columnIndex = 0;  // 1-based among the open columns
    int row = 0;          // 1-based row of the viewport
    uint32_t recNo = 0;
};

struct GridEditEvent : GridCellEvent {
    int editMode = kEditBeforeCreate;
    // Mode 1: the owner may set its own editor here (the grid takes it over).
    QWidget* control = nullptr;
    QWidget* editorParent = nullptr;
    // Mode 3: the text the user typed.
    QString textValue;
    // Mode 7: set kEditFlagCommitted after committing.
    int editFlags = 0;
};

// What a grid tells its owner. Every method has a default, so an owner overrides what it
// needs; key and scroll handlers return true to consume the event.
class GridOwner {
  public:
    virtual ~GridOwner() = default;
    // False refuses: no editor (mode 1), the value is not taken (mode 3).
    virtual bool cellEdit(GridEditEvent& event) {
        (void)event;
        return true;
    }
    virtual void cellDoubleClick(const GridCellEvent& event) { (void)event; }
    virtual void cellSelect(const GridCellEvent& event) { (void)event; }
    // Windows virtual-key numbers.
    virtual bool keyDown(Grid& grid, int vk, Qt::KeyboardModifiers mods) {
        (void)grid, (void)vk, (void)mods;
        return false;
    }
    virtual bool keyUp(Grid& grid, int vk, Qt::KeyboardModifiers mods) {
        (void)grid, (void)vk, (void)mods;
        return false;
    }
    // thumbPosition: the scroll bar position for Thumb (0-based key position).
    virtual bool verticalScroll(Grid& grid, ScrollType type, int thumbPosition) {
        (void)grid, (void)type, (void)thumbPosition;
        return false;
    }
};

}  // namespace kb::grid
