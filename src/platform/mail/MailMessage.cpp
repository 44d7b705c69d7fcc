/*
 * Turns a collected message into one command line for an external mail composer and runs it.
 * send() first has arguments() check recipients and attachments, so the program is started only
 * when the whole list could be built; it then looks for the program, starts it and reads its exit
 * code. Failures travel as a MailResult whose detail says what went wrong. The program name is one
 * process-wide setting, changed by setMailProgram() and read by both isMailAvailable() and send().
 */
#include "platform/mail/MailMessage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/Symbol.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"

namespace kb::mail {

namespace {

constexpr const char* kDefaultProgram = "xdg-email";
// How long a failure of the mail program is waited for; after that the composer is open.
constexpr std::chrono::seconds kFailureWait(5);

// A function-local static is built on first use, so the setting is ready even for code that runs
// while other statics are being initialised.
std::string& programSetting() {
    static std::string p = kDefaultProgram;
    return p;
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// Every byte except the unreserved characters of URIs and "@" (as xdg-email keeps it).
std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // The bytes are read as unsigned so that c >> 4 stays within 0 to 15 for UTF-8 bytes too. A
    // blank (0x20) becomes "%20" and "é" (0xC3 0xA9) becomes "%C3%A9".
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == '@') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Every line break (CR LF, CR or LF) as CR LF, the form mailto: bodies carry.
std::string crlfLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // The LF of a CR LF pair is skipped, as the pair has already been written as one
            // break: "a\r\nb\rc" gives two breaks, not three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

bool checkAddrSpec(std::string_view a, std::string* error) {
    const std::string shown = "\"" + std::string(a) + "\"";
    for (const unsigned char c : a)
        if (isControl(c) ||
            std::string_view(" \"()<>[],;:\\").find(static_cast<char>(c)) != std::string_view::npos)
            return fail(error, shown + " is not a mail address (character not allowed)");
    const auto at = a.find('@');
    // Exactly one "@" with something on both sides: "a@b" passes, while "@b", "a@", "a@b@c" and an
    // empty text fail. formatMailbox() relies on the empty text failing, because its own empty
    // return means an error.
    if (at == std::string_view::npos || at == 0 || at + 1 == a.size() ||
        a.find('@', at + 1) != std::string_view::npos)
        return fail(error, shown + " is not a mail address");
    return true;
}

// A display name as an address list reads it: quoted when a character in it has a meaning there.
std::string displayName(std::string_view name) {
    std::string clean;
    // Control characters become blanks before the trimming, so a line break at the end disappears
    // and a name made only of them comes out empty, which formatMailbox() treats as no name.
    for (const unsigned char c : name) clean += isControl(c) ? ' ' : static_cast<char>(c);
    clean = core::trimBlanksAndTabs(clean);
    if (clean.find_first_of("()<>[]:;@\\,.\"") == std::string::npos) return clean;
    std::string quoted = "\"";
    for (const char c : clean) {
        // Inside the quotes only the quote and the backslash need a backslash before them: A "B"
        // becomes "A \"B\"", and Doe, Jane just gets the quotes around it.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Returns an empty text when the path cannot be made absolute; arguments() reports that as a
// missing attachment.
std::string absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    std::error_code ec;
    const auto abs = std::filesystem::absolute(path, ec);
    return ec ? std::string() : abs.string();
}

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string exitText(int code) {
    switch (code) {
        case 1:
            return "the mail program refused its command line";
        case 2:
            return "an attachment does not exist";
        case 3:
            return "no mail composer is set up for this user";
        case 4:
            return "the mail composer could not be opened";
        case 5:
            return "an attachment cannot be read";
        default:
            return "the mail program ended with code " + std::to_string(code);
    }
}

}  // namespace

std::string formatMailbox(const MailRecipient& r, std::string* error) {
    std::string address = core::trimBlanksAndTabs(r.address);
    std::string name = core::trimBlanksAndTabs(r.name);
    // The prefix is compared in upper case, so "smtp:jo@host" is also cut to "jo@host".
    if (address.size() >= 5 && core::asciiUpper(std::string_view(address).substr(0, 5)) == "SMTP:")
        address = core::trimBlanksAndTabs(std::string_view(address).substr(5));
    const auto open = address.find('<');
    if (open != std::string::npos) {
        const auto close = address.find('>', open + 1);
        // Anything but blanks and tabs after the ">" is refused, so "Jo <a@b> x" is an error
        // rather than being cut short.
        if (close == std::string::npos ||
            !core::trimBlanksAndTabs(std::string_view(address).substr(close + 1)).empty()) {
            fail(error, "\"" + address + "\" is not a mail address");
            return {};
        }
        if (name.empty()) {
            name = core::trimBlanksAndTabs(std::string_view(address).substr(0, open));
            // The quotes come off here because displayName() puts them back where they are needed;
            // left in place, they would be escaped as part of the name.
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
        }
        address =
            core::trimBlanksAndTabs(std::string_view(address).substr(open + 1, close - open - 1));
    }
    if (!checkAddrSpec(address, error)) return {};
    const std::string shownName = displayName(name);
    return shownName.empty() ? address : shownName + " <" + address + ">";
}

void MailMessage::addRecipient(std::string address, std::string name, RecipientKind kind) {
    recipients_.push_back({std::move(name), std::move(address), kind});
}

std::vector<std::string> MailMessage::arguments(MailResult& result) const {
    result = {};
    std::vector<std::string> args{"--utf8"};
    std::string path;
    std::vector<std::string> fields;
    bool firstTo = true;
    for (const MailRecipient& r : recipients_) {
        std::string error;
        const std::string mailbox = formatMailbox(r, &error);
        if (mailbox.empty()) {
            result = {MailError::BadRecipient, error};
            return {};
        }
        switch (r.kind) {
            case RecipientKind::To:
                // Only the first To recipient becomes the path of the URI. Without any To the path
                // stays empty and the URI starts, for example, "mailto:?cc=".
                if (firstTo)
                    path = percentEncode(mailbox);
                else
                    fields.push_back("to=" + percentEncode(mailbox));
                firstTo = false;
                break;
            case RecipientKind::Cc:
                fields.push_back("cc=" + percentEncode(mailbox));
                break;
            case RecipientKind::Bcc:
                args.push_back("--bcc");
                // This is an argument of its own and not part of the URI, so it is passed without
                // percent-encoding.
                args.push_back(mailbox);
                break;
        }
    }
    for (const std::string& file : attachments_) {
        const std::string abs = absolutePath(file);
        struct stat st {};
        if (abs.empty() || ::stat(abs.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            ::access(abs.c_str(), R_OK) != 0) {
            result = {MailError::MissingAttachment,
                      "attachment " + file + " is not a readable file"};
            return {};
        }
        args.push_back("--attach");
        args.push_back(abs);
    }
    if (!subject_.empty()) fields.push_back("subject=" + percentEncode(core::oneLine(subject_)));
    if (!body_.empty()) fields.push_back("body=" + percentEncode(crlfLines(body_)));
    std::string uri = "mailto:" + path;
    // The first field follows "?" and the later ones "&": To a@b with CC c@d and subject Hi gives
    // "mailto:a@b?cc=c@d&subject=Hi".
    for (size_t i = 0; i < fields.size(); ++i) uri += (i == 0 ? "?" : "&") + fields[i];
    args.push_back(std::move(uri));
    return args;
}

MailResult MailMessage::send(bool /*withDialog: the composer always opens*/) const {
    MailResult result;
    const std::vector<std::string> args = arguments(result);
    if (!result) return result;
    const std::string& program = mailProgram();
    if (!isMailAvailable())
        return {MailError::NotAvailable, program + " is not installed (package xdg-utils)"};
    os::Process p;
    if (!p.start(program, args, os::desktopToolFolder())) {
        return {MailError::NotAvailable,
                program + " could not be started: " + os::lastOsErrorText(p.lastErrorCode())};
    }
    // Running out of the waiting time is the good case: the program is still busy with the
    // composer, so an empty result, meaning success, is returned.
    if (!p.waitUntilFinished([] { core::services().processEvents(); }, kFailureWait)) return {};
    // A program that ended without an exit code counts as -1 and so as a failure, worded by the
    // default case of exitText().
    const int code = p.exitCode().value_or(-1);
    if (code == 0) return {};
    MailResult failed{MailError::Refused, exitText(code)};
    core::services().debugOutput("mail not handed over: " + failed.detail);
    return failed;
}

void setMailProgram(std::string path) {
    programSetting() = path.empty() ? kDefaultProgram : std::move(path);
}

const std::string& mailProgram() {
    return programSetting();
}

bool isMailAvailable() {
    const std::string& program = mailProgram();
    if (program.find('/') != std::string::npos) return isExecutableFile(program);
    const char* pathVar = std::getenv("PATH");
    // Without a PATH variable a fixed list of the usual folders is searched.
    std::string_view dirs = pathVar ? pathVar : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = dirs.find(':');
        // At the last folder colon is npos, so substr() takes all that is left, and the search
        // ends after that folder has been tried. Empty entries in the list are skipped.
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty() && isExecutableFile(std::string(dir) + "/" + program)) return true;
        if (colon == std::string_view::npos) return false;
        dirs.remove_prefix(colon + 1);
    }
}

}  // namespace kb::mail
