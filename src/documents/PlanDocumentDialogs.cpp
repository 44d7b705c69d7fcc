/*
 * Provides two dialogs: one to pick documents from a given set of numbers, one to rearrange linked
 * documents. In both, a form class sets captions, list style and keys in postInit, and the derived
 * dialog adds columns and rows in completeCreation and handles the buttons. The first hands its
 * choice over through selected, to be read after OK and before cleanup. The second moves rows only
 * in memory and writes to the link table on OK.
 */
#include "documents/PlanDocumentDialogs.h"

#include "documents/WindowArgument.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"

namespace kb::documents {

using core::Symbol;
using core::Value;

// OKBUTTON has to stay registered for both dialogs, because the F12 key set up in the forms sends
// it by name.
KB_DEFINE_CLASS(DokumenteListeDialogForm, ui::QzDataDialog)
KB_DEFINE_CLASS(DokumenteListeDialog, DokumenteListeDialogForm,
                KB_METHOD_FN(DokumenteListeDialog, "DOKTEXT",
                             [](DokumenteListeDialog& d, const Value& t) { d.setDokText(t); }),
                KB_METHOD(DokumenteListeDialog, selected),
                KB_METHOD(DokumenteListeDialog, okButton), KB_METHOD(DokumenteListeDialog, cleanup))
KB_DEFINE_CLASS(DokumenteOrdnenDialogForm, ui::QzDataDialog)
KB_DEFINE_CLASS(DokumenteOrdnenDialog, DokumenteOrdnenDialogForm,
                KB_METHOD(DokumenteOrdnenDialog, fillData),
                KB_METHOD(DokumenteOrdnenDialog, obenButton),
                KB_METHOD(DokumenteOrdnenDialog, untenButton),
                KB_METHOD(DokumenteOrdnenDialog, okButton),
                KB_METHOD(DokumenteOrdnenDialog, cancelButton))

namespace {

const Symbol kReihenf("REIHENF"), kBeschr("DOKBESCHR"), kName("DOKNAME"), kPfad("DOKPFAD");

// A textId of 0 keeps the caption the control already has and sets only the description, as
// okAndCancel does. A control that does not exist is passed over.
void label(gui::Window& w, int id, int textId, const char* text, int descId, const char* desc) {
    gui::Control* c = w.control(id);
    if (!c) return;
    const std::string caption = textId ? core::resString(textId, text) : c->caption();
    c->setHyperLabel({c->nameSym(), caption, core::resString(descId, desc), ""});
    c->setCaption(caption);
}

void okAndCancel(gui::Window& w, int ok, int cancel) {
    label(w, ok, 0, "", 2491, "Speichern der Änderungen und Schließen des Fensters (F12)");
    label(w, cancel, 0, "", 2492, "Schließen des Fensters, ohne die Änderungen zu speichern (Esc)");
}

// Check boxes are the one difference between the two lists: the picking dialog needs them, the
// ordering dialog works on the selected row.
void listStyle(ui::EnhListView* lv, bool checkBoxes) {
    if (!lv) return;
    lv->setXlvStyle(ui::kLvsGridLines, true);
    lv->setXlvStyle(ui::kLvsFullRowSelect, true);
    lv->setXlvStyle(ui::kLvsCheckBoxes, checkBoxes);
}

}  // namespace

// --- the document list

DokumenteListeDialogForm::DokumenteListeDialogForm(gui::Window* owner)
    : ui::QzDataDialog(owner, Symbol("_DokumenteListeDialog")) {}

void DokumenteListeDialogForm::postInit() {
    ui::QzDataDialog::postInit();
    setCaption(core::resString(1489, "Liste Dokumente"));
    if (gui::Control* t = control(100)) t->setCaption(core::resString(1489, "Liste Dokumente"));
    okAndCancel(*this, 102, 103);
    listStyle(listView(), true);
    escKeyClose(Value(true));
    // Sent as a message and not called directly, since okButton belongs to the derived dialog and
    // not to this form.
    conventions().setKey(gui::VK_F12, ui::makeBlock([this](core::Args) {
                             send(Symbol("OKBUTTON"));
                             return Value();
                         }));
}

DokumenteListeDialog::DokumenteListeDialog(core::Args args)
    : DokumenteListeDialog(windowArgument(core::argAt(args, 0)), core::argAt(args, 1)) {}

DokumenteListeDialog::DokumenteListeDialog(gui::Window* owner, Value docNrs)
    : DokumenteListeDialogForm(owner), docNrs_(std::move(docNrs)) {}

DokumenteListeDialog::~DokumenteListeDialog() {
    cleanup();
}

// The columns are added before the table is checked, so the list has its headings even when no
// rows can be loaded.
void DokumenteListeDialog::completeCreation() {
    DokumenteListeDialogForm::completeCreation();
    ui::EnhListView* lv = listView();
    if (!lv) return;
    lv->addCol(kBeschr, core::resString(1071, "Beschreibung"), Value(30));
    lv->addCol(kName, core::resString(1435, "Name Dokument"), Value(15));
    lv->addCol(kPfad, core::resString(1446, "Pfad Dokument"), Value(50));
    docs_ = data::openTable<data::Dokument>(true);
    if (!docs_->used() || !docNrs_.isArray() || !docNrs_.asArray()) return;
    docs_->setOrder(Value("DOKNR"));
    for (const Value& e : *docNrs_.asArray()) {
        Value nr = e;
        // An entry may be a plain number or an array that starts with one: 12 and {15, "x"} give
        // the numbers 12 and 15. Other entries are skipped.
        if (e.isArray() && e.asArray() && !e.asArray()->empty()) nr = e.asArray()->front();
        if (!nr.isNumber()) continue;
        const double n = nr.asNumber();
        // The number in the row found is compared as well, so a seek that ends on a different
        // document is not taken for a hit. Numbers without a register row do not appear in the
        // list.
        if (!docs_->seek(Value(docNrKey(n))) || docs_->fieldGet(Value("DOKNR")).asNumber() != n)
            continue;
        gui::ListViewItem item;
        item.setText(kBeschr, docs_->dokBeschreibung());
        // This list keeps the document number under DOKBESCHR, not the record number that
        // DokumenteLV keeps there; okButton returns these values as the choice.
        item.setValue(kBeschr, Value(n));
        item.setText(kName, docs_->dokuFileName());
        item.setText(kPfad, docs_->dokuFilePath());
        // Rows start ticked, so pressing OK at once takes every document shown.
        item.setChecked(true);
        lv->addItem(item);
    }
}

// Has to come after postInit, which would overwrite the text with the default caption. Anything
// but a string leaves the caption unchanged.
void DokumenteListeDialog::setDokText(const Value& text) {
    if (gui::Control* t = control(100); t && text.isString()) t->setCaption(text.asString());
}

// NIL means the dialog was not confirmed; an empty array means OK was pressed with nothing ticked.
Value DokumenteListeDialog::selected() const {
    if (!chosen_) return {};
    auto numbers = std::make_shared<core::Array>();
    for (double n : *chosen_) numbers->push_back(Value(n));
    return Value(numbers);
}

// The ticked numbers are copied before the dialog ends, so selected no longer depends on the list
// control.
void DokumenteListeDialog::okButton() {
    std::vector<double> chosen;
    if (ui::EnhListView* lv = listView())
        for (int i = 1; i <= lv->itemCount(); ++i)
            if (lv->checked(i)) chosen.push_back(lv->getValue(i, kBeschr).asNumber());
    chosen_ = std::move(chosen);
    endDialog(1);
}

// Drops the choice together with the table, so selected returns NIL from here on.
void DokumenteListeDialog::cleanup() {
    chosen_.reset();
    if (docs_ && docs_->used()) docs_->close();
    docs_.reset();
}

// --- the print order

DokumenteOrdnenDialogForm::DokumenteOrdnenDialogForm(gui::Window* owner)
    : ui::QzDataDialog(owner, Symbol("_DokumenteOrdnenDialog")) {}

void DokumenteOrdnenDialogForm::postInit() {
    ui::QzDataDialog::postInit();
    setCaption(core::resString(1626, "Dokumente umordnen"));
    okAndCancel(*this, 101, 104);
    label(*this, 102, 1623, "nach &oben", 1625, "bewegt das Dokument in der Liste nach oben");
    label(*this, 103, 1624, "nach &unten", 1627, "ubewegt das Dokument in der Liste nach unten");
    listStyle(listView(), false);
    escKeyClose(Value(true));
    conventions().setKey(gui::VK_F12, ui::makeBlock([this](core::Args) {
                             send(Symbol("OKBUTTON"));
                             return Value();
                         }));
}

// An object that is not a DokuLink gives a null table. The dialog still opens, but no order is
// read and okButton then reports all rows as not saved.
DokumenteOrdnenDialog::DokumenteOrdnenDialog(core::Args args)
    : DokumenteOrdnenDialog(
          windowArgument(core::argAt(args, 0)),
          core::argAt(args, 1).isObject()
              ? std::dynamic_pointer_cast<data::DokuLink>(core::argAt(args, 1).asObject())
              : nullptr,
          core::argAt(args, 2)) {}

DokumenteOrdnenDialog::DokumenteOrdnenDialog(gui::Window* owner,
                                             std::shared_ptr<data::DokuLink> links, Value docs)
    : DokumenteOrdnenDialogForm(owner), links_(std::move(links)), docsArg_(std::move(docs)) {}

// The rows have to be complete before readOrder runs, because it works on rows_ through their link
// records; fillData then sorts and shows them.
void DokumenteOrdnenDialog::completeCreation() {
    DokumenteOrdnenDialogForm::completeCreation();
    if (ui::EnhListView* lv = listView()) {
        lv->addCol(kReihenf, core::resString(1621, "R.F."), Value(5));
        lv->addCol(kBeschr, core::resString(1071, "Beschreibung"), Value(30));
        lv->addCol(kName, core::resString(1435, "Name Dokument"), Value(15));
    }
    if (docsArg_.isArray() && docsArg_.asArray())
        for (const Value& e : *docsArg_.asArray()) {
            // An entry needs at least three values: link record number, description and file name.
            // Shorter ones are left out.
            if (!e.isArray() || !e.asArray() || e.asArray()->size() < 3) continue;
            const auto& v = *e.asArray();
            OrderRow r;
            r.linkRec = v[0].isNumber() ? static_cast<uint32_t>(v[0].asNumber()) : 0;
            r.description = v[1].isString() ? v[1].asString() : "";
            r.fileName = v[2].isString() ? v[2].asString() : "";
            rows_.push_back(std::move(r));
        }
    if (links_ && links_->used()) readOrder(*links_, rows_);
    fillData();
}

// Sorts before filling, so the positions stored in the items match the order of rows_.
void DokumenteOrdnenDialog::fillData() {
    sortOrder(rows_);
    ui::EnhListView* lv = listView();
    if (!lv) return;
    lv->deleteAll();
    int i = 0;
    for (const auto& r : rows_) {
        gui::ListViewItem item;
        item.setText(kReihenf, padNumber(r.number, 3));
        item.setValue(kReihenf, Value(r.number));
        item.setText(kBeschr, r.description);
        item.setValue(kBeschr, Value(static_cast<int64_t>(r.linkRec)));
        item.setText(kName, r.fileName);
        // The position in rows_, counted from 1, which move reads back to find the row behind the
        // selected item.
        item.setValue(kName, Value(++i));
        lv->addItem(item);
    }
}

// Swaps the selected row with its neighbour, step -1 for up and 1 for down. When exchangeOrder
// refuses, the list stays as it is; moving the first row up, for example, asks for position 0.
void DokumenteOrdnenDialog::move(int step) {
    ui::EnhListView* lv = listView();
    const int item = lv ? lv->selectedItem() : 0;
    if (item == 0) {
        core::msgBeep();
        return;
    }
    const int p = static_cast<int>(lv->getValue(item, kName).asNumber());
    if (!exchangeOrder(rows_, p, p + step)) return;
    fillData();
    // Keeps the moved document selected. selectItemAt counts from 0 here, unlike the positions:
    // moving row 3 up swaps it with row 2 and selects index 3 - 1 - 1 = 1, the second row.
    lv->selectItemAt(p + step - 1);
}

void DokumenteOrdnenDialog::obenButton() {
    move(-1);
}
void DokumenteOrdnenDialog::untenButton() {
    move(1);
}

// The dialog closes with result 1 even when rows could not be written; the error box names them
// first. Without a usable link table all rows count as failed.
void DokumenteOrdnenDialog::okButton() {
    std::vector<OrderRow> failed;
    if (links_ && links_->used())
        failed = writeOrder(*links_, rows_);
    else
        failed = rows_;
    if (!failed.empty()) {
        // The old dialog passed over these rows without a word.
        std::string names;
        for (const auto& r : failed) names += "\n" + r.description + " (" + r.fileName + ")";
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(2493,
                                           "Die Reihenfolge folgender Dokumente konnte "
                                           "nicht gespeichert werden:") +
                           names));
    }
    // Gives up only this dialog's reference; the table came from the caller and is not closed
    // here.
    links_.reset();
    rows_.clear();
    endDialog(1);
}

// Nothing has to be undone, since the moves changed only rows_ and not the link table.
void DokumenteOrdnenDialog::cancelButton() {
    links_.reset();
    rows_.clear();
    endDialog(2);
}

}  // namespace kb::documents
