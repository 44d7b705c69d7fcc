#pragma once
// Tab control whose pages are windows created on first selection (or first request): a page
// is made by a factory or by class name through the class registry with the arguments
// {owner window, 0}. Changing the tab calls the owner's TABSELECT(control, tab symbol) when it
// has one.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Control.h"

class QTabWidget;

namespace kb::gui {

class TabControl : public Control {
    KB_OBJECT(TabControl)
  public:
    using PageFactory = std::function<std::shared_ptr<Window>(Window* owner)>;
    TabControl(Window* owner, int id);

    void appendTab(const core::Symbol& tab, const std::string& caption, PageFactory factory);
    // The page class is created by name with {owner, 0}.
    void appendDynamicTab(const core::Symbol& pageClass, const std::string& caption);
    int tabCount() const;
    int tabIndex(const core::Symbol& tab) const;  // 1-based, 0 when absent
    core::Symbol tabSymbol(int index) const;
    // The page of a tab, created when it does not exist yet; null when the tab is unknown or
    // the page cannot be created.
    Window* page(const core::Symbol& tab);
    bool pageCreated(const core::Symbol& tab) const;
    Window* currentPage();
    core::Symbol selectedTab() const;
    bool selectTab(const core::Symbol& tab);
    void selectNextTab();
    void selectPreviousTab();
    // Disabling the current tab moves to the first enabled one.
    void disableTab(const core::Symbol& tab);
    void enableTab(const core::Symbol& tab);
    bool tabEnabled(const core::Symbol& tab) const;
    // Removes a tab and its page; false when there is no such tab.
    bool deleteTab(const core::Symbol& tab);
    bool deleteAllTabs();
    void addTipText(const core::Symbol& tab, const std::string& text);
    void removeTipText(const core::Symbol& tab);
    // The pages made so far, with their tab symbols and 1-based positions.
    struct CreatedPage {
        core::Symbol symbol;
        int position = 0;
        Window* page = nullptr;
    };
    std::vector<CreatedPage> createdPages() const;
    // Moves the focus into the current page (its first control that takes it).
    void focusPage();
    QTabWidget* tabs() const;

  protected:
    virtual void tabSelected(const core::Symbol& tab);

  private:
    struct Tab {
        core::Symbol symbol;
        PageFactory factory;
        std::shared_ptr<Window> page;
        QWidget* slot = nullptr;
    };
    Window* ensurePage(size_t index);
    std::vector<Tab> tabs_;
    bool inSelect_ = false;
};

}  // namespace kb::gui
