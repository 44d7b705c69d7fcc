/*
 * Drives the GUI services and the standard dialogs without a user. A ScopedModalHook is called
 * where a dialog would wait for input; it works on the Qt dialog as a user would, and its return
 * value or the button it clicked decides the answer. Results come back through local variables
 * that the hook captures by reference, so they can be read once the dialog call has returned. Some
 * tests also change state of the whole process, such as the C locale, the environment or the
 * save-folder memory, and undo it for the tests that follow.
 */
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/core/Object.h"
#include "platform/gui/Application.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/DrawObjects.h"
#include "platform/gui/GuiRegistration.h"
#include "platform/gui/StdDialogs.h"
#include "platform/gui/WaitBox.h"
#include "support/TempDir.h"

namespace kb::gui {
namespace {

TEST(ModalHook, AnUnexpectedModalDialogFailsTheTestInsteadOfHanging) {
    auto form = makeWindow<DialogWindow>(
        nullptr, *DialogTemplate::parse("DIALOG X 0 0 50 50\nCAPTION \"Frage\"\n"));
    // No hook is set here, so show() has to report the window and return by itself. The macro
    // takes the reported failure as the expected result; the text must name the kind of window and
    // its caption.
    EXPECT_NONFATAL_FAILURE(form->show(), "unexpected modal window: DIALOGWINDOW \"Frage\"");
    EXPECT_EQ(form->result(), 0);
}

TEST(Application, InstallsTheGuiServicesAndPutsBackThePreviousOnes) {
    int argc = 0;
    // The address is compared, not the content: after the block the very same services object must
    // be current again.
    core::Services* before = &core::services();
    {
        Application app(argc, nullptr);
        EXPECT_EQ(Application::instance(), &app);
        // The cast shows that the constructor replaced the services. The second processEvents
        // below goes through the general interface and must reach a working implementation too.
        EXPECT_NE(dynamic_cast<GuiServices*>(&core::services()), nullptr);
        Application::processEvents();
        core::services().processEvents();
    }
    EXPECT_EQ(&core::services(), before);
    EXPECT_EQ(Application::instance(), nullptr);
}

// A desktop with a German locale (decimal comma), made with the system's locale compiler: the
// toolkit hands it to the C library, and the program's numbers are then still read with a
// point. Skipped where the locale sources are missing.
TEST(Application, NumbersKeepTheirDecimalPointUnderADesktopLocaleWithAComma) {
    kb::test::TempDir locales;
    const std::string made = locales.file("de_DE.UTF-8");
    // The locale is written to a path inside the temporary folder, so nothing is installed on the
    // system. The quotes keep the path one word for the shell.
    const std::string command = "localedef -i de_DE -f UTF-8 '" + made + "' >/dev/null 2>&1";
    // localedef can end with a non-zero status for mere warnings and still write the locale, so
    // the test is skipped when the command failed and the result is absent as well.
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(made))
        GTEST_SKIP() << "no German locale can be made here";
    // LOCPATH makes the C library search the temporary folder, and must be set before the
    // setlocale call that asks for the locale by name.
    kb::test::ScopedEnv path{"LOCPATH", locales.str()};
    // The name is copied into a string because a later setlocale may overwrite the storage behind
    // the returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // With a decimal comma strtod stops at the point and reads "2.5" as 2. This proves the German
    // locale is in force; without it the checks under the Application would pass and show nothing.
    ASSERT_EQ(std::strtod("2.5", nullptr), 2) << "the locale reads a comma";
    {
        int argc = 0;
        Application app(argc, nullptr);
        EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
        EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    }
    // The locale belongs to the whole process, so later tests would otherwise read and write
    // numbers under the one left here.
    std::setlocale(LC_ALL, before.c_str());
}

TEST(GuiServices, MessageBoxesAnswerWithTheButtonChosen) {
    GuiServices gui;
    core::BoxRequest r;
    r.caption = "Frage";
    r.text = "Satz löschen?";
    r.icon = core::BoxIcon::Question;
    r.buttons = core::BoxButtons::YesNo;
    // Buttons count from 1 in the order of the set's name: with YesNo 2 is No and 1 is Yes, with
    // RetryCancel 2 is Cancel.
    r.defaultButton = 2;
    std::vector<std::string> seen;
    {
        // The user presses Enter: the preselected button (No).
        test::ScopedModalHook hook([&](ModalRequest& m) {
            // The cast is unchecked and relies on the request coming from messageBox; a hook that
            // could meet other dialogs would have to look at m.kind first.
            auto* box = static_cast<QMessageBox*>(m.dialog);
            seen.push_back(m.kind + ":" + m.text + ":" + m.caption);
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            // The click records the button in the box, and the 0 returned afterwards leaves the
            // reply to that button.
            box->defaultButton()->click();
            return 0;
        });
        EXPECT_EQ(gui.messageBox(r), core::kReplyNo);
        r.defaultButton = 1;
        EXPECT_EQ(gui.messageBox(r), core::kReplyYes);
        r.buttons = core::BoxButtons::RetryCancel;
        r.defaultButton = 2;
        EXPECT_EQ(gui.messageBox(r), core::kReplyCancel);
    }
    EXPECT_EQ(seen.front(), "MESSAGEBOX:Satz löschen?:Frage");
    {
        // A hook may answer with the reply number itself; a box closed otherwise gives Esc's.
        test::ScopedModalHook hook([&](ModalRequest&) { return core::kReplyRetry; });
        // r still holds RetryCancel with Cancel preselected, so a reply of Retry can only come
        // from the hook's return value.
        EXPECT_EQ(gui.messageBox(r), core::kReplyRetry);
    }
    {
        test::ScopedModalHook hook([&](ModalRequest&) { return 0; });
        // Nothing was clicked and 0 names no reply, so the box counts as closed with Esc, which
        // for RetryCancel means Cancel.
        EXPECT_EQ(gui.messageBox(r), core::kReplyCancel);
    }
}

// As in a system box, the first letter of Ja, Nein and Wiederholen, pressed alone, answers.
TEST(GuiServices, AButtonsFirstLetterAloneAnswersTheBox) {
    GuiServices gui;
    core::BoxRequest r;
    r.caption = "Frage";
    r.text = "Änderungen speichern?";
    struct Case {
        core::BoxButtons buttons;
        Qt::Key key;
        int reply;
    };
    // The letters are those of the German captions: J for Ja gives Yes, W for Wiederholen gives
    // Retry. No case expects the Cancel reply that a YesNoCancel or RetryCancel box gives when no
    // button was chosen, so a key without effect shows up there.
    for (const Case& c : {Case{core::BoxButtons::YesNoCancel, Qt::Key_N, core::kReplyNo},
                          Case{core::BoxButtons::YesNoCancel, Qt::Key_J, core::kReplyYes},
                          Case{core::BoxButtons::YesNo, Qt::Key_N, core::kReplyNo},
                          Case{core::BoxButtons::RetryCancel, Qt::Key_W, core::kReplyRetry}}) {
        r.buttons = c.buttons;
        test::ScopedModalHook hook([&](ModalRequest& m) {
            auto* box = static_cast<QMessageBox*>(m.dialog);
            // A key pressed without Shift carries a lower-case text, so the event gets "n" along
            // with Key_N, as from a keyboard.
            const QString letter = QKeySequence(c.key).toString().toLower();
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, letter);
            QApplication::sendEvent(box, &press);
            QElapsedTimer waited;
            waited.start();
            // The click may follow the key event with a delay, so events are processed until a
            // button is recorded. After 3 seconds the loop gives up and the comparison of the
            // reply decides, instead of a hanging test.
            while (!box->clickedButton() && waited.elapsed() < 3000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            return 0;
        });
        EXPECT_EQ(gui.messageBox(r), c.reply) << QKeySequence(c.key).toString().toStdString();
    }
}

// A box with a short text is as wide as its whole title, which the window system would
// otherwise cut; a box of a long text keeps its own width.
TEST(GuiServices, ABoxIsAsWideAsItsWholeTitle) {
    GuiServices gui;
    core::BoxRequest r;
    r.caption = "Gruppe Arbeitsabschnitte anlegen";
    for (const std::string& text : {std::string("Zahl ist zu groß"), std::string(300, 'x')}) {
        r.text = text;
        // The hook fills these in. Had it not run, width and textWidth would both stay 0 and the
        // strict comparison below would fail.
        int width = 0, needed = 0, textWidth = 0;
        test::ScopedModalHook hook([&](ModalRequest& m) {
            // The hook runs before the box is on screen, so it shows the box itself and lets the
            // events pass; until then the layout has not settled and width() would not be the
            // final one.
            m.dialog->show();
            QApplication::processEvents();
            width = m.dialog->width();
            needed = titleBarWidth(*m.dialog);
            // Forty letters in the box's own font serve as a lower bound, which keeps the check
            // independent of the font installed. It holds for the short text as well as for the
            // 300 letters.
            textWidth = QFontMetrics(m.dialog->font()).horizontalAdvance(QString("x").repeated(40));
            m.dialog->hide();
            return core::kReplyOk;
        });
        gui.messageBox(r);
        EXPECT_GE(width, needed) << text.size();
        EXPECT_GT(width, textWidth) << text.size();
    }
}

TEST(GuiServices, WithoutAWaitBoxClassTheOperationWorksWithoutABox) {
    GuiServices gui;
    auto box = gui.openWaitBox(nullptr, "Prüfung", "Tabellen werden geprüft");
    // Even without a window the caller gets a box object, so a long operation can use it without
    // asking whether anything is shown.
    auto* gb = dynamic_cast<GuiWaitBox*>(box.get());
    ASSERT_NE(gb, nullptr);
    EXPECT_EQ(gb->window(), nullptr);
    // With no window behind it, setText and close have to be harmless, and canceled() has to stay
    // false so that the operation runs to its end.
    box->setText("Tabelle 2 von 5");
    EXPECT_FALSE(box->canceled());
    box->close();
}

TEST(StdDialogs, SaveGivesANameWithoutExtensionTheChosenFiltersOne) {
    kb::test::TempDir dir;
    const std::string folder = dir.str();
    FileDialogRequest r;
    r.startFolder = folder;
    // Where a filter has several patterns the first one gives the extension: "*.txt;*.TXT" turns
    // "personen" into "personen.txt".
    r.filters = {{"Excel", "*.SLK"}, {"Text", "*.txt;*.TXT"}, {"Alle Dateien", "*"}};
    const struct {
        int filter;
        const char* typed;
        const char* chosen;
    } cases[] = {{0, "personen", "personen.SLK"},
                 {1, "personen", "personen.txt"},
                 {0, "personen.csv", "personen.csv"},  // an extension of its own stays
                 {2, "personen", "personen"}};         // a filter without one adds nothing
    for (const auto& c : cases) {
        test::ScopedModalHook hook([&](ModalRequest& m) {
            auto* d = static_cast<QFileDialog*>(m.dialog);
            // The index works for both lists because the dialog keeps the filters in the order of
            // the request.
            d->selectNameFilter(d->nameFilters().at(c.filter));
            d->selectFile(QString::fromStdString(folder + "/" + c.typed));
            return static_cast<int>(QDialog::Accepted);
        });
        EXPECT_EQ(saveFileDialog(r), folder + "/" + c.chosen) << c.typed;
    }
    // The dot in the folder "a.b" is no extension of the file; looking for a dot in the whole path
    // would leave the name unchanged.
    EXPECT_EQ(withFilterExtension("/a.b/name", "*.SLK"), "/a.b/name.SLK");
}

// A save without a folder of its own starts in the documents folder, then where that kind of
// file was last saved; another kind still starts in the documents folder.
TEST(StdDialogs, ASaveStartsWhereItsKindWasLastSavedElseInTheDocuments) {
    kb::test::TempDir home;
    // Both variables must point into the temporary folder before the first dialog, since the
    // documents folder is looked up through them; otherwise the real user's settings would decide
    // the result.
    kb::test::ScopedEnv homeEnv("HOME", home.str());
    kb::test::ScopedEnv config("XDG_CONFIG_HOME", home.file("config"));
    const std::string documents = home.file("Dokumente");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(documents)));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(home.file("config"))));
    // The documents folder's name comes from this file, with $HOME standing for the temporary
    // home.
    kb::test::spit(home.file("config") + "/user-dirs.dirs",
                   "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const std::string exports = home.file("Exporte Übersicht");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(exports)));
    std::map<std::string, std::string> kept;
    // The first function looks up the folder kept for a kind, the second stores it. A kind not
    // seen before yields an empty string, which means that no folder is remembered.
    setSaveFolderMemory({[&](const std::string& k) { return kept[k]; },
                         [&](const std::string& k, const std::string& f) { kept[k] = f; }});
    auto save = [](const std::vector<std::pair<std::string, std::string>>& filters,
                   const std::string& startName, const std::string& chooseIn) {
        std::string started;
        test::ScopedModalHook hook([&](ModalRequest& m) {
            auto* d = static_cast<QFileDialog*>(m.dialog);
            // The folder is read before selectFile, which may move the dialog to the folder
            // chosen. The lambda thus returns where the dialog started, while chooseIn is where
            // the file is saved.
            started = d->directory().absolutePath().toStdString();
            d->selectFile(QString::fromStdString(chooseIn + "/liste"));
            return static_cast<int>(QDialog::Accepted);
        });
        FileDialogRequest r;
        r.filters = filters;
        r.startName = startName;
        saveFileDialog(r);
        return started;
    };
    EXPECT_EQ(save({{"*.SLK", "*.SLK"}}, "", exports), documents);
    // The key is the extension in upper case without "*.", and the value is the folder alone,
    // without the "/liste" chosen in it.
    EXPECT_EQ(kept["SLK"], exports);
    EXPECT_EQ(save({{"*.SLK", "*.SLK"}}, "", exports), exports);
    // Without filters the kind is taken from the start name: "*.htm" gives the key HTM, which has
    // no folder yet although SLK has one.
    EXPECT_EQ(save({}, "*.htm", documents), documents);  // another kind
    EXPECT_EQ(kept["HTM"], documents);
    // A folder that is gone: the documents folder again.
    kept["SLK"] = home.file("weg");
    EXPECT_EQ(save({{"*.SLK", "*.SLK"}}, "", exports), documents);
    // The stored functions refer to the local map, so they must be removed before it goes out of
    // scope.
    setSaveFolderMemory({});
}

TEST(StdDialogs, OpenAndSaveFileKeepTheCurrentFolder) {
    kb::test::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string folder = dir.str();
    kb::test::spit(folder + "/POS.DBF", "x");
    QString before = QDir::currentPath();
    FileDialogRequest r;
    r.caption = "Tabelle öffnen";
    r.startFolder = folder;
    r.filters = {{"Tabellen", "*.dbf;*.DBF"}, {"Alle Dateien", "*"}};
    {
        test::ScopedModalHook hook([&](ModalRequest& m) {
            auto* d = static_cast<QFileDialog*>(m.dialog);
            EXPECT_EQ(m.kind, "OPENFILE");
            EXPECT_EQ(d->windowTitle(), "Tabelle öffnen");
            // The request separates patterns with semicolons, Qt expects blanks inside the
            // brackets.
            EXPECT_EQ(d->nameFilters(),
                      (QStringList{"Tabellen (*.dbf *.DBF)", "Alle Dateien (*)"}));
            QDir::setCurrent(QDir::tempPath());  // a dialog that moves the current folder
            d->selectFile(QString::fromStdString(folder + "/POS.DBF"));
            return static_cast<int>(QDialog::Accepted);
        });
        EXPECT_EQ(openFileDialog(r), folder + "/POS.DBF");
    }
    EXPECT_EQ(QDir::currentPath(), before);
    {
        test::ScopedModalHook hook([&](ModalRequest& m) {
            EXPECT_EQ(m.kind, "SAVEFILE");
            return static_cast<int>(QDialog::Rejected);
        });
        r.startName = folder + "/NEU.DBF";
        // A cancelled dialog gives an empty string, even though the request came with a start
        // name.
        EXPECT_EQ(saveFileDialog(r), "");
    }
    {
        test::ScopedModalHook hook([&](ModalRequest& m) {
            EXPECT_EQ(m.kind, "FOLDER");
            static_cast<QFileDialog*>(m.dialog)->selectFile(QString::fromStdString(folder));
            return static_cast<int>(QDialog::Accepted);
        });
        EXPECT_EQ(folderDialog(nullptr, "Ordner", folder), folder);
    }
    {
        test::ScopedModalHook hook([&](ModalRequest& m) {
            auto* d = static_cast<QColorDialog*>(m.dialog);
            EXPECT_EQ(d->currentColor(), QColor(255, 255, 0));
            d->setCurrentColor(QColor(1, 2, 3));
            return static_cast<int>(QDialog::Accepted);
        });
        auto c = colorDialog(nullptr, Color(255, 255, 0));
        ASSERT_TRUE(c);
        // Red lies in the lowest byte and blue in the third, so (1, 2, 3) becomes 0x030201.
        EXPECT_EQ(c->rgb(), 0x030201u);
    }
}

TEST(DrawObjects, AreObjectsFoundByTheirClassNames) {
    // The registry can create an object by name only after its class is registered, so this call
    // comes first.
    registerGuiClasses();
    for (const char* name : {"FONT", "BRUSH", "PEN", "COLOR"}) {
        core::ObjectPtr o = core::ClassRegistry::instance().create(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_EQ(o->className(), core::Symbol(name));
    }
    // The same byte order read backwards: 0x00FF8000 has red 0x00, green 0x80 and blue 0xFF.
    EXPECT_EQ(Color::fromRgb(0x00FF8000).qcolor(), QColor(0, 0x80, 0xFF));
    EXPECT_EQ(Brush(Color(255, 0, 0)).qbrush().color(), QColor(255, 0, 0));
    EXPECT_EQ(Brush::hollow().qbrush().style(), Qt::NoBrush);
    EXPECT_EQ(Pen(Color(128, 128, 128), 2).qpen().width(), 2);
    // Courier New is replaced by another face, while a face without a substitute, as checked
    // below, keeps its name.
    EXPECT_EQ(Font("Courier New", 10, true).qfont().family(), QStringLiteral("Liberation Mono"));
    EXPECT_TRUE(Font("Courier New", 10, true).qfont().bold());
    EXPECT_EQ(substituteFace("Some Face"), "Some Face");
    Font dlg("MS Sans Serif", 8);
    auto [w1, h1] = dlg.textExtent("Firmenbezeichnung");
    auto [w2, h2] = dlg.textExtent("Firmenbezeichnung\nzweite Zeile");
    EXPECT_EQ(w1, QFontMetrics(dlg.qfont()).horizontalAdvance(QStringLiteral("Firmenbezeichnung")));
    // The width is that of the widest line. The second line is the shorter one, so it adds height
    // but no width.
    EXPECT_EQ(w2, w1);
    EXPECT_GT(h2, h1);
}

TEST(Desktop, ClipboardAndScreen) {
    setClipboardText("Baustelle 12");
    EXPECT_EQ(clipboardText(), "Baustelle 12");
    Dimension s = screenSize();
    EXPECT_GT(s.width, 0);
    EXPECT_GT(s.height, 0);
    BoundingBox work = desktopWorkArea();
    // Panels of the desktop may take away from the work area, so it can equal the screen's height
    // but not exceed it.
    EXPECT_LE(work.extent.height, s.height);
}

}  // namespace
}  // namespace kb::gui
