/*
 * Runs the edit, new-record and copy windows of a catalogue entry, with their pages, from one
 * EntityMember description. The pages take their server from the owning window, and a pending
 * append on that server tells a new record from a stored one throughout. A new-record window
 * appends in preInit, before completeCreation sets up tabs and controls. Saving goes from okButton
 * to save, which takes over the entries, validates, calls writeRecord and then informs the owner.
 * Cancelling first clears the controls' modified marks and then turns to the server.
 */
#include "catalogues/EntityEdit.h"

#include "appstate/EnhancedAppState.h"
#include "catalogues/EntityBrowser.h"
#include "data/AppDbServer.h"
#include "data/BufferServer.h"
#include "documents/DokumenteLV.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Menu.h"
#include "ui/controls/DynamicTabControl.h"
#include "ui/controls/LookupControl.h"
#include "ui/framework/Placement.h"
#include "ui/framework/WindowConventions.h"

namespace kb::catalogues {

using core::Symbol;
using core::Value;

namespace {

const Symbol kFirmKat("FIRMKAT"), kFkBeschr("FKBESCHR"), kSystem("SYSTEM"), kTyp("TYP"),
    kTypText("TYPTEXT"), kOkButton("OKBUTTON");

gui::Window* windowOf(const Value& v) {
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

std::shared_ptr<data::BufferServer> bufferOf(const Value& v) {
    return v.isObject() ? std::dynamic_pointer_cast<data::BufferServer>(v.asObject()) : nullptr;
}

// Only a window becomes the caller.
Value callerOf(const Value& v) {
    return windowOf(v) ? v : Value();
}

// Only an owner that is a SHELLWINDOW gives automatic placement; another owner, or none, makes the
// form a modeless dialog.
gui::DataWindow::Placement placementFor(gui::Window* owner) {
    return owner && owner->isInstanceOf("SHELLWINDOW") ? gui::DataWindow::Placement::Automatic
                                                       : gui::DataWindow::Placement::ModelessDialog;
}

bool logical(const Value& v) {
    return v.isLogical() && v.asLogical();
}

void disableControl(gui::Control* c) {
    if (c) c->disable();
}

// The form's fixed texts from the string table, also as their hyper labels' captions.
void applyLabels(gui::Window& w, const std::vector<FormLabel>& labels) {
    // A label whose control the form does not have is skipped. The hyper label is read, changed
    // and set back, so its other parts are kept.
    for (const FormLabel& l : labels)
        if (gui::Control* c = w.control(l.id)) {
            const std::string text = l.text.get();
            c->setCaption(text);
            gui::HyperLabel h = c->hyperLabel();
            h.caption = text;
            c->setHyperLabel(h);
        }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(EntityForm, ui::GeneralDataWindow)

EntityForm::EntityForm(gui::Window* owner, const Symbol& form,
                       std::shared_ptr<dbserver::BindableServer> server, Value caller,
                       std::vector<FormLabel> labels, bool editForm)
    : ui::GeneralDataWindow(owner, form, std::move(server),
                            editForm ? placementFor(owner) : gui::DataWindow::Placement::Automatic,
                            std::move(caller)),
      labels_(std::move(labels)),
      editForm_(editForm) {}

// An edit form tries close() first, and the base's endWindow runs only when that returns false.
// Other forms go straight to the base.
void EntityForm::endWindow() {
    if (!editForm_ || !close()) ui::GeneralDataWindow::endWindow();
}

void EntityForm::completeCreation() {
    ui::GeneralDataWindow::completeCreation();
    applyLabels(*this, labels_);
    setCaption("");
    setNonResize(Value(true));
    // From here on only for an edit form: Esc closes it, and it gets the EDITMENU when a class of
    // that name is registered.
    if (!editForm_) return;
    escKeyClose(Value(true));
    auto& reg = core::ClassRegistry::instance();
    if (reg.has(Symbol("EDITMENU"))) {
        const Value args[] = {Value(shared_from_this())};
        if (auto m = std::dynamic_pointer_cast<gui::Menu>(
                reg.create(Symbol("EDITMENU"), core::Args(args, 1))))
            setMenu(m);
    }
}

// ---------------------------------------------------------------------------------------------
namespace {

// The fixed texts of a documents page.
std::vector<FormLabel> documentsLabels() {
    return {{101, {1450, "Dokument hinzufügen"}},
            {102, {1447, "Dokument anzeigen"}},
            {103, {1448, "Dokument-Details"}},
            {104, {1449, "Dokument entfernen"}}};
}

// Finds the labels by comparing form names: a page GEFAHRPAGE1 belongs to the form _GEFAHRPAGE1.
// The edit form is tried first, then the pages, then the documents page; a form that matches none
// of them gets no labels.
std::vector<FormLabel> formLabels(const EntityMember& member, const Symbol& form) {
    if (form == member.editForm()) return member.labels;
    for (const PageMember& p : member.pages)
        if (form == Symbol("_" + p.page.name())) return p.labels;
    if (member.documents && form == Symbol("_" + member.documents->page.name()))
        return documentsLabels();
    return {};
}

}  // namespace

// The edit-form flag is set only when the form is the member's own edit form, so a page form shown
// this way gets neither the Esc key nor the menu.
KB_DEFINE_CLASS(EntityMemberForm, EntityForm)

EntityMemberForm::EntityMemberForm(core::Args args, const EntityMember& member, const Symbol& form)
    : EntityForm(windowOf(core::argAt(args, 0)), form, bufferOf(core::argAt(args, 2)),
                 callerOf(core::argAt(args, 3)), formLabels(member, form),
                 form == member.editForm()) {}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(EntityEdit, EntityForm,
                KB_METHOD_FN(EntityEdit, "OKBUTTON",
                             [](EntityEdit& w, const Value& close) { return w.okButton(close); }),
                KB_METHOD_FN(EntityEdit, "CANCELBUTTON", [](EntityEdit& w) { w.cancelButton(); }),
                KB_METHOD(EntityEdit, firmKatSelect), KB_METHOD(EntityEdit, searchTyp),
                KB_METHOD_FN(EntityEdit, "GETTABPAGE",
                             [](EntityEdit& w, const Symbol& page) {
                                 gui::Window* p = w.getTabPage(page);
                                 return p ? Value(p->shared_from_this()) : Value();
                             }),
                KB_METHOD(EntityEdit, selectTab),
                KB_METHOD_FN(EntityEdit, "GETDOKUMENTEGRID", [](EntityEdit& w) {
                    documents::DokumenteLV* grid = w.getDokumenteGrid();
                    return grid ? Value(grid->shared_from_this()) : Value();
                }))

EntityEdit::EntityEdit(core::Args args, const EntityMember& member)
    : EntityForm(windowOf(core::argAt(args, 0)), member.editForm(), bufferOf(core::argAt(args, 2)),
                 callerOf(core::argAt(args, 3)), member.labels, true),
      member_(member),
      server_(bufferOf(core::argAt(args, 2))) {}

ui::DynamicTabControl* EntityEdit::tabControl() const {
    return dynamic_cast<ui::DynamicTabControl*>(control(Symbol("TABCONTROL")));
}

// Null when the window has no tab control or the page was not added as a tab, as with the
// documents page when that tab was left out. Callers have to test for it.
gui::Window* EntityEdit::getTabPage(const Symbol& page) {
    ui::DynamicTabControl* tc = tabControl();
    if (!tc) return nullptr;
    const int i = tc->qGetIndexFromSymbol(page);
    return i < 0 ? nullptr : tc->qGetPageFromIndex(i);
}

bool EntityEdit::selectTab(const Symbol& page) {
    ui::DynamicTabControl* tc = tabControl();
    return tc && tc->selectTab(page);
}

// The control's value goes before the stored one, so text not yet written to the server is seen.
// The server is asked only when there is no control or its value is nil. Numbers come back as
// text, and values of other types as an empty string.
std::string EntityEdit::controlText(const Symbol& name) const {
    gui::Control* c = control(name);
    Value v = c ? c->value() : Value();
    if (v.isNil() && server_) v = server_->fieldGet(Value(name));
    if (v.isString()) return v.asString();
    if (v.isNumber()) return data::numberText(v.asNumber());
    return {};
}

// Returns false in every case, so a rule can show its message, set the focus and fail in one
// return statement.
bool EntityEdit::refuse(int id, const char* text, const Symbol& focus) {
    core::errBox(Value(shared_from_this()), Value(core::resString(id, text)));
    if (gui::Control* c = control(focus)) setFocusDelayed(c);
    return false;
}

// The order of the steps counts. Tabs have to exist before a page is fetched or selected. The
// member's setUpControls runs before the key fields and shipped rows are disabled, so a control it
// enables does not stay open on a read-only row. The focus comes last, when it is settled which
// page is in front.
void EntityEdit::completeCreation() {
    EntityForm::completeCreation();
    assignCaption(member_.editCaption.get());
    // For a new record the append was already made in preInit, so the state is known here and
    // holds for the whole set-up.
    const bool pending = server_ && server_->appendPending();
    // The documents tab is decided as on the empty new record, also for a copy of a shipped
    // row in type "S": a new row is not shipped before it is stored.
    const bool shipped =
        member_.systemRows && server_ && !pending && logical(server_->fieldGet(Value(kSystem)));
    const bool documents = member_.documents && appstate::appState().lMitDokumentVerwaltung &&
                           (!shipped || member_.documents->shippedRowsToo);
    documentsTab_ = documents && tabControl();
    if (ui::DynamicTabControl* tc = tabControl()) {
        for (const PageMember& p : member_.pages) tc->appendDynamicTab(p.page, p.tab.get());
        if (documents)
            tc->appendDynamicTab(member_.documents->page,
                                 core::resString(1451, "zugeordnete Dokumente"));
        if (!member_.pages.empty()) tc->selectTab(member_.pages.front().page);
    }
    if (documentsTab_) enableDragDropClient(true);
    ui::adjustWindowTop(*this);
    enableBalloons();
    if (member_.firmKatLookup) {
        if (auto* cat = dynamic_cast<ui::DbLookupSLE*>(control(kFirmKat))) {
            cat->linkToField(Value(kFirmKat), Value(kFirmKat), Value("FIRMKAT"), Value(false),
                             Value(true));
            cat->checkLink(Value(true), Value(false), Value(false), Value(true));
        }
        // The description is output only; firmKatSelect fills it from the chosen category.
        disableControl(control(kFkBeschr));
    }
    if (member_.typeList) {
        if (auto* typ = dynamic_cast<ui::LookupSLE*>(control(kTyp)))
            typ->setLookup(ui::makeBlock([this](core::Args) { return Value(searchTyp()); }));
        gui::Control* text = control(kTypText);
        disableControl(text);
        // The caption of a stored row's type, which the table does not hold.
        if (text && server_ && !pending && server_->respondsTo(kTypText)) {
            const Value caption = server_->send(kTypText);
            text->setTextValue(caption.isString() ? caption.asString() : std::string());
        }
    }
    if (member_.setUpControls) member_.setUpControls(*this);
    // Key fields can be typed in only while the row is new; on a stored row they are disabled.
    if (!pending)
        for (const Symbol& key : member_.keyControls) disableControl(control(key));
    if (member_.systemRows) {
        const bool systemType = appstate::isSystemVersion();
        if (member_.systemBoxAlwaysDisabled || !systemType) disableControl(control(kSystem));
        // A shipped row is read-only outside program type "S", on every page too.
        if (!systemType && server_ && logical(server_->fieldGet(Value(kSystem)))) {
            // Fetching the pages first makes sure they exist when disableAllControls runs; a page
            // created afterwards would come up with its fields open. The first page is selected
            // again afterwards.
            for (const PageMember& p : member_.pages) getTabPage(p.page);
            disableAllControls();
            if (!member_.pages.empty()) selectTab(member_.pages.front().page);
        }
    }
    const Symbol& focus = pending ? member_.focusNew : member_.focusStored;
    gui::Control* first = focus.empty() ? nullptr : control(focus);
    // No field named: the typing starts in the first field of the first page, not on the tab bar.
    if (ui::DynamicTabControl* tc = tabControl(); !first && tc)
        if (auto* page = dynamic_cast<ui::GeneralDataWindow*>(tc->currentPage()))
            if (const int n = page->getFirstFocusControl())
                first = page->controls()[static_cast<size_t>(n) - 1].get();
    if (first) setFocusDelayed(first);
}

documents::DokumenteLV* EntityEdit::getDokumenteGrid() {
    if (!member_.documents) return nullptr;
    auto* page = dynamic_cast<EntityDocuments*>(getTabPage(member_.documents->page));
    return page ? page->getDokumenteGrid() : nullptr;
}

namespace {

// A missing server, an empty field name or a value that is not a number gives 0. The name is
// tested by its first character, so it must not be a null pointer.
double numberField(data::BufferServer* server, const char* field) {
    if (!server || !*field) return 0;
    const Value v = server->fieldGet(Value(field));
    return v.isNumber() ? v.asNumber() : 0;
}

}  // namespace

double EntityEdit::documentOwnerNr() const {
    return member_.documents ? numberField(server_.get(), member_.documents->keyField) : 0;
}

double EntityEdit::documentFirmNr() const {
    return member_.documents ? numberField(server_.get(), member_.documents->firmField) : 0;
}

// Documents hang on the number of their owner row, so a new row has to be stored first. Without a
// pending append this is true at once. Otherwise the user is asked, and Yes saves with
// okButton(false), which leaves the window open. Success is read from the state afterwards: the
// window still exists and the append is no longer pending. A refused save therefore gives false
// without a further message here.
bool EntityEdit::storeForDocuments() {
    if (!server_ || !server_->appendPending()) return true;
    if (!member_.documents ||
        !core::yesNoBox(shared_from_this(), core::resString(1450, "Dokument hinzufügen"),
                        member_.documents->question.get()))
        return false;
    okButton(Value(false));
    return !destroyed() && server_ && !server_->appendPending();
}

void EntityEdit::drop(const std::vector<std::string>& files) {
    EntityForm::drop(files);
    // Files are taken only where the documents tab was added (never on a shipped row).
    if (!documentsTab_) return;
    if (!storeForDocuments() || files.empty()) return;
    // The window may close while the files are added; it stays alive to the end.
    std::shared_ptr<core::Object> self = shared_from_this();
    // A member without a category control hands over an empty category; otherwise the text comes
    // trimmed from the control, or from the record.
    const std::string category =
        *member_.documents->categoryControl
            ? core::allTrim(controlText(Symbol(member_.documents->categoryControl)))
            : std::string();
    const Value args[] = {Value(self), Value(category), Value(documentFirmNr()),
                          Value(std::string(member_.documents->kind)), Value(documentOwnerNr())};
    core::ObjectPtr adder =
        core::ClassRegistry::instance().create(Symbol("CLSADDDOKUMENTE"), core::Args(args));
    if (!adder) return;
    constexpr size_t kMaxFiles = 10;
    if (files.size() > kMaxFiles)
        core::errBox(Value(self), Value(core::resString(1444,
                                                        "maximal 10 Dokumente können auf einmal "
                                                        "eingefügt werden!")));
    // With 12 files the message appears, the first ten are added and the last two are left out.
    const size_t count = std::min(files.size(), kMaxFiles);
    for (size_t i = 0; i < count; ++i) {
        adder->send("ADDFILE", {Value(files[i])});
        // Events are handled after each file, so the window can be closed during the loop;
        // destroyed() is tested below before the window's own tabs are used again.
        core::services().processEvents();
    }
    adder->send("CLEANUP");
    if (destroyed()) return;
    selectTab(member_.documents->page);
    // A page created while the row was new knows no owner yet: it takes the stored row's link.
    if (gui::Window* page = getTabPage(member_.documents->page)) page->send("SETDOKUMENTE");
}

// Runs the checks from the outside in: the firm category, the member's edit rules, the pages, and
// the final rules last. The first failure stops the chain, so the user sees one message at a time
// and the later rules can build on what the earlier ones made sure of.
bool EntityEdit::editValidations() {
    if (member_.firmKatLookup && member_.checkFirmKatOnOk)
        if (auto* cat = dynamic_cast<ui::DbLookupSLE*>(control(kFirmKat));
            cat && !cat->checkLink(Value(!member_.firmKatRequired), Value(true), Value(true)))
            return false;
    if (member_.editRules && !member_.editRules(*this)) return false;
    int asked = 0;
    for (const PageMember& p : member_.pages) {
        // A negative validatedPages means that all pages are asked. With 2, the first two pages
        // are asked and the loop ends at the third; a page that cannot be fetched still counts.
        if (member_.validatedPages >= 0 && asked++ >= member_.validatedPages) break;
        gui::Window* page = getTabPage(p.page);
        if (!page) continue;
        const Value ok = page->sendIfDefined("PERFORMVALIDATIONS");
        // Only a logical false refuses; another answer lets the page pass. The failing page is
        // brought to the front so that its message and focus can be seen.
        if (ok.isLogical() && !ok.asLogical()) {
            selectTab(p.page);
            return false;
        }
    }
    return !member_.finalRules || member_.finalRules(*this);
}

// The edit window has no rules beyond editValidations; EntityAdd overrides this to add those of a
// new record.
bool EntityEdit::performValidations() {
    return editValidations();
}

// Writes the buffered record and sorts out why a write failed. A stored row is locked first, and
// without the lock nothing is written. When the commit fails, a row deleted in the meantime ends
// the window, a refusal by the user returns without a message, and the remaining cases show 1920
// and leave the entries in the window for another try.
bool EntityEdit::writeRecord() {
    if (!server_) return false;
    // A new record is locked by the commit that appends it.
    if (!server_->appendPending() && !server_->lockCurrentRecord())
        return refuse(5178, "Kann Satz nicht sperren!", kOkButton);
    if (data::commitAndRelease(*server_)) return true;
    if (data::droppedAfterDeletion(server_.get())) {
        endAfterDeletion();
        return false;
    }
    if (data::declinedByUser(server_.get())) return false;
    return refuse(1920,
                  "Der Datensatz konnte nicht gespeichert werden: er wird gerade an einem "
                  "anderen Arbeitsplatz bearbeitet, oder das Schreiben ist fehlgeschlagen. Ihre "
                  "Änderungen sind noch im Fenster; bitte versuchen Sie es später noch einmal.",
                  kOkButton);
}

// The row is gone, so the window ends without a further question. The owner is read and a
// reference to this window is taken before endWindow, because the broadcast afterwards still needs
// both. The owner hears of it as it does after a save.
void EntityEdit::endAfterDeletion() {
    hide();
    std::shared_ptr<core::Object> self = shared_from_this();
    gui::Window* o = owner();
    endWindow();
    if (o && !o->destroyed())
        o->sendIfDefined("BROADCASTMESSAGE", {Value(self), Value(member_.table)});
}

// Moving the focus to the OK button takes it away from the field being typed in, so that field's
// leaving is dealt with before entriesHandedOver gives its answer. Without this step F12, which
// leaves the focus in the field, could save without the last entry.
bool EntityEdit::entriesTaken() {
    if (gui::Control* ok = control(kOkButton)) ok->setFocus();
    return entriesHandedOver();
}

// Takes the modified mark from the window's controls and from those of its pages, so the typed
// values no longer count as changes when the window ends. Only pages already created are visited,
// since nothing can have been typed in the others.
void EntityEdit::dropEdits() {
    auto drop = [](gui::Window& w) {
        for (const auto& c : w.controls()) c->setModified(false);
    };
    drop(*this);
    if (ui::DynamicTabControl* tc = tabControl())
        for (const auto& p : tc->createdPages())
            if (p.page) drop(*p.page);
}

// The entries are taken over before the rules run, because rules that read the server would
// otherwise judge old values. Nothing is written until performValidations and validateRecord have
// both agreed. The owner is told after the window has ended, or while it stays open when close is
// false, so its list learns of the new state either way. afterSave runs last and only after a
// successful write.
bool EntityEdit::save(bool close) {
    if (!entriesTaken() || !performValidations() || !validateRecord()) return false;
    if (member_.busySave) {
        WaitPointer wait(*this);
        // OK and Cancel are off while the record is written, and back on when the write
        // failed, so that the window never stays without its buttons.
        gui::Control* buttons[] = {control(kOkButton), control(Symbol("CANCELBUTTON"))};
        for (gui::Control* b : buttons)
            if (b) b->disable();
        const bool written = writeRecord();
        // writeRecord may have ended the window itself through endAfterDeletion, and the buttons
        // must not be touched then.
        if (!written && !destroyed())
            for (gui::Control* b : buttons)
                if (b) b->enable();
        if (!written) return false;
    } else if (!writeRecord()) {
        return false;
    }
    // Keeps the window alive past endWindow, since it is still an argument of the broadcast, and
    // the members used below belong to it.
    std::shared_ptr<core::Object> self = shared_from_this();
    gui::Window* o = owner();
    if (close) endWindow();
    if (o && !o->destroyed())
        o->sendIfDefined("BROADCASTMESSAGE", {Value(self), Value(member_.table)});
    if (member_.afterSave) member_.afterSave();
    return true;
}

// Only a logical false keeps the window open; nil or a value of another type closes it after the
// save.
bool EntityEdit::okButton(const Value& close) {
    return save(!(close.isLogical() && !close.asLogical()));
}

// The modified marks go first, so that ending the window has no typed values left to carry into
// the record. The refresh then drops what had already reached the server's buffer.
void EntityEdit::cancelButton() {
    dropEdits();
    hide();
    if (server_) server_->refresh();
    endWindow();
}

void EntityEdit::firmKatSelect(const Value& server, const Value&) {
    auto* cat =
        server.isObject() ? dynamic_cast<dbserver::DbServer*>(server.asObject().get()) : nullptr;
    // The server's name only has to begin with FIRMKAT, in upper or lower case: "firmkat2" is
    // taken, "PERSONEN" is not. A list standing past its last row changes nothing.
    if (!cat || cat->eof() ||
        core::asciiUpper(cat->nameSym().name()).rfind(kFirmKat.name(), 0) != 0)
        return;
    // The category goes into the record as well: the look-up's check on leaving the field comes
    // before the window writes the typed text, and the value set here is no longer "typed".
    if (gui::Control* c = control(kFirmKat)) {
        c->setValue(cat->fieldGet(Value(kFirmKat)));
        if (!c->fieldSym().empty()) writeControl(*c);
    }
    // The description comes from the field of the program language, BESCHRI for "I", and falls
    // back to an empty text when the value is not a string.
    const Value text = cat->fieldGet(Value(languageField("BESCHR")));
    if (gui::Control* d = control(kFkBeschr))
        d->setTextValue(text.isString() ? core::allTrim(text.asString()) : std::string());
}

// Shows the choice dialog and returns the chosen row counted from 1. It returns 0 when the dialog
// cannot be created, when the user chose nothing, or when the answer lies outside the list, so
// callers have to test for 0 before they subtract 1 for an index.
int chooseItem(gui::Window& owner, core::Array items, const std::string& caption, int preselect) {
    // Taken before items is moved into the arguments; the range test at the end needs it.
    const size_t count = items.size();
    const Value args[] = {Value(owner.shared_from_this()), Value::array(std::move(items)),
                          Value(preselect)};
    core::ObjectPtr dialog =
        core::ClassRegistry::instance().create(Symbol("CHOICEDIALOG"), core::Args(args));
    if (!dialog) return 0;
    // A choice without a caption of its own still says what it is for, never only the
    // program's name.
    if (auto* w = dynamic_cast<gui::Window*>(dialog.get()))
        w->setCaption(caption.empty() ? core::resString(5426, "Auswählen") : caption);
    const Value shown = dialog->send("SHOW", {Value(3)});
    // A dialog that answers RESULT is asked for it, otherwise the value of SHOW counts. Both
    // answers are read before CLEANUP, and only a result of 1 means that a row was chosen.
    const Value result = dialog->respondsTo("RESULT") ? dialog->send("RESULT") : shown;
    const Value selected = dialog->send("SELECTED");
    dialog->sendIfDefined("CLEANUP");
    if (!result.isNumber() || result.asNumber() != 1 || !selected.isNumber()) return 0;
    const auto n = static_cast<size_t>(selected.asNumber());
    return n >= 1 && n <= count ? static_cast<int>(n) : 0;
}

// Offers the member's types and puts the choice into two controls: the second row is types[1],
// whose code goes to TYP and whose caption goes to TYPTEXT. False, with both controls left as they
// were, when the member has no types or nothing was chosen.
bool EntityEdit::searchTyp() {
    if (!member_.typeList) return false;
    WaitPointer wait(*this);
    const appstate::ChoiceArray types = member_.typeList();
    core::Array items;
    for (const auto& [caption, code] : types)
        items.push_back(Value::array(core::Array{Value(caption), code}));
    const int n = chooseItem(*this, std::move(items));
    if (n == 0) return false;
    if (gui::Control* typ = control(kTyp)) typ->setValue(types[n - 1].second);
    if (gui::Control* text = control(kTypText)) text->setTextValue(types[n - 1].first);
    return true;
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(EntityAdd, EntityEdit,
                KB_METHOD_FN(EntityAdd, "OKBUTTON",
                             [](EntityAdd& w, const Value& close) { return w.okButton(close); }),
                KB_METHOD_FN(EntityAdd, "CANCELBUTTON", [](EntityAdd& w) { w.cancelButton(); }))

EntityAdd::EntityAdd(core::Args args, const EntityMember& member) : EntityEdit(args, member) {}

void EntityAdd::preInit() {
    EntityEdit::preInit();
    if (!server_ || !server_->used()) return;
    // Has to be read before the append moves the server away; cancelButton goes back to this
    // record.
    remembered_ = server_->recNo();
    // The list that opens an add window hides itself while the window is open, so no other
    // window on the server refuses the move to the new record.
    (void)server_->append();
    if (!dynamic_cast<EntityDuplicate*>(this))
        for (const Symbol& f : member_.addClears) server_->fieldPut(Value(f), Value(std::string()));
    // Runs for a copy as well, but before EntityDuplicate puts in the source's values, so on a
    // copy the source's values replace these presets.
    if (member_.newRowPresets) member_.newRowPresets(*server_);
}

void EntityAdd::completeCreation() {
    EntityEdit::completeCreation();
    assignCaption(member_.addCaption.get());
    if (member_.systemRows && appstate::isSystemVersion() && server_ && server_->appendPending() &&
        !dynamic_cast<EntityDuplicate*>(this)) {
        // Written to the record and to the control, because the controls were already set up by
        // the base call above. A copy is left out: in program type "S" it keeps the mark of its
        // source.
        server_->fieldPut(Value(kSystem), Value(true));
        if (gui::Control* c = control(kSystem)) c->setValue(Value(true));
    }
}

bool EntityAdd::performValidations() {
    // Once this window stored its row (kept open for documents) it saves as the edit window
    // does: the new-record rules would find the row's own key taken.
    if (!member_.addRules || !server_ || !server_->appendPending()) return editValidations();
    // The flag decides which message comes first when both groups of rules would refuse; either
    // way both have to agree.
    if (member_.addRulesFirst) return member_.addRules(*this) && editValidations();
    return editValidations() && member_.addRules(*this);
}

bool EntityAdd::okButton(const Value& close) {
    // A row already stored by this window, or a window without a server, takes the edit window's
    // way, and close is not handed on.
    if ((member_.addSavedFlag && saved_) || !server_ || !server_->appendPending())
        return EntityEdit::okButton();
    WaitPointer wait(*this);
    // The first page is checked ahead of the other rules, so its message comes before theirs. The
    // entries have to be taken over first, because the page reads the server. save then runs the
    // whole chain again, this page included if it is among the validated ones.
    if (member_.addChecksFirstPage && !member_.pages.empty()) {
        if (!entriesTaken()) return false;
        const Symbol& first = member_.pages.front().page;
        gui::Window* page = getTabPage(first);
        const Value ok = page ? page->send("PERFORMVALIDATIONS") : Value(true);
        if (ok.isLogical() && !ok.asLogical()) {
            selectTab(first);
            return false;
        }
    }
    const bool closing = !(close.isLogical() && !close.asLogical());
    const bool stored = save(closing);
    // Remembered only when the window stays open, as after a save for documents.
    if (stored && !closing) saved_ = true;
    return stored;
}

// The number is drawn as late as possible, after the rules have agreed, so a refused entry uses
// none up. When drawing or writing fails, the key gets its former value back: a key of 0 before
// the attempt is 0 again, and the next try draws afresh.
bool EntityAdd::writeRecord() {
    if (member_.beforeFirstWrite && server_ && server_->appendPending())
        member_.beforeFirstWrite(*this);
    if (!member_.numbering || !server_ || !server_->appendPending())
        return EntityEdit::writeRecord();
    const Value key(member_.numbering->keyField);
    const Value before = server_->fieldGet(key);
    if (data::drawNumber(*server_, *member_.numbering) && EntityEdit::writeRecord()) return true;
    // Only while the new record is still pending; otherwise the old key would be put into a stored
    // row.
    if (server_->appendPending()) server_->fieldPut(key, before);
    return false;
}

// Goes back to the record the list stood on before the append. If the append is still pending
// after that move, the refresh drops it.
void EntityAdd::cancelButton() {
    dropEdits();
    hide();
    if (server_) {
        server_->goTo(remembered_);
        if (server_->appendPending()) server_->refresh();
    }
    endWindow();
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(EntityDuplicate, EntityAdd)

void EntityDuplicate::preInit() {
    // The values of the source, taken before the append moves the server to the new record.
    if (server_ && server_->used() && !server_->eof()) copied_ = server_->fieldValues();
    // The append and the presets come first, then the source's values over them, and copyCleanup
    // last, so it can still clear or change what a copy must not take over.
    EntityAdd::preInit();
    if (!server_ || !server_->appendPending()) return;
    if (copied_.isArray()) server_->setFieldValues(copied_);
    // Outside program type "S" a copy of a shipped row becomes the user's own row; with the mark
    // left on, it would be read-only once stored.
    if (member_.systemRows && !appstate::isSystemVersion())
        server_->fieldPut(Value(kSystem), Value(false));
    if (member_.copyCleanup) member_.copyCleanup(*server_);
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(EntityPage, ui::GeneralDataWindow, KB_METHOD(EntityPage, cancelButton),
                KB_METHOD(EntityPage, addRecord), KB_METHOD(EntityPage, deleteRecord))

namespace {

// A page works on the very server object of its owner, so what is entered on it is written by the
// editor's save and needs no commit of its own. Null when the owner is no data window or has no
// server.
std::shared_ptr<dbserver::BindableServer> ownerServer(gui::Window* owner) {
    auto* dw = dynamic_cast<gui::DataWindow*>(owner);
    if (!dw || !dw->server()) return nullptr;
    return std::dynamic_pointer_cast<dbserver::BindableServer>(dw->server()->shared_from_this());
}

}  // namespace

// page counts from 0 and is not checked, so it must lie within member.pages. The form name is the
// page's name with an underscore in front.
EntityPage::EntityPage(core::Args args, const EntityMember& member, int page)
    : ui::GeneralDataWindow(windowOf(core::argAt(args, 0)),
                            Symbol("_" + member.pages[page].page.name()),
                            ownerServer(windowOf(core::argAt(args, 0)))),
      member_(member),
      page_(page) {}

void EntityPage::completeCreation() {
    ui::GeneralDataWindow::completeCreation();
    applyLabels(*this, pageMember().labels);
    setCaption("");
    setNonResize(Value(true));
    // F12 on any control of the page saves through the edit window.
    conventions().setKey(gui::VK_F12, ui::makeBlock([this](core::Args) {
                             // The owner is looked up when the key is pressed. OKBUTTON goes out
                             // without an argument, which asks for a save that closes the editor.
                             gui::Window* edit = owner();
                             if (edit) edit->sendIfDefined("OKBUTTON");
                             return Value();
                         }));
}

void EntityPage::cancelButton() {
    gui::Window* edit = owner();
    // The question has to come before CANCELBUTTON, because the editor's cancelButton drops the
    // entries without asking.
    if (!edit || !edit->respondsTo("CANCELBUTTON")) return;
    // Esc on a page leaves the whole editor: unsaved changes are asked about first.
    if (auto* editor = dynamic_cast<ui::GeneralDataWindow*>(edit);
        editor && !editor->mayDropChanges())
        return;
    edit->send("CANCELBUTTON");
}

// One field may be demanded on condition of another: when ifFilled holds text and required is
// blank, the page refuses with 1080; when ifFilled is blank, it passes. Spaces alone count as
// blank, and so does a value that is not a string. The values are read from the server, not from
// the controls, so the entries must have been taken over before, as save does.
bool EntityPage::performValidations() {
    const PageRule& rule = pageMember().rule;
    if (rule.required.empty() || !server()) return true;
    auto text = [this](const std::string& field) {
        const Value v = server()->fieldGet(Value(field));
        return v.isString() ? core::allTrim(v.asString()) : std::string();
    };
    if (text(rule.ifFilled).empty() || !text(rule.required).empty()) return true;
    core::errBox(Value(shared_from_this()),
                 Value(core::resString(1080, "Das Feld muss eingegeben werden!")));
    if (gui::Control* c = control(Symbol(rule.required))) setFocusDelayed(c);
    return false;
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(EntityDocuments, ui::GeneralDataWindow, KB_METHOD(EntityDocuments, setDokumente),
                KB_METHOD(EntityDocuments, neuButton), KB_METHOD(EntityDocuments, viewButton),
                KB_METHOD(EntityDocuments, detailButton), KB_METHOD(EntityDocuments, deleteButton),
                KB_METHOD(EntityDocuments, cancelButton),
                KB_METHOD_FN(EntityDocuments, "GETDOKUMENTEGRID", [](EntityDocuments& w) {
                    documents::DokumenteLV* grid = w.getDokumenteGrid();
                    return grid ? Value(grid->shared_from_this()) : Value();
                }))

EntityDocuments::EntityDocuments(core::Args args, const EntityMember& member)
    : ui::GeneralDataWindow(windowOf(core::argAt(args, 0)),
                            Symbol("_" + member.documents->page.name()),
                            ownerServer(windowOf(core::argAt(args, 0)))),
      member_(member) {}

EntityEdit* EntityDocuments::edit() const {
    return dynamic_cast<EntityEdit*>(owner());
}

documents::DokumenteLV* EntityDocuments::getDokumenteGrid() const {
    return dynamic_cast<documents::DokumenteLV*>(control(Symbol("DOKUMENTEGRID")));
}

void EntityDocuments::completeCreation() {
    ui::GeneralDataWindow::completeCreation();
    applyLabels(*this, documentsLabels());
    setCaption("");
    setNonResize(Value(true));
    auto* buffer = dynamic_cast<data::BufferServer*>(server());
    // A new row has no number to look documents up by, so the list stays unfilled until neuButton
    // or the editor's drop has stored the row and calls setDokumente.
    if (buffer && !buffer->appendPending()) setDokumente();
    conventions().setKey(gui::VK_F12, ui::makeBlock([this](core::Args) {
                             gui::Window* w = owner();
                             if (w) w->sendIfDefined("OKBUTTON");
                             return Value();
                         }));
}

// Sets the three parts of the link, firm number, owner number and kind, before fillData reads the
// list. It has to be called again once a new row is stored, because its numbers may only be known
// then.
void EntityDocuments::setDokumente() {
    documents::DokumenteLV* grid = getDokumenteGrid();
    EntityEdit* w = edit();
    if (!grid || !w) return;
    grid->setFirmenNr(Value(w->documentFirmNr()));
    grid->setDokLinkNr(Value(w->documentOwnerNr()));
    grid->setArtLink(Value(std::string(member_.documents->kind)));
    grid->fillData();
}

void EntityDocuments::neuButton() {
    EntityEdit* w = edit();
    if (!w) return;
    auto* buffer = dynamic_cast<data::BufferServer*>(server());
    // Read before storeForDocuments, which ends the pending state. Only a row stored just now
    // needs the new link; for a row stored earlier the grid has it already.
    const bool wasPending = buffer && buffer->appendPending();
    if (!w->storeForDocuments()) return;
    if (wasPending) setDokumente();
    if (documents::DokumenteLV* grid = getDokumenteGrid())
        grid->neuesDokument(Value(shared_from_this()));
}

void EntityDocuments::viewButton() {
    if (documents::DokumenteLV* grid = getDokumenteGrid())
        grid->dokumentAnzeigen(Value(shared_from_this()));
}

void EntityDocuments::detailButton() {
    if (documents::DokumenteLV* grid = getDokumenteGrid())
        grid->dokumentDetails(Value(shared_from_this()));
}

void EntityDocuments::deleteButton() {
    if (documents::DokumenteLV* grid = getDokumenteGrid())
        grid->dokumentLoeschen(Value(shared_from_this()));
}

void EntityDocuments::cancelButton() {
    // The grid is cleaned up before the message goes out, because CANCELBUTTON ends the editor and
    // this page with it.
    if (documents::DokumenteLV* grid = getDokumenteGrid()) grid->cleanup();
    if (gui::Window* w = owner()) w->sendIfDefined("CANCELBUTTON");
}

// Cleans the grid up here too, for a page that closes without cancelButton, such as after a save,
// and before the base's own closing.
void EntityDocuments::closed() {
    if (documents::DokumenteLV* grid = getDokumenteGrid()) grid->cleanup();
    ui::GeneralDataWindow::closed();
}

}  // namespace kb::catalogues
