// Layout files: written and parsed back, saved twice alike, the loads of the edge cases, files
// that are damaged, unreadable or no layout, a failing save keeping the old file, the folder
// per table; the column properties with their derived defaults.
#include <QDialog>
#include <QFileDialog>

#include <sys/stat.h>

#include "SelectionTestSupport.h"
#include "platform/core/Globals.h"
#include "platform/gui/ModalHook.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/FileOps.h"
#include "support/RecordingServices.h"
#include "support/gui/ModalGuard.h"

namespace kb::selection::test {
namespace {

using core::Date;
using core::Symbol;
using core::Value;

// Fixture with three criteria on the model in the fixed order NAME, DATUM, AKTIV; the tests reach
// them as aKriterien[0] to [2], so a new one belongs at the end.
class LayoutTest : public SelectionTest {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        s = model();
        s->addKriterium(Symbol("NAME"));
        s->addKriterium(Symbol("DATUM"));
        s->addKriterium(Symbol("AKTIV"));
    }
    // A layout of this table with the "Common" lines given and the sections after them.
    std::string layout(const std::string& common, const std::string& rest = {}) {
        // The file name is the same on each call, so a layout has to be loaded before the next one
        // is made.
        return dataDir.put("l.xpd", "[Common]\r\nServer=KUNDE\r\n" + common + "\r\n" + rest);
    }
    kb::test::ScopedRecordingServices rec;
    DataSelectionPtr s;
};

TEST_F(LayoutTest, WrittenParsedBackAndSavedTwiceAlike) {
    s->cCaption = "Kunden in Bozen";
    s->cOrder = "NAME";
    s->lLandscape = true;
    // The pairs are caption and field name. Only the name goes into the file, as Field1=FNAME.
    s->aSelected = {{"Firmenname", "FNAME"}, {"NAME", "NAME"}};
    s->aSummen = std::vector<std::string>{"BETRAG"};
    s->aKriterien[0]->lAktiv = true;
    s->aKriterien[0]->setVon(Value("B"));
    s->aKriterien[1]->setVon(Value(Date::fromYmd(2012, 3, 1)));
    s->setSpaltenBreite(Value("NAME"), Value(-40));
    s->setSpaltenAusrichtung(Value("NAME"), Value("Z"));
    s->setSpaltenTitel(Value("NAME"), Value("Kunde"));
    const std::string file = dataDir.file("a.XPD");
    ASSERT_TRUE(s->save(Value(file)));
    EXPECT_EQ(s->cFileName, file);
    EXPECT_EQ(s->pureFileName(), "a.XPD");
    const std::string bytes = kb::test::slurp(file);
    // Compared byte by byte, line ends included. A criterion line holds the field, the active
    // flag, the lower and the upper bound, each value led by its type letter: "B" becomes CB and
    // an empty text just C, 1 March 2012 becomes D20120301 and an empty date D with eight blanks,
    // and an unset logical is LNO.
    EXPECT_EQ(bytes,
              "[Common]\r\nCaption=Kunden in Bozen\r\nServer=KUNDE\r\nFontName=Arial\r\n"
              "FontSize=9\r\nOrder=NAME\r\nLandscape=1\r\nCount=0\r\n\r\n"
              "[Fields]\r\nField1=FNAME\r\nField2=NAME\r\n\r\n"
              "[Conditions]\r\nNAME=NAME^LYES^CB^C\r\nDATUM=DATUM^LNO^D20120301^D        \r\n"
              "AKTIV=AKTIV^LNO^LNO^LNO\r\n\r\n"
              "[Totals]\r\nField1=BETRAG\r\n\r\n[ColumnWidth]\r\nNAME=-40\r\n\r\n"
              "[ColumnOrientation]\r\nNAME=Z\r\n\r\n[ColumnHeader]\r\nNAME=Kunde\r\n");
    // A second save over the existing file has to replace it, neither appending to it nor
    // reordering sections.
    ASSERT_TRUE(s->save(Value(file)));
    EXPECT_EQ(kb::test::slurp(file), bytes);

    // This model has no AKTIV criterion although the file has a line for it; load has to pass over
    // that line and still succeed.
    auto t = model();
    t->addKriterium(Symbol("NAME"));
    t->addKriterium(Symbol("DATUM"));
    ASSERT_TRUE(t->load(Value(file)));
    EXPECT_EQ(t->cCaption, "Kunden in Bozen");
    EXPECT_EQ(t->cOrder, "NAME");
    EXPECT_TRUE(t->lLandscape);
    EXPECT_FALSE(t->lAnzahl);
    // The file holds no captions for the selected fields, so this equality needs load to find
    // "Firmenname" again from the name FNAME.
    EXPECT_EQ(t->aSelected, s->aSelected);
    EXPECT_EQ(t->aSummen, s->aSummen);
    EXPECT_TRUE(t->aKriterien[0]->lAktiv);
    EXPECT_EQ(t->aKriterien[0]->uVon.asString(), "B");
    EXPECT_EQ(t->aKriterien[1]->uVon.asDate(), Date::fromYmd(2012, 3, 1));
    EXPECT_EQ(t->getSpaltenBreite("NAME"), -40);
    EXPECT_EQ(t->getSpaltenAusrichtung("NAME"), "Z");
    EXPECT_EQ(t->getSpaltenTitel("NAME"), "Kunde");
    EXPECT_TRUE(rec->boxes.empty());
}

TEST_F(LayoutTest, LoadsOfTheEdgeCases) {
    // A title and an active criterion are set beforehand, because load treats what the file leaves
    // out in two ways: the titles are emptied, the criterion is kept.
    s->aTitel = {{"NAME", "alt"}};
    s->aKriterien[2]->lAktiv = true;
    // The file order of the lines decides the columns; a field the table lacks is skipped.
    ASSERT_TRUE(s->load(Value(layout("FontSize=0\r\nLandscape=0",
                                     "[Fields]\r\nField9=ORT\r\nField1=WEG\r\nField2=NAME\r\n"
                                     "[Conditions]\r\nname=NAME^LYES^CA^CB\r\nWEG=WEG^LYES\r\n"
                                     "[ColumnWidth]\r\nORT=12abc\r\nNAME=x\r\n"))));
    std::vector<std::string> names;
    for (const FieldEntry& f : s->aSelected) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ORT", "NAME"}));
    EXPECT_EQ(s->cFontName, "Arial");
    EXPECT_EQ(s->nFontSize, 9);  // not above 0 counts as missing
    EXPECT_FALSE(s->lLandscape);
    // The line's key is "name" in lower case and still reaches the criterion NAME; its last part
    // CB is the upper bound.
    EXPECT_EQ(s->aKriterien[0]->uBis.asString(), "B");
    EXPECT_TRUE(s->aKriterien[2]->lAktiv);  // no line: the criterion stays as it was
    EXPECT_TRUE(s->aTitel.empty());         // no ColumnHeader: the titles go
    // A width is read from its leading digits: "12abc" gives 12 and "x" gives 0. That 0 is a
    // stored width and hides the default, which would be 20 for NAME.
    EXPECT_EQ(s->getSpaltenBreite("ORT"), 12);
    EXPECT_EQ(s->getSpaltenBreite("NAME"), 0);
    // A missing Totals section gives a list that is set but empty, not an unset one.
    EXPECT_TRUE(s->aSummen && s->aSummen->empty());

    // The counterpart with usable values; Count=7 shows that the flag is not tied to the digit 1.
    ASSERT_TRUE(
        s->load(Value(layout("FontSize=12\r\nFontName=Courier\r\nLandscape=1\r\nCount=7"))));
    EXPECT_EQ(s->nFontSize, 12);
    EXPECT_EQ(s->cFontName, "Courier");
    EXPECT_TRUE(s->lLandscape && s->lAnzahl);
}

// Each file is refused on a ground of its own, but the outcome has to be the same: one message,
// the file name kept, and caption, columns and criteria as before.
TEST_F(LayoutTest, FilesThatAreNoLayoutOfThisTableChangeNothing) {
    s->aSelected = {{"NAME", "NAME"}};
    s->cCaption = "bleibt";
    s->aKriterien[0]->setVon(Value("X"));
    // Well formed throughout, with sections that would change the caption, the columns and the
    // first criterion; only the Server line tells that it belongs to another table.
    const std::string other = dataDir.put("other.XPD",
                                          "[Common]\r\nServer=PERSONEN\r\n"
                                          "Caption=fremd\r\n[Fields]\r\nField1=ORT\r\n"
                                          "[Conditions]\r\nNAME=NAME^LYES^CZ^CZ\r\n");
    // The length is given because the literal begins with a zero byte and would otherwise become
    // an empty string; the 8 bytes take in the literal's own terminator.
    const std::string damaged = dataDir.put("kaputt.XPD", std::string("\0\x01\xff[Com", 8));
    const std::string foreign = dataDir.put("brief.txt", "Sehr geehrte Damen und Herren,\n");
    // The content would be accepted, so only the missing read permission can make this load fail.
    const std::string unreadable = dataDir.put("zu.XPD", "[Common]\r\nServer=KUNDE\r\n");
    ::chmod(unreadable.c_str(), 0);
    std::vector<std::string> files{other, damaged, foreign, dataDir.file("fehlt.XPD")};
    if (::geteuid() != 0) files.push_back(unreadable);  // root reads every file
    for (const std::string& f : files) {
        // Emptied for each file, so that the size of 1 below counts the messages of this load
        // alone.
        rec->boxes.clear();
        EXPECT_FALSE(s->load(Value(f))) << f;
        EXPECT_EQ(s->cFileName, f);  // remembered, though refused
        ASSERT_EQ(rec->boxes.size(), 1u) << f;
        EXPECT_EQ(rec->boxes[0].text, "Ungültige Tabelle - Datei kann nicht geladen werden!");
        EXPECT_EQ(s->cCaption, "bleibt");
        EXPECT_EQ(s->aSelected.size(), 1u);
        EXPECT_EQ(s->aKriterien[0]->uVon.asString(), "X");
    }
    ::chmod(unreadable.c_str(), 0644);
}

TEST_F(LayoutTest, AFailingSaveKeepsTheOldLayout) {
    const std::string file = dataDir.file("alt.XPD");
    s->cCaption = "alt";
    ASSERT_TRUE(s->save(Value(file)));
    const std::string before = kb::test::slurp(file);
    s->cCaption = "neu";
    {
        // The first write fails as on a full disk. The block ends the fault before the file is
        // read again and the next save runs, and fired() proves that the save really came as far
        // as writing.
        os::fault::FailNth fail(os::fault::Call::Write, 1, ENOSPC);
        EXPECT_FALSE(s->save(Value(file)));
        EXPECT_TRUE(fail.fired());
    }
    EXPECT_EQ(kb::test::slurp(file), before);
    // Exactly one message: the successful save before it raised none.
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "kann Datei " + file + " nicht erstellen!");
    // The folder "kein" does not exist, and save reports failure instead of creating it.
    EXPECT_FALSE(s->save(Value(dataDir.file("kein/Ordner.XPD"))));
}

TEST_F(LayoutTest, TheFolderPerTableIsFoundInAnyCaseAndNamedByTheTable) {
    core::setGlobal(Symbol("DBFPATH"), Value(dataDir.folder()));
    EXPECT_EQ(s->getSavePath(), dataDir.folder() + "KUNDE/");
    ::rmdir(dataDir.file("KUNDE").c_str());
    // Now only the spelling "Kunde" is on the disk, and the path has to take it over instead of
    // naming KUNDE.
    ASSERT_EQ(::mkdir(dataDir.file("Kunde").c_str(), 0755), 0);
    EXPECT_EQ(s->getSavePath(), dataDir.folder() + "Kunde/");
    // A layout copied from another system with a lower-case extension.
    ASSERT_TRUE(s->save(Value(dataDir.file("Kunde/liste.xpd"))));
    // Saved as liste.xpd and asked for as LISTE.xpd: the file name is matched without regard to
    // case too, even where the file system tells the two apart.
    EXPECT_TRUE(s->load(Value(dataDir.file("Kunde/LISTE.xpd"))));
    // A table name that would lead out of the DBFPATH folder gives an empty path.
    s->symServer = Symbol("../ETC");
    EXPECT_EQ(s->getSavePath(), "");
    // The global outlives the fixture, so it is set back to Nil for the tests that follow.
    core::setGlobal(Symbol("DBFPATH"), Value());
}

TEST_F(LayoutTest, ColumnPropertiesAndTheirDefaults) {
    server->fieldSpec(Value("BETRAG"))->setPicture("999,999.99");
    // The function part "@!" does not count towards the width: the eight X make 8, while the ten
    // characters of BETRAG's picture make 10.
    server->fieldSpec(Value("ORT"))->setPicture("@! XXXXXXXX");
    struct Case {
        const char* field;
        int width;
        const char* align;
    };
    // No property is set yet, so all of these are derived: NAME takes its field length, BETRAG and
    // ORT their pictures, date, logical and memo fields a width by type. The computed FNAME and
    // the unknown WEG both fall back to 20 and left.
    const Case cases[] = {
        {"NAME", 20, "L"}, {"BETRAG", 10, "R"}, {"ORT", 8, "L"},    {"DATUM", 12, "L"},
        {"AKTIV", 3, "Z"}, {"NOTIZ", 40, "L"},  {"FNAME", 20, "L"}, {"WEG", 20, "L"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s->getSpaltenBreite(c.field), c.width) << c.field;
        EXPECT_EQ(s->getSpaltenAusrichtung(c.field), c.align) << c.field;
    }
    EXPECT_EQ(s->getPicture(Symbol("FNAME")), "@!");
    EXPECT_EQ(s->getPicture(Symbol("NAME")), "");
    EXPECT_EQ(s->getSpaltenTitel("FNAME"), "Firmenname");

    // The setters return the place of the entry in their list, counted from 1, and 0 when the
    // value is refused. Setting NAME again after ORT gives 1, not 2, since the entry is replaced
    // where it stands.
    EXPECT_EQ(s->setSpaltenTitel(Value("NAME"), Value("Kunde")), 1u);
    EXPECT_EQ(s->setSpaltenTitel(Value("NAME"), Value("")), 0u);
    EXPECT_EQ(s->getSpaltenTitel("NAME"), "Kunde");
    EXPECT_EQ(s->setSpaltenTitel(Value("ORT"), Value("Ort")), 2u);
    EXPECT_EQ(s->setSpaltenTitel(Value("NAME"), Value("Name")), 1u);
    // A width has to be a number; the text "12" is refused.
    EXPECT_EQ(s->setSpaltenBreite(Value("NAME"), Value("12")), 0u);
    EXPECT_EQ(s->setSpaltenBreite(Value("NAME"), Value(12)), 1u);
    EXPECT_EQ(s->getSpaltenBreite("NAME"), 12);
    // The entry for "name" is stored, yet NAME keeps its default "L".
    EXPECT_EQ(s->setSpaltenAusrichtung(Value("name"), Value("R")), 1u);  // names exact
    EXPECT_EQ(s->getSpaltenAusrichtung("NAME"), "L");
    EXPECT_EQ(s->pureFileName(), "");
    // Without a folder in front, the name counts as none; compare "a.XPD" above, which was cut
    // from a full path.
    s->cFileName = "ohne-ordner.XPD";
    EXPECT_EQ(s->pureFileName(), "");
}

TEST_F(LayoutTest, WithoutAFileNameTheDialogsAskInTheLayoutFolder) {
    core::setGlobal(Symbol("DBFPATH"), Value(dataDir.folder()));
    std::vector<std::string> proposed, folders;
    // Steers the hook below: empty cancels the dialog, otherwise it is the file to pick.
    std::string chosen;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& m) {
        auto* d = static_cast<QFileDialog*>(m.dialog);
        // Noted before selectFile runs, or the hook would record its own choice instead of the
        // proposal.
        proposed.push_back(m.kind + " " +
                           (d->selectedFiles().isEmpty()
                                ? std::string()
                                : QFileInfo(d->selectedFiles().first()).fileName().toStdString()));
        folders.push_back(d->directory().absolutePath().toStdString());
        if (chosen.empty()) return static_cast<int>(QDialog::Rejected);
        d->selectFile(QString::fromStdString(chosen));
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_FALSE(s->save());  // cancelled: nothing written
    // The folder is remembered even though the dialog was cancelled; the file name is not.
    EXPECT_EQ(s->cPathName, dataDir.folder() + "KUNDE");
    EXPECT_EQ(s->cFileName, "");
    s->cCaption = "Liste";
    EXPECT_FALSE(s->save());
    chosen = dataDir.file("KUNDE/gewaehlt.XPD");
    EXPECT_TRUE(s->save());
    EXPECT_EQ(s->cFileName, chosen);
    EXPECT_TRUE(os::fileExists(chosen));
    // From here the dialogs are cancelled again. Save asks although a file name is known by now,
    // and proposes that name ahead of the caption.
    chosen.clear();
    EXPECT_FALSE(s->save());
    EXPECT_FALSE(s->load());
    // One entry for each dialog: no caption gives the pattern, the caption "Liste" gives Liste.XPD
    // twice, the chosen file then takes its place, and load proposes the pattern only.
    EXPECT_EQ(proposed, (std::vector<std::string>{"SAVEFILE *.XPD", "SAVEFILE Liste.XPD",
                                                  "SAVEFILE Liste.XPD", "SAVEFILE gewaehlt.XPD",
                                                  "OPENFILE *.XPD"}));
    EXPECT_EQ(folders.front(), dataDir.folder() + "KUNDE");
    core::setGlobal(Symbol("DBFPATH"), Value());
}

}  // namespace
}  // namespace kb::selection::test
