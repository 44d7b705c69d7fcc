#pragma once
// The form, edit, new-record, copy and page bases of the entity editor family, on
// GENERALDATAWINDOW. Every window is created by name with (owner, id, server, extra); a window
// passed as extra is the caller, shown again when this window closes.
//
// EntityForm: the controls of the member's template, its fixed texts from the string table,
// the caption cleared; an edit form closes on Esc, has a fixed frame and the menu EDITMENU.
//
// EntityEdit: the caption, F12 to OKBUTTON, the member's tabs with the first one selected, the
// window at the top of its owner, the FIRMKAT lookup (checked quietly at opening so that
// FKBESCHR shows the category), key controls disabled for a stored record, the delayed first
// focus, the SYSTEM box disabled (outside type "S", or always) and a shipped row read-only
// outside type "S" on the window and every page. OKBUTTON validates (the member's own rules,
// then each page in tab order, a failing page brought to the front), then writes under the
// record's lock: a lock that fails shows 5178, a commit that fails 1920, and the window stays
// open with its edits, with no broadcast and no after-save hook. Saved, the window ends and
// the owner broadcasts the table. CANCELBUTTON hides, drops the buffer and ends.
//
// EntityAdd: remembers the current record, appends (a buffered new record) before the
// controls are bound, ticks SYSTEM in type "S"; its OKBUTTON(close) may keep the window open
// on the stored record (close FALSE), after which OK is the edit window's (decided by the
// pending append, or by the window's saved flag in members that keep one). A numbered member's
// first save takes the next free number of its counter (data::drawNumber) between the checks
// and the commit (after the member's beforeFirstWrite); a draw that fails stores nothing.
// CANCELBUTTON goes back to the remembered record, which drops the new one.
//
// EntityDuplicate: the source record's FIELDVALUES put into the new record, then SYSTEM
// cleared outside type "S" and the member's clean-up.
//
// Members that take documents, with document management on (and, in members with SYSTEM, for
// a row that is not shipped, unless the member takes them on shipped rows too; a new row or
// copy is not shipped before it is stored): the documents tab after the member's pages, and
// files dropped on the window, taken only where the tab was added and handed on with their
// whole names. A drop or a document request on a record never stored asks the member's question
// ("Dokument hinzufügen"); Yes stores it with OKBUTTON(FALSE), the window staying open, and
// the documents follow only when that store succeeded; No adds and stores nothing. Of more
// than 10 dropped files the first 10 are taken after message 1444; each goes to
// CLSADDDOKUMENTE, pending window events running between two, and the documents tab comes to
// the front.
//
// EntityDocuments: the documents page (DOKUMENTEGRID, a DOKUMENTELV, with NEUBUTTON,
// VIEWBUTTON, DETAILBUTTON, DELETEBUTTON); it shows the stored record's documents, and its list
// closes its tables when the page closes or cancels.
//
// EntityPage: a tab page on its owner's server; F12 saves through the edit window, Esc and
// CANCELBUTTON cancel it; ADDRECORD and DELETERECORD do nothing; PERFORMVALIDATIONS applies the
// page's rule.

#include <memory>
#include <string>
#include <vector>

#include "catalogues/EntityMember.h"
#include "data/BufferServer.h"
#include "ui/framework/GeneralDataWindow.h"

namespace kb::ui {
class DynamicTabControl;
}
namespace kb::documents {
class DokumenteLV;
}

namespace kb::catalogues {

// The window's mouse pointer is the hourglass for the scope, the arrow on every way out.
class WaitPointer {
  public:
    explicit WaitPointer(gui::Window& w) : w_(w) { w_.setPointer(gui::POINTER_HOURGLASS); }
    ~WaitPointer() { w_.setPointer(gui::POINTER_ARROW); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;

  private:
    gui::Window& w_;
};

// The single choice (CHOICEDIALOG, by name) over {text, value} items with that caption and
// that item preselected (from 1; 0: none), centred: the chosen item's number from 1, or 0 when
// it was not chosen with OK.
int chooseItem(gui::Window& owner, core::Array items, const std::string& caption = {},
               int preselect = 0);

class EntityForm : public ui::GeneralDataWindow {
    KB_OBJECT(EntityForm)
  public:
    EntityForm(gui::Window* owner, const core::Symbol& form,
               std::shared_ptr<dbserver::BindableServer> server, core::Value caller,
               std::vector<FormLabel> labels, bool editForm);
    // An edit form ends as its close box closes it, so that its caller (the list that opened
    // it) comes back.
    void endWindow() override;

  protected:
    void completeCreation() override;

  private:
    std::vector<FormLabel> labels_;
    bool editForm_;
};

// A member's form class alone ("_" + window class): the controls of its template with their
// fixed texts, created by name with (owner, id, server, extra); the behaviour classes derive
// from the same form.
class EntityMemberForm : public EntityForm {
    KB_OBJECT(EntityMemberForm)
  public:
    EntityMemberForm(core::Args args, const EntityMember& member, const core::Symbol& form);
};

class EntityEdit : public EntityForm {
    KB_OBJECT(EntityEdit)
  public:
    EntityEdit(core::Args args, const EntityMember& member);

    virtual bool okButton(const core::Value& close = {});
    virtual void cancelButton();
    bool performValidations() override;
    // The select callback of the FIRMKAT lookup: the category and its description in the
    // program language.
    void firmKatSelect(const core::Value& server, const core::Value& control = {});
    // The type choice over the member's type list: TYP takes the chosen code, TYPTEXT its
    // caption. False when the choice was not made with OK.
    bool searchTyp();
    // The page of that class, made when it does not exist yet; null when it is no tab.
    gui::Window* getTabPage(const core::Symbol& page);
    ui::DynamicTabControl* tabControl() const;
    bool selectTab(const core::Symbol& page);

    const EntityMember& member() const { return member_; }
    data::BufferServer* buffer() const { return server_.get(); }
    // The documents page's list (null without one).
    documents::DokumenteLV* getDokumenteGrid();
    // The documents tab was added (and dropped files are taken).
    bool hasDocumentsTab() const { return documentsTab_; }
    // A record never stored is stored first after the member's question (Yes: OKBUTTON(FALSE));
    // true when the record is stored now.
    bool storeForDocuments();
    // The owner triple of the record's documents.
    double documentOwnerNr() const;
    double documentFirmNr() const;
    void drop(const std::vector<std::string>& files) override;
    // The value of a control as text (its bound field's value when the control has none).
    std::string controlText(const core::Symbol& name) const;
    // The error box over this window, the delayed focus to a control, FALSE.
    bool refuse(int id, const char* text, const core::Symbol& focus);

  protected:
    void completeCreation() override;
    // The edit window's validation (member rules, then the pages).
    bool editValidations();
    // The focus to the OK button and every entry of the window and its pages into the record;
    // false when an entry its field refused keeps the record unsaved.
    bool entriesTaken();
    // Cancelling: what the controls hold and the record lacks is dropped, so that moving the
    // record away asks no field to take it.
    void dropEdits();
    // Validation, write under the lock, close (unless close is FALSE), broadcast, hook.
    bool save(bool close);
    // The write under the record's lock (5178, 1920 on failure).
    virtual bool writeRecord();
    // The record was deleted at another workstation and the user dropped the edits: the
    // window ends, and the lists of the table read it again.
    void endAfterDeletion();

    const EntityMember& member_;
    std::shared_ptr<data::BufferServer> server_;

  private:
    bool documentsTab_ = false;
};

class EntityAdd : public EntityEdit {
    KB_OBJECT(EntityAdd)
  public:
    EntityAdd(core::Args args, const EntityMember& member);

    bool okButton(const core::Value& close = {}) override;
    void cancelButton() override;
    bool performValidations() override;
    uint32_t rememberedRecord() const { return remembered_; }
    // A first save left the window open on the stored record.
    bool saved() const { return saved_; }

  protected:
    void preInit() override;
    void completeCreation() override;
    // A numbered member's first save draws the key first; a failed draw or write leaves the
    // key as it was.
    bool writeRecord() override;

  private:
    uint32_t remembered_ = 0;
    bool saved_ = false;
};

class EntityDuplicate : public EntityAdd {
    KB_OBJECT(EntityDuplicate)
  public:
    using EntityAdd::EntityAdd;

  protected:
    void preInit() override;

  private:
    core::Value copied_;
};

class EntityPage : public ui::GeneralDataWindow {
    KB_OBJECT(EntityPage)
  public:
    // (owner, id, ...): the page works on its owner's server.
    EntityPage(core::Args args, const EntityMember& member, int page);

    bool performValidations() override;
    void cancelButton();
    void addRecord() {}
    void deleteRecord() {}
    const PageMember& pageMember() const { return member_.pages[page_]; }

  protected:
    void completeCreation() override;

  private:
    const EntityMember& member_;
    int page_;
};

class EntityDocuments : public ui::GeneralDataWindow {
    KB_OBJECT(EntityDocuments)
  public:
    // (owner, id, ...): the page works on its owner's server.
    EntityDocuments(core::Args args, const EntityMember& member);

    void setDokumente();
    void neuButton();
    void viewButton();
    void detailButton();
    void deleteButton();
    void cancelButton();
    documents::DokumenteLV* getDokumenteGrid() const;

  protected:
    void completeCreation() override;
    void closed() override;

  private:
    EntityEdit* edit() const;
    const EntityMember& member_;
};

// Registers window classes for creation by name.
template <class... Windows>
void registerEntityWindows() {
    (gui::registerWindowClass<Windows>(), ...);
}

// Declares the family's classes of one member: list, edit, new-record, copy.
#define KB_ENTITY_CLASS(Cls, Base, memberFn)                            \
    class Cls : public Base {                                           \
        KB_OBJECT(Cls)                                                  \
      public:                                                           \
        explicit Cls(::kb::core::Args args) : Base(args, memberFn()) {} \
    };
// Declares a member's edit, new-record and copy windows (Prefix##Edit, Prefix##Add,
// Prefix##Duplicate), and defines them under name + "EDIT", "ADD", "DUPLICATE".
#define KB_ENTITY_EDITORS(Prefix, memberFn)                               \
    KB_ENTITY_CLASS(Prefix##Edit, ::kb::catalogues::EntityEdit, memberFn) \
    KB_ENTITY_CLASS(Prefix##Add, ::kb::catalogues::EntityAdd, memberFn)   \
    KB_ENTITY_CLASS(Prefix##Duplicate, ::kb::catalogues::EntityDuplicate, memberFn)
#define KB_DEFINE_ENTITY_EDITORS(Prefix, name)                                     \
    KB_DEFINE_CLASS_NAMED(Prefix##Edit, name "EDIT", ::kb::catalogues::EntityEdit) \
    KB_DEFINE_CLASS_NAMED(Prefix##Add, name "ADD", ::kb::catalogues::EntityAdd)    \
    KB_DEFINE_CLASS_NAMED(Prefix##Duplicate, name "DUPLICATE", ::kb::catalogues::EntityDuplicate)
// Declares one tab page of a member (page index from 0).
#define KB_ENTITY_PAGE(Cls, memberFn, index)                                         \
    class Cls : public ::kb::catalogues::EntityPage {                                \
        KB_OBJECT(Cls)                                                               \
      public:                                                                        \
        explicit Cls(::kb::core::Args args) : EntityPage(args, memberFn(), index) {} \
    };

// Declares a member's form class of that template (defined under the template's name).
#define KB_ENTITY_FORM(Cls, memberFn, form)                                   \
    class Cls : public ::kb::catalogues::EntityMemberForm {                   \
        KB_OBJECT(Cls)                                                        \
      public:                                                                 \
        explicit Cls(::kb::core::Args args)                                   \
            : EntityMemberForm(args, memberFn(), ::kb::core::Symbol(form)) {} \
    };

// Declares the documents page of a member.
#define KB_ENTITY_DOCUMENTS(Cls, memberFn)                                         \
    class Cls : public ::kb::catalogues::EntityDocuments {                         \
        KB_OBJECT(Cls)                                                             \
      public:                                                                      \
        explicit Cls(::kb::core::Args args) : EntityDocuments(args, memberFn()) {} \
    };

// Declares and defines every class of a member with three language pages and a documents
// page, each under its name (name + "BROWSER", "EDIT", "ADD", "DUPLICATE", "PAGE1" to "PAGE3",
// "DOKUMENTE", and the forms "_" + name + "EDIT", "PAGE1" to "PAGE3", "DOKUMENTE"), and the
// function register##Prefix##Windows() that registers them. Used at namespace kb::catalogues.
#define KB_ENTITY_DOCUMENTED_MEMBER(Prefix, name, memberFn)                                        \
    namespace {                                                                                    \
    KB_ENTITY_CLASS(Prefix##Browser, ::kb::catalogues::EntityBrowser, memberFn)                    \
    KB_ENTITY_EDITORS(Prefix, memberFn)                                                            \
    KB_ENTITY_PAGE(Prefix##Page1, memberFn, 0)                                                     \
    KB_ENTITY_PAGE(Prefix##Page2, memberFn, 1)                                                     \
    KB_ENTITY_PAGE(Prefix##Page3, memberFn, 2)                                                     \
    KB_ENTITY_DOCUMENTS(Prefix##Dokumente, memberFn)                                               \
    KB_ENTITY_FORM(Prefix##EditForm, memberFn, "_" name "EDIT")                                    \
    KB_ENTITY_FORM(Prefix##Page1Form, memberFn, "_" name "PAGE1")                                  \
    KB_ENTITY_FORM(Prefix##Page2Form, memberFn, "_" name "PAGE2")                                  \
    KB_ENTITY_FORM(Prefix##Page3Form, memberFn, "_" name "PAGE3")                                  \
    KB_ENTITY_FORM(Prefix##DokumenteForm, memberFn, "_" name "DOKUMENTE")                          \
    }                                                                                              \
    KB_DEFINE_CLASS_NAMED(Prefix##Browser, name "BROWSER", ::kb::catalogues::EntityBrowser)        \
    KB_DEFINE_ENTITY_EDITORS(Prefix, name)                                                         \
    KB_DEFINE_CLASS_NAMED(Prefix##Page1, name "PAGE1", ::kb::catalogues::EntityPage)               \
    KB_DEFINE_CLASS_NAMED(Prefix##Page2, name "PAGE2", ::kb::catalogues::EntityPage)               \
    KB_DEFINE_CLASS_NAMED(Prefix##Page3, name "PAGE3", ::kb::catalogues::EntityPage)               \
    KB_DEFINE_CLASS_NAMED(Prefix##Dokumente, name "DOKUMENTE", ::kb::catalogues::EntityDocuments)  \
    KB_DEFINE_CLASS_NAMED(Prefix##EditForm, "_" name "EDIT", ::kb::catalogues::EntityMemberForm)   \
    KB_DEFINE_CLASS_NAMED(Prefix##Page1Form, "_" name "PAGE1", ::kb::catalogues::EntityMemberForm) \
    KB_DEFINE_CLASS_NAMED(Prefix##Page2Form, "_" name "PAGE2", ::kb::catalogues::EntityMemberForm) \
    KB_DEFINE_CLASS_NAMED(Prefix##Page3Form, "_" name "PAGE3", ::kb::catalogues::EntityMemberForm) \
    KB_DEFINE_CLASS_NAMED(Prefix##DokumenteForm, "_" name "DOKUMENTE",                             \
                          ::kb::catalogues::EntityMemberForm)                                      \
    void register##Prefix##Windows() {                                                             \
        ::kb::catalogues::registerEntityWindows<                                                   \
            Prefix##Browser, Prefix##Edit, Prefix##Add, Prefix##Duplicate, Prefix##Page1,          \
            Prefix##Page2, Prefix##Page3, Prefix##Dokumente, Prefix##EditForm, Prefix##Page1Form,  \
            Prefix##Page2Form, Prefix##Page3Form, Prefix##DokumenteForm>();                        \
    }

}  // namespace kb::catalogues
