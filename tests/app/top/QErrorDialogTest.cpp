/*
 * Drives the program's error dialog, its printed report and the default error handler that raises
 * the dialog, with a modal hook in the place of the user. showErrorDialog or qDefError opens the
 * dialog, the hook clicks, closes or sends keys, and the test compares the choice or value that
 * comes back. The later tests run the handler on the window layer's real services, to see when the
 * dialog asks, when the message box does instead, and in which language. The error log settings
 * and the dialog hook outlive a single test, so the tests that change them reset them at their
 * end.
 */
#include <QDialog>
#include <QPixmap>
#include <QProcess>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <sys/stat.h>

#include "app/ErrorPrinter.h"
#include "app/QErrorDialog.h"
#include "appstate/ErrorLog.h"
#include "platform/core/Error.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Application.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/ModalHook.h"
#include "platform/gui/Window.h"
#include "platform/os/StringModules.h"
#include "platform/rdd/DbfTable.h"
#include "support/RecordingServices.h"
#include "support/Structures.h"
#include "support/TempDir.h"
#include "support/gui/ModalGuard.h"
#include "support/gui/TextFit.h"

namespace kb::app {

using namespace appstate;
namespace {

// Answers the expected error dialogs for a scope and counts them.
class ScopedDialogAnswer : public test::ScopedModalHook {
  public:
    // The answer gets the dialog already cast to its class and acts on it as the user would. The
    // number it returns goes back to the modal request; the choice itself is read from the dialog.
    explicit ScopedDialogAnswer(std::function<int(QErrorDialog&, gui::ModalRequest&)> answer)
        : ScopedModalHook([answer](gui::ModalRequest& r) {
              // The cast gives null for any other window. That is recorded as a failure and
              // answered with 0, so an unexpected window neither blocks the test nor reaches the
              // answer.
              auto* d = dynamic_cast<QErrorDialog*>(r.window);
              EXPECT_NE(d, nullptr) << r.kind;
              EXPECT_EQ(r.kind, "QERRORDIALOG");
              return d ? answer(*d, r) : 0;
          }) {}
};

// Builds a request whose texts stay fixed while the three flags vary, so a test states only the
// flags it is about. The details are one string per line, without line ends.
ErrorDialogRequest request(int ignore, int retry, int abort) {
    ErrorDialogRequest r;
    r.text = "Fehler-Code:  OPEN ERROR\r\nDatei-Name: POS.DBF\r\n";
    r.caption = "Fehler";
    r.details = {"Aufruf-Reihenfolge: ", "POSEDIT:INIT (Zeile: 12)", "START (Zeile: 40)"};
    r.ignoreFlags = ignore;
    r.retryFlags = retry;
    r.abortFlags = abort;
    return r;
}

// Converts the PDF with the external program pdftotext, which must be on the search path, and
// returns the text. The .txt file lands beside the PDF, in the test's temporary folder. A tool
// that cannot start gives a negative code and fails the expectation.
std::string pdfText(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    EXPECT_EQ(
        QProcess::execute("pdftotext", {QString::fromStdString(pdf), QString::fromStdString(txt)}),
        0);
    return test::slurp(txt);
}

// The flags are read as bits: 1 enables Ignorieren, 2 enables Wiederholen, and the abort button
// reads "Abbrechen" only when both bits are set in its own flag. So ignore 3 enables the button
// and ignore 2 does not, while abort 7 contains 1+2 and gives "Abbrechen" but abort 1 or 2 gives
// "Programm abbrechen".
TEST(QErrorDialog, ButtonStatesFollowTheFlags) {
    struct Case {
        int ignore, retry, abort;
        bool ignoreOn, retryOn;
        const char* cancel;
    } cases[] = {
        {0, 0, 0, false, false, "Programm abbrechen"}, {1, 0, 3, true, false, "Abbrechen"},
        {0, 2, 3, false, true, "Abbrechen"},           {1, 2, 0, true, true, "Programm abbrechen"},
        {3, 1, 1, true, false, "Programm abbrechen"},  // only the bits of value 1, 2, 1+2 count
        {2, 3, 2, false, true, "Programm abbrechen"},  {0, 0, 7, false, false, "Abbrechen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ignore << "/" << c.retry << "/" << c.abort);
        auto d = gui::makeWindow<QErrorDialog>(request(c.ignore, c.retry, c.abort));
        EXPECT_EQ(d->ignoreButtonControl()->isEnabled(), c.ignoreOn);
        EXPECT_EQ(d->retryButtonControl()->isEnabled(), c.retryOn);
        EXPECT_TRUE(d->cancelButtonControl()->isEnabled());
        EXPECT_TRUE(d->printButtonControl()->isEnabled());
        EXPECT_EQ(d->cancelButtonControl()->caption(), c.cancel);
        // The focus starts on the abort button, whichever of the other buttons are enabled.
        EXPECT_EQ(d->currentControl(), d->cancelButtonControl());
        EXPECT_EQ(d->choice(), 0);
        d->destroy();
    }
}

// Checks the texts handed over and then the defaults that stand in when none are given.
TEST(QErrorDialog, ShowsTextCaptionAndDetails) {
    auto d = gui::makeWindow<QErrorDialog>(request(1, 2, 3));
    EXPECT_EQ(d->caption(), "Fehler");
    EXPECT_EQ(d->errorMessageControl()->caption(),
              "Fehler-Code:  OPEN ERROR\r\nDatei-Name: POS.DBF\r\n");
    // The detail lines are joined with a line end after each one, the last included, and the
    // trailing blank of the first line is kept.
    EXPECT_EQ(d->errorDetailControl()->textValue(),
              "Aufruf-Reihenfolge: \r\nPOSEDIT:INIT (Zeile: 12)\r\nSTART (Zeile: 40)\r\n");
    EXPECT_EQ(d->ignoreButtonControl()->caption(), "Ignorieren");
    EXPECT_EQ(d->retryButtonControl()->caption(), "Wiederholen");
    EXPECT_EQ(d->printButtonControl()->caption(), "Drucken");
    EXPECT_EQ(d->className().name(), "QERRORDIALOG");
    EXPECT_TRUE(d->isInstanceOf("_QERRORDIALOG"));
    d->destroy();

    // Given nothing: the template's message, "Fehler", an empty detail box.
    auto plain = gui::makeWindow<QErrorDialog>(
        nullptr, ErrorDialogModel(std::nullopt, std::nullopt, std::nullopt, 0, 0, 0));
    EXPECT_EQ(plain->caption(), "Fehler");
    EXPECT_EQ(plain->errorMessageControl()->caption(), "Der folgende Fehler ist aufgetreten:");
    EXPECT_EQ(plain->errorDetailControl()->textValue(), "");
    plain->destroy();
}

// Pairs each deciding button's control id with the choice it must produce. The print button has no
// row because it decides nothing.
TEST(QErrorDialog, EachButtonGivesItsChoice) {
    struct Case {
        int id;
        int choice;
    } cases[] = {{103, kChoiceIgnore}, {104, kChoiceRetry}, {102, kChoiceAbort}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ScopedDialogAnswer answer([&](QErrorDialog& d, gui::ModalRequest&) {
            EXPECT_EQ(d.choice(), 0);
            // The click stores the choice in the dialog. The hook returns 0 in all three cases, so
            // the value showErrorDialog returns cannot come from the hook.
            d.controlAs<gui::PushButton>(c.id)->click();
            return 0;
        });
        EXPECT_EQ(showErrorDialog(request(1, 2, 3)), c.choice);
        EXPECT_EQ(answer.calls, 1);
    }
}

// With all flags 0 both buttons are disabled and clicks on them must leave the choice at 0. The
// abort button stays enabled and is the way out.
TEST(QErrorDialog, DisabledButtonsGiveNoChoice) {
    ScopedDialogAnswer answer([](QErrorDialog& d, gui::ModalRequest&) {
        d.ignoreButtonControl()->click();
        d.retryButtonControl()->click();
        EXPECT_EQ(d.choice(), 0);
        d.cancelButtonControl()->click();
        return 0;
    });
    EXPECT_EQ(showErrorDialog(request(0, 0, 0)), kChoiceAbort);
}

// Closing the window without a button must be told apart from aborting: the result is kChoiceNone,
// not kChoiceAbort.
TEST(QErrorDialog, ClosingThroughTheSystemMenuGivesNoChoice) {
    ScopedDialogAnswer answer([](QErrorDialog&, gui::ModalRequest& r) {
        r.dialog->close();
        return 0;
    });
    EXPECT_EQ(showErrorDialog(request(1, 2, 3)), kChoiceNone);
    EXPECT_EQ(answer.calls, 1);
}

// The button methods and CHOICE must be in the dialog's method table, since they can be sent by
// name. RETRYBUTTON sets the choice even though the dialog is never run modally here.
TEST(QErrorDialog, ButtonMethodsAreFoundByName) {
    auto d = gui::makeWindow<QErrorDialog>(request(1, 2, 3));
    for (const char* m : {"IGNOREBUTTON", "RETRYBUTTON", "CANCELBUTTON", "PRINTBUTTON", "CHOICE"})
        EXPECT_TRUE(d->respondsTo(m)) << m;
    d->send("RETRYBUTTON");
    EXPECT_EQ(d->send("CHOICE").asNumber(), kChoiceRetry);
    d->destroy();
}

// Printing must leave the choice at 0 and the dialog usable, so the Ignore click that follows
// still decides the result.
TEST(QErrorDialog, PrintButtonPrintsTheReportAndKeepsTheDialogOpen) {
    test::TempDir tmp;
    const std::string pdf = tmp.file("error.pdf");
    ErrorDialogRequest r = request(1, 2, 3);
    r.details.push_back(std::string(150, 'W') + "ENDE");  // wider than the page
    ScopedDialogAnswer answer([&](QErrorDialog& d, gui::ModalRequest&) {
        // The device has to be set before the click, so that the report goes into the PDF file and
        // not to a printer.
        d.setPrintDevice(print::PrintingDevice::pdfFile(pdf));
        d.printButtonControl()->click();
        EXPECT_EQ(d.choice(), 0);
        d.ignoreButtonControl()->click();
        return 0;
    });
    EXPECT_EQ(showErrorDialog(r), kChoiceIgnore);
    ASSERT_TRUE(std::filesystem::exists(pdf));

    const std::string text = pdfText(pdf);
    // The texts expected on the page, from top to bottom; the last one is the start of the
    // overlong detail line.
    const char* inOrder[] = {"Fehler",
                             "Program file: ",
                             " - ",
                             "Fehler-Code:",
                             "OPEN ERROR",
                             "Datei-Name: POS.DBF",
                             "Aufruf-Reihenfolge:",
                             "POSEDIT:INIT (Zeile: 12)",
                             "START (Zeile: 40)",
                             "WWW"};
    // Each search starts where the previous text was found, so a text that appears only earlier on
    // the page counts as missing. After a miss the position stays, and the remaining texts are
    // still checked.
    size_t pos = 0;
    for (const char* s : inOrder) {
        size_t at = text.find(s, pos);
        EXPECT_NE(at, std::string::npos) << s << " in\n" << text;
        if (at != std::string::npos) pos = at;
    }
    // The wide line is broken inside the word: no printed line holds all of it, yet its pieces
    // follow each other.
    EXPECT_EQ(text.find(std::string(150, 'W') + "ENDE"), std::string::npos);
    // Dropping the line breaks from the first WWW on puts the pieces of the broken line together
    // again.
    std::string joined;
    for (char ch : text.substr(text.find("WWW")))
        if (ch != '\n') joined += ch;
    // rfind with position 0 can match only at the very start, so this is a prefix test: all 150 W
    // and ENDE, with nothing lost or inserted at the breaks.
    EXPECT_EQ(joined.rfind(std::string(150, 'W') + "ENDE", 0), 0u) << text;
}

// A device name that fits no printer must make the print method return quietly, with the dialog
// still undecided. The method is called directly, so no modal hook is needed.
TEST(QErrorDialog, PrintButtonWithoutPrinterDoesNothing) {
    auto d = gui::makeWindow<QErrorDialog>(request(1, 2, 3));
    d->setPrintDevice(print::PrintingDevice("no such printer here"));
    d->printButton();
    EXPECT_EQ(d->choice(), 0);
    d->destroy();
}

// Checks the page order: caption, date line, message lines, then details.
TEST(ErrorPrinter, TextLinesPrintBelowTheDateLine) {
    test::TempDir tmp;
    const std::string pdf = tmp.file("three.pdf");
    ErrorPrinter p("Warnung", "erste\r\nzweite\r\ndritte", {"eins", "zwei"},
                   print::PrintingDevice::pdfFile(pdf));
    ASSERT_TRUE(p.isValid());
    ASSERT_TRUE(p.start()) << p.lastError();
    const std::string text = pdfText(pdf);
    // The date line is recognised by its " - ". Later searches start there, so that text above it
    // cannot satisfy them.
    size_t date = text.find(" - ");
    ASSERT_NE(date, std::string::npos) << text;
    size_t a = text.find("erste", date), b = text.find("zweite", date),
           c = text.find("dritte", date);
    // "zwei" is also the start of "zweite", so the detail line is searched with its line end.
    size_t d1 = text.find("eins", date), d2 = text.find("zwei\n", date);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d1);
    EXPECT_LT(d1, d2);
    // A missing text gives npos, the largest size_t, which would pass the comparison just above as
    // "after d1". A miss of any earlier text already fails one of the comparisons, so only the
    // last one needs its own check.
    EXPECT_NE(d2, std::string::npos) << text;
    EXPECT_EQ(text.find("Warnung"), 0u) << text;
}

// An open error on a missing table file that may be retried or ignored.
core::Error missingFile(const std::string& description) {
    // canDefault and canRetry are what enable Ignorieren and Wiederholen when the handler builds
    // its dialog from this record.
    core::Error e;
    e.genCode = 21;
    e.osCode = 2;
    e.severity = 2;
    e.canDefault = true;
    e.canRetry = true;
    e.fileName = "POS.DBF";
    e.description = description;
    return e;
}

// Runs the handler three times on the same error: answered with retry, with ignore, and with abort
// inside a protected block.
TEST(QErrorDialog, DefaultHandlerAsksThroughTheDialog) {
    test::TempDir tmp;
    // A copy, because errorLogSettings() hands out the shared settings themselves; the next line
    // sends the log to the temporary folder and the end of the test puts the copy back.
    ErrorLogSettings saved = errorLogSettings();
    errorLogSettings().folder = tmp.folder();
    test::ScopedRecordingServices rec;
    installErrorDialog();
    auto owner = gui::makeWindow<QErrorDialogForm>(nullptr);
    // The window recorded as active is the one the handler must take as the dialog's owner.
    rec->active = owner;

    core::Error e = missingFile("Datei nicht gefunden");

    // Puts this name into the call sequence, where the detail box must show it as the first entry.
    KB_ROUTINE("POSEDIT:INIT");
    // Captured by reference: the same hook answers with retry first and, after the change below,
    // with ignore.
    int answerWith = kChoiceRetry;
    ScopedDialogAnswer answer([&](QErrorDialog& d, gui::ModalRequest&) {
        EXPECT_EQ(d.owner(), owner.get());
        EXPECT_EQ(d.caption(), "Fehler");
        EXPECT_NE(d.errorMessageControl()->caption().find("POS.DBF"), std::string::npos);
        EXPECT_TRUE(d.ignoreButtonControl()->isEnabled());
        EXPECT_TRUE(d.retryButtonControl()->isEnabled());
        EXPECT_EQ(d.cancelButtonControl()->caption(), "Programm abbrechen");
        EXPECT_NE(d.errorDetailControl()->textValue().find(
                      "Aufruf-Reihenfolge: \r\nPOSEDIT:INIT (Zeile: "),
                  std::string::npos);
        // Static, so the screenshot is taken only on the first of the two questions. Inside the
        // hook this name hides the saved settings.
        static bool saved = false;
        if (!saved) {
            saved = true;
            std::string path = std::string(KB_TEST_BIN_DIR) + "/QErrorDialog.png";
            EXPECT_TRUE(d.dialog()->grab().save(QString::fromStdString(path)));
        }
        d.controlAs<gui::PushButton>(answerWith == kChoiceRetry ? 104 : 103)->click();
        return 0;
    });
    // Retry comes back to the caller as logical true, ignore as logical false.
    core::Value first = qDefError(e);
    EXPECT_TRUE(first.isLogical() && first.asLogical());
    answerWith = kChoiceIgnore;
    core::Value v = qDefError(e);
    EXPECT_TRUE(v.isLogical() && !v.asLogical());
    EXPECT_EQ(answer.calls, 2);
    // The error dialog took both questions; none went to the recorded message box.
    EXPECT_TRUE(rec->boxes.empty());

    // Inside a protected block the abort button leaves the block with the error record.
    bool recovered = false;
    {
        // This inner hook takes over for its scope. The button now reads "Abbrechen", because
        // there is a protected block to return to, where before it read "Programm abbrechen".
        ScopedDialogAnswer abort([&](QErrorDialog& d, gui::ModalRequest&) {
            EXPECT_EQ(d.cancelButtonControl()->caption(), "Abbrechen");
            d.cancelButtonControl()->click();
            return 0;
        });
        // The abort leaves the block and hands the error record to the second function as an
        // object value, which is how it is recognised.
        core::protect([&] { qDefError(e); },
                      [&](const core::Value& v) { recovered = v.isObject(); });
        EXPECT_EQ(abort.calls, 1);
    }
    EXPECT_TRUE(recovered);

    // Takes the dialog out of the handler again, so that later tests do not inherit it.
    setErrorDialogHook({});
    owner->destroy();
    errorLogSettings() = saved;
}

// The dialog of the default handler with the shipped Italian table: a picture to look at for
// German left, and no text cut off.
TEST(QErrorDialog, TheDefaultHandlersDialogInItalian) {
    test::TempDir tmp;
    ErrorLogSettings saved = errorLogSettings();
    errorLogSettings().folder = tmp.folder();
    test::ScopedRecordingServices rec;
    // The Italian texts must be in place before the error description is looked up and the dialog
    // is built, as both take their words from the string table.
    const test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    installErrorDialog();
    auto owner = gui::makeWindow<QErrorDialogForm>(nullptr);
    rec->active = owner;
    core::Error e = missingFile(core::resString(5455, "Fehler"));
    KB_ROUTINE("POSEDIT:INIT");
    std::vector<std::string> clipped;
    std::string ignore;
    ScopedDialogAnswer answer([&](QErrorDialog& d, gui::ModalRequest&) {
        // The dialog is shown and its pending events are run first, so that sizes are final when
        // the picture is taken and the texts are measured.
        d.dialog()->show();
        QApplication::processEvents();
        ignore = d.ignoreButtonControl()->caption();
        EXPECT_TRUE(d.dialog()->grab().save(
            QString::fromStdString(std::string(KB_TEST_BIN_DIR) + "/italian_errordialog.png")));
        // Collected here while the dialog is open and judged after the handler has returned.
        clipped = test::clippedTexts(d.dialog());
        d.ignoreButtonControl()->click();
        return 0;
    });
    qDefError(e);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(ignore, "Ignora");
    std::string list;
    for (const std::string& c : clipped) list += "\n  " + c;
    EXPECT_TRUE(clipped.empty()) << list;
    setErrorDialogHook({});
    owner->destroy();
    errorLogSettings() = saved;
}

// A key as the keyboard sends it to the control that has the focus.
void pressKey(QWidget* w, Qt::Key key) {
    // sendEvent delivers at once and straight to the widget, so the result can be read on return
    // and the test does not depend on the window having the real keyboard focus.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Enter must choose Ignorieren, the default button, although the focus is on the abort button.
// Escape chooses abort whether Ignorieren is enabled or not.
TEST(QErrorDialog, EnterIgnoresAndEscapeCancels) {
    struct Case {
        Qt::Key key;
        int ignore;
        int choice;
    } cases[] = {
        {Qt::Key_Return, 1, kChoiceIgnore},
        {Qt::Key_Enter, 1, kChoiceIgnore},
        {Qt::Key_Escape, 1, kChoiceAbort},
        {Qt::Key_Escape, 0, kChoiceAbort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "/" << c.ignore);
        ScopedDialogAnswer answer([&](QErrorDialog& d, gui::ModalRequest&) {
            EXPECT_EQ(d.defaultButton(), d.ignoreButtonControl());
            EXPECT_EQ(d.currentControl(), d.cancelButtonControl());
            pressKey(d.cancelButtonControl()->widget(), c.key);
            // This click ends a dialog that is still undecided. For the two Enter rows it gives
            // abort in place of ignore, so an Enter without effect shows up as a wrong choice.
            if (d.choice() == 0) d.cancelButtonControl()->click();  // the key did nothing
            return 0;
        });
        EXPECT_EQ(showErrorDialog(request(c.ignore, 2, 3)), c.choice);
    }
    // Without "Ignorieren" Enter chooses nothing: aborting takes a deliberate button.
    ScopedDialogAnswer answer([](QErrorDialog& d, gui::ModalRequest&) {
        // The default button is disabled here, and Enter must not fall back to the focused abort
        // button either; retry then closes the dialog.
        pressKey(d.cancelButtonControl()->widget(), Qt::Key_Return);
        EXPECT_EQ(d.choice(), 0);
        d.retryButtonControl()->click();
        return 0;
    });
    EXPECT_EQ(showErrorDialog(request(0, 2, 3)), kChoiceRetry);
}

// The handler with the real services of the window layer: the error dialog, with the log in a
// temporary folder.
class HandlerOnScreen : public ::testing::Test {
  protected:
    // Runs after the members are set up, so saved_ already holds the former settings when the
    // folder is changed.
    HandlerOnScreen() {
        errorLogSettings().folder = tmp.folder();
        installErrorDialog();
    }
    ~HandlerOnScreen() override {
        // The body of the destructor runs before the members go, so the dialog hook and the
        // settings are reset while the application and the temporary folder still exist.
        setErrorDialogHook({});
        errorLogSettings() = saved_;
        // A test may have loaded Italian as both modules, so both go back to German.
        core::stringTable().setProgramModule(core::germanModule());
        core::stringTable().setLibraryModule(core::germanModule());
    }
    // Raises an open error of the file and answers its question with Ignore; whether the error
    // dialog asked (and its owner) or the message box.
    struct Asked {
        bool dialog = false;
        // Stays null when the box asked, and also when the dialog had no owner.
        core::Object* owner = nullptr;
        bool box = false;
        std::string text;
    };
    // The hook accepts either form of the question and notes which one came, so the caller can
    // check the choice the handler made.
    Asked raiseOpenError(const std::string& file) {
        Asked asked;
        test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            if (auto* d = dynamic_cast<QErrorDialog*>(r.window)) {
                asked.dialog = true;
                asked.owner = d->owner();
                asked.text = d->errorMessageControl()->caption();
                d->ignoreButtonControl()->click();
                return 0;
            }
            asked.box = r.kind == "MESSAGEBOX";
            asked.text = r.text;
            // A message box has no choice to read, so here the reply is the returned value itself.
            return static_cast<int>(core::kReplyCancel);
        });
        core::Error e;
        e.genCode = core::kGenOpen;
        e.osCode = 2;
        e.canDefault = true;
        e.fileName = file;
        // If the reply makes the handler abort, the abort ends at this block and the helper still
        // returns what it saw.
        core::protect([&] { qDefError(e); });
        return asked;
    }

    static inline int argc_ = 0;
    // The window layer's services (the running toolkit application is used).
    gui::Application application{argc_, nullptr};
    test::TempDir tmp;

  private:
    ErrorLogSettings saved_ = errorLogSettings();
    // Declared last and therefore undone first: qDefError stops being the handler before the
    // settings copy, the folder and the application are destroyed.
    core::ErrorHandlerScope handler_{qDefError};
};

// Goes through four states of the screen. The dialog needs some visible window, not a focused one;
// focus only decides who owns it.
TEST_F(HandlerOnScreen, TheDialogAsksWheneverAWindowOfTheProgramIsShown) {
    // No window on screen: the message box.
    for (QWidget* w : QApplication::topLevelWidgets()) ASSERT_FALSE(w->isVisible()) << w;
    // With nothing visible the question must fall back to the message box.
    Asked none = raiseOpenError("POS.DBF");
    EXPECT_TRUE(none.box);
    EXPECT_FALSE(none.dialog);

    // A secondary window (a modeless dialog of the program) has the focus: the dialog,
    // owned by it.
    auto second = gui::makeWindow<gui::DialogWindow>(nullptr, core::Symbol("_QERRORDIALOG"), false);
    second->widget()->show();
    QApplication::setActiveWindow(second->widget()->window());
    second->control(QErrorDialogForm::kCancelButton)->setFocus();
    Asked secondary = raiseOpenError("POS.DBF");
    EXPECT_TRUE(secondary.dialog);
    EXPECT_FALSE(secondary.box);
    EXPECT_EQ(secondary.owner, second.get());

    // The window stays on screen, but the focus is nowhere (as under X11): the dialog.
    QApplication::setActiveWindow(nullptr);
    // Unsetting the active window may leave a focus widget behind, so its focus is cleared as
    // well.
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    Asked unfocused = raiseOpenError("POS.DBF");
    EXPECT_TRUE(unfocused.dialog);
    EXPECT_FALSE(unfocused.box);

    // The focus is in a window that is none of the program's window objects (a message box,
    // the wait box): the dialog, without owner.
    QWidget plain;
    // The plain window is shown before the other is hidden. What remains visible belongs to no
    // window object, so the dialog appears but has no owner.
    plain.show();
    second->widget()->hide();
    QApplication::setActiveWindow(nullptr);
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    Asked nowhere = raiseOpenError("POS.DBF");
    EXPECT_TRUE(nowhere.dialog);
    EXPECT_FALSE(nowhere.box);
    EXPECT_EQ(nowhere.owner, nullptr);
    plain.hide();
    second->destroy();
}

// The buttons of the fallback box, read off the toolkit's box itself.
struct BoxButtons {
    std::vector<std::string> texts;
    std::string preselected, escape;
};
// Asks the window layer for a message box, reads its buttons in the hook and lets it end with the
// cancel reply. defaultButton counts from 1: with RetryCancel, 2 preselects "Abbrechen".
BoxButtons boxButtons(core::BoxButtons buttons, int defaultButton) {
    BoxButtons seen;
    test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        auto* box = qobject_cast<QMessageBox*>(r.dialog);
        EXPECT_NE(box, nullptr);
        if (!box) return 0;
        // The & in a button's text marks its keyboard shortcut and is removed, so that plain words
        // are compared.
        for (QAbstractButton* b : box->buttons())
            seen.texts.push_back(b->text().remove('&').toStdString());
        if (box->defaultButton())
            seen.preselected = box->defaultButton()->text().remove('&').toStdString();
        if (box->escapeButton())
            seen.escape = box->escapeButton()->text().remove('&').toStdString();
        return static_cast<int>(core::kReplyCancel);
    });
    core::BoxRequest request;
    request.caption = "Fehler";
    request.text = "Text";
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    core::services().messageBox(request);
    // The order of the buttons in a box depends on the platform's style. Sorting makes the
    // comparison independent of it, which is why the expected lists are alphabetical.
    std::sort(seen.texts.begin(), seen.texts.end());
    return seen;
}

// A small Italian string module as the program loads it with the language "I".
void loadItalianTestModule(const test::TempDir& tmp) {
    // Each line of the module is a number, an equals sign and the text, in UTF-8. The file goes
    // into the test's temporary folder.
    const std::string module = tmp.file("KerbatoI.txt");
    test::spit(module,
               "5120=Errore\n5136=Codice errore\n5139=Messaggio di errore\n"
               "5080=Si \xC3\xA8 verificato il seguente errore:\n5029=Annulla\n"
               "5232=Termina il programma\n5170=Ignora\n5294=Riprova\n5088=Stampa\n"
               "5077=Nome del file\n5058=Descrizione\n5266=Sottosistema\n5288=Operazione\n"
               "5050=Sequenza delle chiamate\n5303=Riga\n1750=OK\n1751=S\xC3\xAC\n1752=No\n"
               "1821=Errore di apertura\n1832=File danneggiato\n1700=Il file della tabella "
               "\xC3\xA8 incompleto.\n");
    // The one file serves as program and as library module, so texts looked up in either come out
    // Italian. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(os::loadProgramModule(module));
    ASSERT_TRUE(os::loadLibraryModule(module));
}

// Asks for the same boxes before and after the language change; the box must take its words from
// the string modules in force when it opens.
TEST_F(HandlerOnScreen, TheBoxesSpeakTheProgramLanguage) {
    BoxButtons retry = boxButtons(core::BoxButtons::RetryCancel, 2);
    EXPECT_EQ(retry.texts, (std::vector<std::string>{"Abbrechen", "Wiederholen"}));
    EXPECT_EQ(retry.preselected, "Abbrechen");
    EXPECT_EQ(retry.escape, "Abbrechen");
    EXPECT_EQ(boxButtons(core::BoxButtons::YesNo, 1).texts,
              (std::vector<std::string>{"Ja", "Nein"}));
    EXPECT_EQ(boxButtons(core::BoxButtons::Ok, 1).texts, std::vector<std::string>{"OK"});

    loadItalianTestModule(tmp);
    retry = boxButtons(core::BoxButtons::RetryCancel, 2);
    EXPECT_EQ(retry.texts, (std::vector<std::string>{"Annulla", "Riprova"}));
    EXPECT_EQ(retry.preselected, "Annulla");
    EXPECT_EQ(boxButtons(core::BoxButtons::YesNo, 1).texts,
              (std::vector<std::string>{"No", "S\xC3\xAC"}));

    // The toolkit's own texts follow the language where its translations are installed, and
    // everything above holds without them.
    const bool german = gui::loadToolkitTranslations("D");
    if (german) {
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    }
    const bool italian = gui::loadToolkitTranslations("I");
    if (italian) {
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annulla");
    }
    // There is nothing to load for "E". The source text must come back, also after Italian was
    // active.
    EXPECT_FALSE(gui::loadToolkitTranslations("E"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    // The skip comes last, so the checks above have already run and can still fail the test.
    if (!german || !italian) GTEST_SKIP() << "the toolkit's translations are not installed";
}

// A table whose file lost its end, in a folder with a long name: the dialog names the table's
// file whole (its end readable), with the description in the program language; screenshots of
// the German and the Italian dialog.
TEST_F(HandlerOnScreen, ADamagedTableIsDescribedInTheProgramLanguageAndNamedWhole) {
    std::string folder = tmp.file("Daten");
    // The four parts add 34 characters each, 136 in all, which makes the path long enough to put
    // the shortening of the file line to the test.
    for (int i = 0; i < 4; ++i) folder += "/Baustellen-Archiv-Niederlassung-" + std::to_string(i);
    std::filesystem::create_directories(folder);
    const std::string dbf = folder + "/AllGef.DBF";
    ASSERT_TRUE(rdd::DbfTable::create(dbf, test::structureOf({test::row("NAME", "C", 20)})));
    {
        // The block closes the table before its file is cut, so nothing is written to it
        // afterwards.
        auto t = rdd::DbfTable::open(dbf, rdd::OpenMode{false, false});
        ASSERT_TRUE(t);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(t->append());
        EXPECT_TRUE(t->commit());
    }
    // A record takes 21 bytes, the 20 of NAME and the deletion mark, so 30 bytes less removes more
    // than one record while the header still says 4.
    std::filesystem::resize_file(dbf, std::filesystem::file_size(dbf) - 30);

    // German has to come first: the Italian module, once loaded, stays until the fixture is torn
    // down.
    for (const char* language : {"D", "I"}) {
        SCOPED_TRACE(language);
        if (std::string(language) == "I") loadItalianTestModule(tmp);
        QWidget mainWindow;  // a window of the program on screen
        mainWindow.show();
        std::string message, details, log;
        bool shot = false;
        test::ScopedModalHook hook([&](gui::ModalRequest& r) {
            auto* d = dynamic_cast<QErrorDialog*>(r.window);
            EXPECT_NE(d, nullptr) << r.kind;
            if (!d) return 0;
            message = d->errorMessageControl()->caption();
            EXPECT_EQ(d->ignoreButtonControl()->caption(),
                      std::string(language) == "D" ? "Ignorieren" : "Ignora");
            d->dialog()->show();
            shot = d->dialog()->grab().save(QString::fromStdString(
                std::string(KB_TEST_BIN_DIR) + "/../QErrorDialog-" + language + ".png"));
            d->ignoreButtonControl()->click();
            return 0;
        });
        // Removed in each round, so that the log read below holds only this round's error.
        std::filesystem::remove(tmp.file(kErrorLogName));
        KB_ROUTINE("ALLGEF:INIT");
        // Opening the cut file raises the error from inside open, which asks through the dialog.
        // After Ignore it returns no table.
        EXPECT_FALSE(rdd::DbfTable::open(dbf, rdd::OpenMode{true, false}));
        EXPECT_EQ(hook.calls, 1);
        EXPECT_TRUE(shot);
        log = test::slurp(tmp.file(kErrorLogName));

        const std::string described = std::string(language) == "D"
                                          ? "Die Tabellendatei ist unvollst\xC3\xA4ndig"
                                          : "Il file della tabella \xC3\xA8 incompleto.";
        EXPECT_NE(message.find(described), std::string::npos) << message;
        // The technical English text belongs in the log and must not reach the user's message.
        EXPECT_EQ(message.find("truncated"), std::string::npos) << message;
        // The line of the file keeps the table's file name at its end, shortened, if at all,
        // in its middle.
        const std::string label = std::string(language) == "D" ? "Datei-Name: " : "Nome del file: ";
        const size_t at = message.find(label);
        ASSERT_NE(at, std::string::npos) << message;
        const std::string line = message.substr(at, message.find("\r\n", at) - at);
        EXPECT_NE(line.find("/AllGef.DBF"), std::string::npos) << line;
        // "/AllGef.DBF" has 11 characters. The label alone has at least 12, so the subtraction
        // cannot go below zero.
        EXPECT_EQ(line.substr(line.size() - 11), "/AllGef.DBF") << line;
        // The log names the whole file and keeps the technical text on a line of its own.
        EXPECT_NE(log.find("FileName        :" + dbf + "\r\n"), std::string::npos);
        EXPECT_NE(log.find("Detail          :table file is truncated: header says 4 records"),
                  std::string::npos)
            << log;
        mainWindow.hide();
    }
}

}  // namespace
}  // namespace kb::app
