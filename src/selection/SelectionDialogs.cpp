/*
 * Runs the modal dialogs in which the user edits a data selection: the bounds of one criterion, a
 * yes/no criterion, the report options, the layout of one column and the choice of totals. Each
 * dialog fills its controls in completeCreation() and takes them over in okButton(), which ends it
 * with result 1. The two criterion dialogs keep the outcome for the caller to fetch by VON and
 * BIS, while the other three write into the DataSelection reached through their owner window. Pick
 * lists are addressed by positions counted from 1, with 0 for no match.
 */
#include "selection/SelectionDialogs.h"

#include <algorithm>

#include "files/IniFileSpec.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ItemViews.h"
#include "platform/gui/StdDialogs.h"
#include "platform/os/Folders.h"
#include "printing/EtikettenSetup.h"
#include "printing/PrinterDialogSupport.h"
#include "selection/DataSelection.h"
#include "selection/DataSelectionDialog.h"
#include "selection/SelectKriterium.h"
#include "ui/controls/DateFunction.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/controls/SpecialControl.h"
#include "ui/dialogs/SelectDate.h"

namespace kb::selection {

using core::Symbol;
using core::Value;

namespace {
// Shared by reading and writing in the options dialog; both sides must use the same section or the
// saved settings are not found again.
constexpr const char* kIniSection = "DataSelection";

// A pick list entry is either a plain value or an array whose second element is the value. An
// array of fewer than two elements comes back whole. The result refers into the item or is the
// item itself, so it must not outlive it.
const Value& itemValue(const Value& item) {
    if (item.isArray() && item.asArray() && item.asArray()->size() >= 2)
        return (*item.asArray())[1];
    return item;
}

// A comparison that yields no answer counts as different.
bool exactlyEqual(const Value& a, const Value& b) {
    return core::valuesExactlyEqual(a, b).value_or(false);
}

// Accepts a symbol or its name as text; anything else, a missing argument included, becomes the
// empty symbol.
Symbol symbolOf(const Value& v) {
    return v.isSymbol() ? v.asSymbol() : v.isString() ? Symbol(v.asString()) : Symbol();
}

// Only a logical true switches an option on; NIL, a missing argument or a value of another type
// counts as off.
bool logicalArg(const Value& v) {
    return v.isLogical() && v.asLogical();
}

// The dialogs are driven by message name, so the result arrives as a Value. No dialog or a result
// that is no number gives 0, which callers treat like a cancel, since they only act on 1.
int resultOf(const core::ObjectPtr& d) {
    if (!d) return 0;
    const Value r = d->send("RESULT");
    return r.isNumber() ? static_cast<int>(r.asNumber()) : 0;
}

// SELECTED may deliver a single number or an array of numbers; both become a list. Entries that
// are no numbers are skipped, and anything else gives an empty list.
std::vector<int> positionsOf(const Value& selected) {
    std::vector<int> out;
    if (selected.isNumber()) {
        out.push_back(static_cast<int>(selected.asNumber()));
    } else if (selected.isArray() && selected.asArray()) {
        for (const Value& v : *selected.asArray())
            if (v.isNumber()) out.push_back(static_cast<int>(v.asNumber()));
    }
    return out;
}

// Blank texts and empty dates count as empty, but the number 0 and a logical false do not. So a
// to-value of 0 is not overwritten when searchVon() copies its choice.
bool isEmptyValue(const Value& v) {
    if (v.isNil()) return true;
    if (v.isString()) return core::allTrim(v.asString()).empty();
    if (v.isDate()) return v.asDate().empty();
    return false;
}
}  // namespace

// Gives the position of the first match, counted from 1, or 0. For the list {{"Nord", 10}, {"Süd",
// 20}} both the number 20 and the text "20" give 2: a text is compared with a numeric second
// element through that number's trimmed text. The searched text itself is not trimmed, so " 20"
// does not match there. Arrays of fewer than two elements are passed over.
int getSelectPosition(const core::Array& list, const Value& value) {
    for (size_t i = 0; i < list.size(); ++i) {
        const Value& item = list[i];
        if (item.isArray() && item.asArray() && item.asArray()->size() >= 2) {
            const Value& second = (*item.asArray())[1];
            if (value.isString() && second.isNumber()) {
                if (value.asString() == core::allTrim(second.toText())) return int(i) + 1;
            } else if (exactlyEqual(value, second)) {
                return int(i) + 1;
            }
        } else if (!item.isArray() && exactlyEqual(value, item)) {
            return int(i) + 1;
        }
    }
    return 0;
}

// The pointer is borrowed from the main dialog and must not be deleted. It is null when the owner
// is another kind of window or has no selection, so every dialog using it tests it first.
DataSelection* ownerSelection(gui::Window* owner) {
    auto* main = dynamic_cast<DataSelectionDialog*>(owner);
    return main ? main->selection().get() : nullptr;
}

// ---- SELECTLOOKUPSLE ----------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(SelectLookupSle, "SELECTLOOKUPSLE", ui::LookupSLE,
                      KB_METHOD(SelectLookupSle, fillUsing), KB_METHOD(SelectLookupSle, getElement),
                      KB_METHOD(SelectLookupSle, setMultipleSelect),
                      KB_METHOD(SelectLookupSle, xLookup))

void SelectLookupSle::fillUsing(const Value& items) {
    // The list is copied from the array; any other value empties it, which also makes setValue()
    // treat texts as plain input again.
    items_ = items.isArray() && items.asArray() ? *items.asArray() : core::Array{};
}

// Answers only in multiple mode. Positions count from 1, so 0 and positions past the end give NIL
// instead of reaching outside the list.
Value SelectLookupSle::getElement(int n) const {
    if (!multiple_ || n < 1 || n > static_cast<int>(items_.size())) return {};
    return itemValue(items_[n - 1]);
}

// Called with NIL or any value that is not logical, it switches multiple selection on; only a
// logical false switches it off.
bool SelectLookupSle::setMultipleSelect(const Value& on) {
    multiple_ = on.isLogical() ? on.asLogical() : true;
    return multiple_;
}

// The central step of multiple selection: it keeps the positions and shows their values joined by
// commas, so positions 1 and 3 of the values 10, 20, 30 show as "10,30". Without multiple mode
// getElement() would supply NIL for each position. No positions give an empty text.
void SelectLookupSle::selectPositions(const std::vector<int>& positions, const Value& items) {
    // The new list has to be in place before the loop, because getElement() reads its texts from
    // items_. Without an array the present list stays.
    if (items.isArray() && items.asArray()) items_ = *items.asArray();
    positions_ = positions;
    std::string text;
    for (size_t i = 0; i < positions_.size(); ++i) {
        if (i) text += ",";
        text += core::allTrim(getElement(positions_[i]).toText());
    }
    // The base class method is called on purpose: this class's own setValue() would look the text
    // up and come back here without end.
    ui::LookupSLE::setValue(Value(text));
}

// In multiple mode a text is taken as values separated by "-" and translated into positions. With
// the values 10, 20, 30 the text "10-20-99" gives the positions 1 and 2 and shows "10,20"; the
// unknown 99 is dropped. Outside multiple mode, without a list, or for a value that is no text,
// the value goes to the field unchanged.
void SelectLookupSle::setValue(const Value& v) {
    if (!multiple_ || !v.isString() || items_.empty()) {
        ui::LookupSLE::setValue(v);
        return;
    }
    std::vector<int> found;
    for (const std::string& part : splitString2Array(v.asString(), {"-"})) {
        const std::string wanted = core::allTrim(part);
        for (size_t i = 0; i < items_.size(); ++i)
            if (core::allTrim(itemValue(items_[i]).toText()) == wanted) {
                // Only the first matching entry counts, so a value listed twice yields one
                // position per piece. The stored position is one higher than the index.
                found.push_back(int(i) + 1);
                break;
            }
    }
    selectPositions(found);
}

// In single mode the normal lookup block runs. In multiple mode the field opens the choice dialog
// itself on its own list, with the current positions preselected, and replaces them only when the
// dialog ends with 1.
void SelectLookupSle::xLookup() {
    if (!multiple_) {
        lookup();
        return;
    }
    std::vector<Value> pre;
    for (int p : positions_) pre.emplace_back(p);
    // The order is fixed by position: owner, list, preselection, multiple choice. The owner may be
    // absent and is then passed as NIL.
    const Value args[] = {owner() ? Value(owner()->shared_from_this()) : Value(),
                          Value::array(items_), Value::array(core::Array(pre)), Value(true)};
    core::ObjectPtr d =
        core::ClassRegistry::instance().create(Symbol("CHOICEDIALOG"), core::Args(args, 4));
    if (!d) return;
    d->send("SHOW", {Value(gui::SHOW_CENTERED)});
    if (resultOf(d) == 1) selectPositions(positionsOf(d->send("SELECTED")));
}

// ---- the detail dialog --------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(DataSelectionDetailDialogForm, "_DATASELECTIONDETAILDIALOG",
                      ui::GeneralDialogWindow)

DataSelectionDetailDialogForm::DataSelectionDetailDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_DATASELECTIONDETAILDIALOG"), true) {}

void DataSelectionDetailDialogForm::postInit() {
    printing::setControlText(*this, kName, 5216, "Name Kriterium");
    printing::setControlText(*this, kScVon, 5287, "von Wert");
    printing::setControlText(*this, kScBis, 5067, "bis Wert");
    setCaption(core::resString(5099, "Einschränkungen definieren"));
    escKeyClose(Value(true));
    ui::GeneralDialogWindow::postInit();
}

// Created by class name with positional arguments: owner, from-value, to-value, field, caption,
// and the switches for several values, contains and word search. After SHOW the caller asks RESULT
// and, for 1, fetches the values through VON and BIS.
KB_DEFINE_CLASS_NAMED(DataSelectionDetailDialog, "DATASELECTIONDETAILDIALOG",
                      DataSelectionDetailDialogForm,
                      KB_METHOD_FN(DataSelectionDetailDialog, "SHOW",
                                   [](DataSelectionDetailDialog& d, const Value& state) {
                                       return printing::showModal(d, state, gui::SHOW_CENTERED);
                                   }),
                      KB_METHOD_FN(DataSelectionDetailDialog, "RESULT",
                                   [](DataSelectionDetailDialog& d) { return d.result(); }),
                      KB_METHOD_FN(DataSelectionDetailDialog, "VON",
                                   [](DataSelectionDetailDialog& d) { return d.von(); }),
                      KB_METHOD_FN(DataSelectionDetailDialog, "BIS",
                                   [](DataSelectionDetailDialog& d) { return d.bis(); }),
                      KB_METHOD(DataSelectionDetailDialog, setPicture),
                      KB_METHOD(DataSelectionDetailDialog, okButton),
                      KB_METHOD(DataSelectionDetailDialog, searchVon),
                      KB_METHOD(DataSelectionDetailDialog, searchBis))

DataSelectionDetailDialog::DataSelectionDetailDialog(core::Args a)
    : DataSelectionDetailDialogForm(printing::windowArg(core::argAt(a, 0))),
      von_(core::argAt(a, 1)),
      bis_(core::argAt(a, 2)),
      field_(symbolOf(core::argAt(a, 3))),
      caption_(core::argAt(a, 4).isString() ? core::argAt(a, 4).asString() : ""),
      multiple_(logicalArg(core::argAt(a, 5))),
      wildcard_(logicalArg(core::argAt(a, 6))),
      google_(logicalArg(core::argAt(a, 7))) {}

// Null when the dialog was opened by another kind of window; then there is no criterion to ask,
// and only dates get a lookup.
DataSelectionDialog* DataSelectionDetailDialog::mainDialog() const {
    return dynamic_cast<DataSelectionDialog*>(owner());
}

// Sets the dialog up in dependent steps: decide whether a lookup exists, attach or hide it, fix
// the kind of value, set up both fields for it, and only then put the values in. The layout for
// the single-text modes comes last.
void DataSelectionDetailDialog::completeCreation() {
    DataSelectionDetailDialogForm::completeCreation();
    if (gui::Control* c = control(kName)) c->setCaption(caption_);
    // A date can be picked without help from the criterion. For other values a lookup is offered
    // only if the criterion names a lookup server or has a pick list.
    if (von_.isDate()) {
        lookup_ = true;
    } else if (DataSelectionDialog* main = mainDialog()) {
        if (SelectKriterium* k = main->getKriterium(field_))
            lookup_ = !k->symServer.empty() || !k->aLookup.empty();
    }
    SelectLookupSle* edits[] = {vonEdit(), bisEdit()};
    for (int i = 0; i < 2; ++i) {
        SelectLookupSle* e = edits[i];
        if (!e) continue;
        // The index is captured by copy, so each field calls its own search after this loop has
        // ended. The block holds a plain pointer to the dialog and must not be called once the
        // dialog is gone.
        if (lookup_)
            e->setLookup(ui::functionBlock([this, i](core::Args) {
                i == 0 ? searchVon() : searchBis();
                return Value();
            }));
        else
            e->hidePB();
    }
    // The type of the from-value alone decides for both fields, and okButton() converts both by
    // it. A from-value of NIL therefore makes both sides text.
    kind_ = von_.isDate() ? Kind::Date : von_.isNumber() ? Kind::Numeric : Kind::String;
    for (SelectLookupSle* e : edits) {
        if (!e) continue;
        if (kind_ == Kind::Date) {
            e->setFieldType('D');
            e->setPicture(ui::getDatePicture());
        } else if (kind_ == Kind::Numeric) {
            e->setFieldType('N', 20, 6);
        }
    }
    if (vonEdit()) vonEdit()->setValue(von_);
    if (bisEdit()) bisEdit()->setValue(bis_);
    setCaption(caption_);
    // In these modes the user enters one text in the from-field, so the to-side is disabled and
    // its room is used. With a width of 300 the dialog becomes 600 wide, the from-field grows by
    // 300, and the OK and Cancel buttons move right by 150 to keep their place relative to the
    // middle.
    if (wildcard_ || multiple_ || google_) {
        for (int id : {kScBis, kBis})
            if (gui::Control* c = control(id)) c->disable();
        if (bisEdit()) bisEdit()->disable();
        const gui::Dimension size = this->size();
        // The old width is kept in its own variable because the steps after setSize() still
        // calculate with it.
        const int w = size.width;
        setSize({2 * w, size.height});
        if (SelectLookupSle* e = vonEdit()) {
            const gui::Dimension s = e->size();
            e->setSize({s.width + w, s.height});
        }
        for (int id : {kOk, kCancel})
            if (gui::Control* c = control(id)) {
                const gui::Point p = c->origin();
                c->setOrigin({p.x + w / 2, p.y});
            }
    }
    // Switched on only after the values are set, so the text handed in appears as it is and is not
    // cut at "-" and matched against a list.
    if (multiple_ && vonEdit()) vonEdit()->setMultipleSelect(Value(true));
}

// Both values are put in again after the picture changes. They come from von_ and bis_, not from
// the fields, so input typed but not yet confirmed is replaced.
void DataSelectionDetailDialog::setPicture(const std::string& picture) {
    for (SelectLookupSle* e : {vonEdit(), bisEdit()})
        if (e) e->setPicture(picture);
    if (vonEdit()) vonEdit()->setValue(von_);
    if (bisEdit()) bisEdit()->setValue(bis_);
}

// Turns a field's value into the type the criterion had when the dialog opened, so the caller gets
// a date for a date and a number for a number. Texts pass unchanged, and a value already of the
// right type is returned as it is.
Value DataSelectionDetailDialog::convert(Kind kind, const Value& v) {
    switch (kind) {
        case Kind::Date:
            if (v.isDate()) return v;
            return Value(ui::readDateText(v.isString() ? v.asString() : v.toText()));
        case Kind::Numeric: {
            if (v.isNumber()) return v;
            // Reads the longest numeric beginning of the text: an optional sign, digits, and one
            // comma or point as the decimal separator. "12,5 kg" is cut to "12,5", becomes "12.5"
            // and gives 12.5. A second separator ends the number.
            const std::string t = core::allTrim(v.isString() ? v.asString() : v.toText());
            size_t end = 0;
            if (end < t.size() && (t[end] == '-' || t[end] == '+')) ++end;
            bool point = false;
            while (end < t.size() && (std::isdigit(static_cast<unsigned char>(t[end])) ||
                                      ((t[end] == '.' || t[end] == ',') && !point))) {
                point = point || t[end] == '.' || t[end] == ',';
                ++end;
            }
            std::string number = t.substr(0, end);
            std::replace(number.begin(), number.end(), ',', '.');
            char* stop = nullptr;
            // An empty beginning gives 0 without a conversion, and a lone sign also ends as 0, so
            // a text that is no number never stops the dialog from closing.
            const double d = number.empty() ? 0 : std::strtod(number.c_str(), &stop);
            return Value(d);
        }
        case Kind::String:
            break;
    }
    return v;
}

// The only place where von_ and bis_ take over the input; after a cancel they still hold the
// values handed in. A missing field leaves its value untouched.
void DataSelectionDetailDialog::okButton() {
    if (vonEdit()) von_ = convert(kind_, vonEdit()->value());
    if (bisEdit()) bis_ = convert(kind_, bisEdit()->value());
    endDialog(1);
}

// The part of the search common to both bounds. True means the search is finished, also when the
// field is missing or the user cancelled; false means neither a date nor a usable lookup table
// applies and the caller should offer the pick list. Callers may rely on the field being present
// after false.
bool DataSelectionDetailDialog::searchDateOrTable(SelectLookupSle* edit) {
    if (!edit) return true;
    if (von_.isDate()) {
        const Value args[] = {Value(shared_from_this()), Value(edit->shared_from_this())};
        // The date dialog receives the edit field itself as its second argument; no result is read
        // back here.
        if (core::ObjectPtr d =
                core::ClassRegistry::instance().create(Symbol("SELECTDATE"), core::Args(args, 2)))
            d->send("SHOW", {Value(gui::SHOW_CENTERED)});
        return true;
    }
    DataSelectionDialog* main = mainDialog();
    SelectKriterium* k = main ? main->getKriterium(field_) : nullptr;
    // The class must also be registered under that name. If it is not, the search falls back to
    // the pick list.
    if (k && !k->symServer.empty() && core::ClassRegistry::instance().has(k->symServer)) {
        const Value args[] = {Value(shared_from_this()), Value(k->symServer),
                              Value::array({Value(k->symDisplay), Value(k->symValue)}),
                              Value(k->cOrder)};
        core::ObjectPtr d =
            core::ClassRegistry::instance().create(Symbol("DBCHOICEDIALOG"), core::Args(args, 4));
        if (!d) return true;
        d->send("SHOW", {Value(gui::SHOW_CENTERED)});
        // Only the value field of the chosen record is taken over. It is read before CLEANUP is
        // sent, because it depends on the record the dialog's server stands on.
        if (resultOf(d) == 1) {
            const Value s = d->send("SERVER");
            if (auto* server =
                    s.isObject() ? dynamic_cast<dbserver::DbServer*>(s.asObject().get()) : nullptr)
                edit->setValue(server->fieldGet(Value(k->symValue)));
        }
        // Sent after a cancel as well, so the dialog can tidy up in both cases.
        d->send("CLEANUP");
        return true;
    }
    return false;
}

// The list is fetched through the main dialog's selection on first use and kept. An empty result
// is not remembered as final, so the next search asks again.
const core::Array& DataSelectionDetailDialog::lookupList() {
    if (list_.empty()) {
        if (DataSelectionDialog* main = mainDialog())
            if (main->selection()) list_ = main->selection()->selectionArray(field_);
    }
    return list_;
}

// Offers the pick list for the from-value with the present input preselected. A cancel changes
// nothing. In multiple mode the choice replaces the whole text; otherwise one entry is taken, and
// an empty to-field receives it too.
void DataSelectionDetailDialog::searchVon() {
    SelectLookupSle* von = vonEdit();
    if (searchDateOrTable(von)) return;
    const core::Array& list = lookupList();
    if (list.empty()) return;
    Value pre;
    if (multiple_) {
        core::Array positions;
        // The comma-separated text is turned back into positions, the reverse of
        // selectPositions(). From "10,20" the pieces "10" and "20" are looked up separately; a
        // piece not in the list contributes 0.
        const std::string text = von->textValue();
        size_t start = 0;
        while (true) {
            const size_t comma = text.find(',', start);
            // For the last piece comma is npos; the length is then far too large and substr()
            // simply takes the rest. This happens before the test for the end so that the last
            // piece is not lost.
            positions.emplace_back(
                getSelectPosition(list, Value(text.substr(start, comma - start))));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        pre = Value::array(std::move(positions));
    } else {
        pre = Value(getSelectPosition(list, von->value()));
    }
    const Value args[] = {Value(shared_from_this()), Value::array(list), pre, Value(multiple_)};
    core::ObjectPtr d =
        core::ClassRegistry::instance().create(Symbol("CHOICEDIALOG"), core::Args(args, 4));
    if (!d) return;
    d->send("SHOW", {Value(gui::SHOW_CENTERED)});
    if (resultOf(d) != 1) return;
    const std::vector<int> chosen = positionsOf(d->send("SELECTED"));
    if (multiple_) {
        // The list travels with the positions because the field needs it to turn them into texts.
        // Confirming with nothing chosen empties the field.
        von->selectPositions(chosen, Value::array(list));
        return;
    }
    const int n = chosen.empty() ? 0 : chosen.front();
    // Guards the access below: no choice counts as 0, and a position past the end is ignored.
    if (n < 1 || n > static_cast<int>(list.size())) return;
    von->setValue(itemValue(list[n - 1]));
    // Picking 20 with an empty to-field gives the range 20 to 20, a search for that one value. A
    // to-value already entered is kept.
    if (SelectLookupSle* bis = bisEdit(); bis && isEmptyValue(bis->value()))
        bis->setValue(itemValue(list[n - 1]));
}

// Like searchVon(), but with a single choice and no preselection, and the from-field is left
// alone.
void DataSelectionDetailDialog::searchBis() {
    SelectLookupSle* bis = bisEdit();
    if (searchDateOrTable(bis)) return;
    const core::Array& list = lookupList();
    if (list.empty()) return;
    const Value args[] = {Value(shared_from_this()), Value::array(list)};
    core::ObjectPtr d =
        core::ClassRegistry::instance().create(Symbol("CHOICEDIALOG"), core::Args(args, 2));
    if (!d) return;
    d->send("SHOW", {Value(gui::SHOW_CENTERED)});
    if (resultOf(d) != 1) return;
    const std::vector<int> chosen = positionsOf(d->send("SELECTED"));
    const int n = chosen.empty() ? 0 : chosen.front();
    if (n >= 1 && n <= static_cast<int>(list.size())) bis->setValue(itemValue(list[n - 1]));
}

// ---- the logic dialog ---------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(DataSelectionDetailLogicDialogForm, "_DATASELECTIONDETAILLOGICDIALOG",
                      ui::GeneralDialogWindow)

DataSelectionDetailLogicDialogForm::DataSelectionDetailLogicDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_DATASELECTIONDETAILLOGICDIALOG"), true) {}

// Arguments are owner, value, field and caption. VON and BIS both return the one check box state,
// so a caller can fetch the result just as it does from the detail dialog.
KB_DEFINE_CLASS_NAMED(DataSelectionDetailLogicDialog, "DATASELECTIONDETAILLOGICDIALOG",
                      DataSelectionDetailLogicDialogForm,
                      KB_METHOD_FN(DataSelectionDetailLogicDialog, "SHOW",
                                   [](DataSelectionDetailLogicDialog& d, const Value& state) {
                                       return printing::showModal(d, state, gui::SHOW_CENTERED);
                                   }),
                      KB_METHOD_FN(DataSelectionDetailLogicDialog, "RESULT",
                                   [](DataSelectionDetailLogicDialog& d) { return d.result(); }),
                      KB_METHOD_FN(DataSelectionDetailLogicDialog, "VON",
                                   [](DataSelectionDetailLogicDialog& d) { return d.value(); }),
                      KB_METHOD_FN(DataSelectionDetailLogicDialog, "BIS",
                                   [](DataSelectionDetailLogicDialog& d) { return d.value(); }),
                      KB_METHOD(DataSelectionDetailLogicDialog, okButton))

DataSelectionDetailLogicDialog::DataSelectionDetailLogicDialog(core::Args a)
    : DataSelectionDetailLogicDialogForm(printing::windowArg(core::argAt(a, 0))),
      value_(logicalArg(core::argAt(a, 1))),
      field_(symbolOf(core::argAt(a, 2))),
      caption_(core::argAt(a, 3).isString() ? core::argAt(a, 3).asString() : "") {}

// A starting value that was not a logical true shows as an unticked box.
void DataSelectionDetailLogicDialog::completeCreation() {
    DataSelectionDetailLogicDialogForm::completeCreation();
    if (auto* box = controlAs<gui::CheckBox>(100)) {
        box->setCaption(caption_);
        box->setChecked(value_);
    }
    setCaption(caption_);
    escKeyClose(Value(true));
}

// The value changes only here, so a cancel keeps the one handed in. Without the check box the old
// value is confirmed.
void DataSelectionDetailLogicDialog::okButton() {
    if (auto* box = controlAs<gui::CheckBox>(100)) value_ = box->checked();
    endDialog(1);
}

// ---- the options dialog -------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(DataSelectionOptionenDialogForm, "_DATASELECTIONOPTIONENDIALOG",
                      ui::GeneralDialogWindow)

DataSelectionOptionenDialogForm::DataSelectionOptionenDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_DATASELECTIONOPTIONENDIALOG"), true) {}

void DataSelectionOptionenDialogForm::postInit() {
    setCaption(core::resString(5240, "Report-Optionen"));
    printing::setControlText(*this, 100, 5240, "Report-Optionen");
    printing::setControlText(*this, kQuerformat, 2817, "Im Querformat drucken");
    printing::setControlText(*this, 102, 2818, "Schriftart");
    printing::setControlText(*this, kSaetzeZaehlen, 2819, "Anzahl der Sätze drucken");
    printing::setControlText(*this, 105, 2820, "Globale Optionen");
    printing::setControlText(*this, kTempDatei, 2821, "Für Excel-Export Dateinamen wählen lassen");
    printing::setControlText(*this, kDelimitedExport, 2822,
                             "Als Delimited-Datei exportieren (statt SLK)");
    printing::setControlText(*this, 108, 2823, "Export-Pfad");
    escKeyClose(Value(true));
    ui::GeneralDialogWindow::postInit();
}

KB_DEFINE_CLASS_NAMED(DataSelectionOptionenDialog, "DATASELECTIONOPTIONENDIALOG",
                      DataSelectionOptionenDialogForm,
                      KB_METHOD_FN(DataSelectionOptionenDialog, "SHOW",
                                   [](DataSelectionOptionenDialog& d, const Value& state) {
                                       return printing::showModal(d, state, gui::SHOW_CENTERED);
                                   }),
                      KB_METHOD_FN(DataSelectionOptionenDialog, "RESULT",
                                   [](DataSelectionOptionenDialog& d) { return d.result(); }),
                      KB_METHOD(DataSelectionOptionenDialog, okButton),
                      KB_METHOD(DataSelectionOptionenDialog, searchPfad),
                      KB_METHOD(DataSelectionOptionenDialog, searchFont))

DataSelectionOptionenDialog::DataSelectionOptionenDialog(core::Args a)
    : DataSelectionOptionenDialogForm(printing::windowArg(core::argAt(a, 0))) {}

// Brings together two sources: export path and export switches come from the user's ini file,
// while landscape, font and record count come from the selection. Without a selection the ini part
// still works; without an ini file the path is the temporary directory and both switches are off.
void DataSelectionOptionenDialog::completeCreation() {
    DataSelectionOptionenDialogForm::completeCreation();
    model_ = ownerSelection(owner());
    // The method pointer is copied into the block, since the block runs long after this function
    // has returned.
    auto bind = [this](int id, void (DataSelectionOptionenDialog::*m)()) {
        if (auto* e = controlAs<ui::LookupSLE>(id))
            e->setLookup(ui::functionBlock([this, m](core::Args) {
                (this->*m)();
                return Value();
            }));
    };
    bind(kPfad, &DataSelectionOptionenDialog::searchPfad);
    bind(kFontName, &DataSelectionOptionenDialog::searchFont);
    auto ini = files::userIniFile();
    const std::string path =
        ini ? ini->getString(kIniSection, "SavePath", os::tempDirectory()) : os::tempDirectory();
    if (gui::Control* c = control(kPfad)) c->setValue(Value(path));
    if (gui::Control* c = control(kTempDatei))
        c->setValue(Value(ini && ini->getLogic(kIniSection, "TempDatei", Value(false))));
    if (gui::Control* c = control(kDelimitedExport))
        c->setValue(Value(ini && ini->getLogic(kIniSection, "DelimitedExport", Value(false))));
    if (model_) {
        if (gui::Control* c = control(kQuerformat)) c->setValue(Value(model_->lLandscape));
        fontName_ = core::allTrim(model_->cFontName);
        fontSize_ = model_->nFontSize;
        if (gui::Control* c = control(kSaetzeZaehlen)) c->setValue(Value(model_->lAnzahl));
    }
    // Has to follow the model block, which supplies the font name and size being shown.
    showFont();
}

// The field is for display only: okButton() stores fontName_ and fontSize_, not this text.
void DataSelectionOptionenDialog::showFont() {
    if (gui::Control* c = control(kFontName))
        c->setValue(Value(fontName_ + " (" + std::to_string(fontSize_) + ")"));
}

void DataSelectionOptionenDialog::searchPfad() {
    gui::Control* c = control(kPfad);
    if (!c) return;
    const std::string start = core::rTrim(c->textValue());
    const std::string folder =
        gui::folderDialog(this, core::resString(5117, "Export-Pfad wählen"), start);
    // An empty result leaves the present path in place.
    if (!folder.empty()) c->setValue(Value(folder));
}

void DataSelectionOptionenDialog::searchFont() {
    const auto font = gui::fontDialog(this, gui::Font(fontName_, fontSize_));
    if (!font) return;
    fontName_ = font->face();
    // Point sizes are rounded to whole numbers by adding a half before cutting off: 9.75 becomes
    // 10, 9.25 becomes 9.
    fontSize_ = static_cast<int>(font->pointSize() + 0.5);
    showFont();
}

// The export settings go to the ini file and hold for all selections of the user, whereas font,
// landscape and record count change only the current selection.
void DataSelectionOptionenDialog::okButton() {
    // A missing control or a value that is not logical counts as unticked, and that is also what
    // gets written.
    auto checked = [this](int id) {
        const gui::Control* c = control(id);
        return c && c->value().isLogical() && c->value().asLogical();
    };
    if (auto ini = files::userIniFile()) {
        const gui::Control* p = control(kPfad);
        ini->writeString(kIniSection, "SavePath", core::allTrim(p ? p->textValue() : ""));
        ini->writeLogic(kIniSection, "TempDatei", checked(kTempDatei));
        ini->writeLogic(kIniSection, "DelimitedExport", checked(kDelimitedExport));
    }
    if (model_) {
        // An empty name or a size of 0 means no font is known, so the selection keeps its own.
        if (!fontName_.empty()) model_->cFontName = fontName_;
        if (fontSize_ != 0) model_->nFontSize = fontSize_;
        model_->lLandscape = checked(kQuerformat);
        model_->lAnzahl = checked(kSaetzeZaehlen);
    }
    endDialog(1);
}

// ---- the column dialog --------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(DataSelectionSpaltenDialogForm, "_DATASELECTIONSPALTENDIALOG",
                      ui::GeneralDialogWindow)

DataSelectionSpaltenDialogForm::DataSelectionSpaltenDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_DATASELECTIONSPALTENDIALOG"), true) {}

void DataSelectionSpaltenDialogForm::postInit() {
    setCaption(core::resString(5473, "Breite, Ausrichtung und Überschrift der Spalte"));
    printing::setControlText(*this, 100, 2824, "Breite der Spalte");
    printing::setControlText(*this, 102, 5474, "Breiten-Angabe in Zeichen (durchschnittlich)");
    printing::setControlText(*this, 103, 5475, "Für Angabe in mm negative Werte verwenden");
    printing::setControlText(*this, 104, 5275, "Überschrift");
    printing::setControlText(*this, kAusrichtung, 2825, "Ausrichtung");
    printing::setControlText(*this, 107, 2826, "linksbündig");
    printing::setControlText(*this, 108, 2827, "rechtsbündig");
    printing::setControlText(*this, 109, 2828, "zentriert");
    // These one-letter values are what the group exchanges with the selection's
    // getSpaltenAusrichtung() and setSpaltenAusrichtung(); changing them here alone would break
    // that match.
    if (auto* group = controlAs<gui::RadioButtonGroup>(kAusrichtung))
        group->fillUsing({{Symbol("LINKS"), Value("L")},
                          {Symbol("RECHTS"), Value("R")},
                          {Symbol("ZENTRIERT"), Value("Z")}});
    escKeyClose(Value(true));
    ui::GeneralDialogWindow::postInit();
}

KB_DEFINE_CLASS_NAMED(DataSelectionSpaltenDialog, "DATASELECTIONSPALTENDIALOG",
                      DataSelectionSpaltenDialogForm,
                      KB_METHOD_FN(DataSelectionSpaltenDialog, "SHOW",
                                   [](DataSelectionSpaltenDialog& d, const Value& state) {
                                       return printing::showModal(d, state, gui::SHOW_CENTERED);
                                   }),
                      KB_METHOD_FN(DataSelectionSpaltenDialog, "RESULT",
                                   [](DataSelectionSpaltenDialog& d) { return d.result(); }),
                      KB_METHOD(DataSelectionSpaltenDialog, okButton))

DataSelectionSpaltenDialog::DataSelectionSpaltenDialog(core::Args a)
    : DataSelectionSpaltenDialogForm(printing::windowArg(core::argAt(a, 0))),
      field_(core::argAt(a, 1).isString() ? core::argAt(a, 1).asString() : "") {}

// Shows the present width, title and alignment of the column named by the second argument. Without
// a selection the dialog opens with these controls unfilled.
void DataSelectionSpaltenDialog::completeCreation() {
    DataSelectionSpaltenDialogForm::completeCreation();
    model_ = ownerSelection(owner());
    if (auto* e = controlAs<gui::SingleLineEdit>(kBreite)) {
        // Four digits, or a minus sign for a width in millimetres ("9999" refuses the sign).
        e->setFieldType('N', 5);
        e->setPicture("#999");
        if (model_) e->setValue(Value(model_->getSpaltenBreite(field_)));
    }
    if (model_) {
        if (gui::Control* c = control(kTitel)) c->setValue(Value(model_->getSpaltenTitel(field_)));
        if (gui::Control* c = control(kAusrichtung))
            c->setValue(Value(model_->getSpaltenAusrichtung(field_)));
    }
    // The field name is appended to the caption already set, so the base class has to be finished
    // first, and a second run would append it again.
    setCaption(caption() + ":" + field_);
}

void DataSelectionSpaltenDialog::okButton() {
    gui::Control* breite = control(kBreite);
    const double width = printing::numericValue(breite);
    // The width is cut to a whole number before the test, so 0.5 is refused like 0. The dialog
    // then stays open with the cursor in the width field and nothing is stored. Negative widths
    // pass, as they stand for millimetres.
    if (static_cast<int>(width) == 0) {
        if (breite) breite->setFocus();
        core::msgBeep();
        return;
    }
    if (model_) {
        const Value field(field_);
        model_->setSpaltenBreite(field, Value(static_cast<int>(width)));
        // A blank title does not delete the present one, and a title is stored as typed, with its
        // outer blanks.
        if (gui::Control* c = control(kTitel); c && !core::allTrim(c->textValue()).empty())
            model_->setSpaltenTitel(field, Value(c->textValue()));
        // With no alignment chosen the group has no text to give, and the column keeps its
        // setting.
        if (gui::Control* c = control(kAusrichtung);
            c && c->value().isString() && !c->value().asString().empty())
            model_->setSpaltenAusrichtung(field, c->value());
    }
    endDialog(1);
}

// ---- the sums dialog ----------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(DataSelectionSummenDialogForm, "_DATASELECTIONSUMMENDIALOG",
                      ui::GeneralDialogWindow)

DataSelectionSummenDialogForm::DataSelectionSummenDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_DATASELECTIONSUMMENDIALOG"), true) {}

void DataSelectionSummenDialogForm::postInit() {
    setCaption(core::resString(5268, "Summenfelder definieren"));
    printing::setControlText(*this, 102, 2829, "&OK");
    printing::setControlText(*this, 103, 2830, "A&bbrechen");
    // The check boxes are essential here: their state is the only input the dialog reads back.
    if (auto* lv = controlAs<ui::EnhListView>(kSummenFelder)) {
        lv->setXlvStyle(ui::kLvsGridLines, true);
        lv->setXlvStyle(ui::kLvsFullRowSelect, true);
        lv->setXlvStyle(ui::kLvsCheckBoxes, true);
    }
    escKeyClose(Value(true));
    ui::GeneralDialogWindow::postInit();
}

KB_DEFINE_CLASS_NAMED(DataSelectionSummenDialog, "DATASELECTIONSUMMENDIALOG",
                      DataSelectionSummenDialogForm,
                      KB_METHOD_FN(DataSelectionSummenDialog, "SHOW",
                                   [](DataSelectionSummenDialog& d, const Value& state) {
                                       return printing::showModal(d, state, gui::SHOW_CENTERED);
                                   }),
                      KB_METHOD_FN(DataSelectionSummenDialog, "RESULT",
                                   [](DataSelectionSummenDialog& d) { return d.result(); }),
                      KB_METHOD(DataSelectionSummenDialog, okButton))

DataSelectionSummenDialog::DataSelectionSummenDialog(core::Args a)
    : DataSelectionSummenDialogForm(printing::windowArg(core::argAt(a, 0))) {}

// Lists the selected columns that can be summed. Whether a field is numeric is judged by its value
// in the server's current record. Without list, selection or server the dialog stays empty.
void DataSelectionSummenDialog::completeCreation() {
    DataSelectionSummenDialogForm::completeCreation();
    model_ = ownerSelection(owner());
    auto* lv = controlAs<ui::EnhListView>(kSummenFelder);
    if (!lv || !model_ || !model_->oServer) return;
    const Symbol kFname("FNAME");
    lv->addCol(kFname, core::resString(5214, "Name des Feldes"), Value(20));
    dbserver::DbServer& server = *model_->oServer;
    for (const FieldEntry& e : model_->aSelected) {
        const Symbol name(e.name);
        // A computed property goes before a stored field, so that virtual fields can be totalled
        // as well and are not looked up as table fields.
        const Value v = hasComputedProperty(server, name) ? computedProperty(server, name)
                                                          : server.fieldGet(Value(e.name));
        if (!v.isNumber()) continue;
        // A total is named exactly: BETRAG2 is no total of BETRAG.
        const bool ticked = model_->aSummen &&
                            std::find(model_->aSummen->begin(), model_->aSummen->end(), e.name) !=
                                model_->aSummen->end();
        // Every row added to the list also gets an entry here, in the same order, so rows_[0]
        // belongs to list row 1. okButton() relies on this; a row added on one side only would
        // shift the totals to wrong fields.
        rows_.push_back(e.name);
        gui::ListViewItem item;
        item.setText(kFname, e.caption);
        item.setValue(kFname, Value(e.name));
        // The list control's check box images count from 1: 1 is unticked, 2 is ticked.
        item.setStateImageIndex(ticked ? 2 : 1);
        lv->addItem(item);
    }
}

// Builds the totals anew from the ticked rows, in the order of the columns. With rows BETRAG,
// MENGE and PREIS and ticks on the first and third, the result is BETRAG and PREIS.
void DataSelectionSummenDialog::okButton() {
    if (model_) {
        std::vector<std::string> sums;
        if (auto* lv = controlAs<ui::EnhListView>(kSummenFelder))
            for (size_t i = 0; i < rows_.size(); ++i)
                if (lv->stateImageIndex(static_cast<int>(i) + 1) == 2) sums.push_back(rows_[i]);
        // Replaces the old list completely. If nothing is ticked, the selection holds an empty
        // list afterwards, and earlier totals are gone.
        model_->aSummen = std::move(sums);
    }
    endDialog(1);
}

// ---- registration -------------------------------------------------------------------------

void registerSelectionDialogClasses() {
    // Lets a dialog template name this control class: the factory then builds a SelectLookupSle
    // with the id of the template item. Without the entry the template's class name would have no
    // maker here.
    gui::ControlFactory::instance().add(
        "SELECTLOOKUPSLE",
        [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
            return ui::makeControl<SelectLookupSle>(&owner, item.id);
        });
    // Only the finished dialogs are registered as window classes; the form classes serve as their
    // bases.
    gui::registerWindowClass<DataSelectionDetailDialog>();
    gui::registerWindowClass<DataSelectionDetailLogicDialog>();
    gui::registerWindowClass<DataSelectionOptionenDialog>();
    gui::registerWindowClass<DataSelectionSpaltenDialog>();
    gui::registerWindowClass<DataSelectionSummenDialog>();
}

}  // namespace kb::selection
