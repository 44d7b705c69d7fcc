#include "platform/gui/TabControl.h"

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
        ensurePage(static_cast<size_t>(index));
        tabSelected(tabs_[static_cast<size_t>(index)].symbol);
    });
}

QTabWidget* TabControl::tabs() const {
    return static_cast<QTabWidget*>(widget());
}

void TabControl::appendTab(const core::Symbol& tab, const std::string& caption,
                           PageFactory factory) {
    Tab t{tab, std::move(factory), nullptr, new QWidget()};
    auto* layout = new QVBoxLayout(t.slot);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_.push_back(std::move(t));
    // Adding the first tab selects it, which creates its page.
    tabs()->addTab(tabs_.back().slot, QString::fromStdString(caption));
}

void TabControl::appendDynamicTab(const core::Symbol& pageClass, const std::string& caption) {
    appendTab(pageClass, caption, [pageClass](Window* owner) -> std::shared_ptr<Window> {
        core::Value args[] = {core::Value(owner ? owner->shared_from_this() : core::ObjectPtr()),
                              core::Value(0)};
        core::ObjectPtr o = core::ClassRegistry::instance().create(pageClass, core::Args(args, 2));
        auto w = std::dynamic_pointer_cast<Window>(o);
        if (!w) core::services().debugOutput("Class " + pageClass.name() + " not found!");
        return w;
    });
}

int TabControl::tabCount() const {
    return static_cast<int>(tabs_.size());
}

int TabControl::tabIndex(const core::Symbol& tab) const {
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].symbol == tab) return static_cast<int>(i) + 1;
    return 0;
}

core::Symbol TabControl::tabSymbol(int index) const {
    return index >= 1 && index <= tabCount() ? tabs_[static_cast<size_t>(index - 1)].symbol
                                             : core::Symbol();
}

Window* TabControl::ensurePage(size_t index) {
    Tab& t = tabs_[index];
    if (t.page) return t.page.get();
    if (!t.factory) return nullptr;
    std::shared_ptr<Window> w = t.factory(owner());
    if (!w) return nullptr;
    w->setHostWidget(t.slot);
    w->create();
    if (w->widget()) {
        t.slot->layout()->addWidget(w->widget());
        w->widget()->show();
    }
    if (owner() && !w->menu() && owner()->menuPtr()) w->setMenu(owner()->menuPtr());
    t.page = std::move(w);
    return t.page.get();
}

Window* TabControl::page(const core::Symbol& tab) {
    int i = tabIndex(tab);
    return i ? ensurePage(static_cast<size_t>(i - 1)) : nullptr;
}

bool TabControl::pageCreated(const core::Symbol& tab) const {
    int i = tabIndex(tab);
    return i && tabs_[static_cast<size_t>(i - 1)].page != nullptr;
}

Window* TabControl::currentPage() {
    int i = tabs()->currentIndex();
    return i >= 0 ? ensurePage(static_cast<size_t>(i)) : nullptr;
}

core::Symbol TabControl::selectedTab() const {
    return tabSymbol(tabs()->currentIndex() + 1);
}

bool TabControl::selectTab(const core::Symbol& tab) {
    int i = tabIndex(tab);
    if (!i || !tabs()->isTabEnabled(i - 1)) return false;
    tabs()->setCurrentIndex(i - 1);
    return true;
}

void TabControl::selectNextTab() {
    int n = tabCount();
    for (int k = 1; k <= n; ++k) {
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
    tabs_.erase(tabs_.begin() + (i - 1));
    tabs()->removeTab(i - 1);
    t.page.reset();
    delete t.slot;
    return true;
}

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

std::vector<TabControl::CreatedPage> TabControl::createdPages() const {
    std::vector<CreatedPage> r;
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].page)
            r.push_back({tabs_[i].symbol, static_cast<int>(i) + 1, tabs_[i].page.get()});
    return r;
}

void TabControl::focusPage() {
    if (Window* p = currentPage()) p->focusNext();
}

void TabControl::tabSelected(const core::Symbol& tab) {
    if (owner() && owner()->respondsTo("TABSELECT"))
        owner()->send("TABSELECT", {core::Value(shared_from_this()), core::Value(tab)});
}

}  // namespace kb::gui
