/*
 * Moves one record between a server and the dialog's controls through the inherited fill and put.
 * Both directions accept a server for a single call and leave the kept one as it is; without any
 * server they do nothing and answer true.
 */
#include "ui/framework/QzDataDialog.h"

#include "platform/core/MessageBoxes.h"
#include "platform/core/StringTable.h"

namespace kb::ui {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS_NAMED(QzDataDialog, "QZDATADIALOG", GeneralDataDialogWindow,
                      KB_METHOD(QzDataDialog, use))

QzDataDialog::QzDataDialog(gui::Window* owner, const Symbol& templateName,
                           std::shared_ptr<dbserver::BindableServer> server, bool modal)
    : GeneralDataDialogWindow(owner, templateName, std::move(server), modal) {}

QzDataDialog::QzDataDialog(gui::Window* owner, const gui::DialogTemplate& t,
                           std::shared_ptr<dbserver::BindableServer> server, bool modal)
    : GeneralDataDialogWindow(owner, t, std::move(server), modal) {}

bool QzDataDialog::use(const std::shared_ptr<dbserver::BindableServer>& server) {
    return server ? fill(*server, true) : true;
}

bool QzDataDialog::saveData(const std::shared_ptr<dbserver::BindableServer>& given) {
    const auto& server = given ? given : keptServer();
    if (!server) return true;
    // The callback reports a refused field by name. The result stays true regardless, so a caller
    // cannot learn of refusals from it.
    put(*server, false, [this](const Symbol& field) {
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(2710, "Fehler bei Feld #") + field.name()));
    });
    return true;
}

}  // namespace kb::ui
