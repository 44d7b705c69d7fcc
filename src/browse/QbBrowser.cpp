/*
 * Adapts the layer's grid control to the program: font and colours at creation, key events routed
 * between the control's own table, the owner window and the grid, and column widths kept in an INI
 * section. Most methods forward to the inner grid and do nothing when there is none. The owner
 * window is asked and told by method name, so it needs no special base class. refresh and xNotify
 * deal with a deleted current record before the grid reads its rows.
 */
#include "browse/QbBrowser.h"

#include <algorithm>
#include <map>

#include "data/BufferServer.h"
#include "platform/core/Globals.h"
#include "platform/core/StringFunctions.h"
#include "platform/gui/DrawObjects.h"

namespace kb::browse {

KB_DEFINE_CLASS_NAMED(QbBrowser, "QBBROWSER", grid::GridControl, KB_METHOD(QbBrowser, fieldLabel))

namespace {

// Each thread builds a symbol once per name. Map nodes stay in place, so a returned reference
// remains valid when further names are added.
const core::Symbol& sym(const char* name) {
    thread_local std::map<std::string, core::Symbol> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, core::Symbol(name)).first;
    return it->second;
}

// The owner window's PAPERBACKGROUND when it answers one as a logic; true otherwise.
bool ownerWantsPaper(gui::Window* owner) {
    if (!owner) return true;
    core::Value v = owner->sendIfDefined(sym("PAPERBACKGROUND"));
    return v.isLogical() ? v.asLogical() : true;
}

}  // namespace

QbBrowser::QbBrowser(gui::Window* owner, int id, std::optional<bool> paperBackground)
    : grid::GridControl(owner, id) {
    grid::Grid* g = grid();
    // An explicit argument wins; the owner is then not asked.
    const bool paper = paperBackground ? *paperBackground : ownerWantsPaper(owner);
    core::Value font = core::getGlobal(sym("BROWSERFONT"));
    if (font.isObject())
        if (auto f = std::dynamic_pointer_cast<gui::Font>(font.asObject()))
            g->setGridFont(f->qfont());
    g->setCurrentMode(grid::Grid::CurrentMode::Row);
    g->setGridInEmptyArea(true);
    g->setInactiveSelection(true);
    g->setFieldChangeMode(grid::Grid::FieldChangeMode::Stable);
    // The grid took the paper colour when it was created; a window that wants none drops it.
    if (!paper) g->setRowBackgrounds({});
}

QbBrowser& QbBrowser::appendKey(int vk, std::function<void(QbBrowser&)> action) {
    // The key table hands over a plain control, so the cast restores the type; for a control of
    // another class the action is skipped.
    ownKeys_.append(vk, gui::KeyBinding{{}, [action = std::move(action)](gui::Control* c) {
                                            if (auto* b = dynamic_cast<QbBrowser*>(c)) action(*b);
                                        }});
    return *this;
}

bool QbBrowser::use(std::shared_ptr<dbserver::BindableServer> server,
                    std::optional<std::vector<core::Value>> columns) {
    // Type and open state are tested before the base call, so a refused server leaves the present
    // binding untouched.
    auto table = std::dynamic_pointer_cast<dbserver::DbServer>(server);
    if (!table || !table->used()) return false;
    if (!grid::GridControl::use(server, std::move(columns))) return false;
    if (auto* buffer = dynamic_cast<data::BufferServer*>(table.get()))
        buffer->addLabelSource(shared_from_this(), true);
    return true;
}

std::string QbBrowser::fieldLabel(const core::Symbol& field) const {
    const grid::Grid* g = grid();
    const grid::GridColumnPtr column = g ? g->getColumn(field) : nullptr;
    if (!column) return {};
    std::string text;
    // A caption "Netto\r\nPreis" gives "Netto Preis": the CR is dropped and the LF becomes the
    // blank.
    for (char ch : column->caption()) {
        if (ch == '\r') continue;
        text += ch == '\n' ? ' ' : ch;
    }
    return core::allTrim(text);
}

void QbBrowser::refresh() {
    grid::Grid* g = grid();
    if (!g) return;
    // At the end of file there is no current record to leave, so the step back is skipped.
    if (const auto& s = g->server(); s && s->used() && !s->eof() && s->deleted()) {
        s->skip(-1);
        // Before the first record the list stands on the first one that is left.
        if (s->bof() || s->deleted()) s->goTop();
    }
    g->refresh();
}

bool QbBrowser::xNotify(int notification, const core::Value& description) {
    grid::Grid* g = grid();
    if (!g) return true;
    const auto& s = g->server();
    if (notification == 6) {
        if (s && s->used() && s->deleted()) {
            s->skip(0);
            // refresh tests the deleted flag again and steps back only if it still holds after the
            // SKIP 0.
            refresh();
        }
    } else {
        g->serverNotify(notification, description);
    }
    return true;
}

grid::GridColumnPtr QbBrowser::addSimpleColumn(const core::Value& field, const std::string& caption,
                                               grid::ColumnKind kind, int width, int alignment) {
    grid::Grid* g = grid();
    return g ? g->addSimpleColumn(field, caption, kind, width, alignment) : nullptr;
}

void QbBrowser::autoSize() {
    if (grid::Grid* g = grid()) g->autoSize();
}

void QbBrowser::saveSettings(files::IniFileSpec& ini, const std::string& section) const {
    grid::Grid* g = grid();
    if (!g) return;
    // Without columns the count would be -1; max turns that into an empty loop.
    const int n = std::max(0, g->columnCount() - 1);
    // For a grid 500 wide the limit is 400: a column of 399 is written, one of 400 is not.
    const int limit = g->width() * 4 / 5;
    for (int i = 1; i <= n; ++i) {
        // The caption is the INI key, so columns with equal captions share one entry.
        auto col = g->getColumn(i);
        if (col->width() < limit) ini.writeInt(section, col->caption(), col->width());
    }
}

void QbBrowser::restoreSettings(files::IniFileSpec& ini, const std::string& section) {
    grid::Grid* g = grid();
    if (!g) return;
    const int gw = g->width();
    for (int i = 1; i < g->columnCount(); ++i) {
        auto col = g->getColumn(i);
        int w = static_cast<int>(ini.getInt(section, col->caption(), 0));
        // In a grid 500 wide a stored 600 exceeds 498 and becomes 492. A missing entry reads as 0
        // and is left to the next test.
        if (w > gw - 2) w = gw - 8;
        // A column without a width, or one wider than the grid, gets half the grid (rounded
        // down) so that it can be seen and grabbed.
        if (w == 0 && (col->width() == 0 || col->width() > gw - 2)) w = gw / 2;
        // A width below 7 is not applied. That includes the 0 of a column without an entry whose
        // present width fits, which therefore keeps it.
        if (w >= 7) col->setWidth(w);
    }
    g->recalculate();
}

bool QbBrowser::setMouseLikeKeyScroll(const core::Value& on) {
    // Any value but a logic only queries the switch.
    if (on.isLogical()) mouseLikeKeyScroll_ = on.asLogical();
    return mouseLikeKeyScroll_;
}

bool QbBrowser::keyDown(gui::KeyEvent& e) {
    // The grid acts first, so the owner's method sees the state after the key; its answer does not
    // change the result.
    const bool done = grid::GridControl::keyDown(e);
    if (gui::Window* w = owner())
        w->sendIfDefined(sym("BROWSERKEYDOWN"),
                         {core::Value(e.vk), core::Value(e.text), core::Value(e.modifiers.alt)});
    return done;
}

bool QbBrowser::keyUp(gui::KeyEvent& e) {
    // Without a virtual-key number no binding can be looked up, and the event goes straight to the
    // grid.
    if (e.vk != 0) {
        if (gui::KeyBinding b = ownKeys_.find(e.vk)) return gui::runKeyBinding(b, this);
        if (gui::Window* w = owner())
            if (gui::KeyBinding b = w->key(e.vk)) return gui::runKeyBinding(b, this);
    }
    const bool done = grid::GridControl::keyUp(e);
    if (gui::Window* w = owner())
        w->sendIfDefined(sym("BROWSERKEYUP"),
                         {core::Value(e.vk), core::Value(e.text), core::Value(e.modifiers.alt)});
    return done;
}

void registerBrowseControls() {
    gui::ControlFactory::instance().add(
        "QBBROWSER",
        [](gui::Window& owner, const gui::TemplateItem& item) -> std::shared_ptr<gui::Control> {
            // The template's item id becomes the control id; with no third argument the owner
            // decides about the paper rows.
            return std::make_shared<QbBrowser>(&owner, item.id);
        });
}

}  // namespace kb::browse
