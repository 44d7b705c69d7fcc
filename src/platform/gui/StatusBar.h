#pragma once
// Status bar and tool bar of a shell window. A tool bar button sends its command symbol to the
// window the bar belongs to, as a menu item does.

#include <memory>
#include <string>

#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include "platform/core/Object.h"

namespace kb::gui {

class Window;

class StatusBar : public core::Object {
    KB_OBJECT(StatusBar)
  public:
    StatusBar();
    ~StatusBar() override;
    void setMessage(const std::string& text);
    void clearMessage();
    std::string message() const;
    QStatusBar* qbar() const;

  private:
    QPointer<QStatusBar> bar_;
};

class ToolBar : public core::Object {
    KB_OBJECT(ToolBar)
  public:
    ToolBar();
    ~ToolBar() override;
    void appendItem(const core::Symbol& command, const std::string& caption,
                    const std::string& toolTip = {});
    void appendSeparator();
    void enableItem(const core::Symbol& command, bool on = true);
    bool trigger(const core::Symbol& command);
    void setOwnerWindow(Window* w) { owner_ = w; }
    QToolBar* qbar() const { return bar_; }

  private:
    QPointer<QToolBar> bar_;
    Window* owner_ = nullptr;
};

}  // namespace kb::gui
