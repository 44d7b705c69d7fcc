#pragma once
// A mail message handed to the user's mail program: recipients (To, CC, BCC, each with an
// optional display name), subject, body text and attached files. Sending starts xdg-email with
// an argument list, never through a shell; the user's composer opens with everything filled in
// and the user sends the mail from there. There is no way to send without the composer, so the
// dialog switch of send() changes nothing in what is started.
//
// What xdg-email receives, and why nothing in a value can act as an option:
//   xdg-email --utf8 [--bcc <address>]... [--attach <absolute path>]... mailto:<to>?<fields>
// - To, CC, subject and body travel percent-encoded inside the one mailto: URI (RFC 6068), the
//   first To recipient as its path and further ones as "to=" fields, as xdg-email itself builds
//   the URI from addresses given as arguments. A value therefore never stands as an argument of
//   its own: a subject "-x" or "--help" reaches the composer as that text. (xdg-email knows no
//   "--": it refuses it as an unknown option, and it acts on "--help", "--manual" and
//   "--version" wherever they stand, even as the value of another option.)
// - BCC is not among the URI fields xdg-email documents, so each BCC address follows "--bcc";
//   a checked address cannot be one of those three words.
// - Attachments follow "--attach" as absolute paths, which begin with "/".
// Body line breaks become CR LF; line breaks in the subject become blanks, so that the subject
// stays one header line.
#include <string>
#include <vector>

namespace kb::mail {

enum class RecipientKind { To = 1, Cc = 2, Bcc = 3 };

struct MailRecipient {
    std::string name;     // display name, may be empty
    std::string address;  // "user@host", "SMTP:user@host" or "Name <user@host>"
    RecipientKind kind = RecipientKind::To;
};

// The mailbox as the composer gets it: the address alone, or the display name (quoted when it
// holds characters that an address list gives a meaning to) followed by "<address>". A leading
// "SMTP:" address type is dropped; a name given in the address ("Name <user@host>") is used
// when no name is given. Empty when the address is not a mail address (no "@" between a local
// part and a domain, or blanks, control characters, quotes or one of ()<>[],;:\ in it); the
// reason is put into *error when given.
std::string formatMailbox(const MailRecipient& recipient, std::string* error = nullptr);

enum class MailError {
    None,
    NotAvailable,       // the mail program is not found or cannot be started
    BadRecipient,       // an address is not a mail address
    MissingAttachment,  // an attachment is not a readable file
    Refused,            // the mail program ended with a failure
};

struct MailResult {
    MailError error = MailError::None;
    std::string detail;  // what failed and why, for the log and the caller's message
    explicit operator bool() const { return error == MailError::None; }
};

class MailMessage {
  public:
    void addRecipient(std::string address, std::string name = {},
                      RecipientKind kind = RecipientKind::To);
    void addCc(std::string address, std::string name = {}) {
        addRecipient(std::move(address), std::move(name), RecipientKind::Cc);
    }
    void addBcc(std::string address, std::string name = {}) {
        addRecipient(std::move(address), std::move(name), RecipientKind::Bcc);
    }
    void addAttachment(std::string path) { attachments_.push_back(std::move(path)); }
    void setSubject(std::string subject) { subject_ = std::move(subject); }
    void setBody(std::string body) { body_ = std::move(body); }

    const std::vector<MailRecipient>& recipients() const { return recipients_; }
    const std::vector<std::string>& attachments() const { return attachments_; }
    const std::string& subject() const { return subject_; }
    const std::string& body() const { return body_; }

    // The arguments for the mail program (without the program itself); on a bad recipient or
    // attachment the result's error says which, and the list is empty.
    std::vector<std::string> arguments(MailResult& result) const;

    // Hands the message to the mail program. Waits a few seconds (window events keep running)
    // for the program to report a failure; a program still running then has the composer open
    // and counts as success. Failures come back as the result, never as an exception.
    MailResult send(bool withDialog = true) const;

  private:
    std::vector<MailRecipient> recipients_;
    std::vector<std::string> attachments_;
    std::string subject_, body_;
};

// "xdg-email" (searched on PATH) unless set; an empty path restores it. Tests put a stand-in
// script here.
void setMailProgram(std::string path);
const std::string& mailProgram();
// True when the mail program can be started: an executable file at its path, or for a bare
// name on PATH.
bool isMailAvailable();

}  // namespace kb::mail
