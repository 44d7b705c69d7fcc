/*
 * Lets the user pick a record of a table from a grid or a plain list view, with a quick search by
 * typing and a text filter. DbChoice holds that behaviour and its state (server, view, search
 * text, filter) and works on a window it is given; DbChoiceDialog is such a window and passes its
 * buttons, keys and resizes on to it. build has to run first: it creates the view, gets the
 * server, adds the columns and sets the start record. OK and Abbrechen both drop the filter and
 * save the grid's settings, but just OK notes the selected record number. cleanup then lets go of
 * the server and closes it if it was created here.
 */
#include "browse/DbChoiceDialog.h"

#include <algorithm>

#include <QTableView>

#include "browse/QbBrowser.h"
#include "data/FilterBlock.h"
#include "data/GeneralDbServer.h"
#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/FieldSpec.h"
#include "platform/dbserver/HyperLabel.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ItemViews.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {

// The list view of the variant without the grid: its keys go to the window (its double clicks
// reach the window's LISTVIEWMOUSEBUTTONDOUBLECLICK through the list view itself).
class DbChoiceListView : public gui::ListView {
  public:
    using gui::ListView::ListView;
    // The window hears of the key first, and the list view still handles it afterwards, so arrow
    // keys and the like keep working. A window without the method is simply not called.
    bool keyDown(gui::KeyEvent& e) override {
        if (gui::Window* w = owner())
            w->sendIfDefined("LISTVIEWKEYDOWN", {Value(e.vk), Value(e.text)});
        return gui::ListView::keyDown(e);
    }
};

constexpr int kOk = 100, kFilter = 101, kCancel = 102, kGrid = 777;

// Accepts a code block or an object that answers EVAL; a null object is turned down.
bool isBlockOrEval(const Value& v) {
    return v.isBlock() || (v.isObject() && v.asObject() && v.asObject()->respondsTo("EVAL"));
}

// Expects a value that isBlockOrEval has accepted: whatever is not a block is treated as an object
// here.
Value evalBlock(const Value& block, const Value& arg) {
    if (block.isBlock()) return block.asBlock()->eval(core::Args(&arg, 1));
    return block.asObject()->send("EVAL", {arg});
}

// The per-user INI: the application's OAPPINI when it has one, else the global INIFILE.
files::IniFileSpec* settingsIni() {
    // A global that holds no INI object is passed over, so a wrong value in the first name still
    // lets the second one count.
    for (const char* name : {"OAPPINI", "INIFILE"}) {
        const Value v = core::getGlobal(Symbol(name));
        if (v.isObject())
            if (auto* ini = dynamic_cast<files::IniFileSpec*>(v.asObject().get())) return ini;
    }
    return nullptr;
}

// Prefers the caption of the field's hyper label and falls back to the field name; a field the
// server does not know gives an empty text.
std::string captionOf(dbserver::DbServer& s, const Value& field) {
    auto spec = s.fieldSpec(field);
    if (spec && spec->hyperLabel()) return spec->hyperLabel()->caption();
    const int pos = s.fieldPos(field);
    return pos > 0 ? s.fieldName(pos) : std::string();
}

// The field spec decides the type when there is one, else the field's own info. The callers test
// for 'M', the memo type.
char typeOf(dbserver::DbServer& s, const Value& field) {
    auto spec = s.fieldSpec(field);
    return spec ? spec->type() : s.fieldInfo(field).type;
}

// Tells a plain field (name or number) from the array form, which carries caption, width and
// alignment as well.
bool isFieldRef(const Value& v) {
    return v.isSymbol() || v.isString() || v.isNumber();
}

}  // namespace

// Starts at 1 because argument 0 is the owner window, which windowArg reads.
DbChoiceArgs DbChoiceArgs::from(core::Args args) {
    return {core::argAt(args, 1), core::argAt(args, 2), core::argAt(args, 3), core::argAt(args, 4),
            core::argAt(args, 5)};
}

// ---------------------------------------------------------------------------------------------
DbChoice::DbChoice(gui::Window& window, ui::WindowConventions& keys, Variant variant)
    : window_(window), keys_(keys), variant_(variant) {}

DbChoice::~DbChoice() = default;

// The static cast holds because buildGrid sets ownGrid_ together with a QbBrowser. At most one of
// grid() and listView() gives a view, so callers tell the two variants apart by testing for null.
QbBrowser* DbChoice::grid() const {
    return ownGrid_ ? static_cast<QbBrowser*>(grid_.get()) : nullptr;
}

gui::ListView* DbChoice::listView() const {
    return ownGrid_ ? nullptr : dynamic_cast<gui::ListView*>(grid_.get());
}

gui::Control* DbChoice::gridControl() const {
    return grid_.get();
}

gui::PushButton* DbChoice::filterButtonControl() const {
    return window_.controlAs<gui::PushButton>(kFilter);
}

void DbChoice::build(const DbChoiceArgs& a, bool useGrid, gui::Dimension firstGridSize) {
    // The view comes before the table, so the window has its control even when the table does not
    // open.
    buildGrid(useGrid, firstGridSize);
    if (a.server.isSymbol()) {
        auto& registry = core::ClassRegistry::instance();
        // The symbol names a server class. One that is not registered leaves server_ null, and the
        // list stays empty.
        if (registry.has(a.server.asSymbol()))
            server_ =
                std::dynamic_pointer_cast<dbserver::DbServer>(registry.create(a.server.asSymbol()));
        // Marks the server as this object's own, so that cleanup closes it; a server handed in by
        // the caller is left open.
        serverOpenedHere_ = server_ != nullptr;
        if (auto* g = dynamic_cast<data::GeneralDbServer*>(server_.get())) g->setAutoClose(false);
        // The order applies just to a server created here. One that was handed in keeps the order
        // it has, unless orderAfter changes it in startPosition.
        if (server_ && a.order.isString() && !a.order.asString().empty())
            server_->setOrder(a.order);
    } else if (a.server.isObject()) {
        server_ = std::dynamic_pointer_cast<dbserver::DbServer>(a.server.asObject());
    }
    if (!server_ || !server_->used()) {
        // A table that did not open has given its message; the dialog shows an empty list.
        if (grid_) grid_->show();
        return;
    }
    // Needs the open server, because without a field list every field of the table is taken.
    normaliseFields(a.fields);
    if (ownGrid_) {
        addGridColumns();
    } else {
        fillListView();
    }
    startPosition(a);
    // Kept as the record to return to when seekActual finds nothing; 0 stands for an empty table.
    initRec_ = server_->eof() ? 0 : server_->recNo();
    showCurrent();
}

void DbChoice::buildGrid(bool useGrid, gui::Dimension size) {
    // The wish for a grid is met just when the QBBROWSER control is registered; otherwise the list
    // view steps in, and ownGrid_ records which of the two was built.
    if (useGrid && gui::ControlFactory::instance().has(Symbol("QBBROWSER"))) {
        auto g = std::make_shared<QbBrowser>(&window_, kGrid);
        g->setStyle(gui::WS_TABSTOP);
        grid_ = g;
        ownGrid_ = true;
    } else {
        auto lv = std::make_shared<DbChoiceListView>(&window_, kGrid);
        lv->setStyle(gui::WS_TABSTOP);
        grid_ = lv;
        ownGrid_ = false;
    }
    window_.addControl(grid_);
    // The double click of the list view confirms only on a control of this name.
    grid_->setName(Symbol("GRID"));
    grid_->setOrigin({5, 5});
    grid_->setSize(size);
}

// Turns each accepted form into one array: the string "NAME" becomes a single symbol, an array is
// taken over with its nested elements, and anything else, nil included, stands for all fields in
// table order. The filter later searches this same array.
void DbChoice::normaliseFields(const Value& fields) {
    fields_.clear();
    if (fields.isString())
        fields_.push_back(Value(Symbol(fields.asString())));
    else if (fields.isSymbol())
        fields_.push_back(fields);
    else if (fields.isArray())
        fields_ = *fields.asArray();
    else
        for (int i = 1; i <= server_->fCount(); ++i) fields_.push_back(Value(server_->fieldSym(i)));
}

void DbChoice::addGridColumns() {
    QbBrowser* g = grid();
    g->use(server_, std::vector<Value>{});
    bool autoChosen = false;
    // Width and alignment of an array element stay for the next one that gives none.
    int width = 0;
    int align = grid::kAlignDefault;
    for (const Value& e : fields_) {
        if (isFieldRef(e)) {
            // A field the table does not have is skipped without a message.
            if (server_->fieldPos(e) == 0) continue;
            g->addSimpleColumn(e, captionOf(*server_, e));
            if (variant_.memoAutoWidth && !autoChosen && typeOf(*server_, e) == 'M') {
                // The column was just added, so the count is its own number: a memo field that
                // comes third gives 3. The first memo field wins, and one given in array form does
                // not count.
                autoWidth_ = Value(static_cast<int64_t>(g->grid()->columnCount()));
                autoChosen = true;
            }
        } else if (e.isArray()) {
            // An element reads as field, caption, width, alignment, with everything after the
            // field optional. After {A, "a", 20} an element {B, "b"} also gets width 20.
            const core::Array& el = *e.asArray();
            if (el.empty()) continue;
            if (el.size() >= 3 && el[2].isNumber()) width = static_cast<int>(el[2].asNumber());
            if (el.size() >= 4 && el[3].isNumber()) align = static_cast<int>(el[3].asNumber());
            const std::string caption = el.size() >= 2 && el[1].isString() ? el[1].asString() : "";
            // Widths below 1 are all handed on as 0.
            const int w = width >= 1 ? width : 0;
            // A name that is no field may still be a method of the server, whose result then fills
            // the column; a name that is neither adds no column.
            if (server_->fieldPos(el[0]) > 0)
                g->addSimpleColumn(el[0], caption, grid::ColumnKind::Field, w, align);
            else if (el[0].isSymbol() && server_->respondsTo(el[0].asSymbol()))
                g->addSimpleColumn(el[0], caption, grid::ColumnKind::Access, w, align);
        }
    }
    g->show();
    // Sizing by content is left out when a memo column will take the spare width, or when the list
    // opens with an array element, which can bring its own width.
    if (variant_.autoSizeColumns && !autoChosen && !fields_.empty() && !fields_.front().isArray())
        g->autoSize();
}

void DbChoice::fillListView() {
    gui::ListView* lv = listView();
    for (const Value& e : fields_) {
        // Elements in array form are ignored here, as are unknown fields; this view takes plain
        // field references alone.
        if (!isFieldRef(e) || server_->fieldPos(e) == 0) continue;
        // Going through the position turns a number, string or symbol into the field's symbol,
        // which the row loop below uses as the column name.
        const Symbol sym = server_->fieldSym(server_->fieldPos(e));
        gui::ListViewColumn c;
        c.name = sym;
        c.caption = captionOf(*server_, e);
        auto info = server_->fieldInfo(e);
        // A memo column starts at 0 characters and gets the variant's fixed width right after it
        // is added; other columns are at least one character wide.
        c.widthChars = typeOf(*server_, e) == 'M' ? 0 : std::max(1, info.length);
        lv->addColumn(c);
        if (typeOf(*server_, e) == 'M')
            lv->setColumnWidth(lv->columnCount(), variant_.listViewMemoWidth);
    }
    // The list view holds the rows themselves: one item per record in the current order, the
    // record number as each row's value.
    const uint32_t rec = server_->recNo();
    // Anything bound to the server would otherwise follow it through the whole table. The record
    // is put back before notification resumes, so the walk stays unseen.
    server_->suspendNotification();
    for (server_->goTop(); !server_->eof(); server_->skip()) {
        std::vector<std::pair<std::string, Value>> cells;
        for (int c = 1; c <= lv->columnCount(); ++c) {
            const Symbol f = lv->columnName(c);
            // Just the first cell carries the record number; syncListView finds a row by that
            // value.
            cells.emplace_back(core::rTrim(server_->fieldGetFormatted(Value(f))),
                               c == 1 ? Value(static_cast<int64_t>(server_->recNo())) : Value());
        }
        lv->addItem(cells);
    }
    server_->goTo(rec);
    server_->resetNotification();
    lv->show();
}

void DbChoice::showCurrent() {
    // The grid reads its rows around the current record at once: a fill left for later would
    // let the view's first current row move the server back to a row it read before.
    if (QbBrowser* g = grid(); g && g->grid() && server_ && server_->used()) g->grid()->refresh();
    syncListView();
}

// Selects the row of the server's current record by comparing record numbers with the first
// column's values, row by row. In the grid variant it returns at once, and when no row matches,
// the selection stays as it was.
void DbChoice::syncListView() {
    gui::ListView* lv = listView();
    if (!lv || !server_ || !server_->used() || lv->columnCount() == 0) return;
    // At the end of the table the number is 0, which no row carries, since record numbers begin at
    // 1.
    const Value rec(static_cast<int64_t>(server_->eof() ? 0 : server_->recNo()));
    const Symbol first = lv->columnName(1);
    for (int i = 1; i <= lv->itemCount(); ++i)
        if (auto eq = core::valuesExactlyEqual(lv->getValue(i, first), rec); eq && *eq) {
            // The old selection goes first, so that one row is left selected.
            for (int j : lv->selectedItems()) lv->selectItem(j, false);
            lv->selectItem(i);
            lv->ensureVisible(i);
            return;
        }
}

// Picks the first record shown. The seek runs in the order active at the start, and orderAfter may
// then switch to the order the list is shown in.
void DbChoice::startPosition(const DbChoiceArgs& a) {
    bool wentTop = true;
    if (a.seek.isNil()) {
        server_->goTop();
    } else if (server_->seek(a.seek, true) && !server_->eof()) {
        wentTop = false;
    } else {
        server_->goTop();
    }
    if (a.orderAfter.isString() && !core::allTrim(a.orderAfter.asString()).empty()) {
        const uint32_t rec = server_->eof() ? 0 : server_->recNo();
        server_->setOrder(a.orderAfter);
        // A record that was found stays current in the new order: with record 57 found by number
        // and a switch to an order by name, the list still opens on 57. Without a hit the top is
        // taken again, because the first record of the new order may be another one.
        if (rec != 0 && !wentTop)
            server_->goTo(rec);
        else
            server_->goTop();
    }
}

// --- properties --------------------------------------------------------------------------------

void DbChoice::setCaption(const std::string& text) {
    // The text is kept apart from the window's caption, so that the quick search can add its
    // letters and take them away again.
    baseCaption_ = text;
    // The qualified call goes straight to gui::Window and passes by any override in the window's
    // own class.
    window_.gui::Window::setCaption(text);
}

Value DbChoice::setWindowName(const Value& v) {
    // The name is the key under which the grid's settings are saved and restored; a value that is
    // no string leaves it unchanged.
    if (v.isString()) windowName_ = v.asString();
    return v;
}

Value DbChoice::setSearchBlock(const Value& v) {
    // A value that cannot be evaluated is ignored, so recordSeek needs no test beyond nil. It also
    // means that passing nil does not remove a block.
    if (isBlockOrEval(v)) searchBlock_ = v;
    return v;
}

Value DbChoice::setFilterFields(const Value& v) {
    filterFields_ = v;
    return v;
}

Value DbChoice::setAutoWidthColumn(const Value& v) {
    // Takes a column number or a name. The width is worked out at once if the grid exists, and
    // again with each layout.
    autoWidth_ = v;
    spreadAutoWidthColumn();
    return v;
}

// The auto-width column takes what the other columns leave of the grid's width (at least the
// width of its own contents).
void DbChoice::spreadAutoWidthColumn() {
    QbBrowser* g = grid();
    if (!g || !g->grid() || autoWidth_.isNil()) return;
    grid::Grid& gr = *g->grid();
    grid::GridColumnPtr col;
    if (autoWidth_.isNumber())
        col = gr.getColumn(static_cast<int>(autoWidth_.asNumber()));
    else if (autoWidth_.isSymbol() || autoWidth_.isString())
        col = gr.getColumn(
            Symbol(autoWidth_.isSymbol() ? autoWidth_.asSymbol().name() : autoWidth_.asString()));
    if (!col) return;
    int others = 0;
    int self = 0;
    // Adds up the other columns and finds the number of this one, which calculateWidth needs when
    // the column was given by name.
    for (int i = 1; i <= gr.columnCount(); ++i) {
        if (gr.getColumn(i) == col)
            self = i;
        else
            others += gr.getColumn(i)->width();
    }
    if (self == 0) return;
    // The viewport is the part that shows cells; without a view the width of the whole grid has to
    // do.
    const int viewport = gr.view() ? gr.view()->viewport()->width() : gr.width();
    const int spare = viewport - others;
    const int least = gr.calculateWidth(self);
    // With a viewport of 600 and 420 taken by the others, 180 is spare. If the contents need 200
    // the column gets 200 and the grid is wider than its view; if they need 100 it gets 180.
    col->setWidth(std::max(spare, least));
    gr.recalculate();
}

// --- quick search ------------------------------------------------------------------------------

bool DbChoice::browserKeyDown(int vk, const std::string& text, bool alt) {
    // Bound keys (F12, F3 and the base's keys) neither extend nor clear the text.
    if (vk != 0 && keys_.hasKey(vk)) return true;
    // With Alt held the search text stays as it is, and just the caption is set again.
    if (!alt) {
        // A key without text, such as an arrow key, gives 0 and ends the search below. The cast to
        // unsigned keeps the bytes of UTF-8 letters above 127 instead of negative, so they count
        // as typed text.
        const int c =
            vk == gui::VK_BACK ? 8 : (text.empty() ? 0 : static_cast<unsigned char>(text[0]));
        if (c == 8) {
            if (!quickText_.empty()) {
                size_t cut = quickText_.size() - 1;
                // Steps back over UTF-8 continuation bytes so that a whole character goes. "Mü" is
                // 4D C3 BC: the cut starts at BC, moves to C3 and leaves "M".
                while (cut > 0 && (static_cast<unsigned char>(quickText_[cut]) & 0xC0) == 0x80)
                    --cut;
                quickText_.erase(cut);
                // Once the last character is gone, recordSeek returns at once and the record stays
                // where it is.
                recordSeek();
            } else {
                core::msgBeep();
            }
        } else if (c >= 32) {
            // The letter stays in the text even when nothing matches; the beep tells the user, and
            // backspace takes it off.
            quickText_ += text;
            recordSeek();
        } else {
            quickText_.clear();
        }
    }
    showQuickSearchCaption();
    return true;
}

void DbChoice::showQuickSearchCaption() {
    // With "mei" typed, the caption reads "Auswählen [MEI]"; the capitals are for display, and
    // quickText_ keeps the letters as typed.
    window_.gui::Window::setCaption(quickText_.empty()
                                        ? baseCaption_
                                        : baseCaption_ + " [" + core::upperAnsi(quickText_) + "]");
}

// Seeks the typed text and shows the record. Views bound to the server hear nothing until the
// outcome is settled, then get a single record change.
void DbChoice::recordSeek() {
    if (!server_ || !server_->used() || quickText_.empty()) return;
    server_->suspendNotification();
    const uint32_t rec = server_->recNo();
    const std::string trimmed = core::allTrim(quickText_);
    // Without a search block the key is the trimmed text in capitals; a block gets the trimmed
    // text as typed and makes the key itself.
    const Value key = searchBlock_.isNil() ? Value(core::upperAnsi(trimmed))
                                           : evalBlock(searchBlock_, Value(trimmed));
    if (!server_->seek(key, true) || server_->eof()) {
        core::msgBeep();
        // A miss goes back to the record the search began on, so the list does not jump to the end
        // of the table.
        server_->goTo(rec);
    }
    server_->resetNotification();
    server_->notify(dbserver::BindableServer::kRecordChange);
    showCurrent();
}

void DbChoice::listViewKeyDown(int vk, const std::string& text) {
    const char c = text.size() == 1 ? text[0] : '\0';
    // The list view's search takes single ASCII letters and digits. Any other key, backspace
    // included, clears the text, unlike in the grid, where backspace takes off one character.
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (letterOrDigit && server_ && server_->used()) {
        quickText_ += c;
        server_->seek(Value(quickText_), true);
        syncListView();
        return;
    }
    (void)vk;
    quickText_.clear();
}

// Seeks a value for a caller, if asked in another order, and comes back to the order that was
// active before. The result says whether a record was found.
bool DbChoice::seekActual(const Value& value, const Value& order, const Value& block) {
    if (!server_ || !server_->used()) return false;
    server_->suspendNotification();
    const Value cur = server_->orderInfo(5);
    const std::string curName = cur.isString() ? core::allTrim(cur.asString()) : std::string();
    // Filled just when the order really changes. An optional is needed because the previous
    // order's name may itself be empty, and that must still be restored.
    std::optional<std::string> noted;
    if (order.isString() && !core::allTrim(order.asString()).empty() &&
        core::upperTrim(order.asString()) != core::upperAnsi(curName)) {
        noted = curName;
        server_->setOrder(order);
    }
    const bool found = isBlockOrEval(block) ? server_->seek(evalBlock(block, value), false)
                                            : server_->seek(value, false);
    const bool hit = found && !server_->eof();
    if (hit) {
        // The record number is taken before the order goes back, and goTo then finds the same
        // record again in the old order.
        const uint32_t rec = server_->recNo();
        if (noted) {
            server_->setOrder(Value(*noted));
            server_->goTo(rec);
        }
        server_->resetNotification();
        // The order went away and back while the views were not told: they read the rows
        // again (a record change alone would leave the grid on its old row).
        server_->notify(noted ? dbserver::BindableServer::kFileChange
                              : dbserver::BindableServer::kRecordChange);
    } else {
        if (noted) server_->setOrder(Value(*noted));
        // A miss must not leave the list at the end of the table: back to the record the
        // start position chose, without telling the views (they still show it).
        if (initRec_ != 0)
            server_->goTo(initRec_);
        else
            server_->goTop();
        server_->resetNotification();
    }
    showCurrent();
    return hit;
}

// --- OK, Abbrechen, filter -------------------------------------------------------------------

void DbChoice::takeSelection() {
    // Comes before the record is read: it keeps the current record but may let go of a server that
    // was closed meanwhile, hence the null test that follows. A selected_ of 0 means no record.
    clearFilter();
    selected_ = !server_ || !server_->used() || server_->eof() ? 0 : server_->recNo();
    saveSettings();
}

// Leaves selected_ alone, so whatever it held before stays; the column settings are saved all the
// same.
void DbChoice::cancel() {
    clearFilter();
    saveSettings();
}

// Without the FILTERBLOCK class the button is left as it is and the caller gets false.
bool DbChoice::enableFilter() {
    if (!core::ClassRegistry::instance().has(Symbol("FILTERBLOCK"))) return false;
    if (gui::PushButton* b = filterButtonControl()) b->enable();
    return true;
}

void DbChoice::disableFilter() {
    // An active filter goes first, since the disabled button could no longer remove it.
    if (filter_) clearFilter();
    if (gui::PushButton* b = filterButtonControl()) b->disable();
}

// Asks for the filter text and applies it. The answer is true when a new filter was set, false
// when the input dialog was cancelled or could not be created, and nil when the filter was removed
// or the text did not change.
Value DbChoice::filterButton() {
    const std::string offered =
        variant_.trimFilterPrompt ? core::allTrim(filterText_) : filterText_;
    const Value args[] = {
        window_.weak_from_this().lock() ? Value(window_.weak_from_this().lock()) : Value(),
        Value(core::resString(5517, "Bitte Such-Wert eingeben:")), Value(offered),
        Value(std::string("@! "))};
    core::ObjectPtr dlg =
        core::ClassRegistry::instance().create(Symbol("INPUTDIALOG"), core::Args(args, 4));
    if (!dlg) return Value(false);
    assignCaption(*dlg, core::resString(5518, "Filter setzen"));
    const Value result = dlg->send("SHOW", {Value(gui::SHOW_CENTERED)});
    // Just the result 1 confirms the input; anything else leaves the present filter in force.
    if (!(result.isNumber() && result.asNumber() == 1)) return Value(false);
    // Stored trimmed and in capitals, so entering the same text in another case counts as
    // unchanged below.
    const std::string text = core::upperTrim(dlg->send("INPUT").toText());
    if (text.empty() && filter_) {
        clearFilter();
        if (server_) server_->notify(dbserver::BindableServer::kFileChange);
        return Value();
    }
    if (text == filterText_) return Value();
    // The old filter has to go before the new text is stored, because clearFilter empties
    // filterText_ as well.
    if (filter_) clearFilter();
    if (!text.empty() && server_ && server_->used()) {
        window_.setPointer(gui::POINTER_HOURGLASS);
        if (gui::PushButton* b = filterButtonControl())
            b->setCaption(core::resString(5516, "&Filter") + ":" + gui::literalCaption(text));
        filterText_ = text;
        // The record filter over the fields of the list (the driver-expression form of other
        // drivers does not apply: the program's only driver is DBFCDX).
        filter_ = std::make_shared<data::FilterBlock>(*server_, Value(core::lowerAnsi(filterText_)),
                                                      Value(false), Value::array(fields_));
        server_->setFilter(Value(filter_), "RecValue='" + filterText_ + "'");
        // The list shows the records that pass: a current record that does not gives way to
        // the first one that does (the end of the table when none passes).
        if (!server_->eof() && !filter_->eval()) server_->goTop();
        server_->notify(dbserver::BindableServer::kFileChange);
        window_.setPointer(gui::POINTER_ARROW);
        return Value(true);
    }
    return Value();
}

// Removes the filter and puts the button's caption back, keeping the current record where it can.
// It may run with no filter set or with no server.
void DbChoice::clearFilter() {
    // A server closed elsewhere is let go here, so the calls below do not reach a closed table.
    if (server_ && !server_->used()) server_.reset();
    const uint32_t rec = server_ && !server_->eof() ? server_->recNo() : 0;
    filterText_.clear();
    // A filter that was already on the server is cleared too, not just one set by filterButton.
    if (server_ && (filter_ || !server_->filterValue().isNil())) server_->clearFilter();
    if (filter_) {
        // By now the server no longer refers to the filter block, so it can be taken down.
        filter_->cleanup();
        filter_.reset();
    }
    if (gui::PushButton* b = filterButtonControl()) b->setCaption(core::resString(5516, "&Filter"));
    if (server_) {
        server_->notify(dbserver::BindableServer::kFileChange);
        // Clearing and notifying may have moved the server; this returns to the record noted at
        // the start.
        if (rec != 0 && server_->recNo() != rec) server_->goTo(rec);
    }
}

// --- layout and settings ------------------------------------------------------------------------

void DbChoice::layout(gui::Dimension area) {
    gui::Control* ok = window_.control(kOk);
    if (!ok) return;
    const int bw = ok->size().width;
    const int bh = ok->size().height;
    const int w = area.width;
    const int h = area.height;
    if (grid_) {
        // The 15 is three gaps of 5: left of the view, between view and buttons, and at the right
        // edge. In 600 by 400 with buttons 90 by 25 the view becomes 495 by 390.
        grid_->setSize({w - bw - 15, h - 10});
        grid_->setOrigin({5, 5});
    }
    // Origins count from the bottom: a top edge t below the top is an origin of h - t - height.
    auto place = [&](int id, int top) {
        if (gui::Control* c = window_.control(id))
            c->setOrigin({w - bw - 5, h - top - c->size().height});
    };
    // With those sizes the tops are 5, 35 and 65, which gives origins of 370, 340 and 310 at x =
    // 505.
    place(kOk, 5);
    place(kFilter, bh + 10);
    place(kCancel, 2 * bh + 15);
    // The auto-width column depends on the view's new width, so it comes last.
    spreadAutoWidthColumn();
}

// Setting sizes can report a resize again; while the guard is held, such a nested call returns at
// once. Without an area the window's present canvas is used.
void DbChoice::layoutGuarded(bool& guard, std::optional<gui::Dimension> area) {
    if (guard) return;
    ui::ResizeGuard hold(guard);
    layout(area ? *area : window_.canvasArea().extent);
}

// Before the OK button has a width, layout would reckon with 0 and give the view the buttons'
// space.
bool DbChoice::buttonsPlaced() const {
    gui::Control* ok = window_.control(kOk);
    return ok && ok->size().width > 0;
}

bool DbChoice::onRecord() const {
    return server_ && server_->used() && !server_->eof();
}

// Spreads the window over the owner's canvas, 10 in from its edges, when the owner is a
// DATAWINDOW. For a canvas of 800 by 600 a window 400 wide becomes 780 by 580; one already 900
// wide keeps its width, but the height still becomes 580.
bool DbChoice::coverOwnerCanvas(gui::Window* owner) {
    if (!owner || !owner->isInstanceOf("DATAWINDOW")) return false;
    const gui::Dimension oc = owner->canvasArea().extent;
    const gui::Dimension mine = window_.size();
    const int w = mine.width < oc.width - 20 ? oc.width - 20 : mine.width;
    const int h = oc.height - 20;
    if (w <= 0 || h <= 0) return false;
    window_.setSize({w, h});
    window_.setOrigin({10, 10});
    return true;
}

// The first name given becomes the window's own if it has none. Otherwise a name passed here
// serves this one restore, and saveSettings goes on writing under windowName_.
void DbChoice::restoreSettings(const Value& name) {
    std::string use = windowName_;
    if (name.isString()) {
        if (windowName_.empty())
            windowName_ = use = name.asString();
        else
            use = name.asString();
    }
    if (use.empty() || !grid()) return;
    if (files::IniFileSpec* ini = settingsIni()) grid()->restoreSettings(*ini, use);
}

void DbChoice::saveSettings() {
    // Without a name there is no key to save under, and the list view variant keeps no settings.
    if (windowName_.empty() || !grid()) return;
    if (files::IniFileSpec* ini = settingsIni()) grid()->saveSettings(*ini, windowName_);
}

// Notes size and position while the window still has them; endDialog calls this before the base
// ends the dialog.
void DbChoice::recordEnd() {
    end_.extent = window_.size();
    end_.origin = window_.origin();
}

void DbChoice::cleanup() {
    // Has to come while server_ is still set, since the filter is taken off the server itself.
    clearFilter();
    if (server_) {
        if (serverOpenedHere_ && server_->used()) server_->close();
        server_.reset();
    }
    fields_.clear();
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(DbChoiceDialogForm, "_DBCHOICEDIALOG", ui::GeneralDialogWindow)

DbChoiceDialogForm::DbChoiceDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_DBCHOICEDIALOG"), true) {}

void DbChoiceDialogForm::postInit() {
    if (gui::Control* b = control(kFilter)) {
        b->setCaption(core::resString(5516, "&Filter"));
        b->setHyperLabel({Symbol("FILTERBUTTON"), b->caption(), "", ""});
    }
    setCaption("");
    escKeyClose(Value(true));
    setHyperLabel({Symbol("_DBCHOICEDIALOG"), "", "", ""});
    ui::GeneralDialogWindow::postInit();
}

// ---------------------------------------------------------------------------------------------
namespace {
gui::Window* windowArg(core::Args args) {
    const Value& v = core::argAt(args, 0);
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}
}  // namespace

KB_DEFINE_CLASS_NAMED(
    DbChoiceDialog, "DBCHOICEDIALOG", DbChoiceDialogForm, KB_DBCHOICE_METHODS(DbChoiceDialog),
    KB_METHOD(DbChoiceDialog, cleanup),
    KB_METHOD_FN(DbChoiceDialog, "SHOW",
                 [](DbChoiceDialog& d, const Value& state) {
                     d.show(state.isNumber() ? static_cast<int>(state.asNumber())
                                             : gui::SHOW_NORMAL);
                     return d.result();
                 }),
    KB_METHOD_FN(DbChoiceDialog, "RESULT", [](DbChoiceDialog& d) { return d.result(); }),
    KB_METHOD_FN(DbChoiceDialog, "ENDDIALOG",
                 [](DbChoiceDialog& d, const Value& n) {
                     // A result that is not a number ends the dialog with 0, distinct from the 1
                     // of OK and the 2 of Abbrechen.
                     d.endDialog(n.isNumber() ? static_cast<int>(n.asNumber()) : 0);
                 }),
    KB_METHOD_FN(DbChoiceDialog, "FILTERFIELDS",
                 [](DbChoiceDialog& d, const Value& v) { return d.choice().setFilterFields(v); }),
    KB_METHOD_FN(DbChoiceDialog, "AUTOWIDTHCOLUMN", [](DbChoiceDialog& d, const Value& v) {
        return d.choice().setAutoWidthColumn(v);
    }))

DbChoiceDialog::DbChoiceDialog(core::Args args)
    : DbChoiceDialog(windowArg(args), DbChoiceArgs::from(args)) {}

// The arguments are kept in args_ because the table is opened later, in completeCreation. The base
// class is complete when choice_ is set up, so conventions() can be called here.
DbChoiceDialog::DbChoiceDialog(gui::Window* owner, const DbChoiceArgs& a)
    : DbChoiceDialogForm(owner), args_(a), choice_(*this, conventions(), DbChoice::Variant{}) {}

void DbChoiceDialog::completeCreation() {
    DbChoiceDialogForm::completeCreation();
    gui::Control* ok = control(kOk);
    const gui::Dimension canvas = canvasArea().extent;
    const int bw = ok ? ok->size().width : 0;
    // The first size follows the same sums as DbChoice::layout, so the view starts with room for
    // the buttons.
    choice_.build(args_, true, {canvas.width - bw - 15, canvas.height - 10});
    // The layout pass and the filter button belong to the grid variant; with the list view neither
    // is set up here.
    if (QbBrowser* g = choice_.grid()) {
        g->grid()->setOwner(this);
        resizeWindow(canvas);
        choice_.enableFilter();
    }
    auto bind = [this](void (DbChoiceDialog::*m)()) {
        // The block holds a plain this pointer, so it must not be run after the dialog is gone.
        return ui::makeBlock([this, m](core::Args) {
            (this->*m)();
            return Value();
        });
    };
    // Keys bound here are also the ones that browserKeyDown leaves out of the quick search.
    conventions().setKey(gui::VK_F12, bind(&DbChoiceDialog::okButton));
    if (gui::Control* g = choice_.gridControl()) g->setFocus();
    setMinSize(gui::Dimension{200, 200});
    // Goes through choice_, so that the text becomes the base caption to which the quick search
    // adds its letters.
    choice_.setCaption(core::resString(5426, "Auswählen"));
    choice_.coverOwnerCanvas(owner());
    conventions().setKey(gui::VK_F3, ui::makeBlock([this](core::Args) {
                             filterButton();
                             return Value();
                         }));
}

void DbChoiceDialog::okButton() {
    // The record is noted before the dialog ends, so a caller that gets 1 can rely on the
    // selection being set.
    choice_.takeSelection();
    endDialog(1);
}

void DbChoiceDialog::cancelButton() {
    choice_.cancel();
    endDialog(2);
}

void DbChoiceDialog::endDialog(int result) {
    // Set before the base ends the dialog, so a queryClose that follows does not run cancelButton
    // and end it a second time with 2.
    ended_ = true;
    choice_.recordEnd();
    DbChoiceDialogForm::endDialog(result);
}

bool DbChoiceDialog::queryClose() {
    // The close box ends the dialog as Abbrechen does.
    if (!ended_) cancelButton();
    return true;
}

bool DbChoiceDialog::cellDoubleClickRecord() {
    // A double click with no current record, as in an empty list, does nothing.
    if (choice_.onRecord()) okButton();
    return true;
}

void DbChoiceDialog::cellDoubleClick(const grid::GridCellEvent&) {
    cellDoubleClickRecord();
}

void DbChoiceDialog::resized(gui::ResizeEvent& e) {
    DbChoiceDialogForm::resized(e);
    // Resizes that arrive before the buttons have their size are left to the base class alone.
    if (choice_.buttonsPlaced()) resizeWindow(e.newSize);
}

void DbChoiceDialog::resizeWindow(std::optional<gui::Dimension> area) {
    choice_.layoutGuarded(resizeModel().lInResize, area);
}

// Prefers the CAPTION method by name, because the input dialog is created by class name and need
// not be a gui::Window; an object that offers neither way keeps its caption.
void assignCaption(core::Object& dialog, const std::string& text) {
    if (dialog.respondsTo("CAPTION"))
        dialog.send("CAPTION", {Value(text)});
    else if (auto* w = dynamic_cast<gui::Window*>(&dialog))
        w->setCaption(text);
}

void listViewDoubleClickConfirms(gui::Window& w, const Value& event) {
    Symbol name;
    if (event.isObject())
        if (auto* c = dynamic_cast<gui::Control*>(event.asObject().get())) name = c->nameSym();
    // buildGrid gives the view this name. Any other event leaves the name empty or different, and
    // nothing is confirmed. OKBUTTON is sent by name, so this works for any window class that has
    // the method.
    if (name == Symbol("GRID")) w.send("OKBUTTON");
}

}  // namespace kb::browse
