/*
 * Lets the user pick columns, criteria, sort order and heading for one table and starts the
 * outputs. completeCreation() builds the DataSelection from the stored arguments; aAvailable and
 * the selection's aSelected then hold the fields still free and those chosen, and the two list
 * boxes are redrawn from them. Added criteria show up after setup(). Ticks, order and heading live
 * in the controls until saveSelections() copies them, so it must run before an output or a save;
 * openLayout() carries them the other way. After cleanup() the handlers that work on the selection
 * stop early.
 */
#include "selection/DataSelectionDialog.h"

#include <QListWidget>

#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ItemViews.h"
#include "platform/gui/StdDialogs.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "printing/PrinterDialogSupport.h"
#include "selection/SelectionDialogs.h"
#include "selection/SelectionLabels.h"
#include "selection/SelectionSupport.h"
#include "ui/controls/EnhancedListView.h"

namespace kb::selection {

using core::Symbol;
using core::Value;

namespace {
const Symbol kBeschr("BESCHR"), kVon("VON"), kBis("BIS");
constexpr const char* kIniSection = "DataSelection";

// Compares the field name only, because the caption is display text and need not be unique.
// Answers end() when the name is absent, so callers must test before they erase.
std::vector<FieldEntry>::iterator findField(std::vector<FieldEntry>& list,
                                            const std::string& name) {
    return std::find_if(list.begin(), list.end(),
                        [&](const FieldEntry& e) { return e.name == name; });
}

// The caption is what the user sees, while the field name travels as the item's value;
// currentName() reads it back from there. Refilling drops the old items, so callers set the
// current item again afterwards.
void fill(gui::ListBox* lb, const std::vector<FieldEntry>& entries) {
    if (!lb) return;
    lb->deleteAll();
    for (const FieldEntry& e : entries) lb->addItem(e.caption, Value(e.name));
}

// Item numbers start at 1, so anything below means that no item is current. The empty text also
// stands for a missing list box or a value that is no text, and callers treat it as nothing to do.
std::string currentName(gui::ListBox* lb) {
    if (!lb || lb->currentItemNo() < 1) return {};
    const Value v = lb->value();
    return v.isString() ? v.asString() : std::string();
}

void setEnabled(gui::Control* c, bool on) {
    if (!c) return;
    if (on)
        c->enable();
    else
        c->disable();
}
}  // namespace

// Lowers the whole name and then raises the first letter after the start or a space: "KUNDEN
// LISTE" becomes "Kunden Liste". An underscore starts no new word, so "KUNDEN_LISTE" becomes
// "Kunden_liste". Only a to z are raised; an umlaut at the start of a word stays small.
std::string defaultHeading(const std::string& tableName) {
    std::string out = core::lowerAnsi(tableName);
    bool start = true;
    for (char& ch : out) {
        if (start && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        start = ch == ' ';
    }
    return out;
}

// ---- the form -----------------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(DataSelectionDialogForm, "_DATASELECTIONDIALOG", ui::ResizeDialogWindow)

DataSelectionDialogForm::DataSelectionDialogForm(gui::Window* owner)
    : ui::ResizeDialogWindow(owner, Symbol("_DATASELECTIONDIALOG"), true) {
    resizeModel().symSizeableControl = Symbol("KRITERIEN");
}

gui::ListBox* DataSelectionDialogForm::alle() const {
    return controlAs<gui::ListBox>(kAlle);
}
gui::ListBox* DataSelectionDialogForm::wahl() const {
    return controlAs<gui::ListBox>(kWahl);
}
ui::EnhListView* DataSelectionDialogForm::kriterien() const {
    return controlAs<ui::EnhListView>(kKriterien);
}

void DataSelectionDialogForm::postInit() {
    printing::setControlText(*this, kScAlle, 5282, "Verfügbare Felder");
    printing::setControlText(*this, kScWahl, 2801, "Ausgewählte Felder");
    printing::setControlText(*this, kScTitel, 5275, "Überschrift");
    printing::setControlText(*this, kModify, 2802, "Ändern");
    printing::setControlText(*this, kScSortierung, 2803, "Sortierung");
    printing::setControlText(*this, kExport, 5013, "&Export");
    printing::setControlText(*this, kPrint, 2804, "&Druck");
    printing::setControlText(*this, kView, 2805, "Anzeige");
    printing::setControlText(*this, kExcel, 2806, "Anzeige in E&xcel");
    printing::setControlText(*this, kEtiketten, 2807, "Etiketten");
    printing::setControlText(*this, kSaveLayout, 2808, "Layout speichern...");
    printing::setControlText(*this, kOpenLayout, 2809, "Layout laden...");
    printing::setControlText(*this, kSummen, 2810, "Summenfelder...");
    printing::setControlText(*this, kOptionen, 2811, "Optionen...");
    printing::setControlText(*this, kSpaltenBreite, 2812, "Eigenschaften Spalte...");
    printing::setControlText(*this, kCancel, 5017, "&Schließen");
    printing::setControlDescription(*this, kAlle, 2813, "verfügbare Datenbank-Felder");
    printing::setControlDescription(*this, kWahl, 2814, "ausgewählte Datenbank-Felder");
    printing::setControlDescription(*this, kSelect, 2815, "Fügt das Feld der Auswahl hinzu");
    printing::setControlDescription(*this, kDeselect, 2816, "Entfernt das Feld aus der Auswahl");
    // The arrows as glyphs of the dialog's own font.
    const std::pair<int, const char*> arrows[] = {
        {kSelect, "\u2192"}, {kDeselect, "\u2190"}, {kUp, "\u2191"}, {kDown, "\u2193"}};
    // A button that the template does not contain is passed over.
    for (const auto& [id, glyph] : arrows)
        if (gui::Control* c = control(id)) c->setCaption(glyph);
    escKeyClose(Value(true));
    ui::ResizeDialogWindow::postInit();
}

// ---- DATASELECTIONDIALOG ------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(
    DataSelectionDialog, "DATASELECTIONDIALOG", DataSelectionDialogForm,
    KB_METHOD_FN(DataSelectionDialog, "SHOW",
                 [](DataSelectionDialog& d, const Value& state) {
                     return printing::showModal(d, state, gui::SHOW_CENTERED);
                 }),
    KB_METHOD_FN(DataSelectionDialog, "RESULT", [](DataSelectionDialog& d) { return d.result(); }),
    KB_METHOD_FN(DataSelectionDialog, "CAPTION",
                 [](DataSelectionDialog& d, core::Args a) {
                     return printing::property(
                         a, [&] { return Value(d.caption()); },
                         [&](const Value& v) { d.setCaptionText(v); });
                 }),
    KB_METHOD(DataSelectionDialog, addKriterium), KB_METHOD(DataSelectionDialog, setOrders),
    KB_METHOD(DataSelectionDialog, setup), KB_METHOD(DataSelectionDialog, cleanup),
    KB_METHOD_FN(DataSelectionDialog, "SELECTION",
                 [](DataSelectionDialog& d) { return Value(core::ObjectPtr(d.selection())); }),
    KB_METHOD_FN(DataSelectionDialog, "SELECTIONARRAY",
                 [](DataSelectionDialog& d, const Symbol& field) {
                     // The selection is gone after cleanup() and missing when no server was given,
                     // so a caller then gets an empty array here; the criterion methods below
                     // answer NIL in that case.
                     return d.selection() ? Value::array(d.selection()->selectionArray(field))
                                          : Value::array();
                 }),
    KB_METHOD_FN(DataSelectionDialog, "CHECKKRITERIEN",
                 [](DataSelectionDialog& d) {
                     return d.selection() ? Value(d.selection()->checkKriterien()) : Value();
                 }),
    KB_METHOD_FN(DataSelectionDialog, "SETKRITERIUMWILDCARD",
                 [](DataSelectionDialog& d, const Symbol& f, const Value& on) {
                     return d.selection() ? Value(d.selection()->setKriteriumWildcard(f, on))
                                          : Value();
                 }),
    KB_METHOD_FN(DataSelectionDialog, "SETKRITERIUMMULTIPLE",
                 [](DataSelectionDialog& d, const Symbol& f, const Value& on) {
                     return d.selection() ? Value(d.selection()->setKriteriumMultiple(f, on))
                                          : Value();
                 }),
    KB_METHOD_FN(DataSelectionDialog, "SETKRITERIUMLIST",
                 [](DataSelectionDialog& d, const Symbol& f, const Value& on) {
                     return d.selection() ? Value(d.selection()->setKriteriumList(f, on)) : Value();
                 }),
    KB_METHOD_FN(DataSelectionDialog, "SETKRITERIUMGOOGLE",
                 [](DataSelectionDialog& d, const Symbol& f, const Value& on) {
                     return d.selection() ? Value(d.selection()->setKriteriumGoogle(f, on))
                                          : Value();
                 }),
    KB_METHOD_FN(DataSelectionDialog, "PREFERFIELD",
                 [](DataSelectionDialog& d, core::Args a) {
                     return printing::property(
                         a, [&] { return Value(d.selection() && d.selection()->lPreferField); },
                         [&](const Value& v) {
                             // A value that is no logical leaves the setting as it was.
                             if (d.selection() && v.isLogical())
                                 d.selection()->lPreferField = v.asLogical();
                         });
                 }),
    KB_METHOD(DataSelectionDialog, selectFeld), KB_METHOD(DataSelectionDialog, deselectFeld),
    KB_METHOD_AS(DataSelectionDialog, "SELECTBUTTON", selectFeld),
    KB_METHOD_AS(DataSelectionDialog, "DESELECTBUTTON", deselectFeld),
    KB_METHOD(DataSelectionDialog, upButton), KB_METHOD(DataSelectionDialog, downButton),
    KB_METHOD(DataSelectionDialog, saveSelections), KB_METHOD(DataSelectionDialog, modifyKriterium),
    KB_METHOD(DataSelectionDialog, modifyButton), KB_METHOD(DataSelectionDialog, listBoxClick),
    KB_METHOD(DataSelectionDialog, listViewMouseButtonDoubleClick),
    KB_METHOD(DataSelectionDialog, exportButton), KB_METHOD(DataSelectionDialog, printButton),
    KB_METHOD(DataSelectionDialog, viewButton), KB_METHOD(DataSelectionDialog, excelButton),
    KB_METHOD(DataSelectionDialog, etikettenButton), KB_METHOD(DataSelectionDialog, saveLayout),
    KB_METHOD(DataSelectionDialog, openLayout), KB_METHOD(DataSelectionDialog, summenButton),
    KB_METHOD(DataSelectionDialog, optionenButton),
    KB_METHOD(DataSelectionDialog, spaltenBreiteButton),
    KB_METHOD(DataSelectionDialog, setEtikettenFelder),
    KB_METHOD_FN(DataSelectionDialog, "ETIKETTENSECTION",
                 [](DataSelectionDialog& d, const Value& v) {
                     if (d.selection() && v.isString())
                         d.selection()->cEtikettenSection = v.asString();
                 }),
    KB_METHOD_FN(DataSelectionDialog, "ETIKETTENINI",
                 [](DataSelectionDialog& d, const Value& v) {
                     if (d.selection() && v.isObject()) d.selection()->oEtikettenIni = v.asObject();
                 }),
    KB_METHOD_FN(DataSelectionDialog, "ETIKETTENGRAFISCH",
                 [](DataSelectionDialog& d, const Value& v) {
                     // Here a value that is no logical switches the setting off, unlike
                     // PREFERFIELD, which ignores it.
                     if (d.selection())
                         d.selection()->lEtikettenGrafisch = v.isLogical() && v.asLogical();
                 }))

DataSelectionDialog::DataSelectionDialog(core::Args args)
    : DataSelectionDialogForm(printing::windowArg(core::argAt(args, 0))),
      serverArg_(core::argAt(args, 1)),
      headingArg_(core::argAt(args, 2)),
      virtualsArg_(core::argAt(args, 3)),
      excludedArg_(core::argAt(args, 4)) {}

// The selection is built here and not in the constructor because shared_from_this() needs a shared
// pointer that already owns the dialog; until then the arguments wait in members. A server
// argument of another type leaves oSelection empty, and the form then opens without fields.
void DataSelectionDialog::completeCreation() {
    DataSelectionDialogForm::completeCreation();
    auto server = serverArg_.isObject()
                      ? std::dynamic_pointer_cast<dbserver::DbServer>(serverArg_.asObject())
                      : nullptr;
    if (server)
        oSelection =
            std::make_shared<DataSelection>(shared_from_this(), server, virtualsArg_, excludedArg_);
    // The selection now holds the server. Dropping this reference keeps the dialog from holding
    // the server alive after cleanup() has released it.
    serverArg_ = Value();
    // This is a copy: choosing a field takes it out of aAvailable only, while aFields stays the
    // full list from which openLayout() works out the free fields again.
    if (oSelection) aAvailable = oSelection->aFields;
    fill(alle(), aAvailable);
    if (gui::Control* t = control(kTitel)) {
        // A heading given by the caller wins; an empty one or one that is no text falls back to
        // the table's name, so a table KUNDE gets "Kunde".
        if (headingArg_.isString() && !headingArg_.asString().empty())
            t->setValue(headingArg_);
        else if (oSelection)
            t->setValue(Value(defaultHeading(oSelection->symServer.name())));
    }
    if (ui::EnhListView* lv = kriterien()) {
        // The check boxes are more than decoration: saveSelections() reads them to decide which
        // criteria are active.
        lv->setXlvStyle(ui::kLvsCheckBoxes, true);
        lv->setXlvStyle(ui::kLvsGridLines, true);
        lv->setXlvStyle(ui::kLvsFullRowSelect, true);
        // The column symbols are also the keys of the row values; modifyKriterium() reads the one
        // under kBeschr to find the criterion again.
        lv->addCol(kBeschr, core::resString(5058, "Beschreibung"), Value(15));
        lv->addCol(kVon, core::resString(5284, "von"), Value(17));
        lv->addCol(kBis, core::resString(5064, "bis"), Value(17));
    }
    // A double click in either list box reaches the dialog with the list's name.
    for (gui::ListBox* lb : {alle(), wahl()}) {
        if (!lb) continue;
        // The list widget is the context object of the connection, so Qt removes the connection
        // when the widget is destroyed. The name is captured by value because the loop variable is
        // gone by the time of the click.
        QObject::connect(
            lb->list(), &QListWidget::itemDoubleClicked, lb->list(),
            [this, name = lb->nameSym()](QListWidgetItem*) { listBoxClick(Value(name)); });
    }
}

// The first text that is set also becomes the base caption. layoutCaption() appends the layout
// name to that base, so after "Kunden - [A]" a second layout gives "Kunden - [B]" and not both
// names in a row.
void DataSelectionDialog::setCaptionText(const Value& text) {
    if (!text.isString()) return;
    setCaption(text.asString());
    if (cBaseCaption.empty()) cBaseCaption = text.asString();
}

// Takes the field as a symbol or a text. An empty field adds nothing and answers the present
// count; without a selection the answer is 0. The list view is not touched here, so a new
// criterion becomes visible with the next setup().
size_t DataSelectionDialog::addKriterium(core::Args a) {
    if (!oSelection) return 0;
    const Value field = core::argAt(a, 0);
    const Symbol sym = field.isSymbol()   ? field.asSymbol()
                       : field.isString() ? Symbol(field.asString())
                                          : Symbol();
    if (sym.empty()) return oSelection->aKriterien.size();
    return oSelection->addKriterium(sym, core::argAt(a, 1), core::argAt(a, 2), core::argAt(a, 3),
                                    core::argAt(a, 4), core::argAt(a, 5));
}

void DataSelectionDialog::setOrders(const Value& orders) {
    auto* combo = controlAs<gui::ComboBox>(kSortierung);
    if (!combo) return;
    combo->fillUsing(orders);
    combo->setCurrentItemNo(0);
}

// Rebuilds the rows from the criteria, in their order. saveSelections() takes row n for criterion
// n, so the rows must not be sorted or added in another order.
void DataSelectionDialog::setup() {
    ui::EnhListView* lv = kriterien();
    if (!lv || !oSelection) return;
    lv->deleteAll();
    for (const SelectKriteriumPtr& k : oSelection->aKriterien)
        if (auto item = k->getLvItem()) lv->addItem(*item);
}

// Closes the table through the selection before letting go of it. The list boxes keep their old
// items, which is harmless to the handlers because they test oSelection first.
void DataSelectionDialog::cleanup() {
    if (oSelection) oSelection->cleanup();
    oSelection.reset();
    aAvailable.clear();
}

// The pointer is borrowed from the selection's list and holds only as long as that criterion stays
// in it; null means no selection or no criterion on the field.
SelectKriterium* DataSelectionDialog::getKriterium(const Symbol& field) const {
    if (!oSelection) return nullptr;
    for (const SelectKriteriumPtr& k : oSelection->aKriterien)
        if (k->symField == field) return k.get();
    return nullptr;
}

void DataSelectionDialog::fillLists() {
    fill(alle(), aAvailable);
    fill(wahl(), oSelection ? oSelection->aSelected : std::vector<FieldEntry>{});
}

// The output and save buttons listed here need at least one chosen column, and the select button
// needs a free field. The label button is not handled here, since setEtikettenFelder() enables it.
void DataSelectionDialog::setButtonStates() {
    const bool chosen = oSelection && !oSelection->aSelected.empty();
    setEnabled(control(kSelect), !aAvailable.empty());
    for (int id : {kDeselect, kExport, kPrint, kExcel, kSaveLayout})
        setEnabled(control(id), chosen);
    setEnabled(control(kOpenLayout), true);
}

void DataSelectionDialog::selectFeld() {
    const std::string name = currentName(alle());
    if (name.empty() || !oSelection) return;
    // The caption has to be read before fillLists(), which empties the list box and with it the
    // current item.
    oSelection->aSelected.push_back({alle()->item(alle()->currentItemNo()), name});
    int removed = 0;
    if (auto it = findField(aAvailable, name); it != aAvailable.end()) {
        removed = static_cast<int>(it - aAvailable.begin()) + 1;
        aAvailable.erase(it);
    }
    fillLists();
    // Moves on to the field that slid into the gap. With A, B, C and D free and B chosen, removed
    // is 2 and three fields remain, so item 2, now C, becomes current.
    alle()->setCurrentItemNo(removed && removed < static_cast<int>(aAvailable.size()) ? removed
                                                                                      : 1);
    wahl()->setCurrentItemNo(static_cast<int>(oSelection->aSelected.size()));
    if (aAvailable.empty()) setEnabled(control(kSelect), false);
    // A size of 1 means that the list was empty before, which is the only moment when choosing a
    // field changes the state of the output buttons.
    if (oSelection->aSelected.size() == 1) setButtonStates();
}

// The mirror of selectFeld(). The field goes to the end of the free list and not back to its old
// place, and it becomes the current item there; only openLayout() rebuilds that list in the order
// of aFields.
void DataSelectionDialog::deselectFeld() {
    const std::string name = currentName(wahl());
    if (name.empty() || !oSelection) return;
    aAvailable.push_back({wahl()->item(wahl()->currentItemNo()), name});
    // A reference, so the erase below changes the selection itself.
    std::vector<FieldEntry>& chosen = oSelection->aSelected;
    int removed = 0;
    if (auto it = findField(chosen, name); it != chosen.end()) {
        removed = static_cast<int>(it - chosen.begin()) + 1;
        chosen.erase(it);
    }
    fillLists();
    wahl()->setCurrentItemNo(removed && removed < static_cast<int>(chosen.size()) ? removed : 1);
    alle()->setCurrentItemNo(static_cast<int>(aAvailable.size()));
    // Only the step to an empty choice changes the output buttons, and only the step from no free
    // field to one re-enables the select button.
    if (chosen.empty()) setButtonStates();
    if (aAvailable.size() == 1) setEnabled(control(kSelect), true);
}

// Item numbers start at 1 and vector positions at 0: with item 3 current, positions 2 and 1 are
// swapped and item 2 becomes current, so repeated clicks keep moving the same column. The test for
// n <= 1 covers both the top item and no current item.
void DataSelectionDialog::upButton() {
    if (!oSelection || !wahl()) return;
    const int n = wahl()->currentItemNo();
    if (n <= 1) return;
    std::swap(oSelection->aSelected[n - 1], oSelection->aSelected[n - 2]);
    fill(wahl(), oSelection->aSelected);
    wahl()->setCurrentItemNo(n - 1);
}

void DataSelectionDialog::downButton() {
    if (!oSelection || !wahl()) return;
    const int n = wahl()->currentItemNo();
    // The last item has no successor. With three columns item 3 stops here, while item 2 swaps
    // positions 1 and 2 and the mark follows to item 3.
    if (n < 1 || n >= static_cast<int>(oSelection->aSelected.size())) return;
    std::swap(oSelection->aSelected[n - 1], oSelection->aSelected[n]);
    fill(wahl(), oSelection->aSelected);
    wahl()->setCurrentItemNo(n + 1);
}

// Copies ticks, order and heading from the controls into the selection. The outputs read only the
// selection, so an edit in the dialog has no effect on them until this has run.
void DataSelectionDialog::saveSelections() {
    if (!oSelection) return;
    if (ui::EnhListView* lv = kriterien()) {
        // State image 2 is the ticked check box of a list view, 1 the empty one. Rows count from
        // 1, so criterion i belongs to row i + 1.
        for (size_t i = 0; i < oSelection->aKriterien.size(); ++i)
            oSelection->aKriterien[i]->lAktiv = lv->stateImageIndex(static_cast<int>(i) + 1) == 2;
    }
    // setOrder() ignores an empty value or one that is no text, so with no order chosen the
    // previous one stays.
    if (auto* combo = controlAs<gui::ComboBox>(kSortierung)) oSelection->setOrder(combo->value());
    if (gui::Control* t = control(kTitel); t && t->value().isString())
        oSelection->cCaption = t->value().asString();
}

// Creates a dialog class by its name with this dialog as the first argument, before the caller's
// own. The cast is needed because shared_from_this() gives a pointer to const in a const method.
// The argument list is built over the local vector, which therefore has to outlive the create
// call.
core::ObjectPtr DataSelectionDialog::subDialog(const char* cls,
                                               const std::vector<Value>& args) const {
    std::vector<Value> all{Value(std::const_pointer_cast<core::Object>(shared_from_this()))};
    all.insert(all.end(), args.begin(), args.end());
    return core::ClassRegistry::instance().create(Symbol(cls), core::Args(all.data(), all.size()));
}

// Shows the dialog and then asks for its result, in that order. A dialog that could not be created
// and a result that is no number both count as 0, which callers do not take for acceptance.
int DataSelectionDialog::runSubDialog(const core::ObjectPtr& d) {
    if (!d) return 0;
    d->send("SHOW", {Value(gui::SHOW_CENTERED)});
    const Value r = d->send("RESULT");
    return r.isNumber() ? static_cast<int>(r.asNumber()) : 0;
}

// Goes from the row to its field, from there to the criterion, and lets a sub-dialog edit the
// bounds. Answers true only if the user accepted and the criterion was updated; a missing row, an
// unknown field or a cancelled dialog changes nothing.
bool DataSelectionDialog::modifyKriterium(int row) {
    ui::EnhListView* lv = kriterien();
    if (!lv || !oSelection) return false;
    auto item = lv->getItemAttributes(row);
    if (!item) return false;
    const Value fieldValue = item->getValue(kBeschr);
    const Symbol field = fieldValue.isSymbol()   ? fieldValue.asSymbol()
                         : fieldValue.isString() ? Symbol(fieldValue.asString())
                                                 : Symbol();
    SelectKriterium* k = getKriterium(field);
    if (!k) return false;
    core::ObjectPtr d;
    // The type of the present lower bound picks the dialog: a logical gets the one with a single
    // value, anything else the one with both bounds and the mode switches.
    if (k->uVon.isLogical()) {
        d = subDialog("DATASELECTIONDETAILLOGICDIALOG", {k->uVon, Value(field), Value(k->cBeschr)});
    } else {
        d = subDialog("DATASELECTIONDETAILDIALOG",
                      {k->uVon, k->uBis, Value(field), Value(k->cBeschr), Value(k->lMultiple),
                       Value(k->lWildcard), Value(k->lGoogle)});
        // An input picture is passed on only for plain criteria, since a list of values or a
        // wildcard pattern need not fit the field's mask.
        if (d && !k->lMultiple && !k->lWildcard)
            if (const std::string picture = oSelection->getPicture(field); !picture.empty())
                d->send("SETPICTURE", {Value(picture)});
    }
    // This also guards the sends below: a null dialog gives 0 and leaves here, so d is valid
    // afterwards.
    if (runSubDialog(d) != 1) return false;
    const Value von = d->send("VON"), bis = d->send("BIS");
    // Two texts go through setVon() and setBis(); as soon as one of the values is no text, both
    // are stored directly and keep their type.
    if (von.isString() && bis.isString()) {
        k->setVon(von);
        k->setBis(bis);
    } else {
        k->uVon = von;
        k->uBis = bis;
    }
    // The existing item is handed in to be updated, so the row is changed in place and the list is
    // not rebuilt.
    if (auto updated = k->getLvItem(item)) lv->setItemAttributes(*updated);
    return true;
}

void DataSelectionDialog::modifyButton() {
    if (ui::EnhListView* lv = kriterien(); lv && lv->selectedItem() > 0)
        modifyKriterium(lv->selectedItem());
}

// A double click on a free field chooses it, while one on a chosen field opens its column
// properties and does not remove it. Other control names are ignored.
void DataSelectionDialog::listBoxClick(const Value& control) {
    const Symbol name = control.isSymbol()   ? control.asSymbol()
                        : control.isString() ? Symbol(control.asString())
                                             : Symbol();
    if (name == Symbol("ALLE"))
        selectFeld();
    else if (name == Symbol("WAHL"))
        spaltenBreiteButton();
}

void DataSelectionDialog::listViewMouseButtonDoubleClick(const Value&, const Value& item) {
    if (item.isObject())
        if (auto* i = dynamic_cast<gui::ListViewItem*>(item.asObject().get()))
            modifyKriterium(i->itemIndex());
}

// ---- outputs ------------------------------------------------------------------------------

namespace {
// Without a user INI file, or when the key is absent, the answer is false, so callers take their
// default path.
bool iniLogic(const char* key) {
    auto ini = files::userIniFile();
    return ini && ini->getLogic(kIniSection, key, Value(false));
}
}  // namespace

void DataSelectionDialog::exportButton() {
    if (!oSelection) return;
    // Read once, so that the filter offered in the dialog and the writer used below agree: "*.TXT"
    // goes with the delimited file, "*.SLK" with SYLK.
    const bool delimited = iniLogic("DelimitedExport");
    gui::FileDialogRequest request;
    request.owner = this;
    request.filters = {{delimited ? "*.TXT" : "*.SLK", delimited ? "*.TXT" : "*.SLK"}};
    const std::string file = gui::saveFileDialog(request);
    WaitPointer wait(shared_from_this());
    if (file.empty()) return;
    saveSelections();
    // The success box appears only when the writer answers true.
    const bool written =
        delimited ? oSelection->createDelimitedFile(file, false) : oSelection->createSylkFile(file);
    if (written)
        core::msgBox(Value(shared_from_this()), Value(core::resString(5076, "Datei-Export")),
                     Value(core::parmSubst(
                         core::resString(5081, "Die Export-Datei %1 wurde erstellt!"), file)));
}

// The wait pointer lasts until the method returns, so it covers saving the settings as well as the
// print call.
void DataSelectionDialog::printButton() {
    if (!oSelection) return;
    WaitPointer wait(shared_from_this());
    saveSelections();
    oSelection->print(Value(false));
}

void DataSelectionDialog::viewButton() {
    if (!oSelection) return;
    WaitPointer wait(shared_from_this());
    saveSelections();
    oSelection->view();
}

// With no column chosen the button only beeps. If TempDatei is set, the user names the file,
// starting in SavePath or else the temporary folder; if not, a new temporary file is used without
// asking.
void DataSelectionDialog::excelButton() {
    if (!oSelection || oSelection->aSelected.empty()) {
        core::msgBeep();
        return;
    }
    std::string file;
    if (iniLogic("TempDatei")) {
        auto ini = files::userIniFile();
        std::string folder = ini ? ini->getString(kIniSection, "SavePath", os::tempDirectory())
                                 : os::tempDirectory();
        folder = os::withTrailingSeparator(folder);
        gui::FileDialogRequest request;
        request.owner = this;
        request.caption = core::resString(5113, "Export-Datei auswählen");
        request.startFolder = folder;
        request.filters = {{"*.SLK", "*.SLK"}};
        file = gui::saveFileDialog(request);
        if (file.empty()) return;
    } else {
        file = os::createTempFile(".SLK");
        if (file.empty()) {
            // No file name exists at this point, so the box is given the folder with a pattern.
            cannotCreateFile(shared_from_this(), os::privateTempDirectory() + "*.SLK");
            return;
        }
    }
    WaitPointer wait(shared_from_this());
    saveSelections();
    // The SYLK writer opens the file it has written; one open is enough.
    oSelection->createSylkFile(file);
}

void DataSelectionDialog::etikettenButton() {
    if (!oSelection) return;
    WaitPointer wait(shared_from_this());
    saveSelections();
    druckEtiketten(*oSelection);
}

void DataSelectionDialog::setEtikettenFelder(const Value& fields) {
    if (!oSelection) return;
    // The namespace is required: inside this method the bare name finds the member itself, which
    // hides the free function.
    selection::setEtikettenFelder(*oSelection, fields);
    setEnabled(control(kEtiketten), true);
}

// ---- layouts and sub-dialogs --------------------------------------------------------------

void DataSelectionDialog::layoutCaption() {
    // Does nothing until the selection has a file name, so a dialog without a layout keeps its
    // plain caption.
    if (!oSelection) return;
    const std::string name = oSelection->pureFileName();
    if (!name.empty()) setCaption(cBaseCaption + " - [" + name + "]");
}

void DataSelectionDialog::saveLayout() {
    if (!oSelection) return;
    // Without this step the layout would hold the ticks, order and heading as they were at the
    // last output, not as they stand on screen.
    saveSelections();
    oSelection->save();
    layoutCaption();
}

// When the load fails or is cancelled, the controls are left alone. Otherwise order, heading and
// criteria rows are set from the selection, and the free fields are worked out last: with fields
// A, B and C and a layout that chose B, aAvailable becomes A and C.
void DataSelectionDialog::openLayout() {
    if (!oSelection || !oSelection->load()) return;
    if (auto* combo = controlAs<gui::ComboBox>(kSortierung))
        printing::selectComboValue(*combo, Value(oSelection->cOrder));
    if (gui::Control* t = control(kTitel)) t->setValue(Value(oSelection->cCaption));
    setup();
    layoutCaption();
    aAvailable.clear();
    for (const FieldEntry& e : oSelection->aFields)
        if (findField(oSelection->aSelected, e.name) == oSelection->aSelected.end())
            aAvailable.push_back(e);
    fillLists();
    setButtonStates();
}

void DataSelectionDialog::summenButton() {
    runSubDialog(subDialog("DATASELECTIONSUMMENDIALOG", {}));
}

void DataSelectionDialog::optionenButton() {
    runSubDialog(subDialog("DATASELECTIONOPTIONENDIALOG", {}));
}

// Works on the current item of the chosen list; with none current, no dialog is opened.
void DataSelectionDialog::spaltenBreiteButton() {
    const std::string name = currentName(wahl());
    if (name.empty()) return;
    runSubDialog(subDialog("DATASELECTIONSPALTENDIALOG", {Value(name)}));
}

}  // namespace kb::selection

namespace kb::selection {

// Must have run before these dialogs are created by class name. The flag makes repeated calls
// harmless, and since it is set first, a nested call would return at once.
void registerSelectionClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    gui::registerWindowClass<DataSelectionDialog>();
    registerSelectionDialogClasses();
}

}  // namespace kb::selection
