/*
 * Supplies the work-section grid with its columns, its row server and its catalogue choice, while
 * the frame does the appending, locking and committing. The row server comes from the sister page
 * if that one was selected first, otherwise a new one is created. Adding a section runs through
 * the frame into fillFromCatalogue, which offers the catalogue rows that suit the plan and copies
 * the chosen one into the current row. It leaves that row uncommitted, and its result tells the
 * frame whether anything was put in.
 */
#include "plan/PosPage5.h"

#include "appstate/AppUtilities.h"
#include "appstate/EnhancedAppState.h"
#include "browse/LvChoiceDialog.h"
#include "data/AppDbServer.h"
#include "data/CatalogueTables.h"
#include "data/PlanCatalogueRows.h"
#include "data/PlanTables.h"
#include "plan/PosEdit.h"
#include "plan/PosPageSupport.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS_NAMED(PosPage5, "POSPAGE5", PosPage3Form, KB_METHOD(PosPage5, addRecord),
                      KB_METHOD(PosPage5, searchArbAb))

PosPage5::PosPage5(core::Args args) : PosPage5(pageOwner(args)) {}

PosPage5::PosPage5(gui::Window* owner) : PosPage3Form(owner, memberTable(owner)) {}

// The member pointer lets either page ask about the other with the same code. Null means that the
// window is not a PosEdit, the other page was not selected first, or that page has no row server
// at the moment; in each case the caller has to open its own.
std::shared_ptr<data::BufferServer> sisterSectionRows(gui::Window* plan, const char* page,
                                                      bool (PosEdit::*firstSelected)() const) {
    auto* window = dynamic_cast<PosEdit*>(plan);
    if (!window || !(window->*firstSelected)()) return nullptr;
    auto* other = dynamic_cast<PosPage3Form*>(window->getPage(Symbol(page)));
    return other ? other->rowServer() : nullptr;
}

// Created by class name; null when the object made is not a BufferServer.
std::shared_ptr<data::BufferServer> newSectionRows() {
    return std::dynamic_pointer_cast<data::BufferServer>(
        core::ClassRegistry::instance().create(Symbol("POSARB"), {}));
}

PosGridMember PosPage5::memberTable(gui::Window* owner) {
    PosGridMember m;
    m.rowTable = "POSARB";
    // Page 6 selected first has opened the rows; else this page opens them.
    m.rowServer = [owner]() {
        // Decided when the function is called, not when the member table is built. The lambda
        // keeps only the plain owner pointer, so the plan window must still exist by then.
        auto rows = sisterSectionRows(owner, "POSPAGE6", &PosEdit::lPage6Selected);
        return rows ? rows : newSectionRows();
    };
    m.columns = {{1189, "Position", "POSNR"},
                 {1046, "Arbeitsabschnitt", "ARBAB"},
                 {1071, "Beschreibung", "BESCHR"},
                 {1167, "Maschinen/Anlagen", "MASCHINEN"},
                 {1069, "Bemerkung", "BEMERK", 300},
                 {1514, "Gefährdungen", "GEFAHR", 300},
                 {1210, "Schutzmassnahmen", "SCHUTZM", 300},
                 {1515, "Gef.f.Dritte", "GEFDRITTE"}};
    m.readOnly = {"ARBAB", "BESCHR", "MASCHINEN", "BEMERK"};
    // Only shown while the row dialogs are off: the text dialog edits them.
    m.textFields = {"ARBAB", "MASCHINEN", "BESCHR", "BEMERK"};
    m.deleteStringId = 1046;
    m.deleteText = "Arbeitsabschnitt";
    return m;
}

// False leaves the row untouched: the catalogue did not open, nothing in it suits the plan, the
// dialog was left without a choice, or the chosen record is gone.
bool PosPage5::fillFromCatalogue(data::Pos& pos, data::BufferServer& rows, const std::string& spr) {
    auto catalogue = data::openTable<data::ArbAb>(true);
    ScopedClose closeLater(catalogue);
    if (!catalogue->used()) return false;
    const auto entries = data::workSectionOffer(*catalogue, pos, spr);
    if (entries.empty()) return false;
    const int w = planWindow() ? planWindow()->canvasArea().extent.width : 800;
    // The two text columns share what the position column leaves. A canvas 1000 wide gives 1000 /
    // 10 = 100, less 20 is 80, so 40 for each.
    const int textWidth = ((w / 10) - 20) / 2;
    const Symbol kPos("POSNR"), kName("ARBAB"), kBeschr("BESCHR");
    auto dialog = gui::makeWindow<browse::LvChoiceDialog>(planWindow(), Value(false), Value(false),
                                                          Value(false));
    dialog->setCaption(core::resString(1048, "Arbeitsabschnitte"));
    dialog->setSize({w, 400});
    dialog->addCol(kPos, core::resString(1189, "Position"), Value(10));
    dialog->addCol(kName, core::resString(1483, "Name Abschnitt"), Value(textWidth));
    dialog->addCol(kBeschr, core::resString(1539, "Beschreibung Arbeitsabschnitt"),
                   Value(textWidth));
    for (const auto& e : entries) {
        auto item = std::make_shared<gui::ListViewItem>();
        // The position cell shows the padded catalogue position but holds the record number as its
        // value, and that value is what finds the row again after the dialog.
        item->setValue(kPos, Value(static_cast<double>(e.recNo)));
        item->setText(kPos, appstate::padNumber(e.posNr, 8));
        item->setText(kName, e.name);
        item->setText(kBeschr, e.description);
        dialog->addItem(item);
    }
    dialog->show(gui::SHOW_CENTERED);
    if (dialog->result() != 1 || !dialog->selectedItem()) return false;
    const Value rec = dialog->selectedItem()->getValue(kPos);
    // The tests depend on their order: the value must be a number other than 0 before it may be
    // turned into a record number, and eof means something only after the move.
    if (!rec.isNumber() || rec.asNumber() == 0 ||
        !catalogue->goTo(static_cast<uint32_t>(rec.asNumber())) || catalogue->eof())
        return false;
    // Fills the fields only; committing under the row's lock is left to the frame.
    data::fillWorkSectionRow(rows, *catalogue, spr, appstate::appState().lMitDokumentVerwaltung);
    return true;
}

// For position 3 and section "Aushub" the inserted text is "3  'Aushub'  ", trailing blanks of the
// name removed. Without a current row the placeholder is replaced by nothing.
std::string PosPage5::deleteQuestion() {
    auto rows = rowServer();
    std::string what;
    if (rows && !rows->eof())
        what = core::allTrim(rows->fieldGet(Value("POSNR")).toText()) + "  '" +
               core::rTrim(textField(*rows, "ARBAB")) + "'  ";
    std::string q = core::resString(1190, "Position %1 löschen?");
    // A translated text that lacks the placeholder is shown unchanged.
    if (const auto at = q.find("%1"); at != std::string::npos) q.replace(at, 2, what);
    return q;
}

}  // namespace kb::plan
