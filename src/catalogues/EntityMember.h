#pragma once
// The description of one member of the entity editor family: what a table's list, edit,
// new-record, copy and page windows fill the family bases with. A member's own classes are small
// subclasses of the bases (EntityBrowser.h, EntityEdit.h) that hand them this description; what
// is truly a member's own (a key rule, a pre-delete method) is a hook of the description or a
// method of its subclass.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "appstate/Lookups.h"
#include "data/KeyNumbering.h"
#include "platform/core/Symbol.h"
#include "platform/grid/GridColumn.h"

namespace kb::dbserver {
class DbServer;
}

namespace kb::catalogues {

class EntityEdit;

// A text of the string table with its German default.
struct ResText {
    int id = 0;
    const char* text = "";
    std::string get() const;
};

// How the list window reads its sixth (start) argument.
enum class StartKind {
    Key,           // a non-empty key value, soft-sought; found, the list starts on it
    RecordNumber,  // a number of at least 1 is the start record; anything else: the first record
    None,          // not used: the list starts on its first record
};

// One list column: a field, or with language set a field stem ("BESCHR") completed by the
// program language's letter (I, E, else D).
struct ListColumn {
    ResText caption;
    std::string field;
    bool language = false;
    int width = 0;
    grid::ColumnKind kind = grid::ColumnKind::Field;
    // Shown only while this holds (empty: always).
    std::function<bool()> shownWhen = {};
};

// A fixed text of a form: its control id and the string-table text it shows.
struct FormLabel {
    int id = 0;
    ResText text;
};

// The page rule: a page refuses (1080, focus to the required field) while `ifFilled` holds
// text and `required` is empty. Empty names: the page has no rule.
struct PageRule {
    std::string required;
    std::string ifFilled;
};

// One tab page of the edit window: its class (also its form's template, with a leading "_"),
// the tab text, the fixed texts of its form and its rule.
struct PageMember {
    core::Symbol page;
    ResText tab;
    std::vector<FormLabel> labels;
    PageRule rule;
};

// A member that takes documents (with document management on): its documents page (the class,
// and with a leading "_" its form), the link kind, the record's key field (the owner number),
// the field of the firm the documents belong to (empty: firm 0) and the question whether to
// store a new record first.
struct DocumentsMember {
    core::Symbol page;
    const char* kind = "";
    const char* keyField = "";
    const char* firmField = "";
    ResText question;
    // The control whose trimmed text names the category of dropped files (empty: none).
    const char* categoryControl = "";
    // Shipped (System) rows have the documents tab and take drops too, also where they are
    // read-only.
    bool shippedRowsToo = false;
};

struct EntityMember {
    // The table (its server class) and the symbol broadcast after a save.
    core::Symbol table;

    // --- list window
    ResText listCaption;
    std::vector<ListColumn> columns;
    StartKind start = StartKind::None;
    // The select flag reaches the list base (five base arguments); without it the list never
    // runs in select mode (four).
    bool passSelect = true;
    // Logical columns drawn as check boxes.
    bool checkBoxColumns = false;
    // The table has SYSTEM: shipped rows cannot be deleted outside program type "S" (1230),
    // are read-only there, and new rows start ticked in type "S".
    bool systemRows = false;
    // The list window's pre-delete method (empty: none).
    core::Symbol preDelete;
    // The key field by which the plans name a row (empty: none): a row in use is deleted only
    // after the question that names its uses, in place of the plain one.
    const char* planKey = "";

    // --- edit window (the form's template is "_" + table + "EDIT")
    ResText editCaption;
    ResText addCaption;
    std::vector<FormLabel> labels;
    std::vector<PageMember> pages;
    // FIRMKAT is a lookup edit on the firm-category table, FKBESCHR its description.
    bool firmKatLookup = false;
    // OK tests the category (empty allowed; one the table does not hold refuses).
    bool checkFirmKatOnOk = false;
    // ... and refuses an empty category too.
    bool firmKatRequired = false;
    // The SYSTEM box is disabled in every program type (else only outside type "S").
    bool systemBoxAlwaysDisabled = false;
    // A numbered member: the first save of a new record draws its key from this counter (also
    // over a copied key) before the commit.
    std::optional<data::CounterSpec> numbering;
    // How many pages, from the first, a save asks (-1: every page).
    int validatedPages = -1;
    // Fields blanked in a new record (not in a copy) before its controls are bound.
    std::vector<core::Symbol> addClears;
    // A member that takes documents: the documents tab and the file drop.
    std::optional<DocumentsMember> documents;
    // Key controls: disabled once the record is stored.
    std::vector<core::Symbol> keyControls;
    // The delayed first focus of a new record and of a stored one (empty: none).
    core::Symbol focusNew;
    core::Symbol focusStored;
    // The type edit (TYP, a LOOKUPSLE) whose lookup runs SEARCHTYP over this list; the
    // caption goes to TYPTEXT.
    std::function<appstate::ChoiceArray()> typeList;

    // --- hooks
    // The save shows the hourglass and disables OK and Cancel while it writes.
    bool busySave = false;
    // The edit window's own checks, after the category and before its pages are asked.
    std::function<bool(EntityEdit&)> editRules;
    // The new-record window's checks; with addRulesFirst before the edit window's, else after.
    std::function<bool(EntityEdit&)> addRules;
    // The edit window's checks after its pages.
    std::function<bool(EntityEdit&)> finalRules;
    bool addRulesFirst = false;
    // The first save of a new record asks the first page before anything else.
    bool addChecksFirstPage = false;
    // The values a new record starts with, set once it is appended and before its controls
    // are bound; a copy gets them too, and then the source's values over them.
    std::function<void(dbserver::DbServer&)> newRowPresets;
    // The new-record window keeps a saved flag, set once a first save left it open: from then
    // on its OK is the edit window's (without it the server's pending append decides).
    bool addSavedFlag = false;
    // The copy's clean-up after the source's values are in the new record (SYSTEM is cleared
    // by the base outside type "S" in members with systemRows).
    std::function<void(dbserver::DbServer&)> copyCleanup;
    // The member's own control set-up, once the form is built and bound (lookups, value
    // lists).
    std::function<void(EntityEdit&)> setUpControls;
    // The first save of a new record, once its checks have passed and before it is numbered
    // and written.
    std::function<void(EntityEdit&)> beforeFirstWrite;
    // After every successful save.
    std::function<void()> afterSave;

    // The template of the edit form.
    core::Symbol editForm() const;
};

}  // namespace kb::catalogues
