// The developer's spreadsheet imports on a fresh data folder: the sheets are fake ones made by
// name for the logic, and small .xls files written by xlwt where the real reader is meant. The
// multi-row hazard and work-section records, the rows before the first start row, the cut at
// the last row, the work-section numbers held already, the commit renumbering; the sites with
// their client codes and the client list; the persons with their counters, fields and dialling
// prefix; the questions, the file dialog, a sheet that cannot be read, a missing library.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QFileDialog>

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "GuiTestSupport.h"
#include "TableTestSupport.h"
#include "appstate/EnhancedAppState.h"
#include "appstate/RuntimeLibraries.h"
#include "data/DataRegistration.h"
#include "files/IniFileSpec.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/xls/MsExcelTable.h"
#include "shell/AppShellWindow.h"
#include "shell/KxFunc.h"
#include "shell/ShellRegistration.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/XlsFixture.h"

namespace kb::shell {
namespace {

using core::Symbol;
using core::Value;
using data::test::recordCount;
using data::test::storedValue;

// ---- the fake sheets ----

using Cells = std::map<std::pair<int, char>, Value>;

// A path counts as readable once it has an entry here, even an empty one, because operator[]
// creates it. References taken to one sheet stay valid while others are added, as std::map does
// not move its elements.
std::map<std::string, Cells>& fakeSheets() {
    static std::map<std::string, Cells> sheets;
    return sheets;
}
// Counts the sheets that were opened and then closed. The tests read it to see that an import
// releases what it opened and touches nothing after a No or a cancelled dialog.
int& fakeCloses() {
    static int closes = 0;
    return closes;
}

// Stands in for the reader class under the same four method names. It copies its cells on
// construction, so a change to fakeSheets() reaches only sheets opened afterwards.
class FakeSheet : public core::Object {
    KB_OBJECT(FakeSheet)
  public:
    explicit FakeSheet(const std::string& path) {
        const auto it = fakeSheets().find(path);
        open_ = it != fakeSheets().end();
        if (open_) cells_ = it->second;
    }
    // Only the first letter of the column is looked at, so the fake sheets cover A to Z. A cell
    // that was never filled comes back as NIL, not as an empty text.
    Value getValue(int64_t row, const std::string& column) const {
        const auto it = cells_.find({static_cast<int>(row), column.empty() ? ' ' : column[0]});
        return it == cells_.end() ? Value() : it->second;
    }
    void close() {
        // A sheet that was not found, or is closed a second time, does not count. The counter
        // therefore equals the number of sheets really opened and released.
        if (open_) ++fakeCloses();
        open_ = false;
    }
    bool used() const { return open_; }
    std::string errorText() const { return open_ ? "" : "file not found"; }

  private:
    bool open_ = false;
    Cells cells_;
};
KB_DEFINE_CLASS_NAMED(FakeSheet, "FAKESHEET", core::Object,
                      KB_METHOD_AS(FakeSheet, "GETVALUE", getValue), KB_METHOD(FakeSheet, close),
                      KB_METHOD(FakeSheet, used), KB_METHOD(FakeSheet, errorText))

void useFakeSheets() {
    // The imports create their reader through the class registry, so swapping the factory is
    // enough to feed them fake cells. An argument that is not a string becomes the empty path,
    // which finds no sheet unless one was stored under it.
    core::ClassRegistry::instance().replace(Symbol("MSEXCELTABLE"), [](core::Args args) {
        return std::make_shared<FakeSheet>(
            core::argAt(args, 0).isString() ? core::argAt(args, 0).asString() : std::string());
    });
}

// Brings every stored value to one comparable form. Only trailing blanks are cut, so a leading
// blank such as the one in " AB" stays visible to the tests. An empty date is not trimmed and
// shows as eight blanks.
std::string text(const Value& v) {
    if (v.isString()) return core::rTrim(v.asString());
    if (v.isNumber()) return data::numberText(v.asNumber());
    if (v.isLogical()) return v.asLogical() ? ".T." : ".F.";
    if (v.isDate()) return v.asDate().dtos();
    return "NIL";
}

class Imports : public ::testing::Test {
  protected:
    // The fakes go in after the regular class registration, so the imports find them in place. The
    // two statics outlive a single test and have to be emptied here, or sheets and counts would
    // leak from one test into the next.
    void SetUp() override {
        data::registerDataClasses();
        registerShellClasses();
        useFakeSheets();
        fakeSheets().clear();
        fakeCloses() = 0;
        state.lNoStatusBar = true;
        state.oAppIni = std::make_shared<files::IniFileSpec>(dir.file("user.ini"));
        // Each import reads its file path from the ini entry of the same name. These paths equal
        // what sheet(key) returns, so a test that fills fakeSheets()[sheet(key)] reaches the
        // import that uses the key.
        for (const char* key : {"Gefahren", "Arbeitsabschnitte", "Baustellen1", "Baustellen2",
                                "Baustellen3", "Baustellen4"})
            state.oAppIni->writeString(kDeveloperImportSection, key, dir.file(key) + ".xls");
        // The dialling prefix for the person import; it is put directly before the number in
        // column E, so 4711 becomes "0472 1234711".
        state.oAppIni->writeString(kDeveloperImportSection, "Vorwahl", "0472 123");
        shell = gui::makeWindow<AppShellWindow>(state, std::string());
    }
    // The registry is shared by the whole process, so the real reader goes back in after each
    // test, including those that had already switched to it themselves.
    void TearDown() override { xls::registerXlsClasses(); }

    std::string sheet(const char* key) const { return dir.file(key) + ".xls"; }
    // The field of every record of a table, in record order.
    std::vector<std::string> column(const std::string& table, const std::string& field) const {
        std::vector<std::string> out;
        // Record numbers start at 1, while the vector returned starts at 0: element [2] is record
        // 3.
        for (uint32_t r = 1; r <= recordCount(data, table); ++r)
            out.push_back(text(storedValue(data, table, r, field)));
        return out;
    }
    std::vector<std::string> boxTexts() { return services->texts(); }

    // Members are destroyed in reverse order, so the window goes first, while the state, the
    // recorded services, the tables and the temporary folder it may refer to still exist.
    kb::test::TempDir dir;
    data::test::DataFolder data;
    kb::test::ScopedRecordingServices services;
    data::test::AppStateGuard guard;
    appstate::EnhancedAppState state;
    std::shared_ptr<AppShellWindow> shell;
};

TEST(KxGetStringValue, TextOfACell) {
    // NIL and a blank text both give an empty string, a number gives its digits, and blanks are
    // cut on both sides. A line break inside the text is kept.
    const std::pair<Value, std::string> cases[] = {
        {Value(), ""},    {Value("  Gerüst  "), "Gerüst"}, {Value(4711), "4711"},
        {Value(" "), ""}, {Value("a\r\nb "), "a\r\nb"},
    };
    for (const auto& [cell, expected] : cases) EXPECT_EQ(kxGetStringValue(cell), expected);
}

TEST_F(Imports, TheFourImportsAreMethodsOfTheMainWindow) {
    for (const char* m : {"KXFUNC", "KXFUNCARBAB", "KXFUNCBAUSTELLEN", "KXFUNCPERSONEN"})
        EXPECT_TRUE(shell->respondsTo(Symbol(m))) << m;
    // No to the opening question: FALSE, and neither sheet nor table is opened.
    fakeSheets()[sheet("Gefahren")][{5, 'A'}] = Value("AB");
    // KXFUNCPERSONEN is left out because it begins with the file dialog and has no opening
    // question to answer with No.
    for (const char* m : {"KXFUNC", "KXFUNCARBAB", "KXFUNCBAUSTELLEN"}) {
        services->answer(core::kReplyNo);
        const Value r = shell->send(Symbol(m));
        ASSERT_TRUE(r.isLogical()) << m;
        EXPECT_FALSE(r.asLogical());
    }
    // Stops the test here if the count is wrong, since the lines below index the boxes directly.
    ASSERT_EQ(services->boxes.size(), 3u);
    EXPECT_EQ(services->boxes[0].caption, "Import Gefahren");
    EXPECT_EQ(services->boxes[1].caption, "Import Arbeitsabschnitte");
    EXPECT_EQ(services->boxes[2].caption, "Import Baustellen");
    for (const auto& b : services->boxes) EXPECT_EQ(b.text, "Import starten?");
    // The hazard sheet does exist at this point, so opening and closing it would have raised the
    // counter.
    EXPECT_EQ(fakeCloses(), 0);
    for (const char* t : {"GEFAHR", "ARBAB", "KUNDEN", "BAUSTELL"})
        EXPECT_EQ(recordCount(data, t), 0u);
}

TEST_F(Imports, HazardsOverSeveralRowsWithTheCutAtTheLastRow) {
    // A record already in the table must survive untouched; the imported hazards therefore begin
    // at index 1 in the checks below.
    data::test::addRow(data, "GEFAHR", {{"FIRMKAT", Value("OLD")}, {"BESCHRD", Value("alt")}});
    Cells& s = fakeSheets()[sheet("Gefahren")];
    s[{3, 'A'}] = Value("XX");  // above the first row read
    s[{3, 'B'}] = Value("header");
    s[{4, 'B'}] = Value("before the first hazard");
    // The leading blank is deliberate: a hazard keeps its category as the cell has it, so " AB" is
    // expected in the table, unlike the work sections, which trim theirs.
    s[{5, 'A'}] = Value(" AB");
    s[{5, 'B'}] = Value("Absturz ");
    s[{5, 'C'}] = Value("caduta");
    s[{5, 'E'}] = Value("Geländer");
    s[{5, 'H'}] = Value("Sturz");
    s[{5, 'I'}] = Value("caduta dall'alto");
    s[{5, 'J'}] = Value("fall");
    // Rows 6 to 8 have no category text in A and so continue the hazard of row 5. Each adds a line
    // break to every multi-row column, even where its cell is empty.
    s[{6, 'B'}] = Value("vom Gerüst");
    s[{7, 'A'}] = Value(12);  // a number starts nothing
    s[{7, 'E'}] = Value("Netz");
    s[{8, 'A'}] = Value("  ");  // nor does a blank text
    s[{8, 'B'}] = Value("und Leiter");
    s[{9, 'A'}] = Value("EL");
    s[{9, 'D'}] = Value(230);
    // Row 10 is empty, yet it counts as a line because row 11 still has content. Column D thus
    // becomes "230", an empty line, "400 V", while rows 12 to 462 leave no trailing breaks.
    s[{11, 'D'}] = Value("400 V");  // after an empty row; the empty rows below it add nothing
    // Row 463 is the last one read. The hazard starting there must still be stored although no
    // later start row closes it, and row 464 must not add to its text.
    s[{463, 'A'}] = Value("ZZ");
    s[{463, 'B'}] = Value("letzte");
    s[{464, 'B'}] = Value("past the end");
    services->answer(core::kReplyYes);
    EXPECT_TRUE(shell->send(Symbol("KXFUNC")).isNil());

    EXPECT_EQ(column("GEFAHR", "FIRMKAT"), (std::vector<std::string>{"OLD", " AB", "EL", "ZZ"}));
    // For " AB", row 5 gives "Absturz", row 6 "vom Gerüst", row 7 an empty line and row 8 "und
    // Leiter". "EL" has no text in B, so only the two breaks from rows 10 and 11 remain.
    EXPECT_EQ(column("GEFAHR", "BESCHRD"),
              (std::vector<std::string>{"alt", "Absturz\r\nvom Gerüst\r\n\r\nund Leiter",
                                        "\r\n\r\n", "letzte"}));
    EXPECT_EQ(column("GEFAHR", "BESCHRI")[1], "caduta\r\n\r\n\r\n");
    EXPECT_EQ(column("GEFAHR", "BESCHRE")[2], "230\r\n\r\n400 V");
    EXPECT_EQ(column("GEFAHR", "SCHUTZMD")[1], "Geländer\r\n\r\nNetz\r\n");
    // The assignment columns H to J are taken from the start row alone. Three continuation rows
    // follow, but no line breaks are added.
    EXPECT_EQ(column("GEFAHR", "ZUORDNUNGD")[1], "Sturz");
    EXPECT_EQ(column("GEFAHR", "ZUORDNUNGI")[1], "caduta dall'alto");
    EXPECT_EQ(column("GEFAHR", "ZUORDNUNGE")[1], "fall");
    EXPECT_EQ(column("GEFAHR", "SYSTEM")[1], ".F.");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Import starten?", "abgeschlossen"}));
    EXPECT_EQ(services->boxes.back().caption, "Import");
    // One sheet was opened, and it was released before the import returned.
    EXPECT_EQ(fakeCloses(), 1);
}

TEST_F(Imports, WorkSectionsSkipNumbersHeldAndRenumberTheirCategory) {
    // These two records hold the numbers 9 and 10 and the positions 100 and 200 of category AB.
    // The sheet later brings a second 9 and a new section for position 100.
    data::test::addRow(data, "ARBAB",
                       {{"ARBABNR", Value(9)},
                        {"FIRMKAT", Value("AB")},
                        {"POSNR", Value(100)},
                        {"ARBABD", Value("Aushub")}});
    data::test::addRow(data, "ARBAB",
                       {{"ARBABNR", Value(10)},
                        {"FIRMKAT", Value("AB")},
                        {"POSNR", Value(200)},
                        {"ARBABD", Value("Mauern")}});
    Cells& s = fakeSheets()[sheet("Arbeitsabschnitte")];
    s[{4, 'A'}] = Value("text starts nothing");
    s[{4, 'H'}] = Value("before the first section");
    // Row 5: a new main section on position 100 of AB.
    s[{5, 'A'}] = Value(20.7);
    s[{5, 'B'}] = Value(" AB ");
    s[{5, 'C'}] = Value(100);
    s[{5, 'D'}] = Value("column D is not read");
    s[{5, 'E'}] = Value("Gerüstbau");
    s[{5, 'F'}] = Value("ponteggi");
    s[{5, 'G'}] = Value("scaffolding");
    // Each cell gets its own letter and row, such as "K5", so a text landing in the wrong field
    // shows at once which column it came from.
    for (char c = 'H'; c <= 'X'; ++c)
        if (c != 'N' && c != 'U') s[{5, c}] = Value(std::string(1, c) + "5");
    s[{5, 'N'}] = Value("column N is not read");
    s[{5, 'U'}] = Value("x");
    s[{6, 'H'}] = Value("H6");
    s[{6, 'X'}] = Value("X6");
    // Row 7: a number the catalogue holds, with its continuation row.
    s[{7, 'A'}] = Value(9);
    s[{7, 'E'}] = Value("second nine");
    s[{8, 'H'}] = Value("belongs to the skipped nine");
    // Row 9: a section without a position and without third-party hazard.
    s[{9, 'A'}] = Value(21);
    s[{9, 'B'}] = Value("EL");
    // A text in the position column gives position 0, and such a section does not take part in the
    // renumbering.
    s[{9, 'C'}] = Value("no number");
    s[{9, 'U'}] = Value(" ");
    s[{10, 'A'}] = Value(0);  // not greater than 0: a continuation row
    s[{10, 'H'}] = Value("H10");
    // The check for held numbers also covers sections added during the same run: 20 came from row
    // 5, so this row is reported and not stored twice.
    s[{11, 'A'}] = Value(20);  // held by now: imported above
    // Row 1754 is the last one read here. The section has no position cell, which also gives 0.
    s[{1754, 'A'}] = Value(30);
    s[{1754, 'B'}] = Value("EL");
    s[{1754, 'H'}] = Value("last");
    s[{1755, 'H'}] = Value("past the end");
    services->answer(core::kReplyYes);
    EXPECT_TRUE(shell->send(Symbol("KXFUNCARBAB")).isNil());

    EXPECT_EQ(column("ARBAB", "ARBABNR"), (std::vector<std::string>{"9", "10", "20", "21", "30"}));
    EXPECT_EQ(column("ARBAB", "FIRMKAT"), (std::vector<std::string>{"AB", "AB", "AB", "EL", "EL"}));
    // The new main section took position 100; the others of AB moved on by 100.
    EXPECT_EQ(column("ARBAB", "POSNR"), (std::vector<std::string>{"200", "300", "100", "0", "0"}));
    EXPECT_EQ(column("ARBAB", "ARBABD")[2], "Gerüstbau");
    EXPECT_EQ(column("ARBAB", "ARBABI")[2], "ponteggi");
    EXPECT_EQ(column("ARBAB", "ARBABE")[2], "scaffolding");
    // Any text in column U sets the flag, as the "x" of section 20 does. A blank text, as for 21,
    // or an empty cell, as for 30, leaves it false.
    EXPECT_EQ(column("ARBAB", "GEFDRITTE"),
              (std::vector<std::string>{".F.", ".F.", ".T.", ".F.", ".F."}));
    EXPECT_EQ(column("ARBAB", "BESCHRD")[2], "H5\r\nH6");
    EXPECT_EQ(column("ARBAB", "BESCHRI")[2], "I5\r\n");
    EXPECT_EQ(column("ARBAB", "MASCHINEND")[2], "K5\r\n");
    EXPECT_EQ(column("ARBAB", "MASCHINENE")[2], "M5\r\n");
    EXPECT_EQ(column("ARBAB", "BEMERKD")[2], "O5\r\n");
    EXPECT_EQ(column("ARBAB", "GEFAHRE")[2], "T5\r\n");
    EXPECT_EQ(column("ARBAB", "SCHUTZMD")[2], "V5\r\n");
    EXPECT_EQ(column("ARBAB", "SCHUTZME")[2], "X5\r\nX6");
    // Row 9 has nothing in H and row 10 has "H10", so the text begins with the break between the
    // two rows.
    EXPECT_EQ(column("ARBAB", "BESCHRD")[3], "\r\nH10");
    EXPECT_EQ(column("ARBAB", "BESCHRD")[4], "last");
    EXPECT_EQ(column("ARBAB", "ARBABD")[0], "Aushub") << "the held number keeps its record";
    for (const auto& field : {"ARBABD", "BESCHRD", "BEMERKD", "MASCHINEN"})
        for (const auto& v : column("ARBAB", field))
            EXPECT_EQ(v.find("not read"), std::string::npos) << field;
    // The skipped numbers come in one message, in sheet order, between the question and the
    // closing message.
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{
                  "Import starten?",
                  "Diese Arbeitsabschnitt-Nummern sind schon vorhanden und wurden nicht "
                  "importiert: 9, 20",
                  "abgeschlossen"}));
}

TEST_F(Imports, SitesFindTheirClientsByExactCode) {
    // The codes are chosen to be confused easily: "34" is the beginning of "345", and " 4711" is
    // stored with a leading blank. A comparison by prefix could give client 1 for the code 34, and
    // one without trimming would miss client 2.
    data::test::addRow(data, "KUNDEN", {{"KUNDENNR", Value(1)}, {"KODEX", Value("345")}});
    data::test::addRow(data, "KUNDEN", {{"KUNDENNR", Value(2)}, {"KODEX", Value(" 4711")}});
    data::test::addRow(data, "KUNDEN", {{"KUNDENNR", Value(3)}, {"KODEX", Value("34")}});
    // The counter record holds the last client number given out, so the client created during the
    // import must get 4.
    data::test::addRow(data, "NUMMERN", {{"KUNDENNR", Value(3)}});
    auto row = [](Cells& s, int r, std::map<char, Value> cells) {
        for (auto& [c, v] : cells) s[{r, c}] = v;
    };
    Cells& s1 = fakeSheets()[sheet("Baustellen1")];
    // Of a code with a slash only the part behind it identifies the client: "12/345" finds code
    // 345, client 1. The year may be a number, as here, or a text, as in the next row.
    row(s1, 3,
        {{'A', Value(2019)},
         {'B', Value("Hochbau")},
         {'C', Value(" Schule ")},
         {'D', Value("Gemeinde")},
         {'E', Value("12/345")},
         {'F', Value("S1")}});
    row(s1, 4, {{'A', Value("2020")}, {'C', Value("Halle")}, {'E', Value(4711)}});
    // No client has the code NEU, so one is created with the name from column D. The next row
    // finds it again despite the blanks around its code, and its different name changes nothing.
    row(s1, 5,
        {{'A', Value("2021")},
         {'C', Value("Villa")},
         {'D', Value("Neukunde")},
         {'E', Value("NEU")}});
    row(s1, 6,
        {{'A', Value("2022")},
         {'C', Value("Garage")},
         {'D', Value("other name")},
         {'E', Value(" NEU ")}});
    row(s1, 7, {{'A', Value("2023")}, {'C', Value("Ohne Bauherr")}});
    // Row 8 is empty and ends the sheet, so this row is never reached.
    row(s1, 9, {{'A', Value("1999")}, {'C', Value("after the end")}});
    Cells& s2 = fakeSheets()[sheet("Baustellen2")];
    // The second sheet has its own layout: client code in B, site code in C, kind in F, name in G,
    // town in H and year in J. Row 4 fills only A and C, which does not make a site here.
    row(s2, 3,
        {{'A', Value("ignored")},
         {'B', Value("34")},
         {'C', Value("S2")},
         {'F', Value("Tiefbau")},
         {'G', Value("Brücke")},
         {'H', Value("Bozen")},
         {'J', Value("2018")}});
    row(s2, 4, {{'A', Value("2017")}, {'C', Value("after the end")}});
    fakeSheets()[sheet("Baustellen3")];
    // Sheets 3 and 4 have the same columns except that E and F change places: site code then
    // client code on sheet 3, client code then site code on sheet 4.
    row(fakeSheets()[sheet("Baustellen3")], 3,
        {{'A', Value("2016")}, {'C', Value("Drei")}, {'E', Value("S3")}, {'F', Value("4711")}});
    row(fakeSheets()[sheet("Baustellen4")], 3,
        {{'A', Value("2015")}, {'C', Value("Vier")}, {'E', Value("4711")}, {'F', Value("S4")}});
    row(fakeSheets()[sheet("Baustellen4")], 4, {{'A', Value(0)}, {'C', Value("after the end")}});
    services->answer(core::kReplyYes);
    EXPECT_TRUE(shell->send(Symbol("KXFUNCBAUSTELLEN")).isNil());

    EXPECT_EQ(column("BAUSTELL", "BAUSTELLE"),
              (std::vector<std::string>{"Schule", "Halle", "Villa", "Garage", "Ohne Bauherr",
                                        "Brücke", "Drei", "Vier"}));
    // Sites follow the order of the sheets. 0 stands for a site without a client code, 4 appears
    // twice for the client created on the way, and 3 shows that code 34 did not match 345.
    EXPECT_EQ(column("BAUSTELL", "BAUHERRNR"),
              (std::vector<std::string>{"1", "2", "4", "4", "0", "3", "2", "2"}));
    EXPECT_EQ(column("BAUSTELL", "KODEX"),
              (std::vector<std::string>{"S1", "", "", "", "", "S2", "S3", "S4"}));
    EXPECT_EQ(column("BAUSTELL", "BAUJAHR")[0], "2019");
    EXPECT_EQ(column("BAUSTELL", "BAUJAHR")[5], "2018");
    EXPECT_EQ(column("BAUSTELL", "ARTANLAGE")[5], "Tiefbau");
    EXPECT_EQ(column("BAUSTELL", "ORT"),
              (std::vector<std::string>{"", "", "", "", "", "Bozen", "", ""}));
    EXPECT_EQ(column("KUNDEN", "KODEX"), (std::vector<std::string>{"345", " 4711", "34", "NEU"}));
    EXPECT_EQ(column("KUNDEN", "KNAME")[3], "Neukunde");
    EXPECT_EQ(column("KUNDEN", "KUNDENNR")[3], "4");
    const auto& lines = services->debugLines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Lese:12/345"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "gelesen:345!"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Lese:4711"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "gelesen:!"), lines.end());
    EXPECT_EQ(fakeCloses(), 4);

    // A second run adds every site again but no client.
    services->answer(core::kReplyYes);
    shell->send(Symbol("KXFUNCBAUSTELLEN"));
    // Sites are not compared with those already stored, so 8 become 16. Clients are looked up by
    // code first, and NEU is now found.
    EXPECT_EQ(recordCount(data, "BAUSTELL"), 16u);
    EXPECT_EQ(recordCount(data, "KUNDEN"), 4u);
    // Index 10 is the third site of the second run, Villa, which again belongs to client 4.
    EXPECT_EQ(column("BAUSTELL", "BAUHERRNR")[10], "4");
}

TEST_F(Imports, ASheetThatCannotBeReadIsNamedAndNothingIsWritten) {
    // Baustellen3 gets no entry and so cannot be opened. Sheet 4 is there, so the count of 2 below
    // also shows that the import stops at the first unreadable sheet.
    for (const char* key : {"Baustellen1", "Baustellen2", "Baustellen4"})
        fakeSheets()[sheet(key)][{3, 'A'}] = Value("2020");
    services->answer(core::kReplyYes);
    shell->send(Symbol("KXFUNCBAUSTELLEN"));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Import starten?",
                                                    "Die Import-Datei " + sheet("Baustellen3") +
                                                        " kann nicht gelesen werden!"}));
    EXPECT_EQ(fakeCloses(), 2) << "the sheets opened before it are released";
    EXPECT_EQ(recordCount(data, "BAUSTELL"), 0u);
    EXPECT_EQ(recordCount(data, "KUNDEN"), 0u);

    // The real reader on a file that is no workbook.
    xls::registerXlsClasses();
    // The ini entry for the hazards points to this very path, so the real reader now meets a file
    // that exists but has no workbook content.
    dir.put("Gefahren.xls", "not a workbook");
    services->answer(core::kReplyYes);
    shell->send(Symbol("KXFUNC"));
    EXPECT_EQ(boxTexts().back(),
              "Die Import-Datei " + sheet("Gefahren") + " kann nicht gelesen werden!");
    EXPECT_EQ(recordCount(data, "GEFAHR"), 0u);
}

TEST_F(Imports, WithoutTheSpreadsheetLibraryNothingIsAsked) {
    // The fault is set for the process and not for this window, so it has to be cleared again
    // below. The checks in between do not leave the test when they fail, so the clearing is still
    // reached.
    appstate::setLibraryFault(Symbol("MSEXCELTABLE"), appstate::LibraryFault::Missing);
    for (const char* m : {"KXFUNC", "KXFUNCARBAB", "KXFUNCBAUSTELLEN", "KXFUNCPERSONEN"})
        EXPECT_TRUE(shell->send(Symbol(m)).isNil()) << m;
    appstate::setLibraryFault(Symbol("MSEXCELTABLE"), appstate::LibraryFault::None);
    // One message per method and no "Import starten?": the library is checked before the question.
    // The result is NIL, whereas a No gives FALSE.
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>(4, "benötigte Bibliothek XLSdll28.dll nicht gefunden!"));
}

// The person import reads a real workbook chosen in the open dialog.
TEST_F(Imports, PersonsFromAWorkbook) {
    KB_REQUIRE_XLWT();
    xls::registerXlsClasses();
    using kb::test::num;
    using kb::test::txt;
    const std::string file = dir.file("personen.xls");
    // Rows 1 and 2 are headings; persons start at row 3. Row 4 is empty and row 6 has a blank
    // name, so both are passed over without a record. Numbers, texts and date cells are mixed on
    // purpose, as the import has to take each kind.
    ASSERT_EQ(kb::test::writeXls(file, {txt(1, 'A', "Name"),
                                        txt(2, 'A', "Kopf"),
                                        txt(3, 'A', "Meier"),
                                        txt(3, 'B', "Hans"),
                                        txt(3, 'C', "Polier"),
                                        num(3, 'D', "12345"),
                                        num(3, 'E', "4711"),
                                        txt(3, 'F', "0171 222"),
                                        txt(3, 'H', "ABC 123 45"),
                                        num(3, 'J', "3"),
                                        txt(3, 'K', "3"),
                                        num(3, 'L', "0"),
                                        txt(3, 'M', " "),
                                        num(3, 'N', "44"),
                                        txt(5, 'A', "Huber"),
                                        txt(5, 'E', "555"),
                                        txt(5, 'D', "M-1"),
                                        num(5, 'F', "98765.4"),
                                        txt(5, 'J', "-1"),
                                        num(5, 'K', "-1"),
                                        {5, 'L', kb::test::XlsCell::Date, "2024-05-01"},
                                        num(5, 'M', "45000"),
                                        txt(6, 'A', " "),
                                        txt(6, 'B', ""),
                                        txt(7, 'A', "Ohne"),
                                        txt(7, 'E', "  ")}),
              std::nullopt);
    std::string caption;
    std::vector<std::string> filters;
    // The hook answers the file dialog while the import is waiting for it, so it must be in place
    // before the send. Caption and filters are copied out because the dialog is only at hand
    // during the call.
    gui::test::ScopedModalHook hook([&](gui::ModalRequest& m) {
        EXPECT_EQ(m.kind, "OPENFILE");
        caption = m.dialog->windowTitle().toStdString();
        for (const QString& f : static_cast<QFileDialog*>(m.dialog)->nameFilters())
            filters.push_back(f.toStdString());
        static_cast<QFileDialog*>(m.dialog)->selectFile(QString::fromStdString(file));
        return static_cast<int>(QDialog::Accepted);
    });
    // Choosing a file must not leave the program in another working folder, so the folder is
    // compared before and after.
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_TRUE(shell->send(Symbol("KXFUNCPERSONEN")).isNil());
    EXPECT_EQ(std::filesystem::current_path().string(), cwd);
    EXPECT_EQ(caption, "Import-Datei wählen");
    EXPECT_EQ(filters, std::vector<std::string>{"*.xls (*.xls)"});
    EXPECT_TRUE(services->boxes.empty()) << "the person import shows no message";

    EXPECT_EQ(column("PERSONEN", "PNAME"),
              (std::vector<std::string>{"Meier Hans", "Huber", "Ohne"}));
    EXPECT_EQ(column("PERSONEN", "FIRMENNR"), (std::vector<std::string>{"1", "1", "1"}));
    // The prefix is added only where there is a number: the blank cell of the third person stays
    // empty and does not become a bare prefix.
    EXPECT_EQ(column("PERSONEN", "TELEFON"),
              (std::vector<std::string>{"0472 1234711", "0472 123555", ""}));
    // The second telephone gets no prefix, and the number 98765.4 loses its decimals.
    EXPECT_EQ(column("PERSONEN", "TELEFON2"), (std::vector<std::string>{"0171 222", "98765", ""}));
    EXPECT_EQ(column("PERSONEN", "MATRIKEL"), (std::vector<std::string>{"12345", "M-1", ""}));
    EXPECT_EQ(column("PERSONEN", "FUNKTION"), (std::vector<std::string>{"Polier", "", ""}));
    // The blanks inside the number are removed: "ABC 123 45" is stored as "ABC12345".
    EXPECT_EQ(column("PERSONEN", "STNR")[0], "ABC12345");
    // Qualifications are dates: a number above 0 as a day of the sheet, a text by its value, a
    // date cell as its date; 0, -1 and blank texts leave the field empty. QUALIF5 is not
    // filled from any column.
    EXPECT_EQ(column("PERSONEN", "QUALIF1"),
              (std::vector<std::string>{"19000103", "        ", "        "}));
    EXPECT_EQ(column("PERSONEN", "QUALIF2"),
              (std::vector<std::string>{"19000103", "        ", "        "}));
    EXPECT_EQ(column("PERSONEN", "QUALIF3"),
              (std::vector<std::string>{"        ", "20240501", "        "}));
    // Day 45000 of the sheet's calendar is 15 March 2023, just as day 3 above is 3 January 1900.
    EXPECT_EQ(column("PERSONEN", "QUALIF4"),
              (std::vector<std::string>{"        ", "20230315", "        "}));
    EXPECT_EQ(column("PERSONEN", "QUALIF5"), (std::vector<std::string>(3, "        ")));
    for (const auto& nr : column("PERSONEN", "PERSONENNR")) EXPECT_NE(nr, "0");
}

TEST_F(Imports, PersonsStopAfterFiftyOneRowsWithoutANameOrTwoThousandRows) {
    Cells& gaps = fakeSheets()[dir.file("gaps.xls")];
    gaps[{3, 'A'}] = Value("Erster");
    // Rows 4 to 53 are 50 skips, one below the limit, so the name in row 54 is still read.
    for (int r = 4; r <= 53; ++r) gaps[{r, 'B'}] = Value("no name in A");  // 50 skipped
    gaps[{54, 'A'}] = Value("Zweiter");
    // The skips are counted over the whole sheet and a name does not reset them: row 55 is number
    // 51. These 46 rows alone would stay under the limit, and "Dritter" would then be imported.
    for (int r = 55; r <= 100; ++r) gaps[{r, 'A'}] = Value(" ");  // the 51st skip ends it
    gaps[{101, 'A'}] = Value("Dritter");
    auto choose = [&](const std::string& file) {
        // The path is captured by value, since the argument may be a temporary that is gone when
        // the dialog opens. An empty path stands for Cancel.
        return gui::test::ScopedModalHook([file](gui::ModalRequest& m) {
            if (file.empty()) return static_cast<int>(QDialog::Rejected);
            static_cast<QFileDialog*>(m.dialog)->selectFile(QString::fromStdString(file));
            return static_cast<int>(QDialog::Accepted);
        });
    };
    {
        // The braces end the hook's life after each import, so the next one is installed only when
        // the previous is gone.
        auto hook = choose(dir.file("gaps.xls"));
        shell->send(Symbol("KXFUNCPERSONEN"));
    }
    EXPECT_EQ(column("PERSONEN", "PNAME"), (std::vector<std::string>{"Erster", "Zweiter"}));

    Cells& full = fakeSheets()[dir.file("full.xls")];
    // This makes 2001 names, one more than the limit. Rows 3 to 2002 are read, so the last person
    // is P2002 and P2003 is left out.
    for (int r = 3; r <= 2003; ++r) full[{r, 'A'}] = Value("P" + std::to_string(r));
    {
        auto hook = choose(dir.file("full.xls"));
        shell->send(Symbol("KXFUNCPERSONEN"));
    }
    const std::vector<std::string> names = column("PERSONEN", "PNAME");
    // The 2 persons of the first sheet are still there, as each run only adds records.
    ASSERT_EQ(names.size(), 2u + 2000u);
    EXPECT_EQ(names.back(), "P2002");

    // Cancelling the dialog opens and writes nothing.
    const int closes = fakeCloses();
    {
        auto hook = choose("");
        shell->send(Symbol("KXFUNCPERSONEN"));
    }
    EXPECT_EQ(recordCount(data, "PERSONEN"), 2002u);
    // The earlier imports closed their own sheets, so the count is compared with its value just
    // before the cancelled dialog and not with 0.
    EXPECT_EQ(fakeCloses(), closes);
}

// The hazard import through the real reader, on a workbook written by xlwt.
TEST_F(Imports, HazardsFromAWorkbook) {
    KB_REQUIRE_XLWT();
    xls::registerXlsClasses();
    using kb::test::num;
    using kb::test::txt;
    // The number in A6 has to arrive from the real reader as a number. Read as the text "3" it
    // would start a second hazard, and "vom Dach" would not be joined to the first.
    ASSERT_EQ(kb::test::writeXls(sheet("Gefahren"),
                                 {txt(5, 'A', "AB"), txt(5, 'B', "Absturz"), txt(5, 'H', "Sturz"),
                                  num(6, 'A', "3"), txt(6, 'B', "vom Dach")}),
              std::nullopt);
    services->answer(core::kReplyYes);
    shell->send(Symbol("KXFUNC"));
    EXPECT_EQ(column("GEFAHR", "FIRMKAT"), std::vector<std::string>{"AB"});
    EXPECT_EQ(column("GEFAHR", "BESCHRD"), std::vector<std::string>{"Absturz\r\nvom Dach"});
    EXPECT_EQ(column("GEFAHR", "ZUORDNUNGD"), std::vector<std::string>{"Sturz"});
}

}  // namespace
}  // namespace kb::shell
