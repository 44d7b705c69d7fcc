/*
 * Puts persons into the rows of a plan and changes the person or function of a row. The base form
 * supplies the grid, the row server and the plan's number and language, set up from what
 * memberTable() returns. addRecord and zusatzButton append rows through appendRow; searchPerson
 * and searchFunktion, named as page methods for the cell drop-downs, change the current row and
 * write it through commitLockedRow. Register, group and text tables are opened for one call and
 * closed by ScopedClose.
 */
#include "plan/PosPage3.h"

#include <algorithm>

#include "appstate/EnhancedAppState.h"
#include "browse/LvChoiceDialog.h"
#include "browse/QbBrowser.h"
#include "data/AppDbServer.h"
#include "data/CatalogueTables.h"
#include "data/MasterTables.h"
#include "data/PlanRowFill.h"
#include "data/PlanTables.h"
#include "files/IniFileSpec.h"
#include "plan/PosPageSupport.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/grid/Grid.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

namespace {

// These symbols name the dialog's columns. The PNAME column also carries the value behind each
// item, the person's record number.
const Symbol kPName("PNAME"), kFunktion("FUNKTION"), kTelefon("TELEFON");
const char* const kSizeSection = "SearchPersonPOSPage3";

// The person choice of "Anlegen" (check boxes) and of the name cell (one person, the row's own
// highlighted: its record number in own), at the size it had when it was last closed with OK.
// Answers the record numbers chosen, in the dialog's order; none after any other end.
std::vector<uint32_t> choosePersons(gui::Window* plan,
                                    const std::vector<data::WorkerPersonEntry>& entries, bool multi,
                                    uint32_t own = 0) {
    auto dialog =
        gui::makeWindow<browse::LvChoiceDialog>(plan, Value(multi), Value(false), Value(false));
    dialog->setMultiSelect(true);
    const Value left(Symbol("LEFT"));
    dialog->addCol(kPName, core::resString(1593, "Name Mitarbeiter"), Value(15), left);
    dialog->addCol(kFunktion, core::resString(1139, "Funktion"), Value(15), left);
    dialog->addCol(kTelefon, core::resString(1576, "Telefon-Nummer"), Value(15), left);
    auto ini = appstate::appState().oAppIni;
    if (ini) {
        // The stored size counts only when both values are there; a missing one reads as 0 and the
        // dialog keeps its own size.
        const int w = static_cast<int>(ini->getInt(kSizeSection, "Width", 0));
        const int h = static_cast<int>(ini->getInt(kSizeSection, "Height", 0));
        if (w != 0 && h != 0) dialog->setDialogSize({w, h});
    }
    dialog->setCaption(core::resString(1184, "Personen"));
    for (const auto& e : entries) {
        auto item = std::make_shared<gui::ListViewItem>();
        item->setText(kPName, e.name);
        // The record number travels with the item, so two persons of the same name stay distinct
        // and the choice does not depend on the shown text.
        item->setValue(kPName, Value(static_cast<double>(e.recNo)));
        item->setText(kFunktion, e.funktion);
        item->setText(kTelefon, e.telefon);
        dialog->addItem(item);
    }
    // The index found counts from 1 and 0 means not found, while the selection counts from 0: a
    // person found at 4 is selected with 3. With own at 0 no search is made.
    if (const int row =
            own ? dialog->findItemIndexByValue(Value(static_cast<double>(own)), kPName) : 0;
        row > 0)
        dialog->selectItemByIndex(row - 1);
    dialog->show(gui::SHOW_CENTERED);
    std::vector<uint32_t> chosen;
    // Leaves before the size is written, so a cancelled dialog does not change the stored one.
    if (dialog->result() != 1) return chosen;
    if (ini) {
        ini->writeInt(kSizeSection, "Width", dialog->width());
        ini->writeInt(kSizeSection, "Height", dialog->height());
    }
    std::vector<browse::LvItemPtr> items = dialog->tickedItems();
    // For a single choice the highlighted item replaces whatever is ticked; the ticked items
    // remain the answer only if nothing is highlighted.
    if (!multi && dialog->selectedItem()) items = {dialog->selectedItem()};
    for (const auto& item : items) {
        const Value rec = item ? item->getValue(kPName) : Value();
        if (rec.isNumber()) chosen.push_back(static_cast<uint32_t>(rec.asNumber()));
    }
    return chosen;
}

}  // namespace

// The names registered here are how the page is reached by name: the cell editors in memberTable()
// ask for SEARCHPERSON and SEARCHFUNKTION. Renaming one side alone would leave a drop-down without
// its dialog.
KB_DEFINE_CLASS_NAMED(PosPage3, "POSPAGE3", PosPage3Form, KB_METHOD(PosPage3, addRecord),
                      KB_METHOD(PosPage3, zusatzButton), KB_METHOD(PosPage3, searchPerson),
                      KB_METHOD(PosPage3, searchFunktion), KB_METHOD(PosPage3, refreshBrowser),
                      KB_METHOD_FN(PosPage3, "POSPERS", [](PosPage3& p) {
                          auto s = p.posPers();
                          return s ? Value(core::ObjectPtr(s)) : Value();
                      }))

PosPage3::PosPage3(core::Args args) : PosPage3(pageOwner(args)) {}

PosPage3::PosPage3(gui::Window* owner) : PosPage3Form(owner, memberTable()) {}

// Static because the constructor passes its result to the base class, before this object's own
// part exists.
PosGridMember PosPage3::memberTable() {
    PosGridMember m;
    m.rowTable = "POSPERS";
    m.columns = {{1176, "Nr.", "PERSONENNR"},
                 {1139, "Funktion", "FUNKTION"},
                 {1174, "Name", "PNAME"},
                 {1238, "Telefon", "TELEFON"},
                 {1013, "2. Telefon", "TELEFON2", 260},
                 {1317, "Steuernummer", "STNR", 150}};
    m.extraStringId = 1547;
    m.extraText = "Gruppe einfügen";
    // Each entry gives the field, the editor's class name and the page method its drop-down calls.
    // The method must be one registered for the class.
    m.cellEditors = {{"PNAME", "PNAMECOMBO", "SEARCHPERSON"},
                     {"FUNKTION", "FUNKTIONCOMBO", "SEARCHFUNKTION"}};
    m.rowHeightVariable = false;
    return m;
}

// Without a plan number no row is added, since each row is filled with that number to tie it to
// its plan.
void PosPage3::addRecord() {
    data::BufferServer* pos = planServer();
    const double baustNr = planNumber();
    if (!pos || baustNr == 0 || !rowServer()) return;
    {
        auto personen = data::openTable<data::Personen>(true);
        ScopedClose closeLater(personen);
        if (personen->used()) {
            const auto entries = data::workerPersonOffer(*personen, numberField(*pos, "FIRMENNR"));
            if (!entries.empty()) {
                const std::string spr = planLanguage();
                data::BufferServer& rows = *rowServer();
                for (uint32_t rec : choosePersons(planWindow(), entries, true)) {
                    // A record that can no longer be reached is passed over and the remaining
                    // choices still go in.
                    if (!personen->goTo(rec) || personen->eof()) continue;
                    // One box for a row that could not be stored, not one for each chosen.
                    if (!appendRow(planWindow(), rows,
                                   [&] { data::fillWorkerRow(rows, *personen, baustNr, spr); }))
                        break;
                }
            }
        }
    }
    // The person table is already closed here. The grid gets the focus even when nobody was
    // chosen, but not after the early return above.
    focusGrid();
}

void PosPage3::searchPerson() {
    // The call comes from a cell's drop-down, so the focus is moved to the add button before the
    // dialog opens and the row changes.
    if (gui::Control* add = control(kAdd)) add->setFocus();
    data::BufferServer* pos = planServer();
    auto rows = rowServer();
    if (!pos || !rows || rows->eof()) return;
    WaitPointer wait(planWindow());
    auto personen = data::openTable<data::Personen>(true);
    ScopedClose closeLater(personen);
    if (!personen->used()) return;
    const auto entries = data::workerPersonOffer(*personen, numberField(*pos, "FIRMENNR"));
    if (entries.empty()) return;
    // The row's own person is the one highlighted.
    uint32_t own = 0;
    // The row stores a person number while the dialog marks by record number, hence this seek. If
    // the number is 0 or no longer in the register, own stays 0 and nothing is highlighted.
    if (const double nr = numberField(*rows, "PERSONENNR");
        nr > 0 && personen->setOrder(Value("PersonenNR")) &&
        personen->seek(Value(data::keyText(nr, 10))) && numberField(*personen, "PERSONENNR") == nr)
        own = personen->recNo();
    const auto chosen = choosePersons(planWindow(), entries, false, own);
    // An empty answer means the dialog was not confirmed, and the row then stays untouched.
    // Otherwise the person table must stand on the chosen record before its values are copied.
    if (chosen.empty() || !personen->goTo(chosen.front()) || personen->eof()) return;
    data::replaceWorkerPerson(*rows, *personen);
    commitLockedRow(planWindow(), *rows);
}

// Writes the chosen text into the current row and also returns it. An empty text counts as no
// choice: it is returned, but the row keeps its function.
std::string PosPage3::searchFunktion() {
    auto rows = rowServer();
    if (!rows || rows->eof()) return {};
    WaitPointer wait(this);
    auto versch = data::openTable<data::Versch>(true);
    ScopedClose closeLater(versch);
    if (!versch->used()) return {};
    const auto texts = data::functionTexts(*versch, planLanguage());
    auto dialog =
        gui::makeWindow<browse::LvChoiceDialog>(this, Value(false), Value(false), Value(false));
    dialog->addCol(kFunktion, core::resString(1139, "Funktion"), Value(20));
    for (size_t i = 0; i < texts.size(); ++i) {
        auto item = std::make_shared<gui::ListViewItem>();
        item->setText(kFunktion, texts[i]);
        // Items are numbered from 1, so the third text carries 3 and is fetched below as texts[2].
        item->setValue(kFunktion, Value(static_cast<double>(i + 1)));
        dialog->addItem(item);
    }
    dialog->setCaption(core::resString(1139, "Funktion"));
    dialog->show(gui::SHOW_CENTERED);
    if (dialog->result() != 1) return {};
    std::string text;
    if (const auto& item = dialog->selectedItem()) {
        const Value n = item->getValue(kFunktion);
        // The range is checked before the cast, so the index taken from the item cannot leave the
        // list.
        if (n.isNumber() && n.asNumber() >= 1 && n.asNumber() <= static_cast<double>(texts.size()))
            text = texts[static_cast<size_t>(n.asNumber()) - 1];
    }
    if (!text.empty()) {
        rows->fieldPut(Value("FUNKTION"), Value(text));
        commitLockedRow(planWindow(), *rows);
    }
    return text;
}

// Runs in two steps: choose a group, then append those of its persons that groupPersonsToAdd
// returns for this plan. Rows appended before a failure stay.
void PosPage3::zusatzButton() {
    data::BufferServer* pos = planServer();
    auto rows = rowServer();
    const double baustNr = planNumber();
    if (!pos || !rows || baustNr == 0) return;
    WaitPointer wait(planWindow());
    const std::string lang = planLanguage();
    auto groups = data::openTable<data::PersonGr>(true);
    ScopedClose closeGroups(groups);
    if (!groups->used()) return;
    const double firm = numberField(*pos, "FIRMENNR");
    std::vector<std::pair<std::string, uint32_t>> offered;
    for (groups->goTop(); !groups->eof(); groups->skip()) {
        const double groupFirm = numberField(*groups, "FIRMENNR");
        // Firm 0 marks a group offered to every plan. For a plan of firm 12 the groups of 0 and 12
        // are listed, and one of firm 7 is left out.
        if (groupFirm != 0 && groupFirm != firm) continue;
        // The language is part of the field name, so the description comes from the column of the
        // plan's language. The record number is kept to find the group again.
        offered.emplace_back(core::allTrim(groups->fieldGet(Value("Beschr" + lang)).toText()),
                             groups->recNo());
    }
    const uint32_t chosen =
        chooseGroup(planWindow(), offered, core::resString(1633, "Personen-Gruppe wählen"));
    if (chosen == 0 || !groups->goTo(chosen) || groups->eof()) return;
    std::vector<std::string> wanted;
    {
        // The plan's rows are read through a second server, so the page's own row server keeps its
        // place. It is closed again before the first append.
        auto planRows = data::openTable<data::PosPers>(true);
        ScopedClose closeRows(planRows);
        if (!planRows->used()) return;
        wanted = data::groupPersonsToAdd(textField(*groups, "INHALT"), *planRows, baustNr);
    }
    if (wanted.empty()) return;
    auto personen = data::openTable<data::Personen>(true);
    ScopedClose closePersons(personen);
    if (!personen->used()) return;
    // Set once for all the seeks in the loop below, which look persons up by number.
    personen->setOrder(Value("PersonenNR"));
    for (const std::string& nrText : wanted) {
        const double nr = data::textValue(nrText);
        // A group may list a number that the register does not hold; the comparison catches a seek
        // that ended on another person, and that number is skipped.
        if (!personen->seek(Value(data::keyText(nr, 10))) ||
            numberField(*personen, "PERSONENNR") != nr)
            continue;
        if (!appendRow(planWindow(), *rows,
                       [&] { data::fillWorkerRow(*rows, *personen, baustNr, lang); }))
            break;
    }
}

void PosPage3::refreshBrowser() {
    if (auto rows = rowServer()) rows->notify(dbserver::BindableServer::kFileChange);
}

}  // namespace kb::plan
