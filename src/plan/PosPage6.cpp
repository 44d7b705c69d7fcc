#include "plan/PosPage6.h"

#include "browse/QbBrowser.h"
#include "data/BufferServer.h"
#include "plan/PosEdit.h"
#include "plan/PosPage5.h"
#include "plan/PosPageSupport.h"
#include "platform/core/Date.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"
#include "platform/grid/Grid.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS_NAMED(PosPage6, "POSPAGE6", PosPage3Form, KB_METHOD(PosPage6, gridRefresh))

PosPage6::PosPage6(core::Args args) : PosPage6(pageOwner(args)) {}

PosPage6::PosPage6(gui::Window* owner) : PosPage6(owner, std::make_shared<bool>(false)) {}

PosPage6::PosPage6(gui::Window* owner, std::shared_ptr<bool> own)
    : PosPage3Form(owner, memberTable(owner, own)), own_(std::move(own)) {}

PosGridMember PosPage6::memberTable(gui::Window* owner, std::shared_ptr<bool> own) {
    PosGridMember m;
    m.form = "_POSPAGE6";
    m.gridId = 100;
    m.rowTable = "POSARB";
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

bool PosPage6::cellEdit(grid::GridEditEvent& event) {
    auto rows = rowServer();
    if (event.editMode == grid::kEditBeforeAccept && rows && event.column &&
        event.column->fieldSym() == Symbol("ENDE")) {
        const core::Date end = core::Date::fromText(event.textValue.toStdString());
        const Value begin = rows->fieldGet(Value("BEGINN"));
        if (!end.empty() && begin.isDate() && !begin.asDate().empty() &&
            end.julian() < begin.asDate().julian()) {
            core::errBox(Value(shared_from_this()),
                         Value(core::resString(1114, "Ende kleiner als Beginn!")));
            return false;
        }
        return true;
    }
    return PosPage3Form::cellEdit(event);
}

bool PosPage6::close() {
    auto rows = rowServer();
    const bool closed = PosPage3Form::close();
    if (*own_ && rows && rows->used()) rows->close();
    return closed;
}

}  // namespace kb::plan
