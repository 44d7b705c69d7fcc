/*
 * Runs the file, folder, colour and font dialogs modally and hands back the choice, or an empty
 * result on cancel. Opening and saving share runFileDialog(), which picks the start folder, shows
 * the dialog and, for a save, completes the extension and remembers the folder under the key from
 * saveKind(). That memory has two layers, a map for the run and the callbacks given to
 * setSaveFolderMemory(), which have to be set before a save dialog opens if its folder is to come
 * from them.
 */
#include "platform/gui/StdDialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>

#include <map>

#include "platform/core/Symbol.h"
#include "platform/gui/ModalHook.h"
#include "platform/gui/Window.h"
#include "platform/os/Folders.h"

namespace kb::gui {

namespace {
SaveFolderMemory& memory() {
    static SaveFolderMemory m;
    return m;
}
std::map<std::string, std::string>& runFolders() {
    static std::map<std::string, std::string> folders;
    return folders;
}
// Only the part after the last slash counts, so a dot in a folder name is no extension: "*.htm"
// gives "HTM", while "*.*", "name." and "a.b/c" give "".
std::string extensionOf(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot == std::string::npos || dot + 1 >= base.size()) return {};
    const std::string ext = base.substr(dot + 1);
    if (ext.find_first_of("*?[] ;") != std::string::npos) return {};
    return core::asciiUpper(ext);
}
// The callback goes first; the run's map fills in when it is unset or answers "".
std::string rememberedFolder(const std::string& kind) {
    if (memory().get) {
        const std::string f = memory().get(kind);
        if (!f.empty()) return f;
    }
    const auto it = runFolders().find(kind);
    return it == runFolders().end() ? std::string() : it->second;
}
void rememberFolder(const std::string& kind, const std::string& folder) {
    runFolders()[kind] = folder;
    if (memory().put) memory().put(kind, folder);
}

// An embedded window yields the top-level window around it; no owner or no widget yields a dialog
// without a parent.
QWidget* parentOf(Window* w) {
    return w && w->widget() ? w->widget()->window() : nullptr;
}

std::string runFileDialog(const FileDialogRequest& r, bool save) {
    QString before = QDir::currentPath();
    QFileDialog d(parentOf(r.owner), QString::fromStdString(r.caption));
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (const auto& [text, patterns] : r.filters) {
        QString p = QString::fromStdString(patterns);
        // Qt separates patterns by blanks: "*.dbf;*.DBF" becomes "Tabellen (*.dbf *.DBF)".
        p.replace(';', ' ');
        filters << QString::fromStdString(text) + " (" + p + ")";
    }
    if (!filters.isEmpty()) d.setNameFilters(filters);
    QFileInfo start(QString::fromStdString(r.startName));
    const std::string kind = save ? saveKind(r) : std::string();
    if (!r.startName.empty() && start.isAbsolute()) {
        d.setDirectory(start.absolutePath());
        d.selectFile(start.fileName());
    } else {
        std::string folder = r.startFolder;
        if (folder.empty() && save) {
            folder = rememberedFolder(kind);
            // A remembered folder may have been deleted or unmounted since, hence the check.
            if (folder.empty() || !QFileInfo(QString::fromStdString(folder)).isDir())
                folder = os::documentPath();
        }
        if (!folder.empty()) d.setDirectory(QString::fromStdString(folder));
        if (!r.startName.empty()) d.selectFile(QString::fromStdString(r.startName));
    }
    int result = runModal(d, r.owner, save ? "SAVEFILE" : "OPENFILE");
    // Comes before the result is tested so that a cancel puts the folder back too.
    QDir::setCurrent(before);
    if (result != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    std::string chosen = d.selectedFiles().first().toStdString();
    // filters was filled in step with r.filters, so the index fits both; -1 means no match.
    const qsizetype filter = filters.indexOf(d.selectedNameFilter());
    if (save && filter >= 0)
        chosen = withFilterExtension(chosen, r.filters[static_cast<size_t>(filter)].second);
    else if (save && r.filters.empty())
        chosen = withFilterExtension(chosen, start.fileName().toStdString());
    if (save)
        rememberFolder(kind,
                       QFileInfo(QString::fromStdString(chosen)).absolutePath().toStdString());
    return chosen;
}
}  // namespace

std::string saveKind(const FileDialogRequest& r) {
    if (!r.filters.empty()) {
        const std::string& patterns = r.filters.front().second;
        // Only the first pattern decides: "*.dbf;*.DBF" gives "DBF", while "*.*" gives nothing and
        // leaves it to the start name.
        const std::string kind = extensionOf(patterns.substr(0, patterns.find(';')));
        if (!kind.empty()) return kind;
    }
    return extensionOf(r.startName);
}

void setSaveFolderMemory(SaveFolderMemory m) {
    memory() = std::move(m);
}

std::string withFilterExtension(const std::string& path, const std::string& patterns) {
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A dot anywhere in the name counts as an extension, so "v1.2" stays as it is.
    if (name.empty() || name.find('.') != std::string::npos) return path;
    const std::string first = patterns.substr(0, patterns.find(';'));
    // The pattern needs "*." and at least one more character to name an extension.
    if (first.size() < 3 || first.compare(0, 2, "*.") != 0) return path;
    const std::string ext = first.substr(2);
    if (ext.find_first_of("*?[] ") != std::string::npos) return path;
    return path + "." + ext;
}

std::string openFileDialog(const FileDialogRequest& r) {
    return runFileDialog(r, false);
}
std::string saveFileDialog(const FileDialogRequest& r) {
    return runFileDialog(r, true);
}

std::string folderDialog(Window* owner, const std::string& caption,
                         const std::string& startFolder) {
    QString before = QDir::currentPath();
    QFileDialog d(parentOf(owner), QString::fromStdString(caption));
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly, true);
    if (!startFolder.empty()) d.setDirectory(QString::fromStdString(startFolder));
    int result = runModal(d, owner, "FOLDER");
    QDir::setCurrent(before);
    if (result != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().first().toStdString();
}

std::optional<Color> colorDialog(Window* owner, const Color& preset) {
    QColorDialog d(preset.qcolor(), parentOf(owner));
    d.setOption(QColorDialog::DontUseNativeDialog, true);
    if (runModal(d, owner, "COLOR") != QDialog::Accepted) return std::nullopt;
    // selectedColor() is invalid when no colour was confirmed in the dialog; the colour it shows
    // is used then.
    QColor c = d.selectedColor().isValid() ? d.selectedColor() : d.currentColor();
    return Color(c.red(), c.green(), c.blue());
}

std::optional<Font> fontDialog(Window* owner, const Font& preset) {
    QFontDialog d(preset.qfont(), parentOf(owner));
    d.setOption(QFontDialog::DontUseNativeDialog, true);
    if (runModal(d, owner, "FONT") != QDialog::Accepted) return std::nullopt;
    QFont f = d.selectedFont();
    // pointSize() is -1 for a font sized in pixels; those convert at 96 pixels and 72 points to
    // the inch, with 48 added to round: 13 pixels give 984 / 96 = 10.
    int points = f.pointSize() > 0 ? f.pointSize() : (f.pixelSize() * 72 + 48) / 96;
    return Font(f.family().toStdString(), points, f.bold(), f.italic());
}

}  // namespace kb::gui
