// The hazard catalogue: per firm category, a short text, a description and the protective
// measures in three languages on three pages; a description needs its short text.
#include "catalogues/CatalogueMembers.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"

namespace kb::catalogues {

using core::Symbol;

namespace {

// A language page of the hazards: its fixed texts and the rule that a description needs a
// short text.
PageMember gefahrPage(int n, const char* letter, ResText tab, ResText shortLabel) {
    const std::string l(letter);
    return PageMember{
        Symbol("GEFAHRPAGE" + std::to_string(n)),
        tab,
        {{101, shortLabel}, {103, {1071, "Beschreibung"}}, {105, {1206, "Schutzmassnahme"}}},
        {"ZUORDNUNG" + l, "BESCHR" + l}};
}

}  // namespace

const EntityMember& gefahrMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("GEFAHR");
        m.listCaption = {1290, "Gefahren"};
        m.columns = {{{1134, "Firmen-Kategorie"}, "FIRMKAT"},
                     {{1229, "System"}, "SYSTEM"},
                     {{1141, "Gefährdung"}, "ZUORDNUNG", true},
                     {{1071, "Beschreibung"}, "BESCHR", true},
                     {{1206, "Schutzmassnahme"}, "SCHUTZM", true, 400}};
        m.start = StartKind::Key;
        m.checkBoxColumns = true;
        m.systemRows = true;
        m.editCaption = {1024, "Änderung Gefahr"};
        m.addCaption = {1143, "Gefahr anlegen"};
        m.labels = {{105, {1134, "Firmen-Kategorie"}}, {106, {1229, "System"}}};
        m.pages = {gefahrPage(1, "D", {1102, "Deutsch"}, {1141, "Gefährdung"}),
                   gefahrPage(2, "I", {1156, "Italienisch"}, {1141, "Gefährdung"}),
                   gefahrPage(3, "E", {1115, "Englisch"}, {1261, "Zuordnung"})};
        m.firmKatLookup = true;
        m.checkFirmKatOnOk = true;
        m.focusNew = Symbol("FIRMKAT");
        m.focusStored = Symbol("FIRMKAT");
        m.addChecksFirstPage = true;
        return m;
    }();
    return m;
}

namespace {

KB_ENTITY_CLASS(GefahrBrowser, EntityBrowser, gefahrMember)
KB_ENTITY_EDITORS(Gefahr, gefahrMember)
KB_ENTITY_PAGE(GefahrPage1, gefahrMember, 0)
KB_ENTITY_PAGE(GefahrPage2, gefahrMember, 1)
KB_ENTITY_PAGE(GefahrPage3, gefahrMember, 2)

}  // namespace

KB_DEFINE_CLASS_NAMED(GefahrBrowser, "GEFAHRBROWSER", EntityBrowser)
KB_DEFINE_ENTITY_EDITORS(Gefahr, "GEFAHR")
KB_DEFINE_CLASS_NAMED(GefahrPage1, "GEFAHRPAGE1", EntityPage)
KB_DEFINE_CLASS_NAMED(GefahrPage2, "GEFAHRPAGE2", EntityPage)
KB_DEFINE_CLASS_NAMED(GefahrPage3, "GEFAHRPAGE3", EntityPage)

void registerGefahrWindows() {
    registerEntityWindows<GefahrBrowser, GefahrEdit, GefahrAdd, GefahrDuplicate, GefahrPage1,
                          GefahrPage2, GefahrPage3>();
}

}  // namespace kb::catalogues
