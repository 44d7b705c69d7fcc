/*
 * Runs the work-section page on which rows are edited in a dialog rather than in their cells. A
 * new row is appended first, then filled from the catalogue by searchArbAb, which normally passes
 * on to editArbAb for the details; a double click enters at that last step. The extra button
 * instead appends all the sections of a chosen group without opening the row dialog. New positions
 * are worked out on a second server of the row table, so the page's own server keeps its place,
 * and the dialogs' changes reach the grid through notifications.
 */
#include "plan/PosPage5N.h"

#include <algorithm>

#include "appstate/AppUtilities.h"
#include "appstate/EnhancedAppState.h"
#include "browse/LvChoiceDialog.h"
#include "browse/QbBrowser.h"
#include "data/AppDbServer.h"
#include "data/CatalogueTables.h"
#include "data/PlanSectionFill.h"
#include "data/PlanTables.h"
#include "plan/PosPageSupport.h"
#include "plan/PosRowDialogs.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS_NAMED(PosPage5N, "POSPAGE5N", PosPage3Form, KB_METHOD(PosPage5N, addRecord),
                      KB_METHOD(PosPage5N, zusatzButton), KB_METHOD(PosPage5N, searchArbAb),
                      KB_METHOD(PosPage5N, editArbAb))

namespace {

const Symbol kPosNr("POSNR"), kArbAb("ARBAB"), kBeschr("BESCHR");

}  // namespace

PosPage5N::PosPage5N(core::Args args) : PosPage5N(pageOwner(args)) {}

PosPage5N::PosPage5N(gui::Window* owner) : PosPage3Form(owner, memberTable(owner)) {}

PosGridMember PosPage5N::memberTable(gui::Window* owner) {
    PosGridMember m;
    m.rowTable = "POSARB";
    // The page's own row server, in the plan's language before it is related to the plan, so
    // that the machines column comes in that language.
    m.rowServer = [owner]() -> std::shared_ptr<data::BufferServer> {
        auto rows = std::make_shared<data::PosArb>();
        // Without a plan server the rows keep the language they were created with.
        if (auto pos = std::dynamic_pointer_cast<data::BufferServer>(ownerServer(owner)))
            rows->setSpr(Value(core::allTrim(textField(*pos, "SPR"))));
        return rows;
    };
    m.columns = {{1189, "Position", "POSNR"},
                 {1046, "Arbeitsabschnitt", "ARBAB"},
                 {1071, "Beschreibung", "BESCHR"},
                 {1167, "Maschinen/Anlagen", "MASCHINENBESCHREIBUNG", 0, grid::ColumnKind::Access},
                 {1141, "Gefährdung", "GEFAHR"},
                 {1210, "Schutzmassnahmen", "SCHUTZM"},
                 {1069, "Bemerkung", "BEMERK", 300}};
    // POSNR is locked here too, so a position changes through the row dialog, and editArbAb has to
    // tell the grid about it.
    m.readOnly = {"POSNR", "ARBAB", "BESCHR", "MASCHINENBESCHREIBUNG", "BEMERK"};
    m.heightVariable = {"MASCHINENBESCHREIBUNG"};
    // Setting the string id is what shows the third button and switches the frame to the
    // three-button layout; with groups switched off it stays 0.
    if (appstate::appState().lMitArbAbGruppen) {
        m.extraStringId = 1547;
        m.extraText = "Gruppe einfügen";
    }
    m.deleteStringId = 1046;
    m.deleteText = "Arbeitsabschnitt";
    return m;
}

// Continues from the plan's last section: the new row takes the next position and carries over its
// dates and ANZMA. If the last position is 4, the row gets 5.
void PosPage5N::addRecord() {
    const double baustNr = planNumber();
    auto rows = rowServer();
    if (baustNr <= 0 || !rows) return;
    data::LastSection last;
    {
        // The block closes this second server before the page's row server appends.
        auto planRows = data::openTable<data::PosArb>(false);
        ScopedClose closeRows(planRows);
        if (!planRows->used()) return;
        last = data::lastSection(*planRows, baustNr);
    }
    const bool added = appendRow(planWindow(), *rows, [&] {
        // The grid is related to the plan by this number; without it the new row would not appear
        // among the plan's rows.
        rows->fieldPut(Value("BAUSTNR"), Value(baustNr));
        rows->fieldPut(Value("POSNR"), Value(last.posNr + 1));
        // A nil date is not written, so the field keeps what the append gave it.
        if (!last.beginn.isNil()) rows->fieldPut(Value("BEGINN"), last.beginn);
        if (!last.ende.isNil()) rows->fieldPut(Value("ENDE"), last.ende);
        rows->fieldPut(Value("ANZMA"), Value(last.anzMa));
    });
    if (!added) return;
    focusGrid();
    // The row already exists when the choice opens. Cancelling the choice does not take it back.
    searchArbAb();
}

// Cancelling the list ends the method, but an unopened catalogue or an empty offer does not: the
// row dialog then opens on the row as it is, so a section can be entered by hand.
void PosPage5N::searchArbAb() {
    auto rows = rowServer();
    data::BufferServer* pos = planServer();
    auto* plan = dynamic_cast<data::Pos*>(pos);
    if (!rows || !plan) return;
    if (gui::Control* add = control(kAdd)) add->setFocus();
    WaitPointer wait(planWindow());
    const std::string spr = planLanguage();
    {
        // Lives only in this block, so the catalogue is closed again before the row dialog opens.
        auto arbab = data::openTable<data::ArbAb>(true);
        ScopedClose closeLater(arbab);
        std::vector<data::SectionEntry> entries;
        if (arbab->used()) entries = data::sectionOffer(*arbab, *plan, spr);
        if (!entries.empty()) {
            const int w = planWindow() ? planWindow()->canvasArea().extent.width : 800;
            auto choice = gui::makeWindow<browse::LvChoiceDialog>(planWindow(), Value(false),
                                                                  Value(false), Value(false));
            choice->setCaption(core::resString(1048, "Arbeitsabschnitte"));
            choice->setDialogSize({w, 400});
            // In the list's own column units: a canvas 800 wide gives 800 / 10 - 20 = 60, halved
            // to 30 for each text column.
            const Value textWidth((w / 10 - 20) / 2);
            choice->addCol(kPosNr, core::resString(1189, "Position"), Value(10),
                           Value(Symbol("RIGHT")));
            choice->addCol(kArbAb, core::resString(1483, "Name Abschnitt"), textWidth);
            choice->addCol(kBeschr, core::resString(1539, "Beschreibung Arbeitsabschnitt"),
                           textWidth);
            for (const auto& e : entries) {
                auto item = std::make_shared<gui::ListViewItem>();
                item->setText(kPosNr, appstate::padNumber(e.posNr, 8));
                // The visible text is the catalogue position, the value behind it the record
                // number used to return to the row.
                item->setValue(kPosNr, Value(static_cast<double>(e.recNo)));
                item->setText(kArbAb, e.name);
                item->setText(kBeschr, e.text);
                choice->addItem(item);
            }
            choice->show(gui::SHOW_CENTERED);
            if (choice->result() != 1) return;
            const browse::LvItemPtr chosen = choice->selectedItem();
            const Value rec = chosen ? chosen->getValue(kPosNr) : Value();
            if (rec.isNumber() && rec.asNumber() != 0 &&
                arbab->goTo(static_cast<uint32_t>(rec.asNumber())) && !arbab->eof()) {
                data::copySection(*rows, *arbab, spr, appstate::appState().lMitDokumentVerwaltung);
                // A row another workstation holds keeps the copy in its buffer for the dialog.
                // A failed write shows its error and keeps the copy buffered the same way.
                if (rows->lockCurrentRecord()) {
                    // Taken before the commit, so that the unlock names the row that was locked
                    // wherever the server stands afterwards.
                    const uint32_t recNo = rows->recNo();
                    (void)rows->commit();
                    rows->unlock(recNo);
                }
                // Sent whether or not the row could be locked, because the buffer holds the copied
                // section in both cases and the grid should show it.
                rows->notify(dbserver::BindableServer::kRecordChange);
            }
        }
    }
    editArbAb();
}

// Edits the current row in the dialog on the page's own row server, so no values need copying back
// afterwards. Does nothing without an open server or past the last row.
void PosPage5N::editArbAb() {
    auto rows = rowServer();
    if (!rows || !rows->used() || rows->eof()) return;
    // Remembered before the dialog runs, since the dialog works on the same server and the old
    // position could not be read afterwards.
    const double before = numberField(*rows, "POSNR");
    auto dialog = gui::makeWindow<PosArbDialog>(this, rows);
    dialog->show(gui::SHOW_CENTERED);
    if (dialog->result() != 1) return;
    // A changed position alters the order of the rows, for instance when 5 becomes 2, so the grid
    // is told of a file change first. A record change alone is enough for other edits.
    if (numberField(*rows, "POSNR") != before) rows->notify(dbserver::BindableServer::kFileChange);
    rows->notify(dbserver::BindableServer::kRecordChange);
}

// Whichever cell is hit, the whole row opens in the dialog; this replaces the frame's handling of
// single text fields.
void PosPage5N::cellDoubleClick(const grid::GridCellEvent&) {
    auto rows = rowServer();
    if (rows && !rows->eof()) editArbAb();
}

std::string PosPage5N::deleteQuestion() {
    auto rows = rowServer();
    std::string row;
    if (rows)
        row = data::numberText(numberField(*rows, "POSNR")) + "  '" +
              core::rTrim(textField(*rows, "ARBAB")) + "'  ";
    return core::parmSubst(core::resString(1190, "Position %1 löschen?"), row);
}

// Order matters: the group is chosen and its member list read before the last position is looked
// up, so cancelling or an empty group ends the method with no row appended.
void PosPage5N::zusatzButton() {
    const double baustNr = planNumber();
    auto rows = rowServer();
    auto* plan = dynamic_cast<data::Pos*>(planServer());
    if (!rows || !plan || baustNr <= 0) return;
    WaitPointer wait(planWindow());
    const std::string spr = planLanguage();
    auto groups = data::openTable<data::ArbAbGr>(true);
    ScopedClose closeGroups(groups);
    if (!groups->used()) return;
    std::vector<std::pair<std::string, uint32_t>> offered;
    for (groups->goTop(); !groups->eof(); groups->skip()) {
        const std::string kat = textField(*groups, "FIRMKAT");
        // A group without a category is offered to every plan; one with a category only if the
        // plan accepts it.
        if (!core::allTrim(kat).empty() && !plan->isFirmKat(Value(kat))) continue;
        // The description column is picked by appending the plan's language to BESCHR; the record
        // number is kept beside it because that is what the choice returns.
        offered.emplace_back(core::allTrim(textField(*groups, ("BESCHR" + spr).c_str())),
                             groups->recNo());
    }
    const uint32_t chosen = chooseGroup(planWindow(), offered,
                                        core::resString(1548, "Gruppe Arbeitsabschnitte wählen"));
    // 0 stands for no choice.
    if (chosen == 0 || !groups->goTo(chosen) || groups->eof()) return;
    const std::vector<double> members = data::groupMembers(textField(*groups, "INHALT"));
    if (members.empty()) return;
    double posNr = 0;
    {
        auto planRows = data::openTable<data::PosArb>(false);
        ScopedClose closeRows(planRows);
        if (!planRows->used()) return;
        posNr = data::lastSection(*planRows, baustNr).posNr;
    }
    auto arbab = data::openTable<data::ArbAb>(true);
    ScopedClose closeArbAb(arbab);
    if (!arbab->used()) return;
    // The seeks below use ARBABNR as their key, so this order has to be set before the loop.
    arbab->setOrder(Value("ARBABNR"));
    for (double nr : members) {
        // The number is compared again after the seek, so only an exact match counts. A section no
        // longer in the catalogue is passed over and the rest of the group still goes in.
        if (!arbab->seek(Value(data::keyText(nr, 10))) || numberField(*arbab, "ARBABNR") != nr)
            continue;
        // The position moves on only after a successful append, which keeps the numbers
        // contiguous. With a last position of 4 and members 10, 11 and 12, where 11 is missing, 10
        // gets 5 and 12 gets 6.
        const double next = posNr + 1;
        if (appendRow(planWindow(), *rows, [&] {
                rows->fieldPut(Value("BAUSTNR"), Value(baustNr));
                rows->fieldPut(Value("POSNR"), Value(next));
                data::copySection(*rows, *arbab, spr, true);
            }))
            posNr = next;
    }
}

}  // namespace kb::plan
