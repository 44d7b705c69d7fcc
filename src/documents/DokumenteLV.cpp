/*
 * Shows the documents linked to one owner record and lets the user add, open, edit and unlink
 * them. The owner triple has to be set first; fillData then walks that owner's links, and each
 * item carries the two record numbers with which selectCurrentDokument puts both tables back on
 * the chosen row. The two table handles are opened on demand and shared by the methods until
 * cleanup closes them, while adding a file or editing details works on a separate handle. Changes
 * to the links end in a new fillData, which keeps the items and the numbers used by the duplicate
 * check in step with the tables.
 */
#include "documents/DokumenteLV.h"

#include <algorithm>

#include "appstate/EnhancedAppState.h"
#include "browse/LvChoiceDialog.h"
#include "documents/WindowArgument.h"
#include "files/IniFileSpec.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/ShellWindow.h"
#include "platform/gui/StdDialogs.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "ui/dialogs/AskDialog.h"

namespace kb::documents {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS(
    DokumenteLV, ui::EnhListView,
    KB_METHOD_FN(DokumenteLV, "ARTLINK", [](DokumenteLV& l, const Value& v) { l.setArtLink(v); }),
    KB_METHOD_FN(DokumenteLV, "FIRMENNR", [](DokumenteLV& l, const Value& v) { l.setFirmenNr(v); }),
    KB_METHOD_FN(DokumenteLV, "DOKLINKNR",
                 [](DokumenteLV& l, const Value& v) { l.setDokLinkNr(v); }),
    KB_METHOD(DokumenteLV, fillData), KB_METHOD(DokumenteLV, neuesDokument),
    KB_METHOD(DokumenteLV, dokumentAnzeigen), KB_METHOD(DokumenteLV, dokumentDetails),
    KB_METHOD(DokumenteLV, dokumentLoeschen), KB_METHOD(DokumenteLV, selectCurrentDokument),
    KB_METHOD(DokumenteLV, getDokumente), KB_METHOD(DokumenteLV, getMissing),
    KB_METHOD(DokumenteLV, checkDuplicateDokument), KB_METHOD(DokumenteLV, cleanup))

namespace {

const Symbol kReihenf("REIHENF"), kBeschr("DOKBESCHR"), kName("DOKNAME"), kPfad("DOKPFAD");

// A null window becomes an empty Value, so a message box can also be raised without an owner.
Value ownerValue(gui::Window* w) {
    return w ? Value(w->shared_from_this()) : Value();
}

void errorOver(gui::Window* w, int id, const char* text) {
    core::errBox(ownerValue(w), Value(core::resString(id, text)));
}

// Climbs the owner chain, starting with w itself. Without a shell window in the chain the result
// is w again, so it is null only when w is null.
gui::Window* shellOf(gui::Window* w) {
    for (gui::Window* o = w; o; o = o->owner())
        if (dynamic_cast<gui::ShellWindow*>(o)) return o;
    return w;
}

void setPointer(gui::Window* w, int pointer) {
    if (w) w->setPointer(pointer);
}

}  // namespace

// The fallback applies both when there is no INI object and when the key is empty. The separator
// is added only when missing: "/home/docs" becomes "/home/docs/", "/home/docs/" stays. An empty
// folder stays empty, since a lone "/" would mean the root directory.
std::string lastDocumentFolder() {
    std::string folder;
    if (auto ini = appstate::appState().oAppIni) folder = ini->getString("Dokumente", "LastPath");
    if (folder.empty()) folder = os::documentPath();
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

void rememberDocumentFolder(const std::string& file) {
    if (auto ini = appstate::appState().oAppIni)
        ini->writeString("Dokumente", "LastPath", folderFromPath(file));
}

DokumenteLV::DokumenteLV(gui::Window* owner, int id) : ui::EnhListView(owner, id) {
    addCol(kReihenf, core::resString(1621, "R.F."), Value(5));
    addCol(kBeschr, core::resString(1071, "Beschreibung"), Value(30));
    addCol(kName, core::resString(1435, "Name Dokument"), Value(15));
    addCol(kPfad, core::resString(1446, "Pfad Dokument"), Value(50));
}

// Closes the tables when the page did not call cleanup itself. After an earlier cleanup the
// handles are null and there is nothing left to close.
DokumenteLV::~DokumenteLV() {
    cleanup();
}

// Anything but a string gives an empty kind, which neuesDokument refuses. The setters do not
// refill the list, so fillData has to follow a change of owner.
void DokumenteLV::setArtLink(const Value& kind) {
    kind_ = kind.isString() ? core::allTrim(kind.asString()) : "";
}
// With firm number 0, addRegistered offers only documents whose own FIRMENNR is 0.
void DokumenteLV::setFirmenNr(const Value& firm) {
    firm_ = firm.isNumber() ? firm.asNumber() : 0;
}
void DokumenteLV::setDokLinkNr(const Value& nr) {
    ownerNr_ = nr.isNumber() ? nr.asNumber() : 0;
}

// Each handle is created once and then kept, so repeated calls cost little. The result is true
// only when both tables are usable; the methods that dereference docs_ or links_ depend on that.
bool DokumenteLV::openTables() {
    if (!docs_) docs_ = data::openTable<data::Dokument>(false);
    if (!links_) links_ = data::openTable<data::DokuLink>(false);
    return docs_->used() && links_->used();
}

// Reads the tables and not the list items, so getDokumente and getMissing need no fillData before
// them.
std::vector<OwnerDocument> DokumenteLV::walk() {
    if (!openTables()) return {};
    return ownerDocuments(*docs_, *links_, kind_, ownerNr_);
}

// The old rows go before the tables are opened, so a failed open leaves an empty list and not the
// documents of the previous owner. The result says whether the tables could be opened, not whether
// documents were found.
bool DokumenteLV::fillData() {
    gui::Window* w = owner();
    setPointer(w, gui::POINTER_HOURGLASS);
    deleteAll();
    listed_.clear();
    filled_ = true;
    const bool open = openTables();
    if (open) {
        for (const auto& d : ownerDocuments(*docs_, *links_, kind_, ownerNr_)) {
            gui::ListViewItem item;
            // An order number of 0 shows as a blank cell, but the number itself is still kept as
            // the item's value.
            item.setText(kReihenf, d.order > 0 ? padNumber(d.order, 3) : "");
            item.setValue(kReihenf, Value(d.order));
            item.setText(kBeschr, d.description);
            item.setValue(kBeschr, Value(static_cast<int64_t>(d.docRec)));
            item.setText(kName, d.fileName);
            item.setValue(kName, Value(static_cast<int64_t>(d.linkRec)));
            item.setText(kPfad, d.folder);
            addItem(item);
            // The item holds record numbers, not DOKNR, so the document numbers are collected
            // separately for checkDuplicateDokument.
            listed_.push_back(d.docNr);
        }
    }
    setPointer(w, gui::POINTER_ARROW);
    return open;
}

// Returns true when the number is not in the list yet, so true means it may be added. With 12 and
// 15 listed, 15 gives false and 16 gives true. Before the first fill there is nothing to compare
// with and true is returned for any number.
bool DokumenteLV::checkDuplicateDokument(const Value& docNr) const {
    if (!filled_) return true;
    const double n = docNr.isNumber() ? docNr.asNumber() : 0;
    return std::find(listed_.begin(), listed_.end(), n) == listed_.end();
}

// Needs links_ open, which neuesDokument ensures through openTables. The check uses the numbers of
// the last fill; a document already listed gets an error box and no second link.
void DokumenteLV::linkChecked(double docNr) {
    if (checkDuplicateDokument(Value(docNr)))
        appendLink(*links_, kind_, ownerNr_, docNr);
    else
        errorOver(owner(), 1560, "Dokument ist bereits vorhanden!");
}

bool DokumenteLV::neuesDokument(const Value& windowV) {
    gui::Window* window = windowArgument(windowV);
    // A link is stored with the owner's kind and record number, so without both there is nothing
    // to attach the document to.
    if (kind_.empty() || ownerNr_ == 0) {
        errorOver(window, 1460,
                  "übergeordneter Satz ist noch nicht gespeichert - kann kein Dokument zuordnen");
        return false;
    }
    auto ask = gui::makeWindow<ui::AskDialog>(
        window, Value(core::resString(1456, "Neues oder bestehendes Dokument zuweisen?")),
        Value(core::resString(1455, "neues Dokument")),
        Value(core::resString(1453, "bestehendes Dokument")),
        Value(core::resString(1454, "Dokument zuweisen")));
    ask->show(gui::SHOW_CENTERED);
    // The choice counts only when the dialog was confirmed with result 1; otherwise it becomes 0
    // and nothing is changed.
    const int choice = ask->result() == 1 ? ask->choice() : 0;
    if (choice == 0) return false;
    if (!openTables()) return false;
    ClsArtLink kinds;
    // The name of the logical DOKUMENT field that admits a document for this kind of owner. When
    // it is empty, addNewFile sets no such field and addRegistered finds no candidates.
    const Symbol flag = kinds.getZulaessigFeld(Value(kind_));
    return choice == 1 ? addNewFile(window, flag) : addRegistered(window, flag);
}

// Links a file from disk, reusing its register row when there is one and appending a row
// otherwise. The result is true once the linking step is reached, even if linkChecked then refuses
// a duplicate.
bool DokumenteLV::addNewFile(gui::Window* window, const Symbol& flag) {
    gui::FileDialogRequest r;
    r.owner = window;
    r.caption = core::resString(1458, "neues Dokument wählen");
    r.startFolder = lastDocumentFolder();
    r.filters = {{core::resString(1459, "PDF-Dokumente"), "*.pdf"},
                 {core::resString(1457, "andere Dokumente"), "*"}};
    const std::string file = gui::openFileDialog(r);
    if (file.empty()) return false;
    rememberDocumentFolder(file);

    // A separate handle, because a new row is handed on to the edit window, which must not depend
    // on the position or lifetime of the list's docs_.
    auto other = data::openTable<data::Dokument>(false);
    if (!other->used()) return false;
    other->setOrder(Value("FIRMENNR"));
    double docNr = 0;
    // A nonzero result leaves the handle on the row found, which is why DOKNR can be read straight
    // from it.
    if (findRegistered(*other, false, "", firm_, file) != 0) {
        docNr = other->fieldGet(Value("DOKNR")).asNumber();
        allowFor(*other, flag);
        other->close();
    } else {
        if (!other->append()) {
            other->close();
            return false;
        }
        other->fieldPut(Value("DOKPFAD"), Value(file));
        // The file name serves as a first description until the user enters a better one.
        other->fieldPut(Value("DOKBESCHR"), Value(fileNameFromPath(file)));
        if (!flag.empty()) other->fieldPut(Value(flag), Value(true));
        other->fieldPut(Value("FIRMENNR"), Value(firm_));
        const bool ok = other->commit();
        // The lock is released before the result is looked at, so a failed commit does not leave
        // the row locked.
        other->unlock();
        if (!ok) {
            other->close();
            return false;
        }
        // From here on the handle belongs to the edit window, so this branch leaves it open,
        // unlike the branches above.
        docNr = other->fieldGet(Value("DOKNR")).asNumber();
        // The user completes the details there; its save refills this list.
        openEditWindow(window, other);
    }
    // The edit window is given no link to queue, so the link is written here and does not depend
    // on whether the user saves there.
    linkChecked(docNr);
    fillData();
    return true;
}

// Offers the registered documents that are admitted for this kind, fit the firm and are not listed
// yet, then links the ticked ones.
bool DokumenteLV::addRegistered(gui::Window* window, const Symbol& flag) {
    setPointer(window, gui::POINTER_HOURGLASS);
    std::shared_ptr<browse::LvChoiceDialog> dialog;
    docs_->setOrder(Value("DOKNR"));
    for (docs_->goTop(); !docs_->eof(); docs_->skip()) {
        const Value allowed = flag.empty() ? Value(false) : docs_->fieldGet(Value(flag));
        if (!allowed.isLogical() || !allowed.asLogical()) continue;
        const double firm = docs_->fieldGet(Value("FIRMENNR")).asNumber();
        // Firm 0 fits every owner: with firm_ at 7, documents of firm 0 and firm 7 are offered and
        // those of firm 9 are skipped.
        if (firm != 0 && firm != firm_) continue;
        const double docNr = docs_->fieldGet(Value("DOKNR")).asNumber();
        if (!checkDuplicateDokument(Value(docNr))) continue;
        // The dialog is created with the first match, so a null dialog after the loop means that
        // there were no candidates.
        if (!dialog) {
            dialog = gui::makeWindow<browse::LvChoiceDialog>(window, Value(true), Value(false));
            dialog->addCol(kBeschr, core::resString(1071, "Beschreibung"), Value(30));
            dialog->addCol(kName, core::resString(1435, "Name Dokument"), Value(15));
            dialog->addCol(kPfad, core::resString(1446, "Pfad Dokument"), Value(50));
        }
        const std::string path = core::allTrim(docs_->fieldGet(Value("DOKPFAD")).asString());
        auto item = std::make_shared<gui::ListViewItem>();
        item->setText(kBeschr, core::allTrim(docs_->fieldGet(Value("DOKBESCHR")).asString()));
        // The record number lets the loop over the ticked items return to the row with goTo,
        // without a search.
        item->setValue(kBeschr, Value(static_cast<int64_t>(docs_->recNo())));
        item->setText(kName, fileNameFromPath(path));
        item->setText(kPfad, shownFolder(path));
        dialog->addItem(item);
    }
    setPointer(window, gui::POINTER_ARROW);
    if (!dialog) {
        errorOver(window, 1461, "keine passenden Dokumente vorhanden!");
        return false;
    }
    if (window) dialog->setSize(window->size());
    dialog->show(gui::SHOW_CENTERED);
    // Cancelling also returns true; false is kept for the case that there was nothing to offer.
    if (dialog->result() != 1) return true;
    for (const auto& item : dialog->tickedItems()) {
        const Value rec = item->getValue(kBeschr);
        if (rec.isNumber() && docs_->goTo(static_cast<uint32_t>(rec.asNumber())))
            appendLink(*links_, kind_, ownerNr_, docs_->fieldGet(Value("DOKNR")).asNumber());
    }
    fillData();
    return true;
}

// Creates the window by its registered class name, with the arguments in the order its constructor
// expects: owner, NIL, server. Returns null when the registry yields no window.
std::shared_ptr<core::Object> DokumenteLV::openEditWindow(gui::Window* window,
                                                          std::shared_ptr<data::Dokument> server) {
    const Value args[] = {ownerValue(shellOf(window)), Value(), Value(server)};
    auto w = std::dynamic_pointer_cast<gui::Window>(
        core::ClassRegistry::instance().create(Symbol("DOKUMENTEDIT"), core::Args(args, 3)));
    if (!w) return nullptr;
    if (w->respondsTo(Symbol("SETNOTIFY")))
        w->send(Symbol("SETNOTIFY"), {Value(shared_from_this())});
    // Independent of the list: its owner keeps it open.
    if (gui::Window* keeper = shellOf(window)) keeper->adopt(w);
    w->show();
    return w;
}

// Puts docs_ and links_ on the records of the selected item; callers read both tables right after
// a true result. Items count from 1, so 0 means no selection. It is also false after cleanup, or
// when either record can no longer be reached.
bool DokumenteLV::selectCurrentDokument() {
    const int item = selectedItem();
    if (item == 0 || !docs_ || !links_) return false;
    const Value docRec = getValue(item, kBeschr);
    const Value linkRec = getValue(item, kName);
    if (!docRec.isNumber() || !linkRec.isNumber() || docRec.asNumber() <= 0 ||
        linkRec.asNumber() <= 0)
        return false;
    return docs_->goTo(static_cast<uint32_t>(docRec.asNumber())) && !docs_->eof() &&
           links_->goTo(static_cast<uint32_t>(linkRec.asNumber())) && !links_->eof();
}

void DokumenteLV::dokumentAnzeigen(const Value& windowV) {
    if (!selectCurrentDokument()) return;
    gui::Window* window = windowArgument(windowV);
    const std::string path = core::allTrim(docs_->fieldGet(Value("DOKPFAD")).asString());
    setPointer(window, gui::POINTER_HOURGLASS);
    const bool opened = os::openDocument(path);
    setPointer(window, gui::POINTER_ARROW);
    // The desktop reports nothing itself when it cannot open a file.
    if (!opened)
        core::errBox(ownerValue(window),
                     Value(core::parmSubst(core::resString(2490,
                                                           "Das Dokument %1 kann nicht "
                                                           "geöffnet werden!"),
                                           Value(path))));
}

// The window gets its own handle on the same record, so moving docs_ or closing it in cleanup does
// not disturb the editing.
void DokumenteLV::dokumentDetails(const Value& windowV) {
    if (!selectCurrentDokument()) return;
    auto other = data::openTable<data::Dokument>(false);
    if (!other->used() || !other->goTo(docs_->recNo())) return;
    openEditWindow(windowArgument(windowV), other);
}

// Removes the link first and only then offers to delete the register row, because the search for
// remaining links must no longer find this one.
void DokumenteLV::dokumentLoeschen(const Value& windowV) {
    if (!selectCurrentDokument()) return;
    gui::Window* window = windowArgument(windowV);
    auto self = window ? window->shared_from_this() : core::ObjectPtr();
    const std::string caption = core::resString(1462, "Dokument löschen");
    if (!core::noYesBox(self, caption, core::resString(1463, "Dokument wirklich löschen?"))) return;
    // Kept so that unlock names the record that was locked, wherever the table stands after the
    // delete.
    const uint32_t linkRec = links_->recNo();
    bool removed = links_->lockCurrentRecord();
    if (removed) {
        removed = links_->deleteRecord();
        links_->unlock(linkRec);
    }
    if (!removed) {
        // The old way stopped without a word; the user would think the link gone.
        errorOver(window, 5178, "Kann Satz nicht sperren!");
        return;
    }
    const double docNr = docs_->fieldGet(Value("DOKNR")).asNumber();
    // A document linked to two owners still has one link record after the first removal, so no
    // question appears; after the second the result is empty and the user is asked.
    if (linkRecords(*links_, docNr).empty() &&
        core::noYesBox(self, caption,
                       core::resString(1464,
                                       "verknüpftes Dokument ist nirgends mehr verwendet - "
                                       "ebenfalls löschen?"))) {
        // Only the register row: the file itself is never touched.
        const uint32_t docRec = docs_->recNo();
        if (docs_->lockCurrentRecord()) {
            // A delete that fails shows its error; the register row then stays, unlinked.
            (void)docs_->deleteRecord();
            docs_->unlock(docRec);
        }
    }
    links_->setOrder(Value("DOKULINK"));
    fillData();
}

Value DokumenteLV::getDokumente() {
    auto rows = std::make_shared<core::Array>();
    for (const auto& d : walk())
        rows->push_back(Value::array({Value(static_cast<int64_t>(d.docRec)), Value(d.description),
                                      Value(d.fileName), Value(d.folder), Value(d.path),
                                      Value(d.docNr), Value(static_cast<int64_t>(d.linkRec))}));
    return Value(rows);
}

// The array is also empty when the tables cannot be opened, so an empty result alone does not
// prove that the files are all there.
Value DokumenteLV::getMissing() {
    auto rows = std::make_shared<core::Array>();
    for (double n : missingFiles(walk())) rows->push_back(Value(n));
    return Value(rows);
}

// Items may still be visible afterwards, but with null handles selectCurrentDokument refuses them.
// The owner triple is kept, so a later fillData reopens the tables for the same owner.
void DokumenteLV::cleanup() {
    if (docs_ && docs_->used()) docs_->close();
    if (links_ && links_->used()) links_->close();
    docs_.reset();
    links_.reset();
    listed_.clear();
    filled_ = false;
}

}  // namespace kb::documents
