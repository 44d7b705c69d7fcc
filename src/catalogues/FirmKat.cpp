// The firm categories: a typed code with three descriptions; a save empties the application's
// category lookup array; deleting a category first deletes its rows in ten tables.
#include "appstate/EnhancedAppState.h"
#include "catalogues/CatalogueMembers.h"
#include "catalogues/CategoryCascade.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "data/ActivityKinds.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::catalogues {

using core::Symbol;
using core::Value;

// Both tests work on the control's text after upperTrim, not on the record, so the search sees the
// same form that the empty test saw. The empty test comes first, so the search is never run
// without a key. The result of refuse is passed on as the result of the rule, and the key's symbol
// goes with it as the control concerned.
bool typedKeyRules(EntityEdit& w, const Symbol& key, const char* order) {
    const std::string typed = core::upperTrim(w.controlText(key));
    if (typed.empty()) return w.refuse(1109, "Ein Schlüssel muß angegeben werden!", key);
    // The key's name serves as the field name as well, while the order is passed separately
    // because an order may be named differently from its field.
    if (data::typedKeyTaken(w.member().table, order, key.name(), typed))
        return w.refuse(1202, "Schlüssel bereits vergeben!", key);
    return true;
}

// Here the order and the key field share one name. The function has the plain signature that
// addRules takes, which typedKeyRules with its extra arguments does not.
bool firmKatKeyRules(EntityEdit& w) {
    return typedKeyRules(w, Symbol("FIRMKAT"), "FIRMKAT");
}

// Built once, on the first call, and then shared by the browser and the editors. The reference
// stays valid until the program ends, so callers may keep it.
const EntityMember& firmKatMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("FIRMKAT");
        m.listCaption = {1289, "Firmen-Kategorien"};
        m.columns = {{{1134, "Firmen-Kategorie"}, "FIRMKAT"},
                     {{1076, "Beschreibung in deutsch"}, "BESCHRD"},
                     {{1078, "Beschreibung in italienisch"}, "BESCHRI"},
                     {{1077, "Beschreibung in englisch"}, "BESCHRE"}};
        m.start = StartKind::RecordNumber;
        // This has to match the name under which the browser registers deleteFirmKat below;
        // renaming only one of the two breaks the link.
        m.preDelete = Symbol("DELETEFIRMKAT");
        m.editCaption = {1023, "Änderung Firmen-Kategorie"};
        m.addCaption = {1135, "Firmen-Kategorie anlegen"};
        m.labels = {{101, {1134, "Firmen-Kategorie"}},
                    {103, {1076, "Beschreibung in deutsch"}},
                    {105, {1078, "Beschreibung in italienisch"}},
                    {107, {1077, "Beschreibung in englisch"}}};
        m.keyControls = {Symbol("FIRMKAT")};
        m.focusNew = Symbol("FIRMKAT");
        m.focusStored = Symbol("BESCHRD");
        // The text is trimmed first, so a description made of blanks alone is refused like an
        // empty one. Only the German text is tested; the Italian and English ones may stay empty.
        m.editRules = [](EntityEdit& w) {
            const Symbol d("BESCHRD");
            if (!core::allTrim(w.controlText(d)).empty()) return true;
            return w.refuse(1080, "Das Feld muss eingegeben werden!", d);
        };
        m.addRules = firmKatKeyRules;
        m.addRulesFirst = true;
        // A copied row would otherwise repeat its source's code, which the key rule treats as
        // taken. The blank leaves the code to be typed anew.
        m.copyCleanup = [](dbserver::DbServer& s) { s.fieldPut(Value("FIRMKAT"), Value(" ")); };
        // A choice list built before the save could lack a new code or still show an old
        // description.
        m.afterSave = [] { appstate::appState().aFirmKatArray.reset(); };
        return m;
    }();
    return m;
}

namespace {

class FirmKatBrowser : public EntityBrowser {
    KB_OBJECT(FirmKatBrowser)
  public:
    explicit FirmKatBrowser(core::Args args) : EntityBrowser(args, firmKatMember()) {}

    // The pre-delete method: the category's rows in the ten tables under a wait box, the count
    // in a box. False (the category stays) when a run-time error broke the walk off.
    bool deleteFirmKat() {
        if (!server_) return false;
        // These three outlive the inner block, so the outcome can be reported after the wait
        // pointer and the wait box are gone.
        bool failed = false;
        std::string error;
        int deleted = 0;
        {
            WaitPointer wait(*this);
            const std::string title = core::resString(1570, "Löschen Firmen-Kategorie");
            // The box is only a display: it may be null, so every use is tested, and the deletion
            // runs without it too.
            auto box = core::services().openWaitBox(shared_from_this(), title, title);
            if (box) {
                box->setCaption(title);
                box->setText(core::resString(1569, "Initialisierung"));
            }
            const Value code = server_->fieldGet(Value("FIRMKAT"));
            // Padding is cut off before the cascade gets the code: a stored "AB  " goes on as
            // "AB".
            const std::string key = code.isString() ? core::allTrim(code.asString()) : "";
            // The callback shows the text of the table it is given. It captures the box by
            // reference, so it must not be kept beyond this call.
            CascadeResult r = deleteCategoryRows(key, [&](const CascadeTable& t) {
                if (box) box->setText(t.text.get());
            });
            if (box) box->close();
            deleted = r.deleted;
            failed = r.failed;
            error = r.error;
        }
        // The lookup array may name rows that are gone.
        appstate::appState().aFirmKatArray.reset();
        // The cascade's own error text has priority; the general sentence appears only when that
        // text is empty.
        if (failed)
            core::errBox(Value(shared_from_this()),
                         Value(error.empty() ? core::resString(2751,
                                                               "Die Firmen-Kategorie wurde nicht "
                                                               "gelöscht: beim Löschen ihrer "
                                                               "Sätze trat ein Fehler auf.")
                                             : error));
        // The count is shown after a failure too, since rows may have gone before the walk broke
        // off. With 7 deleted rows, %1 becomes 7 and the box reads "7 Sätze wurden gelöscht".
        core::msgBox(Value(shared_from_this()),
                     Value(core::resString(1570, "Löschen Firmen-Kategorie")),
                     Value(core::parmSubst(core::resString(1568, "%1 Sätze wurden gelöscht"),
                                           Value(std::to_string(deleted)))));
        return !failed;
    }
};

KB_ENTITY_EDITORS(FirmKat, firmKatMember)

}  // namespace

// Registering the method makes it callable by name, which the member's preDelete entry relies on.
KB_DEFINE_CLASS_NAMED(FirmKatBrowser, "FIRMKATBROWSER", EntityBrowser,
                      KB_METHOD(FirmKatBrowser, deleteFirmKat))
KB_DEFINE_ENTITY_EDITORS(FirmKat, "FIRMKAT")

void registerFirmKatWindows() {
    registerEntityWindows<FirmKatBrowser, FirmKatEdit, FirmKatAdd, FirmKatDuplicate>();
}

}  // namespace kb::catalogues
