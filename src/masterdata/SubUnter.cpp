// The subcontractors: list, edit, new-record and copy windows, the data page with the German
// and Italian values, and the documents page (firm 0).
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "data/MasterTables.h"
#include "masterdata/MasterDataRegistration.h"
#include "masterdata/NameCheck.h"
#include "platform/core/StringFunctions.h"

namespace kb::masterdata {

using catalogues::EntityEdit;
using catalogues::EntityMember;
using core::Symbol;
using core::Value;

namespace {

const Symbol kFName("FNAME");

// A new subcontractor's name may not be taken by the row that a seek in the default order (the
// upper-cased name) finds first.
bool subUnterNameFree(EntityEdit& w) {
    // No order is set here, unlike for the persons: the check relies on the table's default order
    // being the one by name. Another default order would make the seek look for the name among
    // other keys.
    auto rows = data::openTable<data::SubUnter>(false);
    return newNameFree(w, kFName, *rows, 1202, "Schlüssel bereits vergeben!");
}

}  // namespace

// This is built once, on the first call, and then shared by reference. All five subcontractor
// window classes and the page read from the same object, so none of them may expect a private
// copy.
const EntityMember& subUnterMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("SUBUNTER");
        m.planKey = "SUBUNTERNR";
        m.listCaption = {1226, "Subunternehmen"};
        m.columns = {{{1132, "Firmenbezeichnung"}, "FNAME"},
                     {{1042, "Ansprechperson"}, "ANSPRPER"},
                     {{1238, "Telefon"}, "TELEFON"},
                     {{1225, "Strasse"}, "STR"},
                     {{1186, "PLZ"}, "PLZ"},
                     {{1180, "Ort"}, "ORT"},
                     {{1071, "Beschreibung"}, "BESCHR", false, 260}};
        m.start = catalogues::StartKind::RecordNumber;
        m.editCaption = {1029, "Änderung Subunternehmen"};
        m.addCaption = {1227, "Subunternehmen anlegen"};
        m.labels = {{100, {1132, "Firmenbezeichnung"}}};
        // The captions for company name, street and description appear a second time after control
        // 111, which heads the Italian values. The repeated caption ids are therefore intended,
        // while the control ids differ.
        m.pages = {{Symbol("SUBUNTERPAGE1"),
                    {1445, "Allgemeine Daten"},
                    {{101, {1042, "Ansprechperson"}},
                     {103, {1225, "Strasse"}},
                     {106, {1358, "PLZ und Ort"}},
                     {108, {1238, "Telefon"}},
                     {110, {1071, "Beschreibung"}},
                     {111, {1557, "in italienischer Sprache"}},
                     {113, {1132, "Firmenbezeichnung"}},
                     {114, {1225, "Strasse"}},
                     {116, {1180, "Ort"}},
                     {118, {1071, "Beschreibung"}}},
                    {}}};
        m.focusNew = kFName;
        // New and stored records both start in the name field, the same one that requiredField and
        // subUnterNameFree deal with.
        m.focusStored = kFName;
        m.numbering = data::CounterSpec{"SUBUNTERNR", "SUBUNTERNR", "SubUnterNR", 10};
        m.documents = catalogues::DocumentsMember{
            Symbol("SUBUNTERDOKUMENTE"),
            "SU",
            "SUBUNTERNR",
            "",
            {1477, "Subunternehmen ist noch nicht gespeichert - jetzt speichern?"}};
        m.editRules = requiredField(kFName);
        m.addRules = subUnterNameFree;
        m.addRulesFirst = true;
        // A copy must not keep the number of its source, since SUBUNTERNR is the key for the plans
        // and the documents. A copy of number 17 is set to 0 rather than becoming a second 17.
        m.copyCleanup = [](dbserver::DbServer& s) { s.fieldPut(Value("SUBUNTERNR"), Value(0)); };
        return m;
    }();
    return m;
}

namespace {

// The page adds no code of its own, in contrast to the persons' page; the 0 picks the first entry
// of m.pages.
KB_ENTITY_CLASS(SubUnterBrowser, ::kb::catalogues::EntityBrowser, subUnterMember)
KB_ENTITY_EDITORS(SubUnter, subUnterMember)
KB_ENTITY_PAGE(SubUnterPage1, subUnterMember, 0)
KB_ENTITY_DOCUMENTS(SubUnterDokumente, subUnterMember)

}  // namespace

// These names have to agree with the symbols in subUnterMember, SUBUNTERPAGE1 and
// SUBUNTERDOKUMENTE.
KB_DEFINE_CLASS_NAMED(SubUnterBrowser, "SUBUNTERBROWSER", catalogues::EntityBrowser)
KB_DEFINE_ENTITY_EDITORS(SubUnter, "SUBUNTER")
KB_DEFINE_CLASS_NAMED(SubUnterPage1, "SUBUNTERPAGE1", catalogues::EntityPage)
KB_DEFINE_CLASS_NAMED(SubUnterDokumente, "SUBUNTERDOKUMENTE", catalogues::EntityDocuments)

void registerSubUnterWindows() {
    catalogues::registerEntityWindows<SubUnterBrowser, SubUnterEdit, SubUnterAdd, SubUnterDuplicate,
                                      SubUnterPage1, SubUnterDokumente>();
}

}  // namespace kb::masterdata
