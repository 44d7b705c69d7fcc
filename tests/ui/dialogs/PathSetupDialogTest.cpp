/*
 * Checks the dialog in which the user sets the dictionary and the data folder stored in an INI
 * file. Folders prepares temporary directories that pass the checks, plus an INI that points to
 * them, and each test then removes or changes just what it needs. OK runs the checks first, then
 * writes both paths and asks for a restart; a refusal leaves the dialog open and the INI as it
 * was. Message boxes go to the recording services, which must be installed before recorder() is
 * used, and their answers are set in advance. In these tests str() is a path without a closing
 * separator and folder() the same path with one.
 */
#include <QFileDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include "DialogsTestSupport.h"
#include "files/IniFileSpec.h"
#include "platform/gui/Controls.h"
#include "platform/os/Folders.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui/controls/LookupControl.h"
#include "ui/dialogs/PathSetupDialog.h"

namespace kb::ui::test {
namespace {

using core::Value;
using kb::test::RecordingServices;
using kb::test::TempDir;

// An owner that has the main window's table check.
class CheckOwner : public gui::DialogWindow {
    // Together with the registration below the class, this makes checkDbf() callable by name,
    // which is how the dialog reaches it through its owner.
    KB_OBJECT(CheckOwner)
  public:
    CheckOwner()
        : gui::DialogWindow(nullptr, *gui::DialogTemplate::parse("DIALOG OWNER 0 0 200 100\n"),
                            false) {}
    // Counts the calls, so a test can tell both that the tables were to be created and that this
    // was asked for only once.
    int checks = 0;
    bool checkDbf() {
        ++checks;
        return true;
    }
};
KB_DEFINE_CLASS(CheckOwner, gui::DialogWindow, KB_METHOD(CheckOwner, checkDbf))

const std::vector<std::string> kPlanTables = {"POS.DBF", "POSALLG.DBF", "POSARB.DBF", "POSPERS.DBF",
                                              "POSSUB.DBF"};

// A pair of folders that passes both checks. The INI is kept inside the dictionary folder and
// disappears with it.
struct Folders {
    TempDir dict, data;
    std::shared_ptr<files::IniFileSpec> ini;
    Folders() {
        // The names are written in mixed case on purpose: the dictionary check has to find them
        // whatever their case.
        for (const char* f : {"TABLES.DBF", "tables.cdx", "IndexT.dbf", "INDEXT.CDX"})
            dict.put(f, "x");
        for (const std::string& f : kPlanTables) data.put(f, "x");
        ini = std::make_shared<files::IniFileSpec>(dict.file("user.ini"));
        // Stored without the closing separator. A later value with a separator therefore proves
        // that the dialog has written the INI.
        ini->writeString("Directory", "Dictionary", dict.str());
        ini->writeString("Directory", "Database", data.str());
    }
};

// Without a third argument the data check asks for all five plan tables. Passing nullopt or an
// empty list relaxes it to any DBF file.
std::shared_ptr<PathSetupDialog> setup(
    gui::Window* owner, const Folders& f,
    std::optional<std::vector<std::string>> files = kPlanTables) {
    registerDialogTestClasses();
    return gui::makeWindow<PathSetupDialog>(owner, f.ini, std::move(files));
}

void click(gui::Control* c) {
    static_cast<gui::PushButton*>(c)->button()->click();
}

// Valid only while a ScopedRecordingServices exists in the calling test, as the cast does not
// check what is installed.
RecordingServices& recorder() {
    return static_cast<RecordingServices&>(core::services());
}

TEST(PathSetupDialog, ShowsTheFoldersAsStoredWithTheExplanations) {
    kb::test::ScopedRecordingServices services;
    Folders f;
    auto d = setup(nullptr, f);
    EXPECT_EQ(d->caption(), "Programm-Pfade einstellen");
    EXPECT_EQ(d->dictionaryControl()->textValue(), f.dict.str()) << "as it stands in the INI";
    EXPECT_EQ(d->dataControl()->textValue(), f.data.str());
    EXPECT_EQ(d->dictionaryDescControl()->caption(),
              "Das Dictionary besteht aus den Dateien TABLES.DBF, TABLES.CDX, INDEXT.DBF und "
              "INDEXT.CDX. Es liegt normalerweise im selben Verzeichnis wie das Programm.");
    EXPECT_EQ(d->standardControl()->caption(), "&Standard");
    EXPECT_EQ(d->okControl()->caption(), "&OK");
    EXPECT_EQ(d->cancelControl()->caption(), "A&bbrechen");

    // Without INI values: the program folder and its "DBF/".
    TempDir empty;
    // The file does not exist, so both lookups come back empty and the dialog falls back to the
    // program's folder.
    auto ini = std::make_shared<files::IniFileSpec>(empty.file("none.ini"));
    d = gui::makeWindow<PathSetupDialog>(nullptr, ini);
    EXPECT_EQ(d->dictionaryControl()->textValue(), os::programPath());
    EXPECT_EQ(d->dataControl()->textValue(), os::programPath() + "DBF/");
    runDialog(*d, [&] {
        gui::test::saveScreenshot(d->widget(), "dialogs_pathsetup");
        click(d->cancelControl());
    });
    EXPECT_EQ(d->result(), 2);
    EXPECT_EQ(ini->getString("Directory", "Dictionary"), "") << "Abbrechen writes nothing";
}

// Each check is called directly, without running the dialog, so that its return value and its
// message can be compared one by one.
TEST(PathSetupDialog, TheChecksAndTheirMessages) {
    kb::test::ScopedRecordingServices services;
    Folders f;
    auto d = setup(nullptr, f);
    struct Case {
        std::string what;
        std::function<bool()> check;
        bool accepted;
        std::string message;
    };
    // noIndex gets three of the four dictionary files and noDbf only a text file, so each fails
    // exactly one of the checks.
    TempDir noIndex, noDbf;
    for (const char* name : {"TABLES.DBF", "TABLES.CDX", "INDEXT.DBF"}) noIndex.put(name, "x");
    noDbf.put("readme.txt", "x");
    f.data.put("other.dbf", "x");
    // One of the five tables goes while other.dbf stays. The same folder therefore fails with the
    // list and passes without it.
    std::filesystem::remove(f.data.file("POSARB.DBF"));
    // Each of the four dictionary files is needed.
    for (const char* missing : {"TABLES.DBF", "TABLES.CDX", "INDEXT.DBF", "INDEXT.CDX"}) {
        TempDir partial;
        for (const char* name : {"TABLES.DBF", "TABLES.CDX", "INDEXT.DBF", "INDEXT.CDX"})
            if (std::string(name) != missing) partial.put(name, "x");
        // The path is passed with its closing separator here and without it in the cases below, so
        // both spellings are covered.
        EXPECT_FALSE(d->checkDictionary(Value(partial.folder()))) << missing;
    }
    // The lambdas work on the same dialog and run in this order; the ones for empty fields
    // overwrite the field and do not restore it.
    const Case cases[] = {
        {"dictionary found whatever the case, without separator",
         [&] { return d->checkDictionary(Value(f.dict.str())); }, true, ""},
        {"INDEXT.CDX missing", [&] { return d->checkDictionary(Value(noIndex.str())); }, false,
         "Das Dictionary wurde im Verzeichnis " + noIndex.folder() + " nicht gefunden!"},
        {"empty dictionary field",
         [&] {
             // Blanks alone count as empty. Called without an argument, the check takes its path
             // from the field.
             d->dictionaryControl()->setTextValue("  ");
             return d->checkDictionary();
         },
         false, "Ein Pfad fürs Dictionary muß angegeben werden!"},
        {"empty data field",
         [&] {
             d->dataControl()->setTextValue("");
             return d->checkData(Value(""));
         },
         false, "Ein Pfad für die Datenbanken muß angegeben werden!"},
        {"POSARB.DBF missing of the five", [&] { return d->checkData(Value(f.data.str())); }, false,
         "Tabelle " + f.data.folder() + "POSARB.DBF wurde nicht gefunden!"},
    };
    for (const Case& c : cases) {
        const size_t before = recorder().boxes.size();
        EXPECT_EQ(c.check(), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(recorder().boxes.size(), before) << c.what;
        } else {
            // Fatal, since the next line calls back(), which needs at least one box.
            ASSERT_EQ(recorder().boxes.size(), before + 1) << c.what;
            EXPECT_EQ(recorder().boxes.back().text, c.message) << c.what;
            EXPECT_EQ(recorder().boxes.back().caption, "Fehler");
        }
    }
    // Without a list (or with an empty one) one "*.DBF" of any case is enough.
    for (auto files : {std::optional<std::vector<std::string>>{},
                       std::optional<std::vector<std::string>>{std::vector<std::string>{}}}) {
        auto any = setup(nullptr, f, files);
        // Accepted although POSARB.DBF is missing, because without a list no particular table is
        // asked for.
        EXPECT_TRUE(any->checkData(Value(f.data.str())));
        const size_t before = recorder().boxes.size();
        EXPECT_FALSE(any->checkData(Value(noDbf.str())));
        ASSERT_EQ(recorder().boxes.size(), before + 1);
        EXPECT_EQ(recorder().boxes.back().text,
                  "Keine Datenbanken im Verzeichnis " + noDbf.folder() + " gefunden!");
    }
}

// Both paths are written with their separator, including the data path, which was never touched in
// the dialog. The only message is the request to restart.
TEST(PathSetupDialog, OkWritesBothFoldersWithTheirSeparator) {
    kb::test::ScopedRecordingServices services;
    Folders f;
    auto owner = gui::makeWindow<CheckOwner>();
    auto d = setup(owner.get(), f);
    d->dictionaryControl()->setTextValue(f.dict.str());  // typed without the separator
    EXPECT_EQ(runDialog(*d, [&] { click(d->okControl()); }), 1);
    EXPECT_EQ(f.ini->getString("Directory", "Dictionary"), f.dict.folder());
    EXPECT_EQ(f.ini->getString("Directory", "Database"), f.data.folder());
    ASSERT_EQ(recorder().boxes.size(), 1u);
    EXPECT_EQ(recorder().boxes[0].caption, "Programm-Pfade einstellen");
    EXPECT_EQ(recorder().boxes[0].text, "Bitte das Programm beenden und neu starten!");
    // All tables are there, so the owner is not called.
    EXPECT_EQ(owner->checks, 0) << "nothing to create";
}

// Runs once for each answer. With Yes the dialog writes the paths, calls the owner's checkDbf()
// once and closes with 1. With No nothing is written and it stays open.
TEST(PathSetupDialog, OkWithMissingTablesAsksToCreateThemThroughTheOwner) {
    for (bool yes : {false, true}) {
        kb::test::ScopedRecordingServices services;
        Folders f;
        std::filesystem::remove(f.data.file("POSARB.DBF"));
        f.ini->writeString("Directory", "Database", f.data.str());
        auto owner = gui::makeWindow<CheckOwner>();
        auto d = setup(owner.get(), f);
        // The answer has to be set before the dialog runs, because the question comes up inside
        // the click on OK.
        recorder().answer(yes ? core::kReplyYes : core::kReplyNo);
        runDialog(*d, [&] {
            click(d->okControl());
            // After No the dialog is still open and has to be cancelled to end the run, hence the
            // result 2.
            if (!yes) click(d->cancelControl());
        });
        const auto texts = recorder().texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0], "Tabelle " + f.data.folder() + "POSARB.DBF wurde nicht gefunden!");
        EXPECT_EQ(texts[1], "Sollen die fehlenden Datenbanken erstellt werden?");
        // The question is the second box, after the message about the missing table.
        EXPECT_EQ(recorder().boxes[1].defaultButton, 2) << "No preselected";
        EXPECT_EQ(d->result(), yes ? 1 : 2);
        EXPECT_EQ(owner->checks, yes ? 1 : 0);
        // The separator tells the two outcomes apart: folder() only after a write, str() if the
        // INI was left alone.
        EXPECT_EQ(f.ini->getString("Directory", "Database"), yes ? f.data.folder() : f.data.str());
        if (yes) {
            EXPECT_EQ(texts.back(), "Bitte das Programm beenden und neu starten!");
        }
    }
}

// An INI file that takes no write (a full disk, a read-only file).
class RefusingIni : public files::IniFileSpec {
  public:
    using files::IniFileSpec::IniFileSpec;
    // Returns the same object as a successful write does, so the return value cannot tell the
    // caller that nothing was stored.
    files::IniFileSpec& writeString(const std::string&, const std::string&,
                                    const std::string&) override {
        return *this;
    }
};

TEST(PathSetupDialog, AnIniThatTakesNoWriteIsReportedAndTheDialogStaysOpen) {
    kb::test::ScopedRecordingServices services;
    Folders f;
    auto ini = std::make_shared<RefusingIni>(f.dict.file("user.ini"));
    auto owner = gui::makeWindow<CheckOwner>();
    registerDialogTestClasses();
    // Created directly because setup() would pass the INI of Folders, which does take writes.
    auto d = gui::makeWindow<PathSetupDialog>(owner.get(), ini, kPlanTables);
    // Another spelling of the same folder, such as /tmp/a/../a for /tmp/a. It passes the
    // dictionary check but differs from the text already stored in the file, so the missing write
    // can be noticed.
    d->dictionaryControl()->setTextValue(f.dict.folder() + "../" +
                                         f.dict.path().filename().string());
    runDialog(*d, [&] {
        click(d->okControl());
        EXPECT_EQ(d->result(), 0) << "stays open";
        click(d->cancelControl());
    });
    // Comparing the whole list also proves that no other box appeared.
    EXPECT_EQ(recorder().texts(),
              std::vector<std::string>{"Die Programm-Pfade konnten nicht in " + ini->fullPath() +
                                       " gespeichert werden!"})
        << "no restart message";
}

// The chosen folder is empty, so the dictionary check refuses it. One message comes up, and
// neither path is written.
TEST(PathSetupDialog, AWrongDictionaryKeepsTheDialogOpen) {
    kb::test::ScopedRecordingServices services;
    Folders f;
    TempDir elsewhere;
    auto owner = gui::makeWindow<CheckOwner>();
    auto d = setup(owner.get(), f);
    d->dictionaryControl()->setTextValue(elsewhere.str());
    runDialog(*d, [&] {
        click(d->okControl());
        EXPECT_EQ(d->result(), 0) << "stays open";
        click(d->cancelControl());
    });
    EXPECT_EQ(recorder().texts(),
              std::vector<std::string>{"Das Dictionary wurde im Verzeichnis " + elsewhere.folder() +
                                       " nicht gefunden!"});
    EXPECT_EQ(f.ini->getString("Directory", "Dictionary"), f.dict.str()) << "nothing written";
}

// The standard values only go into the fields, after a question. They reach the INI only through
// OK, so the user can still cancel.
TEST(PathSetupDialog, StandardFillsTheFieldsAndWritesNothing) {
    kb::test::ScopedRecordingServices services;
    Folders f;
    auto d = setup(nullptr, f);
    recorder().answer(core::kReplyNo);
    click(d->standardControl());
    EXPECT_EQ(d->dictionaryControl()->textValue(), f.dict.str()) << "No changes nothing";
    recorder().answer(core::kReplyYes);
    // Clicked a second time with the other answer; the first click has left the fields as they
    // were.
    click(d->standardControl());
    EXPECT_EQ(recorder().boxes.back().caption, "Standard-Werte einstellen");
    EXPECT_EQ(recorder().boxes.back().text,
              "Sollen wirklich die Standard-Werte eingestellt werden?");
    EXPECT_EQ(d->dictionaryControl()->textValue(), os::programPath());
    EXPECT_EQ(d->dataControl()->textValue(), os::programPath() + "DBF/");
    EXPECT_EQ(f.ini->getString("Directory", "Dictionary"), f.dict.str());
    EXPECT_EQ(f.ini->getString("Directory", "Database"), f.data.str());
}

// Each lookup() opens a folder dialog that the hook answers with the path in answer. The
// dictionary picker drops a folder that fails the check, while the data picker asks whether to
// take it all the same.
TEST(PathSetupDialog, TheFolderPickersThroughTheModalHook) {
    kb::test::ScopedRecordingServices services;
    Folders f;
    TempDir other, empty;
    for (const char* n : {"TABLES.DBF", "TABLES.CDX", "INDEXT.DBF", "INDEXT.CDX"})
        other.put(n, "x");
    auto d = setup(nullptr, f);
    std::string answer;
    std::vector<std::string> captions;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        EXPECT_EQ(r.kind, "FOLDER");
        captions.push_back(r.caption);
        auto* fd = static_cast<QFileDialog*>(r.dialog);
        // An empty answer plays the cancelled dialog.
        if (answer.empty()) return 0;
        const std::filesystem::path chosen(answer);
        // The dialog is pointed at the parent and the folder is then selected by name: /tmp/x
        // becomes directory /tmp and selection x. This needs a path without closing separator, as
        // filename() would be empty otherwise.
        fd->setDirectory(QString::fromStdString(chosen.parent_path().string()));
        fd->selectFile(QString::fromStdString(chosen.filename().string()));
        return static_cast<int>(QDialog::Accepted);
    });
    auto* dict = static_cast<LookupSLE*>(d->dictionaryControl());
    answer.clear();
    dict->lookup();
    EXPECT_EQ(d->dictionaryControl()->textValue(), f.dict.str()) << "cancelled: unchanged";
    answer = other.str();
    dict->lookup();
    EXPECT_EQ(d->dictionaryControl()->textValue(), other.folder());
    answer = empty.str();
    dict->lookup();
    // The folder holds no dictionary files, so the field keeps the value of the previous choice.
    EXPECT_EQ(d->dictionaryControl()->textValue(), other.folder()) << "refused";
    // The data folder: a refused one may be taken all the same.
    recorder().answer(core::kReplyYes);
    // The answer still names the empty folder. It has no tables, but Yes to the question takes it
    // over.
    static_cast<LookupSLE*>(d->dataControl())->lookup();
    EXPECT_EQ(d->dataControl()->textValue(), empty.folder());
    EXPECT_EQ(recorder().texts().back(),
              "Sollen die Datenbanken im neuen Verzeichnis neu angelegt werden?");
    // Three calls came from the dictionary field and one from the data field, so captions[3] is
    // the data picker's.
    EXPECT_EQ(hook.calls, 4);
    EXPECT_EQ(captions[0], "Dictionary-Pfad wählen");
    EXPECT_EQ(captions[3], "Pfad für Datenbanken wählen");
}

}  // namespace
}  // namespace kb::ui::test
