// The exports of a selection: delimited files byte for byte (memo line breaks, quotes, empty
// text, decimals, the empty date, a separator in a caption, tabs, no record, failures) and the
// SYLK sheet read back (fonts, formats, totals, the question after 8000 rows, one open).
#include "SelectionTestSupport.h"
#include "files/SylkFileSpec.h"
#include "platform/os/Process.h"
#include "support/RecordingServices.h"

namespace kb::selection::test {
namespace {

using core::Date;
using core::Symbol;
using core::Value;

// Two records and six selected columns feed the file tests here. ORT holds Bozen in the first
// record but is not selected, so it must not turn up in a file. The recorded opener keeps a
// finished sheet from starting a real program.
class ExportTest : public SelectionTest {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        // The memo mixes a CR LF pair, a lone LF and a lone CR because the two exports treat them
        // differently: the delimited file drops the pair and keeps the lone ones, while the sheet
        // turns the inner breaks into blanks and ends at the d.
        add({"Say \"hi\"  ", "Bozen", 1234.5, Date::fromYmd(2026, 12, 27), true,
             "eins\r\nzwei\nd\r", ""});
        // The counterpart with nothing in it: empty text, a negative amount, the empty date and
        // false. The ü shows the target encoding, as it must arrive as the single byte FC.
        add({"", "", -3, Date(), false, "", "Müller"});
        s = model();
        s->aSelected = {{"Name, lang", "NAME"}, {"Betrag", "BETRAG"}, {"Datum", "DATUM"},
                        {"Notiz", "NOTIZ"},     {"Aktiv", "AKTIV"},   {"Stichwort", "STICHW"}};
        os::setDesktopOpener([this](const std::string& program,
                                    const std::vector<std::string>& args, const std::string&) {
            // The last argument is taken to be the file. The empty check is needed because back()
            // on an empty vector is undefined.
            opened.push_back(program + " " + (args.empty() ? std::string() : args.back()));
            return true;
        });
    }
    void TearDown() override {
        // The opener captures this fixture, so it has to go before the fixture is destroyed.
        os::setDesktopOpener({});
        SelectionTest::TearDown();
    }
    kb::test::ScopedRecordingServices rec;
    DataSelectionPtr s;
    std::vector<std::string> opened;
};

TEST_F(ExportTest, DelimitedFilesByteForByte) {
    const std::string comma = dataDir.file("a.txt"), tab = dataDir.file("b.txt");
    ASSERT_TRUE(s->createDelimitedFile(comma, false));
    // Captions are written without quotes, text and memos with them. Inner double quotes become
    // single ones and trailing blanks go, so the 10 characters of the first name end as 8 between
    // the quotes.
    EXPECT_EQ(kb::test::slurp(comma),
              "Name, lang,Betrag,Datum,Notiz,Aktiv,Stichwort\r\n"
              "\"Say 'hi'\",1234.50,27/12/2026,\"einszwei\nd\r\",T,\"\"\r\n"
              "\"\",-3.00,  /  /    ,\"\",F,\"M\xFCller\"\r\n");
    ASSERT_TRUE(s->createDelimitedFile(tab, true));
    EXPECT_EQ(kb::test::slurp(tab),
              "Name, lang\tBetrag\tDatum\tNotiz\tAktiv\tStichwort\r\n"
              "\"Say 'hi'\"\t1234.50\t27/12/2026\t\"einszwei\nd\r\"\tT\t\"\"\r\n"
              "\"\"\t-3.00\t  /  /    \t\"\"\tF\t\"M\xFCller\"\r\n");

    // No name reaches the lower bound ZZZ, so the file shrinks to its caption line. The run still
    // succeeds and shows no box.
    s->addKriterium(Symbol("NAME"));
    s->aKriterien[0]->lAktiv = true;
    s->aKriterien[0]->setVon(Value("ZZZ"));
    ASSERT_TRUE(s->createDelimitedFile(comma, false));
    EXPECT_EQ(kb::test::slurp(comma), "Name, lang,Betrag,Datum,Notiz,Aktiv,Stichwort\r\n");
    EXPECT_TRUE(rec->boxes.empty());
    EXPECT_TRUE(s->aKriterien[0]->uBis.isString());  // the run left the bounds alone
}

TEST_F(ExportTest, AFailedWriteOrCreateSaysSoAndAnswersFalse) {
    // The two paths fail at different moments: /dev/full can be opened but refuses the data, while
    // the other lies in a folder that does not exist. Both must end in the same message.
    for (const std::string& f : {std::string("/dev/full"), dataDir.file("kein/Ordner.txt")}) {
        rec->boxes.clear();
        EXPECT_FALSE(s->createDelimitedFile(f, false)) << f;
        ASSERT_EQ(rec->boxes.size(), 1u) << f;
        EXPECT_EQ(rec->boxes[0].text, "kann Datei " + f + " nicht erstellen!");
    }
}

TEST_F(ExportTest, SylkSheetReadBackWithFontsFormatsAndRealTotals) {
    // A lone LF in the name and a lone CR in the memo must each become one blank in the sheet.
    add({"Zeile\nmit LF", "", 10, Date::fromYmd(2026, 1, 2), true, "a\rb", ""});
    // WEG is not among the selected columns. Only BETRAG gets a total.
    s->aSummen = std::vector<std::string>{"BETRAG", "WEG"};
    const std::string file = dataDir.file("liste.slk");
    ASSERT_TRUE(s->createSylkFile(file));
    EXPECT_EQ(opened, std::vector<std::string>{"xdg-open " + file});

    files::SylkFileSpec reader;
    const auto rows = reader.read(file);
    ASSERT_TRUE(rows.has_value());
    // The caption row, three records and the totals row.
    ASSERT_EQ(rows->size(), 5u);
    EXPECT_EQ((*rows)[0][0].toText(), "Name, lang");
    EXPECT_EQ((*rows)[1][0].toText(), "Say 'hi'");
    EXPECT_EQ((*rows)[1][1].asNumber(), 1234.5);
    EXPECT_EQ((*rows)[1][3].toText(), "eins zwei d");
    EXPECT_EQ((*rows)[3][0].toText(), "Zeile mit LF");
    EXPECT_EQ((*rows)[3][3].toText(), "a b");
    // 1234.5 - 3 + 10 = 1241.5.
    EXPECT_EQ((*rows)[4][1].asNumber(), 1241.5);  // the real sum, not a placeholder
    EXPECT_TRUE((*rows)[4][0].isNil());

    const std::string text = kb::test::slurp(file);
    // Fonts and formats are looked up in the raw bytes, since the rows read back are only checked
    // for values. The formula counts from the totals row: R[-3] to R[-1] are exactly the three
    // records above it.
    for (const char* part :
         {"P;Pdd/mm/yyyy\r\nP;P#,##0.00\r\n", "P;F;N Arial 10;S\r\n", "P;F;N Arial 10;SD\r\n",
          "P;F;N Arial 10;SI\r\n", "K1241.5;ESUM(R[-3]C:R[-1]C)\r\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(text.find("P;F;N Arial 10;SDI"), std::string::npos);

    // No record row: no totals cell, whose formula would refer to itself.
    s->addKriterium(Symbol("NAME"));
    s->aKriterien[0]->lAktiv = true;
    s->aKriterien[0]->setVon(Value("ZZZ"));
    ASSERT_TRUE(s->createSylkFile(file));
    EXPECT_EQ(kb::test::slurp(file).find("ESUM"), std::string::npos);
    // The sheet without records is opened too, which makes two. The failed one below must leave
    // the count there.
    EXPECT_EQ(opened.size(), 2u);
    rec->boxes.clear();
    EXPECT_FALSE(s->createSylkFile(dataDir.file("kein/Ordner.slk")));
    EXPECT_EQ(opened.size(), 2u);
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text,
              "kann Datei " + dataDir.file("kein/Ordner.slk") + " nicht erstellen!");
}

TEST_F(ExportTest, TheQuestionComesOnceAfter8000RowsAndNoStillWrites) {
    const std::string path = dataDir.file("VIEL.DBF");
    ASSERT_TRUE(dbserver::DbServer::create(path, Value::array({Value::array({"N", "N", 6, 0})})));
    auto viel = std::make_shared<dbserver::DbServer>(path, false);
    for (int i = 1; i <= 8000; ++i) {
        EXPECT_TRUE(viel->append());
        viel->fieldPut(Value("N"), Value(i));
    }
    EXPECT_TRUE(viel->commit());
    DataSelection big(nullptr, viel);
    big.aSelected = {{"N", "N"}};
    const std::string file = dataDir.file("viel.slk");
    ASSERT_TRUE(big.createSylkFile(file));  // exactly 8000: no question
    EXPECT_TRUE(rec->boxes.empty());
    // 80 calls for 8000 records, one for every 100.
    EXPECT_EQ(rec->processEventsCalls, 80);

    // Two records past the limit are needed to tell the answers apart: No stops after record 8001,
    // Yes goes on to 8002.
    EXPECT_TRUE(viel->append());
    viel->fieldPut(Value("N"), Value(8001));
    EXPECT_TRUE(viel->append());
    viel->fieldPut(Value("N"), Value(8002));
    EXPECT_TRUE(viel->commit());
    rec->answer(core::kReplyNo);
    ASSERT_TRUE(big.createSylkFile(file));
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].caption, "Erstellen der Sylk-Datei");
    EXPECT_EQ(rec->boxes[0].text, "Mehr als 8000 Sätze wurden selektiert - trotzdem weitermachen?");
    EXPECT_EQ(rec->boxes[0].defaultButton, 2);
    files::SylkFileSpec reader;
    EXPECT_EQ(reader.read(file)->size(), 8002u);  // the header and 8001 records

    rec->answer(core::kReplyYes);
    ASSERT_TRUE(big.createSylkFile(file));
    // The boxes were not cleared, so this is one question for each of the two runs. Record 8002
    // did not ask again.
    EXPECT_EQ(rec->boxes.size(), 2u);
    EXPECT_EQ(reader.read(file)->size(), 8003u);
}

}  // namespace
}  // namespace kb::selection::test
