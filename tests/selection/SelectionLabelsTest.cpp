// Label printing of a selection: the text job's bytes as a stand-in lp receives them for the
// sheet cases, and the graphic labels' variables through a recording report.
#include <algorithm>

#include "../platform/print/PrintTestSupport.h"
#include "DataFolder.h"
#include "SelectionTestSupport.h"
#include "files/IniFileSpec.h"
#include "platform/core/Error.h"
#include "platform/core/Globals.h"
#include "platform/os/Profile.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeInfo.h"
#include "printing/PrinterList.h"
#include "selection/SelectionLabels.h"
#include "support/PageTextCheck.h"
#include "support/PdfFiles.h"
#include "support/PlanFixture.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::selection::test {
namespace {

using core::Symbol;
using core::Value;

// The print question answered with "Drucken" on the label printer, or cancelled.
class StandInPrinterChoice : public core::Object {
    KB_OBJECT(StandInPrinterChoice)
  public:
    // Keeps the two texts the label code passes, so that a test can compare them after the dialog
    // is gone.
    explicit StandInPrinterChoice(core::Args a) {
        caption = core::argAt(a, 1).toText();
        question = core::argAt(a, 2).toText();
    }
    // Static because the label code creates the dialog itself and a test never holds the instance.
    // The value outlasts a test, which is why SetUp puts it back to true.
    static inline bool confirm = true;
    static inline std::string caption, question;
    Value show(const Value&) { return Value(result()); }
    int result() const { return confirm ? 1 : 2; }
    // The same string names the profile section in which SetUp stores the printer type. The two
    // must stay equal, or the type is not found for this printer.
    std::string drucker() const { return "Etik,cups,Etik:"; }
};
KB_DEFINE_CLASS_NAMED(StandInPrinterChoice, "PRINTERCHOICEDIALOG", core::Object,
                      KB_METHOD(StandInPrinterChoice, show),
                      KB_METHOD(StandInPrinterChoice, result),
                      KB_METHOD(StandInPrinterChoice, drucker))

struct Recorded {
    std::vector<std::map<std::string, std::string>> labels;  // variables per position
    // Not emptied after a label: a variable that is not set again keeps the value of the label
    // before.
    std::map<std::string, std::string> current;
    int pages = 1;
    // Runs parallel to labels: pageOf[i] is the page on which labels[i] was placed.
    std::vector<int> pageOf;
    bool printed = false, aborted = false;
};

// Writes into a Recorded owned by the fixture, because the report itself belongs to the printing
// code and may be gone when the test looks at the result.
class RecordingReport : public LabelReport {
  public:
    RecordingReport(Recorded& r, bool error) : r_(r), error_(error) {}
    bool error() const override { return error_; }
    void setVariable(const std::string& name, const Value& v) override {
        // Numbers are cut to whole ones before they become text. Otherwise std::to_string would
        // give 1030.000000 where the tests compare with 1030.
        r_.current[name] =
            v.isNumber() ? std::to_string(static_cast<long>(v.asNumber())) : v.toText();
    }
    // A label counts only here, as a copy of the variables set up to now. Variables set for a
    // record that never gets this far leave no entry.
    void executePosition() override {
        r_.labels.push_back(r_.current);
        r_.pageOf.push_back(r_.pages);
    }
    void closePage() override { ++r_.pages; }
    void abort() override { r_.aborted = true; }
    void print(bool, bool, bool) override { r_.printed = true; }

  private:
    Recorded& r_;
    bool error_;
};

// A wait box whose "Abbrechen" is pressed at the given step.
class CancellingServices : public kb::test::RecordingServices {
  public:
    // Zero means that nobody presses the button.
    int cancelAt = 0;
    // Counts across all boxes of this object, so a test with several runs has to set it back
    // before it cancels.
    int steps = 0;
    class Box : public core::WaitBox {
      public:
        explicit Box(CancellingServices& s) : s_(s) {}
        void setText(std::string_view) override { ++s_.steps; }
        void setCaption(std::string_view) override {}
        // Once the step is reached the answer stays true, however often it is asked afterwards.
        bool canceled() const override { return s_.cancelAt && s_.steps >= s_.cancelAt; }
        void close() override {}

      private:
        CancellingServices& s_;
    };
    std::unique_ptr<core::WaitBox> openWaitBox(const core::ObjectPtr&, std::string_view,
                                               std::string_view text) override {
        waitTexts.emplace_back(text);
        // The box refers back to these services and must not outlive them.
        return std::make_unique<Box>(*this);
    }
};

class LabelTest : public SelectionTest {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        // The former services are kept and put back in TearDown, so that later tests do not end up
        // with this fixture's object.
        previous = core::installServices(rec);
        core::registerClass<StandInPrinterChoice>();
        StandInPrinterChoice::confirm = true;
        core::setGlobal("INIFILE", Value(core::ObjectPtr(ini)));
        // The queue source has to be in place before syncDevices runs, so that the devices come
        // from this list and not from the machine's real printers.
        printing::setQueueSource([] { return printing::QueueList{{"Etik"}, "Etik"}; });
        printing::syncDevices();
        EXPECT_TRUE(os::writeWinProfileString("Etik,cups,Etik:", "PrinterType", "ESCP"));
        // reportError is read each time a report is made, not when the factory is set. A test can
        // therefore switch it between two runs.
        setLabelReportFactory([this](const core::ObjectPtr&, const std::string& path) {
            templates.push_back(path);
            return std::make_unique<RecordingReport>(recorded, reportError);
        });
        setEngineClassTest([] { return true; });
    }
    void TearDown() override {
        // The report factory captures this fixture and must not remain set after it.
        setLabelReportFactory({});
        setEngineClassTest({});
        printing::setQueueSource({});
        core::setGlobal("INIFILE", Value());
        core::installServices(previous);
        SelectionTest::TearDown();
    }
    void addNames(int n) {
        for (int i = 1; i <= n; ++i) add({"N" + std::to_string(i), "Ort" + std::to_string(i)});
    }
    // Writes only the given keys, so the others keep their defaults or whatever an earlier call in
    // the same test stored. The lines can be field names or whole expressions, and an empty one
    // leaves its line blank.
    DataSelectionPtr labels(std::vector<std::pair<const char*, int>> geometry,
                            bool grafisch = false,
                            std::vector<std::string> lines = {"NAME", "ORT", "", "", ""}) {
        // Text and graphic labels have separate sections, so one kind's geometry does not reach
        // the other.
        const char* section = grafisch ? "EtikettenGrafisch" : "Etiketten";
        for (const auto& [key, v] : geometry) ini->writeInt(section, key, v);
        auto s = model();
        s->lEtikettenGrafisch = grafisch;
        core::Array l;
        for (const std::string& t : lines) l.emplace_back(t);
        setEtikettenFelder(*s, Value::array(std::move(l)));
        return s;
    }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        // Moves on by one character, so overlapping hits count too: "aa" occurs twice in "aaa".
        // The line ends and form feeds counted here cannot overlap.
        for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
        return n;
    }
    // The job less the printer's initialisation, which comes before the first label byte.
    std::string job(const print::test::FakeLp& lp, const std::string& start) {
        const std::string data = lp.read("data");
        const size_t at = data.find(start);
        // If the start is not found, the whole data is returned, so that a failing comparison
        // shows what the printer really received.
        return at == std::string::npos ? data : data.substr(at);
    }

    // Must be declared before env, which takes its path. The printer type written in SetUp then
    // lands in this temporary folder and not in the user's own configuration.
    kb::test::TempDir config;
    kb::test::ScopedEnv env{"XDG_CONFIG_HOME", config.str()};
    std::shared_ptr<CancellingServices> rec = std::make_shared<CancellingServices>();
    std::shared_ptr<core::Services> previous;
    std::shared_ptr<files::IniFileSpec> ini =
        std::make_shared<files::IniFileSpec>(dataDir.file("user.ini"));
    Recorded recorded;
    bool reportError = false;
    std::vector<std::string> templates;
};

TEST_F(LabelTest, TheGeometryDefaultsAndTheGraphicUnits) {
    DsDruckEtikette text;
    text.load();
    // Two across and six down give 12 labels to a sheet, each 30 characters wide and 7 lines high.
    // The tests that pass no geometry build on these numbers.
    EXPECT_EQ(std::vector<uint32_t>({text.nAnzHor, text.nAnzVer, text.nBreite, text.nHoehe,
                                     text.nVorschub, text.nEinzug, text.nAbstand, text.nKorrektur}),
              std::vector<uint32_t>({2, 6, 30, 7, 2, 6, 6, 0}));
    EXPECT_EQ(text.nPitch, 10);
    DsDruckEtikette graphic;
    // A stored zero must not lead to a sheet without rows: load raises it to 1.
    ini->writeInt("EtikettenGrafisch", "Anzahl vertikal", 0);
    graphic.load(Value(), Value(true));
    EXPECT_EQ(std::vector<uint32_t>({graphic.nAnzHor, graphic.nAnzVer, graphic.nBreite,
                                     graphic.nHoehe, graphic.nVorschub}),
              std::vector<uint32_t>({2, 1, 105, 49, 0}));
    EXPECT_EQ(graphic.nPitch, 0);
    // SAVE writes the text section as held, without the pitch.
    graphic.save();
    EXPECT_EQ(ini->getInt("Etiketten", "Breite"), 105);
    EXPECT_EQ(ini->getInt("Etiketten", "Anzahl vertikal"), 1);
    // The fallback -1 tells a stored zero from a missing key: the correction line was written as
    // 0, the pitch was not written at all.
    EXPECT_EQ(ini->getInt("Etiketten", "Korrektur-Zeile", Value(-1)), 0);
    EXPECT_EQ(ini->getInt("Etiketten", "Pitch", Value(-1)), -1);
}

TEST_F(LabelTest, TwoAcrossSixDownThirteenRecords) {
    // One more than the 12 labels of a sheet, so N13 stands alone on the second.
    addNames(13);
    auto s = labels({});
    print::test::FakeLp lp;
    EXPECT_TRUE(druckEtiketten(*s));
    const std::string bytes = job(lp, "\r\n");
    EXPECT_EQ(count(bytes, "\f"), 2);
    const std::string sheet1 = bytes.substr(0, bytes.find('\f') + 1);
    const std::string sheet2 = bytes.substr(sheet1.size());
    // Top feed 2, six rows of five lines, two blank lines after each row but the last.
    EXPECT_EQ(count(sheet1, "\r\n"), 2 + 6 * 5 + 5 * 2);
    EXPECT_EQ(sheet1.substr(0, 4), "\r\n\r\n");
    // The last sheet is not filled up: after the feed come only the five lines of the one row
    // used, then the form feed.
    EXPECT_EQ(count(sheet2, "\r\n"), 2 + 5);
    // Four bytes of feed, six blanks of indent and the three characters of N13.
    EXPECT_EQ(sheet2.substr(0, 4 + 6 + 3), "\r\n\r\n      N13");
    EXPECT_EQ(sheet2.back(), '\f');
    EXPECT_NE(
        sheet1.find("      N1" + std::string(28 + 6, ' ') + "N2" + std::string(28, ' ') + "\r\n"),
        std::string::npos);
    ASSERT_FALSE(rec->boxes.empty());
    EXPECT_EQ(rec->boxes.back().text, "13 Etiketten wurden gedruckt!");
    EXPECT_EQ(StandInPrinterChoice::caption, "Druck Etiketten");
    EXPECT_EQ(StandInPrinterChoice::question, "Etiketten drucken?");
}

TEST_F(LabelTest, ThreeAcrossShiftsTheThirdAndTextIsCutOrPadded) {
    add({"Anton"});
    add({"Berger"});
    add({"Müller-Lüdenscheid-Oberhausen"});  // longer than the label: cut
    auto s = labels(
        {{"Anzahl horizontal", 3}, {"Breite", 10}, {"Einzug", 1}, {"Abstand horizontal", 2}});
    print::test::FakeLp lp;
    EXPECT_TRUE(druckEtiketten(*s));
    const std::string bytes = job(lp, " Anton");
    const std::string first = bytes.substr(0, bytes.find("\r\n"));
    // Indent 1, then three fields of 10 with gaps of 2, 35 characters in all. The third label
    // starts with a blank inside its own width, which leaves 9 characters for the name. The
    // printer gets ü as byte 81, unlike the FC of the delimited files.
    EXPECT_EQ(first, std::string(" Anton     ") + "  " + "Berger    " + "  " + " M\x81ller-L\x81");
}

TEST_F(LabelTest, AStripWithCorrectionLinesAndHeightFive) {
    addNames(5);
    // One across and one down is treated as an endless strip: five labels follow each other
    // without a form feed between them, and the single one comes at the end.
    auto s = labels({{"Anzahl horizontal", 1},
                     {"Anzahl vertikal", 1},
                     {"Korrektur-Zeile", 2},
                     {"Hoehe", 5},
                     {"Vorschub", 1}});
    print::test::FakeLp lp;
    EXPECT_TRUE(druckEtiketten(*s));
    const std::string bytes = job(lp, "\r\n");
    EXPECT_EQ(count(bytes, "\f"), 1);
    EXPECT_EQ(bytes.back(), '\f');
    // Feed once, five rows of five lines, a correction line after rows 2 and 4.
    EXPECT_EQ(count(bytes, "\r\n"), 1 + 5 * 5 + 2);
    // A blank label line is still padded: 6 of indent and 30 of width. A correction line is a bare
    // line end, so the two can be told apart.
    const std::string blank = std::string(36, ' ') + "\r\n";
    // Ort2 is the second line of its label. Three blank lines complete the five, then comes the
    // correction line due after every second row.
    EXPECT_NE(bytes.find("Ort2" + std::string(26, ' ') + "\r\n" + blank + blank + blank + "\r\n"),
              std::string::npos);
}

// Settings no sheet can hold are bounded when they are read: 99 labels across and down, 99
// characters and lines, an A3 edge for graphic lengths. The row of text labels stays a row of
// labels of 99 characters, where four thousand million across once took gigabytes.
TEST_F(LabelTest, HugeSettingsAreBoundedToWhatASheetHolds) {
    // 4000000000 still fits into 32 unsigned bits but not into signed ones, and 9000000000 fits
    // into neither. Both must end at the limit and not wrap round to some small number.
    for (const char* key : {"Anzahl horizontal", "Anzahl vertikal", "Breite", "Hoehe", "Vorschub",
                            "Einzug", "Abstand horizontal", "Korrektur-Zeile"}) {
        ini->writeString("Etiketten", key, "4000000000");
        ini->writeString("EtikettenGrafisch", key, "9000000000");
    }
    DsDruckEtikette text;
    text.load();
    EXPECT_EQ(std::vector<uint32_t>({text.nAnzHor, text.nAnzVer, text.nBreite, text.nHoehe,
                                     text.nVorschub, text.nEinzug, text.nAbstand, text.nKorrektur}),
              std::vector<uint32_t>(8, 99));
    DsDruckEtikette graphic;
    graphic.load(Value(), Value(true));
    // Counts stop at 99, lengths at 420, the long edge of an A3 sheet in millimetres.
    EXPECT_EQ(
        std::vector<uint32_t>({graphic.nAnzHor, graphic.nAnzVer, graphic.nBreite, graphic.nHoehe,
                               graphic.nVorschub, graphic.nEinzug, graphic.nAbstand}),
        std::vector<uint32_t>({99, 99, 420, 420, 420, 420, 420}));

    add({"Oberhollenzer-Niederkofler", "Sankt Ulrich in Gröden"});
    // No geometry is passed, so the huge settings written above apply to this print.
    auto s = labels({});
    print::test::FakeLp lp;
    EXPECT_TRUE(druckEtiketten(*s));
    const std::string bytes = job(lp, std::string(99, ' ') + "Oberhollenzer");
    const std::string first = bytes.substr(0, bytes.find("\r\n"));
    // 99 + 99 = 198. With 99 labels across, the line still ends after the only record and is not
    // filled up with empty labels.
    EXPECT_EQ(first.size(), 99 + 99u);  // the indent and the one label's width
}

TEST_F(LabelTest, HeightFourIsRefusedAndNothingIsPrinted) {
    addNames(2);
    // A label has five text lines, so a height of 4 cannot hold them.
    auto s = labels({{"Hoehe", 4}});
    print::test::FakeLp lp;
    EXPECT_FALSE(druckEtiketten(*s));
    EXPECT_EQ(lp.read("data"), "<missing>");
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "Etiketten-Höhe muß mindestens 5 sein!");
    StandInPrinterChoice::confirm = false;
    EXPECT_FALSE(druckEtiketten(*s));
}

TEST_F(LabelTest, NothingSelectedStillHandsAJobOver) {
    addNames(2);
    auto s = labels({});
    s->addKriterium(Symbol("NAME"));
    // Both bounds are ZZZ, which keeps out N1 and N2.
    s->aKriterien[0]->setVon(Value("ZZZ"));
    s->aKriterien[0]->setBis(Value("ZZZ"));
    s->aKriterien[0]->lAktiv = true;
    print::test::FakeLp lp;
    EXPECT_TRUE(druckEtiketten(*s));
    // Arguments were recorded, so lp was called even though there was no label to print.
    EXPECT_NE(lp.read("args"), "<missing>");
    EXPECT_EQ(count(lp.read("data"), "N1"), 0);
    EXPECT_EQ(rec->boxes.back().text, "0 Etiketten wurden gedruckt!");
}

TEST_F(LabelTest, AFailingExpressionEndsTheWalk) {
    addNames(3);
    // Leaves the failed evaluation through a break, so that the label code gets control back and
    // can end the walk itself.
    core::ErrorHandlerScope abort([](core::Error&) {
        core::breakTo(Value());
        return Value();
    });
    // Only for N2 does the second line add a number to a text, which raises the error. N1 takes
    // the other branch and prints its place.
    auto s = labels({}, false, {"NAME", "IIF(TRIM(NAME) == 'N2', NAME + 1, ORT)", "", "", ""});
    print::test::FakeLp lp;
    EXPECT_FALSE(druckEtiketten(*s));
    const std::string data = lp.read("data");
    EXPECT_NE(data.find("N1"), std::string::npos);
    EXPECT_NE(data.find("N2"), std::string::npos);  // its first line was evaluated
    EXPECT_EQ(data.find("N3"), std::string::npos);
    // N2 is counted although its label broke off after the first line, and the box appears
    // although the result is false.
    EXPECT_EQ(rec->boxes.back().text, "2 Etiketten wurden gedruckt!");

    // Graphic labels: that record gets no label, the others print, the result is TRUE.
    auto g = labels({}, true, {"NAME", "IIF(TRIM(NAME) == 'N2', NAME + 1, ORT)", "", "", ""});
    EXPECT_TRUE(druckEtiketten(*g));
    EXPECT_EQ(recorded.labels.size(), 1u);
    EXPECT_TRUE(recorded.printed);
}

TEST_F(LabelTest, GraphicPositionsAndPagesOnTheDefaultSheet) {
    addNames(13);
    auto s = labels({}, true);
    EXPECT_TRUE(druckEtiketten(*s));
    ASSERT_EQ(recorded.labels.size(), 13u);
    const auto& l = recorded.labels;
    EXPECT_EQ(l[0].at("VERPOS"), "0");
    EXPECT_EQ(l[0].at("HORPOS"), "0");
    // Positions are in tenths of the configured unit: a width of 105 gives 1050. The right end
    // lies 20 before the next label, so 1030 here and 2100 - 20 = 2080 for the second.
    EXPECT_EQ(l[0].at("HORPOSEND"), "1030");
    EXPECT_EQ(l[1].at("HORPOS"), "1050");
    EXPECT_EQ(l[1].at("HORPOSEND"), "2080");
    // The third label opens the second row, one height of 49 further down.
    EXPECT_EQ(l[2].at("VERPOS"), "490");
    EXPECT_EQ(l[0].at("ZEILE1"), "N1");
    EXPECT_EQ(l[0].at("ZEILE2"), "Ort1");
    // Index 11 is the twelfth label and the last to fit on the first page. The thirteenth starts
    // again at position zero on page 2.
    EXPECT_EQ(recorded.pageOf[11], 1);
    EXPECT_EQ(recorded.pageOf[12], 2);
    EXPECT_EQ(l[12].at("VERPOS"), "0");
    EXPECT_EQ(l[12].at("HORPOS"), "0");
    EXPECT_TRUE(recorded.printed);
    EXPECT_EQ(rec->boxes.back().text, "13 Etiketten gedruckt!");
    EXPECT_EQ(rec->waitTexts.front(), "Druck Etiketten...");
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0], dataDir.folder() + "Etikette.VOR");
}

TEST_F(LabelTest, GraphicLabelsOnTheShippedTemplateReachThePdf) {
    // The template the program copies into every data folder, drawn by the engine.
    std::filesystem::copy_file(std::string(KB_SOURCE_DIR) + "/resources/print/Etikette.VOR",
                               dataDir.file("Etikette.VOR"));
    // Without the recording factory the real report is used, which needs the template copied
    // above.
    setLabelReportFactory({});
    const std::string pdf = dataDir.file("etiketten.pdf");
    // Takes the place of the real output and answers true, as a print that worked. It refers to a
    // local variable, so it is taken out again once the labels are printed.
    print::setVpePrintHandler([&](std::shared_ptr<print::VpeDoc> doc, bool) {
        doc->writePdf(pdf);
        return true;
    });
    addNames(3);
    auto s = labels({}, true);
    EXPECT_TRUE(druckEtiketten(*s));
    print::setVpePrintHandler({});
    EXPECT_EQ(rec->boxes.back().text, "3 Etiketten gedruckt!");
    const std::string text = kb::test::pdfText(pdf);
    for (const char* part : {"N1", "Ort1", "N3", "Ort3"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

// Graphic labels of persons whose name, function, street, postcode and place fill their fields
// to the widths of the data dictionary, in German and in Italian words (umlauts, accents, "€",
// "GmbH & Co. KG", a 40-letter compound, e-mail addresses), on the shipped template: every
// label prints each of its lines whole, and the page check finds nothing.
TEST_F(LabelTest, GraphicLabelsOfPersonsAtTheDictionaryWidthsPrintWhole) {
    const char* const lines[] = {"PNAME", "FUNKTION", "STR", "PLZ", "ORT"};
    const tools::mkdict::TableDef* def = data::test::DataFolder::dictionary().table("PERSONEN");
    ASSERT_TRUE(def);
    core::Array structure;
    // Takes the field lengths from the dictionary instead of repeating them, so a field widened
    // there is tested at its new width without a change here.
    for (const char* name : lines) {
        const tools::mkdict::FieldDef* f = def->field(name);
        ASSERT_TRUE(f) << name;
        ASSERT_EQ(f->type, 'C') << name;
        structure.push_back(Value::array({Value(name), Value("C"), Value(f->length), Value(0)}));
    }
    const std::string path = dataDir.file("PERSONEN.DBF");
    ASSERT_TRUE(dbserver::DbServer::create(path, Value::array(std::move(structure))));
    auto personen = std::make_shared<dbserver::DbServer>(path, true, false);
    ASSERT_TRUE(personen->used());
    std::vector<std::vector<std::string>> expected;
    // 14 records go past the 12 labels of the default sheet, so a second page is covered too. Even
    // ones are German, odd ones Italian.
    for (int i = 0; i < 14; ++i) {
        const bool italian = i % 2 == 1;
        ASSERT_TRUE(personen->append());
        std::vector<std::string> row;
        for (int k = 0; k < 5; ++k) {
            const std::string text = kb::test::PlanFixture::dictionaryText(
                def->field(lines[k])->length, i + 3 * k, italian);
            personen->fieldPut(Value(lines[k]), Value(text));
            // Compared without outer blanks, since the padding of a field is not part of the
            // printed line.
            row.push_back(core::allTrim(text));
        }
        ASSERT_TRUE(personen->commit());
        expected.push_back(row);
    }
    personen->unlock();
    std::filesystem::copy_file(std::string(KB_SOURCE_DIR) + "/resources/print/Etikette.VOR",
                               dataDir.file("Etikette.VOR"));
    setLabelReportFactory({});
    // Holds the document beyond the print, so that its pages can be examined after the handler is
    // gone.
    std::shared_ptr<print::VpeDoc> doc;
    print::setVpePrintHandler([&](std::shared_ptr<print::VpeDoc> d, bool) {
        doc = std::move(d);
        return true;
    });
    DataSelection sel(nullptr, personen);
    sel.lEtikettenGrafisch = true;
    setEtikettenFelder(sel, Value::array({Value("PNAME"), Value("FUNKTION"), Value("STR"),
                                          Value("PLZ"), Value("ORT")}));
    EXPECT_TRUE(druckEtiketten(sel));
    print::setVpePrintHandler({});
    personen->close();
    EXPECT_EQ(rec->boxes.back().text, "14 Etiketten gedruckt!");
    ASSERT_TRUE(doc);
    EXPECT_EQ(kb::test::faultLines(kb::test::documentTextFaults(*doc)), "");
    const std::vector<std::string> texts = kb::test::documentTexts(*doc);
    for (const auto& row : expected)
        for (const std::string& line : row)
            EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
}

TEST_F(LabelTest, GraphicOnePerSheetCancelNoEngineAndAFailingReport) {
    addNames(3);
    // One label to a page, so each record moves on a page and every label sits at the top.
    auto s = labels({{"Anzahl horizontal", 1}, {"Anzahl vertikal", 1}}, true);
    EXPECT_TRUE(druckEtiketten(*s));
    EXPECT_EQ(recorded.pageOf, (std::vector<int>{1, 2, 3}));
    for (const auto& v : recorded.labels) EXPECT_EQ(v.at("VERPOS"), "0");

    // Emptied by assignment, so later reports keep writing into the same object.
    recorded = {};
    rec->steps = 0;
    // The first step passes and its label is placed. The second is cancelled before its label, so
    // one label is recorded and the report is aborted instead of printed.
    rec->cancelAt = 2;
    EXPECT_FALSE(druckEtiketten(*s));
    EXPECT_EQ(recorded.labels.size(), 1u);
    EXPECT_TRUE(recorded.aborted);
    EXPECT_FALSE(recorded.printed);
    EXPECT_EQ(rec->boxes.back().text, "Der Etikettendruck wurde abgebrochen!");
    rec->cancelAt = 0;

    recorded = {};
    // A report that starts with an error gets no label at all, and the print answers false.
    reportError = true;
    EXPECT_FALSE(druckEtiketten(*s));
    EXPECT_TRUE(recorded.labels.empty());
    reportError = false;

    setEngineClassTest([] { return false; });
    // Compared with the count before, because earlier runs in this test may have beeped already.
    const int beeps = rec->beeps;
    EXPECT_FALSE(druckEtiketten(*s));
    EXPECT_EQ(rec->beeps, beeps + 1);
}

TEST_F(LabelTest, NoRecordGivesTheEmptyReportAndItsBox) {
    auto s = labels({}, true);
    // Having no record is not a failure: the report is still printed and the result is true. Only
    // the text of the box differs.
    EXPECT_TRUE(druckEtiketten(*s));
    EXPECT_TRUE(recorded.printed);
    EXPECT_EQ(rec->boxes.back().text, "keine Etiketten gedruckt!");
}

}  // namespace
}  // namespace kb::selection::test
