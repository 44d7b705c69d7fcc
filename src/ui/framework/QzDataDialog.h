#pragma once
// QZDATADIALOG: the modal dialog of one record, bound by control name as GeneralDataDialogWindow
// binds, with its own rules: the server comes only from POSTINIT (the server given at
// creation; USE fills from another server without binding it), texts are shown trimmed and
// written back as the controls hold them, and SAVEDATA (into the bound server unless one is given)
// shows "Fehler bei Feld #" + the field's name for a field that did not take its value, goes on
// with the others and answers TRUE. Created without a server it is a plain dialog that binds
// nothing.
//
// The dialog neither locks nor commits: that is the subclass's OK or the caller's.

#include <memory>

#include "ui/framework/GeneralDataDialogWindow.h"

namespace kb::ui {

class QzDataDialog : public GeneralDataDialogWindow {
    KB_OBJECT(QzDataDialog)
  public:
    QzDataDialog(gui::Window* owner, const core::Symbol& templateName,
                 std::shared_ptr<dbserver::BindableServer> server = nullptr, bool modal = true);
    QzDataDialog(gui::Window* owner, const gui::DialogTemplate& t,
                 std::shared_ptr<dbserver::BindableServer> server = nullptr, bool modal = true);

    // Fills the bound controls from the server's record; the bound server stays.
    bool use(const std::shared_ptr<dbserver::BindableServer>& server) override;
    // Puts every bound control's value into the record buffer of the server given, the bound
    // server when none is; TRUE. The server given is not bound.
    bool saveData(const std::shared_ptr<dbserver::BindableServer>& server) override;
    bool saveData() { return saveData(nullptr); }
    // The bound server, null for a plain dialog.
    const std::shared_ptr<dbserver::BindableServer>& boundServer() const { return keptServer(); }
};

}  // namespace kb::ui
