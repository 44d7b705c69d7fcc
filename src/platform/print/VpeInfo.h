#pragma once
// Engine-wide options (VPEINFO) and the hand-over of a finished document to the program's
// preview or printing. The program installs the hand-over once (its preview window); without
// one a document goes straight to the default printer.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kb::print {

class VpeDoc;

// Notification codes of the engine: a preview window has closed.
inline constexpr int kVpePreviewClosed = 3330;
inline constexpr int kVpePreviewDestroyed = 3336;

// Two kinds of options. Those the program sets on every start (PDF export, the e-mail button,
// the program file) live in memory only. Those the user or the installation chooses (the mail
// command line, the mail switches, closing the owner, disabled saving) are kept in the engine's
// own per-user INI, vpeIniFileName(): read once on first use (again when the configuration
// folder changes), written through by their setters. A missing file or key gives the default:
// empty, or FALSE.
class VpeInfo {
  public:
    // Each getter reads, each setter writes the process-wide option.
    bool enablePdfExport() const;
    void enablePdfExport(bool on);
    bool enableEmailButton() const;
    void enableEmailButton(bool on);
    const std::string& exeFileName() const;
    void exeFileName(std::string path);
    // Stored options. A setter changes the option for this run in any case; it answers whether
    // the INI took the value (a failure is also written to the debug output).
    // A mail command-line template ("%f" file, "%r" recipient, "%s" subject); "" = none.
    const std::string& getSendMailCmdLine() const;
    bool setSendMailCmdLine(std::string templ);
    bool enableOwnMapi() const;
    bool enableOwnMapi(bool on);
    bool enableOutlookOle() const;
    bool enableOutlookOle(bool on);
    bool closeOwner() const;
    bool closeOwner(bool on);
    bool saveDisabled() const;
    bool saveDisabled(bool on);
    int vpeGetMajorVersion() const { return 4; }
    // The engine code of a window message the preview sent (kVpePreview...), else 0.
    int vpeMapMessage(int message) const;
};

// The INI of the stored options: "vpe.ini" in the per-user configuration folder. Sections and
// keys: [Mail] SendMailCmdLine (the template, written in double quotes so that quotes and blanks
// of its own survive), OwnMapi, OutlookOle; [Preview] CloseOwner, SaveDisabled; logicals as
// "1" / "0", read as a number (not 0 = TRUE).
std::string vpeIniFileName();

// The engine's classes exist whenever this layer is linked: VPEDOC, VPEREPORT, VPEINFO,
// VPEDATAPRINTER and VPEDATAPRINTERCOLUMN (any case). Loading the engine always succeeds.
bool vpeClassExists(std::string_view className);

// A notification of the engine to the program: the code (kVpePreviewClosed when the user ended
// the preview, kVpePreviewDestroyed when the preview window went) and the handle of the document
// it showed (VpeDoc::handle). The program's shell window keeps the handles of its open previews
// and drops one on either code.
struct VpeNotification {
    int code = 0;
    long docHandle = 0;
};
using VpeNotificationReceiver = std::function<void(const VpeNotification&)>;
// The receiver of every notification (one: the shell window installs it); empty removes it.
void setVpeNotificationReceiver(VpeNotificationReceiver receiver);
// Posts a notification, as a window message is posted: the receiver gets it from the event
// loop, so a preview that reports from its own key handler or while it is destroyed is never
// re-entered. Without an application object it is delivered at once.
void vpePostNotification(int code, long docHandle);

// The handler shares the document: a modeless preview keeps it alive after its report is gone.
using VpePrintHandler = std::function<bool(std::shared_ptr<VpeDoc> doc, bool showPreview)>;
void setVpePrintHandler(VpePrintHandler handler);
// Hands a document over: to the installed handler, else prints it on the default printer.
bool vpeHandOver(std::shared_ptr<VpeDoc> doc, bool showPreview);

}  // namespace kb::print
