// The list print and export dialog: moving fields between the two lists, the buttons that
// follow, the comma-separated file byte for byte, the SYLK sheet and the HTML page read back,
// a failing write, the record kept, and a list printed to PDF with a key range and a page
// limit.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "BrowseTestSupport.h"
#include "DataFolder.h"
#include "GuiTestSupport.h"
#include "browse/DataPrinterConfig.h"
#include "browse/ListExport.h"
#include "browse/StdBrowser.h"
#include "data/CatalogueTables.h"
#include "data/DataRegistration.h"
#include "files/DelimitedFileSpec.h"
#include "files/SylkFileSpec.h"
#include "platform/core/Date.h"
#include "platform/grid/GridRegistration.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ModalHook.h"
#include "platform/os/Folders.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeInfo.h"
#include "resources/Resources.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/gui/ModalGuard.h"
#include "support/gui/TextFit.h"
#include "ui/controls/ControlsRegistration.h"

namespace kb::browse {
namespace {

using core::Symbol;
using core::Value;

using test::runPostedEvents;

class ListPrintTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::registerListClasses(); }
    void SetUp() override {
        path = tmp.file("LISTE.DBF");
        ASSERT_TRUE(dbserver::DbServer::create(
            path,
            Value::array({Value::array({"TITEL", "C", 20, 0}), Value::array({"NOTIZ", "M", 10, 0}),
                          Value::array({"DATUM", "D", 8, 0}), Value::array({"BETRAG", "N", 10, 2}),
                          Value::array({"AKTIV", "L", 1, 0})})));
        server = std::make_shared<dbserver::DbServer>(path, false);
        ASSERT_TRUE(server->used());
    }
    void add(const std::string& titel, const std::string& notiz, core::Date datum, double betrag,
             bool aktiv) {
        ASSERT_TRUE(server->append());
        server->fieldPut(Value("TITEL"), Value(titel));
        server->fieldPut(Value("NOTIZ"), Value(notiz));
        server->fieldPut(Value("DATUM"), Value(datum));
        server->fieldPut(Value("BETRAG"), Value(betrag));
        server->fieldPut(Value("AKTIV"), Value(aktiv));
        ASSERT_TRUE(server->commit());
    }
    std::shared_ptr<DataPrinterConfigDialog> dialog(gui::Window* owner = nullptr) {
        auto d = gui::makeWindow<DataPrinterConfigDialog>(owner, server);
        // Shown modeless: the test drives it.
        if (auto* q = qobject_cast<QDialog*>(d->widget()->window())) q->setModal(false);
        return d;
    }
    static std::vector<std::string> names(const std::vector<DataPrinterConfigDialog::Entry>& e) {
        std::vector<std::string> out;
        for (const auto& x : e) out.push_back(x.second);
        return out;
    }
    // A click on entry n of a list (103 available, 108 chosen).
    static void click(DataPrinterConfigDialog& d, int list, int n) {
        d.controlAs<gui::ListBox>(list)->setCurrentItemNo(n);
    }
    static int current(DataPrinterConfigDialog& d, int list) {
        return d.controlAs<gui::ListBox>(list)->currentItemNo();
    }
    // Chooses the fields in that order, each by a click on its entry.
    static void choose(DataPrinterConfigDialog& d, std::initializer_list<const char*> fields) {
        for (const char* f : fields) {
            const auto& a = d.available();
            int n = 0;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].second == f) n = static_cast<int>(i) + 1;
            ASSERT_GT(n, 0) << f;
            if (current(d, 103) == n)
                d.selectButton();
            else
                click(d, 103, n);
        }
    }

    kb::test::TempDir tmp;
    kb::test::ScopedRecordingServices rec;
    std::string path;
    std::shared_ptr<dbserver::DbServer> server;
};

TEST_F(ListPrintTest, SetUpHeadingCaptionAndButtons) {
    auto owner = gui::makeWindow<StdBrowser>(nullptr, server);
    auto d = dialog(owner.get());
    EXPECT_EQ(d->caption(), "Listen-Definition:Liste");
    EXPECT_EQ(d->control(101)->caption(), "Liste");
    EXPECT_EQ(names(d->available()),
              (std::vector<std::string>{"TITEL", "NOTIZ", "DATUM", "BETRAG", "AKTIV"}));
    EXPECT_TRUE(d->chosen().empty());
    EXPECT_TRUE(d->control(105)->isEnabled());
    for (int id : {106, 116, 117, 118, 119, 120, 121}) {
        EXPECT_FALSE(d->control(id)->isEnabled()) << id;
    }
    EXPECT_EQ(d->control(115)->caption(), "5");
    EXPECT_TRUE(d->controlAs<gui::CheckBox>(111)->checked());
    EXPECT_FALSE(d->control(110)->isEnabled());
    EXPECT_FALSE(d->control(113)->isEnabled());
    // A click on "ohne Einschränkung" enables the key edits.
    qobject_cast<QAbstractButton*>(d->control(111)->widget())->click();
    EXPECT_FALSE(d->controlAs<gui::CheckBox>(111)->checked());
    EXPECT_TRUE(d->control(110)->isEnabled());
    EXPECT_TRUE(d->control(113)->isEnabled());
    // The owner's grid does not follow its server while the dialog is open.
    EXPECT_EQ(owner->suspendBrowserNotification(), 2);
    owner->resetBrowserNotification();
    d->cancelButton();
    EXPECT_EQ(d->result(), 2);
    EXPECT_EQ(owner->resetBrowserNotification(), 0);
    EXPECT_EQ(owner->suspendBrowserNotification(), 1);
    owner->resetBrowserNotification();
    owner->close();
}

// "Drucken" of a list outside select mode shows the dialog modally on the list's server.
TEST_F(ListPrintTest, TheListsPrintButtonShowsTheDialog) {
    auto owner = gui::makeWindow<StdBrowser>(nullptr, server);
    int shown = 0;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& m) {
        auto* d = dynamic_cast<DataPrinterConfigDialog*>(m.window);
        EXPECT_NE(d, nullptr);
        if (!d) return 0;
        ++shown;
        EXPECT_EQ(d->owner(), owner.get());
        EXPECT_EQ(d->available().size(), 5u);
        EXPECT_EQ(owner->suspendBrowserNotification(), 2);
        owner->resetBrowserNotification();
        d->send(Symbol("CANCELBUTTON"));
        return d->result();
    });
    owner->selectRecord();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(owner->suspendBrowserNotification(), 1);  // the dialog let the grid follow again
    owner->resetBrowserNotification();
    owner->close();
}

TEST_F(ListPrintTest, MovesKeepTheChosenOrderAndPickTheNextCurrentEntry) {
    struct Case {
        int clicked;  // entry of "Verfügbare Felder" chosen first
        int current;  // the entry current there afterwards
    };
    // The last and the last but one leave entry 1 current; one further up the entry that
    // followed it.
    for (Case c : {Case{5, 1}, Case{4, 1}, Case{2, 2}}) {
        auto d = dialog();
        const std::string field = d->available()[static_cast<size_t>(c.clicked - 1)].second;
        click(*d, 103, c.clicked);
        EXPECT_EQ(names(d->chosen()), std::vector<std::string>{field}) << c.clicked;
        EXPECT_EQ(current(*d, 103), c.current) << c.clicked;
        EXPECT_EQ(current(*d, 108), 1);
        for (int id : {106, 116, 117, 118, 119, 120, 121}) {
            EXPECT_TRUE(d->control(id)->isEnabled()) << id;
        }
        d->cancelButton();
    }
    // DATUM, then TITEL: the columns keep that order; a returned field goes last and, chosen
    // again, comes after the others.
    auto d = dialog();
    click(*d, 103, 3);
    click(*d, 103, 1);
    EXPECT_EQ(names(d->chosen()), (std::vector<std::string>{"DATUM", "TITEL"}));
    EXPECT_EQ(current(*d, 108), 2);
    // A click on "<--" returns TITEL, the current chosen entry.
    qobject_cast<QAbstractButton*>(d->control(106)->widget())->click();
    EXPECT_EQ(names(d->available()),
              (std::vector<std::string>{"NOTIZ", "BETRAG", "AKTIV", "TITEL"}));
    EXPECT_EQ(current(*d, 103), 4);
    EXPECT_EQ(current(*d, 108), 1);
    qobject_cast<QAbstractButton*>(d->control(105)->widget())->click();
    EXPECT_EQ(names(d->chosen()), (std::vector<std::string>{"DATUM", "TITEL"}));
    // Everything chosen: "-->" off; everything returned: the outputs off, "-->" on again.
    while (!d->available().empty()) d->selectButton();
    EXPECT_FALSE(d->control(105)->isEnabled());
    d->controlAs<gui::ListBox>(108)->setCurrentItemNo(1);  // a click returns the field
    EXPECT_TRUE(d->control(105)->isEnabled());
    while (!d->chosen().empty()) d->deselectButton();
    for (int id : {106, 116, 117, 118, 119, 120, 121}) {
        EXPECT_FALSE(d->control(id)->isEnabled()) << id;
    }
    // "-->" with nothing selected only beeps.
    d->controlAs<gui::ListBox>(103)->list()->setCurrentRow(-1);
    const int beeps = rec->beeps;
    d->selectButton();
    EXPECT_EQ(rec->beeps, beeps + 1);
    EXPECT_TRUE(d->chosen().empty());
    d->cancelButton();
}

TEST_F(ListPrintTest, CommaSeparatedFileByteForByteAndTheRecordKept) {
    add("Haus \"Sonne\"", "Zeile \"eins\"\r\nZeile zwei   ", core::Date::fromYmd(2026, 3, 5),
        1234.5, true);
    add("Müller, Dach", "", core::Date(), 7, false);
    add("Zaun", "kurz", core::Date::fromYmd(2025, 12, 31), -0.25, true);
    auto d = dialog();
    choose(*d, {"TITEL", "BETRAG", "DATUM", "NOTIZ", "AKTIV"});
    ASSERT_EQ(d->chosen().size(), 5u);
    server->goTo(2);
    const std::string out = tmp.file("liste.txt");
    EXPECT_TRUE(d->createDelimitedFile(out, false));
    EXPECT_EQ(server->recNo(), 2u);  // the list stands where it stood
    const std::string caps = d->chosen()[0].first + "," + d->chosen()[1].first + "," +
                             d->chosen()[2].first + "," + d->chosen()[3].first + "," +
                             d->chosen()[4].first + "\r\n";
    EXPECT_EQ(kb::test::slurp(out), caps +
                                        "\"Haus 'Sonne'\",\"1234,50\",05/03/2026,\"Zeile "
                                        "'eins'Zeile zwei\",T\r\n"
                                        "\"M\xFCller, Dach\",\"7,00\",  /  /    ,\"\",F\r\n"
                                        "\"Zaun\",\"-0,25\",31/12/2025,\"kurz\",T\r\n");
    ASSERT_FALSE(rec->boxes.empty());
    EXPECT_EQ(rec->boxes.back().caption, "Datei-Export");
    EXPECT_EQ(rec->boxes.back().text, "Die Export-Datei " + out + " wurde erstellt!");

    // A write that fails (a full disk) is reported in place of the success message.
    const size_t boxes = rec->boxes.size();
    server->goBottom();
    server->skip(1);
    EXPECT_FALSE(d->createDelimitedFile("/dev/full", false));
    EXPECT_TRUE(server->eof());
    ASSERT_EQ(rec->boxes.size(), boxes + 1);
    EXPECT_EQ(rec->boxes.back().text, "kann Datei /dev/full nicht erstellen!");
    d->cancelButton();
}

TEST_F(ListPrintTest, AnEmptyTableGivesTheHeaderAlone) {
    const std::string out = tmp.file("leer.txt");
    EXPECT_TRUE(exportDelimited(*server, {{"Titel, lang", "TITEL"}, {"Betrag", "BETRAG"}}, out));
    EXPECT_EQ(kb::test::slurp(out), "Titel, lang,Betrag\r\n");
}

TEST_F(ListPrintTest, SylkAndHtmlReadBack) {
    add("a < b & c", "eins\r\nzwei", core::Date::fromYmd(2026, 1, 2), 3.5, true);
    add("Zweiter", "", core::Date(), 0, false);
    const std::vector<ListColumn> cols = {
        {"Titel", "TITEL"}, {"Notiz", "NOTIZ"}, {"Betrag", "BETRAG"}, {"Aktiv", "AKTIV"}};
    server->goTo(1);
    const std::string slk = tmp.file("liste.slk");
    ASSERT_TRUE(exportSylk(*server, cols, slk));
    files::SylkFileSpec reader;
    auto rows = reader.read(slk);
    ASSERT_TRUE(rows.has_value());
    ASSERT_GE(rows->size(), 3u);
    EXPECT_EQ((*rows)[0][0].toText(), "Titel");
    EXPECT_EQ((*rows)[1][0].toText(), "a < b & c");
    EXPECT_EQ((*rows)[1][2].asNumber(), 3.5);
    EXPECT_EQ((*rows)[2][0].toText(), "Zweiter");
    EXPECT_EQ(server->recNo(), 1u);

    const std::string htm = tmp.file("liste.htm");
    ASSERT_TRUE(exportHtml(*server, cols, htm, "Meine Liste", "Meine Liste  ", "anna"));
    const std::string page = kb::test::slurp(htm);
    EXPECT_NE(page.find("a &lt; b &amp; c"), std::string::npos);
    EXPECT_EQ(page.find("a < b"), std::string::npos);
    EXPECT_NE(page.find("eins<BR>zwei"), std::string::npos);
    EXPECT_NE(page.find("Meine Liste"), std::string::npos);
    EXPECT_NE(page.find("anna"), std::string::npos);
    EXPECT_NE(page.find(">T<"), std::string::npos);
    EXPECT_NE(page.find(">F<"), std::string::npos);
    EXPECT_EQ(htmlValueText(Value("sagt \"ja\"   ")), "sagt 'ja'");
}

// The spreadsheet and the shown page go to new files of the private temporary folder and are
// opened with the desktop's program, the path as one argument.
TEST_F(ListPrintTest, SpreadsheetAndPageOpenedFromThePrivateTemporaryFolder) {
    add("Eins", "", core::Date(), 1, true);
    const std::string bin = tmp.file("bin");
    ASSERT_EQ(::mkdir(bin.c_str(), 0700), 0);
    kb::test::spit(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$KB_TOOL_LOG\"\n");
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    kb::test::ScopedEnv pathEnv("PATH", bin + ":/usr/bin:/bin");
    kb::test::ScopedEnv logEnv("KB_TOOL_LOG", tmp.file("opened.log"));
    auto d = dialog();
    choose(*d, {"TITEL", "BETRAG"});
    d->excelButton();
    d->showHtml();
    const std::string log = kb::test::slurp(tmp.file("opened.log"));
    const auto nl = log.find('\n');
    ASSERT_NE(nl, std::string::npos);
    const std::string slk = log.substr(0, nl);
    const std::string htm = log.substr(nl + 1, log.find('\n', nl + 1) - nl - 1);
    EXPECT_EQ(slk.substr(slk.size() - 4), ".SLK");
    EXPECT_EQ(htm.substr(htm.size() - 4), ".htm");
    EXPECT_EQ(slk.rfind(os::privateTempDirectory(), 0), 0u);
    EXPECT_NE(kb::test::slurp(htm).find("Eins"), std::string::npos);
    d->cancelButton();
}

// "&Export" and "HTML exportieren" write to the file chosen in the save dialog; a cancelled
// dialog writes nothing.
TEST_F(ListPrintTest, ExportsToTheChosenFile) {
    add("Eins", "", core::Date(), 1, true);
    auto d = dialog();
    choose(*d, {"TITEL"});
    std::string chosen;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& m) {
        EXPECT_EQ(m.kind, "SAVEFILE");
        if (chosen.empty()) return static_cast<int>(QDialog::Rejected);
        static_cast<QFileDialog*>(m.dialog)->selectFile(QString::fromStdString(chosen));
        return static_cast<int>(QDialog::Accepted);
    });
    d->exportButton();
    d->exportHtml(false);
    EXPECT_TRUE(rec->boxes.empty());
    chosen = tmp.file("gewaehlt.txt");
    d->exportButton();
    EXPECT_EQ(kb::test::slurp(chosen), "TITEL\r\n\"Eins\"\r\n");
    chosen = tmp.file("gewaehlt.htm");
    d->exportHtml(false);
    EXPECT_NE(kb::test::slurp(chosen).find("Eins"), std::string::npos);
    ASSERT_EQ(rec->boxes.size(), 2u);
    EXPECT_EQ(rec->boxes.back().caption, "HTML-Export");
    EXPECT_EQ(rec->boxes.back().text, "Datei wurde geschrieben!");
    // A name typed without extension gets the one the dialog offered.
    chosen = tmp.file("Firmenliste Überblick");
    d->exportButton();
    EXPECT_EQ(kb::test::slurp(chosen + ".TXT"), "TITEL\r\n\"Eins\"\r\n");
    d->exportHtml(false);
    EXPECT_NE(kb::test::slurp(chosen + ".htm").find("Eins"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(chosen));
    // A page that cannot be written says so.
    rec->boxes.clear();
    chosen = tmp.file("weg/Liste.htm");
    d->exportHtml(false);
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "kann Datei " + chosen + " nicht erstellen!");
    d->cancelButton();
}

// A list of the catalogue printed through a test print handler to PDF and read back.
TEST_F(ListPrintTest, PrintedWithAKeyRangeAndAPageLimit) {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    data::test::DataFolder folder{{"ARTTAET"}};
    auto table = std::make_shared<data::ArtTaet>();
    ASSERT_TRUE(table->used());
    for (int i = 1; i <= 150; ++i) {
        ASSERT_TRUE(table->append());
        table->fieldPut(Value("ARTTAET"), Value("T" + std::to_string(i)));
        char name[32];  // room for any int, as the compiler counts it
        std::snprintf(name, sizeof name, "Posten %03d", i);
        table->fieldPut(Value("BESCHRD"), Value(std::string(name)));
        ASSERT_TRUE(table->commit());
    }
    table->setOrder(Value("BESCHRD"));
    table->goTop();
    table->skip(7);
    const uint32_t stood = table->recNo();
    std::vector<std::string> pdfs;
    print::setVpePrintHandler([&](std::shared_ptr<print::VpeDoc> doc, bool show) {
        EXPECT_TRUE(show);
        pdfs.push_back(tmp.file("liste" + std::to_string(pdfs.size()) + ".pdf"));
        return doc->writePdf(pdfs.back());
    });
    auto text = [&](const std::string& pdf) {
        QProcess run;
        run.start(pdftotext, {"-raw", QString::fromStdString(pdf), "-"});
        EXPECT_TRUE(run.waitForFinished(30000));
        return run.readAllStandardOutput().toStdString();
    };
    server = table;
    auto d = dialog();
    choose(*d, {"BESCHRD", "ARTTAET"});
    // One page at most: the first records only.
    d->control(115)->setCaption("1");
    d->printButton(false);
    ASSERT_EQ(pdfs.size(), 1u);
    std::string t = text(pdfs[0]);
    EXPECT_NE(t.find("Posten 001"), std::string::npos);
    EXPECT_EQ(t.find("Posten 150"), std::string::npos);
    EXPECT_EQ(std::count(t.begin(), t.end(), '\f'), 1);
    // A key range, no page limit, landscape.
    d->controlAs<gui::CheckBox>(111)->setChecked(false);
    d->checkAlleWerte();
    d->control(110)->setCaption("POSTEN 010");
    d->control(113)->setCaption("POSTEN 012");
    d->control(115)->setCaption("0");
    d->printButtonQuer();
    ASSERT_EQ(pdfs.size(), 2u);
    t = text(pdfs[1]);
    for (const char* in : {"Posten 010", "Posten 011", "Posten 012"}) {
        EXPECT_NE(t.find(in), std::string::npos) << in;
    }
    for (const char* out : {"Posten 009", "Posten 013"}) {
        EXPECT_EQ(t.find(out), std::string::npos) << out;
    }
    EXPECT_EQ(table->recNo(), stood);
    print::setVpePrintHandler({});
    d->cancelButton();
}

TEST_F(ListPrintTest, Screenshot) {
    add("Eins", "", core::Date(), 1, true);
    auto d = dialog();
    choose(*d, {"DATUM", "TITEL"});
    d->widget()->window()->show();
    runPostedEvents();
    EXPECT_FALSE(gui::test::saveScreenshot(d->widget(), "browse-list-print-dialog").empty());
    d->cancelButton();
}

// The dialog with the shipped Italian table: a picture to look at for German texts left, and
// no text cut off.
TEST_F(ListPrintTest, ScreenshotInItalian) {
    const kb::test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    add("Eins", "", core::Date(), 1, true);
    auto d = dialog();
    choose(*d, {"DATUM", "TITEL"});
    d->widget()->window()->show();
    runPostedEvents();
    EXPECT_FALSE(
        gui::test::saveScreenshot(d->widget(), "italian_printing_list_print_config").empty());
    EXPECT_TRUE(kb::test::showsItsTextsWhole(d->widget()));
    d->cancelButton();
}

}  // namespace
}  // namespace kb::browse
