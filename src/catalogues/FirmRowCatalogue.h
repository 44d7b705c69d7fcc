#pragma once
// The base of the two catalogues whose rows belong either to a firm category or to a
// contractor firm, the hazardous substances (GEFSTOFF) and the machines and equipment
// (MASCHGER). Both are family members of one shape; each states only its sheet.
//
// Edit window: FIRMKAT is a lookup over the firm-category lookup array shown in FIRMKATBESCHR,
// FIRMENNR a lookup over the contractor lookup array shown in FNAME; neither checks a typed key.
// A stored row has both lookups open. A new row (or copy) starts by program type: in "S" a
// System row with the category open and the firm closed (a copy: as its SYSTEM says); in "E"
// both closed, no category and the own firm; in "M" the category closed, the firm open. In "S"
// a click on the page's SYSTEM box, once the record holds the new value, opens the category of
// a System row or the firm of an own row (BUTTONCLICK). The first save, in "S", gives a System
// row firm 0 and an own row no category. The documents tab comes with document management also
// on System rows, and stays usable where such a row is read-only.
//
// Page "Allgemeine Daten": the SYSTEM box enabled only in program type "S"; the German
// description required (1080 and the focus).

#include <functional>
#include <vector>

#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"

namespace kb::catalogues {

// What the two catalogues' sheets differ in.
struct FirmRowSheet {
    const char* table = "";
    ResText listCaption;
    ResText editCaption;
    ResText addCaption;
    // The fixed texts of the page "Allgemeine Daten" after the descriptions and uses (ids 100
    // to 111, which both pages share).
    std::vector<FormLabel> pageLabels;
    data::CounterSpec numbering;
    const char* documentKind = "";
    ResText documentQuestion;
    std::function<void()> afterSave;
};

// The member description of such a catalogue (page class table + "PAGE1", documents page
// table + "DOKUMENTE").
EntityMember firmRowMember(const FirmRowSheet& sheet);

// BUTTONCLICK of the edit windows: in program type "S", a click on SYSTEM switches the lookups
// by the record's SYSTEM (category for a System row, firm for an own row); any other control,
// or another program type, changes nothing.
void firmRowButtonClick(EntityEdit& w, const core::Value& control);

// The page "Allgemeine Daten".
class FirmRowPage : public EntityPage {
    KB_OBJECT(FirmRowPage)
  public:
    using EntityPage::EntityPage;
    bool performValidations() override;

  protected:
    void completeCreation() override;
    // A click on SYSTEM goes on to the edit window's BUTTONCLICK once the record holds it.
    void controlValueChanged(gui::Control& c) override;
};

// BUTTONCLICK by name on an edit, new-record or copy window.
#define KB_FIRMROW_CLICK(Cls)                                                       \
    KB_METHOD_FN(Cls, "BUTTONCLICK", [](Cls& w, const ::kb::core::Value& control) { \
        ::kb::catalogues::firmRowButtonClick(w, control);                           \
    })
// Declares the list, edit, new-record, copy, page and documents windows of such a catalogue,
// defines them under name + "BROWSER", "EDIT", "ADD", "DUPLICATE", "PAGE1" and "DOKUMENTE"
// (the three edit windows with BUTTONCLICK), and defines register<Prefix>Windows().
#define KB_FIRMROW_CATALOGUE(Prefix, name, memberFn)                                              \
    namespace {                                                                                   \
    KB_ENTITY_CLASS(Prefix##Browser, ::kb::catalogues::EntityBrowser, memberFn)                   \
    KB_ENTITY_EDITORS(Prefix, memberFn)                                                           \
    class Prefix##Page1 : public ::kb::catalogues::FirmRowPage {                                  \
        KB_OBJECT(Prefix##Page1)                                                                  \
      public:                                                                                     \
        explicit Prefix##Page1(::kb::core::Args args) : FirmRowPage(args, memberFn(), 0) {}       \
    };                                                                                            \
    KB_ENTITY_DOCUMENTS(Prefix##Dokumente, memberFn)                                              \
    }                                                                                             \
    KB_DEFINE_CLASS_NAMED(Prefix##Browser, name "BROWSER", ::kb::catalogues::EntityBrowser)       \
    KB_DEFINE_CLASS_NAMED(Prefix##Edit, name "EDIT", ::kb::catalogues::EntityEdit,                \
                          KB_FIRMROW_CLICK(Prefix##Edit))                                         \
    KB_DEFINE_CLASS_NAMED(Prefix##Add, name "ADD", ::kb::catalogues::EntityAdd,                   \
                          KB_FIRMROW_CLICK(Prefix##Add))                                          \
    KB_DEFINE_CLASS_NAMED(Prefix##Duplicate, name "DUPLICATE", ::kb::catalogues::EntityDuplicate, \
                          KB_FIRMROW_CLICK(Prefix##Duplicate))                                    \
    KB_DEFINE_CLASS_NAMED(Prefix##Page1, name "PAGE1", ::kb::catalogues::FirmRowPage)             \
    KB_DEFINE_CLASS_NAMED(Prefix##Dokumente, name "DOKUMENTE", ::kb::catalogues::EntityDocuments) \
    void register##Prefix##Windows() {                                                            \
        ::kb::catalogues::registerEntityWindows<Prefix##Browser, Prefix##Edit, Prefix##Add,       \
                                                Prefix##Duplicate, Prefix##Page1,                 \
                                                Prefix##Dokumente>();                             \
    }

}  // namespace kb::catalogues
