// The work-section groups: list, edit and new-record windows on one form (no copy, no
// documents); the number is drawn by the table's own commit. The members are work sections of
// the group's category or of none.
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "masterdata/GroupWindows.h"
#include "masterdata/MasterDataRegistration.h"

namespace kb::masterdata {

using catalogues::EntityEdit;
using catalogues::EntityMember;
using core::Symbol;

// Built on the first call and shared afterwards, so the edit and new-record windows work from one
// description and the reference stays valid. The values stand in the order GroupKind expects,
// which has to be kept.
const GroupKind& arbAbGrKind() {
    static const GroupKind k{
        "ARBABBESCHR",
        {1539, "Beschreibung Arbeitsabschnitt"},
        [](const std::string& inhalt) {
            return data::workSectionMembers(inhalt, catalogues::languageField("ARBAB"));
        },
        {1545, "Arbeitsabschnitte wählen"},
        {{"POSNR", {1189, "Position"}, 10, true}, {"BESCHR", {1071, "Beschreibung"}, 100}},
        [](EntityEdit& w, const std::string& inhalt) {
            // The category is read from the window's control and not from a stored record, so the
            // offer follows what stands in the form, saved or not. The language field is found in
            // the same way as for the members above.
            return data::workSectionOffer(w.controlText(Symbol("FIRMKAT")), inhalt,
                                          catalogues::languageField("ARBAB"));
        }};
    return k;
}

const EntityMember& arbAbGrMember() {
    // The lambda fills a local object on the first call; from then on the result is const, and the
    // three windows below share it.
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("ARBABGR");
        m.listCaption = {1538, "Gruppen Arbeitsabschnitte"};
        m.columns = {{{1134, "Firmen-Kategorie"}, "FIRMKAT"},
                     {{1071, "Beschreibung"}, "BESCHR", true, 400}};
        m.start = catalogues::StartKind::Key;
        m.editCaption = {1542, "Gruppe Arbeitsabschnitte ändern"};
        m.addCaption = {1546, "Gruppe Arbeitsabschnitte anlegen"};
        m.labels = {{100, {1134, "Firmen-Kategorie"}},
                    {102, {1540, "Beschreibung deutsch"}},
                    {104, {1478, "Beschreibung italienisch"}},
                    {106, {1541, "Beschreibung englisch"}},
                    {110, {1543, "Zuordnungen"}}};
        m.firmKatLookup = true;
        m.focusNew = Symbol("FIRMKAT");
        m.focusStored = Symbol("BESCHRD");
        // The hook captures only what it is passed and fetches the group description when it runs,
        // so the two static objects can be built in either order.
        m.setUpControls = [](EntityEdit& w) { setUpGroupControls(w, arbAbGrKind()); };
        return m;
    }();
    return m;
}

namespace {

KB_ENTITY_CLASS(ArbAbGrBrowser, ::kb::catalogues::EntityBrowser, arbAbGrMember)
KB_GROUP_WINDOW(ArbAbGrEdit, ::kb::catalogues::EntityEdit, arbAbGrMember, arbAbGrKind)
KB_GROUP_WINDOW(ArbAbGrAdd, ::kb::catalogues::EntityAdd, arbAbGrMember, arbAbGrKind)

}  // namespace

// The window classes live in the unnamed namespace, so these definitions and the registration
// below have to stay in the same source file as the classes.
KB_DEFINE_CLASS_NAMED(ArbAbGrBrowser, "ARBABGRBROWSER", catalogues::EntityBrowser)
KB_DEFINE_CLASS_NAMED(ArbAbGrEdit, "ARBABGREDIT", catalogues::EntityEdit,
                      KB_METHOD(ArbAbGrEdit, fillData), KB_METHOD(ArbAbGrEdit, modifyButton))
KB_DEFINE_CLASS_NAMED(ArbAbGrAdd, "ARBABGRADD", catalogues::EntityAdd,
                      KB_METHOD(ArbAbGrAdd, fillData), KB_METHOD(ArbAbGrAdd, modifyButton))

void registerArbAbGrWindows() {
    catalogues::registerEntityWindows<ArbAbGrBrowser, ArbAbGrEdit, ArbAbGrAdd>();
}

}  // namespace kb::masterdata
