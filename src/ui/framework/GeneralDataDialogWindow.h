#pragma once
// A modal dialog bound by name to the fields of one record of a table server, without the data
// window's binding: a control belongs to a field when its name equals the field's (the first
// such control among GETCONTROLS, in window order). USE sets pictures, text limits and the
// overwrite mode of date edits from the fields and fills the controls; FILLVALUES fills them
// only; SAVEDATA puts the controls' values into the fields (texts trimmed on both sides). The
// first server given is kept for the dialog's life; each call works on the server it is given.
// Locking and committing are the caller's.

#include <functional>
#include <memory>

#include "platform/dbserver/BindableServer.h"
#include "ui/framework/GeneralDialogWindow.h"

namespace kb::ui {

class GeneralDataDialogWindow : public GeneralDialogWindow {
    KB_OBJECT(GeneralDataDialogWindow)
  public:
    // A server given here is bound and used when the controls exist (POSTINIT).
    GeneralDataDialogWindow(gui::Window* owner, const core::Symbol& templateName,
                            std::shared_ptr<dbserver::BindableServer> server = nullptr,
                            bool modal = true);
    GeneralDataDialogWindow(gui::Window* owner, const gui::DialogTemplate& t,
                            std::shared_ptr<dbserver::BindableServer> server = nullptr,
                            bool modal = true);

    virtual bool use(const std::shared_ptr<dbserver::BindableServer>& server);
    bool fillValues(const std::shared_ptr<dbserver::BindableServer>& server);
    // False when a field refused its value (the others are still put; each refusal leaves a
    // debug line naming the field).
    virtual bool saveData(const std::shared_ptr<dbserver::BindableServer>& server);
    // The bound controls' entries checked in window order as a bound window checks them
    // before it saves (entryPasses); false at the first refused one, which has the focus after
    // its one box. Nothing is put into the server.
    bool entriesPass(dbserver::BindableServer& server);
    dbserver::BindableServer* server() const { return server_.get(); }
    // The control bound to the field at a position, null when none.
    gui::Control* boundControl(dbserver::BindableServer& server, int pos) const;

  protected:
    void postInit() override;
    // The binding without keeping the server: fill sets the formats too when formats is true;
    // put writes each bound control (its text trimmed when trimTexts) and calls refused with
    // each field that did not take its value; it answers false when one did not.
    bool fill(dbserver::BindableServer& server, bool formats);
    bool put(dbserver::BindableServer& server, bool trimTexts,
             const std::function<void(const core::Symbol&)>& refused);
    const std::shared_ptr<dbserver::BindableServer>& keptServer() const { return server_; }

  private:
    void keep(const std::shared_ptr<dbserver::BindableServer>& server);
    std::shared_ptr<dbserver::BindableServer> server_;
    std::shared_ptr<dbserver::BindableServer> initial_;
};

}  // namespace kb::ui
