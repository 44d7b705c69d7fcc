/*
 * Adds hazardous substances to a plan, several at once from a list with check boxes. addRecord
 * gathers the offer, collects the ticked record numbers and has them inserted behind the current
 * row with notifications held back. The grid then gets one change message and is read again. With
 * nothing to offer, addEmptyRow takes over.
 */
#include "plan/PosPage9.h"

#include "browse/LvChoiceDialog.h"
#include "browse/QbBrowser.h"
#include "data/AppDbServer.h"
#include "data/CatalogueTables.h"
#include "data/PlanCatalogueRows.h"
#include "data/PlanRowFill.h"
#include "data/PlanTables.h"
#include "plan/PosPageSupport.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS_NAMED(PosPage9, "POSPAGE9", PosPage3Form, KB_METHOD(PosPage9, addRecord))

PosPage9::PosPage9(core::Args args) : PosPage9(pageOwner(args)) {}

PosPage9::PosPage9(gui::Window* owner) : PosPage3Form(owner, memberTable()) {}

PosGridMember PosPage9::memberTable() {
    PosGridMember m;
    m.rowTable = "POSGEFST";
    m.columns = {{1189, "Position", "POSNR"},
                 {1071, "Beschreibung", "BESCHR"},
                 {1493, "Verwendung", "VERWEND", 300}};
    m.textFields = {"BESCHR", "VERWEND"};
    m.rowDialog = "POSGEFSTDIALOG";
    m.readOnly = {"BESCHR", "VERWEND"};
    m.deleteStringId = 1492;
    m.deleteText = "Gefahrstoff";
    return m;
}

void PosPage9::addRecord() {
    auto rows = rowServer();
    auto* pos = dynamic_cast<data::Pos*>(planServer());
    const double baustNr = planNumber();
    // A plan without its number has nowhere to put a substance: nothing is offered.
    if (!rows || !pos || baustNr == 0) return;
    if (gui::Control* add = control(kAdd)) add->setFocus();
    WaitPointer wait(planWindow());
    const std::string spr = planLanguage();
    auto catalogue = data::openTable<data::GefStoff>(true);
    ScopedClose closeLater(catalogue);
    // A catalogue that did not open gives an empty list and so takes the same path as one without
    // matching substances: an empty row is added.
    const auto entries = catalogue->used() ? data::substanceOffer(*catalogue, *pos, spr)
                                           : std::vector<data::CatalogueEntry>{};
    if (entries.empty()) {
        addEmptyRow();
        return;
    }
    const Symbol kColumn("GEFSTOFF");
    auto dialog =
        gui::makeWindow<browse::LvChoiceDialog>(this, Value(true), Value(false), Value(false));
    dialog->setMultiSelect(true);
    dialog->addCol(kColumn, core::resString(1492, "Gefahrstoff"), Value(50));
    for (const auto& e : entries) {
        auto item = std::make_shared<gui::ListViewItem>();
        // The item's value is the catalogue record number, by which a ticked item is found again;
        // the text is only for display.
        item->setValue(kColumn, Value(static_cast<double>(e.recNo)));
        item->setText(kColumn, core::rTrim(e.text));
        dialog->addItem(item);
    }
    dialog->show(gui::SHOW_CENTERED);
    if (dialog->result() != 1) return;
    std::vector<uint32_t> chosen;
    for (const auto& item : dialog->tickedItems()) {
        const Value rec = item ? item->getValue(kColumn) : Value();
        if (rec.isNumber()) chosen.push_back(static_cast<uint32_t>(rec.asNumber()));
    }
    if (chosen.empty()) return;
    // p is the position to insert behind. With the cursor on position 3 the new rows follow 3; at
    // the end of the rows p is 0.
    const double p = rows->eof() ? 0 : numberField(*rows, "POSNR");
    auto others = data::openTable<data::PosGefSt>(false);
    ScopedClose closeOthers(others);
    if (!others->used()) return;
    // The grid must not follow the intermediate states while rows are moved and inserted.
    // Notifications are resumed before the result is tested, because both outcomes send one.
    rows->suspendNotification();
    const bool done = data::insertSubstances(*rows, *others, *catalogue, baustNr, p, chosen, spr);
    rows->resetNotification();
    if (!done) {
        reportLockedRow(planWindow(), *rows);
        return;
    }
    rows->notify(dbserver::BindableServer::kFileChange);
    // p was read before the insert, so the seek aims at the row the new ones follow. It comes
    // before the refresh so that the grid is read with the cursor already placed.
    rows->seek(Value(data::keyText(baustNr, 10) + data::keyText(p, 4)), true);
    if (browse::QbBrowser* g = browser()) g->refresh();
}

// The row is committed only if the append succeeded. A failed commit is reported by
// commitAppendedRow, and the grid gets the focus either way.
void PosPage9::addEmptyRow() {
    if (!appendAtNextPosition()) return;
    commitAppendedRow(planWindow(), *rowServer());
    focusGrid();
}

}  // namespace kb::plan
