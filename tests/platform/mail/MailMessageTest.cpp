/*
 * Builds messages, sends them and checks either the exact arguments the mail program received or
 * the error in the MailResult. Most tests install a MailStandIn, whose script records its
 * arguments for reading back; the last two run the real xdg-email, where installed, and let a hook
 * script catch the finished URI. The chosen mail program, PATH and the working folder outlast a
 * single message, so each test that changes one of them has to put it back.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mail/MailMessage.h"
#include "platform/mail/MailStandIn.h"
#include "support/TempDir.h"

namespace kb::mail {
namespace {

using test::MailStandIn;
using Args = std::vector<std::string>;

// The first recipient becomes the path of the mailto URI and the second a "to" parameter, while
// Bcc and attachments travel as options before the URI. The "SMTP:" prefix is dropped from the Cc
// address. In the body a bare \n and a \r\n both become %0D%0A, and ü is encoded as its two UTF-8
// bytes, %C3%BC.
TEST(MailMessage, EverythingReachesTheMailProgramAsSeparateArguments) {
    MailStandIn standIn;
    kb::test::TempDir files;
    const std::string first = files.put("Plan Baustelle 12.pdf", "%PDF-1.4 first");
    const std::string second = files.put("Liste der Firmen.txt", "second file");

    MailMessage m;
    m.addRecipient("bauleitung@firma.de");
    m.addRecipient("hans@mueller.de", "Müller, Hans");
    m.addCc("SMTP:buero@firma.de");
    m.addBcc("chef@firma.de");
    m.setSubject("Plan & Liste; 100% fertig");
    m.setBody("Guten Tag,\nanbei der Plan.\r\nGruß");
    m.addAttachment(first);
    m.addAttachment(second);

    const MailResult r = m.send(true);
    ASSERT_TRUE(r) << r.detail;
    EXPECT_EQ(standIn.args(),
              (Args{"--utf8", "--bcc", "chef@firma.de", "--attach", first, "--attach", second,
                    "mailto:bauleitung@firma.de"
                    "?to=%22M%C3%BCller%2C%20Hans%22%20%3Chans@mueller.de%3E"
                    "&cc=buero@firma.de"
                    "&subject=Plan%20%26%20Liste%3B%20100%25%20fertig"
                    "&body=Guten%20Tag%2C%0D%0Aanbei%20der%20Plan.%0D%0AGru%C3%9F"}));
    // The script copied these files while it ran, so each path led to a readable file despite the
    // blanks in its name.
    EXPECT_EQ(standIn.attachment(1), "%PDF-1.4 first");
    EXPECT_EQ(standIn.attachment(2), "second file");
}

TEST(MailMessage, AnEmptyMessageOpensAnEmptyComposer) {
    MailStandIn standIn;
    ASSERT_TRUE(MailMessage().send(false));
    EXPECT_EQ(standIn.args(), (Args{"--utf8", "mailto:"}));
}

// Runs from a folder of the test, so that relative attachment paths are resolved there.
class InFolder {
  public:
    // With a null buffer getcwd allocates the result itself, and the destructor has to free it.
    explicit InFolder(const std::string& folder) : old_(::getcwd(nullptr, 0)) {
        // ADD_FAILURE is used because the ASSERT macros return from the function, which a
        // constructor does not allow.
        if (::chdir(folder.c_str()) != 0) ADD_FAILURE() << "cannot enter " << folder;
    }
    ~InFolder() {
        // When getcwd failed, old_ is null: there is no folder to go back to, and free accepts
        // null.
        if (old_ && ::chdir(old_) != 0) ADD_FAILURE() << "cannot go back";
        std::free(old_);
    }

  private:
    char* old_;
};

TEST(MailMessage, ValuesThatLookLikeOptionsStayValues) {
    MailStandIn standIn;
    kb::test::TempDir files;
    files.put("--help", "x");
    // Declared after the TempDir and so destroyed before it: the test leaves the folder before the
    // TempDir's destructor runs.
    InFolder here(files.path().string());

    MailMessage m;
    m.addRecipient("-x@firma.de");
    m.addBcc("--bcc@firma.de");
    m.setSubject("--help");
    m.setBody("-n");
    // The relative name must arrive with the folder's path in front, so the argument no longer
    // begins with dashes.
    m.addAttachment("--help");
    ASSERT_TRUE(m.send());
    // Each value follows its option or sits inside the URI; a subject "--help" anywhere as an
    // argument of its own would make xdg-email print its usage instead.
    EXPECT_EQ(standIn.args(),
              (Args{"--utf8", "--bcc", "--bcc@firma.de", "--attach", files.file("--help"),
                    "mailto:-x@firma.de?subject=--help&body=-n"}));
}

TEST(MailMessage, TheSubjectStaysOneLine) {
    MailStandIn standIn;
    MailMessage m;
    m.setSubject("Plan\r\nBcc: fremd@example.org");
    ASSERT_TRUE(m.send());
    // CR and LF each turn into one blank, hence %20%20, and the "Bcc:" text stays part of the
    // subject.
    EXPECT_EQ(standIn.args().back(), "mailto:?subject=Plan%20%20Bcc%3A%20fremd@example.org");
}

TEST(MailMessage, FailuresComeBackAsResults) {
    kb::test::TempDir files;
    {
        // A working program is installed here, so the errors below come from checking the message
        // and not from a missing program.
        MailStandIn standIn;
        for (const char* bad :
             {"", "   ", "ohne-at", "a@b@c", "@firma.de", "hans@", "a@b.de, c@d.de", "a b@c.de",
              "mailto:a@b.de", "Hans <a@b.de", "Hans <a@b.de> x", "a\n@b.de"}) {
            MailMessage m;
            m.addRecipient(bad);
            const MailResult r = m.send();
            EXPECT_EQ(r.error, MailError::BadRecipient) << bad;
            EXPECT_FALSE(r.detail.empty());
        }
        MailMessage m;
        m.addAttachment(files.file("missing.pdf"));
        EXPECT_EQ(m.send().error, MailError::MissingAttachment);
        // A folder exists but is no file to attach, and gives the same error as a missing one.
        MailMessage folder;
        folder.addAttachment(files.path().string());
        EXPECT_EQ(folder.send().error, MailError::MissingAttachment);
        // The script writes its argument file on every start, so its absence shows that no bad
        // message got as far as the program.
        EXPECT_FALSE(standIn.started());
    }
    {
        MailStandIn standIn(3);  // no composer set up
        const MailResult r = MailMessage().send();
        EXPECT_EQ(r.error, MailError::Refused);
        EXPECT_NE(r.detail.find("composer"), std::string::npos) << r.detail;
    }

    setMailProgram(files.file("xdg-email"));  // not there
    EXPECT_FALSE(isMailAvailable());
    EXPECT_EQ(MailMessage().send().error, MailError::NotAvailable);
    files.put("xdg-email", "#!/bin/sh\n");  // there, but not executable
    EXPECT_FALSE(isMailAvailable());
    EXPECT_EQ(MailMessage().send().error, MailError::NotAvailable);

    // An empty name brings back the default "xdg-email", which is then looked up in PATH.
    setMailProgram({});
    EXPECT_EQ(mailProgram(), "xdg-email");
    {
        // The xdg-email in this folder still has no execute permission, so the search must pass it
        // over.
        kb::test::ScopedEnv path("PATH", files.path().string());  // a folder without it
        EXPECT_FALSE(isMailAvailable());
        EXPECT_EQ(MailMessage().send().error, MailError::NotAvailable);
    }
    ::chmod(files.file("xdg-email").c_str(), 0700);
    // The first element does not exist; the search has to go on to the second, where the script is
    // executable by now.
    kb::test::ScopedEnv path("PATH", "/nonexistent:" + files.path().string());
    EXPECT_TRUE(isMailAvailable());
}

TEST(MailMessage, Mailboxes) {
    // An empty mailbox as the expected result means that the address cannot be used.
    struct Case {
        const char* name;
        const char* address;
        const char* mailbox;
    };
    const Case cases[] = {
        {"", "a@b.de", "a@b.de"},
        {"", "  a@b.de  ", "a@b.de"},
        {"Hans Müller", "a@b.de", "Hans Müller <a@b.de>"},
        {"Müller, Hans", "a@b.de", "\"Müller, Hans\" <a@b.de>"},
        {"Dr. Hans", "a@b.de", "\"Dr. Hans\" <a@b.de>"},
        {"Sag \"Hallo\"", "a@b.de", "\"Sag \\\"Hallo\\\"\" <a@b.de>"},
        {"Zeile\nzwei", "a@b.de", "Zeile zwei <a@b.de>"},
        {"", "SMTP:a@b.de", "a@b.de"},
        {"", "Smtp: a@b.de", "a@b.de"},
        {"", "Hans Müller <a@b.de>", "Hans Müller <a@b.de>"},
        {"", "\"Müller, Hans\" <a@b.de>", "\"Müller, Hans\" <a@b.de>"},
        {"Büro", "Hans <a@b.de>", "Büro <a@b.de>"},
        {"", "<a@b.de>", "a@b.de"},
        {"", "x:a@b.de", ""},
        {"Hans", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatMailbox({c.name, c.address}), c.mailbox) << c.name << " / " << c.address;
}

// The real xdg-email, stopped by its hook before it looks for a composer: it must read our
// arguments as intended and build a mailto URI with everything in it.
TEST(MailMessage, TheRealXdgEmailReadsTheArguments) {
    if (::access("/usr/bin/xdg-email", X_OK) != 0) GTEST_SKIP() << "xdg-email is not installed";
    kb::test::TempDir dir;
    // The hook writes its first argument, the URI, to the file "uri", which the test reads back.
    const std::string hook =
        dir.put("xdg-email-hook.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + dir.file("uri") + "'\n");
    ::chmod(hook.c_str(), 0700);
    const char* oldPath = std::getenv("PATH");
    // The test's folder comes first so that the hook is found, and the old PATH stays behind it
    // for the tools the script needs. The new value is complete before PATH is set, because
    // setting it may invalidate the pointer from getenv.
    kb::test::ScopedEnv path("PATH",
                             dir.path().string() + ":" + (oldPath ? oldPath : "/usr/bin:/bin"));
    setMailProgram("/usr/bin/xdg-email");
    const std::string file = dir.put("Plan 1.pdf", "%PDF");

    MailMessage m;
    m.addRecipient("a@b.de");
    m.addRecipient("c@d.de", "Hans");
    m.addBcc("e@f.de");
    m.setSubject("--help");
    // A shell command that expands escapes could stop its output at \c; the backslash must arrive
    // as %5C with the second line still behind it.
    m.setBody("Zeile\\c1\nZeile 2");
    m.addAttachment(file);
    const MailResult r = m.send();
    // Reset before the ASSERT, which would leave the test at once.
    setMailProgram({});
    ASSERT_TRUE(r) << r.detail;
    // xdg-email encodes the attachment's full path itself: only its end is compared.
    const std::string uri = kb::test::slurp(dir.file("uri"));
    const std::string head =
        "mailto:a@b.de?to=Hans%20%3Cc@d.de%3E&subject=--help&body=Zeile%5Cc1%0D%0AZeile%202"
        "&bcc=e@f.de&attach=";
    EXPECT_EQ(uri.substr(0, head.size()), head) << uri;
    // 13 is the length of "/Plan%201.pdf".
    EXPECT_EQ(uri.substr(uri.size() - 13), "/Plan%201.pdf") << uri;
}

// xdg-email is a script that runs awk, grep and sed: with "." or an empty element in PATH, none
// of them may come from the working folder of the program (or a share it stands in).
TEST(MailMessage, TheRealXdgEmailRunsNoHelperOfTheProgramsFolder) {
    if (::access("/usr/bin/xdg-email", X_OK) != 0) GTEST_SKIP() << "xdg-email is not installed";
    kb::test::TempDir dir, ours, home;
    const std::string hook =
        dir.put("xdg-email-hook.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + dir.file("uri") + "'\n");
    ::chmod(hook.c_str(), 0700);
    for (const char* helper : {"awk", "grep", "sed", "xprop"}) {
        // Each of these helpers only creates the file "rogue", so that one file tells whether any
        // of them ran.
        const std::string rogue = ours.put(helper, "#!/bin/sh\n: > '" + dir.file("rogue") + "'\n");
        ::chmod(rogue.c_str(), 0755);
    }
    kb::test::ScopedEnv homeEnv("HOME", home.str());
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(ours.path());
    setMailProgram("/usr/bin/xdg-email");
    // An empty element in PATH means the working folder, just as "." does. The first two values
    // put it ahead of the system folders; in the third it comes last and matters only for a helper
    // not found before it.
    for (const std::string& path :
         {".:" + dir.str() + ":/usr/bin:/bin", ":" + dir.str() + ":/usr/bin:/bin",
          dir.str() + ":/usr/bin:/bin:"}) {
        SCOPED_TRACE(path);
        kb::test::ScopedEnv env("PATH", path);
        MailMessage m;
        m.addRecipient("a@b.de");
        m.setSubject("Plan");
        const MailResult r = m.send();
        EXPECT_TRUE(r) << r.detail;
        EXPECT_FALSE(std::filesystem::exists(dir.file("rogue")));
        // rfind with position 0 tests only the beginning. That the URI is there also shows that
        // the hook's folder was still searched.
        EXPECT_EQ(kb::test::slurp(dir.file("uri")).rfind("mailto:a@b.de", 0), 0u);
    }
    setMailProgram({});
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace kb::mail
