// Hostile files at the names the program reads and writes: a link to another file, a FIFO and
// a sparse giant (6 GiB that take no disk) stand where a shared folder's file should be. A
// read never waits, never follows the link and never takes the giant; a write replaces a link
// or a file at the name and never writes through it, and refuses a FIFO.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "browse/StdBrowser.h"
#include "data/SwapJournal.h"
#include "files/DelimitedFileSpec.h"
#include "files/FFileSpec.h"
#include "files/HtmlFileSpec.h"
#include "files/SylkFileSpec.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Pictures.h"
#include "platform/os/FileOps.h"
#include "platform/os/Profile.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeReport.h"
#include "shell/AppShellWindow.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui/framework/GeneralShellWindow.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using core::Value;

enum class Hostile { Link, Fifo, Giant };
const char* nameOf(Hostile h) {
    return h == Hostile::Link ? "a link" : h == Hostile::Fifo ? "a FIFO" : "a sparse giant";
}

std::string pngBytes() {
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return data.toStdString();
}

// Puts the hostile file at the path; the link points to a file holding the content, the
// giant ends with it.
void plant(Hostile h, const std::string& path, const std::string& content, test::TempDir& dir) {
    switch (h) {
        case Hostile::Link:
            fs::create_symlink(dir.put("victim", content), path);
            break;
        case Hostile::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Hostile::Giant: {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0);
            const off_t size = off_t(6) << 30;
            ASSERT_EQ(::ftruncate(fd, size), 0);
            ASSERT_EQ(::pwrite(fd, content.data(), content.size(), size - off_t(content.size())),
                      ssize_t(content.size()));
            ::close(fd);
            break;
        }
    }
}

// Runs the access, at most a few seconds: a reader stuck on the FIFO is let go by a writer
// that opens and closes it, and the case fails.
template <typename T>
T withoutWaiting(const std::string& path, std::function<T()> access) {
    auto result = std::async(std::launch::async, std::move(access));
    if (result.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << "waited on " << path;
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    return result.get();
}

// What a reader took from the file: "" when it refused it.
struct Reader {
    const char* what;
    const char* name;
    std::string content;  // what the victim or the giant's end holds
    std::function<std::string(const std::string& path, const std::string& folder)> read;
};

TEST(HostileFiles, EveryReaderRefusesALinkAFifoAndAGiantAtItsName) {
    test::ScopedRecordingServices services;  // the messages of the refusals
    const std::vector<Reader> readers = {
        {"a setting", "Kerbato2.INI", "[A]\r\nK=TAKEN\r\n",
         [](const std::string& p, const std::string&) {
             const std::string v = os::getProfileString(p, "A", "K", "none");
             return v == "none" ? std::string() : v;
         }},
        {"a report template", "PLAN.VPR", "REPORT\r\nEND\r\n",
         [](const std::string& p, const std::string&) {
             print::VpeReport report(p, "t");
             return report.errorText().find("cannot read") == 0 ? std::string() : "taken";
         }},
        {"a dialog template", "DLG.DLG", "DIALOG 1 0 0 10 10\r\n",
         [](const std::string& p, const std::string&) {
             std::string error;
             gui::DialogTemplate::loadFile(p, &error);
             return error.find("cannot open") == 0 ? std::string() : "taken";
         }},
        {"the firm's logo", "LOGO.PNG", pngBytes(),
         [](const std::string& p, const std::string&) {
             return gui::readPicture(p).isNull() ? std::string() : "taken";
         }},
        {"the logo in the print", "LOGO2.PNG", pngBytes(),
         [](const std::string& p, const std::string&) {
             print::VpeDoc doc;
             return doc.renderPicture(100, 100, p) ? "taken" : std::string();
         }},
        {"the text editor's file", "NOTE.TXT", "TAKEN",
         [](const std::string& p, const std::string&) {
             files::FFileSpec f(p);
             return f.open(0) ? f.getContent() : std::string();
         }},
        {"the check list", "CHECK.LST", "TABLES.DBF 20260101 10:00:00 1\r\n",
         [](const std::string&, const std::string& folder) {
             return ui::checkListAsksFullCheck(folder) ? std::string() : "taken";
         }},
        {"a list's column file", "POS.BRW", "Name=Server:NAME\r\n",
         [](const std::string& p, const std::string&) { return browse::columnFileLines(p).at(0); }},
        {"the news of the program folder", "WhatsNew.TXT", "Neu: Straßenbaustellen\r\n",
         [](const std::string&, const std::string& folder) { return shell::whatsNewText(folder); }},
        {"a table's swap journal", "T.JNL", "KERBATO2 SWAP 1\nTABLE\tT\nEND\n",
         [](const std::string&, const std::string& folder) {
             // Taken when the recovery acted on it: the journal of a finished swap is removed
             // with a message; refused or left as missing, the table is told nothing was done.
             test::ScopedRecordingServices rec;
             data::recoverTableSwap(folder, "T", Value());
             for (const std::string& t : rec->texts())
                 if (t == "Die unterbrochene Umstellung der Tabelle T wurde abgeschlossen.")
                     return std::string("taken");
             return std::string();
         }},
        {"a SYLK import", "IN.SLK", "ID;P\r\nC;Y1;X1;K\"TAKEN\"\r\nE\r\n",
         [](const std::string& p, const std::string&) {
             files::SylkFileSpec sheet;
             return sheet.read(p) ? "taken" : std::string();
         }},
    };
    for (const Reader& r : readers) {
        for (Hostile h : {Hostile::Link, Hostile::Fifo, Hostile::Giant}) {
            SCOPED_TRACE(std::string(r.what) + " at " + nameOf(h));
            test::TempDir dir;
            const std::string path = dir.file(r.name);
            plant(h, path, r.content, dir);
            const std::string taken =
                withoutWaiting<std::string>(path, [&] { return r.read(path, dir.folder()); });
            EXPECT_EQ(taken, "");
        }
        // The same content as a plain file is read as before.
        SCOPED_TRACE(std::string(r.what) + " as a regular file");
        test::TempDir dir;
        const std::string path = dir.put(r.name, r.content);
        if (std::string(r.name) != "CHECK.LST" && std::string(r.name) != "PLAN.VPR" &&
            std::string(r.name) != "DLG.DLG") {
            EXPECT_NE(r.read(path, dir.folder()), "");
        }
    }
}

// What a writer does at the name; true when it says it wrote.
struct Writer {
    const char* what;
    const char* name;
    std::function<bool(const std::string& path)> write;
    // A write that reads the file first (a setting) refuses what is no settings file and
    // leaves it as it stands.
    bool refuses = false;
};

TEST(HostileFiles, EveryWriterReplacesALinkNeverWritesThroughItAndRefusesAFifo) {
    const std::vector<Writer> writers = {
        {"a text file (the document search's log, the text editor)", "SUCHE.LOG",
         [](const std::string& p) {
             files::FFileSpec f(p);
             if (!f.create()) return false;
             const bool ok = f.writeLine("Müller & Söhne") > 0;
             f.close();
             return ok;
         }},
        {"a CSV export", "LISTE.CSV",
         [](const std::string& p) {
             files::DelimitedFileSpec f(p);
             return f.create() && f.writeHeader({"Name", "Straße"}) &&
                    f.writeRecord({Value("Müller"), Value(12.5)}) && f.close();
         }},
        {"a SYLK export", "LISTE.SLK",
         [](const std::string& p) {
             files::SylkFileSpec sheet(p);
             sheet.addCellValue(Value(1), 1, Value("Baustellenleiter"));
             sheet.pauseAfterCreate = std::chrono::milliseconds(0);
             return sheet.create(p);
         }},
        {"an HTML export", "LISTE.HTM",
         [](const std::string& p) {
             files::HtmlFileSpec page(p);
             page.setTitle(Value("Sicherheitsplan"));
             return page.create(p);
         }},
        {"a setting", "Kerbato2.INI",
         [](const std::string& p) { return os::writeProfileString(p, "A", "K", "V"); }, true},
        {"a PDF", "PLAN.PDF",
         [](const std::string& p) {
             print::VpeDoc doc("t");
             doc.writeBox(100, 100, 800, 150, "Sicherheitsplan");
             return doc.writeDoc(p);
         }},
    };
    for (const Writer& w : writers) {
        for (Hostile h : {Hostile::Link, Hostile::Fifo, Hostile::Giant}) {
            SCOPED_TRACE(std::string(w.what) + " at " + nameOf(h));
            test::TempDir dir;
            const std::string path = dir.file(w.name);
            plant(h, path, "KEEP", dir);
            struct stat before {};
            ASSERT_EQ(::lstat(path.c_str(), &before), 0);
            // A FIFO is no file to replace: the write is refused and it stays.
            const bool refused = w.refuses || h == Hostile::Fifo;
            EXPECT_NE(withoutWaiting<bool>(path, [&] { return w.write(path); }), refused);
            struct stat st {};
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            if (refused) {
                EXPECT_EQ(st.st_ino, before.st_ino);
                EXPECT_EQ(st.st_size, before.st_size);
            } else {
                EXPECT_TRUE(S_ISREG(st.st_mode));
                EXPECT_LT(st.st_size, 1 << 20);
            }
            if (h == Hostile::Link) {
                std::string victim;
                ASSERT_TRUE(os::readWholeFile(dir.file("victim"), victim));
                EXPECT_EQ(victim, "KEEP");
            }
            // No temporary file is left beside the name.
            for (const auto& e : fs::directory_iterator(dir.path()))
                EXPECT_NE(e.path().extension(), ".tmp") << e.path();
        }
    }
}

}  // namespace
}  // namespace kb
