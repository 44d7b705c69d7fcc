/*
 * Shows a list of items supplied by the caller and lets the user choose one or, with tick boxes,
 * several. items_ holds the caller's items in the order given, and each row carries its item's
 * index there, so sorting and filtering may rearrange rows while originalAt still finds the right
 * item. OK, Return and a double click translate rows back this way; a choice is put to the owner
 * through ownerAgrees before the dialog ends with 1. The mode switches passed to the constructor
 * take effect in completeCreation. applyFilter rebuilds the rows from items_ and keeps their ticks
 * in ticks_ meanwhile.
 */
#include "browse/LvChoiceDialog.h"

#include <QMenu>
#include <QTreeWidget>

#include "platform/core/CodePage.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {
constexpr int kGrid = 100;
// The number of the caller's item a row shows, kept on the row so that sorting keeps it.
constexpr int kOriginRole = Qt::UserRole + 50;

gui::Window* windowOf(const Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

// NIL and values of other types count as false, so an argument left out switches its mode off.
bool flag(const Value& v) {
    return v.isLogical() && v.asLogical();
}

LvItemPtr itemOf(const Value& v) {
    return v.isObject() ? std::dynamic_pointer_cast<gui::ListViewItem>(v.asObject()) : nullptr;
}

// The array holds the shared item pointers themselves, so the receiver gets the caller's own
// items, not copies.
Value itemsValue(const std::vector<LvItemPtr>& items) {
    core::Array a;
    for (const LvItemPtr& i : items) a.push_back(Value(core::ObjectPtr(i)));
    return Value::array(std::move(a));
}

}  // namespace

// ---- context menu -------------------------------------------------------------------------

KB_DEFINE_CLASS(LvChoiceDialogContextMenuD, ui::DynMenu)
KB_DEFINE_CLASS(LvChoiceDialogContextMenu, ui::DynMenu)

LvChoiceDialogContextMenuD::LvChoiceDialogContextMenuD(core::Args) {
    // The three symbols are the names under which the class table of LvChoiceDialog offers its
    // selection methods; renaming one side means renaming the other.
    addItem(Symbol("SELECTALL"), core::resString(5759, "Alle wählen"));
    addItem(Symbol("SELECTNONE"), core::resString(5761, "Keines wählen"));
    addItem(Symbol("INVERTSELECTION"), core::resString(5760, "Auswahl umkehren"));
}

LvChoiceDialogContextMenu::LvChoiceDialogContextMenu(core::Args)
    : grid_(std::make_shared<LvChoiceDialogContextMenuD>()) {
    // The entries sit in a popup one level down; showContextMenu looks for that first popup and
    // shows it instead of this outer menu.
    appendItem(grid_, "Grid");
}

// ---- the form -----------------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(LvChoiceDialogForm, "_LVCHOICEDIALOG", ui::GeneralDialogWindow)

LvChoiceDialogForm::LvChoiceDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_LVChoiceDialog"), true) {}

ui::EnhListView* LvChoiceDialogForm::listView() const {
    return controlAs<ui::EnhListView>(kGrid);
}

void LvChoiceDialogForm::postInit() {
    // Each button keeps its own name symbol, and only its texts are replaced, so whatever refers
    // to the button by name still finds it.
    if (gui::Control* ok = okControl())
        ok->setHyperLabel({ok->nameSym(), core::resString(5401, "&OK"), "", ""});
    if (gui::Control* m = modifyControl())
        m->setHyperLabel({m->nameSym(), core::resString(5002, "&Ändern"), "", ""});
    if (gui::Control* c = cancelControl())
        c->setHyperLabel({c->nameSym(), core::resString(5367, "&Schließen"), "", ""});
    if (ui::EnhListView* lv = listView()) {
        lv->setXlvStyle(ui::kLvsGridLines, true);
        lv->setXlvStyle(ui::kLvsFullRowSelect, true);
        // Sorting by a header click is on from the start.
        lv->enableSort();
    }
    setCaption("");
    setHyperLabel({Symbol("_LVCHOICEDIALOG"), "", "", ""});
    escKeyClose(Value(true));
    ui::GeneralDialogWindow::postInit();
}

// ---- LVCHOICEDIALOG -----------------------------------------------------------------------

KB_DEFINE_CLASS(
    LvChoiceDialog, LvChoiceDialogForm,
    KB_METHOD_FN(LvChoiceDialog, "SHOW",
                 [](LvChoiceDialog& d, const Value& state) { return showByName(d, state); }),
    KB_METHOD_FN(LvChoiceDialog, "RESULT", [](LvChoiceDialog& d) { return d.result(); }),
    KB_METHOD_FN(LvChoiceDialog, "CAPTION",
                 [](LvChoiceDialog& d, core::Args a) { return captionByName(d, a); }),
    KB_METHOD_FN(LvChoiceDialog, "SIZE",
                 [](LvChoiceDialog& d, core::Args a) { return sizeByName(d, a); }),
    KB_METHOD(LvChoiceDialog, addCol),
    KB_METHOD_FN(LvChoiceDialog, "ADDITEM",
                 [](LvChoiceDialog& d, const Value& item) { return d.addItem(itemOf(item)); }),
    KB_METHOD(LvChoiceDialog, autoSize),
    KB_METHOD_FN(LvChoiceDialog, "ENABLESORT",
                 [](LvChoiceDialog& d, const Value& method) {
                     if (ui::EnhListView* lv = d.listView()) lv->enableSort(method);
                 }),
    KB_METHOD_FN(LvChoiceDialog, "SAVECOLUMNWIDTH",
                 [](LvChoiceDialog& d, std::shared_ptr<files::IniFileSpec> ini,
                    const std::string& section, const Value& prefix) {
                     // Without an INI file or a list nothing is saved, and the answer is true all
                     // the same.
                     if (ini && d.listView()) d.listView()->saveColumnWidth(*ini, section, prefix);
                     return true;
                 }),
    KB_METHOD_FN(LvChoiceDialog, "RESTORECOLUMNWIDTH",
                 [](LvChoiceDialog& d, std::shared_ptr<files::IniFileSpec> ini,
                    const std::string& section, const Value& prefix) {
                     if (ini && d.listView())
                         d.listView()->restoreColumnWidth(*ini, section, prefix);
                     return true;
                 }),
    KB_METHOD(LvChoiceDialog, findItemIndexByValue), KB_METHOD(LvChoiceDialog, selectItemByIndex),
    KB_METHOD_FN(LvChoiceDialog, "GRIDCONTEXTMENU",
                 [](LvChoiceDialog& d, const Value& menu) {
                     // NIL leaves the menu as it is, which makes a call without an argument a
                     // plain query. An object that is not a menu fails the cast and clears the
                     // menu.
                     if (menu.isObject())
                         d.setGridContextMenu(
                             std::dynamic_pointer_cast<gui::Menu>(menu.asObject()));
                     return d.gridContextMenu() ? Value(core::ObjectPtr(d.gridContextMenu()))
                                                : Value();
                 }),
    KB_METHOD_FN(LvChoiceDialog, "MULTISELECT",
                 [](LvChoiceDialog& d, const Value& on) {
                     // The argument comes back, not the current state; a value that is not logical
                     // changes nothing.
                     if (on.isLogical()) d.setMultiSelect(on.asLogical());
                     return on;
                 }),
    KB_METHOD_FN(LvChoiceDialog, "BEFORESELECT",
                 [](LvChoiceDialog& d, const Value& method) {
                     // The method name is taken as a symbol or as a string; other types leave the
                     // earlier name in place.
                     if (method.isSymbol() || method.isString())
                         d.setBeforeSelect(method.isSymbol() ? method.asSymbol()
                                                             : Symbol(method.asString()));
                     return method;
                 }),
    KB_METHOD(LvChoiceDialog, enableAlle), KB_METHOD(LvChoiceDialog, selected),
    KB_METHOD(LvChoiceDialog, x), KB_METHOD(LvChoiceDialog, y), KB_METHOD(LvChoiceDialog, width),
    KB_METHOD(LvChoiceDialog, height), KB_METHOD(LvChoiceDialog, okButton),
    KB_METHOD_FN(LvChoiceDialog, "MODIFYBUTTON",
                 [](LvChoiceDialog& d, const Value& item) { d.modifyButton(itemOf(item)); }),
    KB_METHOD_FN(LvChoiceDialog, "EDITLISTVIEWITEM",
                 [](LvChoiceDialog& d, const Symbol& control, const Value& item) {
                     d.editListViewItem(control, itemOf(item));
                 }),
    KB_METHOD_FN(LvChoiceDialog, "SELECTALL",
                 [](LvChoiceDialog& d) {
                     d.selectAll();
                     return Value(d.shared_from_this());
                 }),
    KB_METHOD_FN(LvChoiceDialog, "SELECTNONE",
                 [](LvChoiceDialog& d) {
                     d.selectNone();
                     return Value(d.shared_from_this());
                 }),
    KB_METHOD_FN(LvChoiceDialog, "INVERTSELECTION",
                 [](LvChoiceDialog& d) {
                     d.invertSelection();
                     return Value(d.shared_from_this());
                 }),
    KB_METHOD_FN(LvChoiceDialog, "LISTVIEWMOUSEBUTTONDOUBLECLICK",
                 [](LvChoiceDialog& d, const Value&, const Value& item) {
                     const LvItemPtr i = itemOf(item);
                     // An event without an item becomes row 0, which originalAt rejects, so the
                     // handler ends in a beep.
                     d.listViewMouseButtonDoubleClick(i ? i->itemIndex() : 0);
                 }),
    KB_METHOD(LvChoiceDialog, endDialog), KB_METHOD(LvChoiceDialog, cancelButton))

LvChoiceDialog::LvChoiceDialog(core::Args args)
    : LvChoiceDialog(windowOf(core::argAt(args, 0)), core::argAt(args, 2), core::argAt(args, 3),
                     core::argAt(args, 4)) {}

// The switches are only stored here, since the controls they affect are handled in
// completeCreation. The constructor that takes Args delegates to this one and passes over its
// second argument.
LvChoiceDialog::LvChoiceDialog(gui::Window* owner, const Value& multi, const Value& modify,
                               const Value& filter)
    : ChoiceWindow(owner), multiArg_(multi), modifyArg_(modify), filterArg_(filter) {}

// The base runs first because the code below needs the list and the buttons. Reading modes, hiding
// the third button or binding F3 any earlier would find no controls.
void LvChoiceDialog::completeCreation() {
    LvChoiceDialogForm::completeCreation();
    lMulti = flag(multiArg_);
    lModify = flag(modifyArg_);
    lFilter = flag(filterArg_);
    gui::Control* third = modifyControl();
    // The third button serves modify and filter alike, so it disappears when neither is on;
    // enableAlle can bring it back.
    if (!lModify && !lFilter && third) third->hide();
    if (lFilter) {
        if (third) {
            std::string caption = core::resString(5516, "&Filter");
            // The resource text carries an accelerator mark, which is taken out: "&Filter" becomes
            // "Filter".
            std::erase(caption, '&');
            third->setCaption(caption);
        }
        // F3 takes the same path as the button, so with lModify set as well it modifies the
        // selected item instead of filtering.
        conventions().setKey(gui::VK_F3, ui::makeBlock([this](core::Args) {
                                 modifyButton();
                                 return Value();
                             }));
    }
    ui::EnhListView* lv = listView();
    if (lMulti) {
        if (lv) lv->setXlvStyle(ui::kLvsCheckBoxes, true);
        aTicked.clear();
        setGridContextMenu(std::make_shared<LvChoiceDialogContextMenu>());
    }
    lFirstItem = true;
    if (lv) {
        QTreeWidget* view = lv->view();
        // Qt emits customContextMenuRequested only under this policy. The view is also the context
        // object of the connection, so the lambda is dropped together with it.
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(view, &QWidget::customContextMenuRequested, view,
                         [this](const QPoint& pos) { showContextMenu(pos); });
    }
}

bool LvChoiceDialog::addColumn(const gui::ListViewColumn& c) {
    if (ui::EnhListView* lv = listView()) lv->addColumn(c);
    return true;
}

void LvChoiceDialog::addCol(const Symbol& name, const std::string& caption, const Value& width,
                            const Value& alignment) {
    if (ui::EnhListView* lv = listView()) lv->addCol(name, caption, width, alignment);
}

bool LvChoiceDialog::addItem(const LvItemPtr& item) {
    if (!item) return false;
    // items_ and ticks_ grow together: index n must mean the same item in both, as addRow and
    // applyFilter rely on it. A tick state of 0 stands for nothing saved yet.
    items_.push_back(item);
    ticks_.push_back(0);
    addRow(items_.size() - 1);
    if (lFirstItem) {
        if (ui::EnhListView* lv = listView()) lv->selectItemAt(0);
        lFirstItem = false;
    }
    return true;
}

// Needs items_[n] and ticks_[n] to exist already. The list counts rows from 1 and the Qt tree from
// 0, hence row - 1: if the fifth item (n = 4) lands in row 2, the number 4 is stored on
// topLevelItem(1).
void LvChoiceDialog::addRow(size_t n) {
    ui::EnhListView* lv = listView();
    if (!lv) return;
    const int row = lv->addItem(*items_[n]);
    if (ticks_[n] != 0) lv->setStateImageIndex(row, ticks_[n]);
    lv->view()->topLevelItem(row - 1)->setData(0, kOriginRole, static_cast<qulonglong>(n));
}

// The way back from a visible row to the caller's item. A row below 1 or past the last one, a row
// without a stored number, and a number outside items_ all give null, so callers need no range
// check of their own but must test the result.
LvItemPtr LvChoiceDialog::originalAt(int row) const {
    ui::EnhListView* lv = listView();
    if (!lv || row < 1 || row > lv->itemCount()) return nullptr;
    const QVariant n = lv->view()->topLevelItem(row - 1)->data(0, kOriginRole);
    const auto i = static_cast<size_t>(n.toULongLong());
    return n.isValid() && i < items_.size() ? items_[i] : nullptr;
}

// Items handed out by the view are not taken for the caller's; the row number they report is
// looked up again through originalAt.
LvItemPtr LvChoiceDialog::originalOf(const LvItemPtr& viewItem) const {
    return viewItem ? originalAt(viewItem->itemIndex()) : nullptr;
}

void LvChoiceDialog::autoSize() {
    if (ui::EnhListView* lv = listView()) lv->autoSize();
}

int LvChoiceDialog::findItemIndexByValue(const Value& v, const Symbol& column) const {
    ui::EnhListView* lv = listView();
    return lv ? lv->findItemIndexByValue(v, column) : 0;
}

void LvChoiceDialog::selectItemByIndex(int index) {
    if (ui::EnhListView* lv = listView()) lv->selectItemAt(index);
}

void LvChoiceDialog::setGridContextMenu(std::shared_ptr<gui::Menu> menu) {
    contextMenu_ = std::move(menu);
    // The dialog becomes the menu's owner window because it carries the methods that the menu
    // entries name.
    if (contextMenu_) contextMenu_->setOwnerWindow(this);
}

void LvChoiceDialog::showContextMenu(const QPoint& pos) {
    if (!contextMenu_ || !listView()) return;
    // A menu bar with popups shows its first popup.
    gui::Menu* shown = contextMenu_.get();
    for (const gui::Menu::Item& i : contextMenu_->items())
        if (i.sub) {
            shown = i.sub.get();
            break;
        }
    // The position arrives in viewport coordinates while popup expects screen coordinates. popup
    // returns at once, so the menu must outlive this call; contextMenu_ keeps it alive.
    shown->qmenu()->popup(listView()->view()->viewport()->mapToGlobal(pos));
}

// Must follow completeCreation, which may hide the button that is shown here. From then on lAll
// comes first in modifyButton, so the button ticks all rows even if modify or filter is on.
void LvChoiceDialog::enableAlle() {
    if (gui::Control* third = modifyControl()) {
        third->setCaption(core::resString(5310, "Alle"));
        third->show();
    }
    lAll = true;
}

// With several choices allowed this is an array, empty until something was chosen; otherwise it is
// the one item, or NIL before a choice.
Value LvChoiceDialog::selected() const {
    if (lMulti) return itemsValue(aTicked);
    return oSelected ? Value(core::ObjectPtr(oSelected)) : Value();
}

void LvChoiceDialog::noChoice() {
    core::errBox(Value(shared_from_this()),
                 Value(core::resString(5734, "ein Satz muß gewählt werden!")));
    if (ui::EnhListView* lv = listView()) lv->setFocus();
}

bool LvChoiceDialog::ownerAgrees(const Value& choice) {
    if (symBeforeSelect.empty() || !owner()) return true;
    const Value answer = owner()->sendIfDefined(symBeforeSelect, {choice});
    // Only a logical false refuses. NIL, a value of another type, no owner and no method name all
    // count as consent.
    return !(answer.isLogical() && !answer.asLogical());
}

void LvChoiceDialog::okButton() {
    ui::EnhListView* lv = listView();
    Value choice;
    if (lMulti) {
        std::vector<LvItemPtr> chosen;
        if (lv) {
            // Ticked rows come first. Highlighted rows stand in for them only if nothing is ticked
            // and lHighlight is set, so with two rows ticked and a third highlighted the result is
            // the two.
            for (const LvItemPtr& i : lv->getCheckedItems()) chosen.push_back(originalOf(i));
            if (chosen.empty() && lHighlight)
                for (const LvItemPtr& i : lv->getSelectedItems()) chosen.push_back(originalOf(i));
        }
        // Rows that lead to no caller's item were added as null; they go before the test for
        // emptiness, so that they cannot pass for a choice.
        std::erase(chosen, nullptr);
        // Stored before the owner is asked, so that selected() already returns the new choice
        // during that call. It stays stored if the owner refuses.
        aTicked = chosen;
        if (aTicked.empty()) {
            noChoice();
            return;
        }
        choice = itemsValue(aTicked);
    } else {
        LvItemPtr item = lv ? originalAt(lv->selectedItem()) : nullptr;
        if (!item) {
            noChoice();
            return;
        }
        oSelected = item;
        choice = Value(core::ObjectPtr(item));
    }
    // A refusal leaves the dialog open for another choice.
    if (!ownerAgrees(choice)) return;
    endDialog(1);
}

void LvChoiceDialog::modifyItem(const LvItemPtr&) {
    // The base has no modify action of its own.
}

// One button with three meanings, tried in this order: tick all rows, modify an item, ask for a
// filter. The modify branch takes the given item or else the selected row, and does nothing if
// there is neither.
void LvChoiceDialog::modifyButton(const LvItemPtr& item) {
    ui::EnhListView* lv = listView();
    if (lAll) {
        selectAll();
        return;
    }
    if (lModify) {
        LvItemPtr target = item ? item : (lv ? originalAt(lv->selectedItem()) : nullptr);
        if (target) modifyItem(target);
        return;
    }
    // An item passed in means a row was meant, not the button, so no filter is asked for.
    if (item || !lFilter) return;
    const std::optional<std::string> text = askFilterText(*this, "");
    // No answer leaves the list as it is, whereas an empty text is applied and brings all items
    // back.
    if (text) applyFilter(*text);
}

void LvChoiceDialog::applyFilter(const std::string& text) {
    ui::EnhListView* lv = listView();
    if (!lv) return;
    // Both sides of the comparison are lowered and the input is trimmed: " MÜL " becomes "mül" and
    // is found in "Müller", at any position in the text.
    const std::string wanted = core::lowerAnsi(core::allTrim(text));
    std::vector<Symbol> columns;
    for (int c = 1; c <= lv->columnCount(); ++c) columns.push_back(lv->columnName(c));
    // The ticks of the rows about to go, so that a row shown again shows its tick again.
    for (int row = 1; row <= lv->itemCount(); ++row) {
        const QVariant n = lv->view()->topLevelItem(row - 1)->data(0, kOriginRole);
        if (n.isValid() && n.toULongLong() < ticks_.size())
            ticks_[static_cast<size_t>(n.toULongLong())] = lv->stateImageIndex(row);
    }
    // The rows must go only after their ticks were read; the loop above takes them from the view.
    lv->deleteAll();
    for (size_t n = 0; n < items_.size(); ++n) {
        // An empty filter text fits at once and skips the column search. Otherwise the search ends
        // at the first column that contains the text.
        bool fits = wanted.empty();
        for (size_t c = 0; c < columns.size() && !fits; ++c)
            fits =
                core::lowerAnsi(items_[n]->getText(columns[c])).find(wanted) != std::string::npos;
        // addRow stores the item's index on the new row and puts back its saved tick.
        if (fits) addRow(n);
    }
}

void LvChoiceDialog::listViewMouseButtonDoubleClick(int row) {
    LvItemPtr item = originalAt(row);
    if (!item) {
        core::msgBeep();
        return;
    }
    // Modify wins over a SELECTITEM method, which wins over the plain choice. With tick boxes and
    // neither of the first two, a double click does nothing, since the ticks are confirmed through
    // OK.
    if (lModify) {
        modifyButton(item);
    } else if (respondsTo(Symbol("SELECTITEM"))) {
        send(Symbol("SELECTITEM"), {Value(core::ObjectPtr(item))});
    } else if (!lMulti) {
        // Set before the owner is asked, as in okButton, so that selected() is current during the
        // call.
        oSelected = item;
        if (!ownerAgrees(Value(core::ObjectPtr(item)))) return;
        endDialog(1);
    }
}

void LvChoiceDialog::editListViewItem(const Symbol&, const LvItemPtr& item) {
    LvItemPtr original = originalOf(item);
    if (lModify) {
        // original may be null here; modifyButton then falls back to the selected row.
        modifyButton(original);
    } else if (respondsTo(Symbol("SELECTITEM"))) {
        // Unlike the double click, this sends NIL when the row leads to no item, so a SELECTITEM
        // method must accept NIL.
        send(Symbol("SELECTITEM"), {original ? Value(core::ObjectPtr(original)) : Value()});
    } else {
        // Return in the list chooses, as the dialog's OK does: one Return, not one to reach
        // the button and one to press it.
        okButton();
    }
}

// Works on the rows now in the list: items that a filter took out keep the state saved in ticks_.
// Rows already ticked are left alone, so checkItem runs only where something changes.
void LvChoiceDialog::selectAll() {
    if (ui::EnhListView* lv = listView())
        for (const LvItemPtr& i : lv->getAllItems())
            if (!i->checked()) lv->checkItem(*i, true);
}

void LvChoiceDialog::selectNone() {
    if (ui::EnhListView* lv = listView())
        for (const LvItemPtr& i : lv->getAllItems())
            if (i->checked()) lv->checkItem(*i, false);
}

// Each row now shown gets the opposite of its present state: of five rows with two ticked, three
// are ticked afterwards.
void LvChoiceDialog::invertSelection() {
    if (ui::EnhListView* lv = listView())
        for (const LvItemPtr& i : lv->getAllItems()) lv->checkItem(*i, !i->checked());
}

void LvChoiceDialog::layOut(gui::Dimension canvas) {
    layoutListsAndButtonColumn({listView()}, {okControl(), modifyControl(), cancelControl()},
                               canvas);
}

// The dialog goes into the window registry; the two menus are no windows and are registered as
// plain classes.
void registerLvChoiceDialogClasses() {
    gui::registerWindowClass<LvChoiceDialog>();
    core::registerClass<LvChoiceDialogContextMenu>();
    core::registerClass<LvChoiceDialogContextMenuD>();
}

}  // namespace kb::browse
