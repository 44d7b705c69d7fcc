/*
 * Appends one POSSUB row to the plan for each subcontractor ticked in a multi-select list. The
 * "Anlegen" button and the drop-down of the FNAME cell both end in searchSubUnter. It reads the
 * subcontractor table into the dialog, finds the first position once through a second server of
 * the row table, then fills and commits row by row on the page's own row server. Each list item
 * carries a record number that leads from the tick back to the table row, so that table stays open
 * until the method returns.
 */
#include "plan/PosPage4.h"

#include "browse/LvChoiceDialog.h"
#include "data/AppDbServer.h"
#include "data/MasterTables.h"
#include "data/PlanRowFill.h"
#include "data/PlanTables.h"
#include "plan/PosPageSupport.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS_NAMED(PosPage4, "POSPAGE4", PosPage3Form, KB_METHOD(PosPage4, addRecord),
                      KB_METHOD(PosPage4, searchSubUnter))

PosPage4::PosPage4(core::Args args) : PosPage4(pageOwner(args)) {}

PosPage4::PosPage4(gui::Window* owner) : PosPage3Form(owner, memberTable()) {}

PosGridMember PosPage4::memberTable() {
    PosGridMember m;
    m.rowTable = "POSSUB";
    m.columns = {{1189, "Position", "POSNR"},
                 {1136, "Firmenname", "FNAME"},
                 {1042, "Ansprechperson", "ANSPRPER"},
                 {1238, "Telefon", "TELEFON"},
                 {1225, "Strasse", "STR"},
                 {1186, "PLZ", "PLZ"},
                 {1180, "Ort", "ORT"},
                 {1639, "Tätigkeiten/Arbeiten", "BESCHR", 260}};
    m.deleteStringId = 1226;
    m.deleteText = "Subunternehmen";
    // The frame calls the page method by this name when the list of a FNAME cell opens, so
    // renaming searchSubUnter means changing the string too.
    m.cellEditors = {{"FNAME", "FNAMECOMBO", "SEARCHSUBUNTER"}};
    return m;
}

// False comes only from a plan without a number. A cancelled dialog or a failed append still gives
// true, so the result does not tell whether rows were added.
bool PosPage4::searchSubUnter() {
    const double baustNr = planNumber();
    auto rows = rowServer();
    if (baustNr == 0) return false;
    if (!rows) return true;
    if (gui::Control* add = control(kAdd)) add->setFocus();
    WaitPointer wait(planWindow());
    const std::string spr = planLanguage();
    const Symbol kName("FNAME"), kPartner("APARTNER");
    auto dialog = gui::makeWindow<browse::LvChoiceDialog>(planWindow(), Value(true), Value(false),
                                                          Value(false));
    dialog->setMultiSelect(true);
    dialog->addCol(kName, core::resString(1174, "Name"), Value(40));
    dialog->addCol(kPartner, core::resString(1566, "Ansprechpartner"), Value(40));
    dialog->setCaption(core::resString(1565, "Subunternehmen wählen"));
    auto subs = data::openTable<data::SubUnter>(true);
    ScopedClose closeLater(subs);
    if (!subs->used()) return true;
    for (subs->goTop(); !subs->eof(); subs->skip()) {
        auto item = std::make_shared<gui::ListViewItem>();
        item->setValue(kName, Value(static_cast<double>(subs->recNo())));
        item->setText(kName, subs->getFName());
        item->setText(kPartner, core::allTrim(textField(*subs, "ANSPRPER")));
        dialog->addItem(item);
    }
    dialog->show(gui::SHOW_CENTERED);
    if (dialog->result() != 1) return true;
    double posNr = 1;
    {
        auto planRows = data::openTable<data::PosSub>(true);
        ScopedClose closeRows(planRows);
        if (planRows->used()) posNr = data::nextPlanPosition(*planRows, baustNr);
    }
    for (const auto& item : dialog->tickedItems()) {
        const Value rec = item ? item->getValue(kName) : Value();
        // An item whose record can no longer be reached is skipped before anything is appended, so
        // it uses up no position.
        if (!rec.isNumber() || !subs->goTo(static_cast<uint32_t>(rec.asNumber())) || subs->eof())
            continue;
        // Notifications stay suspended while the row is half filled. A failed append never reaches
        // commitAppendedRow and therefore has to reset them itself.
        rows->suspendNotification();
        if (!rows->append()) {
            rows->resetNotification();
            break;
        }
        data::fillSubcontractorRow(*rows, *subs, baustNr, posNr, spr);
        // Only a committed row uses up its number. With a highest position of 4 and three ticks, a
        // failure on the second gives the first 5 and the third 6.
        if (commitAppendedRow(planWindow(), *rows)) ++posNr;
    }
    return true;
}

}  // namespace kb::plan
