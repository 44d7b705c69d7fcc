/*
 * Puts the plan's work sections into a grid and checks and stores the changes made there. The row
 * server comes from page 5 or is opened by the lambda in memberTable, which notes the second case
 * in a flag shared with the page, and close() reads that flag. Typed dates pass through cellEdit
 * and calendar dates through selectDatum, and both use endBeforeBegin. A double click on the
 * hazards opens the text dialog, whose select action comes back into searchGefahr. That method
 * changes the dialog's edit and also the row's measures, so cellDoubleClickByName keeps the old
 * measures for Cancel.
 */
#include "plan/PosPage6.h"

#include "browse/QbBrowser.h"
#include "data/BufferServer.h"
#include "data/CatalogueTables.h"
#include "data/PlanSectionFill.h"
#include "data/PlanTables.h"
#include "plan/PosEdit.h"
#include "plan/PosPage1.h"
#include "plan/PosPage5.h"
#include "plan/PosPageSupport.h"
#include "plan/PosRowTexts.h"
#include "platform/core/Date.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"
#include "platform/grid/Grid.h"
#include "platform/gui/Controls.h"
#include "ui/dialogs/SelectDate.h"
#include "ui/dialogs/TextEditDialog.h"
#include "ui/framework/WindowConventions.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS_NAMED(PosPage6, "POSPAGE6", PosPage3Form, KB_METHOD(PosPage6, gridRefresh))

namespace {

// A field without a date becomes an empty date, which endBeforeBegin treats as not given.
core::Date dateOf(const Value& v) {
    return v.isDate() ? v.asDate() : core::Date();
}

// An end before the begin (both given) is refused with the page's message.
bool endBeforeBegin(PosPage6& page, const core::Date& begin, const core::Date& end) {
    // The same day for both is accepted, an end one day before the begin is refused. A missing
    // date is no conflict.
    if (begin.empty() || end.empty() || end.julian() >= begin.julian()) return false;
    core::errBox(Value(page.shared_from_this()),
                 Value(core::resString(1114, "Ende kleiner als Beginn!")));
    return true;
}

}  // namespace

PosPage6::PosPage6(core::Args args) : PosPage6(pageOwner(args)) {}

// The flag has to exist before the base class is built, because the member table passed to the
// base already captures it.
PosPage6::PosPage6(gui::Window* owner) : PosPage6(owner, std::make_shared<bool>(false)) {}

// The base is initialised before own_, so own is copied into the table first and moved only
// afterwards. Moving it in the base call would leave own_ null, and close() dereferences it.
PosPage6::PosPage6(gui::Window* owner, std::shared_ptr<bool> own)
    : PosPage3Form(owner, memberTable(owner, own)), own_(std::move(own)) {}

PosGridMember PosPage6::memberTable(gui::Window* owner, std::shared_ptr<bool> own) {
    PosGridMember m;
    m.form = "_POSPAGE6";
    m.gridId = 100;
    m.rowTable = "POSARB";
    // The flag is set only where new rows are opened. owner is captured as a raw pointer, so the
    // window must outlive the calls of this lambda.
    m.rowServer = [owner, own]() {
        if (auto rows = sisterSectionRows(owner, "POSPAGE5", &PosEdit::lPage5Selected)) return rows;
        *own = true;
        return newSectionRows();
    };
    m.columns = {{1189, "Position", "POSNR"},
                 {1066, "Beginn", "BEGINN"},
                 {1113, "Ende", "ENDE"},
                 {1045, "Anzahl Mitarbeiter", "ANZMA"},
                 {1144, "Gefahr für Dritte", "GEFDRITTE"},
                 {1046, "Arbeitsabschnitt", "ARBAB"},
                 {1245, "Unfall- Gesundheitsgefährdung", "GEFAHR"},
                 {1210, "Schutzmassnahmen", "SCHUTZM", 300}};
    m.readOnly = {"POSNR", "ARBAB", "GEFAHR", "SCHUTZM"};
    m.textFields = {"GEFAHR", "SCHUTZM"};
    // The names "BEGINNCOMBO" and "ENDECOMBO" must stay in step with selectDatum, which tells the
    // two date cells apart by comparing editorClass() with the first one.
    m.cellEditors = {{"BEGINN", "BEGINNCOMBO", "SELECTDATUM"},
                     {"ENDE", "ENDECOMBO", "SELECTDATUM"}};
    // A server taken from page 5 stays page 5's; close() closes an own one.
    m.closesRowServer = false;
    return m;
}

void PosPage6::completeCreation() {
    PosPage3Form::completeCreation();
    if (browse::QbBrowser* g = browser(); g && g->grid()) g->grid()->setViewLogicAsCheckBox(true);
}

void PosPage6::gridRefresh() {
    if (browse::QbBrowser* g = browser()) g->refresh();
}

// Before an edit of ENDE is accepted, the typed text is read as a date and compared with the
// BEGINN held in the row; false turns the edit down. Text that yields an empty date passes the
// comparison. Other columns and stages go to the base page.
bool PosPage6::cellEdit(grid::GridEditEvent& event) {
    auto rows = rowServer();
    if (event.editMode == grid::kEditBeforeAccept && rows && event.column &&
        event.column->fieldSym() == Symbol("ENDE")) {
        return !endBeforeBegin(*this, dateOf(rows->fieldGet(Value("BEGINN"))),
                               ui::readDateText(event.textValue.toStdString()));
    }
    return PosPage3Form::cellEdit(event);
}

void PosPage6::openCellChoice(const PosGridCellEditor&, PosPageCombo& combo) {
    selectDatum(combo);
}

void PosPage6::selectDatum(PosPageCombo& combo) {
    auto rows = rowServer();
    if (!rows || !rows->used() || rows->eof()) return;
    const bool begin = combo.editorClass() == "BEGINNCOMBO";
    // The calendar opens on the date shown in the cell, or on today's date when the cell gives
    // none.
    core::Date start = ui::readDateText(combo.currentText().toStdString());
    if (start.empty()) start = core::Date::today();
    auto dialog = gui::makeWindow<ui::SelectDate>(this, Value(), Value(), Value(start));
    dialog->show(gui::SHOW_CENTERED);
    // Cancel leaves the row as it is: an empty cell does not take the calendar's start date.
    if (dialog->result() != 1) return;
    const core::Date chosen = dialog->dateValue();
    // The chosen date stands in for the one being edited, the other comes from the row. With an
    // end stored on day 10, choosing day 12 as begin compares 12 with 10 and is refused before the
    // row is touched.
    const bool refused =
        begin ? endBeforeBegin(*this, chosen, dateOf(rows->fieldGet(Value("ENDE"))))
              : endBeforeBegin(*this, dateOf(rows->fieldGet(Value("BEGINN"))), chosen);
    if (refused) return;
    // The field is put before the lock is taken. If the lock is refused, commitLockedRow refreshes
    // the row and reports it.
    rows->fieldPut(Value(begin ? "BEGINN" : "ENDE"), Value(chosen));
    commitLockedRow(planWindow(), *rows);
}

bool PosPage6::searchGefahr(gui::MultiLineEdit& edit) {
    auto rows = rowServer();
    auto* plan = dynamic_cast<data::Pos*>(planServer());
    if (!rows || !rows->used() || rows->eof() || !plan) return false;
    const std::string spr = planLanguage();
    auto gefahr = data::openTable<data::Gefahr>(true);
    ScopedClose closeLater(gefahr);
    // Each entry pairs the shown text with its record number, so the choice is found again by goTo
    // and not by its place in the list.
    std::vector<std::pair<std::string, uint32_t>> offer;
    {
        // The inner block ends the hourglass before the choice dialog opens.
        WaitPointer wait(this);
        if (gefahr->used())
            for (const data::HazardEntry& e : data::hazardOffer(*gefahr, *plan, spr))
                offer.emplace_back(e.zuordnung + "\t" + e.beschr, e.recNo);
    }
    gui::Window* planWin = planWindow();
    const int width = planWin ? planWin->canvasArea().extent.width : size().width;
    const std::optional<uint32_t> rec = chooseRecord(this, offer, "", gui::Dimension{width, 300});
    edit.setFocus();
    if (!rec || !gefahr->goTo(*rec) || gefahr->eof()) {
        edit.setSelection(0, 0);
        return false;
    }
    auto text = [&](const char* base) {
        const Value v = gefahr->fieldGet(Value(base + spr));
        return data::starredLine(v.isString() ? v.asString() : std::string());
    };
    // The edit counts a line end as one character: the line goes in with its own line ends,
    // and the text comes back with CR LF.
    QString line = QString::fromStdString(text("ZUORDNUNG"));
    // "AB\r\nC" has five characters and four after this replacement. Without it the selection
    // below would reach one character too far for each line end.
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The empty selection at the start makes the next call insert in front of the existing text
    // instead of replacing some of it. Afterwards the new line is selected without the two line
    // ends behind it.
    edit.setSelection(0, 0);
    edit.setSelectedText((line + QStringLiteral("\n\n")).toStdString());
    edit.setSelection(0, static_cast<int>(line.size()));
    const Value measures = rows->fieldGet(Value("SCHUTZM"));
    // The measures go straight into the row and are not committed here, as the dialog's edit holds
    // only the hazards.
    rows->fieldPut(Value("SCHUTZM"),
                   Value(text("SCHUTZM") + "\r\n\r\n" +
                         (measures.isString() ? measures.asString() : std::string())));
    return true;
}

bool PosPage6::cellDoubleClickByName(const Value& event) {
    auto rows = rowServer();
    if (currentColumnField(*this) != "GEFAHR" || !rows || !rows->used() || rows->eof())
        return PosPage3Form::cellDoubleClickByName(event);
    // The hazards: "Auswählen" adds from the catalogue, and the measures it put in front of the
    // row's ones go again with the dialog's Cancel.
    const Value measures = rows->fieldGet(Value("SCHUTZM"));
    TextDialogHook hook;
    std::weak_ptr<core::Object> self = weak_from_this();
    // The block holds the page weakly, and a select action that finds the page or the edit gone
    // returns false.
    hook.prepare = [self](ui::TextEditDialog& dialog) {
        dialog.setSelectBlock(ui::makeBlock([self](core::Args a) {
            auto page = std::dynamic_pointer_cast<PosPage6>(self.lock());
            auto edit = a.empty() || !a[0].isObject()
                            ? nullptr
                            : std::dynamic_pointer_cast<gui::MultiLineEdit>(a[0].asObject());
            return Value(page && edit && page->searchGefahr(*edit));
        }));
    };
    // rows and measures are captured by reference, so this hook may run only while
    // cellDoubleClickByName has not returned.
    hook.afterCancel = [this, &rows, &measures] {
        rows->fieldPut(Value("SCHUTZM"), measures);
        commitLockedRow(planWindow(), *rows);
    };
    hook.alsoChanged = {"SCHUTZM"};
    editRowText(*this, {"GEFAHR"}, nullptr, hook);
    return true;
}

// The row server is fetched before the base closes the page and closed after it, so the base still
// works with open rows. used() covers a server that is closed by then.
bool PosPage6::close() {
    auto rows = rowServer();
    const bool closed = PosPage3Form::close();
    if (*own_ && rows && rows->used()) rows->close();
    return closed;
}

}  // namespace kb::plan
