#pragma once
// EASYSTARTDIALOG, the quick-start panel: a modeless popup without title bar or border, with
// large bold command buttons in a grid and, when switched on, a one-column to-do list under
// them. Each button carries a command symbol; a click sends it through the owner chain as a
// menu command goes (the panel has no method of those names, so they reach the owner's).
// Created with (owner, optional array of entries, optional to-do array or logical); ADDBUTTON
// takes (caption, symbol), (caption: its upper case is the command), {caption, symbol} or a
// hyper label, and answers the number of entries. The grid is built once, at the first SHOW,
// from the entries present then. Esc does nothing.
//
// Cases the grid settles: one entry with the to-do list gives one column with the button
// 2W + 2 wide; an ADDBUTTON argument of no known form adds nothing and answers the count;
// UPDATETODOS without a built list does nothing.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Symbol.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::ui {

class EnhListView;

struct EasyStartEntry {
    std::string caption;
    core::Symbol command;
    friend bool operator==(const EasyStartEntry&, const EasyStartEntry&) = default;
};

// The command of a placeholder button: nothing has that name, so it does nothing.
inline const char* const kPlaceboCommand = "PLACEBO";

// The grid for the entries (at most 19 are taken) with or without the to-do list, for buttons
// of w x h pixels: the entries with their placeholders, the columns and rows, the window size,
// each button's rectangle (left and top from the window's top-left corner) and the to-do
// list's rectangle (empty without the list).
struct EasyStartLayout {
    std::vector<EasyStartEntry> entries;
    int columns = 0;
    int rows = 0;
    gui::Dimension window;
    struct Rect {
        int left = 0, top = 0, width = 0, height = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    std::vector<Rect> buttons;
    Rect todo;
};
EasyStartLayout easyStartLayout(std::vector<EasyStartEntry> entries, bool todo, int w, int h);

class EasyStartDialog : public GeneralDialogWindow {
    KB_OBJECT(EasyStartDialog)
  public:
    EasyStartDialog(gui::Window* owner, const core::Value& buttons = {},
                    const core::Value& todos = {});
    explicit EasyStartDialog(core::Args args);

    static constexpr int kMaxEntries = 19;

    int addButton(const core::Value& first, const core::Value& second = {});
    int addButton(const std::string& caption, const core::Symbol& command);
    const std::vector<EasyStartEntry>& entries() const { return aButtons; }
    void configure();
    bool configured() const { return lConfigured; }
    void show(int showState = gui::SHOW_NORMAL) override;
    void updateTodos(const core::Value& todos);
    bool activateTodos(const core::Value& on = {});
    bool todosActive() const { return lTodo; }
    EnhListView* todoList() const { return todoList_; }
    // A double click on a to-do (1-based row): the owner's SELECTTODO with its position.
    void listViewMouseButtonDoubleClick(int row);
    // Esc: nothing.
    void cancelButton() override {}

  protected:
    void createWidgets() override;

  private:
    std::vector<EasyStartEntry> aButtons;
    bool lConfigured = false;
    std::vector<std::string> aTodos;
    bool lTodo = false;
    EnhListView* todoList_ = nullptr;
};

// The main window's entry point: the panel with the buttons, shown; the owner keeps it.
std::shared_ptr<EasyStartDialog> openEasyStartDialog(gui::Window* owner,
                                                     const std::vector<EasyStartEntry>& buttons);

}  // namespace kb::ui
