// The general hazards: hazards that concern a whole construction site, per firm category, each
// with its protective measure and a remark in German, Italian and English on three pages;
// numbered from the counter ALLGEFNR, with linked documents for the rows that are not shipped.
#include "catalogues/CatalogueMembers.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"

namespace kb::catalogues {

using core::Symbol;

namespace {

PageMember allGefPage(int n, ResText tab) {
    return PageMember{
        Symbol("ALLGEFPAGE" + std::to_string(n)),
        tab,
        {{101, {1141, "Gefährdung"}}, {103, {1206, "Schutzmassnahme"}}, {105, {1069, "Bemerkung"}}},
        {}};
}

}  // namespace

const EntityMember& allGefMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("ALLGEF");
        m.listCaption = {1036, "Allgemeine Gefahren"};
        m.columns = {{{1134, "Firmen-Kategorie"}, "FIRMKAT"},
                     {{1229, "System"}, "SYSTEM"},
                     {{1141, "Gefährdung"}, "BESCHR", true},
                     {{1206, "Schutzmassnahme"}, "SCHUTZM", true},
                     {{1069, "Bemerkung"}, "BEMERK", true, 400}};
        m.start = StartKind::Key;
        m.checkBoxColumns = true;
        m.systemRows = true;
        m.editCaption = {1019, "Änderung Allgemeine Gefahr"};
        m.addCaption = {1035, "Allgemeine Gefahr anlegen"};
        m.labels = {{101, {1134, "Firmen-Kategorie"}}, {103, {1229, "System"}}};
        m.pages = {allGefPage(1, {1102, "Deutsch"}), allGefPage(2, {1156, "Italienisch"}),
                   allGefPage(3, {1115, "Englisch"})};
        m.firmKatLookup = true;
        m.checkFirmKatOnOk = true;
        m.focusNew = Symbol("FIRMKAT");
        m.numbering = data::CounterSpec{"ALLGEFNR", "ALLGEFNR", "ALLGEFNR", 10};
        m.documents = DocumentsMember{
            Symbol("ALLGEFDOKUMENTE"),
            "AG",
            "ALLGEFNR",
            "",
            {1473, "Allgemeine Gefahr ist noch nicht gespeichert - jetzt speichern?"},
            "FIRMKAT"};
        m.addChecksFirstPage = true;
        return m;
    }();
    return m;
}

KB_ENTITY_DOCUMENTED_MEMBER(AllGef, "ALLGEF", allGefMember)

}  // namespace kb::catalogues
