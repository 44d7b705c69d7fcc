/*
 * Edits one document record, creates a new or copied one, and lists all documents with deletion. A
 * caller may queue links, grids and lists on an open edit window; nothing of this is written until
 * okButton has validated and saved the record. Then addLinks stores the links and refills the
 * grids, the window ends, its owner is told and notifyListViews refills the lists. cancelButton
 * drops the queued links instead. In the browser, deletion collects the link rows first and
 * removes them together with the document.
 */
#include "documents/DokumentEdit.h"

#include "appstate/EnhancedAppState.h"
#include "browse/CbLookupSle.h"
#include "browse/QbBrowser.h"
#include "data/BufferServer.h"
#include "data/CatalogueTables.h"
#include "documents/WindowArgument.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/TableName.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menu.h"
#include "platform/os/FileOps.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/controls/LookupControl.h"
#include "ui/framework/Placement.h"

namespace kb::documents {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS(DokumentEdit, ui::StdEditWindow, KB_METHOD(DokumentEdit, okButton),
                KB_METHOD(DokumentEdit, cancelButton), KB_METHOD(DokumentEdit, performValidations),
                KB_METHOD(DokumentEdit, fillData), KB_METHOD(DokumentEdit, firmKatSelect),
                KB_METHOD(DokumentEdit, setLink), KB_METHOD(DokumentEdit, setDokumenteGrid),
                KB_METHOD(DokumentEdit, setNotify), KB_METHOD(DokumentEdit, addLinks),
                KB_METHOD(DokumentEdit, notifyListViews), KB_METHOD(DokumentEdit, disablePfad),
                KB_METHOD(DokumentEdit, disableFirmenNr))
KB_DEFINE_CLASS(DokumentAdd, DokumentEdit)
KB_DEFINE_CLASS(DokumentDuplicate, DokumentAdd)
KB_DEFINE_CLASS(DokumentBrowser, browse::StdBrowser)

namespace {

const Symbol kLinkList("DOKULINKLV");

// The message goes by name, so a queued object can be of any class that knows FILLDATA; a null
// entry is passed over.
void callFillData(const core::ObjectPtr& o) {
    if (o) o->sendIfDefined(Symbol("FILLDATA"));
}

}  // namespace

// Gives null for a value that is no object or an object that is no server, so the constructors can
// take a missing argument.
std::shared_ptr<dbserver::DbServer> serverArg(const Value& v) {
    return v.isObject() ? std::dynamic_pointer_cast<dbserver::DbServer>(v.asObject()) : nullptr;
}

// Argument 0 is the owner, 2 the server and 3 the caller; argument 1 is not read.
DokumentEdit::DokumentEdit(core::Args args)
    : DokumentEdit(windowArgument(core::argAt(args, 0)), serverArg(core::argAt(args, 2)),
                   core::argAt(args, 3)) {}

// Under the shell window the placement is automatic, under any other owner or none it is a
// modeless dialog. A caller that is no window is replaced by an empty value before it reaches the
// base class.
DokumentEdit::DokumentEdit(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server,
                           Value caller)
    : ui::StdEditWindow(owner, Symbol("_DokumentEdit"), std::move(server),
                        // Never modal: the pages and the drop go on while it is open.
                        owner && owner->isInstanceOf("SHELLWINDOW") ? Placement::Automatic
                                                                    : Placement::ModelessDialog,
                        windowArgument(caller) ? caller : Value()) {}

// Covers a window destroyed without close having run. After close the link table pointer is
// already empty and the owner tables are gone, so nothing is closed twice.
DokumentEdit::~DokumentEdit() {
    owners_.close();
    if (linkTable_ && linkTable_->used()) linkTable_->close();
}

// Null when the window's server is not itself a Dokument, so test the result before use.
data::Dokument* DokumentEdit::dokument() const {
    return dynamic_cast<data::Dokument*>(server());
}

// Sets up the controls in an order that matters: the list view needs its columns before fillData
// adds rows, and the caption set here is the one DokumentAdd replaces afterwards.
void DokumentEdit::postInit() {
    ui::StdEditWindow::postInit();
    if (auto* firm = controlAs<browse::CbLookupSle>(101)) {
        auto rows = std::make_shared<core::Array>();
        // Each firm becomes a pair of name and key, and control 102 is handed to the lookup as its
        // display.
        for (const auto& [name, key] : appstate::appState().getFirmaArray())
            rows->push_back(Value::array({Value(name), key}));
        firm->fillUsing(Value(rows));
        if (gui::Control* name = control(102))
            firm->setDisplayControl(Value(name->shared_from_this()));
    }
    if (auto* path = controlAs<ui::SelectFileSLE>(107))
        path->setDialogCaption(core::resString(1559, "Dokument auswählen"));
    if (auto* cat = controlAs<ui::DbLookupSLE>(104)) {
        cat->linkToField(Value(Symbol("FIRMKAT")), Value(Symbol("FIRMKAT")), Value("FIRMKAT"),
                         Value(false), Value(true));
    }
    // The current category looked up quietly; found, it shows its description.
    if (auto* doc = tableServer(); doc && doc->used()) {
        const Value v = doc->fieldGet(Value("FIRMKAT"));
        const std::string key = v.isString() ? core::allTrim(v.asString()) : "";
        // A table of its own, opened just for this lookup and closed again below, so no other user
        // of the categories loses its position.
        auto cats = data::openTable<data::FirmKat>(true);
        if (!key.empty() && cats->used()) {
            cats->setOrder(Value("FIRMKAT"));
            // The seek key is at least four characters wide: "AB" gets two blanks. A longer key is
            // left as it is.
            std::string padded = key;
            padded.resize(std::max<size_t>(4, padded.size()), ' ');
            // Only an exact match after trimming is shown; otherwise the description stays empty
            // and no message appears.
            if (cats->seek(Value(padded)) &&
                core::allTrim(cats->fieldGet(Value("FIRMKAT")).asString()) == key)
                firmKatSelect(Value(std::static_pointer_cast<dbserver::DbServer>(cats)));
        }
        if (cats->used()) cats->close();
    }
    // Control 105 only shows the category's description, which firmKatSelect fills in.
    if (gui::Control* d = control(105)) d->disable();
    if (auto* lv = controlAs<ui::EnhListView>(130)) {
        lv->setXlvStyle(ui::kLvsGridLines, true);
        lv->setXlvStyle(ui::kLvsFullRowSelect, true);
        lv->addCol(Symbol("ART"), core::resString(1466, "Art"), Value(20));
        lv->addCol(Symbol("BESCHREIBUNG"), core::resString(1071, "Beschreibung"), Value(100));
    }
    fillData();
    assignCaption(core::resString(1442, "Dokument ändern"));
    auto& reg = core::ClassRegistry::instance();
    // The menu is optional: without a registered EDITMENU class the window opens without one.
    if (reg.has(Symbol("EDITMENU"))) {
        const Value args[] = {Value(shared_from_this())};
        if (auto m = std::dynamic_pointer_cast<gui::Menu>(
                reg.create(Symbol("EDITMENU"), core::Args(args, 1))))
            setMenu(m);
    }
    setNonResize(Value(true));
    escKeyClose(Value(true));
    ui::adjustWindowTop(*this);
    auto* s = dynamic_cast<data::BufferServer*>(server());
    // A record still waiting to be appended starts at the path, the first entry performValidations
    // asks for. In all other cases, also when the server is no BufferServer, the OK button gets
    // the focus.
    setFocusToControl(Value(Symbol(s && s->appendPending() ? "DOKPFAD" : "OKBUTTON")));
    enableBalloons();
}

// The base must run first, since it sets the caption for changing a document, which is replaced
// here.
void DokumentAdd::postInit() {
    DokumentEdit::postInit();
    assignCaption(core::resString(1430, "Dokument anlegen"));
}

DokumentDuplicate::DokumentDuplicate(core::Args args)
    : DokumentDuplicate(windowArgument(core::argAt(args, 0)), serverArg(core::argAt(args, 2)),
                        core::argAt(args, 3)) {}

DokumentDuplicate::DokumentDuplicate(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server,
                                     Value caller)
    : DokumentAdd(owner, std::move(server), std::move(caller)) {}

void DokumentDuplicate::preInit() {
    // The values of the current row, taken before the append moves the server to the new one.
    if (auto* s = tableServer(); s && s->used() && !s->eof())
        for (int i = 1; i <= s->fCount(); ++i) copied_.emplace_back(i, s->fieldGet(Value(i)));
    // The base class appends the new row in between, so the old values are read before this call
    // and written after it. Without an appended row nothing is written, or the values would go
    // into the existing record.
    DokumentAdd::preInit();
    if (auto* s = tableServer(); s && appended()) {
        for (const auto& [pos, value] : copied_) s->fieldPut(Value(pos), value);
        // The copy must not keep the original's number, or fillData would list the original's
        // links as its own. With 0 the list stays empty.
        s->fieldPut(Value("DOKNR"), Value(0));
    }
}

void DokumentDuplicate::postInit() {
    DokumentAdd::postInit();
}

// Checks path, existence of the file and description in this order and stops at the first failure,
// with the focus on the control to correct.
bool DokumentEdit::performValidations() {
    auto fail = [&](int id, const char* text, const char* control) {
        core::errBox(Value(shared_from_this()), Value(core::resString(id, text)));
        setFocusToControl(Value(Symbol(control)));
        return false;
    };
    gui::Control* path = control(Symbol("DOKPFAD"));
    const std::string p = path ? core::allTrim(path->textValue()) : "";
    if (p.empty()) return fail(1443, "Ein Dateiname muß angegeben werden!", "DOKPFAD");
    if (!os::fileExists(p)) return fail(1441, "Die Datei muß vorhanden sein!", "DOKPFAD");
    gui::Control* de = control(Symbol("DOKBESCHR"));
    // A missing description control counts as an empty description, so the record is not saved.
    if (!de || core::allTrim(de->textValue()).empty())
        return fail(1080, "Das Feld muss eingegeben werden!", "DOKBESCHR");
    return true;
}

bool DokumentEdit::okButton(const Value&) {
    gui::Control* ok = control(Symbol("OKBUTTON"));
    // Moving the focus takes it from the field being edited, before the next line asks whether the
    // entries were handed over.
    if (ok) ok->setFocus();
    if (!entriesHandedOver() || !performValidations() || !validateRecord()) return false;
    dbserver::DbServer* s = tableServer();
    if (!s) return false;
    // The old save ignored the lock's answer and committed over another workstation's edit.
    bool saved = false;
    // An appended row is committed and unlocked directly. An existing one needs its lock first;
    // without it saved stays false and nothing is written.
    if (appended()) {
        saved = s->commit();
        s->unlock();
    } else if (s->lockCurrentRecord()) {
        saved = data::commitAndRelease(*s);
    }
    // With the record gone there is nothing left to edit, so the window ends and the owner is told
    // to refresh. The answer is still false, and the queued links are not written.
    if (!saved && data::droppedAfterDeletion(s)) {
        endWindow();
        gui::Window* o = owner();
        if (o && !o->destroyed())
            o->sendIfDefined(Symbol("BROADCASTMESSAGE"),
                             {Value(shared_from_this()), Value(Symbol("DOKUMENT"))});
        return false;
    }
    if (!saved) {
        // No message when the user declined the save. The window stays open with its links still
        // queued, so OK can be tried again.
        if (!data::declinedByUser(s))
            core::errBox(Value(shared_from_this()),
                         Value(core::resString(5178, "Kann Satz nicht sperren!")));
        return false;
    }
    // Comes after the save and before endWindow, because it reads the document's number from the
    // window's server. The broadcast follows, so that whoever refreshes on it finds the links
    // already stored.
    addLinks();
    endWindow();
    // The owner may have been closed while this modeless window was open, so it is checked before
    // the message is sent.
    gui::Window* o = owner();
    if (o && !o->destroyed())
        o->sendIfDefined(Symbol("BROADCASTMESSAGE"),
                         {Value(shared_from_this()), Value(Symbol("DOKUMENT"))});
    notifyListViews();
    return true;
}

void DokumentEdit::cancelButton() {
    // Cleared before the base class acts, so no link can be written for a document the user gave
    // up.
    links_.clear();
    ui::StdEditWindow::cancelButton();
}

void DokumentEdit::fillData() {
    auto* lv = controlAs<ui::EnhListView>(130);
    if (!lv) return;
    // The list is emptied before the checks, so each early return leaves it empty instead of
    // showing rows of an earlier fill.
    lv->deleteAll();
    auto* s = tableServer();
    if (!s || !s->used()) return;
    const Value nr = s->fieldGet(Value("DOKNR"));
    const double docNr = nr.isNumber() ? nr.asNumber() : 0;
    if (docNr == 0) return;
    // The link table is opened at the first fill and kept for later ones until close. If opening
    // fails, the pointer is reset so that the next call tries again.
    if (!linkTable_) {
        linkTable_ = data::openTable<data::DokuLink>(true);
        if (!linkTable_->used()) {
            linkTable_.reset();
            return;
        }
    }
    ClsArtLink kinds;
    // The values follow the order in which postInit added the columns, kind first and description
    // second. owners_ keeps the owner tables open, so a further fill need not open them again.
    for (const auto& row : usedBy(docNr, *linkTable_, owners_, kinds))
        lv->addItem({{row.kind, Value()}, {row.description, Value()}});
}

// Takes over the category on which the given server stands; another kind of server or one at its
// end changes nothing.
void DokumentEdit::firmKatSelect(const Value& server) {
    auto* cat = dynamic_cast<data::FirmKat*>(server.isObject() ? server.asObject().get() : nullptr);
    if (!cat || cat->eof()) return;
    if (gui::Control* c = control(104)) c->setValue(cat->fieldGet(Value("FIRMKAT")));
    const std::string& lang = appstate::appState().cLanguage;
    // Language "I" reads BESCHRI, "E" reads BESCHRE, and every other value falls back to BESCHRD.
    const char* field = lang == "I" ? "BESCHRI" : lang == "E" ? "BESCHRE" : "BESCHRD";
    const Value text = cat->fieldGet(Value(field));
    if (gui::Control* d = control(105))
        d->setTextValue(text.isString() ? core::allTrim(text.asString()) : "");
}

// Only queues the link and answers the length of the queue, 1 after the first call. The document
// may not have its number yet, so addLinks fills that in after the save.
int DokumentEdit::setLink(const Value& kind, const Value& ownerNr) {
    links_.emplace_back(kind.isString() ? core::allTrim(kind.asString()) : "",
                        ownerNr.isNumber() ? ownerNr.asNumber() : 0);
    return static_cast<int>(links_.size());
}

// These objects are refilled by addLinks, so only when at least one link was queued. An empty
// value is not added, but the count is answered all the same.
int DokumentEdit::setDokumenteGrid(const Value& list) {
    if (list.isObject() && list.asObject()) grids_.push_back(list.asObject());
    return static_cast<int>(grids_.size());
}

// Unlike the grids, these objects are refilled after every successful save, with or without queued
// links.
void DokumentEdit::setNotify(const Value& list) {
    if (list.isObject() && list.asObject()) notify_.push_back(list.asObject());
}

void DokumentEdit::addLinks() {
    if (links_.empty()) return;
    auto* s = tableServer();
    // Read only now, after the save, so the links carry the number the stored record has.
    const double docNr = s ? s->fieldGet(Value("DOKNR")).asNumber() : 0;
    auto table = data::openTable<data::DokuLink>(false);
    if (table->used()) {
        for (const auto& [kind, ownerNr] : links_) appendLink(*table, kind, ownerNr, docNr);
        table->close();
    }
    links_.clear();
    // The grids read the links again, so they are refilled only after the rows are written and the
    // table is closed.
    for (const auto& g : grids_) callFillData(g);
    grids_.clear();
}

void DokumentEdit::notifyListViews() {
    // The entries move to a local list first, so a FILLDATA that queues another object cannot
    // change the list being walked. Each entry is told once.
    auto lists = std::move(notify_);
    notify_.clear();
    for (const auto& l : lists) callFillData(l);
}

// The tables opened for the list of uses are closed before the base class closes the window. The
// pointer is reset so that the destructor finds nothing left to close.
bool DokumentEdit::close() {
    owners_.close();
    if (linkTable_ && linkTable_->used()) linkTable_->close();
    linkTable_.reset();
    return ui::StdEditWindow::close();
}

// Does nothing while the control does not exist, so call it after the window has been created; the
// same holds for disableFirmenNr.
void DokumentEdit::disablePfad() {
    if (gui::Control* c = control(107)) c->disable();
}

void DokumentEdit::disableFirmenNr() {
    if (gui::Control* c = control(101)) c->disable();
}

// --- the list of all documents

DokumentBrowser::DokumentBrowser(core::Args args)
    : DokumentBrowser(windowArgument(core::argAt(args, 0)), serverArg(core::argAt(args, 2)),
                      core::argAt(args, 3), core::argAt(args, 4), core::argAt(args, 5)) {}

// Without a server the browser opens the document table itself. recNo is only stored here and used
// at the end of completeCreation.
DokumentBrowser::DokumentBrowser(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server,
                                 Value caller, Value select, Value recNo)
    : browse::StdBrowser(owner,
                         server ? std::move(server)
                                : std::static_pointer_cast<dbserver::DbServer>(
                                      data::openTable<data::Dokument>(false)),
                         std::move(caller), std::move(select)),
      recNo_(std::move(recNo)) {}

void DokumentBrowser::completeCreation() {
    browse::StdBrowser::completeCreation();
    struct Column {
        int id;
        const char* caption;
        const char* field;
    };
    // The grid shows the server without columns of its own, then the register's columns.
    if (server_)
        if (browse::QbBrowser* g = browser()) g->use(server_, std::vector<Value>{});
    // The columns after the description show allowed-for flags, under the field names that the
    // ClsArtLink table also uses. The numbers are string table entries, with the German text
    // passed along.
    static const Column columns[] = {
        {1435, "Name Dokument", "DOKPFAD"}, {1071, "Beschreibung", "DOKBESCHR"},
        {1425, "Allg.Gef.", "ALLGEF"},      {1426, "Arb.Abschn.", "ARBAB"},
        {1427, "Auftr.Nehm.", "AUFNEHMER"}, {1431, "Gef.Stoff", "GEFSTOFF"},
        {1433, "Masch.", "MASCHGER"},       {1434, "Mitarb.", "PERSONEN"},
        {1437, "Schutz-A.", "SCHUTZA"},     {1439, "Sub-Unt.", "SUBUNTER"},
        {1438, "Sich.Plan", "KERBATO"},
    };
    for (const auto& c : columns)
        addColumn(core::resString(c.id, c.caption), Value(Symbol(c.field)));
    setupSearchOrders();
    restoreSettings();
    if (server_) {
        // A record number of at least 1 selects that document; anything else goes to the top. This
        // comes after the orders and settings, because the first row depends on the order in
        // force.
        if (recNo_.isNumber() && recNo_.asNumber() >= 1)
            server_->goTo(static_cast<uint32_t>(recNo_.asNumber()));
        else
            server_->goTop();
    }
    assignCaption(core::resString(1419, "Dokumente"));
    setFocusToControl(Value(Symbol("SEARCH")));
    enableBalloons();
}

// Answers true also when there is nothing to delete or the user says no; false means that the
// deletion could not be carried out.
bool DokumentBrowser::deleteRecord(const Value&) {
    if (!server_ || server_->eof()) return true;
    auto* docs = dynamic_cast<data::Dokument*>(server_.get());
    if (!docs) return browse::StdBrowser::deleteRecord(Value(true));
    const double docNr = docs->fieldGet(Value("DOKNR")).asNumber();
    auto links = data::openTable<data::DokuLink>(false);
    // Without the link table it is unknown where the document is used, so it is not deleted.
    if (!links->used()) return false;
    const auto recs = linkRecords(*links, docNr);
    // A document without links needs no special question and goes through the base class, once the
    // link table is closed.
    if (recs.empty()) {
        links->close();
        return browse::StdBrowser::deleteRecord(Value(true));
    }
    // %1 becomes the number of link rows, so three links read "an 3 Stellen".
    const std::string text =
        core::parmSubst(core::resString(1467,
                                        "Dokument wird an %1 Stellen verwendet - soll es "
                                        "wirklich gelöscht werden?"),
                        Value(static_cast<int64_t>(recs.size())));
    if (!core::noYesBox(shared_from_this(), core::resString(1468, "Löschen Dokument"), text)) {
        links->close();
        return true;
    }
    // docs must still stand on the document here, since deleteWithLinks takes its current record
    // as the one to delete.
    const DeleteResult r = deleteWithLinks(*docs, *links, recs);
    links->close();
    if (r == DeleteResult::LockFailed) {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(5178, "Kann Satz nicht sperren!")));
        return false;
    }
    if (r == DeleteResult::DeleteFailed) {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(5427, "Kann diesen Satz nicht löschen!")));
        return false;
    }
    if (gui::Window* o = owner())
        o->sendIfDefined(Symbol("BROADCASTMESSAGE"),
                         {Value(shared_from_this()), Value(dbserver::tableSym(*docs))});
    // Reads the position again after the deletion. If it is past the end or still on the deleted
    // row, the last document becomes current, and only then is the grid redrawn.
    docs->skip(0);
    if (docs->eof() || docs->deleted()) docs->goBottom();
    if (browse::QbBrowser* g = browser()) g->refresh();
    return true;
}

}  // namespace kb::documents
