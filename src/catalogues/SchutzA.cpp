// The protective equipment: per firm category one row with the standard text of the personal
// protective equipment and a remark in German, Italian and English on three pages; numbered
// from the counter SCHUTZANR, with linked documents. A new plan takes the row of its category,
// so no two rows may share a category.
#include "catalogues/CatalogueMembers.h"
#include "catalogues/EntityBrowser.h"
#include "catalogues/EntityEdit.h"
#include "data/AppDbServer.h"
#include "data/CatalogueTables.h"
#include "platform/core/StringFunctions.h"

namespace kb::catalogues {

using core::Symbol;
using core::Value;

namespace {

const Symbol kFirmKat("FIRMKAT");
constexpr size_t kFirmKatWidth = 4;

PageMember schutzAPage(int n, ResText tab) {
    return PageMember{Symbol("SCHUTZAPAGE" + std::to_string(n)),
                      tab,
                      {{101, {1204, "Schutzausrüstung"}}, {103, {1069, "Bemerkung"}}},
                      {}};
}

std::string textOf(const Value& v) {
    return v.isString() ? v.asString() : std::string();
}

}  // namespace

bool schutzACategoryRule(EntityEdit& w) {
    data::BufferServer* server = w.buffer();
    if (!server) return true;
    const std::string typed = core::rTrim(w.controlText(kFirmKat));
    // A stored row opened for editing is tested only when its category changed, so that rows
    // that already share a category still open and save.
    if (!dynamic_cast<EntityAdd*>(&w) && !server->appendPending() &&
        core::rTrim(textOf(server->fieldGetOriginal(Value(kFirmKat)))) == typed)
        return true;
    auto rows = data::openTable<data::SchutzA>(true);
    if (!rows->used()) return true;
    bool taken = false;
    if (rows->setOrder(Value("FIRMKAT"))) {
        // The key as the index holds it: the category padded to the field's width, so that a
        // category that only begins like a stored one is another one.
        std::string key = typed;
        if (key.size() < kFirmKatWidth) key.append(kFirmKatWidth - key.size(), ' ');
        const uint32_t own = server->appendPending() ? 0 : server->recNo();
        for (bool found = rows->seek(Value(key)); found && !rows->eof(); rows->skip()) {
            if (core::rTrim(textOf(rows->fieldGet(Value(kFirmKat)))) != typed) break;
            if (rows->recNo() != own) {
                taken = true;
                break;
            }
        }
    }
    rows->close();
    return !taken || w.refuse(1202, "Schlüssel bereits vergeben!", kFirmKat);
}

const EntityMember& schutzAMember() {
    static const EntityMember m = [] {
        EntityMember m;
        m.table = Symbol("SCHUTZA");
        m.listCaption = {1291, "Schutz-Ausrüstungen"};
        m.columns = {{{1134, "Firmen-Kategorie"}, "FIRMKAT"},
                     {{1204, "Schutzausrüstung"}, "SCHUTZA", true},
                     {{1069, "Bemerkung"}, "BEMERK", true, 400}};
        m.start = StartKind::Key;
        m.editCaption = {1028, "Änderung Schutzausrüstung"};
        m.addCaption = {1205, "Schutzausrüstung anlegen"};
        m.labels = {{105, {1134, "Firmen-Kategorie"}}};
        m.pages = {schutzAPage(1, {1102, "Deutsch"}), schutzAPage(2, {1156, "Italienisch"}),
                   schutzAPage(3, {1115, "Englisch"})};
        m.firmKatLookup = true;
        m.checkFirmKatOnOk = true;
        m.focusNew = kFirmKat;
        m.focusStored = kFirmKat;
        m.numbering = data::CounterSpec{"SCHUTZANR", "SCHUTZANR", "SchutzANR", 10};
        m.documents = DocumentsMember{
            Symbol("SCHUTZADOKUMENTE"),
            "SA",
            "SCHUTZANR",
            "",
            {1476, "Schutzausrüstung ist noch nicht gespeichert - jetzt speichern?"},
            "FIRMKAT"};
        m.finalRules = schutzACategoryRule;
        m.addChecksFirstPage = true;
        m.addSavedFlag = true;
        m.copyCleanup = [](dbserver::DbServer& s) { s.fieldPut(Value(kFirmKat), Value(" ")); };
        return m;
    }();
    return m;
}

KB_ENTITY_DOCUMENTED_MEMBER(SchutzA, "SCHUTZA", schutzAMember)

}  // namespace kb::catalogues
