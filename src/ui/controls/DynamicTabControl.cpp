/*
 * Runs a tab control whose page windows are built late. A tab starts as an entry in pending_, and
 * building its page moves it to the created pages that the base class keeps. Lookups ask the base
 * first and pending_ second. Inserting and deleting tabs shift the stored positions, which have to
 * match the indices of the Qt tab bar. The disabled tabs are kept by symbol and need no shifting;
 * an event filter on the bar reads them to paint and to refuse the mouse.
 */
#include "ui/controls/DynamicTabControl.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include "platform/gui/DataWindow.h"
#include "platform/gui/DialogWindow.h"
#include "ui/controls/SpecialControl.h"

namespace kb::ui {

namespace {
// shared_from_this joins the ownership that already exists, so the window must be held by a
// shared_ptr. No window gives the empty value.
core::Value windowValue(gui::Window* w) {
    return w ? core::Value(w->shared_from_this()) : core::Value();
}
// A size by name: {width, height}.
core::Value sizeValue(gui::Dimension d) {
    return core::Value::array({core::Value(d.width), core::Value(d.height)});
}
}  // namespace

KB_DEFINE_CLASS(
    DynamicTabControl, gui::TabControl,
    KB_METHOD_FN(DynamicTabControl, "APPENDDYNAMICTAB",
                 // The image (the third argument) is taken and ignored: the forms' tabs carry none.
                 [](DynamicTabControl& c, const core::Symbol& s, const core::Value& caption) {
                     // A caption that is not a string becomes empty, and appendDynamicTab then
                     // shows the symbol's name.
                     return c.appendDynamicTab(
                         s, caption.isString() ? caption.asString() : std::string());
                 }),
    KB_METHOD_FN(DynamicTabControl, "INSERTDYNAMICTAB",
                 [](DynamicTabControl& c, int pos, const core::Symbol& s,
                    const core::Value& caption, int image) {
                     return c.insertDynamicTab(
                         pos, s, caption.isString() ? caption.asString() : std::string(), image);
                 }),
    KB_METHOD(DynamicTabControl, changeTabText), KB_METHOD(DynamicTabControl, getTabText),
    KB_METHOD(DynamicTabControl, deleteTab), KB_METHOD(DynamicTabControl, deleteAllTabs),
    KB_METHOD_AS(DynamicTabControl, "__QGETINDEXFROMSYMBOL", qGetIndexFromSymbol),
    KB_METHOD_AS(DynamicTabControl, "__QGETSYMBOLFROMINDEX", qGetSymbolFromIndex),
    KB_METHOD_FN(DynamicTabControl, "__QGETPAGEFROMINDEX",
                 [](DynamicTabControl& c, int i) { return windowValue(c.qGetPageFromIndex(i)); }),
    KB_METHOD_FN(DynamicTabControl, "GETEXISTINGPAGEFROMSYMBOL",
                 [](DynamicTabControl& c, const core::Symbol& s) {
                     return windowValue(c.getExistingPageFromSymbol(s));
                 }),
    KB_METHOD(DynamicTabControl, isCreated),
    KB_METHOD_FN(DynamicTabControl, "GETPAGE",
                 [](DynamicTabControl& c, const core::Value& v) {
                     return windowValue(c.getPage(v));
                 }),
    KB_METHOD_FN(DynamicTabControl, "GETCREATEDPAGES",
                 [](DynamicTabControl& c) {
                     // Each page becomes an array of three: symbol, 0-based position, window.
                     core::Array list;
                     for (const auto& e : c.getCreatedPages())
                         list.push_back(
                             core::Value::array({core::Value(e.symbol), core::Value(e.position),
                                                 windowValue(e.page)}));
                     return core::Value::array(std::move(list));
                 }),
    KB_METHOD_FN(DynamicTabControl, "SELECTTAB",
                 [](DynamicTabControl& c, const core::Value& v) { c.selectTabAndFocus(v); }),
    KB_METHOD(DynamicTabControl, selectNextTab), KB_METHOD(DynamicTabControl, selectPreviousTab),
    KB_METHOD_FN(DynamicTabControl, "__FOCUSPAGE",
                 [](DynamicTabControl& c, const core::Value&) { c.focusPage(); }),
    // With a page symbol the page's tab; without one the control, as through the base.
    KB_METHOD_FN(DynamicTabControl, "DISABLE",
                 [](DynamicTabControl& c, const core::Value& v) {
                     // An argument that is neither a symbol nor nil changes nothing.
                     if (v.isSymbol())
                         c.disableTab(v.asSymbol());
                     else if (v.isNil())
                         c.disable();
                 }),
    KB_METHOD_FN(DynamicTabControl, "ENABLE",
                 [](DynamicTabControl& c, const core::Value& v) {
                     if (v.isSymbol())
                         c.enableTab(v.asSymbol());
                     else if (v.isNil())
                         c.enable();
                 }),
    KB_METHOD_FN(DynamicTabControl, "ISENABLED",
                 [](DynamicTabControl& c, const core::Value& v) {
                     return v.isSymbol() && c.tabEnabled(v.asSymbol());
                 }),
    KB_METHOD_FN(DynamicTabControl, "MAXPAGESIZE",
                 [](DynamicTabControl& c) { return sizeValue(c.maxPageSize()); }),
    KB_METHOD_FN(DynamicTabControl, "MAXSIZE",
                 [](DynamicTabControl& c) { return sizeValue(c.maxSize()); }),
    KB_METHOD_FN(DynamicTabControl, "AUTOSIZE",
                 [](DynamicTabControl&, const core::Value&) { return false; }),
    KB_METHOD_FN(DynamicTabControl, "TOOLTIPTEXT",
                 [](DynamicTabControl&) { return DynamicTabControl::toolTipText(); }))

// Paints the disabled tabs after the tab bar has painted itself, and refuses presses on them.
class DisabledTabPainter : public QObject {
  public:
    // The bar is the parent, so Qt deletes the painter together with the bar if the bar goes
    // first.
    DisabledTabPainter(DynamicTabControl* c, QTabBar* bar) : QObject(bar), c_(c), bar_(bar) {}

  protected:
    // Calling the bar's event() directly does not pass through the installed filters, so the
    // nested paint does not come back here and recurse. The cast to QObject is there because
    // event() is public in that class but protected in the widget classes.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != bar_) return false;
        switch (e->type()) {
            case QEvent::Paint:
                if (c_->disabled_.empty()) return false;
                // The bar first, so that the grey tabs lie over what it drew.
                static_cast<QObject*>(bar_)->event(e);
                c_->paintDisabledTabs();
                // The bar has already painted; returning false would make it paint again over the
                // grey tabs.
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                // True swallows the press before the bar can select the tab.
                return c_->pressRefused(static_cast<QMouseEvent*>(e)->position().toPoint());
            default:
                return false;
        }
    }

  private:
    DynamicTabControl* c_;
    QTabBar* bar_;
};

DynamicTabControl::DynamicTabControl(gui::Window* owner, int id) : gui::TabControl(owner, id) {
    setPageOnFirstTab(false);
    // The filter sits on the bar and not on the tab widget, because Qt sends the paint and mouse
    // events of the tabs to the bar.
    painter_ = new DisabledTabPainter(this, tabs()->tabBar());
    tabs()->tabBar()->installEventFilter(painter_);
}

DynamicTabControl::~DynamicTabControl() {
    // The widget may outlive the control on its window's surface.
    if (widget()) tabs()->tabBar()->removeEventFilter(painter_);
    // painter_ is a QPointer: if the bar is already gone it took the painter along, and this
    // deletes a null pointer.
    delete painter_;
}

// The tab goes in behind the last one, so no pending position has to shift. The index that
// insertTab returns is what gets stored.
bool DynamicTabControl::appendDynamicTab(const core::Symbol& page, const std::string& caption) {
    int at = insertTab(tabCount(), page, caption.empty() ? page.name() : caption, {});
    if (at < 0) return false;
    pending_.push_back({page, at});
    return true;
}

bool DynamicTabControl::insertDynamicTab(int position, const core::Symbol& page,
                                         const std::string& caption, int image) {
    (void)image;
    // The position counts from 1 here, while insertTab and pending_ count from 0. With three tabs
    // the values 1 to 4 are accepted, 4 meaning behind the last tab.
    if (position < 1 || position > tabCount() + 1) return false;
    int at = insertTab(position - 1, page, caption, {});
    if (at < 0) return false;
    // Pending tabs at or behind the new one move up. Position 2 gives index 1, so entries at 1 and
    // 2 become 2 and 3. The new entry is added after the loop, or it would be shifted as well.
    for (auto& e : pending_)
        if (e.position >= at) ++e.position;
    pending_.push_back({page, at});
    return true;
}

bool DynamicTabControl::changeTabText(const core::Symbol& page, const std::string& text) {
    int i = qGetIndexFromSymbol(page);
    if (i < 0 || text.empty()) return false;
    tabs()->setTabText(i, QString::fromStdString(text));
    return true;
}

std::string DynamicTabControl::getTabText(const core::Symbol& page) const {
    int i = qGetIndexFromSymbol(page);
    if (i < 0) return {};
    // The cut counts QString characters before the conversion to UTF-8, so the result can be
    // longer than 127 bytes.
    return tabs()->tabText(i).left(kMaxTabText).toStdString();
}

bool DynamicTabControl::deleteTab(const core::Symbol& page) {
    // The index and the shown tab are read before the base deletes anything, since the symbol no
    // longer leads to its old position afterwards.
    int p = qGetIndexFromSymbol(page);
    core::Symbol shown = selectedTab();
    // Removing a tab can make Qt choose another current tab. While the flag is set, pageFromIndex
    // builds no page for it. The flag is cleared before the result is tested, so a failed deletion
    // does not leave it set.
    deleting_ = true;
    bool ok = gui::TabControl::deleteTab(page);
    deleting_ = false;
    if (!ok) return false;
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const PendingEntry& e) { return e.symbol == page; });
    if (it != pending_.end()) {
        removeTipText(page);
        pending_.erase(it);
    }
    // Closes the gap: after index 1 is deleted, pending entries at 2 and 3 become 1 and 2, and one
    // at 0 stays.
    for (auto& e : pending_)
        if (e.position > p) --e.position;
    // A symbol left in the list would make a later tab with the same symbol start out disabled.
    removeDisable(page);
    // The tab shown in place of a deleted one needs its page now.
    if (selectedTab() != shown && tabs()->currentIndex() >= 0)
        qGetPageFromIndex(tabs()->currentIndex());
    return true;
}

bool DynamicTabControl::deleteAllTabs() {
    deleting_ = true;
    bool ok = gui::TabControl::deleteAllTabs();
    deleting_ = false;
    // When the base refuses, the tabs remain and both lists must go on describing them.
    if (ok) {
        pending_.clear();
        disabled_.clear();
    }
    return ok;
}

int DynamicTabControl::qGetIndexFromSymbol(const core::Symbol& page) const {
    int i = createdIndexFromSymbol(page);
    if (i >= 0) return i;
    for (const auto& e : pending_)
        if (e.symbol == page) return e.position;
    return -1;
}

core::Symbol DynamicTabControl::qGetSymbolFromIndex(int position) const {
    core::Symbol s = createdSymbolFromIndex(position);
    if (!s.empty()) return s;
    for (const auto& e : pending_)
        if (e.position == position) return e.symbol;
    return {};
}

// Gives the created page, or builds the pending one: make the window from the symbol, take the
// entry off the list, place the page, then tell the owner. A position in neither list is left to
// the base.
gui::Window* DynamicTabControl::qGetPageFromIndex(int position) {
    if (gui::Window* w = createdPageFromIndex(position)) return w;
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const PendingEntry& e) { return e.position == position; });
    if (it == pending_.end()) return gui::TabControl::pageFromIndex(position);
    // A copy, because the erase below invalidates the iterator while the entry is still needed for
    // the tip text and for a failed placement.
    PendingEntry entry = *it;
    std::shared_ptr<gui::Window> made = makePageByName(entry.symbol);
    if (!made) return nullptr;
    // No longer pending before the page builds itself, so that nothing it asks makes it twice.
    pending_.erase(it);
    gui::Window* page = placePage(position, made);
    if (!page) {
        // Pending again, so that a later request can retry. The entry lands at the end of the
        // list, which does not matter because lookups compare stored positions and not the order.
        pending_.push_back(entry);
        return nullptr;
    }
    addTipText(entry.symbol, page->caption());
    ownerHook(*this, core::Symbol("TABDYNAMICCREATE"), {core::Value(made)});
    return page;
}

gui::Window* DynamicTabControl::getExistingPageFromSymbol(const core::Symbol& page) const {
    return createdPageFromIndex(createdIndexFromSymbol(page));
}

bool DynamicTabControl::isCreated(const core::Symbol& page) const {
    return createdIndexFromSymbol(page) >= 0;
}

gui::Window* DynamicTabControl::getPage(const core::Value& v) {
    if (v.isSymbol()) return getExistingPageFromSymbol(v.asSymbol());
    if (v.isNumber()) return qGetPageFromIndex(static_cast<int>(v.asNumber()));
    return nullptr;
}

core::Symbol DynamicTabControl::getSymItemFromPos(gui::Point p) const {
    QTabBar* bar = tabs()->tabBar();
    // tabAt expects the bar's own coordinates, so the point is mapped from the tab widget first.
    // Outside the tabs it gives -1.
    int i = bar->tabAt(bar->mapFrom(tabs(), QPoint(p.x, p.y)));
    return i >= 0 ? qGetSymbolFromIndex(i) : core::Symbol();
}

std::vector<DynamicTabControl::PageEntry> DynamicTabControl::getCreatedPages() const {
    std::vector<PageEntry> r;
    // The base's list counts positions from 1, PageEntry from 0: its position 3 becomes 2.
    for (const auto& c : createdPages()) r.push_back({c.symbol, c.position - 1, c.page});
    return r;
}

// Overrides the base lookup so that it finds pending tabs as well as created ones.
int DynamicTabControl::indexFromSymbol(const core::Symbol& tab) const {
    return qGetIndexFromSymbol(tab);
}

core::Symbol DynamicTabControl::symbolFromIndex(int index) const {
    return qGetSymbolFromIndex(index);
}

gui::Window* DynamicTabControl::pageFromIndex(int index) {
    // While tabs go, the positions of the pending pages are not yet in step.
    if (deleting_) return createdPageFromIndex(index);
    return qGetPageFromIndex(index);
}

void DynamicTabControl::selectTabAndFocus(const core::Value& v) {
    core::Symbol s;
    if (v.isSymbol() || v.isString())
        s = v.isSymbol() ? v.asSymbol() : core::Symbol(v.asString());
    else if (v.isNumber())
        s = qGetSymbolFromIndex(static_cast<int>(v.asNumber()));
    // When there is no symbol or the selection fails, the focus stays where it is.
    if (s.empty() || !selectTab(s)) return;
    gui::Window* page = createdPageFromIndex(tabs()->currentIndex());
    // A cast of a null pointer gives null, so this also ends the call for a tab without a page.
    // Other kinds of page are selected but not focused.
    if (!dynamic_cast<gui::DataWindow*>(page) && !dynamic_cast<gui::DialogWindow*>(page)) return;
    focusCurrentPage();
}

// With three tabs and the last one selected, n is 3, which passes the first test; no tab has that
// position, so the empty symbol leads back to tab 0.
void DynamicTabControl::selectNextTab() {
    int n = qGetIndexFromSymbol(selectedTab()) + 1;
    if (n > tabCount()) n = 0;
    core::Symbol s = qGetSymbolFromIndex(n);
    if (s.empty()) s = qGetSymbolFromIndex(0);
    if (!s.empty()) selectTabAndFocus(core::Value(s));
}

void DynamicTabControl::selectPreviousTab() {
    int n = qGetIndexFromSymbol(selectedTab()) - 1;
    // From tab 0 the step gives -1, which becomes the last index, 3 with four tabs.
    if (n == -1) n = tabCount() - 1;
    core::Symbol s = qGetSymbolFromIndex(n);
    if (!s.empty()) selectTabAndFocus(core::Value(s));
}

void DynamicTabControl::focusPage() {
    static const core::Symbol kHasFocus("HASFOCUS");
    auto flag = [&](bool on) {
        // The page is looked up at each call, since focusing can change which one is shown. Asking
        // for created pages only keeps the flag from building a page.
        gui::Window* p = createdPageFromIndex(tabs()->currentIndex());
        if (p) p->sendIfDefined(kHasFocus, {core::Value(on)});
    };
    flag(false);
    gui::TabControl::focusPage();
    flag(true);
}

void DynamicTabControl::disableTab(const core::Symbol& page) {
    // Each symbol is stored once, because removeDisable erases just the first match.
    if (std::find(disabled_.begin(), disabled_.end(), page) != disabled_.end()) return;
    disabled_.push_back(page);
    if (selectedTab() == page) {
        // The search starts at the first tab and not next to the disabled one. The page is already
        // in disabled_ and cannot be chosen again; if no tab is enabled, the selection stays.
        for (int i = 0; i < tabCount(); ++i) {
            core::Symbol s = qGetSymbolFromIndex(i);
            if (tabEnabled(s)) {
                selectTabAndFocus(core::Value(s));
                break;
            }
        }
    } else {
        updateTabBar(page);
    }
}

void DynamicTabControl::enableTab(const core::Symbol& page) {
    removeDisable(page);
    updateTabBar(page);
}

bool DynamicTabControl::tabEnabled(const core::Symbol& page) const {
    return std::find(disabled_.begin(), disabled_.end(), page) == disabled_.end();
}

void DynamicTabControl::removeDisable(const core::Symbol& page) {
    auto it = std::find(disabled_.begin(), disabled_.end(), page);
    if (it != disabled_.end()) disabled_.erase(it);
}

void DynamicTabControl::updateTabBar(const core::Symbol& page) {
    int i = qGetIndexFromSymbol(page);
    // Only the rectangle of this tab is scheduled for repainting; the paint event then passes
    // through DisabledTabPainter.
    if (i >= 0) tabs()->tabBar()->update(tabs()->tabBar()->tabRect(i));
}

bool DynamicTabControl::pressRefused(const QPoint& barPoint) const {
    int i = tabs()->tabBar()->tabAt(barPoint);
    return i >= 0 && !tabEnabled(qGetSymbolFromIndex(i));
}

// Must run within the bar's paint event, since Qt allows painting on a widget only there.
void DynamicTabControl::paintDisabledTabs() {
    QTabBar* bar = tabs()->tabBar();
    QPainter p(bar);
    QFont font = bar->font();
    p.setFont(font);
    QFontMetrics fm(font);
    p.setPen(bar->palette().color(QPalette::Disabled, QPalette::Text));
    for (const auto& s : disabled_) {
        int i = qGetIndexFromSymbol(s);
        // disableTab accepts symbols that have no tab, so such an entry is passed over.
        if (i < 0) continue;
        QRect r = bar->tabRect(i);
        QString text = QString::fromStdString(getTabText(s));
        // In a tab text the ampersand marks the shortcut letter; this form of drawText would draw
        // it as a character.
        text.remove(QLatin1Char('&'));
        // Covers the text that the bar drew but leaves a frame of two pixels on each side.
        p.fillRect(r.adjusted(2, 2, -2, -2), bar->palette().color(QPalette::Button));
        // Centres the text: a tab at 100 that is 80 wide, with a text of 40, starts at 120.
        int x = r.left() + (r.width() - fm.horizontalAdvance(text)) / 2;
        int y = 3 + (r.height() - fm.height()) / 2;
        // drawText takes the baseline, so the ascent is added to the top of the text.
        p.drawText(x, y + fm.ascent(), text);
    }
}

gui::Dimension DynamicTabControl::maxPageSize() const {
    // QTabWidget keeps its pages in an inner QStackedWidget, whose size leaves out the tab bar.
    // Without one the whole client area is given.
    if (auto* stack = tabs()->findChild<QStackedWidget*>())
        return {stack->width(), stack->height()};
    return maxSize();
}

gui::Dimension DynamicTabControl::maxSize() const {
    return {widget()->width(), widget()->height()};
}

}  // namespace kb::ui
