/*
 * Shows the records of a database server one screenful at a time. The server's current record is
 * the centre of it: fillAround reads the rows around that record into rows_, applyRows hands them
 * to the view, and updateScrollBar places a separate scroll bar that stands for the whole table.
 * Keys, wheel, clicks and scroll bar move the server first and then fill or reselect. Moves made
 * elsewhere arrive through serverNotify, which ignores the grid's own (ownMove_) and mostly queues
 * one refill. While syncing_ is set, signals from the view are the grid's own doing and must not
 * move the server.
 */
#include "platform/grid/Grid.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "platform/core/Date.h"
#include "platform/core/Runtime.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/gui/Events.h"
#include "platform/gui/QtText.h"

namespace kb::grid {

using core::Value;
using gui::qtext::q;

namespace {

// One setting shared by all grids, created on the first call. No value means that no paper colour
// was chosen.
std::optional<QColor>& paperColour() {
    static std::optional<QColor> colour;
    return colour;
}

// Suspends the server's notifications while the grid walks it to read rows.
class QuietServer {
  public:
    // Tying the suspension to a scope ends it on each way out, an exception included.
    explicit QuietServer(dbserver::DbServer& s) : s_(s) { s_.suspendNotification(); }
    ~QuietServer() { s_.resetNotification(); }
    // A copy would lift the suspension a second time for a single suspend, so copying is ruled
    // out.
    QuietServer(const QuietServer&) = delete;
    QuietServer& operator=(const QuietServer&) = delete;

  private:
    dbserver::DbServer& s_;
};

}  // namespace

// A grid reads this colour once, in its constructor. Set it before the grids are made; those that
// exist keep their backgrounds.
void setBrowserPaperBackground(std::optional<QColor> colour) {
    paperColour() = colour;
}
std::optional<QColor> browserPaperBackground() {
    return paperColour();
}

// --- Grid

Grid::Grid(QWidget* parent, GridOwner* owner) : QWidget(parent), owner_(owner) {
    view_ = new GridView(this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(vbar_);
    model_ = new GridModel(this);
    delegate_ = new GridDelegate(this);
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    // The view holds just the rows of one page, so a bar of its own would measure the page. vbar_
    // measures the table instead.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setMinimumSectionSize(8);
    // This height also decides how many rows are read, since pageSize divides by it. A font 14
    // pixels high gives rows of 20.
    view_->verticalHeader()->setDefaultSectionSize(QFontMetrics(view_->font()).height() + 6);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    view_->setWordWrap(false);
    view_->setTabKeyNavigation(false);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->installEventFilter(this);
    // The view takes the focus given to the grid (and, on a window, the keys of its control).
    setFocusProxy(view_);
    view_->viewport()->installEventFilter(this);
    vbar_->setRange(0, 0);
    // setModel gives the view a new selection model, so this connection has to come after it. The
    // syncing_ test keeps syncView's own selection from being taken for a click.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (!syncing_ && now.isValid()) onViewCurrentChanged(now.row(), now.column());
            });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (owner_ && index.isValid())
            owner_->cellDoubleClick(cellEvent(index.row(), index.column()));
    });
    // Only a width dragged by the user goes back into the column. Resizes that come from
    // applyColumnLayout fall under syncing_ and are passed over.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (!syncing_ && section >= 0 && section < columnCount())
                    open_[static_cast<size_t>(section)]->setWidth(size);
                if (rowHeightVariable_) view_->resizeRowsToContents();
            });
    connect(vbar_, &QAbstractSlider::actionTriggered, this,
            [this](int action) { onScrollAction(action); });
    connect(vbar_, &QAbstractSlider::sliderReleased, this, [this] { onThumbReleased(); });
    if (auto paper = browserPaperBackground())
        backgrounds_ = {QBrush(palette().color(QPalette::Base)), QBrush(*paper)};
    // The callback holds a bare pointer to the grid, which is why the destructor detaches the
    // client before anything else goes.
    client_ = std::make_shared<dbserver::ServerClient>(
        [this](int kind, const Value& description) { return serverNotify(kind, description); });
}

Grid::~Grid() {
    // From here on no notice may reach the grid, whose rows and view are about to disappear.
    client_->detach();
    if (server_) server_->unregisterClient(client_, false);
    // The view reads the columns and rows while it goes: it goes before them, and without the
    // grid watching its events, since a view under destruction is no longer a scroll area.
    view_->removeEventFilter(this);
    view_->viewport()->removeEventFilter(this);
    delete view_;
    view_ = nullptr;
}

// Binds the grid to an open server and builds its columns, from the list given or else one for
// each field. A null or closed server returns false and leaves the present binding as it was.
bool Grid::use(std::shared_ptr<dbserver::DbServer> server,
               std::optional<std::vector<Value>> columns) {
    if (!server || !server->used()) return false;
    if (server_) server_->unregisterClient(client_, false);
    server_ = std::move(server);
    server_->registerClient(client_);
    // Minus one means not counted yet. The count of the former server says nothing about this one.
    keyCount_ = -1;
    columns_.clear();
    open_.clear();
    // While building_ is above zero, openColumn neither lays out nor reads rows and
    // addSimpleColumn measures nothing. The table is thus read once for all columns, not once per
    // column.
    ++building_;
    if (!columns) {
        for (int i = 1; i <= server_->fCount(); ++i)
            addSimpleColumn(Value(server_->fieldSym(i)), server_->fieldName(i));
    } else {
        for (const Value& f : *columns)
            addSimpleColumn(f,
                            f.isSymbol() ? f.asSymbol().name() : core::Symbol(f.toText()).name());
    }
    --building_;
    currentColumn_ = 1;
    // The rows must be there before the widths are worked out, because calculateWidth measures the
    // texts in rows_.
    fillAround(0);
    // Columns without a width of their own are sized from the rows read.
    for (int n = 1; n <= columnCount(); ++n)
        if (open_[static_cast<size_t>(n - 1)]->width() == 0)
            open_[static_cast<size_t>(n - 1)]->setWidth(calculateWidth(n));
    applyColumnLayout();
    return true;
}

// Makes a column known without showing it; openColumn puts it on the screen.
void Grid::addColumn(GridColumnPtr column) {
    if (column) columns_.push_back(std::move(column));
}

// Shows a column at the right end and makes it known if it was not. Null or a column that is open
// already returns false, so open_ holds no column twice.
bool Grid::openColumn(const GridColumnPtr& column) {
    if (!column || std::find(open_.begin(), open_.end(), column) != open_.end()) return false;
    if (std::find(columns_.begin(), columns_.end(), column) == columns_.end())
        columns_.push_back(column);
    open_.push_back(column);
    if (server_ && building_ == 0) {
        // The rows get their extra, still empty, cell before the layout resets the model, so that
        // each row matches the new column count. The fill after it supplies the contents.
        for (Row& r : rows_) r.cells.resize(open_.size());
        applyColumnLayout();
        fillAround(cursor_ < 0 ? 0 : cursor_);
    }
    return true;
}

// The column leaves the screen but stays in columns_, so it can still be found by its field and
// opened again.
bool Grid::closeColumn(const GridColumnPtr& column) {
    auto it = std::find(open_.begin(), open_.end(), column);
    if (it == open_.end()) return false;
    open_.erase(it);
    // The current column counts from 1. With the fourth of four columns current, closing one makes
    // it 3; with no columns left it stays 1.
    currentColumn_ = std::clamp(currentColumn_, 1, std::max(1, columnCount()));
    applyColumnLayout();
    fillAround(cursor_ < 0 ? 0 : cursor_);
    return true;
}

// Makes, registers and opens a column in one go. A width of zero asks for an automatic one, except
// that a memo gets 300 pixels and rows of variable height.
GridColumnPtr Grid::addSimpleColumn(const Value& field, const std::string& caption, ColumnKind kind,
                                    int width, int alignment) {
    auto col = std::make_shared<GridColumn>(field, kind);
    col->setCaption(caption);
    col->setAlignment(alignment);
    bool memo = server_ && col->fieldType(*server_) == 'M';
    if (memo) col->setHeightVariable(true);
    addColumn(col);
    if (width > 0)
        col->setWidth(width);
    else if (memo)
        col->setWidth(300);
    else
        col->setWidth(0);  // automatic, once rows are read
    openColumn(col);
    // openColumn appended the column, so its number equals columnCount(). During use() this is
    // skipped, as no rows have been read by then.
    if (col->width() == 0 && building_ == 0) autoWidthColumn(columnCount());
    return col;
}

GridColumnPtr Grid::getColumn(int n) const {
    return n >= 1 && n <= columnCount() ? open_[static_cast<size_t>(n - 1)] : nullptr;
}

// Open columns go before closed ones with the same field. The result may therefore be a column
// that is not on the screen.
GridColumnPtr Grid::getColumn(const core::Symbol& fieldSym) const {
    for (const auto& c : open_)
        if (c->fieldSym() == fieldSym) return c;
    for (const auto& c : columns_)
        if (c->fieldSym() == fieldSym) return c;
    return nullptr;
}

void Grid::setCurrentColumn(int n) {
    // A number outside the range is ignored, which is what stops the left and right keys at the
    // outer columns.
    if (n < 1 || n > columnCount()) return;
    currentColumn_ = n;
    syncView();
}

// Takes the widest of the caption, the cells in rows_ and an estimate from the field
// specification. Only the rows on screen count, so a longer text further down the table does not
// widen the column.
int Grid::calculateWidth(int n) const {
    auto col = getColumn(n);
    if (!col) return 0;
    QFontMetrics fm(view_->font());
    QFontMetrics hfm(view_->horizontalHeader()->font());
    int w = hfm.horizontalAdvance(q(col->caption())) + 16;
    // The header's own measure counts its style's margins and the sort mark.
    if (n - 1 < view_->horizontalHeader()->count())
        w = std::max(w, view_->horizontalHeader()->sectionSizeHint(n - 1) + 4);
    if (isCheckBox(n - 1)) w = std::max(w, 32);
    for (const Row& r : rows_) {
        if (static_cast<size_t>(n - 1) >= r.cells.size()) continue;
        // Of a text with several lines only the first is measured.
        const QString& t = r.cells[static_cast<size_t>(n - 1)].text;
        w = std::max(w, fm.horizontalAdvance(t.section('\n', 0, 0)) + 12);
    }
    if (server_ && col->kind() == ColumnKind::Field) {
        auto spec = server_->fieldSpec(Value(col->fieldSym()));
        // A date takes the room of the run's date format (with the century).
        if (spec && spec->type() == 'D')
            w = std::max(
                w, fm.horizontalAdvance(QString(
                       static_cast<qsizetype>(core::runtime().dateFormat.size()), QChar('0'))) +
                       12);
        // Few texts consist of wide letters, so three quarters of a row of X is taken, for at most
        // 40 characters. A field of 20 with an X of 8 pixels gives 160 * 3 / 4 + 12 = 132.
        if (spec && spec->type() != 'M' && spec->type() != 'D')
            w = std::max(
                w, fm.horizontalAdvance(QString(std::min(spec->length(), 40), QChar('X'))) * 3 / 4 +
                       12);
    }
    return w;
}

void Grid::autoWidthColumn(int n) {
    if (auto col = getColumn(n)) {
        col->setWidth(calculateWidth(n));
        applyColumnLayout();
    }
}

void Grid::autoSize() {
    for (int n = 1; n <= columnCount(); ++n) getColumn(n)->setWidth(calculateWidth(n));
    applyColumnLayout();
}

// Passes the columns and their widths on to the view. The model reset drops the view's current
// cell, so syncView has to follow, after syncing_ is cleared.
void Grid::applyColumnLayout() {
    syncing_ = true;
    model_->reset();
    for (int c = 0; c < columnCount(); ++c)
        view_->setColumnWidth(c, open_[static_cast<size_t>(c)]->width());
    syncing_ = false;
    syncView();
}

// --- reading the viewport

int Grid::pageSize() const {
    // Only whole rows count: a viewport of 205 pixels with rows of 20 gives 10. The answer is at
    // least 1, so that a grid without height still reads the current record.
    int h = view_->viewport()->height();
    int rh = view_->verticalHeader()->defaultSectionSize();
    return std::max(1, rh > 0 ? h / rh : 1);
}

// Reads whatever record the server stands on, so the caller positions it first. The cells are
// stored in the order of open_, which means they must be read again when that order changes.
void Grid::readRow(Row& row) {
    row.recNo = server_->recNo();
    row.cells.assign(open_.size(), {});
    for (size_t c = 0; c < open_.size(); ++c) {
        const GridColumn& col = *open_[c];
        Cell& cell = row.cells[c];
        cell.value = col.value(*server_);
        cell.text = q(col.format(*server_, cell.value));
        // The first condition that holds decides both colours; the ones after it are not tried.
        for (const ColorCondition& cond : col.colorConditions()) {
            if (cond.condition && cond.condition(*server_)) {
                cell.foreground = cond.style.foreground;
                cell.background = cond.style.background;
                break;
            }
        }
    }
}

// Reads a page of rows with the current record on screen row wantRow, counted from 0, as far as
// the table allows. The server is walked for this and put back where it stood, so to its other
// users nothing has moved.
void Grid::fillAround(int wantRow) {
    if (!server_ || !server_->used()) {
        applyRows({}, -1);
        return;
    }
    dbserver::DbServer& s = *server_;
    const int cap = pageSize();
    // A row asked for before a resize may lie beyond the page that fits now.
    wantRow = std::clamp(wantRow, 0, cap - 1);
    // This read does the work of a queued refill, which finds the mark cleared and does nothing.
    fillPending_ = false;
    std::vector<Row> rows;
    int cursor = -1;
    {
        // The inner block ends the silence before the view is updated. ownMove_ is raised as well,
        // so serverNotify refills nothing for a notice that still comes through.
        QuietServer quiet(s);
        ++ownMove_;
        // The end and beginning marks are noted now because the walk changes them, and both are
        // needed to restore the position.
        const bool atEof = s.eof();
        const bool atBof = s.bof();
        const uint32_t current = s.recNo();
        // A current record that the server would no longer show (deleted and hidden) stays off
        // the screen; the rows around it are shown.
        const bool hidden = !atEof && s.deleted() && core::runtime().deletedHidden;
        std::vector<uint32_t> above, below;
        if (atEof) {
            // Nothing current: show the last page.
            if (s.goBottom() && !s.eof()) {
                // Walked from the last record upwards and turned round afterwards. cursor stays
                // -1, so the page shows no current row.
                above.push_back(s.recNo());
                while (static_cast<int>(above.size()) < cap && s.skip(-1) && !s.bof())
                    above.push_back(s.recNo());
            }
            std::reverse(above.begin(), above.end());
        } else {
            int wantAbove = hidden ? wantRow : wantRow;
            // With a page of 10 and wantRow 3 this collects 3 records above. The current one and 6
            // below complete the page.
            while (static_cast<int>(above.size()) < wantAbove && s.skip(-1) && !s.bof())
                above.push_back(s.recNo());
            // The walk upwards left the server elsewhere; the walk downwards has to start at the
            // current record again.
            s.goTo(current);
            while (static_cast<int>(above.size() + below.size()) + (hidden ? 0 : 1) < cap &&
                   s.skip(1) && !s.eof())
                below.push_back(s.recNo());
            // At the end of the table: fill the page from above.
            if (static_cast<int>(above.size() + below.size()) + (hidden ? 0 : 1) < cap) {
                // The list is not turned round yet, so its last entry is the topmost record. With
                // 3 above and only 2 below, the page has 6 of 10 rows and 4 more are taken from
                // here up; the current record then lands on row 7.
                s.goTo(above.empty() ? current : above.back());
                while (static_cast<int>(above.size() + below.size()) + (hidden ? 0 : 1) < cap &&
                       s.skip(-1) && !s.bof())
                    above.push_back(s.recNo());
            }
            // From nearest first to screen order. This has to happen before the current record and
            // those below it are appended.
            std::reverse(above.begin(), above.end());
            if (!hidden) {
                // Taken before the append, the size is exactly the index the current record gets.
                cursor = static_cast<int>(above.size());
                above.push_back(current);
            } else if (!below.empty() || !above.empty()) {
                // The row that takes the hidden record's place becomes the cursor. With 3 above
                // and 6 below that is row 3, the first one below; with none below it is row 2, the
                // last one above.
                cursor = std::min(static_cast<int>(above.size()),
                                  static_cast<int>(above.size() + below.size()) - 1);
            }
            above.insert(above.end(), below.begin(), below.end());
        }
        rows.resize(above.size());
        // The page is known by record numbers only now, so each record is visited once more to
        // read its cells.
        for (size_t i = 0; i < above.size(); ++i) {
            s.goTo(above[i]);
            readRow(rows[i]);
        }
        // Back to where the server stood.
        if (atEof) {
            s.goPastEnd();
        } else {
            s.goTo(current);
            // The step back is there to return the server to the beginning-of-table state it had,
            // after going to the record itself.
            if (atBof) s.skip(-1);
        }
        --ownMove_;
    }
    applyRows(std::move(rows), cursor);
}

void Grid::applyRows(std::vector<Row> rows, int cursor) {
    // Rows and cursor are in place before the model is reset, since the view asks for its contents
    // again at the reset.
    rows_ = std::move(rows);
    cursor_ = cursor;
    syncing_ = true;
    model_->reset();
    if (rowHeightVariable_) view_->resizeRowsToContents();
    syncing_ = false;
    syncView();
    updateScrollBar();
}

// Makes the view show cursor_ and currentColumn_ and never moves the server. syncing_ is a flag,
// not a counter, and is cleared here, so call this after a syncing_ stretch and not within one.
void Grid::syncView() {
    syncing_ = true;
    if (cursor_ >= 0 && cursor_ < rowCount() && columnCount() > 0) {
        QModelIndex idx = model_->index(cursor_, std::clamp(currentColumn_, 1, columnCount()) - 1);
        view_->selectionModel()->setCurrentIndex(
            idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        // Without a row or a column to stand on, both the selection and the current cell are taken
        // away.
        view_->selectionModel()->clearSelection();
        view_->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
    syncing_ = false;
}

// Works out the position and length of the table and sets the bar by them. With an active order
// these are key position and key count, otherwise record number and record count.
void Grid::updateScrollBar() {
    // Setting the bar must not come back as a scroll action.
    QSignalBlocker block(vbar_);
    if (!server_ || !server_->used() || rows_.empty()) {
        keyPosHint_ = keyPos_ = 0;
        vbar_->setRange(0, 0);
        return;
    }
    int64_t pos = 0, count = 0;
    Value order = server_->orderInfo(6);
    if (order.isNumber() && order.asNumber() > 0) {
        // The driver finds the key position by walking the index; after the grid's own moves
        // without a filter the position is known from the move (a filter skips keys unseen).
        const bool known =
            keyPosHint_ > 0 && server_->filterValue().isNil() && server_->filterText().empty();
        pos = known ? keyPosHint_ : static_cast<int64_t>(server_->orderInfo(3).asNumber());
        // Counting the keys walks the index: it is done again only when records come or go or
        // the order, its scopes or the filter change.
        if (keyCount_ < 0) keyCount_ = static_cast<int64_t>(server_->orderInfo(26).asNumber());
        count = keyCount_;
    } else {
        pos = server_->eof() ? server_->recCount() : server_->recNo();
        count = server_->recCount();
    }
    if (pos <= 0 && server_->eof()) pos = count;
    // A hint holds for the one move that set it. Left standing, it would give a wrong position
    // after the next move.
    keyPosHint_ = 0;
    keyPos_ = pos;
    // The bar counts from 0 and positions from 1: of 250 keys the fortieth gives a range of 0 to
    // 249 and a slider at 39.
    const int64_t maxValue = std::max<int64_t>(0, count - 1);
    vbar_->setRange(0, static_cast<int>(std::min<int64_t>(maxValue, INT32_MAX)));
    vbar_->setPageStep(pageSize());
    vbar_->setSingleStep(1);
    int v = static_cast<int>(std::clamp<int64_t>(pos - 1, 0, maxValue));
    vbar_->setSliderPosition(v);
    vbar_->setValue(v);
}

// Rows count from 1 here, while rows_ and cursor_ count from 0. An unknown row gives 0.
uint32_t Grid::rowRecNo(int row) const {
    return row >= 1 && row <= rowCount() ? rows_[static_cast<size_t>(row - 1)].recNo : 0;
}

QString Grid::cellText(int row, int column) const {
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount()) return {};
    const Row& r = rows_[static_cast<size_t>(row - 1)];
    return static_cast<size_t>(column - 1) < r.cells.size()
               ? r.cells[static_cast<size_t>(column - 1)].text
               : QString();
}

// --- navigation

bool Grid::moveServer(const std::function<bool()>& move) {
    if (!server_ || !server_->used()) return false;
    // The notices of this move are not acted on, so the caller has to bring rows_, cursor_ and the
    // scroll bar up to date itself.
    ++ownMove_;
    bool ok = move();
    --ownMove_;
    return ok;
}

// Moves the current record n rows, down when positive. Within the page only the selection moves;
// beyond it the page is read again. False means the server did not get anywhere.
bool Grid::skip(int64_t n) {
    if (!server_ || !server_->used() || n == 0) return false;
    // The limit keeps a very large step from overflowing the sum. cursor_ 3 with a step of 2 gives
    // row 5.
    const int target = cursor_ + static_cast<int>(std::clamp<int64_t>(n, -1000000, 1000000));
    if (cursor_ >= 0 && target >= 0 && target < rowCount()) {
        // Within the viewport: the server goes straight to the row's record.
        uint32_t rec = rows_[static_cast<size_t>(target)].recNo;
        moveServer([&] { return server_->goTo(rec); });
        // The server may stay where it was. The cursor then stays too, so that row and record keep
        // belonging together.
        if (server_->recNo() != rec) return false;
        // Rows on the page follow each other in the order, so the key position shifts by the same
        // number as the row.
        if (keyPos_ > 0) keyPosHint_ = keyPos_ + (target - cursor_);
        cursor_ = target;
        syncView();
        updateScrollBar();
        return true;
    }
    const uint32_t before = server_->recNo();
    // When the move runs into either end, fewer than n records were passed and the new key
    // position cannot be derived from n.
    bool edge = false;
    moveServer([&] {
        server_->skip(n);
        edge = server_->bof();
        if (server_->eof()) {
            server_->goBottom();
            edge = true;
        }
        return true;
    });
    if (server_->recNo() == before || server_->eof()) {
        // Nowhere to go (at the end already, or nothing to show).
        if (server_->eof())
            fillAround(0);
        else
            syncView();
        return false;
    }
    if (!edge && keyPos_ > 0) keyPosHint_ = keyPos_ + n;
    // Going down, the new record becomes the bottom row, going up the top row. One step down from
    // the last row therefore scrolls the page by a single line.
    fillAround(n > 0 ? pageSize() - 1 : 0);
    return true;
}

// Moves a page of records on and keeps the cursor on its screen row: from row 3 the record ten
// further appears on row 3 again. At the end of the table the last record goes to the bottom row.
bool Grid::pageDown() {
    if (!server_ || !server_->used()) return false;
    const int page = pageSize();
    const int keep = std::max(0, cursor_);
    bool atEnd = false;
    moveServer([&] {
        server_->skip(page);
        if (server_->eof()) {
            server_->goBottom();
            atEnd = true;
        }
        return true;
    });
    // At the end the position is the key count, if known; zero makes updateScrollBar ask the
    // server. Otherwise position 40 with a page of 10 becomes 50.
    keyPosHint_ = atEnd ? std::max<int64_t>(keyCount_, 0) : keyPos_ > 0 ? keyPos_ + page : 0;
    fillAround(atEnd ? page - 1 : keep);
    return true;
}

bool Grid::pageUp() {
    if (!server_ || !server_->used()) return false;
    const int keep = std::max(0, cursor_);
    bool atTop = false;
    const int page = pageSize();
    moveServer([&] {
        server_->skip(-page);
        atTop = server_->bof();
        return true;
    });
    // At the top the position is 1 for certain. From position 8 with a page of 10 the difference
    // would not be positive, so it is left unknown.
    keyPosHint_ = atTop ? 1 : keyPos_ > page ? keyPos_ - page : 0;
    fillAround(atTop ? 0 : keep);
    return true;
}

// The hint of 1 spares the driver a search for the key position, unless a filter is set.
bool Grid::goTop() {
    if (!moveServer([&] { return server_->goTop(); })) return false;
    keyPosHint_ = 1;
    fillAround(0);
    return true;
}

bool Grid::goBottom() {
    if (!moveServer([&] { return server_->goBottom(); })) return false;
    // An unknown count is -1 and turns into 0 here, which means no hint.
    keyPosHint_ = std::max<int64_t>(keyCount_, 0);
    fillAround(pageSize() - 1);
    return true;
}

void Grid::refresh() {
    fillAround(cursor_ < 0 ? 0 : cursor_);
}

// Deletes the current record under a lock and moves on to the next one, or to the last when there
// is none after it. The record that follows appears on the same screen row.
bool Grid::deleteRecord() {
    if (!server_ || !server_->used() || server_->eof()) return false;
    const int keep = std::max(0, cursor_);
    bool ok = false;
    moveServer([&] {
        if (!server_->lockCurrentRecord()) {
            core::services().beep(-1);
            return false;
        }
        ok = server_->deleteRecord();
        // Unlocking goes by the current record number, so it must come before the skip.
        server_->unlock(server_->recNo());
        if (ok) {
            server_->skip(1);
            if (server_->eof()) server_->goBottom();
        }
        return ok;
    });
    fillAround(keep);
    return ok;
}

// Suspensions nest. When the last one is lifted, all notices missed in the meantime are made good
// by a single refresh.
void Grid::resetNotification() {
    if (suspended_ > 0) --suspended_;
    if (suspended_ == 0 && missed_) {
        missed_ = false;
        refresh();
    }
}

// Receives the server's notices. The order of the tests matters: closing and the key count are
// dealt with even during the grid's own moves, edits and suspensions, and only then are the other
// notices held back.
bool Grid::serverNotify(int kind, const Value& description) {
    (void)description;
    if (kind == dbserver::BindableServer::kIntentToMove) return true;
    if (kind == dbserver::BindableServer::kClose) {
        // Closing cannot wait for the end of a suspension, as there would be no server left to
        // read from. The methods that need one test server_ and do nothing from here on.
        server_.reset();
        applyRows({}, -1);
        return true;
    }
    // This stands before the ownMove_ test so that the grid's own deletions also lead to a new
    // count.
    if (kind == dbserver::BindableServer::kDelete || kind == dbserver::BindableServer::kAppend ||
        kind == dbserver::BindableServer::kFileChange)
        keyCount_ = -1;
    if (ownMove_ > 0 || editing_) return true;
    if (suspended_ > 0) {
        missed_ = true;
        return true;
    }
    switch (kind) {
        case dbserver::BindableServer::kRecordChange:
        case dbserver::BindableServer::kGoTop:
        case dbserver::BindableServer::kGoBottom: {
            const uint32_t rec = server_->recNo();
            // A record already on the page costs one row to read again; only one outside it needs
            // a new page.
            for (int i = 0; i < rowCount(); ++i) {
                if (rows_[static_cast<size_t>(i)].recNo == rec && !server_->eof()) {
                    // On screen already: re-read that row and put the cursor on it.
                    cursor_ = i;
                    readRow(rows_[static_cast<size_t>(i)]);
                    model_->rowChanged(i);
                    syncView();
                    updateScrollBar();
                    return true;
                }
            }
            scheduleFill(kind == dbserver::BindableServer::kGoTop      ? 0
                         : kind == dbserver::BindableServer::kGoBottom ? pageSize() - 1
                                                                       : std::max(0, cursor_));
            return true;
        }
        default:
            // A field change, a completion, a delete, an append or the whole table changed: the
            // rows are read again with the current record kept on its screen row.
            scheduleFill(std::max(0, cursor_));
            return true;
    }
}

// Queues a refill for the next round of the event loop. Several notices in a row lead to one read,
// for the row asked for last.
void Grid::scheduleFill(int wantRow) {
    pendingRow_ = wantRow;
    if (fillPending_) return;
    fillPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // With an editor open the mark stays set, so the need for a refill is not forgotten.
            if (!fillPending_ || editorOpen_) return;  // after the editor closes
            fillPending_ = false;
            fillAround(pendingRow_);
        },
        Qt::QueuedConnection);
}

// --- user actions

GridCellEvent Grid::cellEvent(int row, int column) const {
    GridCellEvent ev;
    ev.grid = const_cast<Grid*>(this);
    ev.column =
        column >= 0 && column < columnCount() ? open_[static_cast<size_t>(column)].get() : nullptr;
    ev.columnIndex = column + 1;
    ev.row = row + 1;
    ev.recNo = rowRecNo(row + 1);
    return ev;
}

// Runs when the user picks a cell: the server follows the view here, where elsewhere the view
// follows the server.
void Grid::onViewCurrentChanged(int row, int column) {
    currentColumn_ = column + 1;
    if (row != cursor_ && row >= 0 && row < rowCount()) {
        uint32_t rec = rows_[static_cast<size_t>(row)].recNo;
        moveServer([&] { return server_->goTo(rec); });
        // If the server did not reach the record, cursor_ keeps its old value and the queued
        // syncView puts the selection back there.
        if (server_->recNo() == rec) cursor_ = row;
        updateScrollBar();
    }
    // Queued because the view is still in the middle of changing its current cell.
    QMetaObject::invokeMethod(
        this, [this] { syncView(); }, Qt::QueuedConnection);
    // The owner hears of cursor_, the row that is really current, not of the row that was clicked.
    if (owner_ && cursor_ >= 0) owner_->cellSelect(cellEvent(cursor_, currentColumn_ - 1));
}

// Turns a scroll bar action into a move of the record. The slider has been shifted already at this
// point but its value has not, so setting the position here still decides where it ends up.
void Grid::onScrollAction(int action) {
    ScrollType type;
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            type = ScrollType::LineDown;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            type = ScrollType::LineUp;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            type = ScrollType::PageDown;
            break;
        case QAbstractSlider::SliderPageStepSub:
            type = ScrollType::PageUp;
            break;
        case QAbstractSlider::SliderToMinimum:
            type = ScrollType::Top;
            break;
        case QAbstractSlider::SliderToMaximum:
            type = ScrollType::Bottom;
            break;
        default:
            return;  // the thumb: handled when released
    }
    // An owner that returns true has handled the scroll itself; the bar is then only set to match
    // the record.
    if (owner_ && owner_->verticalScroll(*this, type, vbar_->sliderPosition())) {
        updateScrollBar();
        return;
    }
    switch (type) {
        case ScrollType::LineDown:
            skip(1);
            break;
        case ScrollType::LineUp:
            skip(-1);
            break;
        case ScrollType::PageDown:
            pageDown();
            break;
        case ScrollType::PageUp:
            pageUp();
            break;
        case ScrollType::Top:
            goTop();
            break;
        case ScrollType::Bottom:
            goBottom();
            break;
        default:
            break;
    }
    // A move that goes nowhere leaves the bar alone, while the slider has already shifted. This
    // puts it back.
    updateScrollBar();
}

// Moves to the place where the thumb was let go. While it is being dragged the rows stay as they
// are.
void Grid::onThumbReleased() {
    if (!server_ || !server_->used()) return;
    // Read before updateScrollBar, which sets the slider back to the current record.
    const int target = vbar_->sliderPosition();
    if (owner_ && owner_->verticalScroll(*this, ScrollType::Thumb, target)) {
        updateScrollBar();
        return;
    }
    if (target <= vbar_->minimum()) {
        goTop();
        return;
    }
    if (target >= vbar_->maximum()) {
        goBottom();
        return;
    }
    // The driver cannot go to a key position: the grid skips there from the nearest of the
    // first record, the current one and the last.
    updateScrollBar();
    // Suppose position 500 is current in 1000 keys and the thumb is dropped at 899. The distances
    // are 400 from the current record, 899 from the first and -100 from the last, so the grid goes
    // to the last and skips 100 back.
    const int64_t now = keyPos_ > 0 ? keyPos_ - 1 : 0;
    const int64_t last = vbar_->maximum();
    const int64_t fromNow = target - now, fromTop = target, fromEnd = target - last;
    const int64_t best = std::min({std::llabs(fromNow), std::llabs(fromTop), std::llabs(fromEnd)});
    if (best == 0 && fromNow == 0) return;
    moveServer([&] {
        int64_t n = fromNow;
        // On a tie the current record wins, since starting there needs no jump. Between first and
        // last the first wins.
        if (best == std::llabs(fromTop) && best != std::llabs(fromNow)) {
            server_->goTop();
            n = fromTop;
        } else if (best == std::llabs(fromEnd) && best != std::llabs(fromNow)) {
            server_->goBottom();
            n = fromEnd;
        }
        if (n != 0) server_->skip(n);
        // Past the last record there is nothing to show, so the last one is taken.
        if (server_->eof()) server_->goBottom();
        return true;
    });
    fillAround(std::max(0, cursor_));
}

namespace {
Qt::KeyboardModifiers qtModifiers(const gui::Modifiers& m) {
    Qt::KeyboardModifiers q;
    if (m.shift) q |= Qt::ShiftModifier;
    if (m.control) q |= Qt::ControlModifier;
    if (m.alt) q |= Qt::AltModifier;
    return q;
}
}  // namespace

// Handles a key press after the owner has had its chance. True means the key is used up, also when
// the move itself led nowhere, as with the left key in the first column.
bool Grid::keyDown(const gui::KeyEvent& k) {
    if (owner_ && owner_->keyDown(*this, k.vk, qtModifiers(k.modifiers))) return true;
    const bool ctrl = k.modifiers.control;
    switch (k.vk) {
        case gui::VK_UP:
            skip(-1);
            return true;
        case gui::VK_DOWN:
            skip(1);
            return true;
        case gui::VK_PRIOR:
            ctrl ? goTop() : pageUp();
            return true;
        case gui::VK_NEXT:
            ctrl ? goBottom() : pageDown();
            return true;
        case gui::VK_HOME:
            if (ctrl)
                goTop();
            else
                setCurrentColumn(1);
            return true;
        case gui::VK_END:
            if (ctrl)
                goBottom();
            else
                setCurrentColumn(columnCount());
            return true;
        case gui::VK_LEFT:
            setCurrentColumn(currentColumn_ - 1);
            return true;
        case gui::VK_RIGHT:
            setCurrentColumn(currentColumn_ + 1);
            return true;
        case gui::VK_SPACE: {
            // The space bar only switches a check box that the model allows to be changed. In
            // other cells the key is passed on, so that it can begin an edit.
            if (cursor_ < 0 || !isCheckBox(currentColumn_ - 1) ||
                !(model_->flags(model_->index(cursor_, currentColumn_ - 1)) &
                  Qt::ItemIsUserCheckable))
                return false;
            const Cell& cell =
                rows_[static_cast<size_t>(cursor_)].cells[static_cast<size_t>(currentColumn_ - 1)];
            // A cell without a logical value counts as off, so the first press turns it on.
            bool on = !(cell.value.isLogical() && cell.value.asLogical());
            writeCell(cursor_, currentColumn_ - 1, Value(on), on ? "T" : "F");
            return true;
        }
        default:
            return false;
    }
}

bool Grid::keyUp(const gui::KeyEvent& k) {
    // Releases that stem from a key held down are left out: the owner gets one release, not one
    // for each repeat.
    return owner_ && !k.autoRepeat && owner_->keyUp(*this, k.vk, qtModifiers(k.modifiers));
}

// Sees the events of the view and its viewport before they do. True keeps an event from them, so a
// key the grid has used does not also make the view move.
bool Grid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // On a window the grid's control hands the keys over along the window's key chain.
        if (controlled_) return false;
        const gui::KeyEvent k = gui::keyEventFrom(*static_cast<QKeyEvent*>(event));
        return event->type() == QEvent::KeyPress ? keyDown(k) : keyUp(k);
    }
    if (watched == view_->viewport() && event->type() == QEvent::Resize) {
        // More or fewer rows fit now.
        if (server_ && server_->used() && pageSize() != rowCount())
            scheduleFill(std::max(0, cursor_));
        return false;
    }
    if (watched == view_->viewport() && event->type() == QEvent::Wheel) {
        auto* we = static_cast<QWheelEvent*>(event);
        // One notch of a common wheel is 120, hence 3 rows. Turning away from the user is positive
        // and goes up, so the sign is reversed for skip.
        int steps = we->angleDelta().y() / 40;
        if (steps != 0) skip(-steps);
        // The wheel moves the current record; the view must not scroll its page as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Grid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
}

// --- editing

bool Grid::isCheckBox(int column) const {
    if (!checkBoxes_ || !server_ || column < 0 || column >= columnCount()) return false;
    return open_[static_cast<size_t>(column)]->fieldType(*server_) == 'L';
}

bool Grid::isMemo(int column) const {
    if (!server_ || column < 0 || column >= columnCount()) return false;
    return open_[static_cast<size_t>(column)]->fieldType(*server_) == 'M';
}

// Chooses the editor by class name, with a line edit for any name not listed.
QWidget* Grid::editCreate(GridColumn& column, int row, uint32_t recNo, const std::string& className,
                          QWidget* parent) {
    (void)row, (void)recNo;
    const core::Symbol cls(className);
    QWidget* w = nullptr;
    if (cls == core::Symbol("BCOMBOEDIT"))
        w = new GridComboEdit(parent);
    else if (cls == core::Symbol("BMEMOEDIT"))
        w = new QPlainTextEdit(parent);
    else
        w = new QLineEdit(parent);
    w->setFont(view_->font());
    // A number or date cell refuses, as it is typed, what its field cannot hold: a letter would
    // otherwise be dropped silently when the text becomes the field's value.
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit && server_) {
        static const QRegularExpression number(R"([+-]?[0-9 .,]*)");
        static const QRegularExpression date(R"([0-9 ./-]*)");
        const char type = column.fieldType(*server_);
        // The editor owns its validator and takes it along when it goes. The two expressions are
        // shared by all editors.
        if (type == 'N' || type == 'D')
            edit->setValidator(new QRegularExpressionValidator(type == 'N' ? number : date, edit));
    }
    return w;
}

// Turns typed text into a value of the field's type. Without a server the text stays text.
Value Grid::valueFromText(const GridColumn& column, const QString& text) const {
    const std::string s = text.toStdString();
    switch (server_ ? column.fieldType(*server_) : 'C') {
        case 'N': {
            std::string t;
            const char dec = core::runtime().decimalSep;
            for (char c : s) {
                // The run's decimal sign becomes a point and other signs, such as those between
                // thousands, fall away. With a comma as decimal sign, 1.234,50 becomes 1234.50.
                // Empty text gives 0.
                if (c == dec)
                    t += '.';
                else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+')
                    t += c;
            }
            return Value(t.empty() ? 0.0 : std::strtod(t.c_str(), nullptr));
        }
        case 'D':
            return Value(core::Date::fromText(s));
        case 'L': {
            // T, Y, J and .T. mean true in either case and with spaces after them; everything else
            // is false.
            std::string u = core::asciiUpper(core::rTrim(s));
            return Value(u == "T" || u == "Y" || u == "J" || u == ".T.");
        }
        case 'M': {
            // Memos keep CR LF line ends.
            std::string out;
            for (char c : s) {
                if (c == '\n') out += '\r';
                out += c;
            }
            return Value(out);
        }
        default:
            return Value(s);
    }
}

// Writes one cell to the current record: ask the owner, lock, put, commit, unlock. True means the
// value was put and committed.
bool Grid::writeCell(int row, int column, const Value& value, const QString& text) {
    // fieldPut works on the server's current record, so only the cursor's row can be written.
    // Another row would change the wrong record.
    if (!server_ || !server_->used() || column < 0 || column >= columnCount() || row != cursor_)
        return false;
    GridColumn& col = *open_[static_cast<size_t>(column)];
    if (!col.editable() || !editable_) return false;
    GridEditEvent ev;
    static_cast<GridCellEvent&>(ev) = cellEvent(row, column);
    ev.editMode = kEditBeforeAccept;
    ev.textValue = text;
    // The owner can refuse here, before a lock is taken or anything has been written.
    if (owner_ && !owner_->cellEdit(ev)) return false;
    bool ok = false;
    // The put and the commit send notices of their own. They must not trigger a refill halfway
    // through the write.
    editing_ = true;
    if (!server_->lockCurrentRecord()) {
        // Another workstation holds the record: the edit is not taken.
        core::services().beep(-1);
    } else {
        // A nil answer counts as a refused value: there is no commit and the owner gets no second
        // call.
        if (!server_->fieldPut(Value(col.fieldSym()), value).isNil()) {
            ev.editMode = kEditAfterPut;
            ev.editFlags = 0;
            if (owner_) owner_->cellEdit(ev);
            // An owner that has committed in its second call says so by the flag, and the grid
            // does not commit again.
            ok = (ev.editFlags & kEditFlagCommitted) ? true : server_->commit();
        }
        // After a failed put or commit the server is refreshed while the lock is still held.
        if (!ok) server_->refresh();
        server_->unlock(server_->recNo());
    }
    editing_ = false;
    // Stable position: the record stays on its screen row even when the edit moved it within
    // the order. Read after the editor has gone (the view still holds it now).
    scheduleFill(std::max(0, cursor_));
    return ok;
}

// --- look

void Grid::setViewLogicAsCheckBox(bool on) {
    checkBoxes_ = on;
    // The reset makes the view ask again how each cell looks and behaves. It also drops the
    // current cell, which syncView restores.
    model_->reset();
    syncView();
}

void Grid::setWordBreakInMemo(bool on) {
    wordBreak_ = on;
    view_->setWordWrap(on);
    view_->viewport()->update();
}

void Grid::setRowHeightVariable(bool on) {
    rowHeightVariable_ = on;
    // Going back to fixed heights does not undo the heights already set, so each row is set to the
    // default again below.
    view_->verticalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive
                                                     : QHeaderView::Fixed);
    if (on)
        view_->resizeRowsToContents();
    else
        for (int r = 0; r < rowCount(); ++r)
            view_->setRowHeight(r, view_->verticalHeader()->defaultSectionSize());
}

void Grid::setCurrentMode(CurrentMode mode) {
    // Only the marking changes: the current record and column stay the same in both modes.
    view_->setSelectionBehavior(mode == CurrentMode::Row ? QAbstractItemView::SelectRows
                                                         : QAbstractItemView::SelectItems);
    syncView();
}

void Grid::setGridLines(bool on) {
    view_->setShowGrid(on);
}

void Grid::setGridInEmptyArea(bool on) {
    // The cast holds because the constructor always makes view_ a GridView.
    static_cast<GridView*>(view_)->linesInEmptyArea = on;
    view_->viewport()->update();
}

// When on, the selection keeps its active colours while the view has no focus. When off, the
// style's own inactive colours return.
void Grid::setInactiveSelection(bool on) {
    QPalette p = view_->palette();
    const QPalette base = view_->style()->standardPalette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role,
                   on ? p.color(QPalette::Active, role) : base.color(QPalette::Inactive, role));
    view_->setPalette(p);
}

void Grid::setGridFont(const QFont& font) {
    view_->setFont(font);
    // The row height follows the font, and with it the number of rows that fit. The refresh then
    // reads a page of the new size.
    view_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
    refresh();
}

void Grid::setRowBackgrounds(std::vector<QBrush> brushes) {
    backgrounds_ = std::move(brushes);
    view_->viewport()->update();
}

// --- settings

void Grid::saveSettings(GridSettingsStore& store, const std::string& section) const {
    std::string order;
    for (int n = 1; n <= columnCount(); ++n) {
        const GridColumn& col = *open_[static_cast<size_t>(n - 1)];
        if (n < columnCount()) store.writeInt(section, col.caption(), col.width());
        if (!order.empty()) order += ';';
        order += col.caption();
    }
    store.writeString(section, "ColumnOrder", order);
}

void Grid::restoreSettings(GridSettingsStore& store, const std::string& section) {
    // The order first, by caption; captions the grid does not know are passed over, columns
    // the setting does not name keep their place after the named ones.
    std::string order = store.getString(section, "ColumnOrder", "");
    if (!order.empty()) {
        std::vector<GridColumnPtr> sorted;
        size_t start = 0;
        // Each round takes the text up to the next semicolon. For A;B the pieces start at 0 and 2;
        // start then becomes 4, past the length of 3, and the loop ends.
        while (start <= order.size()) {
            size_t end = order.find(';', start);
            if (end == std::string::npos) end = order.size();
            std::string caption = order.substr(start, end - start);
            for (const auto& c : open_)
                if (c->caption() == caption &&
                    std::find(sorted.begin(), sorted.end(), c) == sorted.end()) {
                    sorted.push_back(c);
                    break;
                }
            start = end + 1;
        }
        // This keeps every open column in the list, so restoring an order never closes one.
        for (const auto& c : open_)
            if (std::find(sorted.begin(), sorted.end(), c) == sorted.end()) sorted.push_back(c);
        open_ = std::move(sorted);
    }
    for (int n = 1; n < columnCount(); ++n) {
        GridColumn& col = *open_[static_cast<size_t>(n - 1)];
        // A caption without a stored width gives 0, falls under the limit below and leaves the
        // column as wide as it was.
        int w = store.getInt(section, col.caption(), 0);
        // Widths of a few pixels would hide the column: they are not taken.
        if (w >= 7) col.setWidth(w);
    }
    applyColumnLayout();
    // The cells in rows_ still stand in the former column order, so the new layout needs the rows
    // read again.
    refresh();
}

}  // namespace kb::grid
