// The construction sites: list, edit, new-record and copy windows on one form; the building
// owner and the commissioning party are client numbers with a lookup over the clients.
#include "appstate/EnhancedAppState.h"
#include "browse/CbLookupSle.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "data/AppDbServer.h"
#include "masterdata/MasterDataRegistration.h"
#include "platform/gui/Controls.h"
#include "ui/framework/WindowConventions.h"

namespace kb::masterdata {

using catalogues::EntityEdit;
using catalogues::EntityMember;
using core::Symbol;
using core::Value;

namespace {

// A client lookup: the number sought as right-aligned text of 10 in KUNDENNR, the choice in
// name order, the name shown beside it only for an exact key. A typed number is kept as typed.
void setUpClientLookup(EntityEdit& w, const char* field, const char* display) {
    auto* edit = dynamic_cast<browse::CbLookupSle*>(w.control(Symbol(field)));
    if (!edit) return;
    const Value keyBlock = ui::makeBlock([](core::Args a) -> Value {
        const Value v = a.empty() ? Value() : a[0];
        return Value(data::keyText(v.isNumber() ? v.asNumber() : 0, 10));
    });
    edit->fillUsing(Value(Symbol("KUNDEN")), Value(Symbol("KNAME")), Value(Symbol("KUNDENNR")),
                    Value("KUNDENNR"), Value("KNAME"), keyBlock);
    if (gui::Control* d = w.control(Symbol(display)))
        edit->setDisplayControl(Value(d->shared_from_this()));
}

void setUpSiteControls(EntityEdit& w) {
    // Filling the list drops the choice that the stored record's language made: shown again.
    if (auto* spr = dynamic_cast<gui::ComboBox*>(w.control(Symbol("SPR")))) {
        spr->fillUsing(appstate::appState().getSprachArray());
        w.refreshField(Symbol("SPR"));
    }
    setUpClientLookup(w, "BAUHERRNR", "BHNAME");
    setUpClientLookup(w, "AUFGEBERNR", "AGNAME");
}

}  // namespace

const EntityMember& baustellMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("BAUSTELL");
        m.listCaption = {1288, "Baustellen"};
        m.columns = {{{1484, "Nummer"}, "BAUSTELLNR"},
                     {{1535, "Kodex"}, "KODEX"},
                     {{1174, "Name"}, "BAUSTELLE"},
                     {{1180, "Ort"}, "ORT"},
                     {{1501, "Art Anlage/Baustelle"}, "ARTANLAGE"}};
        m.editCaption = {1503, "Baustelle ändern"};
        m.addCaption = {1504, "Baustelle anlegen"};
        m.labels = {{100, {1506, "Nummer Baustelle"}},
                    {102, {1533, "interner Kodex"}},
                    {104, {1505, "Name Baustelle"}},
                    {106, {1495, "Adresse (Straße und Nummer)"}},
                    {108, {1358, "PLZ und Ort"}},
                    {111, {1502, "Baujahr"}},
                    {113, {1501, "Art Anlage/Baustelle"}},
                    {115, {1222, "Sprache"}},
                    {117, {1316, "Bauherr"}},
                    {120, {1055, "Auftraggeber"}}};
        setSimpleRegister(m, "BAUSTELLNR", "BaustellNr", "BAUSTELLE");
        m.setUpControls = setUpSiteControls;
        return m;
    }();
    return m;
}

namespace {

KB_ENTITY_CLASS(BaustellBrowser, ::kb::catalogues::EntityBrowser, baustellMember)
KB_ENTITY_EDITORS(Baustell, baustellMember)

}  // namespace

KB_DEFINE_CLASS_NAMED(BaustellBrowser, "BAUSTELLBROWSER", catalogues::EntityBrowser)
KB_DEFINE_ENTITY_EDITORS(Baustell, "BAUSTELL")

void registerBaustellWindows() {
    catalogues::registerEntityWindows<BaustellBrowser, BaustellEdit, BaustellAdd,
                                      BaustellDuplicate>();
}

}  // namespace kb::masterdata
