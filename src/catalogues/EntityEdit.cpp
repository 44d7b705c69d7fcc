#include "catalogues/EntityEdit.h"

#include "app/base/EnhancedAppState.h"
#include "catalogues/EntityBrowser.h"
#include "data/AppDbServer.h"
#include "platform/core/MessageBoxes.h"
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

gui::DataWindow::Placement placementFor(gui::Window* owner) {
    return owner && owner->isInstanceOf("SHELLWINDOW") ? gui::DataWindow::Placement::Automatic
                                                       : gui::DataWindow::Placement::ModelessDialog;
}

bool logical(const Value& v) {
    return v.isLogical() && v.asLogical();
}

// DISABLE by name first, so that a lookup edit takes its button along.
void disableControl(gui::Control* c) {
    if (!c) return;
    if (c->respondsTo("DISABLE"))
        c->send("DISABLE");
    else
        c->disable();
}

// The form's fixed texts from the string table, also as their hyper labels' captions.
void applyLabels(gui::Window& w, const std::vector<FormLabel>& labels) {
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

void EntityForm::completeCreation() {
    ui::GeneralDataWindow::completeCreation();
    applyLabels(*this, labels_);
    setCaption("");
    setNonResize(Value(true));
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
                KB_METHOD(EntityEdit, selectTab))

EntityEdit::EntityEdit(core::Args args, const EntityMember& member)
    : EntityForm(windowOf(core::argAt(args, 0)), member.editForm(), bufferOf(core::argAt(args, 2)),
                 callerOf(core::argAt(args, 3)), member.labels, true),
      member_(member),
      server_(bufferOf(core::argAt(args, 2))) {}

ui::DynamicTabControl* EntityEdit::tabControl() const {
    return dynamic_cast<ui::DynamicTabControl*>(control(Symbol("TABCONTROL")));
}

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

std::string EntityEdit::controlText(const Symbol& name) const {
    gui::Control* c = control(name);
    Value v = c ? c->value() : Value();
    if (v.isNil() && server_) v = server_->fieldGet(Value(name));
    if (v.isString()) return v.asString();
    if (v.isNumber()) return data::numberText(v.asNumber());
    return {};
}

bool EntityEdit::refuse(int id, const char* text, const Symbol& focus) {
    core::errBox(Value(shared_from_this()), Value(core::resString(id, text)));
    if (gui::Control* c = control(focus)) setFocusDelayed(c);
    return false;
}

void EntityEdit::completeCreation() {
    EntityForm::completeCreation();
    assignCaption(member_.editCaption.get());
    const bool pending = server_ && server_->appendPending();
    if (ui::DynamicTabControl* tc = tabControl()) {
        for (const PageMember& p : member_.pages) tc->appendDynamicTab(p.page, p.tab.get());
        if (!member_.pages.empty()) tc->selectTab(member_.pages.front().page);
    }
    ui::adjustWindowTop(*this);
    enableBalloons();
    if (member_.firmKatLookup) {
        if (auto* cat = dynamic_cast<ui::DbLookupSLE*>(control(kFirmKat))) {
            cat->linkToField(Value(kFirmKat), Value(kFirmKat), Value("FIRMKAT"), Value(false),
                             Value(true));
            cat->checkLink(Value(true), Value(false), Value(false), Value(true));
        }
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
    if (!pending)
        for (const Symbol& key : member_.keyControls) disableControl(control(key));
    const Symbol& focus = pending ? member_.focusNew : member_.focusStored;
    if (gui::Control* c = focus.empty() ? nullptr : control(focus)) setFocusDelayed(c);
    if (member_.systemRows) {
        const bool systemType = app::isSystemVersion();
        if (member_.systemBoxAlwaysDisabled || !systemType) disableControl(control(kSystem));
        // A shipped row is read-only outside program type "S", on every page too.
        if (!systemType && server_ && logical(server_->fieldGet(Value(kSystem)))) {
            for (const PageMember& p : member_.pages) getTabPage(p.page);
            disableAllControls();
            if (!member_.pages.empty()) selectTab(member_.pages.front().page);
        }
    }
}

bool EntityEdit::editValidations() {
    if (member_.editRules && !member_.editRules(*this)) return false;
    if (member_.firmKatLookup && member_.checkFirmKatOnOk)
        if (auto* cat = dynamic_cast<ui::DbLookupSLE*>(control(kFirmKat));
            cat && !cat->checkLink(Value(true), Value(true), Value(true)))
            return false;
    for (const PageMember& p : member_.pages) {
        gui::Window* page = getTabPage(p.page);
        if (!page || !page->respondsTo("PERFORMVALIDATIONS")) continue;
        const Value ok = page->send("PERFORMVALIDATIONS");
        if (ok.isLogical() && !ok.asLogical()) {
            selectTab(p.page);
            return false;
        }
    }
    return true;
}

bool EntityEdit::performValidations() {
    return editValidations();
}

bool EntityEdit::writeRecord() {
    if (!server_) return false;
    // A new record is locked by the commit that appends it.
    if (!server_->appendPending() && !server_->lockCurrentRecord())
        return refuse(5178, "Kann Satz nicht sperren!", kOkButton);
    const uint32_t rec = server_->recNo();
    const bool ok = server_->commit();
    server_->unlock(rec);
    if (ok) return true;
    return refuse(1920,
                  "Der Datensatz konnte nicht gespeichert werden: er wird gerade an einem "
                  "anderen Arbeitsplatz bearbeitet, oder das Schreiben ist fehlgeschlagen. Ihre "
                  "Änderungen sind noch im Fenster; bitte versuchen Sie es später noch einmal.",
                  kOkButton);
}

void EntityEdit::handOverEdits() {
    if (gui::Control* ok = control(kOkButton)) ok->setFocus();
    updateCurrentControl();
    // The edit in progress on a page goes to the record too, whichever page shows.
    if (ui::DynamicTabControl* tc = tabControl())
        for (const auto& p : tc->createdPages())
            if (auto* page = dynamic_cast<ui::GeneralDataWindow*>(p.page))
                page->updateCurrentControl();
}

bool EntityEdit::save(bool close) {
    handOverEdits();
    if (!performValidations() || !validateRecord() || !writeRecord()) return false;
    std::shared_ptr<core::Object> self = shared_from_this();
    gui::Window* o = owner();
    if (close) endWindow();
    if (o && !o->destroyed() && o->respondsTo("BROADCASTMESSAGE"))
        o->send("BROADCASTMESSAGE", {Value(self), Value(member_.table)});
    if (member_.afterSave) member_.afterSave();
    return true;
}

bool EntityEdit::okButton(const Value& close) {
    return save(!(close.isLogical() && !close.asLogical()));
}

void EntityEdit::cancelButton() {
    hide();
    if (server_) server_->refresh();
    endWindow();
}

void EntityEdit::firmKatSelect(const Value& server, const Value&) {
    auto* cat =
        server.isObject() ? dynamic_cast<dbserver::DbServer*>(server.asObject().get()) : nullptr;
    if (!cat || cat->eof() ||
        core::asciiUpper(cat->nameSym().name()).rfind(kFirmKat.name(), 0) != 0)
        return;
    if (gui::Control* c = control(kFirmKat)) c->setValue(cat->fieldGet(Value(kFirmKat)));
    const Value text = cat->fieldGet(Value(languageField("BESCHR")));
    if (gui::Control* d = control(kFkBeschr))
        d->setTextValue(text.isString() ? core::allTrim(text.asString()) : std::string());
}

bool EntityEdit::searchTyp() {
    if (!member_.typeList) return false;
    WaitPointer wait(*this);
    const app::ChoiceArray types = member_.typeList();
    core::Array items;
    for (const auto& [caption, code] : types)
        items.push_back(Value::array(core::Array{Value(caption), code}));
    const Value args[] = {Value(shared_from_this()), Value::array(std::move(items)), Value(0)};
    core::ObjectPtr dialog =
        core::ClassRegistry::instance().create(Symbol("CHOICEDIALOG"), core::Args(args));
    if (!dialog) return false;
    const Value shown = dialog->send("SHOW", {Value(3)});
    const Value result = dialog->respondsTo("RESULT") ? dialog->send("RESULT") : shown;
    const Value selected = dialog->send("SELECTED");
    if (dialog->respondsTo("CLEANUP")) dialog->send("CLEANUP");
    if (!result.isNumber() || result.asNumber() != 1 || !selected.isNumber()) return false;
    const auto n = static_cast<size_t>(selected.asNumber());
    if (n < 1 || n > types.size()) return false;
    if (gui::Control* typ = control(kTyp)) {
        typ->setValue(types[n - 1].second);
        typ->setModified(true);
    }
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
    remembered_ = server_->recNo();
    server_->append();
}

void EntityAdd::completeCreation() {
    EntityEdit::completeCreation();
    assignCaption(member_.addCaption.get());
    if (member_.systemRows && app::isSystemVersion() && server_ && server_->appendPending() &&
        !dynamic_cast<EntityDuplicate*>(this)) {
        server_->fieldPut(Value(kSystem), Value(true));
        if (gui::Control* c = control(kSystem)) c->setValue(Value(true));
    }
}

bool EntityAdd::performValidations() {
    if (!member_.addRules) return editValidations();
    if (member_.addRulesFirst) return member_.addRules(*this) && editValidations();
    return editValidations() && member_.addRules(*this);
}

bool EntityAdd::okButton(const Value& close) {
    if (!server_ || !server_->appendPending()) return EntityEdit::okButton();
    WaitPointer wait(*this);
    if (member_.addChecksFirstPage && !member_.pages.empty()) {
        handOverEdits();
        const Symbol& first = member_.pages.front().page;
        gui::Window* page = getTabPage(first);
        const Value ok = page ? page->send("PERFORMVALIDATIONS") : Value(true);
        if (ok.isLogical() && !ok.asLogical()) {
            selectTab(first);
            return false;
        }
    }
    return save(!(close.isLogical() && !close.asLogical()));
}

void EntityAdd::cancelButton() {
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
    EntityAdd::preInit();
    if (!server_ || !server_->appendPending()) return;
    if (copied_.isArray()) server_->setFieldValues(copied_);
    if (member_.systemRows && !app::isSystemVersion())
        server_->fieldPut(Value(kSystem), Value(false));
    if (member_.copyCleanup) member_.copyCleanup(*server_);
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS(EntityPage, ui::GeneralDataWindow, KB_METHOD(EntityPage, cancelButton),
                KB_METHOD(EntityPage, addRecord), KB_METHOD(EntityPage, deleteRecord))

namespace {

std::shared_ptr<dbserver::BindableServer> ownerServer(gui::Window* owner) {
    auto* dw = dynamic_cast<gui::DataWindow*>(owner);
    if (!dw || !dw->server()) return nullptr;
    return std::dynamic_pointer_cast<dbserver::BindableServer>(dw->server()->shared_from_this());
}

}  // namespace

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
                             gui::Window* edit = owner();
                             if (edit && edit->respondsTo("OKBUTTON")) edit->send("OKBUTTON");
                             return Value();
                         }));
}

void EntityPage::cancelButton() {
    if (gui::Window* edit = owner(); edit && edit->respondsTo("CANCELBUTTON"))
        edit->send("CANCELBUTTON");
}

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

}  // namespace kb::catalogues
