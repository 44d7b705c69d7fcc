// The site-data page's look-ups in the master tables and its import from an administration
// program's table.

#include <algorithm>

#include "appstate/EnhancedAppState.h"
#include "browse/ChoiceDialog.h"
#include "browse/LvChoiceDialog.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "files/IniFileSpec.h"
#include "plan/PosEdit.h"
#include "plan/PosInterface.h"
#include "plan/PosPage1.h"
#include "platform/core/Collation.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "ui/controls/EnhancedListView.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

namespace {

// Text is trimmed and converted; nil and other types give 0, which the callers take as no number.
double numberOf(const Value& v) {
    if (v.isNumber()) return v.asNumber();
    return v.isString() ? data::textValue(core::allTrim(v.asString())) : 0;
}

// A field that holds no string yields an empty text, so the result can go straight into a control.
std::string trimmed(dbserver::DbServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? core::allTrim(v.asString()) : std::string();
}

// Closes a table and puts the arrow back on the window on every way out.
struct Operation {
    // Shares ownership, so the table exists until the destructor has closed it. The operation must
    // outlive each use of the table's current record.
    std::shared_ptr<dbserver::DbServer> table;
    // Null for operations that do not change the pointer.
    gui::Window* window = nullptr;
    ~Operation() {
        if (table && table->used()) table->close();
        if (window) window->setPointer(gui::POINTER_ARROW);
    }
};

// The fields of the contractor's standing role holders: number, name, phone, second phone.
constexpr const char* kRoleFields[][4] = {
    {"NRARBEITGE", "ARBEITGEBE", "ARBGEBTEL", "ARBGEBTEL2"},
    {"NRSICHERSP", "SICHERSPR", "SICHERTEL", "SICHERTEL2"},
    {"NRLEITERSI", "LEITERSICH", "LEITERTEL", "LEITERTEL2"},
    {"NRBRANDSCH", "BRANDSCHBE", "BRANDSTEL", "BRANDSTEL2"},
    {"NRERSTHILF", "ERSTHILFEB", "ERSTHTEL", "ERSTHTEL2"},
};

// A client's fields and the owner's and the commissioning party's controls they fill.
constexpr const char* kClientFields[][3] = {
    {"KNAME", "BHNAME", "AUFGEBER"},
    {"STR", "BHSTR", "ASTR"},
    {"PLZ", "BHPLZ", "APLZ"},
    {"ORT", "BHORT", "AORT"},
    {"TELEFON", "BHTELEFON", "ATELEFON"},
    {"TELEFAX", "BHTELEFAX", "ATELEFAX"},
    {"EMAIL", "BHEMAIL", "AEMAIL"},
    {"STNR", "BHSTNR", "ASTNR"},
};

// The record number that the chosen item carries under the column.
std::optional<uint32_t> chosenRecord(const browse::LvChoiceDialog& d, const Symbol& column) {
    // Nothing is returned unless the dialog ended with OK, an item is selected and its column
    // holds a number from 1 up. The same column must have been given the record number when the
    // item was made.
    if (d.result() != 1 || !d.selectedItem()) return std::nullopt;
    const Value v = d.selectedItem()->getValue(column);
    if (!v.isNumber() || v.asNumber() < 1) return std::nullopt;
    return static_cast<uint32_t>(v.asNumber());
}

// The single choice of a list view, without the change and filter buttons.
std::shared_ptr<browse::LvChoiceDialog> listChoice(gui::Window* owner, const std::string& caption) {
    auto dialog =
        gui::makeWindow<browse::LvChoiceDialog>(owner, Value(false), Value(false), Value(false));
    dialog->setCaption(caption);
    return dialog;
}

// One item per record of the table from its top, each carrying its record number under the
// column; then the dialog, centred and modal; the chosen record number.
std::optional<uint32_t> chooseListed(browse::LvChoiceDialog& dialog, dbserver::DbServer& table,
                                     const Symbol& column) {
    // Every item refers to the table itself, so callers keep it open while the dialog is shown.
    // The loop leaves the table at its end, which is why callers go to the returned record before
    // reading.
    const core::ObjectPtr self = table.shared_from_this();
    for (table.goTop(); !table.eof(); table.skip()) {
        auto item = std::make_shared<ui::EnhListViewItem>(self);
        item->setValue(column, Value(static_cast<int64_t>(table.recNo())));
        dialog.addItem(item);
    }
    dialog.show(gui::SHOW_CENTERED);
    return chosenRecord(dialog, column);
}

}  // namespace

// Lists all firms as name and town, separated by a tab, and takes over the chosen one. An empty
// table returns without a dialog.
void PosPage1::searchFirma() {
    PosEdit* window = planWindow();
    if (window) window->setPointer(gui::POINTER_HOURGLASS);
    auto firms = data::openTable<data::Firma>(true);
    Operation op{firms, window};
    if (!firms->used()) return;
    std::vector<std::pair<std::string, uint32_t>> pairs;
    for (firms->goTop(); !firms->eof(); firms->skip())
        pairs.emplace_back(trimmed(*firms, "FNAME") + "\t" + trimmed(*firms, "ORT"),
                           firms->recNo());
    if (pairs.empty()) return;
    // The table has to be moved back from its end to the chosen firm; it stays open during
    // selectFirma, as op closes it only on leaving.
    if (const auto rec = chooseRecord(window, std::move(pairs)); rec && firms->goTo(*rec))
        selectFirma(Value(std::static_pointer_cast<core::Object>(firms)));
}

// Takes over the firm on which the table currently stands: number, name, role holders and working
// hours. The result is true even when there was no firm or no plan to work with.
bool PosPage1::selectFirma(const Value& firma, const Value& force) {
    auto* firm =
        firma.isObject() ? dynamic_cast<dbserver::DbServer*>(firma.asObject().get()) : nullptr;
    auto server = plan();
    if (!firm || !server) return true;
    const bool lForce = force.isLogical() && force.asLogical();
    // Read before the new number is put; afterwards the comparison would find the new number on
    // both sides.
    const double current = numberOf(get("FIRMENNR"));
    const double nr = numberOf(firm->fieldGet(Value("FIRMENNR")));
    // With 12 in the plan, choosing 15 deletes the persons, choosing 12 again keeps them, and
    // choosing 12 with force deletes them. A plan without a contractor has nobody to lose.
    const bool deletePersons = current > 0 && (current != nr || lForce);
    put("FIRMENNR", Value(nr));
    // Has to be set by hand, because notify ignores the change made by put.
    nFirmenNr_ = nr;
    put("FNAME", Value(trimmed(*firm, "FNAME")));
    // The role fields go directly into the buffer, not through put. The holder's number is copied
    // as it is, the three texts are trimmed.
    for (const auto& role : kRoleFields) {
        server->fieldPut(Value(role[0]), firm->fieldGet(Value(role[0])));
        for (int i = 1; i < 4; ++i)
            server->fieldPut(Value(role[i]), Value(trimmed(*firm, role[i])));
    }
    put("ARBZEIT", Value(trimmed(*firm, "ARBZEIT")));
    if (deletePersons) deletePlanPersons();
    return true;
}

// Deletes the plan's rows in POSPERS. If the workers page exists, its own server is used, so that
// the page's list and the deletion work on the same data; otherwise the table is opened here for
// writing.
void PosPage1::deletePlanPersons() {
    const double baustNr = numberOf(get("BAUSTNR"));
    PosEdit* window = planWindow();
    gui::Window* workers = window ? window->getPage(Symbol("POSPAGE3")) : nullptr;
    std::shared_ptr<data::BufferServer> persons;
    if (workers) {
        const Value v = workers->sendIfDefined(Symbol("POSPERS"));
        if (v.isObject()) persons = std::dynamic_pointer_cast<data::BufferServer>(v.asObject());
    }
    std::shared_ptr<data::BufferServer> own;
    if (!persons) {
        own = data::openTable<data::PosPers>(false);
        // The order is set only on a table opened here; the server of the workers page is searched
        // in the order it already has.
        if (own->used()) own->setOrder(Value("BAUSTNR"));
        persons = own;
    }
    // A plan without a number has no persons yet.
    if (baustNr > 0 && persons->used() && persons->seek(Value(data::keyText(baustNr, 10)))) {
        // The rows of one plan lie together in the order, so the loop ends at the first row with
        // another number.
        while (!persons->eof() && numberOf(persons->fieldGet(Value("BAUSTNR"))) == baustNr) {
            if (persons->lockCurrentRecord()) {
                // Only a row that went counts as dropped by this window; a failed delete
                // has shown its error and the row stays in the plan.
                if (persons->deleteRecord() && window)
                    window->planRowDropped("POSPERS", persons->recNo());
                persons->unlock();
            }
            // Moves on even when the row could not be locked or deleted; otherwise the loop would
            // stay on that row for good.
            persons->skip();
        }
    }
    // The workers page's server stays open, since the page goes on using it.
    if (own && own->used()) own->close();
    if (workers) workers->sendIfDefined(Symbol("REFRESHBROWSER"));
}

// An empty number, or the one already taken, changes nothing, so merely passing through the field
// deletes no persons.
void PosPage1::setFirmenNr() {
    const double n = numberOf(get("FIRMENNR"));
    if (n <= 0 || n == nFirmenNr_) return;
    auto firms = data::openTable<data::Firma>(true);
    Operation op{firms, nullptr};
    // After the seek the number is read back and compared, so a record that does not carry exactly
    // this number is not taken over. An unknown number leaves the firm's data untouched.
    if (firms->used() && firms->setOrder(Value("FIRMENNR")) &&
        firms->seek(Value(data::keyText(n, 4))) &&
        numberOf(firms->fieldGet(Value("FIRMENNR"))) == n)
        selectFirma(Value(std::static_pointer_cast<core::Object>(firms)), Value(true));
}

// Reacts only when the contractor's number loses the focus. The base class handles the event first
// in every case.
void PosPage1::editFocusChange(gui::Control& c, bool gotFocus) {
    PosPage1Form::editFocusChange(c, gotFocus);
    if (gotFocus || c.nameSym() != Symbol("FIRMENNR")) return;
    // The typed number goes into the plan first, so that the take-over and the name see it.
    if (c.modified()) writeControl(c);
    setFirmenNr();
    // When a number is present but no take-over has supplied the name, the name comes from the
    // plan table.
    if (!isEmpty("FIRMENNR") && isEmpty("FNAME"))
        if (auto* pos = dynamic_cast<data::Pos*>(plan().get())) put("FNAME", Value(pos->fName()));
}

void PosPage1::bauherrSuchenButton() {
    kundenSuchen(Symbol("BAUHERR"));
}

void PosPage1::aufgeberSuchenButton() {
    kundenSuchen(Symbol("AUFGEBER"));
}

// Overwrites all eight controls, also with blanks, so that no part of a former client is mixed
// with the new one. The second column of the table serves the owner, the third the commissioning
// party.
void PosPage1::fillClient(data::BufferServer& kunden, bool owner) {
    for (const auto& f : kClientFields) put(owner ? f[1] : f[2], Value(trimmed(kunden, f[0])));
}

// BAUHERR fills the owner; any other symbol fills the commissioning party.
void PosPage1::kundenSuchen(const Symbol& block) {
    const bool owner = block == Symbol("BAUHERR");
    auto kunden = data::openTable<data::Kunden>(true);
    Operation op{kunden, nullptr};
    if (!kunden->used()) return;
    kunden->setOrder(Value("KNAME"));
    auto dialog = listChoice(this, owner ? core::resString(1509, "Bauherren wählen")
                                         : core::resString(1508, "Auftraggeber wählen"));
    // KNAME is both a visible column and the one under which each item carries its record number.
    const Symbol name("KNAME"), ort("ORT");
    dialog->addCol(name, core::resString(1174, "Name"), Value(30));
    dialog->addCol(ort, core::resString(1180, "Ort"), Value(20));
    if (const auto rec = chooseListed(*dialog, *kunden, name); rec && kunden->goTo(*rec))
        fillClient(*kunden, owner);
}

// Takes the site's name and address, then fills owner and commissioning party from the client
// numbers stored with the site.
void PosPage1::baustelleSuchenButton() {
    auto sites = data::openTable<data::Baustell>(true);
    Operation op{sites, nullptr};
    if (!sites->used()) return;
    sites->setOrder(Value("BAUSTELLE"));
    auto dialog = listChoice(this, core::resString(1510, "Baustelle wählen"));
    const Symbol site("BAUSTELLE");
    dialog->addCol(site, core::resString(1061, "Baustelle"), Value(30));
    dialog->addCol(Symbol("ORT"), core::resString(1180, "Ort"), Value(20));
    dialog->addCol(Symbol("ARTANLAGE"), core::resString(1501, "Art Anlage/Baustelle"));
    const auto rec = chooseListed(*dialog, *sites, site);
    if (!rec || !sites->goTo(*rec)) return;
    for (const char* f : {"BAUSTELLE", "STR", "PLZ", "ORT"}) put(f, Value(trimmed(*sites, f)));
    const double owner = numberOf(sites->fieldGet(Value("BAUHERRNR")));
    const double client = numberOf(sites->fieldGet(Value("AUFGEBERNR")));
    // A site without client numbers leaves both parties as they are and does not open the client
    // table.
    if (owner <= 0 && client <= 0) return;
    auto kunden = data::openTable<data::Kunden>(true);
    Operation kundenOp{kunden, nullptr};
    if (!kunden->used() || !kunden->setOrder(Value("KUNDENNR"))) return;
    // Each number is looked up on its own. With owner 7 and client 0 only the owner's fields
    // change; a number that is not found leaves its party alone, and the same number in both fills
    // both.
    for (const auto& [n, isOwner] : {std::pair{owner, true}, std::pair{client, false}}) {
        if (n != 0 && kunden->seek(Value(data::keyText(n, 10))) &&
            numberOf(kunden->fieldGet(Value("KUNDENNR"))) == n)
            fillClient(*kunden, isOwner);
    }
}

// The display fields of the configuration become the columns, the chosen record is transferred to
// the plan's buffer. Without an interface file or a plan nothing happens.
void PosPage1::ausVerwaltungButton() {
    const std::string file = posInterfaceFile(appstate::appState().cDataPath);
    auto server = plan();
    if (file.empty() || !server) return;
    files::IniFileSpec ini(file);
    std::string message;
    const auto config = readPosInterface(ini, message);
    const Value self(shared_from_this());
    if (!config) {
        core::errBox(self, Value(message));
        return;
    }
    auto dialog = listChoice(this, core::resString(1641, "Daten aus Verwaltung übernehmen"));
    for (const auto& [field, caption] : config->displayFields)
        dialog->addCol(Symbol(field), caption, Value(20));
    std::shared_ptr<data::BufferServer> importTable, kunden;
    // Refers to the two pointers while they are still null and looks at them only on leaving, so
    // it also closes tables that are opened further down.
    struct Cleanup {
        std::shared_ptr<data::BufferServer>& a;
        std::shared_ptr<data::BufferServer>& b;
        ~Cleanup() {
            if (a && a->used()) a->close();
            if (b && b->used()) b->close();
        }
    } cleanup{importTable, kunden};
    importTable = openAdminTable(existingPath(config->tablePath));
    if (!importTable) return;
    if (!core::allTrim(config->order).empty()) importTable->setOrder(Value(config->order));
    // The first display field serves as key column, under which chosenRecord expects the record
    // number. The configuration must therefore name at least one display field.
    const Symbol keyColumn(config->displayFields.front().first);
    for (const auto& item : importListItems(*importTable, config->displayFields.front().first))
        dialog->addItem(item);
    dialog->setDialogSize({size().width - 50, size().height - 50});
    dialog->show(gui::SHOW_CENTERED);
    const auto rec = chosenRecord(*dialog, keyColumn);
    if (!rec || !importTable->goTo(*rec)) return;
    // Opened only after the import table stands on the chosen record, as that table is handed over
    // too.
    kunden = openCustomerTable(*config, *importTable);
    // On failure the transfer leaves its reason in message, which is shown with the page as owner.
    if (!transferToPlan(config->transferFields, *server, *importTable, kunden.get(), message))
        core::errBox(self, Value(message));
}

}  // namespace kb::plan
