#pragma once
// Tab control whose pages are windows created on first selection (or first request): a page
// is made by a factory or by class name through the class registry with the arguments
// {owner window, 0}. Changing the tab calls the owner's TABSELECT(control, tab symbol) when it
// has one.
//
// Keys, as in any tabbed dialog: Tab reaches the tab bar after the window's controls before
// the tab control, then the shown page's controls first to last, then the window's controls
// after it (Window::orderFocusChain); Shift+Tab goes back. Ctrl+Tab and Ctrl+Shift+Tab from
// anywhere in the window, and the arrow keys on the tab bar, switch the page; Ctrl+Tab puts the
// focus into the page it shows.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "platform/gui/Control.h"

class QShortcut;
class QTabWidget;

namespace kb::gui {

class TabControl : public Control {
    KB_OBJECT(TabControl)
  public:
    using PageFactory = std::function<std::shared_ptr<Window>(Window* owner)>;
    TabControl(Window* owner, int id);
    ~TabControl() override;

    void appendTab(const core::Symbol& tab, const std::string& caption, PageFactory factory);
    // Inserts a tab before the 0-based position (at the end when it is out of range); answers
    // the tab's position.
    int insertTab(int position, const core::Symbol& tab, const std::string& caption,
                  PageFactory factory);
    // The page class is created by name with {owner, 0}; false when the tab was not added.
    virtual bool appendDynamicTab(const core::Symbol& pageClass, const std::string& caption);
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
    virtual void selectNextTab();
    virtual void selectPreviousTab();
    // Disabling the current tab moves to the first enabled one.
    virtual void disableTab(const core::Symbol& tab);
    virtual void enableTab(const core::Symbol& tab);
    virtual bool tabEnabled(const core::Symbol& tab) const;
    // Removes a tab and its page; false when there is no such tab.
    virtual bool deleteTab(const core::Symbol& tab);
    virtual bool deleteAllTabs();
    void addTipText(const core::Symbol& tab, const std::string& text);
    void removeTipText(const core::Symbol& tab);
    // The pages made so far, in the order they were made, with their tab symbols and 1-based
    // positions.
    struct CreatedPage {
        core::Symbol symbol;
        int position = 0;
        Window* page = nullptr;
    };
    std::vector<CreatedPage> createdPages() const;
    // Moves the focus into the current page (its first control that takes it).
    virtual void focusPage();
    // The focus where it last was on the shown page, else on its first control that takes it.
    void focusCurrentPage();
    QTabWidget* tabs() const;
    // The tab bar, then the pages' controls, each page in tab order.
    void appendFocusChain(std::vector<QWidget*>& chain) const override;
    // The shown page's controls: Enter moves from the field before the tab control into the
    // page and from the page's last field on, never onto the tab bar, where it would press the
    // default button.
    void appendFieldOrder(std::vector<Control*>& order) override;

  protected:
    virtual void tabSelected(const core::Symbol& tab);
    // The lookups that the control's own selection, deletion and page code goes through
    // (0-based positions; -1, the empty symbol or null when there is none). A subclass that
    // keeps pages of its own answers for them; by default they cover every tab, and a page is
    // made from its tab's factory.
    virtual int indexFromSymbol(const core::Symbol& tab) const;
    virtual core::Symbol symbolFromIndex(int index) const;
    virtual Window* pageFromIndex(int index);
    // The same over the tabs whose page exists.
    int createdIndexFromSymbol(const core::Symbol& tab) const;
    core::Symbol createdSymbolFromIndex(int index) const;
    Window* createdPageFromIndex(int index) const;
    // Builds a page made elsewhere into the tab at the position, with the owner's menu when it
    // has none; the page then counts as created. Null when the page or the position is none.
    Window* placePage(int index, std::shared_ptr<Window> page);
    // An instance of the page class named by the symbol, constructed with {owner, 0}; null
    // (and a trace line) when there is no window class of that name.
    std::shared_ptr<Window> makePageByName(const core::Symbol& pageClass) const;
    // Off: adding the first tab, which selects it, makes no page yet; the page is made when the
    // tab is next selected or the page is asked for. On by default.
    void setPageOnFirstTab(bool on) { pageOnFirstTab_ = on; }

  private:
    struct Tab {
        core::Symbol symbol;
        PageFactory factory;
        std::shared_ptr<Window> page;
        QWidget* slot = nullptr;
        int made = 0;  // the page's place in the order of creation
    };
    Window* ensurePage(size_t index);
    // Ctrl+Tab (forward) or Ctrl+Shift+Tab: the next or previous tab, the focus in its page.
    void stepTab(bool forward);
    std::vector<Tab> tabs_;
    std::vector<QPointer<QShortcut>> shortcuts_;
    bool pageOnFirstTab_ = true;
    bool adding_ = false;
    int pagesMade_ = 0;
};

}  // namespace kb::gui
