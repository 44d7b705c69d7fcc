/*
 * Checks how a print document leaves the preview: the file name proposed for it, saving as PDF or
 * VPE, packing into a zip archive and mailing by one of several routes. The first tests call the
 * helpers directly, mostly with tables of inputs. The Export tests run saveDocument and
 * mailDocument on real documents, with a modal hook answering the save dialog and with shell
 * scripts or a MailStandIn in the place of a mail program. Options set through a temporary VpeInfo
 * object outlast that object, which is why tests switch them back.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <zip.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QProcess>

#include <gtest/gtest.h>

#include "../platform/mail/MailStandIn.h"
#include "GuiTestSupport.h"
#include "platform/gui/ModalHook.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeInfo.h"
#include "printing/PreviewExport.h"
#include "printing/VpePreviewWindow.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::printing::test {
namespace {

namespace fs = std::filesystem;
using kb::test::ScopedModalHook;

TEST(PreviewExport, FileNameRule) {
    // Characters are replaced one for one: in "A/B: C?" the slash becomes "-", the colon ".", and
    // the blank and the question mark "_", which gives "A-B._C_". The tab and the byte 0x7f become
    // "_" too. A name of blanks counts as empty and gives "VPEReport" instead of a row of
    // underscores.
    const std::pair<std::string, std::string> cases[] = {
        {"A/B: C?", "A-B._C_"},
        {"", "VPEReport"},
        {"   ", "VPEReport"},
        {"a\"b*c<d>e|f\\g", "a'b+c-d-e_f_g"},
        {std::string("x\ty\x7fz"), "x_y_z"},
        {"Müller.pdf", "Müller.pdf"},  // bytes of 128 and more stay
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(vpeFixFileName(in), out) << in;
}

TEST(PreviewExport, SaveProposalsAndFilters) {
    // The job name passes through the file name rule, so "Plan 1/2" becomes "Plan_1-2" and its
    // slash cannot be taken for a folder. A separator is added only if the folder does not end
    // with one.
    EXPECT_EQ(saveProposal("/srv/plaene", "Plan 1/2", true), "/srv/plaene/Plan_1-2.PDF");
    EXPECT_EQ(saveProposal("/srv/plaene/", "Plan", false), "/srv/plaene/Plan.VPE");
    EXPECT_EQ(saveProposal("", "Plan", true), "Plan.PDF");
    // A blank folder counts as none. An empty name stays empty here and does not become
    // "VPEReport", so only the extension is left.
    EXPECT_EQ(saveProposal("  ", "", false), ".VPE");
    const auto pdf = saveFilters(true);
    ASSERT_EQ(pdf.size(), 2u);
    EXPECT_EQ(pdf[0], (std::pair<std::string, std::string>{"PDF-Dateien", "*.PDF"}));
    EXPECT_EQ(pdf[1], (std::pair<std::string, std::string>{"VPE-Dateien", "*.VPE"}));
    const auto own = saveFilters(false);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].second, "*.VPE");
}

TEST(PreviewExport, RouteChoice) {
    struct Case {
        std::string templ;
        bool outlook;
        std::string client;
        bool ownMapi, available;
        MailRoute route;
    };
    // The first five rows each take away what decided the row before, which shows the precedence:
    // command line, Outlook, Pegasus, own MAPI, engine. Own MAPI needs both flags; the last two
    // rows each lack one of them and end at the engine. A template of blanks counts as empty, and
    // the client name is matched without regard to case.
    const Case cases[] = {
        {"mailer %f", true, "Pegasus Mail", true, true, MailRoute::CommandLine},
        {"", true, "Pegasus Mail", true, true, MailRoute::Outlook},
        {"", false, "pEgAsUs", true, true, MailRoute::Pegasus},
        {"", false, "", true, true, MailRoute::Mapi},
        {"", false, "", true, false, MailRoute::Engine},
        {"   ", false, "Thunderbird", false, true, MailRoute::Engine},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseMailRoute(c.templ, c.outlook, c.client, c.ownMapi, c.available), c.route)
            << c.templ << "/" << c.client;
}

TEST(PreviewExport, CommandLinesAreArgumentListsFilledOnce) {
    struct Case {
        std::string templ, recipient, subject;
        MailCommand expected;
    };
    const std::string file = "/tmp/mail-x/Plan 1.pdf";
    // The template is split first and the placeholders are filled afterwards, so the blank in
    // "Plan 1.pdf" does not split the path. Placeholders work in upper and lower case. An empty
    // recipient stays as an empty argument, while an empty subject turns into a single blank.
    // Quotes in the template hold a program path together and are dropped. An empty template gives
    // neither program nor arguments.
    const Case cases[] = {
        {"mailer %f %r %s", "a@b.de", "Plan", {"mailer", {file, "a@b.de", "Plan"}}},
        {"mailer %F %R %S", "", "", {"mailer", {file, "", " "}}},
        {"\"/opt/mail prog/send\" -a %f -t %r",
         "a@b.de",
         "",
         {"/opt/mail prog/send", {"-a", file, "-t", "a@b.de"}}},
        // A subject with quotes and blanks stays one argument; nothing in it is split again.
        {"mailer --subject=%s %f",
         "x@y.de",
         "Plan \"neu\" -x; rm",
         {"mailer", {"--subject=Plan \"neu\" -x; rm", file}}},
        {"", "a@b.de", "s", {"", {}}},
    };
    for (const Case& c : cases) {
        const MailCommand cmd = mailCommand(c.templ, file, c.recipient, c.subject);
        EXPECT_EQ(cmd.program, c.expected.program) << c.templ;
        EXPECT_EQ(cmd.arguments, c.expected.arguments) << c.templ;
    }
}

TEST(PreviewExport, ArchiveNamesAndTheArchiveReadBack) {
    // Only a dot behind the last separator starts an extension, and both "/" and "\" are
    // separators: "/tmp/x.d/Plan" keeps its folder name and just gains ".zip". Of several dots the
    // last one counts, so "Plan.v1.vpe" becomes "Plan.v1.zip".
    EXPECT_EQ(zipArchiveName("/tmp/x/Plan.pdf"), "/tmp/x/Plan.zip");
    EXPECT_EQ(zipArchiveName("/tmp/x.d/Plan"), "/tmp/x.d/Plan.zip");
    EXPECT_EQ(zipArchiveName("C:\\a.b\\Plan"), "C:\\a.b\\Plan.zip");
    EXPECT_EQ(zipArchiveName("Plan.v1.vpe"), "Plan.v1.zip");

    kb::test::TempDir dir;
    const std::string file = dir.put("Plan 1.pdf", "%PDF-1.4 test");
    const std::string archive = packToZip(file, nullptr);
    EXPECT_EQ(archive, dir.file("Plan 1.zip"));
    int code = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(za, nullptr);
    ASSERT_EQ(zip_get_num_entries(za, 0), 1);
    // The entry carries the bare file name, without the folder it was packed from.
    EXPECT_STREQ(zip_get_name(za, 0, 0), "Plan 1.pdf");
    zip_file_t* zf = zip_fopen_index(za, 0, 0);
    char buf[64] = {};
    const auto n = zip_fread(zf, buf, sizeof buf);
    zip_fclose(zf);
    zip_discard(za);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "%PDF-1.4 test");

    // A missing file is reported, and the original name comes back.
    kb::test::ScopedRecordingServices services;
    const std::string missing = dir.file("fehlt.pdf");
    EXPECT_EQ(packToZip(missing, nullptr), missing);
    EXPECT_EQ(services->texts(),
              (std::vector<std::string>{"Datei " + missing + " ist nicht vorhanden!"}));
}

TEST(PreviewExport, ErrorTexts) {
    // A code without a name of its own, such as 4, is answered with a text that contains the
    // number.
    const std::pair<int, std::string> codes[] = {
        {0, "SUCCESS_SUCCESS"},        {1, "MAPI_E_USER_ABORT"},
        {2, "MAPI_E_FAILURE"},         {11, "MAPI_E_ATTACHMENT_NOT_FOUND"},
        {25, "MAPI_E_INVALID_RECIPS"}, {4, "unknown MAPI error 4!"},
    };
    for (const auto& [c, t] : codes) EXPECT_EQ(mapiErrorText(c), t);
    // Three of the mail layer's errors share their texts with codes of the table above: Refused
    // with 2, BadRecipient with 25, MissingAttachment with 11. NotAvailable has a text of its own.
    EXPECT_EQ(mailErrorText({mail::MailError::NotAvailable, ""}), "Error logging on on MAPI");
    EXPECT_EQ(mailErrorText({mail::MailError::Refused, ""}), "MAPI_E_FAILURE");
    EXPECT_EQ(mailErrorText({mail::MailError::BadRecipient, ""}), "MAPI_E_INVALID_RECIPS");
    EXPECT_EQ(mailErrorText({mail::MailError::MissingAttachment, ""}),
              "MAPI_E_ATTACHMENT_NOT_FOUND");
}

// Builds a document with one line of text, which can be looked for in an exported PDF. The job
// name comes back in file names: "Plan" is mailed as "Plan.vpe".
std::shared_ptr<print::VpeDoc> textDoc(const std::string& job) {
    auto doc = std::make_shared<print::VpeDoc>(job);
    doc->vpeSetDevJobName(job);
    doc->writeSp(200, 200, 1900, -1, "[N 'Arial' S 12]Baustelle Nord");
    return doc;
}

// config must be declared before env, whose initializer reads its path; on destruction env goes
// first and the folder after it. TearDown also runs when an ASSERT has left a test early, so PDF
// export does not stay on for the next one.
class Export : public ::testing::Test {
  protected:
    void TearDown() override { print::VpeInfo().enablePdfExport(false); }
    kb::test::TempDir config;
    kb::test::ScopedEnv env{"XDG_CONFIG_HOME", config.path().string()};
    kb::test::TempDir dir;
};

TEST_F(Export, SavingProposesWritesAndRefuses) {
    print::VpeInfo().enablePdfExport(true);
    auto doc = textDoc("Plan: Nord");
    doc->savePath = dir.path().string();
    // The hook captures this variable by reference, so each new value decides what the next save
    // dialog selects.
    std::string chosen = dir.file("plan.pdf");
    ScopedModalHook hook([&](gui::ModalRequest& r) {
        // Message boxes that come up while saving are answered with 1; only the save dialog
        // reaches the checks below.
        if (r.kind == "MESSAGEBOX") return 1;
        EXPECT_EQ(r.kind, "SAVEFILE");
        auto* d = static_cast<QFileDialog*>(r.dialog);
        EXPECT_EQ(d->windowTitle(), "Speichern des Druckes");
        EXPECT_EQ(d->nameFilters(), (QStringList{"PDF-Dateien (*.PDF)", "VPE-Dateien (*.VPE)"}));
        EXPECT_EQ(d->selectedFiles().value(0).toStdString(), dir.file("Plan._Nord.PDF"));
        d->selectFile(QString::fromStdString(chosen));
        return static_cast<int>(QDialog::Accepted);
    });
    ASSERT_TRUE(saveDocument(nullptr, *doc));
    QProcess p;
    p.start("pdftotext", {QString::fromStdString(chosen), "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_TRUE(p.readAllStandardOutput().contains("Baustelle Nord"));

    // The engine's own file reads back.
    chosen = dir.file("plan.vpe");
    // Only the chosen name differs from the first save: its extension decides whether a PDF or the
    // engine's own format is written.
    ASSERT_TRUE(saveDocument(nullptr, *doc));
    print::VpeDoc back;
    ASSERT_TRUE(back.readDoc(chosen));
    EXPECT_EQ(back.pageCount(), 1);

    // A target that cannot be erased (a folder with content), and one that cannot be written.
    kb::test::ScopedRecordingServices services;
    fs::create_directories(dir.file("busy.pdf") + "/inner");
    chosen = dir.file("busy.pdf");
    EXPECT_FALSE(saveDocument(nullptr, *doc));
    dir.put("plain", "x");
    // "plain" is a regular file, so nothing can be created below it. This fails whatever rights
    // the user has, which a permission bit would not ensure.
    chosen = dir.file("plain") + "/out.pdf";
    EXPECT_FALSE(saveDocument(nullptr, *doc));
    EXPECT_EQ(
        services->texts(),
        (std::vector<std::string>{"Kann Export-Datei " + dir.file("busy.pdf") + " nicht speichern!",
                                  "Kann Export-Datei " + chosen + " nicht speichern!"}));
}

// A document's mail callback gets the written file instead of any mail route.
class MailCallback : public core::Object {
    KB_OBJECT(MailCallback)
  public:
    std::vector<std::string> files;
    void sendIt(const std::string& file) { files.push_back(file); }
};
KB_DEFINE_CLASS(MailCallback, core::Object, KB_METHOD_AS(MailCallback, "SENDIT", sendIt))

TEST_F(Export, AMailCallbackGetsTheWrittenFileAndNothingIsMailed) {
    const std::string out = dir.file("started");
    // Running the script leaves the marker file "started", which the end of the test waits for.
    const std::string script = dir.put("send", "#!/bin/sh\ntouch '" + out + "'\n");
    ::chmod(script.c_str(), 0700);
    ASSERT_TRUE(print::VpeInfo().setSendMailCmdLine("\"" + script + "\" %f"));
    kb::test::ScopedRecordingServices rec;
    auto doc = textDoc("Plan");
    auto callback = std::make_shared<MailCallback>();
    doc->callbackObject = callback;
    // The operation is registered as "SENDIT", so the lookup by this name ignores case.
    doc->sendCallback = "SendIt";
    ASSERT_TRUE(mailDocument(nullptr, *doc, "bau@firma.de", false));
    ASSERT_EQ(callback->files.size(), 1u);
    EXPECT_TRUE(fs::exists(callback->files[0]));
    EXPECT_EQ(fs::path(callback->files[0]).filename(), "Plan.vpe");
    EXPECT_NE(std::find(rec->debugLines.begin(), rec->debugLines.end(),
                        "Writing print document to " + callback->files[0]),
              rec->debugLines.end());
    // An object without that operation leaves the mail to the routes.
    doc->sendCallback = "NOSUCH";
    ASSERT_TRUE(mailDocument(nullptr, *doc, "bau@firma.de", false));
    EXPECT_EQ(callback->files.size(), 1u);
    // The script may still be running when mailDocument returns, so the marker is polled for, at
    // most 200 times 20 ms, or 4 seconds.
    for (int i = 0; i < 200 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs::exists(out)) << "the command-line route ran";
    print::VpeInfo().setSendMailCmdLine("");
}

TEST_F(Export, TheCommandLineRouteStartsTheProgramWithWholeArguments) {
    const std::string out = dir.file("args");
    // The script ends each argument with a NUL byte, so blanks and quotes inside an argument
    // cannot be mistaken for a border. It writes to a ".tmp" file and renames it when done;
    // without that, the polling below could find a file that is only half written. The blank in
    // the script's own name makes the quotes in the template necessary.
    const std::string script = dir.put("send mail", "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + out +
                                                        ".tmp'\n"
                                                        "mv '" +
                                                        out + ".tmp' '" + out + "'\n");
    ::chmod(script.c_str(), 0700);
    ASSERT_TRUE(print::VpeInfo().setSendMailCmdLine("\"" + script + "\" -a %f -s %s -t %r"));
    auto doc = textDoc("Plan");
    doc->emailSubject = "Plan \"Nord\" -x";
    ASSERT_TRUE(mailDocument(nullptr, *doc, "bau@firma.de", false));
    for (int i = 0; i < 200 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<std::string> args;
    const std::string bytes = kb::test::slurp(out);
    size_t start = 0;
    // Each NUL closes one argument, so an empty argument would be counted as well.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0') {
            args.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    // Three options with one value each make 6. Had the subject been split at its blanks, there
    // would be 8. The ASSERT stops the test before the fixed indices below could run past the end.
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], "-a");
    EXPECT_EQ(fs::path(args[1]).filename(), "Plan.vpe");
    EXPECT_TRUE(fs::exists(args[1]));
    // The mail file lies in a fresh folder of the private temporary folder.
    EXPECT_EQ(fs::path(args[1]).parent_path().filename().string().rfind("mail-", 0), 0u);
    EXPECT_EQ(args[3], "Plan \"Nord\" -x");
    EXPECT_EQ(args[5], "bau@firma.de");
    print::VpeInfo().setSendMailCmdLine("");
}

TEST_F(Export, TheMailRoutesHandOverOrSayThatNoMailProgramIsThere) {
    ASSERT_TRUE(print::VpeInfo().enableOwnMapi(true));
    auto doc = textDoc("Plan");
    doc->emailSubject = "Sicherheitsplan";
    doc->emailText = "Anbei der Plan";
    {
        mail::test::MailStandIn standIn;
        ASSERT_TRUE(mailDocument(nullptr, *doc, "bau@firma.de", true));
        const auto args = standIn.args();
        ASSERT_FALSE(args.empty());
        EXPECT_NE(std::find(args.begin(), args.end(), "--attach"), args.end());
        const std::string uri = args.back();
        EXPECT_EQ(uri.rfind("mailto:bau@firma.de", 0), 0u) << uri;
        EXPECT_NE(uri.find("Sicherheitsplan"), std::string::npos);
        // Zipped: the attachment is the archive.
        const auto at = std::find(args.begin(), args.end(), "--attach");
        EXPECT_EQ(fs::path(*(at + 1)).extension(), ".zip");
    }
    {
        // No mail program: the engine's route (MAPI is not available) and the Outlook route
        // both say so and answer FALSE.
        mail::setMailProgram(dir.file("kein-mailprogramm"));
        kb::test::ScopedRecordingServices services;
        EXPECT_FALSE(mailDocument(nullptr, *doc, "bau@firma.de", false));
        // Own MAPI is still on here; Outlook comes before it in the choice of route.
        ASSERT_TRUE(print::VpeInfo().enableOutlookOle(true));
        EXPECT_FALSE(mailDocument(nullptr, *doc, "bau@firma.de", false));
        print::VpeInfo().enableOutlookOle(false);
        EXPECT_EQ(services->texts(), (std::vector<std::string>{"Error logging on on MAPI",
                                                               "Error logging on on MAPI"}));
        // The program path is not bound to this block, so it is set back by hand.
        mail::setMailProgram({});
    }
    print::VpeInfo().enableOwnMapi(false);
}

}  // namespace
}  // namespace kb::printing::test
