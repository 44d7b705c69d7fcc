/*
 * Shows a frameless, modeless window with a grid of large command buttons and, if wanted, a to-do
 * list below them. addButton collects the entries, and configure, which does its work once, has
 * easyStartLayout compute the grid and then creates the controls. Buttons and the to-do switch
 * therefore have to be settled before configure or the first show. show also fetches fresh to-dos
 * from the owner, and a double click on one is reported back to the owner.
 */
#include "ui/dialogs/EasyStartDialog.h"

#include <algorithm>

#include <QDialog>
#include <QTreeWidget>

#include "platform/core/CodePage.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/ScreenUnits.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/controls/EnhancedPB.h"
#include "ui/dialogs/DialogForms.h"

namespace kb::ui {

using core::Value;

KB_DEFINE_CLASS(EasyStartDialog, GeneralDialogWindow,
                KB_METHOD_FN(EasyStartDialog, "ADDBUTTON",
                             [](EasyStartDialog& d, const Value& a, const Value& b) {
                                 return d.addButton(a, b);
                             }),
                KB_METHOD(EasyStartDialog, configure),
                KB_METHOD_FN(EasyStartDialog, "SHOW",
                             [](EasyStartDialog& d, const Value& state) {
                                 d.show(state.isNumber() ? static_cast<int>(state.asNumber())
                                                         : gui::SHOW_NORMAL);
                             }),
                KB_METHOD(EasyStartDialog, updateTodos),
                KB_METHOD(EasyStartDialog, activateTodos, Value()),
                KB_METHOD(EasyStartDialog, listViewMouseButtonDoubleClick),
                KB_METHOD(EasyStartDialog, cancelButton))

namespace {
// The placeholder rows: the first that fits inserts placeholders at the positions (1-based).
struct PlaceholderRow {
    // The number of entries given, before any placeholder is inserted.
    int n;
    int todo;  // 1 with the to-do list, 0 without, -1 either
    std::vector<int> positions;
};

// Each row fills the grid up to complete rows. Eight entries without to-dos get a placeholder at
// 5, making nine in three columns with the gap in the centre; seven with to-dos get one at 7,
// making eight in four columns, with the last entry moved to the corner.
const PlaceholderRow kPlaceholders[] = {
    {7, 1, {7}},   {8, 0, {5}},  {10, 1, {10, 11}},  {11, -1, {8}},  {14, 1, {14, 15}},
    {15, 1, {15}}, {14, 0, {8}}, {18, -1, {18, 19}}, {19, -1, {19}},
};
}  // namespace

EasyStartLayout easyStartLayout(std::vector<EasyStartEntry> entries, bool todo, int w, int h) {
    EasyStartLayout l;
    // Cut before the placeholder lookup, so that the lookup goes by the number of entries really
    // shown.
    if (entries.size() > static_cast<size_t>(EasyStartDialog::kMaxEntries))
        entries.resize(EasyStartDialog::kMaxEntries);
    const int given = static_cast<int>(entries.size());
    for (const PlaceholderRow& row : kPlaceholders) {
        if (row.n != given || (row.todo >= 0 && (row.todo == 1) != todo)) continue;
        // Positions refer to the list as it grows, so they must ascend: for {10, 11} the tenth
        // entry moves to 11 and then to 12.
        for (int pos : row.positions)
            entries.insert(entries.begin() + (pos - 1),
                           EasyStartEntry{"", core::Symbol(kPlaceboCommand)});
        break;
    }
    const int n = static_cast<int>(entries.size());
    int columns = 1;
    // lastWidth lets a button left alone in the last row span all columns including the 2-pixel
    // gaps. Five entries without to-dos make two columns, and the fifth is 2 * w + 2 wide. allLast
    // gives that width to both buttons when there are just two, one above the other.
    int lastWidth = w;
    bool allLast = false;
    if (n == 1 && todo) {
        columns = 1;
        lastWidth = 2 * w + 2;
    } else if (n <= 3 && todo) {
        columns = n;
    } else if (n <= 2) {
        columns = 1;
        lastWidth = 2 * w + 2;
        allLast = n == 2;
    } else if (n <= 6 && !todo) {
        columns = 2;
        if (n % 2 == 1) lastWidth = 2 * w + 2;
    } else if (n <= 6) {
        columns = 3;
        if (n % 3 == 1) lastWidth = 3 * w + 4;
    } else if (n >= 17 || todo) {
        columns = 4;
        if (n % 4 == 1) lastWidth = 4 * w + 6;
    } else {
        columns = 3;
        if (n % 3 == 1) lastWidth = 3 * w + 4;
    }
    l.columns = columns;
    l.rows = n / columns + (n % columns ? 1 : 0);
    const int todoHeight = todo ? 3 * h : 0;
    // At least two columns are reckoned, because the buttons of a single column are of double
    // width. With w = 150, h = 60 and four entries without to-dos, the window is 306 by 126 and
    // the fourth button lies at (154, 64).
    l.window = {(w + 2) * std::max(columns, 2) + 2, (h + 2) * l.rows + 2 + todoHeight};
    for (int k = 1; k <= n; ++k) {
        const int row = (k + columns - 1) / columns;
        const int column = (k - 1) % columns + 1;
        const int width = k == n || allLast ? lastWidth : w;
        l.buttons.push_back({2 + (column - 1) * (w + 2), 2 + (row - 1) * (h + 2), width, h});
    }
    // The list begins at the bottom edge of the last button row, and tops count downwards here;
    // configure converts them.
    if (todo) l.todo = {2, (h + 2) * l.rows, l.window.width - 2, todoHeight};
    l.entries = std::move(entries);
    return l;
}

EasyStartDialog::EasyStartDialog(gui::Window* owner, const Value& buttons, const Value& todos)
    : GeneralDialogWindow(owner, dialogForm("EASYSTARTDIALOG"), false) {
    if (buttons.isArray())
        for (const Value& b : *buttons.asArray()) addButton(b);
    // A non-empty array both supplies the texts and switches the list on; a logical only switches
    // it. Anything else, an empty array included, leaves lTodo at its default. The texts wait in
    // aTodos until configure has created the list.
    if (todos.isArray() && !todos.asArray()->empty()) {
        for (const Value& t : *todos.asArray())
            aTodos.push_back(t.isString() ? t.asString() : t.toText());
        lTodo = true;
    } else if (todos.isLogical()) {
        lTodo = todos.asLogical();
    }
}

EasyStartDialog::EasyStartDialog(core::Args args)
    : EasyStartDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1), core::argAt(args, 2)) {
}

void EasyStartDialog::createWidgets() {
    GeneralDialogWindow::createWidgets();
    // The widget exists only after the base call, and the flag has to be set before it is shown,
    // since Qt hides a visible widget when its window flags change.
    if (QWidget* w = widget()) w->setWindowFlag(Qt::FramelessWindowHint, true);
}

int EasyStartDialog::addButton(const std::string& caption, const core::Symbol& command) {
    aButtons.push_back({caption, command});
    return static_cast<int>(aButtons.size());
}

// Accepts a caption with a symbol or non-empty string as command, a caption alone, whose
// upper-case form becomes the command ("Start" gives START), an array of caption and command, or
// an object answering NAME and CAPTION. The result is the number of entries, unchanged when the
// form is not recognised.
int EasyStartDialog::addButton(const Value& first, const Value& second) {
    if (first.isString() && second.isSymbol())
        return addButton(first.asString(), second.asSymbol());
    if (first.isString() && second.isString() && !second.asString().empty())
        return addButton(first.asString(), core::Symbol(second.asString()));
    if (first.isString() && second.isNil())
        return addButton(first.asString(), core::Symbol(core::upperAnsi(first.asString())));
    if (first.isArray() && first.asArray()->size() >= 2) {
        const Value& caption = first.asArray()->at(0);
        const Value& command = first.asArray()->at(1);
        if (caption.isString() && (command.isSymbol() || command.isString()))
            return addButton(caption.asString(), command.isSymbol()
                                                     ? command.asSymbol()
                                                     : core::Symbol(command.asString()));
    }
    if (first.isObject() && first.asObject()->respondsTo("NAME") &&
        first.asObject()->respondsTo("CAPTION")) {
        const Value name = first.asObject()->send("NAME");
        const Value caption = first.asObject()->send("CAPTION");
        if (caption.isString() && (name.isSymbol() || name.isString()))
            return addButton(caption.asString(),
                             name.isSymbol() ? name.asSymbol() : core::Symbol(name.asString()));
    }
    // No known form: nothing is added.
    return static_cast<int>(aButtons.size());
}

void EasyStartDialog::configure() {
    if (lConfigured) return;
    const int w = gui::adjustScreenPixel(150);
    const int h = gui::adjustScreenPixel(60);
    const EasyStartLayout l = easyStartLayout(aButtons, lTodo, w, h);
    // From here on aButtons holds the placeholders too, so entry i belongs to the control with id
    // 101 + i.
    aButtons = l.entries;
    setSize(l.window);
    const gui::Font bold(dialogTemplate() ? dialogTemplate()->fontFace : "MS Sans Serif",
                         dialogTemplate() ? dialogTemplate()->fontPoints : 8, true);
    const int height = l.window.height;
    for (size_t i = 0; i < l.buttons.size(); ++i) {
        const EasyStartLayout::Rect& r = l.buttons[i];
        auto b = makeControl<EnhancedPB>(this, 101 + static_cast<int>(i));
        b->setStyle(gui::BS_MULTILINE | gui::BS_CENTER);
        b->setFont(bold);
        b->setHyperLabel({l.entries[i].command, l.entries[i].caption, "", ""});
        b->setCaption(l.entries[i].caption);
        addControl(b);
        b->setSize({r.width, r.height});
        // The layout measures from the top, the window from the bottom. In a window 126 high, a
        // button of height 60 with top 2 gets y = 126 - 2 - 60 = 64, and one with top 64 gets y =
        // 2.
        b->setOrigin({r.left, height - r.top - r.height});
        b->show();
    }
    if (lTodo) {
        auto list = makeControl<EnhListView>(this, 101 + static_cast<int>(l.buttons.size()));
        list->setStyle(gui::LVS_REPORT | gui::LVS_SINGLESEL | gui::LVS_SHOWSELALWAYS |
                       gui::WS_BORDER | gui::WS_TABSTOP);
        list->setXlvStyle(kLvsGridLines, true);
        list->view()->setHeaderHidden(true);
        list->setHyperLabel({"TODO", "Todo", "", ""});
        list->addColumn({core::Symbol("TODO"), core::resString(2340, "Todo"), l.window.width / 9});
        addControl(list);
        list->setSize({l.todo.width, l.todo.height});
        list->setOrigin({l.todo.left, height - l.todo.top - l.todo.height});
        list->show();
        todoList_ = list.get();
        // The view is also the connection's context, so the connection ends with it. Qt counts
        // rows from 0, the handler from 1; an item that is not top-level gives -1 + 1 = 0, which
        // the handler ignores.
        QObject::connect(list->view(), &QTreeWidget::itemDoubleClicked, list->view(),
                         [this](QTreeWidgetItem* item, int) {
                             if (todoList_ && item)
                                 listViewMouseButtonDoubleClick(
                                     todoList_->view()->indexOfTopLevelItem(item) + 1);
                         });
        if (!aTodos.empty()) {
            // updateTodos clears aTodos before it refills it from its argument, so the texts are
            // put into a separate array first.
            core::Array copy;
            for (const std::string& t : aTodos) copy.push_back(Value(t));
            updateTodos(Value::array(std::move(copy)));
        }
    }
    lConfigured = true;
}

void EasyStartDialog::show(int) {
    if (!lConfigured) configure();
    // An array answered by the owner replaces the texts given at creation; any other answer leaves
    // the list as it is. The requested show state is ignored, as the window always opens centred.
    if (lTodo && owner() && owner()->respondsTo("REFRESHTODO"))
        updateTodos(owner()->send("REFRESHTODO"));
    GeneralDialogWindow::show(gui::SHOW_CENTERED);
}

void EasyStartDialog::updateTodos(const Value& todos) {
    // Before configure has created the list, the call has no effect and the texts are not kept.
    if (!lTodo || !todoList_ || !todos.isArray()) return;
    todoList_->deleteAll();
    aTodos.clear();
    int position = 0;
    for (const Value& t : *todos.asArray()) {
        const std::string text = t.isString() ? t.asString() : t.toText();
        aTodos.push_back(text);
        gui::ListViewItem item;
        item.setText(core::Symbol("TODO"), text);
        // The row displays the text but carries its position, counted from 1; the double-click
        // handler reads it back under the same symbol for SELECTTODO.
        item.setValue(core::Symbol("TODO"), Value(++position));
        todoList_->addItem(item);
    }
}

bool EasyStartDialog::activateTodos(const Value& on) {
    const bool previous = lTodo;
    // Anything but a logical switches the list on. The list itself is created only in configure,
    // so switching off later stops the updates but does not remove it.
    lTodo = on.isLogical() ? on.asLogical() : true;
    return previous;
}

void EasyStartDialog::listViewMouseButtonDoubleClick(int row) {
    if (!todoList_ || row < 1 || row > todoList_->itemCount()) return;
    if (owner())
        owner()->sendIfDefined("SELECTTODO", {todoList_->getValue(row, core::Symbol("TODO"))});
}

std::shared_ptr<EasyStartDialog> openEasyStartDialog(gui::Window* owner,
                                                     const std::vector<EasyStartEntry>& buttons) {
    auto d = gui::makeWindow<EasyStartDialog>(owner);
    for (const EasyStartEntry& e : buttons) d->addButton(e.caption, e.command);
    // The dialog is modeless, so show returns while it is still open; adopt then hands it to the
    // owner. Without an owner the caller should keep the returned pointer.
    d->show();
    if (owner) owner->adopt(d);
    return d;
}

}  // namespace kb::ui
