#pragma once
// Saving and mailing the document a preview shows, and the rules behind them: the file-name
// rule, the save proposal, the mail route, the mail program's argument list and zipping.
#include <string>
#include <string_view>
#include <vector>

#include "platform/mail/MailMessage.h"

namespace kb::gui {
class Window;
}
namespace kb::print {
class VpeDoc;
}

namespace kb::printing {

// VPEFIXFILENAME: codes 0-32 and 127, "?", "\" and "|" become "_"; '"' "'", "*" "+", "/" "<" ">"
// "-", ":" "."; the length stays. An empty or blank name gives "VPEReport".
std::string vpeFixFileName(std::string_view name);

// The save dialog's proposal: SAVEPATH with a separator added when it has none, then the fixed
// job name with ".PDF" or ".VPE"; and its filters (PDF export on: "*.PDF" and "*.VPE").
std::string saveProposal(const std::string& savePath, const std::string& jobName, bool pdf);
std::vector<std::pair<std::string, std::string>> saveFilters(bool pdf);

// The ways a mail goes, in the order they are tried.
enum class MailRoute { CommandLine, Outlook, Pegasus, Mapi, Engine };
MailRoute chooseMailRoute(const std::string& commandTemplate, bool outlook,
                          const std::string& defaultMailClient, bool ownMapi, bool mapiAvailable);

// The mail command-line template as a program and its arguments: the template is split into
// arguments once (a leading quoted program keeps its path whole); %f, %r and %s (any case) are
// then replaced inside each argument by the file, the recipient and the subject, so none of them
// can add an argument. An empty result program means the template names none.
struct MailCommand {
    std::string program;
    std::vector<std::string> arguments;
};
MailCommand mailCommand(std::string_view templ, const std::string& file,
                        const std::string& recipient, const std::string& subject);

// PACKTOZIP's archive: the last extension of the name part (after the last "/" or "\") becomes
// "zip", or ".zip" is appended when the name part has no dot.
std::string zipArchiveName(const std::string& file);
// Packs the file alone (stored under its base name) into that archive; the archive on success,
// else the file itself. A missing file is reported ("Datei X ist nicht vorhanden!").
std::string packToZip(const std::string& file, gui::Window* owner);

// Pegasus Mail's base folder from the registry, which holds nothing here: always "", so its
// sender is never started (VPEPEGASUSDIR, VPESENDPEGASUS).
std::string vpePegasusDir();
bool vpeSendPegasus(const std::string& arguments);

// The message of a failed hand-over to the mail program, as the mail dialogs report it.
std::string mailErrorText(const mail::MailResult& r);
// MAPI's error texts by code; "unknown MAPI error N!" for others.
std::string mapiErrorText(int code);

// The mail file of a document: a fresh folder of the private temporary folder, holding the
// fixed job name with ".pdf" or ".vpe". "" when no folder can be made.
std::string mailFileFor(const std::string& jobName, bool pdf);

// SPEICHERNBUTTON: the save dialog through the modal hook, then writeDoc. False when the target
// cannot be replaced or written (message 5735); true otherwise, also when cancelled.
bool saveDocument(gui::Window* owner, print::VpeDoc& doc);
// EMAILBUTTON: writes the mail file and hands it on along the first route that applies.
bool mailDocument(gui::Window* owner, print::VpeDoc& doc, const std::string& recipient,
                  bool zipped);

}  // namespace kb::printing
