/*
 * Lets the user pick entries of an array in a modal list and answers their 1-based positions,
 * through a dialog with three modes or a small single-choice popup. The constructors only keep
 * their arguments; completeCreation copies the items, fills the list and applies the preselection.
 * okButton reads the highlight or selection back and either beeps and stays open or stores the
 * numbers and ends with result 1. A filter refills the single list with the fitting items and
 * keeps a map from shown rows to positions in the full array, so the answer does not depend on the
 * filter.
 */
#include "browse/ChoiceDialog.h"

#include <QDialog>
#include <QListWidget>

#include "browse/ChoiceSupport.h"
#include "files/GoogleFilter.h"
#include "platform/core/CodePage.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "ui/controls/SpecialControl.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {
// Control ids of the list boxes in the templates; the small popup's list has the same id as the
// single-choice list.
constexpr int kGrid = 100, kGridMulti = 101, kGridMultiEx = 102;

gui::Window* windowOf(const Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

// The double click of a list box reaches the dialog as LISTBOXCLICK with the list's name.
template <class Dialog>
void connectDoubleClick(Dialog& d, gui::ListBox* list) {
    if (!list) return;
    // The list widget is the connection's context object, so the connection ends with the widget.
    // The lambda holds the dialog by reference, so the dialog must live as long as its list; the
    // name is copied.
    QObject::connect(list->list(), &QListWidget::itemDoubleClicked, list->list(),
                     [&d, name = list->nameSym()](QListWidgetItem*) { d.listBoxClick(name); });
}

// The layout shared by both dialogs' minimum: 200 x 200 pixels.
constexpr gui::Dimension kMinSize{200, 200};
}  // namespace

// ---- list boxes ---------------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(ListBoxReturnSelect, "LISTBOXRETURNSELECT", ui::EnhancedLB)

bool ListBoxReturnSelect::keyDown(gui::KeyEvent& e) {
    if (e.vk == gui::VK_RETURN && owner()) owner()->sendIfDefined("OKBUTTON");
    return ui::EnhancedLB::keyDown(e);
}

namespace choicelist {

// Qt rows count from 0 and entries from 1, so row 0 answers 1 and 0 stays free for "nothing
// highlighted".
int currentEntry(const gui::ListBox& list) {
    // The highlighted entry: a list can have a focus rectangle on an entry it has not selected
    // (the toolkit puts it on the first entry when the list gains the focus).
    QListWidgetItem* current = list.list()->currentItem();
    if (current && current->isSelected()) return list.list()->row(current) + 1;
    // The current row is not selected: fall back to a selected row, if there is one.
    const QList<QListWidgetItem*> chosen = list.list()->selectedItems();
    return chosen.isEmpty() ? 0 : list.list()->row(chosen.front()) + 1;
}

// Walks the rows instead of taking selectedItems(), whose order Qt does not promise; the numbers
// therefore ascend, whatever order the user clicked in.
std::vector<int> selectedEntries(const gui::ListBox& list) {
    std::vector<int> out;
    const QListWidget* l = list.list();
    for (int r = 0; r < l->count(); ++r)
        if (l->item(r)->isSelected()) out.push_back(r + 1);
    return out;
}

std::string itemText(const Value& item) {
    if (item.isArray()) {
        const core::Array& a = *item.asArray();
        return a.empty() ? std::string() : a[0].toText();
    }
    return item.toText();
}

void fill(gui::ListBox& list, const core::Array& items) {
    list.deleteAll();
    for (const Value& item : items) list.addItem(itemText(item), item);
}

// The copy is deep, so the dialog's items stay as they were even if the caller changes nested
// arrays later. A missing preselection becomes 1 when there are items, while an explicit 0 is a
// number and passes through as "none".
Value takeItems(gui::ListBox* list, const Value& items, const Value& selected, core::Array& into) {
    into.clear();
    if (items.isArray()) {
        into = deepCopy(*items.asArray());
        if (list) fill(*list, into);
    }
    if (!selected.isNumber() && !selected.isArray() && !into.empty()) return Value(1);
    return selected;
}

// The range is tested on the double before the cast, so a huge number cannot overflow the int.
// Fractions are cut off after the test: with 3 items, 2.7 gives 2, but 3.5 is above the count and
// gives 0.
int entryNumber(const Value& selected, size_t count) {
    if (!selected.isNumber() || selected.asNumber() < 1 ||
        selected.asNumber() > static_cast<double>(count))
        return 0;
    return static_cast<int>(selected.asNumber());
}

}  // namespace choicelist

// ---- CHOICEDIALOG -------------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(ChoiceDialogForm, "_CHOICEDIALOG", ui::GeneralDialogWindow)

KB_DEFINE_CLASS(ChoiceDialog, ChoiceDialogForm,
                KB_METHOD_FN(ChoiceDialog, "SHOW",
                             [](ChoiceDialog& d, const Value& state) {
                                 return showByName(d, state);
                             }),
                KB_METHOD_FN(ChoiceDialog, "RESULT", [](ChoiceDialog& d) { return d.result(); }),
                KB_METHOD_FN(ChoiceDialog, "CAPTION",
                             [](ChoiceDialog& d, core::Args a) { return captionByName(d, a); }),
                KB_METHOD_FN(ChoiceDialog, "SIZE",
                             [](ChoiceDialog& d, core::Args a) { return sizeByName(d, a); }),
                KB_METHOD_AS(ChoiceDialog, "PERMITEMPTY", setPermitEmpty),
                KB_METHOD(ChoiceDialog, selected), KB_METHOD(ChoiceDialog, x),
                KB_METHOD(ChoiceDialog, y), KB_METHOD(ChoiceDialog, width),
                KB_METHOD(ChoiceDialog, height), KB_METHOD(ChoiceDialog, okButton),
                KB_METHOD(ChoiceDialog, filterButton), KB_METHOD(ChoiceDialog, listBoxClick),
                KB_METHOD(ChoiceDialog, endDialog), KB_METHOD(ChoiceDialog, cancelButton),
                KB_METHOD(ChoiceDialog, cleanup))

ChoiceDialogForm::ChoiceDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_ChoiceDialog"), true) {}

gui::ListBox* ChoiceDialogForm::grid() const {
    return controlAs<gui::ListBox>(kGrid);
}
gui::ListBox* ChoiceDialogForm::gridMulti() const {
    return controlAs<gui::ListBox>(kGridMulti);
}
gui::ListBox* ChoiceDialogForm::gridMultiEx() const {
    return controlAs<gui::ListBox>(kGridMultiEx);
}

void ChoiceDialogForm::postInit() {
    if (gui::Control* f = filterControl())
        f->setHyperLabel({f->nameSym(), core::resString(5516, "&Filter"), "", ""});
    for (gui::ListBox* l : {grid(), gridMulti(), gridMultiEx()})
        if (l) l->list()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::GeneralDialogWindow::postInit();
    // The caption starts empty; a caller that wants one sets it after creation.
    setCaption("");
    escKeyClose(Value(true));
    setHyperLabel({Symbol("_CHOICEDIALOG"), "", "", ""});
}

ChoiceDialog::ChoiceDialog(core::Args args)
    : ChoiceDialog(windowOf(core::argAt(args, 0)), core::argAt(args, 1), core::argAt(args, 2),
                   core::argAt(args, 3), core::argAt(args, 4)) {}

// Nothing is checked or copied deeply here, as the arguments are first used in completeCreation,
// once the form has its controls.
ChoiceDialog::ChoiceDialog(gui::Window* owner, const Value& items, const Value& selected,
                           const Value& multi, const Value& multiEx)
    : ChoiceWindow(owner),
      itemsArg_(items),
      selectedArg_(selected),
      multiArg_(multi),
      multiExArg_(multiEx) {}

// Depends on the mode flags, so before completeCreation has set them it answers the single-choice
// list.
gui::ListBox* ChoiceDialog::visibleList() const {
    return lMultiEx ? gridMultiEx() : lMulti ? gridMulti() : grid();
}

void ChoiceDialog::completeCreation() {
    ChoiceDialogForm::completeCreation();
    // Only a logical TRUE switches a mode on; a number such as 1 counts as FALSE. Extended wins
    // when both are TRUE, so lMulti and lMultiEx are never set together.
    const bool multi = multiArg_.isLogical() && multiArg_.asLogical();
    const bool multiEx = multiExArg_.isLogical() && multiExArg_.asLogical();
    lMultiEx = multiEx;
    lMulti = !multiEx && multi;
    for (gui::ListBox* l : {grid(), gridMulti(), gridMultiEx()})
        if (l && l != visibleList()) l->hide();
    // The filter exists in single mode only: the multi modes answer row numbers directly, without
    // going through aFilterMap.
    if (!lMulti && !lMultiEx) {
        if (gui::Control* f = filterControl()) f->enable();
        conventions().setKey(gui::VK_F3, ui::makeBlock([this](core::Args) {
                                 filterButton();
                                 return Value();
                             }));
    }
    aSelection.clear();
    gui::ListBox* list = visibleList();
    const Value pre = choicelist::takeItems(list, itemsArg_, selectedArg_, aItems);
    if (const int entry = choicelist::entryNumber(pre, aItems.size()); list && entry > 0) {
        // Setting the current row through QListWidget could also select it, and OK would then
        // return an entry the user never chose. NoUpdate moves only the current index:
        // preselection 3 makes row 2 current and leaves the selection as it is.
        if (lMulti || lMultiEx)
            list->list()->selectionModel()->setCurrentIndex(
                list->list()->model()->index(entry - 1, 0), QItemSelectionModel::NoUpdate);
        else
            list->setCurrentItemNo(entry);
    } else if (list && (lMulti || lMultiEx) && pre.isArray()) {
        // Numbers outside the list are skipped: {2, 9} with 5 items selects only the second. An
        // array preselection has no effect in single mode.
        for (const Value& n : *pre.asArray())
            if (const int entry = choicelist::entryNumber(n, aItems.size()); entry > 0)
                list->list()->item(entry - 1)->setSelected(true);
    } else if (list && (lMulti || lMultiEx) && pre.isNumber() && pre.asNumber() == 0) {
        list->list()->clearSelection();
    }
    // All three lists are connected whatever the mode; listBoxClick decides by name which one
    // confirms.
    for (gui::ListBox* l : {grid(), gridMulti(), gridMultiEx()}) connectDoubleClick(*this, l);
    // The focus comes after the preselection, because the toolkit puts the focus rectangle on the
    // first entry when a list without a current one gains the focus.
    if (list) list->setFocus();
    setMinSize(kMinSize);
}

// Answers the argument, not the resulting state; anything but a logical leaves the setting
// unchanged.
Value ChoiceDialog::setPermitEmpty(const Value& on) {
    if (on.isLogical()) lPermitEmpty = on.asLogical();
    return on;
}

Value ChoiceDialog::selected() const {
    if (lMulti || lMultiEx) return Value::array(aSelection);
    return Value(nSelected);
}

void ChoiceDialog::refuse() {
    core::msgBeep();
    if (gui::ListBox* l = visibleList()) l->setFocus();
}

// With a filter active the highlighted row is a position in the filtered list and must be mapped
// back. If items 2 and 5 fit, aFilterMap is {2, 5}, and highlighting the second row gives entry 2,
// so nSelected becomes aFilterMap[1] = 5.
void ChoiceDialog::okButton() {
    gui::ListBox* list = visibleList();
    if (lMulti || lMultiEx) {
        const std::vector<int> chosen =
            list ? choicelist::selectedEntries(*list) : std::vector<int>{};
        if (!lPermitEmpty && chosen.empty()) {
            refuse();
            return;
        }
        // Replaced only after the check above, so a refused OK keeps the earlier selection.
        aSelection.clear();
        for (int n : chosen) aSelection.push_back(Value(n));
    } else {
        const int entry = list ? choicelist::currentEntry(*list) : 0;
        if (cFilter.empty())
            nSelected = entry;
        else
            nSelected = entry > 0 && entry <= static_cast<int>(aFilterMap.size())
                            ? aFilterMap[static_cast<size_t>(entry - 1)]
                            : 0;
        if (!lPermitEmpty && nSelected == 0) {
            refuse();
            return;
        }
    }
    if (aSelection.size() == 1 && aSelection[0].isNumber() && aSelection[0].asNumber() == 0)
        aSelection.clear();
    endDialog(1);
}

void ChoiceDialog::filterButton() {
    if (lMulti || lMultiEx) return;
    // A cancelled input gives no text and leaves the current filter alone, whereas OK with an
    // empty text removes it.
    const std::optional<std::string> text = askFilterText(*this, cFilter);
    if (text) applyFilter(*text);
}

// Filters the full item array each time, not the rows now shown, so a second filter replaces the
// first instead of narrowing it. The map is emptied first, and an empty cFilter tells okButton
// that rows and positions are the same.
void ChoiceDialog::applyFilter(const std::string& text) {
    gui::ListBox* list = visibleList();
    aFiltered.clear();
    aFilterMap.clear();
    const std::string trimmed = core::allTrim(text);
    if (trimmed.empty()) {
        cFilter.clear();
        if (list) choicelist::fill(*list, aItems);
        return;
    }
    cFilter = core::lowerAnsi(trimmed);
    const files::GoogleFilter filter(cFilter);
    for (size_t i = 0; i < aItems.size(); ++i) {
        const Value& item = aItems[i];
        if (!filter.fit(Value(choicelist::itemText(item)))) continue;
        // aFiltered and aFilterMap grow together: the item at index k of one has its 1-based
        // position in aItems at index k of the other. Skipping an item must skip both.
        aFiltered.push_back(item.isArray() ? Value::array(deepCopy(*item.asArray())) : item);
        aFilterMap.push_back(static_cast<int>(i) + 1);
    }
    if (list) choicelist::fill(*list, aFiltered);
}

// A double click in a multi list does not confirm, since clicks there build up the selection.
void ChoiceDialog::listBoxClick(const Symbol& control) {
    if (control == Symbol("GRID")) okButton();
}

void ChoiceDialog::layOut(gui::Dimension canvas) {
    layoutListsAndButtonColumn({grid(), gridMulti(), gridMultiEx()},
                               {okControl(), filterControl(), cancelControl()}, canvas);
}

// Empties aSelection too, so in the multi modes the caller must read SELECTED before this;
// nSelected is kept.
void ChoiceDialog::cleanup() {
    aItems.clear();
    aFiltered.clear();
    aSelection.clear();
    aFilterMap.clear();
}

// ---- SMALLCHOICEDIALOG --------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(SmallChoiceDialogForm, "_SMALLCHOICEDIALOG", ui::GeneralDialogWindow)

KB_DEFINE_CLASS(
    SmallChoiceDialog, SmallChoiceDialogForm,
    KB_METHOD_FN(SmallChoiceDialog, "SHOW",
                 [](SmallChoiceDialog& d, const Value& state) { return showByName(d, state); }),
    KB_METHOD_FN(SmallChoiceDialog, "RESULT", [](SmallChoiceDialog& d) { return d.result(); }),
    KB_METHOD(SmallChoiceDialog, selected), KB_METHOD(SmallChoiceDialog, x),
    KB_METHOD(SmallChoiceDialog, y), KB_METHOD(SmallChoiceDialog, width),
    KB_METHOD(SmallChoiceDialog, height), KB_METHOD(SmallChoiceDialog, okButton),
    KB_METHOD(SmallChoiceDialog, listBoxClick), KB_METHOD(SmallChoiceDialog, endDialog),
    KB_METHOD(SmallChoiceDialog, cancelButton), KB_METHOD(SmallChoiceDialog, cleanup))

SmallChoiceDialogForm::SmallChoiceDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_SmallChoiceDialog"), true) {}

gui::ListBox* SmallChoiceDialogForm::grid() const {
    return controlAs<gui::ListBox>(kGrid);
}

void SmallChoiceDialogForm::createWidgets() {
    ui::GeneralDialogWindow::createWidgets();
    // A popup with a sizing border and no caption bar or system menu.
    if (QDialog* d = dialog()) {
        // Changing the flags of a visible Qt window hides it, so this belongs in creation, before
        // the first show. A frameless window cannot be resized by its border, hence the size grip.
        d->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        d->setSizeGripEnabled(true);
    }
}

void SmallChoiceDialogForm::postInit() {
    if (gui::ListBox* l = grid()) l->list()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::GeneralDialogWindow::postInit();
    setCaption("");
    escKeyClose(Value(true));
    setHyperLabel({Symbol("_SMALLCHOICEDIALOG"), "", "", ""});
}

SmallChoiceDialog::SmallChoiceDialog(core::Args args)
    : SmallChoiceDialog(windowOf(core::argAt(args, 0)), core::argAt(args, 1),
                        core::argAt(args, 2)) {}

SmallChoiceDialog::SmallChoiceDialog(gui::Window* owner, const Value& items, const Value& selected)
    : ChoiceWindow(owner), itemsArg_(items), selectedArg_(selected) {}

void SmallChoiceDialog::completeCreation() {
    SmallChoiceDialogForm::completeCreation();
    gui::ListBox* list = grid();
    const Value pre = choicelist::takeItems(list, itemsArg_, selectedArg_, aItems);
    // An array preselection yields 0 here and highlights nothing.
    if (const int entry = choicelist::entryNumber(pre, aItems.size()); list && entry > 0)
        list->setCurrentItemNo(entry);
    connectDoubleClick(*this, list);
    if (list) list->setFocus();
    setMinSize(kMinSize);
}

// There is no permission for an empty answer here, so result 1 means that SELECTED is at least 1.
void SmallChoiceDialog::okButton() {
    gui::ListBox* list = grid();
    nSelected = list ? choicelist::currentEntry(*list) : 0;
    if (nSelected == 0) {
        core::msgBeep();
        if (list) list->setFocus();
        return;
    }
    endDialog(1);
}

void SmallChoiceDialog::listBoxClick(const Symbol& control) {
    if (control == Symbol("GRID")) okButton();
}

// The list fills the popup but for 4 pixels on each side: a canvas of 200 x 200 gives a list of
// 192 x 192.
void SmallChoiceDialog::layOut(gui::Dimension canvas) {
    if (gui::ListBox* list = grid())
        list->widget()->setGeometry(4, 4, canvas.width - 8, canvas.height - 8);
}

void SmallChoiceDialog::cleanup() {
    aItems.clear();
}

// Has to run before either dialog is created by name or a template asks for the list box class.
void registerChoiceDialogClasses() {
    gui::ControlFactory::instance().add(
        "LISTBOXRETURNSELECT",
        [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
            return ui::makeControl<ListBoxReturnSelect>(&owner, item.id);
        });
    gui::registerWindowClass<ChoiceDialog>();
    gui::registerWindowClass<SmallChoiceDialog>();
}

}  // namespace kb::browse
