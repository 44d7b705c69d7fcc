/*
 * Keeps a vector of tabs in step with the pages of a Qt tab widget and makes each tab's window
 * only when it is first needed. A tab starts as an empty slot widget plus a factory; a change of
 * the current tab, or a request for its page, goes through pageFromIndex() and ensurePage() to
 * placePage(), which creates the window inside the slot. On a selection the owner then hears
 * TABSELECT through tabSelected(). Symbols are looked up in tabs_, whose order has to match the Qt
 * widget's, and the "created" lookups never make a page.
 */
#include "platform/gui/TabControl.h"

#include <algorithm>

#include <QApplication>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/core/Services.h"

namespace kb::gui {

KB_DEFINE_CLASS(TabControl, Control)

TabControl::TabControl(Window* owner, int id) : Control(owner, id) {
    auto* t = new QTabWidget();
    setWidget(t);
    QObject::connect(t, &QTabWidget::currentChanged, t, [this](int index) {
        if (index < 0 || static_cast<size_t>(index) >= tabs_.size()) return;
        // Qt selects the first tab inside insertTab(); with pageOnFirstTab_ off, its page and
        // TABSELECT are skipped here, and selectTab() can catch up on both.
        if (adding_ && !pageOnFirstTab_) return;
        // The page is made before the call, so an owner handling TABSELECT finds it in place if
        // the factory gave one.
        pageFromIndex(index);
        tabSelected(symbolFromIndex(index));
    });
    // The page keys of the whole window, wherever its focus is in it.
    if (QWidget* frame = owner ? owner->widget() : nullptr) {
        const auto shortcut = [this, t, frame](QKeySequence keys, bool forward) {
            auto* s = new QShortcut(keys, frame);
            s->setContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(s, &QShortcut::activated, t, [this, forward] { stepTab(forward); });
            shortcuts_.emplace_back(s);
        };
        shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), true);
        shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), false);
    }
}

TabControl::~TabControl() {
    // The keys lie on the window's frame, which may outlive the control.
    for (const QPointer<QShortcut>& s : shortcuts_) delete s.data();
}

QTabWidget* TabControl::tabs() const {
    return static_cast<QTabWidget*>(widget());
}

void TabControl::appendTab(const core::Symbol& tab, const std::string& caption,
                           PageFactory factory) {
    insertTab(tabCount(), tab, caption, std::move(factory));
}

int TabControl::insertTab(int position, const core::Symbol& tab, const std::string& caption,
                          PageFactory factory) {
    if (position < 0 || position > tabCount()) position = tabCount();
    Tab t{tab, std::move(factory), nullptr, new QWidget()};
    auto* layout = new QVBoxLayout(t.slot);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* slot = t.slot;
    // Must come before the Qt insertion: that can fire currentChanged at once, and its handler
    // looks the index up in tabs_.
    tabs_.insert(tabs_.begin() + position, std::move(t));
    // Adding the first tab selects it, which creates its page (unless pages wait).
    adding_ = true;
    int at = tabs()->insertTab(position, slot, QString::fromStdString(caption));
    adding_ = false;
    return at;
}

// Creates the page with the owner and a 0 as arguments; a null result, also for a class that is no
// Window, leaves a debug line.
std::shared_ptr<Window> TabControl::makePageByName(const core::Symbol& pageClass) const {
    Window* o = owner();
    core::Value args[] = {core::Value(o ? o->shared_from_this() : core::ObjectPtr()),
                          core::Value(0)};
    auto w = std::dynamic_pointer_cast<Window>(
        core::ClassRegistry::instance().create(pageClass, core::Args(args, 2)));
    if (!w) core::services().debugOutput("Class " + pageClass.name() + " not found!");
    return w;
}

bool TabControl::appendDynamicTab(const core::Symbol& pageClass, const std::string& caption) {
    appendTab(pageClass, caption, [this, pageClass](Window*) { return makePageByName(pageClass); });
    return true;
}

int TabControl::tabCount() const {
    return static_cast<int>(tabs_.size());
}

int TabControl::tabIndex(const core::Symbol& tab) const {
    // Counts from 1, with 0 for an unknown tab (-1 + 1), so callers can test it as a bool; Qt
    // calls take the value less 1.
    return indexFromSymbol(tab) + 1;
}

core::Symbol TabControl::tabSymbol(int index) const {
    return symbolFromIndex(index - 1);
}

int TabControl::indexFromSymbol(const core::Symbol& tab) const {
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].symbol == tab) return static_cast<int>(i);
    return -1;
}

core::Symbol TabControl::symbolFromIndex(int index) const {
    return index >= 0 && index < tabCount() ? tabs_[static_cast<size_t>(index)].symbol
                                            : core::Symbol();
}

Window* TabControl::pageFromIndex(int index) {
    return index >= 0 && index < tabCount() ? ensurePage(static_cast<size_t>(index)) : nullptr;
}

int TabControl::createdIndexFromSymbol(const core::Symbol& tab) const {
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].symbol == tab && tabs_[i].page) return static_cast<int>(i);
    return -1;
}

core::Symbol TabControl::createdSymbolFromIndex(int index) const {
    return createdPageFromIndex(index) ? tabs_[static_cast<size_t>(index)].symbol : core::Symbol();
}

Window* TabControl::createdPageFromIndex(int index) const {
    return index >= 0 && index < tabCount() ? tabs_[static_cast<size_t>(index)].page.get()
                                            : nullptr;
}

Window* TabControl::ensurePage(size_t index) {
    Tab& t = tabs_[index];
    if (t.page) return t.page.get();
    if (!t.factory) return nullptr;
    // A factory that gives null leaves t.page empty, so the next request tries again.
    return placePage(static_cast<int>(index), t.factory(owner()));
}

Window* TabControl::placePage(int index, std::shared_ptr<Window> w) {
    if (!w || index < 0 || index >= tabCount()) return nullptr;
    Tab& t = tabs_[static_cast<size_t>(index)];
    w->setHostWidget(t.slot);
    w->create();
    if (w->widget()) {
        t.slot->layout()->addWidget(w->widget());
        w->widget()->show();
    }
    if (owner() && !w->menu() && owner()->menuPtr()) w->setMenu(owner()->menuPtr());
    Window* placed = w.get();
    // Stored before the focus order is rebuilt, since appendFocusChain() passes over tabs without
    // a page; placed keeps the pointer because w is empty after the move.
    t.page = std::move(w);
    // The running number records the order of creation, by which createdPages() sorts.
    t.made = ++pagesMade_;
    // The page's controls join the Tab order after the tab bar.
    if (owner()) owner()->orderFocusChain();
    return placed;
}

Window* TabControl::page(const core::Symbol& tab) {
    return pageFromIndex(indexFromSymbol(tab));
}

bool TabControl::pageCreated(const core::Symbol& tab) const {
    return createdIndexFromSymbol(tab) >= 0;
}

Window* TabControl::currentPage() {
    return pageFromIndex(tabs()->currentIndex());
}

core::Symbol TabControl::selectedTab() const {
    return symbolFromIndex(tabs()->currentIndex());
}

bool TabControl::selectTab(const core::Symbol& tab) {
    int i = indexFromSymbol(tab);
    if (i < 0 || !tabs()->isTabEnabled(i)) return false;
    if (tabs()->currentIndex() == i) {
        // Already shown (the first tab, selected when it was added): its page may still wait.
        if (!createdPageFromIndex(i)) {
            pageFromIndex(i);
            tabSelected(tab);
        }
    } else {
        // currentChanged fires from here, and its handler makes the page and tells the owner.
        tabs()->setCurrentIndex(i);
    }
    return true;
}

void TabControl::selectNextTab() {
    int n = tabCount();
    for (int k = 1; k <= n; ++k) {
        // Wraps round: with 3 tabs and index 2 current, k = 1 gives 0. The last k comes back to
        // the current tab, and with no tabs the loop and its % never run.
        int i = (tabs()->currentIndex() + k) % n;
        if (tabs()->isTabEnabled(i)) {
            tabs()->setCurrentIndex(i);
            return;
        }
    }
}

void TabControl::selectPreviousTab() {
    int n = tabCount();
    for (int k = 1; k <= n; ++k) {
        // Adding n keeps the value from going negative: at index 0 of 3, k = 1 gives 2.
        int i = (tabs()->currentIndex() - k + n) % n;
        if (tabs()->isTabEnabled(i)) {
            tabs()->setCurrentIndex(i);
            return;
        }
    }
}

void TabControl::disableTab(const core::Symbol& tab) {
    int i = tabIndex(tab);
    if (!i) return;
    // Read before disabling, as Qt may itself move off a disabled current tab; the loop then
    // settles on the first enabled tab from the left, if there is one.
    bool wasCurrent = tabs()->currentIndex() == i - 1;
    tabs()->setTabEnabled(i - 1, false);
    if (wasCurrent) {
        for (int k = 0; k < tabCount(); ++k)
            if (tabs()->isTabEnabled(k)) {
                tabs()->setCurrentIndex(k);
                break;
            }
    }
}

void TabControl::enableTab(const core::Symbol& tab) {
    if (int i = tabIndex(tab)) tabs()->setTabEnabled(i - 1, true);
}

bool TabControl::tabEnabled(const core::Symbol& tab) const {
    int i = tabIndex(tab);
    return i && tabs()->isTabEnabled(i - 1);
}

bool TabControl::deleteTab(const core::Symbol& tab) {
    int i = tabIndex(tab);
    if (!i) return false;
    Tab t = std::move(tabs_[static_cast<size_t>(i - 1)]);
    // Erased before removeTab(), so a currentChanged fired there finds tabs_ already in the new
    // numbering. The entry lives on in t until its page and slot are released.
    tabs_.erase(tabs_.begin() + (i - 1));
    tabs()->removeTab(i - 1);
    t.page.reset();
    // removeTab() does not delete the slot; it goes after the page, whose widget was laid out
    // inside it.
    delete t.slot;
    return true;
}

// Each pass removes one tab even when symbols repeat, as deleteTab() then takes the first match.
bool TabControl::deleteAllTabs() {
    while (!tabs_.empty()) deleteTab(tabs_.back().symbol);
    return true;
}

void TabControl::addTipText(const core::Symbol& tab, const std::string& text) {
    if (int i = tabIndex(tab)) tabs()->setTabToolTip(i - 1, QString::fromStdString(text));
}

void TabControl::removeTipText(const core::Symbol& tab) {
    if (int i = tabIndex(tab)) tabs()->setTabToolTip(i - 1, QString());
}

// In order of creation, not of position: if tab 2 was opened before tab 1, index 2 comes first.
// Indexes count from 1.
std::vector<TabControl::CreatedPage> TabControl::createdPages() const {
    std::vector<std::pair<int, CreatedPage>> made;
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].page)
            made.push_back(
                {tabs_[i].made, {tabs_[i].symbol, static_cast<int>(i) + 1, tabs_[i].page.get()}});
    std::sort(made.begin(), made.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CreatedPage> r;
    for (auto& m : made) r.push_back(m.second);
    return r;
}

void TabControl::focusPage() {
    if (Window* p = currentPage()) p->focusNext();
}

void TabControl::appendFocusChain(std::vector<QWidget*>& chain) const {
    // The tab widget and its bar, to which it hands its focus.
    Control::appendFocusChain(chain);
    for (const Tab& t : tabs_)
        if (t.page) t.page->appendFocusChain(chain);
}

// Only the current tab counts here, and its page is made if it is still waiting, unlike in
// appendFocusChain().
void TabControl::appendFieldOrder(std::vector<Control*>& order) {
    if (Window* page = currentPage()) page->appendFieldOrder(order);
}

void TabControl::stepTab(bool forward) {
    if (forward)
        selectNextTab();
    else
        selectPreviousTab();
    // A kind that focuses the page itself has done so; the focus goes nowhere else.
    Window* page = createdPageFromIndex(tabs()->currentIndex());
    QWidget* focus = QApplication::focusWidget();
    // Focus moves only if it is not already on something inside the page; by now currentChanged
    // has had the page made.
    if (page && page->widget() && !(focus && page->widget()->isAncestorOf(focus)))
        focusCurrentPage();
}

// Goes back to the control last focused on the page if it is still enabled; otherwise the
// qualified call runs this class's focusPage() even where a derived class has its own.
void TabControl::focusCurrentPage() {
    Window* page = createdPageFromIndex(tabs()->currentIndex());
    if (!page) return;
    if (Control* last = page->lastFocus(); last && last->isEnabled())
        last->setFocus();
    else
        TabControl::focusPage();
}

void TabControl::tabSelected(const core::Symbol& tab) {
    if (owner() && owner()->respondsTo("TABSELECT"))
        owner()->send("TABSELECT", {core::Value(shared_from_this()), core::Value(tab)});
}

}  // namespace kb::gui
