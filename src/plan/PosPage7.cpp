/*
 * Lists the general hazards of a plan and takes their texts from the catalogue. fillFromCatalogue
 * copies one chosen entry into the row it is given and leaves the writing to its caller.
 * zusatzButton replaces the rows through a second server on the same table, so the grid's own
 * server has to be repositioned and notified afterwards.
 */
#include "plan/PosPage7.h"

#include "browse/QbBrowser.h"
#include "data/AppDbServer.h"
#include "data/CatalogueTables.h"
#include "data/PlanCatalogueRows.h"
#include "data/PlanRowFill.h"
#include "data/PlanTables.h"
#include "plan/PosPage1.h"
#include "plan/PosPageSupport.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS_NAMED(PosPage7, "POSPAGE7", PosPage3Form, KB_METHOD(PosPage7, addRecord),
                      KB_METHOD(PosPage7, searchAllGef), KB_METHOD(PosPage7, zusatzButton))

PosPage7::PosPage7(core::Args args) : PosPage7(pageOwner(args)) {}

PosPage7::PosPage7(gui::Window* owner) : PosPage3Form(owner, memberTable()) {}

PosGridMember PosPage7::memberTable() {
    PosGridMember m;
    m.rowTable = "POSALLG";
    m.columns = {{1189, "Position", "POSNR"},
                 {1071, "Beschreibung", "BESCHR"},
                 {1206, "Schutzmassnahme", "SCHUTZM"},
                 {1069, "Bemerkung", "BEMERK", 300}};
    m.textFields = {"BESCHR", "SCHUTZM", "BEMERK"};
    m.rowDialog = "POSALLGDIALOG";
    m.readOnly = {"BESCHR", "SCHUTZM", "BEMERK"};
    m.extraStringId = 1611;
    m.extraText = "Standard neu einlesen";
    m.deleteStringId = 1034;
    m.deleteText = "Allgemeine Gefahr";
    return m;
}

// False means that the row was not touched: the catalogue did not open, it had nothing to offer,
// or no entry was chosen. The fields are put only after the chosen record has been reached.
bool PosPage7::fillFromCatalogue(data::Pos& pos, data::BufferServer& rows, const std::string& spr) {
    auto catalogue = data::openTable<data::AllGef>(true);
    ScopedClose closeLater(catalogue);
    if (!catalogue->used()) return false;
    catalogue->setOrder(Value("FirmKat"));
    const auto entries = data::catalogueOffer(*catalogue, pos, "BESCHR" + spr);
    if (entries.empty()) return false;
    std::vector<std::pair<std::string, uint32_t>> pairs;
    // The record number travels with the text, so the choice does not depend on the order of the
    // list.
    for (const auto& e : entries) pairs.emplace_back(e.text, e.recNo);
    const auto rec =
        chooseRecord(planWindow(), std::move(pairs), core::resString(1036, "Allgemeine Gefahren"));
    if (!rec || !catalogue->goTo(*rec) || catalogue->eof()) return false;
    rows.fieldPut(Value("ALLGEFNR"), catalogue->fieldGet(Value("ALLGEFNR")));
    // The catalogue has a column for each language, the plan's row just one: "BESCHR" + spr is
    // copied to BESCHR, and the other texts likewise. ALLGEFNR has no language.
    rows.fieldPut(Value("BESCHR"), catalogue->fieldGet(Value("BESCHR" + spr)));
    rows.fieldPut(Value("BEMERK"), catalogue->fieldGet(Value("BEMERK" + spr)));
    rows.fieldPut(Value("SCHUTZM"), catalogue->fieldGet(Value("SCHUTZM" + spr)));
    return true;
}

void PosPage7::zusatzButton() {
    gui::Window* plan = planWindow();
    const std::string text = core::resString(1611, "Standard neu einlesen");
    if (!core::yesNoBox(plan ? plan->shared_from_this() : core::ObjectPtr(), text, text + "?"))
        return;
    data::BufferServer* pos = planServer();
    const double baustNr = planNumber();
    // Number 0 stands for a plan without a number, and nothing is replaced for it.
    if (!pos || baustNr == 0) return;
    const std::string kat = core::allTrim(textField(*pos, "FIRMKAT"));
    auto others = data::openTable<data::PosAllg>(false);
    ScopedClose closeLater(others);
    if (!others->used()) return;
    bool done = false;
    {
        // The block ends the hourglass before the error box can appear.
        WaitPointer wait(plan);
        done = data::reloadStandardHazards(*others, kat, planLanguage(), baustNr);
    }
    if (!done) {
        core::errBox(Value(plan ? plan->shared_from_this() : core::ObjectPtr()),
                     Value(core::resString(5178, "Kann Satz nicht sperren!")));
        return;
    }
    if (auto rows = rowServer()) {
        // The row the grid stood on may be gone.
        rows->goTop();
        // The rows were changed through others, so this server has to announce the change itself
        // before the grid is read again.
        rows->notify(dbserver::BindableServer::kFileChange);
        if (browse::QbBrowser* g = browser()) g->refresh();
    }
}

}  // namespace kb::plan
