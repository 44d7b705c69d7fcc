#pragma once
// The two mail components of the preview's mail routes: MAPISEND (with MAPIRECIPIENT and the
// attachment list) and OUTLOOKSEND. Both keep their data models and rules and hand the mail over
// to the user's mail program through mail::MailMessage; the user sends it from the composer.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/mail/MailMessage.h"

namespace kb::printing {

// MAPIRECIPIENT: the name and address given; with no address, a name holding exactly two
// double quotes or "<...>" is split into name and address; one argument gives address = name.
class MapiRecipient {
  public:
    explicit MapiRecipient(std::string name);
    MapiRecipient(std::string name, std::string address);
    std::string name, address;
    int addressClass = 1;  // 0 originator, 1 To, 2 CC, 3 BCC
    // GETMAPIRECIP: fills an empty name or address from the other (kept on the object); the
    // address as handed over: unchanged with a ":", else "SMTP:" in front.
    std::string mapiAddress();
};

class MapiSend {
  public:
    MapiSend(core::ObjectPtr owner, const std::string& recipient = {},
             const std::string& text = {});
    size_t addRecipient(std::string name, std::string address = {});
    size_t addCc(std::string name, std::string address = {});
    size_t addBcc(std::string name, std::string address = {});
    // A file that is not there is reported ("File is missing:<path>!") and added all the same.
    size_t addAttachment(const std::string& file);
    void subject(std::string s) { subject_ = std::move(s); }
    void setText(std::string t) { text_ = std::move(t); }
    void sender(std::string s) { sender_ = std::move(s); }
    // The message as it is handed over: CC get class 2 and BCC 3 (kept on the objects), the note
    // text a leading blank, an empty subject none.
    mail::MailMessage message();
    // Hands it to the mail program (always with its composer). No mail program: "Error logging
    // on on MAPI" and false; a refusal is shown by DISPLAYERROR.
    bool send(bool dialog = true);
    // DISPLAYERROR: the text of a MAPI code in a box captioned "MAPI error".
    bool displayError(int code);
    void cleanup();

    const std::vector<std::shared_ptr<MapiRecipient>>& to() const { return to_; }
    const std::vector<std::shared_ptr<MapiRecipient>>& cc() const { return cc_; }
    const std::vector<std::shared_ptr<MapiRecipient>>& bcc() const { return bcc_; }

  private:
    std::vector<std::shared_ptr<MapiRecipient>> to_, cc_, bcc_;
    std::string text_, subject_;
    std::vector<std::string> attachments_;
    std::string sender_;
    core::ObjectPtr owner_;
};

// OUTLOOKSEND{[recipient], [subject], [text], [attachment]}: the add operations append without
// checks; DISPLAY opens the composer with To, CC, BCC, subject and body (when not blank) and the
// attachments in order. False (with the message) when no mail program takes it.
class OutlookSend {
  public:
    OutlookSend(std::string recipient = {}, std::string subject = {}, std::string text = {},
                std::string attachment = {});
    void addRecipient(std::string r) { to_.push_back(std::move(r)); }
    void addCc(std::string r) { cc_.push_back(std::move(r)); }
    void addBcc(std::string r) { bcc_.push_back(std::move(r)); }
    void addAttachment(std::string f) { attachments_.push_back(std::move(f)); }
    mail::MailMessage message() const;
    bool display();

  private:
    std::vector<std::string> to_, cc_, bcc_, attachments_;
    std::string subject_, text_;
};

// The box of a mail that could not be handed over: "Error logging on on MAPI" (caption "Error")
// when no mail program is there, else the MAPI text of the failure (caption "MAPI error").
// Always false, the result of the mail.
bool reportMailFailure(const core::ObjectPtr& owner, const mail::MailResult& r);
// When no mail program is there: its box and false; true otherwise.
bool mailProgramThere(const core::ObjectPtr& owner);

}  // namespace kb::printing
