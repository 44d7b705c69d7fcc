// Text printing by printer type: the escape notation and the control sequences as tables, the
// printer's defaults from the INI files, the route by type, raw jobs caught by a stand-in lp,
// the clean-up of the printed file, and the engine's pages.

#include "printing/FilePrint.h"

#include <filesystem>

#include "../platform/print/PrintTestSupport.h"
#include "PrinterDialogFixture.h"
#include "appstate/RuntimeLibraries.h"
#include "platform/gui/PrintingDevice.h"
#include "platform/os/Folders.h"
#include "platform/os/Profile.h"
#include "platform/print/VpeDoc.h"

namespace kb::printing {
namespace {

using print::test::FakeLp;

// Kept apart from the text that follows it because a hex escape takes every hex digit after it: in
// "\x1bCH" the C would become part of the number.
const std::string ESC = "\x1b";

// A backslash takes up to three decimal digits, so \015 is byte 15 (0x0f) and \27x ends its number
// at the x. Unknown letters and a lone backslash at the end stay as they are.
TEST(EscapeString, TheNotationsCases) {
    const std::pair<const char*, std::string> cases[] = {
        {"\\027\\079", ESC + "O"},
        {"\\027&k0S", ESC + "&k0S"},
        {"\\015", "\x0f"},  // decimal, not octal
        {"\\27x", ESC + "x"},
        {"\\0271", ESC + "1"},  // a fourth digit is a character of its own
        {"\\9", "\x09"},
        {"\\300", "\xff"},  // above 255: 255
        {"a\\\\b", "a\\b"},
        {"\\r\\R\\t\\T", "\r\r\t\t"},
        {"\\n\\N", "\r\n\r\n"},
        {"\\x\\Q", "\\x\\Q"},
        {"end\\", "end\\"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(escapeString(text), bytes) << text;
}

// Sets up three queues of which two have a printer type: Nadel is ESCP and Laser, the default, is
// GDI. Etiketten is left without one and therefore counts as RAW until a test assigns it a type.
class FilePrintTest : public kb::test::PrinterDialogFixture {
  protected:
    void SetUp() override {
        PrinterDialogFixture::SetUp();
        // The queues must be in place before syncDevices, which makes them known as devices to the
        // code under test.
        queues = {{"Laser", "Nadel", "Etiketten"}, "Laser"};
        printing::syncDevices();
        setType("Nadel,cups,Nadel:", "ESCP");
        setType("Laser,cups,Laser:", "GDI");
    }
    void TearDown() override {
        // Both hooks outlive a test, and the lambdas set by the tests refer to their local
        // variables. They are cleared so that no later test calls into a dead one.
        setFilePrintDevice({});
        setFilePrintEngineOutput({});
        PrinterDialogFixture::TearDown();
    }
    // The WIN.INI section is the printer's full entry of name, driver and port, not its bare name.
    static void setType(const std::string& entry, const std::string& type) {
        EXPECT_TRUE(os::writeWinProfileString(entry, "PrinterType", type));
    }
    std::string writeFile(const std::string& name, std::string_view bytes) {
        const std::string path = dir.file(name);
        kb::test::spit(path, bytes);
        return path;
    }
    // Counts the direct entries of the private temp folder. Only a comparison of two counts means
    // something, since a folder that cannot be opened also gives 0.
    static size_t tempFiles() {
        std::error_code ec;
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(os::privateTempDirectory(), ec);
             !ec && it != std::filesystem::directory_iterator(); ++it)
            ++n;
        return n;
    }
};

TEST_F(FilePrintTest, InitSequenzForEveryTypeWithAndWithoutPitchAndPageLength) {
    struct Case {
        const char* type;
        int pitch, lines;
        std::string bytes;
    };
    const std::string pclReset = ESC + "(10U" + ESC + "&l0L";
    // A pitch or page length of 0 adds no sequence. PCL takes the page length as decimal digits,
    // while ESCP and IBM take it as one byte: 72 is "H", 66 is "B", and 300 is cut to 255.
    const Case cases[] = {
        {"PCL", 0, 0, pclReset},
        {"PCL", 10, 0, pclReset + ESC + "&k0S"},
        {"PCL", 12, 66, pclReset + ESC + "&k4S" + ESC + "&l66P"},
        {"PCL", 15, 0, pclReset + ESC + "&k2S"},
        {"PCL", 17, 0, pclReset + ESC + "&k2S"},
        {"ESCP", 0, 0, ESC + "O"},
        {"ESCP", 10, 72, ESC + "O" + ESC + "P\x12" + ESC + "CH"},
        {"ESCP", 12, 0, ESC + "O" + ESC + "M\x12"},
        {"ESCP", 15, 0, ESC + "O" + ESC + "g\x12"},
        {"ESCP", 17, 300, ESC + "O" + ESC + "P\x0f" + ESC + "C\xff"},  // clamped to 255
        {"IBM", 0, 0, "\x12"},
        {"IBM", 12, 0, "\x12" + ESC + ":"},
        {"IBM", 17, 66, "\x12\x0f" + ESC + "CB"},
        {"RAW", 12, 66, "#"},
        {"GDI", 12, 66, "#"},
        {"VPE", 12, 66, "#"},
        {"", 12, 66, "#"},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that no pitch or page length is left over from the one
        // before.
        FilePrint p;
        // The types without sequences send the initialisation string alone.
        const bool ownSequences = c.bytes != "#";
        // \035 is decimal 35, the character "#". Types with sequences of their own get an empty
        // string, so their expected bytes hold nothing else.
        p.setInitString(ownSequences ? "" : "\\035");
        p.setType(core::Symbol(c.type));
        p.setSchriftGrad(c.pitch);
        p.setPageLen(c.lines);
        EXPECT_EQ(p.initSequenz(), c.bytes) << c.type << " " << c.pitch << " " << c.lines;
    }
    // The initialisation string comes first.
    FilePrint p;
    p.setType("ESCP");
    p.setInitString("\\027@");
    EXPECT_EQ(p.initSequenz(), ESC + "@" + ESC + "O");
}

TEST_F(FilePrintTest, DefaultsComeFromTheIniFilesAndThePrinterAssignment) {
    // Without a per-user INI object: WIN.INI's default device, the font default, no pitch.
    core::setGlobal("INIFILE", core::Value());
    {
        // No printer is named, so the one set as default in SetUp is taken with its full entry,
        // and its type with it.
        FilePrint p("f.txt", "Druck");
        EXPECT_EQ(p.printer(), "Laser,cups,Laser:");
        EXPECT_EQ(p.printerName(), "Laser");
        EXPECT_EQ(p.type(), core::Symbol("GDI"));
        EXPECT_EQ(p.schriftGrad(), 0);
    }
    core::setGlobal("INIFILE", core::Value(core::ObjectPtr(ini)));
    // The per-user default now wins over the system's: Nadel is chosen although Laser is still the
    // default queue.
    ini->writeString("Drucker", "Default", "Nadel,cups,Nadel:");
    ini->writeString("Drucker", "Schriftart", "Courier New");
    ini->writeString("Drucker", "SchriftGroesse", "12");
    EXPECT_TRUE(os::writeWinProfileString("Nadel,cups,Nadel:", "PageLen", "72"));
    {
        FilePrint p;
        EXPECT_EQ(p.printer(), "Nadel,cups,Nadel:");
        EXPECT_EQ(p.type(), core::Symbol("ESCP"));
        EXPECT_EQ(p.schriftArt(), "Courier New");
        EXPECT_EQ(p.schriftGrad(), 12);
        EXPECT_EQ(p.pageLen(), 72);
        // A page length set after the assignment wins; a "PageLen" of 0 keeps the one before.
        p.setPageLen(60);
        // Written before setPrinter, because assigning the printer is what reads its page length.
        // The 0 then leaves the 60 set above in place.
        EXPECT_TRUE(os::writeWinProfileString("Etiketten,cups,Etiketten:", "PageLen", "0"));
        // A bare name that is known is completed to the full entry with driver and port.
        p.setPrinter("Etiketten");
        EXPECT_EQ(p.printer(), "Etiketten,cups,Etiketten:");
        EXPECT_EQ(p.printerName(), "Etiketten");
        EXPECT_EQ(p.type(), core::Symbol("RAW"));
        EXPECT_EQ(p.pageLen(), 60);
    }
    // An entry with driver and port stands as it is; a bare unknown name gives the message and
    // stays alone.
    FilePrint given("", "", "Irgendwo,winspool,LPT1:");
    EXPECT_EQ(given.printer(), "Irgendwo,winspool,LPT1:");
    EXPECT_EQ(given.printerName(), "Irgendwo");
    EXPECT_TRUE(rec->boxes.empty());
    FilePrint unknown("", "", "Irgendwo");
    EXPECT_EQ(unknown.printer(), "Irgendwo");
    EXPECT_EQ(unknown.type(), core::Symbol("RAW"));
    ASSERT_EQ(rec->texts().size(), 1u);
    EXPECT_EQ(rec->texts()[0], "Drucker Irgendwo im System nicht gefunden!");
}

TEST_F(FilePrintTest, RawJobsGoToLpAsSequenceThenTextAndTheFileIsErased) {
    FakeLp lp;
    // The bytes 0x8e and 0x99 are already in the printer's code page. They must reach lp
    // unchanged, unlike the text in memory further down, which is converted.
    const std::string text = "Zeile 1\r\n\fZeile \x8e\x99\r\n";  // OEM bytes, a form feed
    const std::string file = writeFile("job.txt", text);
    FilePrint p(file, "Etiketten-Druck", "Nadel");
    p.setSchriftGrad(12);
    EXPECT_TRUE(p.print());
    EXPECT_EQ(lp.read("args"), "-d\nNadel\n-o\nraw\n-t\nEtiketten-Druck\n");
    // The sequence is the one for ESCP at pitch 12, and the file's bytes follow it with nothing
    // between.
    EXPECT_EQ(lp.read("data"), ESC + "O" + ESC + "M\x12" + text);
    EXPECT_FALSE(std::filesystem::exists(file));

    // A text in memory is sent in the printer's code page; print(true) takes lp as well.
    FilePrint s("", "Vorschau", "Etiketten,cups,Etiketten:");
    s.setPrintString("Größe\f");
    EXPECT_TRUE(s.print(true));
    // The ö and ß become 0x94 and 0xe1, and with setAnsi 0xf6 and 0xdf. The e is written as \x65
    // because a plain e would be read as a further hex digit of the escape before it.
    EXPECT_EQ(lp.read("data"), "Gr\x94\xe1\x65\f");
    s.setAnsi(true);
    // The same object prints again: unlike a handed-over file, the text in memory is still there
    // after a job.
    EXPECT_TRUE(s.print());
    EXPECT_EQ(lp.read("data"), "Gr\xf6\xdf\x65\f");
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(FilePrintTest, EachLpFailureGivesItsMessageAndFalse) {
    // A small text would fit into the pipe's buffer, and the write would succeed even if lp never
    // read it. At 300000 bytes the write must notice that the reader has gone.
    const std::string big(300000, 'x');  // more than a pipe holds
    struct Case {
        int exitCode;
        bool readInput;
        const char* printer;
        std::string message;
    };
    // The cases are an lp that ends with an error, one that does not read its input, a name that
    // starts with a dash like an option, and an entry without a name. The last two already fail on
    // opening.
    const Case cases[] = {
        {1, true, "Nadel", "Fehler beim Starten des Drucks!"},
        {0, false, "Nadel", "Fehler beim Schreiben auf den Drucker!"},
        {0, true, "-d,cups,x:", "Fehler beim Öffnen des Druckers -d,cups,x:!"},
        {0, true, ",,", "Fehler beim Öffnen des Druckers ,,!"},  // no printer name
    };
    for (const Case& c : cases) {
        FakeLp lp(c.exitCode, c.readInput);
        // Cleared for each case, since exactly one message is expected from every failure.
        rec->boxes.clear();
        const std::string file = writeFile("job.txt", big);
        FilePrint p(file, "Druck", c.printer);
        EXPECT_FALSE(p.print()) << c.message;
        ASSERT_EQ(rec->texts().size(), 1u) << c.message;
        EXPECT_EQ(rec->texts()[0], c.message);
        // The route finished: the handed-over file goes all the same.
        EXPECT_FALSE(std::filesystem::exists(file)) << c.message;
    }
    // lp cannot be started at all.
    print::setLpProgram(dir.file("no-lp"));
    rec->boxes.clear();
    FilePrint p("", "Druck", "Nadel");
    p.setPrintString("x");
    EXPECT_FALSE(p.print());
    ASSERT_EQ(rec->texts().size(), 1u);
    EXPECT_EQ(rec->texts()[0], "Fehler beim Öffnen des Druckers Nadel,cups,Nadel:!");
    // The program path is global, so the default is put back for the tests that follow.
    print::setLpProgram({});
}

TEST_F(FilePrintTest, TheDrawingRouteKeepsTheFileOnAnUnusablePrinterAndErasesItAfterAJob) {
    const size_t tempBefore = tempFiles();
    // No queue exists here: the device is not usable, the caller's file stays.
    const std::string file = writeFile("list.txt", "eins\r\nzwei\r\n");
    FilePrint unusable(file, "Liste", "Laser");
    // The route ends before any job starts, so the file is not erased, and the next job below can
    // print the same one.
    EXPECT_FALSE(unusable.print());
    EXPECT_TRUE(std::filesystem::exists(file));

    const std::string pdf = dir.file("drawn.pdf");
    std::string entrySeen;
    // The hook stands in for a real queue: it draws into a PDF whose text can be read back, and
    // notes the entry it was asked for.
    setFilePrintDevice([&](const std::string& entry) {
        entrySeen = entry;
        return gui::PrintingDevice::pdfFile(pdf);
    });
    FilePrint drawn(file, "Liste", "Laser");
    EXPECT_TRUE(drawn.print());
    EXPECT_EQ(entrySeen, "Laser,cups,Laser:");
    EXPECT_FALSE(std::filesystem::exists(file));
    const std::string text = print::test::pdfText(pdf);
    EXPECT_LT(text.find("eins"), text.find("zwei")) << text;

    // A string goes through a temporary file that does not outlive the job.
    FilePrint fromString("", "Liste", "Laser");
    fromString.setPrintString("aus dem Speicher");
    fromString.setLandscape(true);
    EXPECT_TRUE(fromString.print());
    EXPECT_NE(print::test::pdfText(pdf).find("aus dem Speicher"), std::string::npos);
    // Compared with the count taken at the start, so files that were there before do not matter.
    EXPECT_EQ(tempFiles(), tempBefore);
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(FilePrintTest, TheEngineRouteAndTheRawRouteWithoutTheEngine) {
    setType("Etiketten,cups,Etiketten:", "VPE");
    int pages = 0;
    setFilePrintEngineOutput([&](print::VpeDoc& doc) {
        pages = doc.pageCount();
        EXPECT_EQ(doc.printer(), "Etiketten,cups,Etiketten:");
        // The false is passed on as the result of print(), and the file is erased all the same
        // because the engine route did run.
        return false;  // the engine failed
    });
    const std::string file = writeFile("e.txt", "a\r\nb\fc\r\n");
    FilePrint p(file, "Druck", "Etiketten");
    EXPECT_FALSE(p.print());  // its result, not TRUE
    // The one form feed in "a\r\nb\fc\r\n" makes two pages; the line break at the end adds none.
    EXPECT_EQ(pages, 2);
    EXPECT_FALSE(std::filesystem::exists(file));

    // Without text the engine gets nothing.
    pages = -1;
    FilePrint empty(writeFile("leer.txt", ""), "Druck", "Etiketten");
    EXPECT_FALSE(empty.print());
    // Still the -1 set above, so the hook was never called for the empty file.
    EXPECT_EQ(pages, -1);

    // Without the engine a VPE printer prints raw, with the initialisation string alone.
    appstate::setLibraryFault("VPEDOC", appstate::LibraryFault::Missing);
    FakeLp lp;
    FilePrint raw("", "Druck", "Etiketten");
    raw.setInitString("\\027@");
    // Has no effect on the bytes: the type is still VPE, which has no pitch sequence, so only the
    // initialisation string goes ahead of the text.
    raw.setSchriftGrad(12);
    raw.setPrintString("Text");
    EXPECT_TRUE(raw.print());
    // The fault is global as well and is taken back before the checks.
    appstate::setLibraryFault("VPEDOC", appstate::LibraryFault::None);
    EXPECT_EQ(pages, -1);
    EXPECT_EQ(lp.read("data"), ESC + "@Text");
}

// The engine document's lines: (page, y, text) of every written line.
struct EngineLine {
    int page;
    double y;
    std::string text;
    // Compares the position exactly, which works because the expected heights are whole numbers.
    bool operator==(const EngineLine&) const = default;
};
// Pages are counted from 1. Operations other than text are passed over, and a text without lines
// is kept as "", so that an empty line still counts as written.
std::vector<EngineLine> engineLines(const print::VpeDoc& doc) {
    std::vector<EngineLine> out;
    for (int n = 1; n <= doc.pageCount(); ++n)
        for (const print::VpeOp& op : doc.pageAt(n).ops)
            if (const auto* t = std::get_if<print::VpeTextOp>(&op))
                out.push_back({n, t->box.top(),
                               t->lines.empty() ? std::string() : t->lines[0].text.toStdString()});
    return out;
}

TEST_F(FilePrintTest, EnginePagesInBothOrientationsAndTheFormFeedRules) {
    std::string lines66;
    for (int i = 1; i <= 66; ++i) lines66 += "Zeile " + std::to_string(i) + "\r\n";
    // Drops the last line break, so that the text has exactly 66 lines and no empty one after
    // them.
    lines66.resize(lines66.size() - 2);
    FilePrint p;
    p.setPrintString(lines66);
    auto doc = p.engineDocument();
    ASSERT_TRUE(doc);
    std::vector<EngineLine> l = engineLines(*doc);
    ASSERT_EQ(l.size(), 66u);
    EXPECT_EQ(doc->pageCount(), 2);
    EXPECT_EQ(l[0], (EngineLine{1, 72, "Zeile 1"}));
    EXPECT_EQ(l[64], (EngineLine{1, 30 + 42 * 65, "Zeile 65"}));
    EXPECT_EQ(l[65], (EngineLine{2, 72, "Zeile 66"}));
    EXPECT_EQ(doc->pageAt(1).orientation, print::Orientation::Portrait);

    std::string lines45;
    for (int i = 1; i <= 45; ++i) lines45 += "L" + std::to_string(i) + "\n";
    lines45.pop_back();
    p.setPrintString(lines45);
    p.setLandscape(true);
    doc = p.engineDocument();
    l = engineLines(*doc);
    EXPECT_EQ(doc->pageCount(), 2);
    // A landscape page holds 44 lines, the last at 30 + 42 * 44 = 1878.
    EXPECT_EQ(l[43], (EngineLine{1, 30 + 42 * 44, "L44"}));
    EXPECT_EQ(l[44], (EngineLine{2, 72, "L45"}));
    EXPECT_EQ(doc->pageAt(1).orientation, print::Orientation::Landscape);
    p.setLandscape(false);

    // A form feed starts a page only if something other than white space or a further form feed
    // with text follows. Thus "a\f" stays one page, while "\fb" has an empty page in front.
    const std::pair<const char*, int> formFeeds[] = {
        {"a\fb", 2}, {"a\f", 1}, {"a\f \r\n\t\n", 1}, {"a\f\fb", 3}, {"\fb", 2}};
    for (const auto& [text, pages] : formFeeds) {
        p.setPrintString(text);
        EXPECT_EQ(p.engineDocument()->pageCount(), pages) << text;
    }
    p.setPrintString("a\f\fb");
    l = engineLines(*p.engineDocument());
    // The empty page in the middle still holds one empty line, which is why there are three lines
    // and not two.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[1], (EngineLine{2, 72, ""}));  // the empty page between
    EXPECT_EQ(l[2], (EngineLine{3, 72, "b"}));
}

TEST_F(FilePrintTest, ThePrefixByFontAndPitch) {
    FilePrint p;
    EXPECT_EQ(p.enginePrefix(), "[N 'MS LineDraw' S 12]");  // the INI default font
    struct Case {
        const char* font;
        bool ansi;
        int pitch;
        const char* prefix;
    };
    // The pitches 10, 12, 15 and 17 give the sizes 12, 10, 8 and 7; others, such as 0 and 16, give
    // 12. Without a font of its own the text gets Courier New for ANSI and MS LineDraw otherwise.
    const Case cases[] = {
        {"", false, 0, "[N 'MS LineDraw' S 12]"},  {"", true, 10, "[N 'Courier New' S 12]"},
        {"", false, 12, "[N 'MS LineDraw' S 10]"}, {"", true, 15, "[N 'Courier New' S 8]"},
        {"Arial", true, 17, "[N 'Arial' S 7]"},    {"Arial", false, 16, "[N 'Arial' S 12]"},
    };
    for (const Case& c : cases) {
        // The object is shared by all cases, so each one sets font, code page and pitch anew.
        p.setSchriftArt(c.font);
        p.setAnsi(c.ansi);
        p.setSchriftGrad(c.pitch);
        EXPECT_EQ(p.enginePrefix(), c.prefix) << c.font << c.pitch;
    }
}

}  // namespace
}  // namespace kb::printing
