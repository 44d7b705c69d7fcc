/*
 * Checks how recipient strings are taken apart and how the MAPI and Outlook senders turn their
 * fields into a mail message. The content is read back through message() without sending. The
 * hand-over itself is checked by the arguments that a MailStandIn receives while it is in scope.
 * Message boxes are collected by ScopedRecordingServices and compared in the order in which they
 * came up.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "../platform/mail/MailStandIn.h"
#include "printing/MailSenders.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::printing::test {
namespace {

TEST(MailSenders, RecipientsAreSplitAndFilled) {
    struct Case {
        std::vector<std::string> args;
        std::string name, address, handedOver;
    };
    // A single string is split into name and address, while two strings are taken as they are, so
    // the fourth row keeps "SMTP:" in the address. mapiAddress() adds that prefix only where it is
    // not there yet. An empty name is replaced by the address.
    const Case cases[] = {
        {{"bau@firma.de"}, "bau@firma.de", "bau@firma.de", "SMTP:bau@firma.de"},
        {{"\"Hans Bau\" hans@firma.de"}, "Hans Bau", "hans@firma.de", "SMTP:hans@firma.de"},
        {{"Hans Bau <hans@firma.de>"}, "Hans Bau", "hans@firma.de", "SMTP:hans@firma.de"},
        {{"Hans", "SMTP:hans@firma.de"}, "Hans", "SMTP:hans@firma.de", "SMTP:hans@firma.de"},
        {{"", "hans@firma.de"}, "hans@firma.de", "hans@firma.de", "SMTP:hans@firma.de"},
        {{"Hans <hans@firma.de"},
         "Hans <hans@firma.de",
         "Hans <hans@firma.de",
         "SMTP:Hans <hans@firma.de"},  // no ">": nothing split
    };
    for (const Case& c : cases) {
        MapiRecipient r =
            c.args.size() == 1 ? MapiRecipient(c.args[0]) : MapiRecipient(c.args[0], c.args[1]);
        EXPECT_EQ(r.mapiAddress(), c.handedOver) << c.args[0];
        EXPECT_EQ(r.name, c.name) << c.args[0];
        EXPECT_EQ(r.address, c.address) << c.args[0];
        EXPECT_EQ(r.addressClass, 1);
    }
}

// Collects the value behind each occurrence of opt, in order. The bound i + 1 < size() keeps
// args[i + 1] in range, so an option in last place yields nothing.
std::vector<std::string> argsAfter(const std::vector<std::string>& args, const std::string& opt) {
    std::vector<std::string> out;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == opt) out.push_back(args[i + 1]);
    return out;
}

TEST(MailSenders, MapiSendHandsOverItsMessage) {
    kb::test::TempDir dir;
    const std::string file = dir.put("Plan.pdf", "%PDF");
    kb::test::ScopedRecordingServices services;
    MapiSend m(nullptr, "Hans Bau <hans@firma.de>", "Anbei");
    m.addCc("cc@firma.de");
    m.addBcc("geheim@firma.de");
    m.subject("Plan");
    m.addAttachment(file);
    // A missing file brings up the box, yet the call still answers 2, as for a second attachment.
    EXPECT_EQ(m.addAttachment(dir.file("fehlt.pdf")), 2u);
    EXPECT_EQ(services->texts(),
              (std::vector<std::string>{"File is missing:" + dir.file("fehlt.pdf") + "!"}));
    const mail::MailMessage msg = m.message();
    EXPECT_EQ(m.cc()[0]->addressClass, 2);
    EXPECT_EQ(m.bcc()[0]->addressClass, 3);
    // MapiSend puts a blank in front of the text; OutlookSend hands its text over unchanged.
    EXPECT_EQ(msg.body(), " Anbei");
    EXPECT_EQ(msg.subject(), "Plan");
    ASSERT_EQ(msg.recipients().size(), 3u);
    EXPECT_EQ(msg.recipients()[0].name, "Hans Bau");

    mail::test::MailStandIn standIn;
    MapiSend ok(nullptr, "hans@firma.de");
    ok.addBcc("geheim@firma.de");
    ok.addAttachment(file);
    EXPECT_TRUE(ok.send(true));
    const auto args = standIn.args();
    EXPECT_EQ(argsAfter(args, "--bcc"), (std::vector<std::string>{"geheim@firma.de"}));
    EXPECT_EQ(argsAfter(args, "--attach"), (std::vector<std::string>{file}));
    // The main recipient has no option of its own: it starts the mailto URI in the last argument.
    // rfind with position 0 is a prefix test.
    EXPECT_EQ(args.back().rfind("mailto:hans@firma.de", 0), 0u) << args.back();
}

TEST(MailSenders, OutlookSendAndTheFailures) {
    kb::test::TempDir dir;
    const std::string file = dir.put("Plan.pdf", "%PDF");
    OutlookSend o({}, "  ", "Text", file);
    o.addRecipient("a@firma.de");
    o.addCc("b@firma.de");
    const mail::MailMessage msg = o.message();
    EXPECT_EQ(msg.subject(), "");  // a blank subject is left out
    EXPECT_EQ(msg.body(), "Text");
    ASSERT_EQ(msg.recipients().size(), 2u);
    EXPECT_EQ(msg.recipients()[1].kind, mail::RecipientKind::Cc);
    {
        mail::test::MailStandIn standIn;
        EXPECT_TRUE(o.display());
        EXPECT_EQ(argsAfter(standIn.args(), "--attach"), (std::vector<std::string>{file}));
    }
    // Recording starts after the successful display, so the three texts below belong to the
    // refused hand-over, the invalid recipient and the program that does not exist.
    kb::test::ScopedRecordingServices services;
    {
        mail::test::MailStandIn refusing(3);
        EXPECT_FALSE(o.display());
        OutlookSend bad("kein adresse");
        EXPECT_FALSE(bad.display());
    }
    mail::setMailProgram(dir.file("kein-mailprogramm"));
    MapiSend m(nullptr, "a@firma.de");
    EXPECT_FALSE(m.send(true));
    mail::setMailProgram({});
    EXPECT_EQ(services->texts(),
              (std::vector<std::string>{"MAPI_E_FAILURE", "MAPI_E_INVALID_RECIPS",
                                        "Error logging on on MAPI"}));
    EXPECT_EQ(services->boxes[0].caption, "MAPI error");
    EXPECT_EQ(services->boxes[2].caption, "Error");
}

}  // namespace
}  // namespace kb::printing::test
