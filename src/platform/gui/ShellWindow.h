#pragma once
// The shell window: the main window with an MDI area for child windows, a menu bar, tool bar
// and status bar. Data windows whose owner is the shell become its MDI children.

#include <memory>
#include <vector>

#include <QObject>

#include "platform/gui/Window.h"

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;

namespace kb::gui {

class ToolBar;

class ShellWindow : public Window {
    KB_OBJECT(ShellWindow)
  public:
    explicit ShellWindow(Window* owner = nullptr);
    ~ShellWindow() override;

    QMainWindow* mainWindow() const;
    QMdiArea* mdiArea() const { return mdi_; }

    // The child windows (MDI children) in the order they were opened, hidden ones included;
    // the window list of the menu shows the visible ones.
    std::vector<Window*> childWindows() const;
    Window* activeChild() const;
    void activateChild(Window* w);
    // The child in front has left (closed or ended): unless another has come to the front
    // meanwhile, the one that was in front before it takes the keys, else the topmost shown.
    // With a modal box open the choice waits until the box is gone.
    void bringNextChildToFront();
    // 0 arranges minimised icons, 1 cascades, 2 tiles.
    void arrangeChildren(int style);

    void setMenu(std::shared_ptr<Menu> menu) override;
    void childMenuChanged(Window& child) override;
    StatusBar* statusBar() const override { return status_.get(); }
    void enableStatusBar(bool on = true);
    void setToolBar(std::shared_ptr<ToolBar> bar);
    ToolBar* toolBar() const { return toolBar_.get(); }

    // Internal: puts a child's content into a new MDI sub-window.
    QMdiSubWindow* embedChild(Window& child, QWidget* content);

  protected:
    void createWidgets() override;

  private:
    void showMenuOf(Window* w);
    // The menu of the child in front, or the shell's own when none or the child has none.
    void showFrontMenu();
    QMdiArea* mdi_ = nullptr;
    std::vector<Window*> children_;
    Window* frontChild_ = nullptr;     // the child last told it was activated
    std::vector<Window*> frontOrder_;  // the children in the order they were last activated
    // The context of the connections that keep children_ current; it goes with this object.
    std::unique_ptr<QObject> childTracker_;
    bool destroying_ = false;
    bool frontPending_ = false;  // a choice of the child in front waits for a modal box
    std::shared_ptr<StatusBar> status_;
    std::shared_ptr<ToolBar> toolBar_;
};

}  // namespace kb::gui
