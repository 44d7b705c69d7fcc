/*
 * Saves a print document under a name the user picks, or writes it to a temporary file and mails
 * it by one of several routes. saveDocument and mailDocument are the entry points; the functions
 * above them work out names, filters, routes, command lines and error texts, mostly from their
 * arguments alone. In mailDocument a callback of the document comes first, then the route is
 * chosen; the engine route mails the document directly, the others need the file written, and
 * zipped if asked, before they start. Failures reach the user through boxes, and the entry points
 * answer false.
 */
#include "printing/PreviewExport.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "files/SpawnProcess.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/StdDialogs.h"
#include "platform/gui/Window.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeInfo.h"
#include "platform/zip/ZipClass.h"
#include "printing/MailSenders.h"

namespace kb::printing {

namespace fs = std::filesystem;

// Replaces byte for byte, so the length stays the same: "A/B: 1" becomes "A-B._1". Slashes are
// replaced as well, so this takes a bare name and not a path.
std::string vpeFixFileName(std::string_view name) {
    if (name.find_first_not_of(' ') == std::string_view::npos) return "VPEReport";
    std::string out(name);
    for (char& ch : out) {
        // As unsigned char, the bytes above 127 do not turn negative and fall under the test for
        // 32 and below; UTF-8 letters therefore pass unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 32 || c == 127 || ch == '?' || ch == '\\' || ch == '|')
            ch = '_';
        else if (ch == '"')
            ch = '\'';
        else if (ch == '*')
            ch = '+';
        else if (ch == '/' || ch == '<' || ch == '>')
            ch = '-';
        else if (ch == ':')
            ch = '.';
    }
    return out;
}

std::string saveProposal(const std::string& savePath, const std::string& jobName, bool pdf) {
    std::string folder = savePath;
    if (folder.find_first_not_of(' ') == std::string::npos)
        folder.clear();
    else if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    // Only the name is cleaned, since cleaning the folder would replace its separators. "/tmp" and
    // "Invoice 7" give "/tmp/Invoice_7.PDF" with PDF on.
    return folder + vpeFixFileName(jobName + (pdf ? ".PDF" : ".VPE"));
}

std::vector<std::pair<std::string, std::string>> saveFilters(bool pdf) {
    const std::string text = core::resString(5741, "%1-Dateien");
    std::vector<std::pair<std::string, std::string>> f;
    // PDF comes first when it can be exported, matching the extension that saveProposal puts on
    // the name.
    if (pdf) f.push_back({core::parmSubst(text, core::Value("PDF")), "*.PDF"});
    f.push_back({core::parmSubst(text, core::Value("VPE")), "*.VPE"});
    return f;
}

// The first match wins, so the order of the tests is the priority: a command template is taken
// even when Outlook is switched on. A template of blanks counts as none, and own MAPI without a
// mail program falls through to the engine.
MailRoute chooseMailRoute(const std::string& commandTemplate, bool outlook,
                          const std::string& defaultMailClient, bool ownMapi, bool mapiAvailable) {
    if (commandTemplate.find_first_not_of(' ') != std::string::npos) return MailRoute::CommandLine;
    if (outlook) return MailRoute::Outlook;
    if (core::asciiUpper(defaultMailClient).find("PEGASUS") != std::string::npos)
        return MailRoute::Pegasus;
    if (ownMapi && mapiAvailable) return MailRoute::Mapi;
    return MailRoute::Engine;
}

MailCommand mailCommand(std::string_view templ, const std::string& file,
                        const std::string& recipient, const std::string& subject) {
    MailCommand cmd;
    // Split before the placeholders are filled, so a path or subject with blanks stays one
    // argument. From "mailer -s %s %f" and the subject "May list" come the program "mailer" and
    // the arguments "-s", "May list" and the file.
    std::vector<std::string> parts = files::splitCommandLine(templ);
    if (parts.empty()) return cmd;
    cmd.program = parts.front();
    const bool noSubject = subject.find_first_not_of(' ') == std::string::npos;
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string a = core::strTranI(parts[i], "%f", file);
        a = core::strTranI(a, "%r", recipient);
        // A blank subject becomes a single blank, so an argument made up of %s alone does not end
        // up empty.
        a = core::strTranI(a, "%s", noSubject ? std::string(" ") : subject);
        cmd.arguments.push_back(std::move(a));
    }
    return cmd;
}

std::string zipArchiveName(const std::string& file) {
    const size_t sep = file.find_last_of("/\\");
    const size_t start = sep == std::string::npos ? 0 : sep + 1;
    const size_t dot = file.rfind('.');
    // The dot counts only in the last part of the path: "/tmp/list.pdf" becomes "/tmp/list.zip",
    // but "/tmp/a.b/list" becomes "/tmp/a.b/list.zip".
    if (dot != std::string::npos && dot >= start) return file.substr(0, dot + 1) + "zip";
    return file + ".zip";
}

// Answers the archive, or the given file when packing fails, so the caller has a name to go on
// with in either case. A missing file is reported, and packing is still tried.
std::string packToZip(const std::string& file, gui::Window* owner) {
    const std::string name = core::allTrim(file);
    const std::string archive = zipArchiveName(name);
    core::ObjectPtr ownerPtr = owner ? owner->shared_from_this() : core::ObjectPtr();
    std::error_code ec;
    if (!fs::exists(name, ec))
        core::errBox(core::Value(ownerPtr),
                     core::Value(core::parmSubst(
                         core::resString(3056, "Datei %1 ist nicht vorhanden!"), name)));
    zip::ZipClass z(ownerPtr, archive);
    // The name goes whole, in quotes, so blanks in it do not split it.
    z.include("\"" + name + "\"");
    return z.zip() ? archive : file;
}

std::string vpePegasusDir() {
    return {};
}

bool vpeSendPegasus(const std::string&) {
    // Without a base folder there is no sender to start.
    return false;
}

// A code without a case keeps its number in the text: 4 gives "unknown MAPI error 4!".
std::string mapiErrorText(int code) {
    switch (code) {
        case 0:
            return "SUCCESS_SUCCESS";
        case 1:
            return "MAPI_E_USER_ABORT";
        case 2:
            return "MAPI_E_FAILURE";
        case 3:
            return "MAPI_E_LOGIN_FAILURE";
        case 5:
            return "MAPI_E_INSUFFICIENT_MEMORY";
        case 9:
            return "MAPI_E_TOO_MANY_FILES";
        case 10:
            return "MAPI_E_TOO_MANY_RECIPIENTS";
        case 11:
            return "MAPI_E_ATTACHMENT_NOT_FOUND";
        case 12:
            return "MAPI_E_ATTACHMENT_OPEN_FAILURE";
        case 14:
            return "MAPI_E_UNKNOWN_RECIPIENT";
        case 15:
            return "MAPI_E_BAD_RECIPTYPE";
        case 18:
            return "MAPI_E_TEXT_TOO_LARGE";
        case 21:
            return "MAPI_E_AMBIGUOUS_RECIPIENT";
        case 25:
            return "MAPI_E_INVALID_RECIPS";
        default:
            return "unknown MAPI error " + std::to_string(code) + "!";
    }
}

std::string mailErrorText(const mail::MailResult& r) {
    switch (r.error) {
        case mail::MailError::None:
            return {};
        case mail::MailError::NotAvailable:
            return "Error logging on on MAPI";
        case mail::MailError::Refused:
            return mapiErrorText(2);
        case mail::MailError::BadRecipient:
            return mapiErrorText(25);
        case mail::MailError::MissingAttachment:
            return mapiErrorText(11);
    }
    // Reached only by a value that has no case above; it gets the general failure text.
    return mapiErrorText(2);
}

// Each call makes a directory of its own, so the file can carry the plain job name without meeting
// that of another mail. Empty when there is no temporary folder or the directory cannot be made;
// callers have to test for that.
std::string mailFileFor(const std::string& jobName, bool pdf) {
    const std::string base = os::privateTempDirectory();
    if (base.empty()) return {};
    std::string pattern = base + "mail-XXXXXX";
    // mkdtemp writes the unique name over the six X in place, so pattern holds the real directory
    // from here on.
    if (!::mkdtemp(pattern.data())) return {};
    return pattern + "/" + vpeFixFileName(jobName) + (pdf ? ".pdf" : ".vpe");
}

namespace {

// Message 5735: the export file cannot be saved.
bool cannotSave(gui::Window* owner, const std::string& file) {
    // Always answers false, so a caller can report and leave in one statement.
    core::ObjectPtr o = owner ? owner->shared_from_this() : core::ObjectPtr();
    const std::string text = core::resString(5735, "Kann Export-Datei %1 nicht speichern!");
    core::errBox(core::Value(o), core::Value(core::parmSubst(text, core::Value(file))));
    return false;
}

// Clears the way for a new file: true when nothing is at the name or it could be erased, in a
// single attempt without waiting. Otherwise the box has already been shown. symlink_status looks
// at the link itself, so a link whose target is gone is found and erased too.
bool replaceable(gui::Window* owner, const std::string& file) {
    std::error_code ec;
    // A file or a link goes; a folder at the name stays and is refused.
    if (!fs::exists(fs::symlink_status(file, ec)) ||
        os::eraseFile(file, os::RetryOptions{1, std::chrono::milliseconds(0), {}}))
        return true;
    return cannotSave(owner, file);
}

void pump() {
    // qApp is null when no application object exists, and then there are no events to handle.
    if (qApp) QApplication::processEvents();
}

}  // namespace

bool saveDocument(gui::Window* owner, print::VpeDoc& doc) {
    const bool pdf = print::VpeInfo().enablePdfExport();
    core::services().debugOutput("SavePath:" + doc.savePath);
    gui::FileDialogRequest req;
    req.owner = owner;
    req.caption = core::resString(5649, "Speichern des Druckes");
    req.startName = saveProposal(doc.savePath, doc.vpeGetDevJobName(), pdf);
    req.filters = saveFilters(pdf);
    const std::string file = core::allTrim(gui::saveFileDialog(req));
    // An empty name means the user cancelled, which is no failure.
    if (file.empty()) return true;
    // The old file is erased before the new one is written, so it is gone even if writeDoc then
    // fails.
    if (!replaceable(owner, file)) return false;
    if (doc.writeDoc(file)) return true;
    // A target that cannot be written is reported as one that cannot be replaced.
    core::services().debugOutput("writeDoc: " + doc.lastError());
    return cannotSave(owner, file);
}

bool mailDocument(gui::Window* owner, print::VpeDoc& doc, const std::string& recipient,
                  bool zipped) {
    print::VpeInfo info;
    const bool pdf = info.enablePdfExport();
    // The document's own handler goes before every route, but only if the object really answers to
    // the named method. It receives the file name; its answer is not looked at, and true means
    // that the file was written and handed over.
    if (doc.callbackObject && !doc.sendCallback.empty() &&
        doc.callbackObject->respondsTo(core::Symbol(doc.sendCallback))) {
        const std::string file = mailFileFor(doc.vpeGetDevJobName(), pdf);
        core::services().debugOutput("Writing print document to " + file);
        if (file.empty() || !doc.writeDoc(file)) return cannotSave(owner, file);
        doc.callbackObject->send(core::Symbol(doc.sendCallback), {core::Value(file)});
        return true;
    }
    const std::string templ = info.getSendMailCmdLine();
    // The registry has no mail client entries here: the Pegasus route never applies.
    const std::string client;
    const MailRoute route = chooseMailRoute(templ, info.enableOutlookOle(), client,
                                            info.enableOwnMapi(), mail::isMailAvailable());
    // No file is written on this route, so zipped has no effect here.
    if (route == MailRoute::Engine) {
        core::services().debugOutput("Send with VPEs MAPI");
        // No box is needed at this point, as mailProgramThere has shown its own.
        if (!mailProgramThere(core::ObjectPtr())) return false;
        if (!recipient.empty() && !doc.addMailReceiver(recipient, 1)) {
            core::errBox(core::Value(), core::Value(mapiErrorText(25)));
            return false;
        }
        if (doc.mailDoc()) return true;
        core::errBox(core::Value(), core::Value(doc.lastError()));
        return false;
    }
    std::string file = mailFileFor(doc.vpeGetDevJobName(), pdf);
    core::services().debugOutput("Writing print document to " + file);
    if (file.empty() || !replaceable(owner, file)) return false;
    if (!doc.writeDoc(file)) return cannotSave(owner, file);
    pump();
    // From here on file names the archive, so each route below sends that; if packing failed it is
    // still the plain document.
    if (zipped) file = packToZip(file, owner);
    pump();
    switch (route) {
        case MailRoute::CommandLine: {
            core::services().debugOutput("Send with commandline utility " + templ);
            const MailCommand cmd = mailCommand(templ, file, recipient, doc.emailSubject);
            if (cmd.program.empty()) return false;
            // Not awaited: the mail program runs on its own.
            auto p = std::make_shared<os::Process>();
            const bool ok = p->start(cmd.program, cmd.arguments, os::programPath());
            // The static list holds a reference to each started process, so the object outlives
            // this call while the mail program may still be running.
            static std::vector<std::shared_ptr<os::Process>> running;
            if (ok) running.push_back(p);
            // True says only that the program was started, not that a mail was sent.
            return ok;
        }
        case MailRoute::Outlook: {
            core::services().debugOutput("Send with Outlook OLE");
            // The recipient is left out of the constructor and added below only if there is one.
            OutlookSend o({}, doc.emailSubject, doc.emailText, file);
            if (!recipient.empty()) o.addRecipient(recipient);
            return o.display();
        }
        case MailRoute::Mapi: {
            core::services().debugOutput("Send with MAPI");
            // A single blank stands for no recipient; the constructor skips blank ones, and the
            // user can enter one in the composer.
            MapiSend m(owner ? owner->shared_from_this() : core::ObjectPtr(),
                       recipient.empty() ? std::string(" ") : recipient);
            if (!doc.emailSubject.empty()) m.subject(doc.emailSubject);
            if (!doc.emailText.empty()) m.setText(doc.emailText);
            m.addAttachment(file);
            const bool sent = m.send(true);
            m.cleanup();
            return sent;
        }
        // The engine route has returned further up, so only a route without a sender in this
        // switch ends here.
        default:
            return false;
    }
}

}  // namespace kb::printing
