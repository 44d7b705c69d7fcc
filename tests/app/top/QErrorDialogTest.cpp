#include <QDialog>
#include <QPixmap>
#include <QProcess>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/ErrorPrinter.h"
#include "app/QErrorDialog.h"
#include "app/base/ErrorLog.h"
#include "platform/core/Error.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ModalHook.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "support/gui/ModalGuard.h"

namespace kb::app {
namespace {

// Answers the expected error dialogs for a scope and counts them.
class ScopedDialogAnswer : public test::ScopedModalHook {
  public:
    explicit ScopedDialogAnswer(std::function<int(QErrorDialog&, gui::ModalRequest&)> answer)
        : ScopedModalHook([answer](gui::ModalRequest& r) {
              auto* d = dynamic_cast<QErrorDialog*>(r.window);
              EXPECT_NE(d, nullptr) << r.kind;
              EXPECT_EQ(r.kind, "QERRORDIALOG");
              return d ? answer(*d, r) : 0;
          }) {}
};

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

std::string pdfText(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    EXPECT_EQ(
        QProcess::execute("pdftotext", {QString::fromStdString(pdf), QString::fromStdString(txt)}),
        0);
    return test::slurp(txt);
}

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
        EXPECT_EQ(d->currentControl(), d->cancelButtonControl());
        EXPECT_EQ(d->choice(), 0);
        d->destroy();
    }
}

TEST(QErrorDialog, ShowsTextCaptionAndDetails) {
    auto d = gui::makeWindow<QErrorDialog>(request(1, 2, 3));
    EXPECT_EQ(d->caption(), "Fehler");
    EXPECT_EQ(d->errorMessageControl()->caption(),
              "Fehler-Code:  OPEN ERROR\r\nDatei-Name: POS.DBF\r\n");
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

TEST(QErrorDialog, EachButtonGivesItsChoice) {
    struct Case {
        int id;
        int choice;
    } cases[] = {{103, kChoiceIgnore}, {104, kChoiceRetry}, {102, kChoiceAbort}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ScopedDialogAnswer answer([&](QErrorDialog& d, gui::ModalRequest&) {
            EXPECT_EQ(d.choice(), 0);
            d.controlAs<gui::PushButton>(c.id)->click();
            return 0;
        });
        EXPECT_EQ(showErrorDialog(request(1, 2, 3)), c.choice);
        EXPECT_EQ(answer.calls, 1);
    }
}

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

TEST(QErrorDialog, ClosingThroughTheSystemMenuGivesNoChoice) {
    ScopedDialogAnswer answer([](QErrorDialog&, gui::ModalRequest& r) {
        r.dialog->close();
        return 0;
    });
    EXPECT_EQ(showErrorDialog(request(1, 2, 3)), kChoiceNone);
    EXPECT_EQ(answer.calls, 1);
}

TEST(QErrorDialog, ButtonMethodsAreFoundByName) {
    auto d = gui::makeWindow<QErrorDialog>(request(1, 2, 3));
    for (const char* m : {"IGNOREBUTTON", "RETRYBUTTON", "CANCELBUTTON", "PRINTBUTTON", "CHOICE"})
        EXPECT_TRUE(d->respondsTo(m)) << m;
    d->send("RETRYBUTTON");
    EXPECT_EQ(d->send("CHOICE").asNumber(), kChoiceRetry);
    d->destroy();
}

TEST(QErrorDialog, PrintButtonPrintsTheReportAndKeepsTheDialogOpen) {
    test::TempDir tmp;
    const std::string pdf = tmp.file("error.pdf");
    ErrorDialogRequest r = request(1, 2, 3);
    r.details.push_back(std::string(150, 'W') + "ENDE");  // wider than the page
    ScopedDialogAnswer answer([&](QErrorDialog& d, gui::ModalRequest&) {
        d.setPrintDevice(print::PrintingDevice::pdfFile(pdf));
        d.printButtonControl()->click();
        EXPECT_EQ(d.choice(), 0);
        d.ignoreButtonControl()->click();
        return 0;
    });
    EXPECT_EQ(showErrorDialog(r), kChoiceIgnore);
    ASSERT_TRUE(std::filesystem::exists(pdf));

    const std::string text = pdfText(pdf);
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
    size_t pos = 0;
    for (const char* s : inOrder) {
        size_t at = text.find(s, pos);
        EXPECT_NE(at, std::string::npos) << s << " in\n" << text;
        if (at != std::string::npos) pos = at;
    }
    // The wide line is broken inside the word: no printed line holds all of it, yet its pieces
    // follow each other.
    EXPECT_EQ(text.find(std::string(150, 'W') + "ENDE"), std::string::npos);
    std::string joined;
    for (char ch : text.substr(text.find("WWW")))
        if (ch != '\n') joined += ch;
    EXPECT_EQ(joined.rfind(std::string(150, 'W') + "ENDE", 0), 0u) << text;
}

TEST(QErrorDialog, PrintButtonWithoutPrinterDoesNothing) {
    auto d = gui::makeWindow<QErrorDialog>(request(1, 2, 3));
    d->setPrintDevice(print::PrintingDevice("no such printer here"));
    d->printButton();
    EXPECT_EQ(d->choice(), 0);
    d->destroy();
}

TEST(ErrorPrinter, TextLinesPrintBelowTheDateLine) {
    test::TempDir tmp;
    const std::string pdf = tmp.file("three.pdf");
    ErrorPrinter p("Warnung", "erste\r\nzweite\r\ndritte", {"eins", "zwei"},
                   print::PrintingDevice::pdfFile(pdf));
    ASSERT_TRUE(p.isValid());
    ASSERT_TRUE(p.start()) << p.lastError();
    const std::string text = pdfText(pdf);
    size_t date = text.find(" - ");
    ASSERT_NE(date, std::string::npos) << text;
    size_t a = text.find("erste", date), b = text.find("zweite", date),
           c = text.find("dritte", date);
    size_t d1 = text.find("eins", date), d2 = text.find("zwei\n", date);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d1);
    EXPECT_LT(d1, d2);
    EXPECT_NE(d2, std::string::npos) << text;
    EXPECT_EQ(text.find("Warnung"), 0u) << text;
}

TEST(QErrorDialog, DefaultHandlerAsksThroughTheDialog) {
    test::TempDir tmp;
    ErrorLogSettings saved = errorLogSettings();
    errorLogSettings().folder = tmp.folder();
    test::ScopedRecordingServices rec;
    installErrorDialog();
    auto owner = gui::makeWindow<QErrorDialogForm>(nullptr);
    rec->active = owner;

    core::Error e;
    e.genCode = 21;
    e.osCode = 2;
    e.severity = 2;
    e.canDefault = true;
    e.canRetry = true;
    e.fileName = "POS.DBF";
    e.description = "Datei nicht gefunden";

    KB_ROUTINE("POSEDIT:INIT");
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
        static bool saved = false;
        if (!saved) {
            saved = true;
            std::string path = std::string(KB_TEST_BIN_DIR) + "/QErrorDialog.png";
            EXPECT_TRUE(d.dialog()->grab().save(QString::fromStdString(path)));
        }
        d.controlAs<gui::PushButton>(answerWith == kChoiceRetry ? 104 : 103)->click();
        return 0;
    });
    core::Value first = qDefError(e);
    EXPECT_TRUE(first.isLogical() && first.asLogical());
    answerWith = kChoiceIgnore;
    core::Value v = qDefError(e);
    EXPECT_TRUE(v.isLogical() && !v.asLogical());
    EXPECT_EQ(answer.calls, 2);
    EXPECT_TRUE(rec->boxes.empty());

    // Inside a protected block the abort button leaves the block with the error record.
    bool recovered = false;
    {
        ScopedDialogAnswer abort([&](QErrorDialog& d, gui::ModalRequest&) {
            EXPECT_EQ(d.cancelButtonControl()->caption(), "Abbrechen");
            d.cancelButtonControl()->click();
            return 0;
        });
        core::protect([&] { qDefError(e); },
                      [&](const core::Value& v) { recovered = v.isObject(); });
        EXPECT_EQ(abort.calls, 1);
    }
    EXPECT_TRUE(recovered);

    setErrorDialogHook({});
    owner->destroy();
    errorLogSettings() = saved;
}

}  // namespace
}  // namespace kb::app
