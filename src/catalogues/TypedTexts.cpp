// The information texts (a typed key of type and point number, three language pages) and the
// miscellaneous texts (a type, a firm category and three texts on the window): both choose
// their type from a registered list.
#include "appstate/Lookups.h"
#include "catalogues/CatalogueMembers.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "data/CatalogueTables.h"
#include "platform/core/StringFunctions.h"

namespace kb::catalogues {

using core::Symbol;
using core::Value;

namespace {

const Symbol kTyp("TYP"), kPunkt("PUNKT");

// The type as the edit hands it back, right-trimmed: a stored three-letter code is padded.
std::string typeValue(EntityEdit& w) {
    return core::rTrim(w.controlText(kTyp));
}

// The comparison is exact, so the caller passes the type without trailing blanks. An entry whose
// code is not a text is passed over, and with an empty list no type counts as registered.
bool typeRegistered(const appstate::ChoiceArray& types, const std::string& type) {
    for (const auto& [caption, code] : types)
        if (code.isString() && code.asString() == type) return true;
    return false;
}

}  // namespace

// The checks run from the cheap to the costly: both parts entered, the number in range, the type
// registered, and only then a search of the table. The first one that fails ends the method with a
// refusal that names the control at fault.
bool informKeyRules(EntityEdit& w) {
    const std::string type = typeValue(w);
    if (type.empty()) return w.refuse(1080, "Das Feld muss eingegeben werden!", kTyp);
    // The edit's own text: a number too wide for the field never reaches the record.
    const double punkt = data::textValue(core::allTrim(w.controlText(kPunkt)));
    // textValue gives 0 for an empty text and for one that does not begin with a number, so "",
    // "abc" and "0" are all reported as missing. A text such as "-3" or "2.5" passes here and is
    // stopped by the range test below.
    if (punkt == 0) return w.refuse(1080, "Das Feld muss eingegeben werden!", kPunkt);
    // The key holds the point number in two places.
    if (punkt < 1 || punkt > 99 || punkt != static_cast<int>(punkt))
        return w.refuse(2750, "Die Punkt-Nummer muss zwischen 1 und 99 liegen!", kPunkt);
    if (!typeRegistered(appstate::getInformTypArray(), type))
        return w.refuse(1203, "Schlüssel ist nicht gemeldet!", kTyp);
    // A second, read-only instance does the search, so the record pointer of the window's own
    // server stays where it is. If the table does not open, taken stays false and the key is
    // accepted.
    auto texts = data::openTable<data::Inform>(true);
    bool taken = false;
    if (texts->used()) {
        texts->setOrder(Value("Typ"));
        std::string key = type;
        // The point number follows the type at a fixed place in the key, so a short type is filled
        // up to four characters: "AB" with point 7 gives "AB", two blanks and " 7". A longer type
        // is not cut. The limit of 99 above keeps keyText from answering asterisks here.
        key.resize(std::max<size_t>(4, key.size()), ' ');
        taken = texts->seek(Value(key + data::keyText(punkt, 2)));
        texts->close();
    }
    if (taken) return w.refuse(1202, "Schlüssel bereits vergeben!", kPunkt);
    return true;
}

// Unlike informKeyRules this looks for no row with the same key, so several rows may share one
// type.
bool verschTypeRules(EntityEdit& w) {
    const std::string type = typeValue(w);
    if (type.empty()) return w.refuse(1080, "Das Feld muss eingegeben werden!", kTyp);
    if (!typeRegistered(appstate::getVerschTypArray(), type))
        return w.refuse(1203, "Schlüssel ist nicht gemeldet!", kTyp);
    return true;
}

namespace {

// The number n goes into the page's class name and picks the control of the text: 102 on page 1,
// 103 on the other two.
PageMember informPage(int n, ResText tab) {
    return PageMember{Symbol("INFORMPAGE" + std::to_string(n)),
                      tab,
                      {{101, {1071, "Beschreibung"}}, {n == 1 ? 102 : 103, {1240, "Text"}}},
                      {}};
}

}  // namespace

// The description is built at the first call and kept, so every caller gets a reference to the
// same object.
const EntityMember& informMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("INFORM");
        m.listCaption = {1154, "Informationen"};
        m.columns = {{{1241, "Typ"}, "TYP"},
                     {{1071, "Beschreibung"}, "TYPTEXT", false, 0, grid::ColumnKind::Access},
                     {{1196, "Punkt"}, "PUNKT"},
                     {{1071, "Beschreibung"}, "BESCHR", true},
                     {{1240, "Text"}, "TEXT", true}};
        m.start = StartKind::Key;
        m.passSelect = false;
        m.editCaption = {1025, "Änderung Information"};
        m.addCaption = {1153, "Information anlegen"};
        m.labels = {{101, {1241, "Typ"}}};
        m.pages = {informPage(1, {1102, "Deutsch"}), informPage(2, {1156, "Italienisch"}),
                   informPage(3, {1115, "Englisch"})};
        m.keyControls = {kTyp, kPunkt};
        m.focusNew = kTyp;
        // This is the list informKeyRules tests against. If the two differed, a type offered for
        // choice could be refused afterwards.
        m.typeList = appstate::getInformTypArray;
        m.addRules = informKeyRules;
        m.addChecksFirstPage = true;
        // A copy starts with point number 0, which informKeyRules refuses, so it cannot pass that
        // rule under the number of its source.
        m.copyCleanup = [](dbserver::DbServer& s) { s.fieldPut(Value(kPunkt), Value(0)); };
        return m;
    }();
    return m;
}

const EntityMember& verschMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("VERSCH");
        m.listCaption = {1250, "Verschiedenes"};
        m.columns = {{{1241, "Typ"}, "TYP"},
                     {{1229, "System"}, "SYSTEM"},
                     {{1071, "Beschreibung"}, "TYPTEXT", false, 0, grid::ColumnKind::Access},
                     {{1134, "Firmen-Kategorie"}, "FIRMKAT"},
                     {{1071, "Beschreibung"}, "BESCHR", true, 400}};
        m.start = StartKind::Key;
        m.passSelect = false;
        m.checkBoxColumns = true;
        m.systemRows = true;
        m.editCaption = {1030, "Änderung Verschiedenes"};
        m.addCaption = {1251, "Verschiedenes anlegen"};
        m.labels = {{101, {1241, "Typ"}},
                    {104, {1134, "Firmen-Kategorie"}},
                    {106, {1076, "Beschreibung in deutsch"}},
                    {108, {1078, "Beschreibung in italienisch"}},
                    {110, {1077, "Beschreibung in englisch"}},
                    {114, {1229, "System"}}};
        m.firmKatLookup = true;
        m.systemBoxAlwaysDisabled = true;
        m.keyControls = {kTyp};
        m.focusNew = kTyp;
        m.focusStored = Symbol("BESCHRD");
        // The same list is consulted by verschTypeRules, so the two have to be changed together.
        m.typeList = appstate::getVerschTypArray;
        m.addRules = verschTypeRules;
        return m;
    }();
    return m;
}

namespace {

// The page classes are named from 1 but take the index into the pages of informMember, which
// starts at 0: InformPage3 goes with index 2.
KB_ENTITY_CLASS(InformBrowser, EntityBrowser, informMember)
KB_ENTITY_EDITORS(Inform, informMember)
KB_ENTITY_PAGE(InformPage1, informMember, 0)
KB_ENTITY_PAGE(InformPage2, informMember, 1)
KB_ENTITY_PAGE(InformPage3, informMember, 2)
KB_ENTITY_CLASS(VerschBrowser, EntityBrowser, verschMember)
KB_ENTITY_EDITORS(Versch, verschMember)

}  // namespace

// The page names have to match the symbols informPage builds, "INFORMPAGE" followed by 1 to 3.
KB_DEFINE_CLASS_NAMED(InformBrowser, "INFORMBROWSER", EntityBrowser)
KB_DEFINE_ENTITY_EDITORS(Inform, "INFORM")
KB_DEFINE_CLASS_NAMED(InformPage1, "INFORMPAGE1", EntityPage)
KB_DEFINE_CLASS_NAMED(InformPage2, "INFORMPAGE2", EntityPage)
KB_DEFINE_CLASS_NAMED(InformPage3, "INFORMPAGE3", EntityPage)
KB_DEFINE_CLASS_NAMED(VerschBrowser, "VERSCHBROWSER", EntityBrowser)
KB_DEFINE_ENTITY_EDITORS(Versch, "VERSCH")

void registerInformWindows() {
    // A further language page would need an entry in informMember, a class, a class name and a
    // place in this list.
    registerEntityWindows<InformBrowser, InformEdit, InformAdd, InformDuplicate, InformPage1,
                          InformPage2, InformPage3>();
}

void registerVerschWindows() {
    registerEntityWindows<VerschBrowser, VerschEdit, VerschAdd, VerschDuplicate>();
}

}  // namespace kb::catalogues
