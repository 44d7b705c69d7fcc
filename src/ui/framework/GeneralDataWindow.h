#pragma once
// The base of every window that shows a form bound to a table server: edit and new-record
// windows, their tab pages, the forms of the list and choice windows.
//
// Creation (the steps of INIT, run when the widgets are built): registration with an owner of
// class GENERALSHELLWINDOW (ADDCHILDWINDOW), the caller, the system menu's Close greyed unless
// lSysClose is set before creation (list windows set it), the owner's icon, F12 bound to the
// OKBUTTON of the control's owner when the class has OKBUTTON, PrintScreen to its PRINT. When
// the controls exist: tool tips on (ENABLEBALLOONS) and the first focus.
//
// Esc: the window whose control got Esc runs its CANCELBUTTON, else CANCEL; a tab page runs its
// own CANCELBUTTON (which usually passes the call on to its owner), and a page without one hands
// Esc to its owner. A binding of Esc in a key table takes Esc over.
//
// Closing (CLOSE): a record holding edits that were not saved is refreshed from the table, so
// they are dropped; when the window closed, it leaves the shell's child list (DELETECHILDWINDOW),
// the caller comes to the front with the focus, and the menu goes. A refused close leaves
// everything as it was.
//
// Menu commands that neither the window nor the shell implements go to the shell's MENUCOMMAND
// with the command symbol, so a command naming a window class opens from the main window.
//
// The surface object (SURFACE, class STDFORMDIALOGWINDOW) passes OKBUTTON to the window and
// answers the window's caption as its TOOLTIPTEXT.
//
// Controls as a whole, validation against the field specifications and the dictionary's
// record rules, text limits and hyper labels from the bound server, tool tips and list-view
// sorting: GETCONTROLS, GETCONTROLBYNAME, DISABLEALLCONTROLS, PERFORMVALIDATIONS, CHECKVALUES,
// USE, SETAUTOHYPERLABEL, ENABLEBALLOONS, LISTVIEWCOLUMNCLICK. The server's field
// specifications are read by name (FIELDSPEC), its rules through CHECKVALUES with the window,
// its buffer dropped through REFRESH.

#include <memory>
#include <optional>
#include <string>

#include "platform/dbserver/FieldSpec.h"
#include "platform/gui/DataWindow.h"
#include "ui/framework/ResizeModel.h"
#include "ui/framework/WindowConventions.h"

namespace kb::ui {

class GeneralDataWindow;

// The form surface of a data window, found by name.
class StdFormDialogWindow : public core::Object {
    KB_OBJECT(StdFormDialogWindow)
  public:
    explicit StdFormDialogWindow(GeneralDataWindow& w) : w_(&w) {}
    GeneralDataWindow* dataWindow() const { return w_; }
    // OKBUTTON reaching the surface goes to the data window's OKBUTTON when it has one.
    core::Value okButton(core::Args args);
    std::string toolTipText() const;

  private:
    friend class GeneralDataWindow;
    GeneralDataWindow* w_;
};

class GeneralDataWindow : public gui::DataWindow {
    KB_OBJECT(GeneralDataWindow)
  public:
    // The owner: a shell (GENERALSHELLWINDOW), another data window (the window is then a
    // sub-form, a tab page) or none. The caller: a window or an edit control, or NIL.
    GeneralDataWindow(gui::Window* owner, const core::Symbol& templateName,
                      std::shared_ptr<dbserver::BindableServer> server = nullptr,
                      Placement placement = Placement::Automatic, core::Value caller = {});
    GeneralDataWindow(gui::Window* owner, const gui::DialogTemplate& t,
                      std::shared_ptr<dbserver::BindableServer> server = nullptr,
                      Placement placement = Placement::Automatic, core::Value caller = {});
    ~GeneralDataWindow() override;

    // A sub-form: the owner is a data window.
    bool isSubForm() const;

    // CALLER assign: a window becomes the caller; an edit control the caller edit, and the
    // outermost data window holding it the caller. Anything else changes nothing.
    core::Value setCaller(const core::Value& v);
    gui::Window* callerWindow() const;
    // Brings the caller back to the front with its focus and forgets it, as close() does at
    // its end; a window that ends without close() (endWindow) calls it itself.
    void returnToCaller();
    gui::Control* callerEdit() const;
    // CAPTION assign: the caption, then the owner's UPDATECHILDCAPTION(window, caption).
    void assignCaption(const std::string& text);
    std::string toolTipText() const { return caption(); }

    void setMenu(std::shared_ptr<gui::Menu> menu) override;
    bool dispatchCommand(const core::Symbol& command, core::Args args = {}) override;
    // MENUCOMMAND: the command's method on the window; otherwise, when neither the window nor
    // its shell has one, the shell's MENUCOMMAND with the command.
    void menuCommand(const core::Symbol& command);

    // SETKEY by name; every binding, by name or typed, passes the window's setKey.
    core::Value setKey(core::Args args) { return conventions_.setKey(args); }
    void setKey(int vk, gui::KeyBinding binding) override;
    using gui::Window::setKey;
    WindowConventions& conventions() { return conventions_; }
    // ESCKEYCLOSE and ENABLESYSCLOSE by name, on the window's own settings.
    using gui::Window::escKeyClose;
    bool escKeyClose(const core::Value& v) { return conventions_.escKeyClose(v); }
    using gui::Window::enableSysClose;
    void enableSysClose(const core::Value& v) { conventions_.enableSysClose(v); }

    // Focus.
    void setFocusDelayedTo(const core::Value& control);
    void setFocusToControl(const core::Value& name);
    // The 1-based position of the first control that can take the first focus, 0 when none.
    int getFirstFocusControl() const;
    void setFocusToFirstControl(const core::Value& start = {});
    bool checkFocusDisabled(const core::Value& control);
    // The last control that had the focus (or got the first focus), null when none.
    gui::Control* lastFocusControl() const;

    // PRINT: a sub-form hands the call to its owner (FALSE); with a device given FALSE;
    // otherwise the window's image on a landscape device after its set-up.
    bool printWindow(const core::Value& device = {});
    void show(int showState = gui::SHOW_NORMAL) override;
    bool close() override;
    bool isHiddenByHide() const { return hiddenByHide(); }
    bool aboutToClose() const { return aboutToClose_; }
    bool hasFocusFlag() const { return hasFocus_; }
    void setHasFocus(bool on) { hasFocus_ = on; }
    // The dragged frame kept at the minimum size (frames the program drags itself).
    FrameRect sizing(FrameRect r, int edge) const { return conventions_.sizing(r, edge); }
    // GETSHELL: the first shell window among the owners; none when there is no owner, or an
    // owner on the way is no window.
    gui::Window* getShell() const;
    void enableWindowScrollBars(bool on = false);
    StdFormDialogWindow& surfaceObject() { return *surfaceObject_; }
    // Nothing on this platform calls it; only the layout is adjusted (the owner's
    // __ADJUSTCLIENT when it has one).
    void deactivateAllOleObjects();

    // Controls as a whole.
    std::vector<gui::Control*> getControls(const core::Symbol& kind = {}) const;
    gui::Control* getControlByName(const core::Value& name) const;
    bool enableControlByName(const core::Value& name);
    bool disableControlByName(const core::Value& name);
    void disableAllControls(const core::Value& okToo = {});
    void setReadOnlyAllControls();
    // The first bound control whose value fails its field specification: STATUS, error box,
    // focus, FALSE.
    bool performValidations() override;
    // The server's record rules (CHECKVALUES with the window); the failing field's control
    // gets the focus.
    bool checkValues();
    virtual bool validateRecord() { return true; }
    // Binds an open data server (USED) and completes its controls; FALSE for anything else.
    bool useServer(const core::Value& server);
    bool use(std::shared_ptr<dbserver::BindableServer> server) override;
    void setAutoHyperLabel();
    void enableBalloons();
    void disableBalloons() {}
    void listViewColumnClick(const core::Value& listView, const core::Symbol& column);
    void updateCurrentControl();
    // What every save does first: every entry of the window and its pages goes to the record
    // (handOverEdits). False when an entry that its field refused is still in its control,
    // which gets the focus back: the record is not saved without it.
    bool entriesHandedOver();
    // An editor (a top-level data window with OKBUTTON) whose record holds edits not saved, or
    // whose focused control (on the window or a page) holds typing not yet written.
    virtual bool hasUnsavedChanges() const;
    // Before the editor is left other than by OK (Esc, the frame's close, the program's end):
    // true when nothing is unsaved or the user lets the changes go; "Yes" saves as OK does,
    // and "Cancel" keeps the window open, both answering false.
    bool mayDropChanges();
    // FIELDLABEL: the text by which the window shows a field: its fixed text "SC_" + field,
    // else the fixed text that stands before the field's control; without the accelerator mark
    // and a closing colon. Empty when the window shows the field nowhere.
    std::string fieldLabel(const core::Symbol& field) const;
    // The window's labels offered to its record buffer, for the questions it asks.
    void offerFieldLabels();
    // The specification of the field a control shows, null when it shows none.
    dbserver::FieldSpecPtr fieldSpecOf(const gui::Control& c) const;
    // STATUS: the hyper label of the last failed validation.
    const dbserver::HyperLabelPtr& status() const { return status_; }

    // The resize model (ResizeModel.h): a window class sets its sizeable control and button
    // row here before the controls exist; lInResize is the layout's re-entry guard.
    ResizeModel& resizeModel() { return resize_; }
    const ResizeModel& resizeModel() const { return resize_; }
    // SAVEORIGINALCONTROLSIZES: records the controls (again).
    void saveOriginalControlSizes();
    // RESIZEWINDOW: lays the controls out on the canvas size given (the window's size when none).
    virtual void resizeWindow(std::optional<gui::Dimension> area = std::nullopt);
    // CENTER: in the owner (a smaller owner is shown first) or on the screen.
    void centerWindow();
    // FILLOWNERCANVAS: with MINSIZE set, the owner's canvas (or the owning tab control's page
    // size), laid out too when resizeToo is TRUE; then at the top of the owner's canvas.
    void fillOwnerCanvas(const core::Value& resizeToo = {});
    // SETNONRESIZE: fixed border without maximise box (TRUE) or the sizing border (FALSE).
    void setNonResize(const core::Value& fixed);

  protected:
    void createWidgets() override;
    void postInit() override;
    void completeCreation() override;
    void escape() override;
    void activated() override;
    void deactivated() override;
    // The platform's resize, then the layout when the resize model applies.
    void resized(gui::ResizeEvent& e) override;
    // Kept enabled by list windows, set before creation.
    bool lSysClose = false;
    // This window as a value (the owner of message boxes, the argument of owner calls).
    core::Value self();

  private:
    void initBase();
    int positionOf(const gui::Control* c) const;
    std::vector<gui::HyperLabel> ownLabels() const;
    void completeLabels(const std::vector<gui::HyperLabel>& own);

    WindowConventions conventions_;
    ResizeModel resize_{*this, ResizeVariant::DataWindow};
    std::shared_ptr<StdFormDialogWindow> surfaceObject_;
    core::Value callerArg_;
    std::weak_ptr<core::Object> caller_;
    std::weak_ptr<core::Object> callerEdit_;
    gui::Control* firstFocus_ = nullptr;
    dbserver::HyperLabelPtr status_;
    bool hasFocus_ = false;
    bool aboutToClose_ = false;
    bool asking_ = false;
};

// A data window in the resize model.
class ResizeDataWindow : public GeneralDataWindow {
    KB_OBJECT(ResizeDataWindow)
  public:
    template <class... A>
    explicit ResizeDataWindow(A&&... args) : GeneralDataWindow(std::forward<A>(args)...) {
        resizeModel().lResizable = true;
    }
};

}  // namespace kb::ui
