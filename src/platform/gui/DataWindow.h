#pragma once
// A data window: a window built from a template and bound to a table server. Controls whose
// names match the server's fields are linked to them; they show the current record, write
// the user's changes into the server's record buffer (edits when they lose the focus, the
// other kinds at once), validate through the server's field check and follow the server's
// notifications.
//
// Binding: the window takes the server itself (any dbserver::BindableServer, the table server
// among them) and registers as its client; the server's Notification kinds reach notify().
//
// Placement: under a shell window the data window is an MDI child (frame: the sub-window,
// with a scroll area around the form surface); as a tab page it is built in the page's slot;
// otherwise it is a dialog (modal unless asked otherwise).

#include <cstdint>
#include <memory>
#include <optional>

#include <QSize>
#include <string>

#include "platform/dbserver/BindableServer.h"
#include "platform/gui/Window.h"

class QScrollArea;

namespace kb::gui {

class DataWindow : public Window {
    KB_OBJECT(DataWindow)
  public:
    enum class Placement { Automatic, Child, Dialog, ModelessDialog, Page };

    DataWindow(Window* owner, const core::Symbol& templateName,
               std::shared_ptr<dbserver::BindableServer> server = nullptr,
               Placement placement = Placement::Automatic);
    DataWindow(Window* owner, const DialogTemplate& t,
               std::shared_ptr<dbserver::BindableServer> server = nullptr,
               Placement placement = Placement::Automatic);
    ~DataWindow() override;

    Placement placement() const { return placement_; }
    // Binds the window to a server (null unbinds); links the controls by name and shows the
    // current record.
    virtual bool use(std::shared_ptr<dbserver::BindableServer> server);
    dbserver::BindableServer* server() const { return server_.get(); }
    std::shared_ptr<dbserver::BindableServer> serverPtr() const { return server_; }

    // Shows every linked control from the server again / one field.
    void refreshControls();
    void refreshField(const core::Symbol& field);
    // Writes the current control's pending edit into the server; false when it is refused.
    bool updateCurrent();
    // Before a save: every bound control of the window and of its pages whose value has not
    // reached its field yet goes there, the focused one or not (an edit that a box took the
    // focus from never saw the focus move on within the window, so nothing handed it over).
    // It stops at the first entry its field refuses (with its message, the one box of the
    // save); an entry refused before stays the control's own without its message again. The
    // control that holds a refused entry, or null when every entry reached its record.
    Control* handOverEdits();
    // Writes every pending edit and checks every linked control's value; false at the first
    // that fails (which gets the focus). Virtual: commit() runs the window's own checks.
    virtual bool performValidations();
    // performValidations, then the server's commit.
    [[nodiscard]] bool commit();
    bool recordChanged() const { return recordChanged_; }
    // Values set while the window opens (defaults, the record's presets, a copy's values) are
    // its starting state; its first show marks it, on the window and on its pages. True when
    // the record buffer took a change since: typed, chosen, pasted or put in on the user's
    // behalf (a starting value that only reaches its field is none). A page answers for the
    // window that holds it; a window never shown answers true.
    bool editedSinceShown() const;
    // CANCEL: drops the window's pending edits (the record is shown again) and ends the window.
    virtual void cancel();
    const std::string& lastDiagnostic() const { return lastDiagnostic_; }
    // The control whose entry its field refused (with its message) and that still holds it,
    // or null.
    Control* refusedControl() const;

    void show(int showState = SHOW_NORMAL) override;
    void endWindow() override { endDialog(0); }
    virtual void endDialog(int result = 0);
    int result() const { return result_; }

    void enableHorizontalScroll(bool on);
    void enableVerticalScroll(bool on);

    // A notification of the server (BindableServer::Notification); false refuses a move.
    virtual bool notify(int kind, const core::Value& description);

    // A refusal of the control's entry named in the status bar: it stays there until the
    // control's entry reaches its field, the record is stored or the window closes
    // (withdrawRefusal), whichever comes first.
    void showRefusal(const Control& c, const std::string& text);
    void withdrawRefusal();

  protected:
    void createWidgets() override;
    void buildControls() override;
    void completeCreation() override;
    void controlFocusChanged(Control& c, bool gotFocus) override;
    void controlValueChanged(Control& c) override;
    // Writes one control into its field; false (and validationFailed) when the field's check
    // refuses the value.
    virtual bool writeControl(Control& c);
    // The default shows the diagnostic in an error box and in the status bar, and puts the
    // focus back on the control.
    virtual void validationFailed(Control& c, const std::string& diagnostic);
    // Whether the focus that left an edit went on within the window (not to a box, another
    // window or the Abbrechen button), so that the edit is handed over now.
    bool focusStaysToWrite(const Control& c) const;

  private:
    // The window whose starting state counts: the one that holds a page, else this one.
    const DataWindow& startHolder() const;
    DataWindow& startHolder();
    // Marks the starting state (once): the server's edit count and each control's text, also
    // on the pages.
    void markStartState();
    // What both constructors share; the template comes after it.
    DataWindow(Window* owner, std::shared_ptr<dbserver::BindableServer> server,
               Placement placement);
    void linkControls();
    void unbind();
    // A child window's canvas fills the client area as the user sizes the window, never below
    // the form's own size (scroll bars show the rest), and the window lays itself out anew.
    void fitCanvas();
    std::shared_ptr<dbserver::BindableServer> server_;
    std::shared_ptr<dbserver::ServerClient> client_;
    Placement placement_;
    QScrollArea* scroll_ = nullptr;
    QSize formSize_;
    bool recordChanged_ = false;
    std::optional<uint64_t> startEdits_;
    bool startMarked_ = false;
    bool writing_ = false;
    bool running_ = false;
    int result_ = 0;
    std::string lastDiagnostic_;
    // The control whose text writeControl refused last, and that text; for comparison only.
    const Control* refused_ = nullptr;
    std::string refusedText_;
    // The control whose refusal the status bar shows, and that text.
    const Control* refusalControl_ = nullptr;
    std::string refusalText_;
};

}  // namespace kb::gui
