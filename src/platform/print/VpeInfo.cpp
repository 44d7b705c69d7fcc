/*
 * Keeps the engine's options in process-wide statics and passes notifications and finished
 * documents to functions the program installs. VpeInfo objects hold no state, so all instances
 * read and write the same values. The INI-backed options go through stored(), which loads them on
 * demand; their setters change memory first and then write the file. Notifications take the Qt
 * event loop when there is an application object, while a document goes to its handler directly.
 */
#include "platform/print/VpeInfo.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/core/Services.h"
#include "platform/core/Symbol.h"
#include "platform/os/Folders.h"
#include "platform/os/Profile.h"
#include "platform/print/VpeDoc.h"

namespace kb::print {

namespace {
constexpr const char* kMail = "Mail";
constexpr const char* kPreview = "Preview";

struct Options {
    bool pdfExport = false;
    bool emailButton = false;
    std::string exeFile;
};
Options& options() {
    static Options o;
    return o;
}

// The options kept in the INI, with the file they were read from.
struct Stored {
    std::string file;
    bool loaded = false;
    std::string mailCmdLine;
    bool ownMapi = false;
    bool outlookOle = false;
    bool closeOwner = false;
    bool saveDisabled = false;
};
// Asks for the INI path on each call and reloads when it differs from the one last read. There is
// one static object, so references into it stay valid, but a reload replaces their contents.
Stored& stored() {
    static Stored s;
    const std::string file = vpeIniFileName();
    if (!s.loaded || s.file != file) {
        s = Stored{};
        s.file = file;
        s.loaded = true;
        s.mailCmdLine = os::getProfileString(file, kMail, "SendMailCmdLine");
        s.ownMapi = os::getProfileInt(file, kMail, "OwnMapi") != 0;
        s.outlookOle = os::getProfileInt(file, kMail, "OutlookOle") != 0;
        s.closeOwner = os::getProfileInt(file, kPreview, "CloseOwner") != 0;
        s.saveDisabled = os::getProfileInt(file, kPreview, "SaveDisabled") != 0;
    }
    return s;
}
bool store(const char* section, const char* key, const std::string& value) {
    const std::string& file = stored().file;
    if (os::writeProfileString(file, section, key, value)) return true;
    core::services().debugOutput("engine option " + std::string(key) + " not stored in " + file);
    return false;
}
// The option refers to a field of the static Stored, so the new value holds for this run even when
// the write fails; only the result tells the caller.
bool storeLogic(const char* section, const char* key, bool& option, bool on) {
    option = on;
    return store(section, key, on ? "1" : "0");
}

VpePrintHandler& handler() {
    static VpePrintHandler h;
    return h;
}

VpeNotificationReceiver& receiver() {
    static VpeNotificationReceiver r;
    return r;
}

// Looks the receiver up at delivery, not at posting: a queued notification goes to whichever
// receiver is installed by then, and is dropped when there is none.
void deliver(const VpeNotification& n) {
    // A copy: the receiver may install another one while it runs.
    if (VpeNotificationReceiver r = receiver()) r(n);
}
}  // namespace

std::string vpeIniFileName() {
    return os::windowsPath() + "vpe.ini";
}

bool VpeInfo::enablePdfExport() const {
    return options().pdfExport;
}
void VpeInfo::enablePdfExport(bool on) {
    options().pdfExport = on;
}
bool VpeInfo::enableEmailButton() const {
    return options().emailButton;
}
void VpeInfo::enableEmailButton(bool on) {
    options().emailButton = on;
}
const std::string& VpeInfo::exeFileName() const {
    return options().exeFile;
}
void VpeInfo::exeFileName(std::string path) {
    options().exeFile = std::move(path);
}

// The reference follows later setter calls and reloads; copy the string to keep a value.
const std::string& VpeInfo::getSendMailCmdLine() const {
    return stored().mailCmdLine;
}
bool VpeInfo::setSendMailCmdLine(std::string t) {
    Stored& s = stored();
    s.mailCmdLine = std::move(t);
    // Only the file gets the outer quotes, memory keeps the bare template: send "%f" is written as
    // "send "%f"".
    return store(kMail, "SendMailCmdLine", "\"" + s.mailCmdLine + "\"");
}
bool VpeInfo::enableOwnMapi() const {
    return stored().ownMapi;
}
bool VpeInfo::enableOwnMapi(bool on) {
    return storeLogic(kMail, "OwnMapi", stored().ownMapi, on);
}
bool VpeInfo::enableOutlookOle() const {
    return stored().outlookOle;
}
bool VpeInfo::enableOutlookOle(bool on) {
    return storeLogic(kMail, "OutlookOle", stored().outlookOle, on);
}
bool VpeInfo::closeOwner() const {
    return stored().closeOwner;
}
bool VpeInfo::closeOwner(bool on) {
    return storeLogic(kPreview, "CloseOwner", stored().closeOwner, on);
}
bool VpeInfo::saveDisabled() const {
    return stored().saveDisabled;
}
bool VpeInfo::saveDisabled(bool on) {
    return storeLogic(kPreview, "SaveDisabled", stored().saveDisabled, on);
}

// The known codes map to themselves: 3330 gives 3330, 3331 gives 0.
int VpeInfo::vpeMapMessage(int message) const {
    return message == kVpePreviewClosed || message == kVpePreviewDestroyed ? message : 0;
}

bool vpeClassExists(std::string_view className) {
    const core::Symbol s(className);
    for (const char* n :
         {"VPEDOC", "VPEREPORT", "VPEINFO", "VPEDATAPRINTER", "VPEDATAPRINTERCOLUMN"})
        if (s == core::Symbol(n)) return true;
    return false;
}

void setVpeNotificationReceiver(VpeNotificationReceiver r) {
    receiver() = std::move(r);
}

void vpePostNotification(int code, long docHandle) {
    // Captured by value below, because the queued call runs after this function has returned.
    const VpeNotification n{code, docHandle};
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [n] { deliver(n); }, Qt::QueuedConnection);
    else
        deliver(n);
}

void setVpePrintHandler(VpePrintHandler h) {
    handler() = std::move(h);
}

// A null document is refused before either route. Without a handler showPreview has no effect, and
// printDoc() runs with its defaults: the document's own printer, one copy.
bool vpeHandOver(std::shared_ptr<VpeDoc> doc, bool showPreview) {
    if (!doc) return false;
    if (handler()) return handler()(std::move(doc), showPreview);
    return doc->printDoc();
}

}  // namespace kb::print
