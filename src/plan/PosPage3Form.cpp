/*
 * Runs a page with a grid of plan rows, where a PosGridMember names the table, columns, cell
 * editors and texts. completeCreation opens the row server, relates it to the plan's number and
 * then binds the grid to it. From there the grid reports to the page: cellEdit supplies the combo
 * editors before an edit and commits the row after a value was put. Appending, filling and
 * deleting work on the same rows_, which stays null if the table could not be used. close() stores
 * the grid's settings and detaches the grid.
 */
#include "plan/PosPage3Form.h"

#include <QWidget>

#include "browse/QbBrowser.h"
#include "data/AppDbServer.h"
#include "data/BufferServer.h"
#include "data/PlanRowFill.h"
#include "data/PlanTables.h"
#include "files/IniFileSpec.h"
#include "plan/PosEdit.h"
#include "plan/PosPageSupport.h"
#include "plan/PosRowTexts.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/TableName.h"
#include "platform/grid/Grid.h"
#include "ui/framework/WindowConventions.h"

namespace kb::plan {

using core::Symbol;
using core::Value;

namespace {

// The main window (the plan window's owner) is disabled while a wait box is shown.
class MainWindowDisabled {
  public:
    // Finds the main window as the owner of the plan window. Without a plan, an owner or a widget,
    // both constructor and destructor do nothing.
    explicit MainWindowDisabled(gui::Window* plan) {
        gui::Window* main = plan ? plan->owner() : nullptr;
        w_ = main ? main->widget() : nullptr;
        if (w_) w_->setEnabled(false);
    }
    ~MainWindowDisabled() {
        if (w_) w_->setEnabled(true);
    }
    MainWindowDisabled(const MainWindowDisabled&) = delete;
    MainWindowDisabled& operator=(const MainWindowDisabled&) = delete;

  private:
    QWidget* w_ = nullptr;
};

// A wait box with "Löschen" that then shows its own text, with the main window disabled.
class PageWaitBox {
  public:
    PageWaitBox(gui::Window* plan, const std::string& text) : disabled_(plan) {
        box_ = core::services().openWaitBox(plan ? plan->shared_from_this() : core::ObjectPtr(), {},
                                            core::resString(1164, "Löschen"));
        if (box_) box_->setText(text);
    }
    ~PageWaitBox() {
        if (box_) box_->close();
    }
    PageWaitBox(const PageWaitBox&) = delete;
    PageWaitBox& operator=(const PageWaitBox&) = delete;

  private:
    // Declared before box_ on purpose: members are built in this order and destroyed in reverse,
    // so the main window is disabled before the box opens and enabled only after the box is gone.
    MainWindowDisabled disabled_;
    std::unique_ptr<core::WaitBox> box_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
PosPageCombo::PosPageCombo(QWidget* parent, const PosGridCellEditor& editor, Search search,
                           std::shared_ptr<data::BufferServer> rows)
    : grid::GridComboEdit(parent),
      editorClass_(editor.editorClass),
      field_(editor.field),
      search_(std::move(search)),
      rows_(rows) {
    setEditable(true);
    setObjectName(QString::fromStdString(editorClass_));
}

// Runs the page's search first, which may open a dialog and write to the row, and only then reads
// the row back into the editor.
void PosPageCombo::onChoiceOpen() {
    grid::GridComboEdit::onChoiceOpen();
    if (search_) search_(*this);
    // The row may hold a new value now (or the server stands on an appended row): the editor
    // takes it, so that its own write at the end of the edit changes nothing.
    if (auto rows = rows_.lock(); rows && rows->used() && !rows->eof()) {
        // Trailing blanks of the field are cut, so they do not appear in the editor.
        const Value v = rows->fieldGet(Value(field_));
        setEditText(QString::fromStdString(core::rTrim(v.isString() ? v.asString() : v.toText())));
    }
}

// The choice happens in the search, so the combo's own list opens only if it has entries; an empty
// list would just flash up under the cell.
void PosPageCombo::showPopup() {
    onChoiceOpen();
    if (count() > 0) QComboBox::showPopup();
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(
    PosPage3Form, "_POSPAGE3", ui::GeneralDataWindow, KB_METHOD(PosPage3Form, addRecord),
    KB_METHOD(PosPage3Form, zusatzButton), KB_METHOD(PosPage3Form, deleteRecord),
    KB_METHOD_FN(PosPage3Form, "PERFORMVALIDATIONS", [](PosPage3Form&) { return true; }),
    KB_METHOD_FN(PosPage3Form, "RESIZEWINDOW",
                 [](PosPage3Form& p, const Value&) { p.resizeWindow(); }),
    KB_METHOD_FN(PosPage3Form, "CELLDOUBLECLICK",
                 [](PosPage3Form& p, const Value& e) { return p.cellDoubleClickByName(e); }))

PosPage3Form::PosPage3Form(gui::Window* owner, PosGridMember member)
    : ui::GeneralDataWindow(owner, Symbol(member.form), ownerServer(owner), Placement::Page),
      member_(std::move(member)) {}

// Covers a page destroyed without close(): the grid must not keep a pointer to an owner that no
// longer exists.
PosPage3Form::~PosPage3Form() {
    if (browse::QbBrowser* g = browser(); g && g->grid()) g->grid()->setOwner(nullptr);
}

browse::QbBrowser* PosPage3Form::browser() const {
    return controlAs<browse::QbBrowser>(member_.gridId);
}

data::BufferServer* PosPage3Form::planServer() const {
    return dynamic_cast<data::BufferServer*>(server());
}

// Answers 0 without a plan server. Callers treat 0 as no plan to add to and append nothing.
double PosPage3Form::planNumber() const {
    data::BufferServer* pos = planServer();
    return pos ? numberField(*pos, "BAUSTNR") : 0;
}

// Trimmed because the text also becomes part of field names, where a trailing blank would name
// another field.
std::string PosPage3Form::planLanguage() const {
    data::BufferServer* pos = planServer();
    return pos ? core::allTrim(textField(*pos, "SPR")) : std::string();
}

// The section follows the class name, so pages of different classes keep their grid settings
// apart.
std::string PosPage3Form::settingsSection() const {
    return className().name();
}

void PosPage3Form::completeCreation() {
    ui::GeneralDataWindow::completeCreation();
    if (gui::Control* c = control(kDelete)) c->setCaption(core::resString(1164, "Löschen"));
    if (gui::Control* c = control(kAdd)) c->setCaption(core::resString(1040, "Anlegen"));
    if (gui::Control* c = control(kExtra)) c->setCaption(core::resString(1040, "Anlegen"));
    setCaption("");
    bindOkKey(*this);
    // Rows come before columns: setUpColumns binds the grid to rows_ and stops early when it is
    // null.
    setUpRows();
    setUpColumns();
    // The extra button stays on the page only with threeButtons(); its caption then comes from the
    // member table and replaces the one set above.
    if (gui::Control* extra = control(kExtra)) {
        if (threeButtons())
            extra->setCaption(core::resString(member_.extraStringId, member_.extraText));
        else
            extra->hide();
    }
}

// The row server comes from the member's own factory if it has one, else from the class registry
// under the table's name.
void PosPage3Form::setUpRows() {
    if (member_.rowServer)
        rows_ = member_.rowServer();
    else
        rows_ = std::dynamic_pointer_cast<data::BufferServer>(
            core::ClassRegistry::instance().create(Symbol(member_.rowTable), {}));
    if (!rows_ || !rows_->used()) {
        // An unusable server is dropped, so later code can test rows_ for null instead of asking
        // each time whether the table was opened.
        rows_.reset();
        return;
    }
    rows_->setOrder(Value("BaustNr"));
    auto pos = std::dynamic_pointer_cast<data::BufferServer>(ownerServer(owner()));
    if (!pos || !pos->used()) return;
    // The key follows the plan's buffered number, so the relation takes the number a new
    // plan's first save writes.
    std::weak_ptr<data::BufferServer> plan = pos;
    // The relation that keeps this block belongs to the plan's server, so the block holds that
    // server weakly; a strong reference would let the two keep each other alive.
    const Value key = ui::makeBlock([plan](core::Args) {
        auto p = plan.lock();
        return Value(data::keyText(p ? numberField(*p, "BAUSTNR") : 0, 10));
    });
    // The key and this expression must have the same form, numbers ten places wide: plan 57 is
    // eight blanks followed by 57. The BaustNr order set above is what the relation searches.
    pos->setSelectiveRelation(rows_, key.asBlock(), "Str(BaustNr,10)");
}

void PosPage3Form::setUpColumns() {
    browse::QbBrowser* g = browser();
    if (!g || !g->grid()) return;
    grid::Grid& grid = *g->grid();
    grid.setEditable(true);
    grid.setFieldChangeMode(grid::Grid::FieldChangeMode::Stable);
    grid.setWordBreakInMemo(true);
    grid.setRowHeightVariable(member_.rowHeightVariable);
    if (!rows_) return;
    // Bound with an empty field list, so the columns are those added one by one from the member
    // table, in its order.
    g->use(rows_, std::vector<Value>{});
    grid.setOwner(this);
    for (const PosGridColumn& c : member_.columns)
        g->addSimpleColumn(Value(c.field), core::resString(c.stringId, c.caption), c.kind, c.width);
    for (const char* f : member_.readOnly)
        if (auto col = grid.getColumn(Symbol(f))) col->setEditable(false);
    for (const char* f : member_.heightVariable)
        if (auto col = grid.getColumn(Symbol(f))) col->setHeightVariable(true);
    // Comes last because stored settings can only be applied to columns that already exist.
    if (auto ini = files::userIniFile()) g->restoreSettings(*ini, settingsSection());
}

void PosPage3Form::focusGrid() {
    if (browse::QbBrowser* g = browser()) g->setFocus();
}

// On success it returns with the row server's notifications still suspended and the new row
// uncommitted; appendAndFill goes on to commitAppendedRow. After a failed append the notifications
// are reset here.
bool PosPage3Form::appendAtNextPosition() {
    const double baustNr = planNumber();
    if (baustNr == 0 || !rows_) return false;
    // Stays 1 when the second server cannot be used. That server does the search for the next
    // position, so rows_ is not moved by it.
    double posNr = 1;
    {
        auto planRows = std::dynamic_pointer_cast<data::BufferServer>(
            core::ClassRegistry::instance().create(Symbol(member_.rowTable), {}));
        ScopedClose closeRows(planRows);
        if (planRows && planRows->used()) posNr = data::nextPlanPosition(*planRows, baustNr);
    }
    rows_->suspendNotification();
    if (!rows_->append()) {
        rows_->resetNotification();
        return false;
    }
    rows_->fieldPut(Value("BAUSTNR"), Value(baustNr));
    rows_->fieldPut(Value("POSNR"), Value(posNr));
    return true;
}

// The row is appended before the choice, as the choice fills the row the server stands on.
// commitAppendedRow runs whatever the choice answered.
void PosPage3Form::appendAndFill() {
    if (!appendAtNextPosition()) return;
    chooseIntoRow();
    commitAppendedRow(planWindow(), *rows_);
    focusGrid();
}

// Needs the plan server as data::Pos, a narrower type than planServer() returns. False means that
// nothing was taken into the row.
bool PosPage3Form::chooseIntoRow() {
    auto* pos = dynamic_cast<data::Pos*>(planServer());
    if (!rows_ || !pos) return false;
    if (gui::Control* add = control(kAdd)) add->setFocus();
    WaitPointer wait(planWindow());
    return fillFromCatalogue(*pos, *rows_, planLanguage());
}

// Commits only after a choice that filled the row; at the end of the table, or without a choice,
// nothing is written.
bool PosPage3Form::fillCurrentRow() {
    if (!rows_ || rows_->eof() || !chooseIntoRow()) return false;
    commitLockedRow(planWindow(), *rows_);
    return true;
}

void PosPage3Form::resizeWindow(std::optional<gui::Dimension>) {
    // An error while laying out (a control not made yet) leaves the controls where they are.
    try {
        gui::Control* add = control(kAdd);
        gui::Control* del = control(kDelete);
        gui::Control* extra = control(kExtra);
        browse::QbBrowser* g = browser();
        if (!g) return;
        const gui::Dimension page = size();
        const int w = page.width, h = page.height;
        if (!add || !del) {
            g->setSize({w - 6, h - 13});
            g->setOrigin({3, 10});
            return;
        }
        // For a page of 600 by 400 with buttons of 80 by 24, the grid becomes 594 by 363 at (3,
        // 34) and ends 3 above the lower edge. Three buttons then start at 140, 260 and 380, half
        // a button apart; two start at 215 and 305, 10 apart.
        const int bw = add->size().width, bh = add->size().height;
        g->setSize({w - 6, h - 13 - bh});
        g->setOrigin({3, 10 + bh});
        if (threeButtons()) {
            add->setOrigin({w / 2 - 2 * bw, 5});
            if (extra) extra->setOrigin({w / 2 - bw / 2, 5});
            del->setOrigin({w / 2 + bw, 5});
        } else {
            add->setOrigin({w / 2 - 5 - bw, 5});
            del->setOrigin({w / 2 + 5, 5});
        }
    } catch (const std::exception&) {
    }
}

std::string PosPage3Form::deleteQuestion() {
    return core::resString(1106, "Diesen Eintrag löschen?");
}

// Asks first, then locks, deletes and unlocks the current row. A row that cannot be locked is
// reported and stays.
void PosPage3Form::deleteRecord() {
    if (!rows_ || !rows_->used() || rows_->eof()) return;
    gui::Window* plan = planWindow();
    if (!core::noYesBox(plan ? plan->shared_from_this() : core::ObjectPtr(),
                        core::resString(1164, "Löschen"), deleteQuestion()))
        return;
    {
        // The block ends the wait box before the grid gets the focus, and with it the main window
        // is enabled again.
        std::unique_ptr<PageWaitBox> box;
        if (member_.deleteStringId != 0)
            box = std::make_unique<PageWaitBox>(
                plan, core::resString(1164, "Löschen") + " " +
                          core::resString(member_.deleteStringId, member_.deleteText));
        // Shows progress one way only: the page is given to the wait pointer just when the member
        // table names no delete text and so no wait box is open.
        WaitPointer wait(member_.deleteStringId != 0 ? nullptr : this);
        if (!rows_->lockCurrentRecord()) {
            reportLockedRow(plan, *rows_);
        } else {
            // Taken before the delete, because the server may stand on another row afterwards,
            // while the plan window and the unlock need the number of the deleted one.
            const uint32_t rec = rows_->recNo();
            browse::QbBrowser* g = browser();
            // Only a row that went counts as dropped; a failed delete has shown its error.
            const bool gone = g && g->grid() ? g->grid()->deleteRecord() : rows_->deleteRecord();
            // A plan window of type PosEdit is told which table and record went, and only if the
            // delete succeeded.
            if (auto* w = dynamic_cast<PosEdit*>(plan); w && gone)
                w->planRowDropped(dbserver::tableSym(*rows_).name(), rec);
            rows_->unlock(rec);
            if (g) g->refresh();
        }
    }
    focusGrid();
}

// The method is found by its registered name; a page that does not define it ignores the
// drop-down.
void PosPage3Form::openCellChoice(const PosGridCellEditor& editor, PosPageCombo&) {
    sendIfDefined(Symbol(editor.pageMethod));
}

// Acts at two stages of an edit, before the editor is created and after its value was put, and
// lets the others pass. It answers true in each case.
bool PosPage3Form::cellEdit(grid::GridEditEvent& event) {
    if (!rows_ || !event.column) return true;
    const Symbol field = event.column->fieldSym();
    if (event.editMode == grid::kEditBeforeCreate) {
        for (const PosGridCellEditor& e : member_.cellEditors)
            if (field == Symbol(e.field)) {
                // The editor gets a weak reference to the page and its own copy of the entry, so a
                // drop-down opened after the page is gone does nothing.
                std::weak_ptr<core::Object> self = weak_from_this();
                event.control = new PosPageCombo(
                    event.editorParent, e,
                    [self, e](PosPageCombo& combo) {
                        if (auto page = std::dynamic_pointer_cast<PosPage3Form>(self.lock()))
                            page->openCellChoice(e, combo);
                    },
                    rows_);
            }
        return true;
    }
    if (event.editMode != grid::kEditAfterPut) return true;
    // A changed position shows the numbering wait box while the row is committed; other fields are
    // committed without one.
    const bool position = field == Symbol("POSNR");
    bool committed = false;
    {
        std::unique_ptr<PageWaitBox> box;
        if (position)
            box = std::make_unique<PageWaitBox>(planWindow(),
                                                core::resString(1178, "Nummerierung") + " " +
                                                    core::resString(1192, "Position(en)"));
        committed = commitLockedRow(planWindow(), *rows_);
    }
    // The exclusive or flips the flag instead of setting it, so the result depends on the state in
    // which the grid delivers it.
    if (committed) event.editFlags ^= grid::kEditFlagCommitted;
    // A skip of 0 stays on the same record; it is made only after a position change, once the wait
    // box has closed.
    if (position) rows_->skip(0);
    return true;
}

// A page whose member table lists no text fields opens nothing, yet the double click still counts
// as handled.
bool PosPage3Form::cellDoubleClickByName(const Value&) {
    if (!member_.textFields.empty()) editRowText(*this, member_.textFields, member_.rowDialog);
    return true;
}

void PosPage3Form::cellDoubleClick(const grid::GridCellEvent&) {
    cellDoubleClickByName();
}

bool PosPage3Form::close() {
    // close() can be called more than once; the flag lets the settings be saved and the server
    // closed a single time, while the base class is called each time.
    if (!closed_) {
        closed_ = true;
        if (browse::QbBrowser* g = browser()) {
            // Saved while the grid still has its columns and rows, before the owner is cleared and
            // the row server closed.
            if (auto ini = files::userIniFile()) g->saveSettings(*ini, settingsSection());
            if (g->grid()) g->grid()->setOwner(nullptr);
        }
        // The row server is closed here only if the member table says that it is the page's to
        // close.
        if (rows_ && member_.closesRowServer && rows_->used()) rows_->close();
    }
    return ui::GeneralDataWindow::close();
}

}  // namespace kb::plan
