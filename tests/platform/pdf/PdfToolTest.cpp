/*
 * Checks joining and saving of PDF files on small generated documents whose page texts tell where
 * each page came from. A PdfTool opens a file, takes over the pages of other objects and writes
 * the result, which is then examined by page count and by the order of the words in the extracted
 * text. The failure tests cover input that does not open, links and FIFOs, and writes that must
 * leave the target and the folder as they were. The last test repeats the join through the class
 * registry and messages sent by name.
 */
#include "platform/pdf/PdfTool.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "support/ChildProcesses.h"
#include "support/PdfFiles.h"
#include "support/TempDir.h"

using namespace kb;
using kb::pdf::PdfTool;
namespace fs = std::filesystem;

namespace {

// Three inputs with one, two and three pages, so a page total already hints at which documents
// were joined. The folder is declared first because the paths are initialised from it.
struct Files {
    test::TempDir dir;
    std::string a = dir / "a.pdf", b = dir / "b.pdf", c = dir / "c.pdf";
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    Files() {
        EXPECT_TRUE(test::writeTextPdf(a, {"Alpha one"}));
        EXPECT_TRUE(test::writeTextPdf(b, {"Bravo one", "Bravo two"}));
        EXPECT_TRUE(test::writeTextPdf(c, {"Charlie one", "Charlie two", "Charlie three"}));
    }
    // The names in the folder besides the inputs.
    std::vector<std::string> others() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string n = e.path().filename().string();
            if (n != "a.pdf" && n != "b.pdf" && n != "c.pdf") names.push_back(n);
        }
        return names;
    }
};

// A missing word gives npos, the largest size_t, so as the left side of EXPECT_LT it fails the
// check.
size_t at(const std::string& text, const char* word) {
    return text.find(word);
}

}  // namespace

TEST(PdfTool, JoinsInOrderAndTheSourcesLiveUntilTheWrite) {
    Files f;
    PdfTool base(f.a);
    ASSERT_TRUE(base.valid()) << base.lastError();
    {
        // Each source object is closed and gone before the write, as the merge does it.
        PdfTool b(f.b), c(f.c);
        // The sources are closed and destroyed before the save, so the joined object must not
        // depend on them afterwards.
        EXPECT_TRUE(base.appendDocument(b));
        EXPECT_TRUE(base.appendDocument(c));
        b.close();
        c.close();
    }
    // One page of its own plus two and three appended ones.
    EXPECT_EQ(base.pageCount(), 6);
    const std::string out = f.dir / "out.pdf";
    ASSERT_TRUE(base.saveDocument(out, true)) << base.lastError();
    base.close();
    EXPECT_EQ(test::pdfPages(out), 6);
    EXPECT_TRUE(test::qpdfCheckClean(out));
    const std::string text = test::pdfText(out);
    ASSERT_NE(at(text, "Alpha one"), std::string::npos) << text;
    EXPECT_LT(at(text, "Alpha one"), at(text, "Bravo one"));
    EXPECT_LT(at(text, "Bravo two"), at(text, "Charlie one"));
    EXPECT_LT(at(text, "Charlie two"), at(text, "Charlie three"));
    // The finished file is the sole addition, so the write has left no temporary file beside it.
    EXPECT_EQ(f.others(), std::vector<std::string>{"out.pdf"});

    // A joined object appended to another brings all its pages; an existing target is replaced.
    PdfTool first(f.c), second(f.a);
    PdfTool third(f.b);
    // The order matters: second grows to 1 + 2 pages before first takes it over, which makes 3 + 3
    // in the end. Appending just its original page would give 4.
    EXPECT_TRUE(second.appendDocument(third));
    EXPECT_TRUE(first.appendDocument(second));
    ASSERT_TRUE(first.saveDocument(out));
    EXPECT_EQ(test::pdfPages(out), 6);
    EXPECT_LT(at(test::pdfText(out), "Charlie three"), at(test::pdfText(out), "Alpha one"));
}

TEST(PdfTool, InputsThatDoNotOpenFailWithNoResult) {
    Files f;
    const std::string garbage = f.dir.put("garbage.pdf", "this is no PDF at all\n");
    std::string bytes;
    {
        std::ifstream in(f.c, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The first half lacks the end of the file, where a PDF keeps its trailer and the pointer to
    // its cross-reference table.
    const std::string cut = f.dir.put("cut.pdf", bytes.substr(0, bytes.size() / 2));
    const std::string locked = f.dir / "locked.pdf";
    // With a user password set, the file is a sound PDF that still cannot be opened without it.
    ASSERT_EQ(test::runTool("qpdf", {"--encrypt", "user", "owner", "256", "--",
                                     QString::fromStdString(f.b), QString::fromStdString(locked)})
                  .exitCode,
              0);
    const std::string out = f.dir / "out.pdf";
    for (const std::string& bad : {garbage, cut, locked, f.dir / "missing.pdf"}) {
        SCOPED_TRACE(bad);
        PdfTool broken(bad);
        EXPECT_FALSE(broken.valid());
        EXPECT_FALSE(broken.lastError().empty());
        EXPECT_EQ(broken.pageCount(), 0);
        EXPECT_FALSE(broken.saveDocument(out));
        PdfTool good(f.a);
        // Joining is refused in both directions, whether the broken object is the source or the
        // target.
        EXPECT_FALSE(good.appendDocument(broken));
        EXPECT_FALSE(broken.appendDocument(good));
        EXPECT_FALSE(fs::exists(out));
    }
    PdfTool lockedFile(locked);
    // The message has to name the password, so that a locked file can be told from a damaged one.
    EXPECT_NE(lockedFile.lastError().find("password"), std::string::npos);
}

// A document folder is shared: a link at a document's name (to a private PDF elsewhere) is not
// followed, and a FIFO there is refused at once instead of blocking the program.
TEST(PdfTool, ALinkOrAFifoAtTheNameIsNoDocument) {
    Files f;
    test::TempDir elsewhere;
    const std::string secret = elsewhere / "Privat.pdf";
    ASSERT_TRUE(test::writeTextPdf(secret, {"Geheim"}));
    const std::string link = f.dir / "Dokument.pdf", fifo = f.dir / "Rohr.pdf";
    // The target is a valid PDF, so the refusal below comes from the link and not from the
    // content.
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ::alarm(60);  // a blocking open ends the test program instead of the suite's run
    for (const std::string& bad : {link, fifo}) {
        SCOPED_TRACE(bad);
        PdfTool doc(bad);
        EXPECT_FALSE(doc.valid());
        // The error text carries the path as the caller gave it, not the one the link leads to.
        EXPECT_NE(doc.lastError().find(bad), std::string::npos) << doc.lastError();
        PdfTool base(f.a);
        EXPECT_FALSE(base.appendDocument(doc));
    }
    ::alarm(0);
}

TEST(PdfTool, AFailedWriteLeavesNoFileAndTheOldTargetAsItWas) {
    Files f;
    // A folder that is not there.
    {
        PdfTool p(f.a);
        EXPECT_FALSE(p.saveDocument(f.dir / "no/such/folder/out.pdf"));
    }
    // An output path that is one of the inputs, also spelled another way.
    {
        PdfTool p(f.a), q(f.b);
        ASSERT_TRUE(p.appendDocument(q));
        // Here the output is the file the object itself was opened from; the next call aims at the
        // appended source.
        EXPECT_FALSE(p.saveDocument(f.a));
        // The extra ./ makes the path differ as text from the input's, so comparing strings would
        // not recognise the same file.
        EXPECT_FALSE(p.saveDocument(f.dir.folder() + "./b.pdf"));
        EXPECT_EQ(test::pdfPages(f.a), 1);
        EXPECT_EQ(test::pdfPages(f.b), 2);
    }
    // A full disk: the write breaks off, the old target stays, no temporary file is left.
    const std::string out = f.dir.put("out.pdf", "old result");
    // The size limit belongs to the process, so it is set in a child. With SIGXFSZ ignored,
    // writing past it returns an error instead of ending the child.
    test::Child child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl {};
        rl.rlim_cur = rl.rlim_max = 600;
        // A result of 10 marks a failed setup, 1 the expected refused save and 0 a save that
        // claimed success, so the check for 1 cannot pass by mistake.
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) return 10;
        PdfTool p(f.c), q(f.b);
        p.appendDocument(q);
        return p.saveDocument(out) ? 0 : 1;
    });
    EXPECT_EQ(child.wait(), 1);
    EXPECT_EQ(f.others(), std::vector<std::string>{"out.pdf"});
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old result");
}

TEST(PdfTool, ByNameAsTheMergeCallsIt) {
    Files f;
    // The registry can create the class by name only once it has been registered.
    kb::pdf::registerPdfClasses();
    // Builds the object from a single argument, the path. The array lives until the return, so the
    // argument view stays valid during the creation.
    auto make = [](const std::string& path) {
        const core::Value args[] = {core::Value(path)};
        return core::ClassRegistry::instance().create(core::Symbol("PDFTOOL"), core::Args(args, 1));
    };
    core::ObjectPtr base = make(f.b), other = make(f.a);
    ASSERT_TRUE(base && other);
    EXPECT_TRUE(base->send(core::Symbol("APPENDDOCUMENT"), {core::Value(other)}).asLogical());
    // The appended object is closed before the save here too, as in the direct test.
    other->send(core::Symbol("CLOSE"));
    const std::string out = f.dir / "byname.pdf";
    EXPECT_TRUE(base->send(core::Symbol("SAVEDOCUMENT"), {core::Value(out), core::Value(true)})
                    .asLogical());
    base->send(core::Symbol("CLOSE"));
    // Two pages of the base followed by one appended page.
    EXPECT_EQ(test::pdfPages(out), 3);
    EXPECT_LT(at(test::pdfText(out), "Bravo two"), at(test::pdfText(out), "Alpha one"));
}
