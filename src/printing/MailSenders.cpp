/*
 * Collects the parts of a mail in two models, MapiSend and OutlookSend, and hands them as a
 * mail::MailMessage to the user's mail program. The add calls only gather data; message() builds
 * the mail, and send() or display() passes it on. MapiSend rewrites its recipient objects while
 * building, OutlookSend leaves its lists as they are. Both check for a mail program through
 * mailProgramThere and end a failed handover in reportMailFailure, which shows the box and
 * supplies the false they return.
 */
#include "printing/MailSenders.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "printing/PreviewExport.h"

namespace kb::printing {

namespace {

// True for an empty string too; a tab or line break counts as content.
bool blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

void box(const core::ObjectPtr& owner, const std::string& caption, const std::string& text) {
    core::BoxRequest r;
    r.owner = owner;
    r.caption = caption;
    r.text = text;
    r.icon = core::BoxIcon::Error;
    core::services().messageBox(r);
}

}  // namespace

// MapiRecipient

MapiRecipient::MapiRecipient(std::string n) : MapiRecipient(n, n) {
    // With one argument the address is the name; a name with its address in it is split.
    if (n.find('<') != std::string::npos || n.find('"') != std::string::npos) {
        // The delegated call copied n into both fields, so nothing was split there. A second
        // object with an empty address does the split: "Office <box>" gives the name "Office" and
        // the address "box". If no pair of marks is found, the whole text stays the address.
        MapiRecipient split(n, std::string());
        name = split.name;
        address = split.address.empty() ? n : split.address;
    }
}

MapiRecipient::MapiRecipient(std::string n, std::string a)
    : name(std::move(n)), address(std::move(a)) {
    // A given address wins, and the name then keeps its quotes or brackets.
    if (!address.empty()) return;
    if (std::count(name.begin(), name.end(), '"') == 2) {
        const size_t q1 = name.find('"'), q2 = name.find('"', q1 + 1);
        // The address is cut first, because the next assignment overwrites the name that q1 and q2
        // point into.
        address = core::allTrim(name.substr(q2 + 1));
        name = core::allTrim(name.substr(q1 + 1, q2 - q1 - 1));
        return;
    }
    const size_t lt = name.find('<');
    // Without a "<" the npos is passed on to gt, so one test below covers both a missing "<" and a
    // missing ">" after it.
    const size_t gt = lt == std::string::npos ? lt : name.find('>', lt + 1);
    if (gt != std::string::npos) {
        address = core::allTrim(name.substr(lt + 1, gt - lt - 1));
        name = core::allTrim(name.substr(0, lt));
    }
}

std::string MapiRecipient::mapiAddress() {
    if (name.empty() && !address.empty()) name = address;
    if (address.empty() && !name.empty()) address = name;
    // "box" becomes "SMTP:box", while "FAX:12" stays as it is.
    return address.find(':') != std::string::npos ? address : "SMTP:" + address;
}

// MapiSend

MapiSend::MapiSend(core::ObjectPtr owner, const std::string& recipient, const std::string& text)
    : owner_(std::move(owner)) {
    if (!blank(recipient)) addRecipient(recipient);
    if (!blank(text)) setText(text);
}

size_t MapiSend::addRecipient(std::string name, std::string address) {
    // An empty address goes to the one-argument constructor, which sets address = name at once. CC
    // and BCC use the two-argument one, where a plain name leaves the address empty until
    // mapiAddress fills it.
    to_.push_back(address.empty()
                      ? std::make_shared<MapiRecipient>(std::move(name))
                      : std::make_shared<MapiRecipient>(std::move(name), std::move(address)));
    return to_.size();
}

size_t MapiSend::addCc(std::string name, std::string address) {
    cc_.push_back(std::make_shared<MapiRecipient>(std::move(name), std::move(address)));
    return cc_.size();
}

size_t MapiSend::addBcc(std::string name, std::string address) {
    bcc_.push_back(std::make_shared<MapiRecipient>(std::move(name), std::move(address)));
    return bcc_.size();
}

size_t MapiSend::addAttachment(const std::string& file) {
    core::services().debugOutput("File to send:" + file + "!");
    std::error_code ec;
    // With the error code exists() does not throw; a path that cannot be checked counts as
    // missing.
    if (!std::filesystem::exists(file, ec)) box(owner_, "Error", "File is missing:" + file + "!");
    attachments_.push_back(file);
    return attachments_.size();
}

mail::MailMessage MapiSend::message() {
    for (auto& r : cc_) r->addressClass = 2;
    for (auto& r : bcc_) r->addressClass = 3;
    mail::MailMessage m;
    for (const auto* list : {&to_, &cc_, &bcc_})
        for (const auto& r : *list) {
            // The mail layer drops the "SMTP:" address type itself.
            const std::string a = r->mapiAddress();
            // Must follow mapiAddress, which fills an empty field from the other. Equal fields
            // mean there is no separate display name, so none is passed.
            const std::string n = r->name == r->address ? std::string() : r->name;
            m.addRecipient(a, n, static_cast<mail::RecipientKind>(r->addressClass));
        }
    if (!blank(subject_)) m.setSubject(subject_);
    if (!blank(text_)) m.setBody(" " + text_);
    for (const std::string& f : attachments_) m.addAttachment(f);
    return m;
}

bool MapiSend::send(bool) {
    mail::MailMessage m = message();
    if (!mailProgramThere(core::ObjectPtr())) return false;
    const mail::MailResult r = m.send(true);
    return r ? true : reportMailFailure(owner_, r);
}

bool MapiSend::displayError(int code) {
    box(owner_, "MAPI error", mapiErrorText(code));
    return true;
}

// Subject, text and sender stay, so they apply to the next mail of the same object.
void MapiSend::cleanup() {
    to_.clear();
    cc_.clear();
    bcc_.clear();
    attachments_.clear();
}

// OutlookSend

OutlookSend::OutlookSend(std::string recipient, std::string subject, std::string text,
                         std::string attachment)
    : subject_(std::move(subject)), text_(std::move(text)) {
    if (!recipient.empty()) to_.push_back(std::move(recipient));
    if (!attachment.empty()) attachments_.push_back(std::move(attachment));
}

// Recipients go over as given, with no address type in front, and the text gets no leading blank.
mail::MailMessage OutlookSend::message() const {
    mail::MailMessage m;
    for (const auto& r : to_) m.addRecipient(r);
    for (const auto& r : cc_) m.addCc(r);
    for (const auto& r : bcc_) m.addBcc(r);
    if (!blank(subject_)) m.setSubject(subject_);
    if (!blank(text_)) m.setBody(text_);
    for (const auto& f : attachments_) m.addAttachment(f);
    return m;
}

bool OutlookSend::display() {
    if (!mailProgramThere(core::ObjectPtr())) return false;
    const mail::MailResult r = message().send(true);
    return r ? true : reportMailFailure(core::ObjectPtr(), r);
}

bool reportMailFailure(const core::ObjectPtr& owner, const mail::MailResult& r) {
    core::services().debugOutput("mail: " + r.detail);
    if (r.error == mail::MailError::NotAvailable)
        box(core::ObjectPtr(), "Error", mailErrorText(r));
    else
        box(owner, "MAPI error", mailErrorText(r));
    return false;
}

// Shows the box itself, so a caller only has to return false.
bool mailProgramThere(const core::ObjectPtr& owner) {
    if (mail::isMailAvailable()) return true;
    return reportMailFailure(owner, {mail::MailError::NotAvailable, "no mail program"});
}

}  // namespace kb::printing
