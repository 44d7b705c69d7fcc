// The clients: list, edit, new-record and copy windows on one form, numbered from NUMMERN.
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "masterdata/MasterDataRegistration.h"
#include "masterdata/NameCheck.h"
#include "platform/core/StringFunctions.h"

namespace kb::masterdata {

using catalogues::EntityEdit;
using catalogues::EntityMember;
using core::Symbol;
using core::Value;

// The members of one form without pages: list from the start record, the name required, the
// number drawn at the first save, the copy clearing only the key.
void setSimpleRegister(EntityMember& m, const char* keyField, const char* tag,
                       const char* nameField) {
    // Fills in only what such registers have in common; table, captions, columns and labels stay
    // with the caller. The name field takes the focus in new and stored records alike and is also
    // the one that may not be blank.
    const Symbol name(nameField);
    m.start = catalogues::StartKind::RecordNumber;
    m.keyControls = {Symbol(keyField)};
    m.focusNew = name;
    m.focusStored = name;
    m.numbering = data::CounterSpec{keyField, keyField, tag, 10};
    m.editRules = requiredField(name);
    // The cleanup is stored in the member and runs long after this call, so it captures its own
    // string instead of the caller's pointer.
    const std::string key = keyField;
    // A copy starts with key 0 instead of the number of the record it came from; the other fields
    // are left as copied.
    m.copyCleanup = [key](dbserver::DbServer& s) { s.fieldPut(Value(key), Value(0)); };
}

const EntityMember& kundenMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("KUNDEN");
        m.listCaption = {1498, "Kunden/Firmen"};
        m.columns = {{{1484, "Nummer"}, "KUNDENNR"},
                     {{1535, "Kodex"}, "KODEX"},
                     {{1174, "Name"}, "KNAME"},
                     {{1180, "Ort"}, "ORT"},
                     {{1238, "Telefon"}, "TELEFON"}};
        m.editCaption = {1496, "Kunde/Firma ändern"};
        m.addCaption = {1497, "Kunde/Firma anlegen"};
        m.labels = {{100, {1500, "Nummer Kunde/Firma"}},
                    {102, {1533, "interner Kodex"}},
                    {104, {1499, "Name Kunde/Firma"}},
                    {106, {1495, "Adresse (Straße und Nummer)"}},
                    {108, {1358, "PLZ und Ort"}},
                    {111, {1317, "Steuernummer"}},
                    {113, {1238, "Telefon"}},
                    {115, {1375, "Telefax"}},
                    {117, {1112, "EMail"}}};
        // For the clients, KUNDENNR becomes the key that is drawn and cleared in a copy, and KNAME
        // the required name. None of the settings made above is overwritten by this call.
        setSimpleRegister(m, "KUNDENNR", "KundenNr", "KNAME");
        return m;
    }();
    return m;
}

namespace {

// The second macro supplies the edit, new-record and copy windows that registerKundenWindows lists
// by name.
KB_ENTITY_CLASS(KundenBrowser, ::kb::catalogues::EntityBrowser, kundenMember)
KB_ENTITY_EDITORS(Kunden, kundenMember)

}  // namespace

KB_DEFINE_CLASS_NAMED(KundenBrowser, "KUNDENBROWSER", catalogues::EntityBrowser)
KB_DEFINE_ENTITY_EDITORS(Kunden, "KUNDEN")

void registerKundenWindows() {
    catalogues::registerEntityWindows<KundenBrowser, KundenEdit, KundenAdd, KundenDuplicate>();
}

}  // namespace kb::masterdata
