#pragma once
// DYNAMICTABCONTROL, the tab control of the edit windows with pages. A form appends one tab per
// page with the symbol of the page's window class; the page window is made only when it is
// first needed (the user or the window selects the tab, or GETPAGE asks for its position), so
// a window opens with only the page it shows first. Until then the tab is pending: a symbol and
// a position. Disabled tabs are drawn grey on the button face and refuse the mouse; the window
// may still select them.

#include <string>
#include <vector>

#include <QPointer>

#include "platform/gui/TabControl.h"

namespace kb::ui {

class DynamicTabControl : public gui::TabControl {
    KB_OBJECT(DynamicTabControl)
  public:
    DynamicTabControl(gui::Window* owner, int id);
    ~DynamicTabControl() override;

    // The longest tab text that GETTABTEXT gives back (the platform's buffer of 128).
    static constexpr int kMaxTabText = 127;

    // The page is created when its tab is first shown; an empty caption becomes the symbol's
    // name. False when the tab could not be added.
    bool appendDynamicTab(const core::Symbol& page, const std::string& caption) override;
    // Before the 1-based position; a missing caption gives a tab without text.
    bool insertDynamicTab(int position, const core::Symbol& page, const std::string& caption,
                          int image);
    bool changeTabText(const core::Symbol& page, const std::string& text);
    std::string getTabText(const core::Symbol& page) const;
    bool deleteTab(const core::Symbol& page) override;
    bool deleteAllTabs() override;

    // Lookups with 0-based positions: created pages first, then the pending ones.
    int qGetIndexFromSymbol(const core::Symbol& page) const;
    core::Symbol qGetSymbolFromIndex(int position) const;
    // Makes a pending page on its first need.
    gui::Window* qGetPageFromIndex(int position);
    gui::Window* getExistingPageFromSymbol(const core::Symbol& page) const;
    bool isCreated(const core::Symbol& page) const;
    // A symbol finds created pages only; a number gives the page at that position, made when
    // it is pending; anything else gives none.
    gui::Window* getPage(const core::Value& pageOrPosition);
    // The symbol of the tab under a point of the client area (top-left origin), or empty.
    core::Symbol getSymItemFromPos(gui::Point p) const;
    struct PageEntry {
        core::Symbol symbol;
        int position = 0;  // 0-based
        gui::Window* page = nullptr;
    };
    // The pages made so far, in the order they were made.
    std::vector<PageEntry> getCreatedPages() const;
    struct PendingEntry {
        core::Symbol symbol;
        int position = 0;
    };
    const std::vector<PendingEntry>& pendingPages() const { return pending_; }
    const std::vector<core::Symbol>& disabledTabs() const { return disabled_; }

    // Selects the tab (a symbol or a 0-based position) and moves the focus into its page.
    void selectTabAndFocus(const core::Value& pageOrPosition);
    // Wrap round; disabled tabs are selected as well.
    void selectNextTab() override;
    void selectPreviousTab() override;
    // Clears the shown page's has-focus flag, focuses the page, sets the flag of the page now
    // shown.
    void focusPage() override;

    void disableTab(const core::Symbol& page) override;
    void enableTab(const core::Symbol& page) override;
    // The empty symbol counts as enabled.
    bool tabEnabled(const core::Symbol& page) const override;

    // The size of the display area for the pages, and of the client area.
    gui::Dimension maxPageSize() const;
    gui::Dimension maxSize() const;
    static std::string toolTipText() { return "."; }

  protected:
    int indexFromSymbol(const core::Symbol& tab) const override;
    core::Symbol symbolFromIndex(int index) const override;
    gui::Window* pageFromIndex(int index) override;

  private:
    friend class DisabledTabPainter;
    bool pressRefused(const QPoint& barPoint) const;
    void paintDisabledTabs();
    void updateTabBar(const core::Symbol& page);
    void removeDisable(const core::Symbol& page);
    std::vector<PendingEntry> pending_;
    std::vector<core::Symbol> disabled_;
    bool deleting_ = false;
    QPointer<QObject> painter_;  // a child of the widget
};

}  // namespace kb::ui
