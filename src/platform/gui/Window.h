#pragma once
// The base of every window of the program: a core::Object that owns its toolkit widgets (the
// frame and the canvas, called the surface, on which controls lie), its controls in tab order,
// its key table, menu and accelerators.
//
// Windows are created in two steps so that the hooks of subclasses run: construct the object
// (std::make_shared), then create() (or makeWindow<T>(...), which does both). create() calls
// preInit(), builds the widgets (createWidgets()), creates one control per template line
// through createControl() (override it to put your own control class on an id), sets the tab
// order to the creation order, then calls postInit().
//
// Events reach the virtual handlers (keyDown, keyUp, ...); a handler that returns true consumes
// the event. Keys are handled in this order: the control's handler, the control's key table,
// the window's handler (Esc closes when escKeyClose is on, Enter presses the default button),
// the accelerators, and on key release the window's key table (setKey), which is consulted only
// without Ctrl and Alt. Unconsumed keys travel on to the windows the widget lies in.
//
// Commands (menu items, tool bar buttons, push buttons) are symbols: dispatchCommand() calls
// the window's method of that name (core::Object::send) and otherwise hands the command to the
// owner; the last owner calls unhandledCommand(), which takes the command as a class name: the
// class is created by name with that window as owner ({owner}) and shown, and the window keeps
// it (adopt) until the window goes. A command that names nothing has no effect.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "platform/core/Object.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Events.h"
#include "platform/gui/GuiTypes.h"

class QFont;

namespace kb::gui {

class Control;
class PrintingDevice;
class Menu;
class Accelerator;
class StatusBar;

// A key binding: a code block called with the focused control (or NIL), or a C++ handler.
struct KeyBinding {
    core::Value block;
    std::function<void(Control*)> handler;
    explicit operator bool() const { return !block.isNil() || handler; }
};

class Window : public core::Object {
    KB_OBJECT(Window)
  public:
    explicit Window(Window* owner = nullptr);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Builds widgets and controls once; later calls do nothing.
    void create();
    bool created() const { return created_; }
    // A widget to build the frame in (a tab page's slot); set before create().
    void setHostWidget(QWidget* host) { host_ = host; }
    QWidget* hostWidget() const { return host_; }

    Window* owner() const { return owner_; }
    // The toolkit widgets: the frame (the outer window) and the surface (the canvas).
    QWidget* widget() const { return frame_; }
    QWidget* surface() const { return surface_; }

    // Template. The window keeps a copy whose texts that name a string id hold that id's text
    // from the string table as it is now.
    void setTemplate(const DialogTemplate& t);
    // Uses the registered template of that name; false (and a debug line) when there is none.
    bool useTemplate(const core::Symbol& name);
    const DialogTemplate* dialogTemplate() const { return hasTemplate_ ? &template_ : nullptr; }
    QFont dialogFont() const;
    BaseUnits baseUnits() const;
    // Pixels of a rectangle in dialog units, as the template's font gives them.
    QRect dluToPixels(int x, int y, int cx, int cy) const;

    // Caption and hyper label.
    std::string caption() const;
    virtual void setCaption(const std::string& text);
    const HyperLabel& hyperLabel() const { return hyperLabel_; }
    void setHyperLabel(const HyperLabel& h) { hyperLabel_ = h; }

    // Geometry: size is the outer size, origin the lower-left corner relative to the owner's
    // canvas (the screen for a top-level window), y up; the canvas area is the client area.
    Dimension size() const;
    void setSize(Dimension d);
    Point origin() const;
    void setOrigin(Point p);
    BoundingBox canvasArea() const;
    void center();

    // Showing and closing.
    virtual void show(int showState = SHOW_NORMAL);
    virtual void hide();
    bool isHidden() const;
    // True from hide() until the next show(); a window not yet shown is not hidden in this sense.
    bool hiddenByHide() const { return hiddenByHide_; }
    void toTop();
    // An MDI child (or a page of one) that is hidden or has another child in front of it: a
    // focus put into it later would bring it forward again.
    bool leftTheFront() const;
    // An MDI child (or a page of one) that is shown and the active child.
    bool inFront() const;
    // Asks queryClose(); when it agrees the window closes. True when it closed.
    virtual bool close();
    virtual bool queryClose() { return true; }
    // Ends the window (closes it without asking).
    virtual void endWindow();

    // The system menu's Close (and the title bar's close button); off, the user cannot close
    // the window from its frame.
    void enableSysClose(bool on);
    bool sysCloseEnabled() const { return sysClose_; }
    // The smallest outer size the user can give the window.
    void setMinSize(Dimension d);
    Dimension minSize() const { return minSize_; }
    // Takes the window down: its controls and widgets go; the object reports destroyed().
    void destroy() override;

    // The mouse pointer: POINTER_HOURGLASS or POINTER_ARROW.
    void setPointer(int pointer);
    int pointer() const { return pointer_; }

    // Controls.
    const std::vector<std::shared_ptr<Control>>& controls() const { return controls_; }
    Control* control(int id) const;
    Control* control(const core::Symbol& name) const;
    template <class T>
    T* controlAs(int id) const {
        return dynamic_cast<T*>(control(id));
    }
    void addControl(std::shared_ptr<Control> c);
    // Takes a control off the window (layouts made at run time): it leaves the control list
    // and loses the focus, and its widget goes after the pending events.
    void removeControl(Control* c);
    Control* currentControl() const { return current_; }
    Control* lastFocus() const { return lastFocus_; }
    // Moves the focus to the next or previous control that takes it; queued: after the
    // pending events (the platform's posted focus message). From a control, the step goes
    // through the controls of the window that holds this one (a tab page's owner) in template
    // order, a tab control standing for its shown page's controls, so Enter passes from the
    // window's fields into the page and on to the fields and buttons after it. A window
    // without a current control focuses its own first (last) control that takes the focus.
    void focusNext(bool queued = false);
    void focusPrevious(bool queued = false);
    // This window's controls in that order, appended.
    void appendFieldOrder(std::vector<Control*>& order);
    // The keyboard's Tab order (the toolkit's focus chain) in reading order over the window
    // that holds this one (this window, or the window whose tab page it is, outwards): its
    // controls in template order, where a tab control stands its tab bar followed by the
    // controls of its pages (each page in tab order; only the shown page's are reached), then
    // the controls after it. Shift+Tab goes the same way back. Building the controls and
    // placing a tab page call it; a window that adds controls later may call it again.
    void orderFocusChain();
    // The widgets of this window's part of that order, appended.
    void appendFocusChain(std::vector<QWidget*>& chain) const;
    // Delayed focus: the control gets the focus after the pending events (the platform's
    // posted focus message). One control waits at a time: a later request replaces a waiting
    // one, so two requests in a row focus the second, once. While the window is hidden by
    // hide() the message leaves the control waiting; show() then focuses it. A control that is
    // gone by then is dropped. A null control is ignored.
    void setFocusDelayed(Control* c);
    // The control waiting for the delayed focus, null when none (or when it is gone).
    Control* pendingFocus() const;
    // Focuses the waiting control now; true when there was a live one (it no longer waits).
    bool checkFocusControl();
    // Runs an action after the pending events (the platform's posted private message); it is
    // dropped when the window is gone by then.
    void post(std::function<void()> action);
    // The default push button (BS_DEFPUSHBUTTON), or null.
    Control* defaultButton() const;
    void setDefaultButton(int id);  // 0 clears

    // Keys.
    // The one way a key gets bound or unbound (an empty binding unbinds): the layer's windows
    // keep their ordered table of SETKEY in step with it.
    virtual void setKey(int vk, KeyBinding binding);
    void setKey(int vk, core::Value block) { setKey(vk, KeyBinding{std::move(block), {}}); }
    void setKey(int vk, std::function<void(Control*)> f) {
        setKey(vk, KeyBinding{{}, std::move(f)});
    }
    KeyBinding key(int vk) const;
    // True when the focused control's key table, this window's or (for a tab page) an owner's
    // binds the key; Esc and Enter then leave their built-in meaning to the binding.
    bool hasKeyBinding(int vk, const Control* focused) const;
    void setEscKeyClose(bool on) { escKeyClose_ = on; }
    bool escKeyClose() const { return escKeyClose_; }
    // The answer to Esc, also when a control that takes Esc for itself hands it on. The
    // default: the CANCELBUTTON method, else CANCEL, else endWindow().
    virtual void escape();

    // Commands.
    virtual bool dispatchCommand(const core::Symbol& command, core::Args args = {});
    virtual bool unhandledCommand(const core::Symbol& command);
    // Keeps a window alive as long as this one (windows created by command).
    void adopt(std::shared_ptr<Window> w);
    // The windows whose owner this window is (child windows, tab pages, dialogs), in the order
    // they were made.
    const std::vector<Window*>& ownedWindows() const { return owned_; }
    virtual void buttonClick(Control& button);
    // A control's value was changed by the user (typing, ticking, choosing).
    virtual void controlValueChanged(Control&) {}

    // Menu, accelerators, status bar.
    virtual void setMenu(std::shared_ptr<Menu> menu);
    Menu* menu() const { return menu_.get(); }
    // An owned window set or dropped its menu (the shell's bar shows the active child's).
    virtual void childMenuChanged(Window&) {}
    std::shared_ptr<Menu> menuPtr() const { return menu_; }
    void setAccelerator(std::shared_ptr<Accelerator> a) { accelerator_ = std::move(a); }
    Accelerator* accelerator() const { return accelerator_.get(); }
    virtual StatusBar* statusBar() const;
    // A transient message in the status bar of this window or of the first owner that has one.
    void statusMessage(const std::string& text);
    // The message of the status bar that statusMessage writes to; empty without one.
    std::string statusText() const;

    // Tool tips of the controls: each shows its hyper label's description.
    void enableToolTips(bool on = true);
    bool toolTipsEnabled() const { return toolTips_; }
    // The window's image as it is on the screen (for printing the window).
    QPixmap image() const;
    // Prints the image on one page of the device, as large as the printable area allows with
    // its proportions kept, from the area's top-left corner. False when the window has no
    // image, the device is not valid or the job fails.
    // Not a method by name: a PRINT command that a window does not implement itself goes on
    // to its owner.
    bool print(PrintingDevice& device);

    // Files dropped on the window reach drop() when drops are enabled.
    void enableDragDropClient(bool on = true);

    // Event handlers; true consumes the event.
    virtual bool keyDown(KeyEvent& e);
    virtual bool keyUp(KeyEvent& e);
    virtual bool charEvent(CharEvent&) { return false; }
    virtual bool mouseButtonDown(MouseEvent&) { return false; }
    virtual bool mouseButtonUp(MouseEvent&) { return false; }
    virtual bool mouseButtonDoubleClick(MouseEvent&) { return false; }
    virtual bool mouseWheel(WheelEvent&) { return false; }
    virtual void resized(ResizeEvent&) {}
    virtual void moved() {}
    virtual void expose() {}
    // An edit (single- or multi-line) of the window gained or lost the focus.
    virtual void editFocusChange(Control&, bool /*gotFocus*/) {}
    virtual void activated() {}
    // The frame stopped being the active window.
    virtual void deactivated() {}
    virtual void drop(const std::vector<std::string>&) {}
    // Called when the frame goes (closed or destroyed).
    virtual void closed() {}

    // A control gained or lost the focus (each change once; a gain reports the previous
    // control's loss first).
    virtual void controlFocusChanged(Control& c, bool gotFocus);
    // Internal: controls report focus changes here; it filters repeats.
    void noteFocus(Control& c, bool gotFocus);
    // Runs the key table entry of a key for the focused control; false when there is none.
    bool runKeyTable(int vk, Control* focused);
    // The window's part of a key release that a control did not consume: keyUp(), then the key
    // table (without Ctrl and Alt), then, for a window embedded in its owner (a tab page), the
    // owner's. True when consumed.
    bool handleKeyUp(KeyEvent& e, Control* focused);

  protected:
    virtual void preInit() {}
    virtual void postInit() {}
    // Runs after postInit (a data window binds its server and shows the record here).
    virtual void completeCreation() {}
    // Makes frame and surface (setFrame). The default: one top-level widget.
    virtual void createWidgets();
    void setFrame(QWidget* frame, QWidget* surface);
    // One control for a template line; null skips the line.
    virtual std::shared_ptr<Control> createControl(const TemplateItem& item);
    virtual void buildControls();
    // The posted focus message arrives: unless the window is hidden by hide(), the pending
    // events run first, then checkFocusControl(). Subclasses may handle it otherwise.
    virtual void delayedFocusMessage();
    // Clears the hidden state for a show; true when the window had been hidden by hide().
    bool beginShow();
    // The focus of a show: a window that had been hidden by hide() focuses its waiting control
    // at once; otherwise a window without a focused control and without a waiting one focuses
    // its first control that takes the focus (a waiting one gets it from the posted message).
    void focusOnShow(bool wasHidden);
    void addOwned(Window* w);
    void removeOwned(Window* w);
    void releaseAdopted() { adopted_.clear(); }

  private:
    friend class WindowBridge;
    bool handleEvent(QObject* target, QEvent* ev);
    // A window built into its owner's surface (a tab page), not one of its own.
    bool embedded() const;
    // focusNext/focusPrevious from the current control through the outermost window's field
    // order; false when there is no current control or that order does not hold it.
    bool stepFieldOrder(bool forward);
    friend class Control;
    void forgetControlFocus(Control* c);
    void dropPendingFocus();

    Window* owner_ = nullptr;
    std::vector<Window*> owned_;
    std::vector<std::shared_ptr<Window>> adopted_;
    QPointer<QWidget> host_;
    QPointer<QWidget> frame_;
    QPointer<QWidget> surface_;
    std::unique_ptr<QObject> bridge_;
    bool created_ = false;
    bool hasTemplate_ = false;
    DialogTemplate template_;
    HyperLabel hyperLabel_;
    std::vector<std::shared_ptr<Control>> controls_;
    Control* current_ = nullptr;
    Control* focused_ = nullptr;
    Control* lastFocus_ = nullptr;
    std::map<int, KeyBinding> keys_;
    bool escKeyClose_ = false;
    int pointer_ = POINTER_ARROW;
    std::shared_ptr<Menu> menu_;
    std::shared_ptr<Accelerator> accelerator_;
    bool dropClient_ = false;
    bool sysClose_ = true;
    bool toolTips_ = true;
    bool programClose_ = false;  // a close event that close() asked for, not the user's
    bool hiddenByHide_ = false;
    // The control waiting for the delayed focus, followed through its shared pointer (or,
    // for one that has none, through its widget).
    std::weak_ptr<core::Object> pendingFocus_;
    QPointer<QWidget> pendingFocusWidget_;
    Control* pendingFocusRaw_ = nullptr;
    bool pendingFocusTracked_ = false;
    // Whether the window was the active child when the delayed focus was asked for: only a
    // window that was in front then can be replaced there meanwhile. One that was not (a
    // window outside the workspace, or not yet activated) takes its focus as asked.
    bool pendingFocusInFront_ = false;
    Dimension minSize_;
    std::string pendingCaption_;
};

// Constructs and creates a window.
template <class T, class... A>
std::shared_ptr<T> makeWindow(A&&... args) {
    auto w = std::make_shared<T>(std::forward<A>(args)...);
    w->create();
    return w;
}

// A T made from (Args) when it takes them, with its window created.
template <class T>
core::ObjectPtr windowFromArgs(core::Args args) {
    core::ObjectPtr w = core::objectFromArgs<T>(args);
    static_cast<T&>(*w).create();
    return w;
}

// Registers a window class for creation by name.
template <class T>
void registerWindowClass() {
    core::ClassRegistry::instance().add(T::staticClassInfo().name, &windowFromArgs<T>);
}

// Puts T, a test's double, in place of the window class registered under its name.
template <class T>
void replaceWindowClass() {
    core::ClassRegistry::instance().replace(T::staticClassInfo().name, &windowFromArgs<T>);
}

namespace detail {
// Marks a key release whose window chain a control has run, so that the windows it travels
// through do not run it again.
void markKeyReleaseHandled(const QEvent* e);
bool keyReleaseHandled(const QEvent* e);
}  // namespace detail

// The window object of a widget (the window whose frame or surface it is, or whose control it
// belongs to), or null.
Window* windowOf(const QWidget* w);

}  // namespace kb::gui
