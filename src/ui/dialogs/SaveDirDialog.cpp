/*
 * Lets the user pick a folder in Qt's file dialog and keeps it as text. The constructors only
 * store parent, start folder and caption; show builds a fresh dialog from them on each call, runs
 * it modally and leaves the folder for fileName to read.
 */
#include "ui/dialogs/SaveDirDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QWidget>

#include "platform/core/StringTable.h"
#include "platform/gui/ModalHook.h"
#include "platform/gui/Window.h"
#include "ui/dialogs/DialogForms.h"

namespace kb::ui {

using core::Value;

KB_DEFINE_CLASS(SaveDirDialog, core::Object, KB_METHOD(SaveDirDialog, show),
                KB_METHOD_FN(SaveDirDialog, "FILENAME",
                             [](SaveDirDialog& d) { return d.fileName(); }))

std::string winClassName(const QWidget* w) {
    return w ? std::string(w->metaObject()->className()) : std::string();
}

SaveDirDialog::SaveDirDialog(gui::Window* owner, const Value& startFolder)
    : parent_(owner ? owner->widget() : nullptr),
      cCaption(core::resString(5283, "Verzeichnis wählen")) {
    if (startFolder.isString()) cStart = startFolder.asString();
}

SaveDirDialog::SaveDirDialog(core::Args args)
    : SaveDirDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1)) {}

void SaveDirDialog::hideFileControls(QFileDialog& dialog) {
    for (const char* name : {"fileNameEdit", "fileNameLabel", "fileTypeCombo", "fileTypeLabel"})
        if (auto* w = dialog.findChild<QWidget*>(QString::fromLatin1(name))) w->hide();
}

bool SaveDirDialog::show() {
    // Cleared first, so a cancelled second run does not leave the folder of the first one behind.
    cFileName.clear();
    QFileDialog dialog(parent_, QString::fromStdString(cCaption));
    // hideFileControls looks up child widgets by object name, and only Qt's own dialog has them; a
    // native one would not.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!cStart.empty()) dialog.setDirectory(QString::fromStdString(cStart));
    hideFileControls(dialog);
    if (gui::runModal(dialog, this, "SAVEDIRDIALOG") != QDialog::Accepted) return false;
    QString folder = dialog.selectedFiles().value(0);
    // With nothing selected, the folder on display counts. Below, "/data/kb" becomes "/data/kb/",
    // while the root "/" stays as it is.
    if (folder.isEmpty()) folder = dialog.directory().absolutePath();
    folder = QDir(folder).absolutePath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    cFileName = folder.toStdString();
    return true;
}

}  // namespace kb::ui
