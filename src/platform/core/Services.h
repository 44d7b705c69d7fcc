#pragma once
// What a lower layer needs to show something: message boxes, beeps, the wait box, the active
// window, and letting pending window events run. The GUI layer installs its implementation at
// start; tests install a recorder with scripted answers. Before either, a headless default
// writes boxes to stderr and answers with the preselected button.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace kb::core {

enum class BoxIcon { None, Stop, Information, Question, Error, Exclamation };
enum class BoxButtons { Ok, YesNo, RetryCancel, YesNoCancel };
// Replies as the Windows message box numbers them.
enum BoxReply : int {
    kReplyNone = 0,
    kReplyOk = 1,
    kReplyCancel = 2,
    kReplyRetry = 4,
    kReplyYes = 6,
    kReplyNo = 7
};

enum class BoxModality { Owner, Task, System };

struct BoxRequest {
    ObjectPtr owner;  // null: no owner
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    int defaultButton = 1;  // 1, 2 (or 3): which button Enter chooses
    bool beep = false;
    BoxModality modality = BoxModality::Owner;

    // The reply that Enter gives (the preselected button) and the one that Esc gives.
    int enterReply() const;
    int escapeReply() const;
};

class WaitBox {
  public:
    virtual ~WaitBox() = default;
    virtual void setText(std::string_view text) = 0;
    virtual void setCaption(std::string_view caption) = 0;
    // True once the user pressed the box's cancel button.
    virtual bool canceled() const = 0;
    virtual void close() = 0;
};

class Services {
  public:
    virtual ~Services() = default;
    virtual int messageBox(const BoxRequest& request) = 0;
    // The system beep (MessageBeep); -1 (all bits set) is the simple beep.
    virtual bool beep(int sound) = 0;
    virtual void tone(int hertz, int milliseconds) {}
    // The program's window that is active, or null.
    virtual ObjectPtr activeWindow() = 0;
    // True while any window of the program is on screen (a message box and the wait box
    // count), whether or not one of them has the keyboard focus: under X11 the focus can be
    // nowhere while a window of the program is shown.
    virtual bool hasVisibleWindow() { return activeWindow() != nullptr; }
    // Lets pending window events run (long operations call it now and then).
    virtual void processEvents() = 0;
    virtual std::unique_ptr<WaitBox> openWaitBox(const ObjectPtr& owner, std::string_view caption,
                                                 std::string_view text) = 0;
    // Diagnostics not meant for the user.
    virtual void debugOutput(std::string_view line);
};

Services& services();
// Installs an implementation; null puts back the headless default. Returns the previous one.
std::shared_ptr<Services> installServices(std::shared_ptr<Services> s);

// The headless default, also a base for partial implementations.
class HeadlessServices : public Services {
  public:
    int messageBox(const BoxRequest& request) override;
    bool beep(int) override { return false; }
    ObjectPtr activeWindow() override { return nullptr; }
    void processEvents() override {}
    std::unique_ptr<WaitBox> openWaitBox(const ObjectPtr&, std::string_view,
                                         std::string_view) override;
};

// Tries attempt at once and then again until it answers true, timeout has passed or stop
// answers true, keeping the window responsive between two tries (the pending events, then a
// pause of at most pause). False when the last try failed. The wait for a lock that another
// workstation holds.
bool retryResponsive(std::chrono::milliseconds timeout, std::chrono::milliseconds pause,
                     const std::function<bool()>& attempt, const std::function<bool()>& stop = {});

}  // namespace kb::core
