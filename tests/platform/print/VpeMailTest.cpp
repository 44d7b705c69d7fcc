// The engine's own mail of a document, and the engine options kept in the per-user INI.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mail/MailStandIn.h"
#include "platform/os/Profile.h"
#include "platform/print/PrintTestSupport.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeInfo.h"
#include "support/TempDir.h"

namespace kb::print {
namespace {

using mail::test::MailStandIn;
using Args = std::vector<std::string>;

TEST(VpeMail, TheDocumentGoesAsAPdfWithSubjectTextAndReceivers) {
    MailStandIn standIn;
    kb::test::TempDir temp;
    kb::test::ScopedEnv tempEnv("TEMP", temp.path().string());

    VpeDoc doc("Plan: Baustelle 12/3");
    doc.writeSp(100, 100, 1900, COORDFREE, "[N 'Arial' S 12]Sicherheitsplan Baustelle");
    doc.emailSubject = "Ihr Plan";
    doc.emailText = "Guten Tag,\nanbei der Plan.";
    EXPECT_TRUE(doc.addMailReceiver("bauleitung@firma.de", 1));
    EXPECT_TRUE(doc.vpeAddMailReceiver("Hans Müller <hans@mueller.de>", 2));
    EXPECT_TRUE(doc.addMailReceiver("chef@firma.de", 3));
    ASSERT_TRUE(doc.vpeMailDoc()) << doc.lastError();

    const std::string file = doc.lastMailFile();
    EXPECT_EQ(file.rfind(temp.path().string() + "/kerbato2-", 0), 0u) << file;
    EXPECT_EQ(file.substr(file.rfind('/') + 1), "Plan_ Baustelle 12_3.pdf");
    EXPECT_EQ(standIn.args(),
              (Args{"--utf8", "--bcc", "chef@firma.de", "--attach", file,
                    "mailto:bauleitung@firma.de?cc=Hans%20M%C3%BCller%20%3Chans@mueller.de%3E"
                    "&subject=Ihr%20Plan&body=Guten%20Tag%2C%0D%0Aanbei%20der%20Plan."}));
    // What the mail program read is a PDF with the document's text; it stays for the composer.
    EXPECT_EQ(standIn.attachment(1), kb::test::slurp(file));
    EXPECT_NE(test::pdfText(standIn.dir.file("attachment1")).find("Sicherheitsplan Baustelle"),
              std::string::npos);

    // The receivers served that mail; the next one has none, and a new folder.
    ASSERT_TRUE(doc.mailDoc());
    EXPECT_EQ(standIn.args().back(),
              "mailto:?subject=Ihr%20Plan&body=Guten%20Tag%2C%0D%0Aanbei%20der%20Plan.");
    EXPECT_NE(doc.lastMailFile(), file);

    // A mail folder written more than a day ago goes with the next mail; a recent one stays.
    namespace fs = std::filesystem;
    const fs::path oldFolder = fs::path(file).parent_path();
    const fs::path recentFolder = fs::path(doc.lastMailFile()).parent_path();
    fs::last_write_time(oldFolder, fs::file_time_type::clock::now() - std::chrono::hours(48));
    ASSERT_TRUE(doc.mailDoc());
    EXPECT_FALSE(fs::exists(oldFolder));
    EXPECT_TRUE(fs::exists(recentFolder));
}

TEST(VpeMail, FailuresAreReported) {
    kb::test::TempDir temp;
    kb::test::ScopedEnv tempEnv("TEMP", temp.path().string());
    VpeDoc doc;
    for (int kind : {0, 4, -1}) EXPECT_FALSE(doc.addMailReceiver("a@b.de", kind)) << kind;
    for (const char* bad : {"", "niemand", "a@b.de; c@d.de", "mailto:a@b.de"}) {
        EXPECT_FALSE(doc.addMailReceiver(bad, 1)) << bad;
        EXPECT_FALSE(doc.lastError().empty());
    }
    {
        MailStandIn standIn;
        ASSERT_TRUE(doc.mailDoc());
        EXPECT_EQ(standIn.args(), (Args{"--utf8", "--attach", doc.lastMailFile(), "mailto:"}));
        EXPECT_EQ(doc.lastMailFile().substr(doc.lastMailFile().rfind('/') + 1), "Dokument.pdf");
    }
    mail::setMailProgram(temp.file("no-xdg-email"));
    EXPECT_FALSE(doc.mailDoc());
    EXPECT_NE(doc.lastError().find("not installed"), std::string::npos) << doc.lastError();
    mail::setMailProgram({});
    {
        MailStandIn standIn(4);
        EXPECT_FALSE(doc.mailDoc());
        EXPECT_FALSE(doc.lastError().empty());
    }
}

// A fresh configuration folder per test, so the stored options start from their defaults.
class VpeStoredOptions : public ::testing::Test {
  protected:
    kb::test::TempDir config;
    kb::test::ScopedEnv env{"XDG_CONFIG_HOME", config.path().string()};
    std::string ini() const { return config.file("Kerbato2/vpe.ini"); }
    // Reading from another folder and coming back makes the options come from the file anew.
    void rereadFromFile() {
        kb::test::TempDir other;
        kb::test::ScopedEnv away("XDG_CONFIG_HOME", other.path().string());
        VpeInfo().closeOwner();
    }
};

TEST_F(VpeStoredOptions, DefaultsWithoutAFileAndValuesThatSurviveAReread) {
    VpeInfo info;
    EXPECT_EQ(vpeIniFileName(), ini());
    EXPECT_EQ(info.getSendMailCmdLine(), "");
    EXPECT_FALSE(info.enableOwnMapi());
    EXPECT_FALSE(info.enableOutlookOle());
    EXPECT_FALSE(info.closeOwner());
    EXPECT_FALSE(info.saveDisabled());

    // Quotes at both ends and a trailing blank are the template's own.
    const std::string templ = "\"/opt/mail prog/send\" -a %f -t \"%r\" ";
    EXPECT_TRUE(info.setSendMailCmdLine(templ));
    EXPECT_TRUE(info.enableOwnMapi(true));
    EXPECT_TRUE(info.enableOutlookOle(true));
    EXPECT_TRUE(info.closeOwner(true));
    EXPECT_TRUE(info.saveDisabled(true));
    EXPECT_TRUE(info.saveDisabled(false));
    // Options the program sets at every start are not stored.
    info.enablePdfExport(true);
    info.exeFileName("/opt/kerbato2/Kerbato2");

    rereadFromFile();
    EXPECT_EQ(VpeInfo().getSendMailCmdLine(), templ);
    EXPECT_TRUE(VpeInfo().enableOwnMapi());
    EXPECT_TRUE(VpeInfo().enableOutlookOle());
    EXPECT_TRUE(VpeInfo().closeOwner());
    EXPECT_FALSE(VpeInfo().saveDisabled());
    EXPECT_EQ(os::listSections(ini()), (std::vector<std::string>{"Mail", "Preview"}));
    EXPECT_EQ(os::listKeys(ini(), "Mail"),
              (std::vector<std::string>{"SendMailCmdLine", "OwnMapi", "OutlookOle"}));
    EXPECT_EQ(os::getProfileString(ini(), "Preview", "SaveDisabled"), "0");
    info.enablePdfExport(false);
}

TEST_F(VpeStoredOptions, AnInstallationsFileIsReadOnFirstUse) {
    ASSERT_EQ(vpeIniFileName(), ini());  // makes the folder
    ASSERT_TRUE(os::writeProfileString(ini(), "Mail", "SendMailCmdLine", "mailer %f"));
    ASSERT_TRUE(os::writeProfileString(ini(), "Mail", "OwnMapi", "1"));
    ASSERT_TRUE(
        os::writeProfileString(ini(), "Preview", "SaveDisabled", "yes"));  // not a number: FALSE
    ASSERT_TRUE(os::writeProfileString(ini(), "Preview", "CloseOwner", "2"));
    rereadFromFile();
    VpeInfo info;
    EXPECT_EQ(info.getSendMailCmdLine(), "mailer %f");
    EXPECT_TRUE(info.enableOwnMapi());
    EXPECT_FALSE(info.enableOutlookOle());
    EXPECT_FALSE(info.saveDisabled());
    EXPECT_TRUE(info.closeOwner());

    // Read once: a later change of the file by hand is seen at the next start, not now.
    ASSERT_TRUE(os::writeProfileString(ini(), "Mail", "OwnMapi", "0"));
    EXPECT_TRUE(info.enableOwnMapi());
}

TEST_F(VpeStoredOptions, AnUnwritableFileKeepsTheValueForTheRun) {
    // A folder in the INI's place: it reads as empty and takes no write, even for root.
    ASSERT_TRUE(std::filesystem::create_directories(ini()));
    VpeInfo info;
    EXPECT_FALSE(info.closeOwner(true));
    EXPECT_TRUE(info.closeOwner());
    EXPECT_FALSE(info.setSendMailCmdLine("mailer %f"));
    EXPECT_EQ(info.getSendMailCmdLine(), "mailer %f");
    rereadFromFile();
    EXPECT_FALSE(info.closeOwner());
    EXPECT_EQ(info.getSendMailCmdLine(), "");
}

}  // namespace
}  // namespace kb::print
