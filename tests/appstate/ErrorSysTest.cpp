/*
 * Feeds error records to the default handler, through core::raiseError or by a direct call of
 * qDefError, and checks the answer together with the dialog requests, boxes, log text, tones and
 * exit codes it leaves. The fixture replaces process-wide services, settings, flags and hooks
 * before a test and resets them after it. With a window active or shown the dialog hook is asked,
 * otherwise a message box. An abort unwinds to the enclosing core::protect, or reaches the
 * end-of-program hook when there is none. Further tests cover the dialog model, the printout and
 * the exit diagnostics.
 */
#include "appstate/ErrorSys.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "appstate/ErrorLog.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

namespace kb::appstate {
namespace {

using core::Error;
using core::Value;

// Adds the pitches to what the base class records; the second argument of tone() is dropped, so
// tests can compare the order of the tones but not that value.
class ToneServices : public test::RecordingServices {
  public:
    std::vector<int> tones;
    void tone(int hertz, int) override { tones.push_back(hertz); }
};

// Carries no behaviour: a test puts one into rec_->active so that the handler finds an active
// window.
class WindowObject : public core::Object {};

// A fixed environment for every test: the log in a temporary folder, a fixed clock and fixed
// version texts, the handler installed, the dialog hook and the end of the program recorded.
class ErrorSysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The earlier services are kept so that TearDown can put them back; the installation is
        // process-wide and would otherwise outlast the fixture.
        previous_ = core::installServices(rec_);
        auto& s = errorLogSettings();
        s.folder = tmp_.folder();
        s.runtimeVersion = "Kerbato2 runtime, version 1.0";
        s.programFile = "/opt/kerbato2/Kerbato2";
        s.programVersion = "2.51j";
        // The clock hands out the date and the seconds since midnight: 9 * 3600 + 5 * 60 + 7 is
        // 32707, which the log shows as 09:05:07.
        s.clock = [](core::Date& d, int& seconds) {
            d = core::Date::fromYmd(2026, 12, 21);
            seconds = 9 * 3600 + 5 * 60 + 7;
        };
        // These switches live outside the fixture, so they are set here explicitly and a test does
        // not depend on what ran before it.
        setShutdown(false);
        core::setNetErr(false);
        setBeepOnError(false);
        setErrorDialogHook({});
        // The hook records the code and returns, where a real end of the program would not. An
        // abort outside a protected block therefore comes back to the test, which can go on
        // checking.
        setEndProgramHook([this](int code) { exitCodes_.push_back(code); });
    }
    // The hooks installed by the fixture capture `this`, so they have to be cleared before the
    // object goes away; a later error would otherwise call into a destroyed fixture.
    void TearDown() override {
        setErrorDialogHook({});
        setEndProgramHook({});
        setShutdown(false);
        setBeepOnError(false);
        errorLogSettings() = ErrorLogSettings{};
        core::installServices(previous_);
    }

    // A window is active and the dialog answers `choice`; the requests are kept.
    void dialogAnswers(int choice) {
        // Without an active or shown window the handler would turn to the message box and the hook
        // below would not be asked.
        rec_->active = std::make_shared<WindowObject>();
        // `choice` is captured by value because the hook is called long after this function has
        // returned. Calling dialogAnswers again replaces the answer but keeps the requests
        // collected so far.
        setErrorDialogHook([this, choice](const ErrorDialogRequest& r) {
            requests_.push_back(r);
            return choice;
        });
    }

    std::string log() const { return test::slurp(tmp_.file(kErrorLogName)); }
    bool logExists() const { return std::filesystem::exists(tmp_.file(kErrorLogName)); }

    // Builds a failed open that can be retried. The OS code and canDefault are the two inputs that
    // decide whether the handler stays quiet or asks, so they are left to the caller.
    static Error openError(int osCode, bool canDefault) {
        Error e;
        e.genCode = core::kGenOpen;
        e.osCode = osCode;
        e.canDefault = canDefault;
        e.canRetry = true;
        e.fileName = "/data/FIRMA.DBF";
        return e;
    }

    test::TempDir tmp_;
    std::shared_ptr<ToneServices> rec_ = std::make_shared<ToneServices>();
    std::shared_ptr<core::Services> previous_;
    // As a member this is in force from before SetUp until after TearDown, so core::raiseError
    // reaches qDefError during the whole test body.
    core::ErrorHandlerScope handler_{qDefError};
    std::vector<ErrorDialogRequest> requests_;
    std::vector<int> exitCodes_;
};

TEST_F(ErrorSysTest, SharingOrLockViolationThatCanDefaultFailsQuietly) {
    for (int os : {32, 33}) {
        // The flag is cleared for both passes; otherwise the second code would pass on the flag
        // left by the first.
        core::setNetErr(false);
        Error e = openError(os, true);
        // The quiet path answers false and sets the network error flag, which is how the caller
        // learns that the file is in use. No box appears and no log file is created.
        Value v = core::raiseError(e);
        ASSERT_TRUE(v.isLogical());
        EXPECT_FALSE(v.asLogical());
        EXPECT_TRUE(core::netErr());
    }
    EXPECT_TRUE(rec_->boxes.empty());
    EXPECT_FALSE(logExists());
}

TEST_F(ErrorSysTest, OtherOpenErrorsAreLoggedAndAsked) {
    struct Case {
        int os;
        bool canDefault;
    };
    // The quiet path needs both conditions: code 2 can default but is no sharing or lock
    // violation, while 32 and 33 lack the default. So each of the three is logged and asked.
    for (Case c : {Case{2, true}, Case{32, false}, Case{33, false}}) {
        requests_.clear();
        dialogAnswers(kChoiceRetry);
        Error e = openError(c.os, c.canDefault);
        Value v = core::raiseError(e);
        EXPECT_TRUE(core::answerIsRetry(v)) << c.os;
        ASSERT_EQ(requests_.size(), 1u) << c.os;
        // The flags carry the record's permissions to the dialog: 1 for ignore when the error can
        // default, 2 for retry when it can be retried. Abort is 0 because no protected block
        // surrounds the call.
        EXPECT_EQ(requests_[0].ignoreFlags, c.canDefault ? 1 : 0);
        EXPECT_EQ(requests_[0].retryFlags, 2);
        EXPECT_EQ(requests_[0].abortFlags, 0);
    }
    EXPECT_FALSE(core::netErr());
    // Three records, each after the first preceded by an empty line.
    const std::string text = log();
    size_t count = 0;
    for (size_t p = text.find("*****ERROR"); p != std::string::npos;
         p = text.find("*****ERROR", p + 1))
        ++count;
    EXPECT_EQ(count, 3u);
    // rfind with position 0 tests for a prefix: the file begins with the stars themselves, with no
    // empty line in front of the first record.
    EXPECT_EQ(text.rfind(std::string(23, '*'), 0), 0u);
    EXPECT_NE(text.find(std::string(20, '-') + "\r\n\r\n" + std::string(23, '*') + "ERROR"),
              std::string::npos);
    // The fixture does not reset this counter, so earlier tests may have raised it; hence "at
    // least 3" and not an exact number.
    EXPECT_GE(reportedErrorCount(), 3);
}

TEST_F(ErrorSysTest, UndefinedVariableIsNeverRetried) {
    dialogAnswers(kChoiceIgnore);
    Error e;
    e.genCode = core::kGenNoVar;
    e.canRetry = true;
    e.canDefault = true;
    // The handler works on the caller's own record: it clears canRetry there for this code, and
    // the request built afterwards has no retry flag although the test had switched retry on.
    Value v = qDefError(e);
    EXPECT_FALSE(e.canRetry);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].retryFlags, 0);
    EXPECT_EQ(requests_[0].ignoreFlags, 1);
    EXPECT_FALSE(ErrorDialogModel(requests_[0]).retryEnabled());
    // Ignoring an error that can default yields the logical false.
    EXPECT_TRUE(v.isLogical() && !v.asLogical());
}

TEST_F(ErrorSysTest, WarningCaptionAndFirstLine) {
    dialogAnswers(kChoiceIgnore);
    Error e = openError(2, true);
    // Severity 1 changes both the caption and the label that starts the text. The second record
    // keeps its default severity and gets "Fehler" and "Fehler-Code:".
    e.severity = 1;
    qDefError(e);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].caption, "Warnung");
    EXPECT_EQ(requests_[0].text.rfind("Warnung :  FEHLER BEIM ÖFFNEN\r\n", 0), 0u)
        << requests_[0].text;

    Error f = openError(2, true);
    qDefError(f);
    EXPECT_EQ(requests_[1].caption, "Fehler");
    EXPECT_EQ(requests_[1].text.rfind("Fehler-Code:  FEHLER BEIM ÖFFNEN\r\n", 0), 0u);
}

// The caption is chosen before the severity is raised to 3, so the dialog still says "Warnung" for
// a record that leaves the handler as catastrophic. Swapping these steps in the handler would
// change the caption.
TEST_F(ErrorSysTest, PointerSubstituteMakesTheErrorCatastrophicAfterTheCaption) {
    dialogAnswers(kChoiceIgnore);
    Error e;
    e.genCode = core::kGenArg;
    e.severity = 1;
    e.canSubstitute = true;
    e.substituteType = core::kTypePtr;
    qDefError(e);
    EXPECT_EQ(e.severity, 3);
    EXPECT_EQ(requests_.at(0).caption, "Warnung");
}

TEST_F(ErrorSysTest, MessageLayout) {
    Error e;
    e.genCode = core::kGenArg;
    e.description = "Falscher Wert";
    e.subSystem = "DBFCDX";
    e.subCode = 1021;
    e.subCodeText = "Datentyp";
    e.operation = "FIELDPUT";
    // The symbol is written in mixed case but appears as FIELDPUT in the text below.
    e.funcSym = core::Symbol("fieldPut");
    // The whole name, however long: the table is named at its end.
    e.fileName = "/srv/" + std::string(300, 'x') + "/DBF/AllGef.DBF";
    e.arg = "abc";
    e.argType = core::kTypeString;
    e.argNum = 2;
    e.argTypeReq = core::kTypeLong;
    // The lines follow a fixed order and end in CR LF. The description appears twice, directly
    // under the heading and again in the last line, and the sub code text stands in brackets
    // behind its number.
    EXPECT_EQ(qErrorMessage(e),
              "Fehler-Code:  FEHLER IM ARGUMENT\r\n"
              "Falscher Wert\r\n"
              "Subsystem: DBFCDX\r\n"
              "Fehler-Subcode: 1021 (Datentyp)\r\n"
              "Vorgang: FIELDPUT\r\n"
              "Funktion: FIELDPUT\r\n"
              "Datei-Name: " +
                  std::string("/srv/") + std::string(300, 'x') + "/DBF/AllGef.DBF" +
                  "\r\n"
                  "Argument: abc\r\n"
                  "Typ: STRING\r\n"
                  "Nummer Argument: 2\r\n"
                  "Erforderlicher Typ: LONG\r\n"
                  "Beschreibung: Falscher Wert\r\n");

    // Only what is set; a required type equal to the given one is not repeated.
    Error g;
    // Without a generic code the description takes the place of the code's text in the heading, so
    // it is not repeated as a second line there; the last line still carries it. Neither type line
    // appears here.
    g.genCode = core::kGenNone;
    g.description = "Nichts gefunden";
    g.argType = core::kTypeLong;
    g.argTypeReq = core::kTypeLong;
    EXPECT_EQ(qErrorMessage(g),
              "Fehler-Code:  Nichts gefunden\r\nBeschreibung: Nichts gefunden\r\n");
}

// Calls itself until `depth` routines named LEVEL are on the call chain, then takes the chain at
// the deepest point, while they are all still active. Taken after the return, it would no longer
// contain them.
void nested(int depth, std::vector<std::string>& out) {
    KB_ROUTINE("LEVEL");
    if (depth > 1) return nested(depth - 1, out);
    out = callChainLines(20);
}

TEST_F(ErrorSysTest, CallChainIsCutAfterTwentyRoutines) {
    std::vector<std::string> lines;
    nested(25, lines);
    // 25 routines are active and the limit is 20, so the result is the heading plus 20 lines, 21
    // in total.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "Aufruf-Reihenfolge: ");
    EXPECT_EQ(lines[1].rfind("LEVEL (Zeile: ", 0), 0u) << lines[1];

    // In the handler: the log text has the chain line by line, the dialog the lines apart.
    dialogAnswers(kChoiceRetry);
    {
        // The macro registers the routine for its enclosing scope, so the braces here decide the
        // nesting. The chain lists the innermost first: heading, INNER, OUTER, which makes the
        // three detail lines.
        KB_ROUTINE("OUTER");
        {
            KB_ROUTINE("INNER");
            Error e = openError(2, false);
            core::raiseError(e);
        }
    }
    ASSERT_EQ(requests_.size(), 1u);
    ASSERT_EQ(requests_[0].details.size(), 3u);
    EXPECT_EQ(requests_[0].details[1].rfind("INNER (Zeile: ", 0), 0u);
    EXPECT_EQ(requests_[0].details[2].rfind("OUTER (Zeile: ", 0), 0u);
    // The dialog gets the chain through `details` and not in its text, whereas the log joins both
    // and puts an empty line before the object dump.
    EXPECT_EQ(requests_[0].text.find("Aufruf"), std::string::npos);
    const std::string text = log();
    const std::string expected = "Aufruf-Reihenfolge: \r\n" + requests_[0].details[1] + "\r\n" +
                                 requests_[0].details[2] + "\r\n\r\nError Object created:";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(ErrorSysTest, IgnoreGivesTheSubstituteOrFalse) {
    dialogAnswers(kChoiceIgnore);
    Error text;
    text.genCode = core::kGenArg;
    // canSubstitute alone is enough to offer Ignore. The answer is then the empty value of the
    // substitute type, here an empty string and not false.
    text.canSubstitute = true;
    text.substituteType = core::kTypeString;
    Value v = qDefError(text);
    ASSERT_TRUE(v.isString());
    EXPECT_EQ(v.asString(), "");
    EXPECT_EQ(requests_.at(0).ignoreFlags, 1);

    Error def;
    def.genCode = core::kGenArg;
    def.canDefault = true;
    v = qDefError(def);
    ASSERT_TRUE(v.isLogical());
    EXPECT_FALSE(v.asLogical());

    // Neither a substitute nor a default, and canRetry is not set either, so the request offers
    // neither Ignore nor Retry.
    Error none;
    none.genCode = core::kGenArg;
    dialogAnswers(kChoiceRetry);
    qDefError(none);
    EXPECT_EQ(requests_.back().ignoreFlags, 0);
    EXPECT_EQ(requests_.back().retryFlags, 0);
}

TEST_F(ErrorSysTest, ShutdownMakesTheHandlerInert) {
    // Beeping, a dialog answer and a retryable error are all prepared, so the empty lists below
    // show that the shutdown check comes before each of these effects. The answer is nil, which
    // differs from the false given on Ignore.
    setBeepOnError(true);
    dialogAnswers(kChoiceRetry);
    setShutdown();
    Error e = openError(2, false);
    EXPECT_TRUE(core::raiseError(e).isNil());
    EXPECT_TRUE(qDefErrorValue(Value("x")).isNil());
    EXPECT_TRUE(requests_.empty());
    EXPECT_TRUE(rec_->boxes.empty());
    EXPECT_TRUE(rec_->tones.empty());
    EXPECT_FALSE(logExists());
}

TEST_F(ErrorSysTest, BeepsThreeTonesOnlyWhenSwitchedOn) {
    dialogAnswers(kChoiceRetry);
    Error e = openError(2, false);
    qDefError(e);
    EXPECT_TRUE(rec_->tones.empty());
    setBeepOnError(true);
    qDefError(e);
    // The first call left nothing behind, so the list holds exactly the tones of the second call,
    // in rising order.
    EXPECT_EQ(rec_->tones, (std::vector<int>{440, 494, 523}));
}

TEST_F(ErrorSysTest, WithoutWindowTheBoxAsksAndCancelAbortsThroughTheProtectedBlock) {
    // A dialog hook exists, but no window is active: the box asks.
    setErrorDialogHook([this](const ErrorDialogRequest& r) {
        requests_.push_back(r);
        return kChoiceIgnore;
    });
    // Sets the reply for the next box. The hook above would answer Ignore, so getting a retry
    // shows that the box was asked and not the dialog.
    rec_->answer(core::kReplyRetry);
    int line = 0;
    {
        // The next statement has to stay directly below this macro: __LINE__ - 1 must give the
        // macro's own line, which is the number the call chain reports. Even a comment between the
        // two would break the comparison.
        KB_ROUTINE("OPENIT");
        line = __LINE__ - 1;
        Error e = openError(2, true);
        EXPECT_TRUE(core::answerIsRetry(core::raiseError(e)));
    }
    ASSERT_EQ(rec_->boxes.size(), 1u);
    const auto& box = rec_->boxes[0];
    EXPECT_EQ(box.caption, "Fehler");
    EXPECT_EQ(box.icon, core::BoxIcon::Error);
    EXPECT_EQ(box.buttons, core::BoxButtons::RetryCancel);
    // The second button is Cancel, so pressing Enter without reading does not repeat the failed
    // operation.
    EXPECT_EQ(box.defaultButton, 2);
    EXPECT_EQ(box.modality, core::BoxModality::Task);
    EXPECT_FALSE(box.owner);
    // The box joins the call chain to the message with bare carriage returns, two before the
    // heading and none after the last line, while the message itself keeps its CR LF endings.
    EXPECT_EQ(box.text, qErrorMessage(openError(2, true)) +
                            "\r\rAufruf-Reihenfolge: \rOPENIT (Zeile: " + std::to_string(line) +
                            ")");
    EXPECT_TRUE(requests_.empty());

    rec_->answer(core::kReplyCancel);
    Value recovered;
    // Cancel does not return to the raising code: control leaves raiseError, skips ADD_FAILURE and
    // reaches the second function with the error object. protect answers false because the block
    // did not run to its end, and the program is not ended.
    bool ran = core::protect(
        [] {
            Error e = openError(2, true);
            core::raiseError(e);
            ADD_FAILURE() << "abort returned";
        },
        [&recovered](const Value& v) { recovered = v; });
    EXPECT_FALSE(ran);
    auto obj = std::dynamic_pointer_cast<core::ErrorObject>(recovered.asObject());
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->error.genCode, core::kGenOpen);
    EXPECT_EQ(obj->error.fileName, "/data/FIRMA.DBF");
    EXPECT_TRUE(exitCodes_.empty());
}

// Any window of the program on screen makes the handler ask through the dialog, also when the
// focus is nowhere (X11) or in a window that is no window object (a box, the wait box); only
// without any window the box asks.
TEST_F(ErrorSysTest, AShownWindowWithoutTheFocusGetsTheDialog) {
    setErrorDialogHook([this](const ErrorDialogRequest& r) {
        requests_.push_back(r);
        return kChoiceIgnore;
    });
    // rec_->active stays empty here; a shown window is enough for the dialog to be used.
    rec_->windowShown = true;
    Error e = openError(2, true);
    EXPECT_FALSE(core::answerIsRetry(core::raiseError(e)));
    EXPECT_EQ(requests_.size(), 1u);
    EXPECT_TRUE(rec_->boxes.empty());

    rec_->windowShown = false;
    rec_->answerEnter();  // Cancel is preselected
    // The Enter reply is Cancel, which aborts. The protected block catches that abort, so the test
    // can go on to look at the box.
    core::protect([] {
        Error again = openError(2, true);
        core::raiseError(again);
    });
    EXPECT_EQ(requests_.size(), 1u);
    ASSERT_EQ(rec_->boxes.size(), 1u);
    // Enter and Escape both lead to Cancel, so neither key starts a retry by accident.
    EXPECT_EQ(rec_->boxes[0].enterReply(), core::kReplyCancel);
    EXPECT_EQ(rec_->boxes[0].escapeReply(), core::kReplyCancel);
}

// Bytes that cannot be shown appear as their codes in the dialog and the log; a description in
// the program language keeps the technical text for the log only, on a line of its own.
TEST_F(ErrorSysTest, UnprintableBytesShowAsCodesAndTheTechnicalTextGoesToTheLog) {
    dialogAnswers(kChoiceIgnore);
    Error e;
    e.genCode = core::kGenCorruption;
    e.canDefault = true;
    e.fileName =
        "/daten/Bau\x1A"
        "stelle.DBF";
    // The zero byte is appended as a character because a string literal would end at it. A lone
    // 0xFC is not valid UTF-8 and is therefore shown as its code, unlike the two-byte umlaut in
    // the description below.
    e.arg = std::string("Wert\xFC\x7F") + '\0' + "ende";
    // The literal is split after \xA4 because the following "d" is a hexadecimal digit and would
    // be read as part of the escape.
    core::setDescription(e,
                         "Die Indexdatei ist besch\xC3\xA4"
                         "digt.",
                         "bad key length 30958");
    core::raiseError(e);
    ASSERT_EQ(requests_.size(), 1u);
    const std::string& text = requests_[0].text;
    EXPECT_NE(text.find("Datei-Name: /daten/Bau<0x1A>stelle.DBF\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Argument: Wert<0xFC><0x7F><0x00>ende\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Beschreibung: Die Indexdatei ist besch\xC3\xA4"
                        "digt.\r\n"),
              std::string::npos);
    // The number occurs solely in the technical text, so its absence shows that this text does not
    // reach the dialog.
    EXPECT_EQ(text.find("30958"), std::string::npos) << text;
    const std::string record = log();
    // The umlaut that was C3 A4 in the program is the single byte E4 in the log, and the technical
    // text gets the separate "Detail" line right after the description.
    EXPECT_NE(record.find("Description     :Die Indexdatei ist besch\xE4"
                          "digt.\r\n"
                          "Detail          :bad key length 30958\r\n"
                          "FileName        :/daten/Bau<0x1A>stelle.DBF\r\n"),
              std::string::npos)
        << record;
}

// A line break in a file name or an operation cannot write a line of its own into the shared
// log (a forged record): it is shown as its code, in the log and in the dialog.
TEST_F(ErrorSysTest, LineBreaksInValuesNeverStartALogLine) {
    dialogAnswers(kChoiceIgnore);
    // Copies the shape of a record's first line, 23 stars, ERROR and 32 stars, with a line break
    // in front. Written through unchanged, it would look like the start of another record.
    const std::string forged = "\r\n" + std::string(23, '*') + "ERROR" + std::string(32, '*');
    Error e = openError(2, true);
    e.fileName = "/daten/X.DBF" + forged;
    e.operation = "OPEN\nFuncSym         :\x07";
    core::raiseError(e);
    const std::string record = log();
    EXPECT_NE(record.find("FileName        :/daten/X.DBF<0x0D><0x0A>***"), std::string::npos)
        << record;
    EXPECT_NE(record.find("Operation       :OPEN<0x0A>FuncSym         :<0x07>\r\n"),
              std::string::npos)
        << record;
    // The record also contains the message text shown to the user, so the file name has to be
    // escaped there as well as in its property line.
    EXPECT_NE(record.find("Datei-Name: /daten/X.DBF<0x0D><0x0A>***"), std::string::npos);
    size_t starts = 0;
    // Looks for stars directly after a line feed. The genuine heading stands at the very start of
    // the file with no line feed before it, so a hit could come solely from one of the values.
    for (size_t at = record.find("\n*****"); at != std::string::npos;
         at = record.find("\n*****", at + 1))
        ++starts;
    EXPECT_EQ(starts, 0u) << record;  // the record's own first line starts the file
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_NE(requests_[0].text.find("Datei-Name: /daten/X.DBF<0x0D><0x0A>"), std::string::npos);
}

// Whatever stands at the log's name in place of a regular file (a FIFO, a link to a file, a
// folder) never holds up the handler and is never written through: the dialog asks, and the
// record that was not written leaves a debug line naming the log file.
TEST_F(ErrorSysTest, ALogThatIsNoRegularFileIsNotWrittenAndLeavesADebugLine) {
    const std::string name = tmp_.file(kErrorLogName);
    const std::string target = tmp_.file("victim.txt");
    // Each entry pairs a name for the failure trace with a function that creates the obstacle at
    // the log's path. The functions capture `name` and `target` by reference, so both must outlive
    // the loop.
    const std::vector<std::pair<const char*, std::function<void()>>> hostile = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0); }},
        {"a link to a file",
         [&] {
             test::spit(target, "Wichtig");
             ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
         }},
        {"a folder", [&] { ASSERT_TRUE(std::filesystem::create_directory(name)); }},
    };
    for (const auto& [what, plant] : hostile) {
        SCOPED_TRACE(what);
        std::filesystem::remove(name);
        plant();
        dialogAnswers(kChoiceRetry);
        requests_.clear();
        rec_->debugLines.clear();
        ::alarm(60);  // a handler that waits ends the test program instead of the suite's run
        Error e = openError(2, false);
        // The direct call shows that the append itself reports failure; the handler call after it
        // shows that the failure does not stop the question or change the answer.
        EXPECT_FALSE(appendErrorLog("x\r\n", e));
        EXPECT_TRUE(core::answerIsRetry(qDefError(e)));
        ::alarm(0);
        EXPECT_EQ(requests_.size(), 1u);
        ASSERT_FALSE(rec_->debugLines.empty());
        EXPECT_NE(rec_->debugLines[0].find(name), std::string::npos) << rec_->debugLines[0];
        // Clears the place for the next obstacle. For the link this removes the link itself and
        // leaves its target, whose content is compared after the loop.
        std::filesystem::remove(name);
    }
    EXPECT_EQ(test::slurp(target), "Wichtig");
}

// Under the firm's umask in its shared set-group-ID folder every user's records reach the log.
TEST_F(ErrorSysTest, TheLogAndTheDumpMayBeWrittenByTheFolderGroup) {
    // With mask 022 a file created with 0666 would end up as 0644, without group write. Expecting
    // 0664 under both masks shows that the group bit does not depend on the umask.
    for (const mode_t mask : {mode_t{002}, mode_t{022}}) {
        SCOPED_TRACE(mask);
        test::TempDir shared;
        ASSERT_EQ(::chmod(shared.str().c_str(), 02775), 0);
        errorLogSettings().folder = shared.folder();
        // Set after the folder has been created and given its mode, so the mask affects the files
        // written below and not the folder.
        test::ScopedUmask umask(mask);
        Error e = openError(2, false);
        EXPECT_TRUE(appendErrorLog("x\r\n", e));
        EXPECT_TRUE(afDump(shared.folder()));
        EXPECT_EQ(test::modeOf(shared.file(kErrorLogName)), 0664);
        EXPECT_EQ(test::modeOf(shared.file(kDumpFileName)), 0664);
    }
}

TEST_F(ErrorSysTest, AbortCaptionAndEndOfProgramOutsideAProtectedBlock) {
    dialogAnswers(kChoiceAbort);
    Error e = openError(2, false);
    // With no protected block to unwind to, the handler calls the end hook with the error's
    // generic code. The recording hook returns, so the handler goes on and answers false.
    Value v = core::raiseError(e);
    EXPECT_EQ(exitCodes_, std::vector<int>{core::kGenOpen});
    EXPECT_TRUE(v.isLogical() && !v.asLogical());
    EXPECT_EQ(requests_.at(0).abortFlags, 0);
    EXPECT_EQ(ErrorDialogModel(requests_[0]).cancelCaption(), "Programm abbrechen");

    // Inside a protected block the dialog offers "Abbrechen"; closing it without a button aborts.
    dialogAnswers(kChoiceNone);
    bool ran = core::protect([] {
        Error f = openError(2, false);
        core::raiseError(f);
    });
    EXPECT_FALSE(ran);
    // Flags 3 tell the dialog that a protected block can take the abort, which turns the caption
    // from ending the program into a plain cancel. The exit list keeps its single entry from the
    // first part.
    EXPECT_EQ(requests_.back().abortFlags, 3);
    EXPECT_EQ(ErrorDialogModel(requests_.back()).cancelCaption(), "Abbrechen");
    EXPECT_EQ(exitCodes_.size(), 1u);
}

TEST_F(ErrorSysTest, AnyOtherValueBecomesARecordThatCanDefault) {
    dialogAnswers(kChoiceIgnore);
    // A value that is no error object is wrapped: it becomes the argument of a new record with
    // function DEFERROR and argument number 1. Since that record can default, Ignore is offered
    // and yields false.
    Value v = qDefErrorValue(Value("abc"));
    EXPECT_TRUE(v.isLogical() && !v.asLogical());
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].text,
              "Fehler-Code:  UNBEKANNTER FEHLER\r\nFunktion: DEFERROR\r\nArgument: abc\r\nNummer "
              "Argument: 1\r\n");
    EXPECT_EQ(requests_[0].ignoreFlags, 1);

    // An error object is handled as its own record.
    Error e = openError(2, false);
    e.description = "eigener Satz";
    qDefErrorValue(Value(std::make_shared<core::ErrorObject>(e)));
    EXPECT_NE(requests_.back().text.find("eigener Satz"), std::string::npos);
}

TEST_F(ErrorSysTest, AFailingDialogEndsInTheBoxWithTheTextAlone) {
    // The window makes the handler try the dialog first; the exception thrown there is caught and
    // the question moves on to the box.
    rec_->active = std::make_shared<WindowObject>();
    setErrorDialogHook(
        [](const ErrorDialogRequest&) -> int { throw std::runtime_error("no display"); });
    rec_->answer(core::kReplyRetry);
    // Puts a routine on the call chain, so the exact comparison below proves that this fallback
    // box leaves the chain out.
    KB_ROUTINE("CALLER");
    Error e = openError(2, false);
    EXPECT_TRUE(core::answerIsRetry(qDefError(e)));
    ASSERT_EQ(rec_->boxes.size(), 1u);
    EXPECT_EQ(rec_->boxes[0].text, qErrorMessage(e));
}

TEST_F(ErrorSysTest, AnErrorInsideTheHandlerGetsThePlainReport) {
    rec_->active = std::make_shared<WindowObject>();
    Value inner;
    // The hook runs while the handler is still busy with the outer error, so the raise inside it
    // is a nested one. It must not open a second dialog, which would call this hook again without
    // end.
    setErrorDialogHook([&inner](const ErrorDialogRequest&) {
        Error nested;
        nested.genCode = core::kGenPrint;
        nested.canDefault = true;
        inner = core::raiseError(nested);
        return kChoiceRetry;
    });
    Error e = openError(2, false);
    EXPECT_TRUE(core::answerIsRetry(qDefError(e)));
    // The nested error gets a box with an OK button and the short text of its code, and answers
    // false. The outer error still receives the hook's Retry.
    EXPECT_TRUE(inner.isLogical() && !inner.asLogical());
    ASSERT_EQ(rec_->boxes.size(), 1u);
    EXPECT_EQ(rec_->boxes[0].buttons, core::BoxButtons::Ok);
    EXPECT_EQ(rec_->boxes[0].text, "Fehler beim Drucken");
}

TEST(DefaultErrorHandlerTest, InstalledHandlerStaysForTheProcess) {
    test::ScopedRecordingServices rec;
    // Installing twice must do no harm. The handler is not bound to a scope here and remains in
    // place when the test ends.
    installDefaultErrorHandler();
    installDefaultErrorHandler();
    EXPECT_TRUE(core::hasErrorHandler());
    // With shutdown set, the raise comes back as nil without asking. The switch is process-wide
    // and is taken back below so that later tests find a working handler.
    setShutdown();
    Error e;
    e.genCode = core::kGenOpen;
    EXPECT_TRUE(core::raiseError(e).isNil());
    setShutdown(false);
    EXPECT_TRUE(rec->boxes.empty());
}

TEST(ExitDiagnosticsTest, ReportAndDumpTellWhatTheRunLeftOpen) {
    test::ScopedRecordingServices rec;
    test::TempDir tmp;
    // One open work area is reported, which gives the count 1 in the box and a single numbered
    // entry in the dump. The hook is removed right after the call so that it does not affect other
    // tests.
    setOpenWorkAreasHook([] { return std::vector<std::string>{"FIRMA (/daten/FIRMA.DBF)"}; });
    writeExitDiagnostics(tmp.path().string());
    setOpenWorkAreasHook({});
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].caption, "Memory-Infos");
    EXPECT_EQ(rec->boxes[0].modality, core::BoxModality::System);
    EXPECT_EQ(rec->beeps, 1);
    EXPECT_NE(
        rec->boxes[0].text.find("Open work areas\t\t\t1\r\n\tFIRMA (/daten/FIRMA.DBF)\r\n\r\n\r\n"),
        std::string::npos);
    // The whole dump is compared: the rule has 43 dashes, the address, size and reference are
    // written as zeros, and the reported text stands in the "Value" line.
    EXPECT_EQ(test::slurp(tmp.file(kDumpFileName)),
              "Active References TO Dynamic Memory: 1\r\n" + std::string(43, '-') +
                  "\r\n1.\r\n  Created by : RegisterKid()\r\n  Value Type : OBJECT\r\n"
                  "  Dyn. Addr. : 00000000\r\n  Size       : 0\r\n  Reference  : 00000000\r\n"
                  "  Value      : FIRMA (/daten/FIRMA.DBF)\r\n\r\n");
    EXPECT_STREQ(type2String(16), "REAL8");
    // A number that has no type name gives this marker instead of a null pointer or an empty text.
    EXPECT_STREQ(type2String(8), "*UE*");
}

// ---------------------------------------------------------------------------------------------

TEST_F(ErrorSysTest, LogRecordByteForByte) {
    // Compares the complete record, so a changed label, order or line ending fails here. Unset
    // properties still get their line, with an empty value, 0 or VOID. Literals are split after
    // \xD6 because the following "F" or "f" would be read as part of the escape.
    dialogAnswers(kChoiceRetry);
    Error e;
    e.genCode = core::kGenOpen;
    e.subSystem = "DBFCDX";
    e.subCode = 1001;
    e.osCode = 2;
    e.canDefault = true;
    e.canRetry = true;
    e.description = "Datei nicht gefunden";
    e.fileName = "/daten/FIRMA.DBF";
    e.operation = "USE";
    e.funcSym = core::Symbol("DBUSEAREA");
    qDefError(e);
    const std::string record =
        "***********************ERROR********************************\r\n"
        "Kerbato2 runtime, version 1.0\r\n"
        "Program file: /opt/kerbato2/Kerbato2, version 2.51j\r\n"
        "21/12/2026 09:05:07\r\n"
        " \r\n"
        "Error message:\r\n"
        "--------------\r\n"
        "Fehler-Code:  FEHLER BEIM \xD6"
        "FFNEN\r\n"  // the log is CP1252
        "Datei nicht gefunden\r\n"
        "Subsystem: DBFCDX\r\n"
        "Fehler-Subcode: 1001\r\n"
        "Vorgang: USE\r\n"
        "Funktion: DBUSEAREA\r\n"
        "Datei-Name: /daten/FIRMA.DBF\r\n"
        "Beschreibung: Datei nicht gefunden\r\n"
        "\r\n"
        "Error Object created:\r\n"
        "--------------------\r\n"
        "SubSystem       :DBFCDX\r\n"
        "SubCode         :1001\r\n"
        "GenCode         :Fehler beim \xD6"
        "ffnen\r\n"
        "OsCode          :2\r\n"
        "ArgType         :VOID\r\n"
        "FuncPtr         :0\r\n"
        "ArgNum          :0\r\n"
        "FuncSym         :DBUSEAREA\r\n"
        "Severity        :2\r\n"
        "CanDefault      :.T.\r\n"
        "CanRetry        :.T.\r\n"
        "CanSubstitute   :.F.\r\n"
        "Operation       :USE\r\n"
        "Description     :Datei nicht gefunden\r\n"
        "FileName        :/daten/FIRMA.DBF\r\n"
        "Tries           :0\r\n"
        "FileHandle      :0\r\n"
        "SubCodeText     :\r\n"
        "Arg             :\r\n"
        "ArgTypeReq      :VOID\r\n"
        "MaxSize         :0\r\n"
        "SubstituteType  :VOID\r\n"
        "CallFuncSym     :\r\n"
        "--------------------\r\n";
    EXPECT_EQ(log(), record);
    qDefError(e);
    // Appending the same error again leaves the first record untouched and puts one empty line
    // between the two.
    EXPECT_EQ(log(), record + "\r\n" + record);
}

TEST_F(ErrorSysTest, ProcessorExceptionRecordHasTheExceptionLines) {
    Error e;
    e.genCode = core::kGenNumErr;
    e.subCode = 4660;
    // The value does not fit a positive int, so it is stored as a negative number with the same
    // bits; the record prints it as eight hexadecimal digits.
    e.osCode = static_cast<int>(0xC0000005u);
    e.argType = 1;
    e.argNum = 3;
    // For this record the general fields take on exception meanings: osCode is printed as the
    // exception code, argType 1 as the flags 00000001 and argNum as the number of parameters. The
    // usual "OsCode" line is left out.
    const std::string record = errorLogRecord("x\r\n", e);
    EXPECT_NE(record.find("SubCode         :4660\r\n"
                          "GenCode         :Rechenfehler\r\n"
                          "ExceptionCode   :C0000005\r\n"
                          "ExceptionFlags  :00000001\r\n"
                          "ExceptionAddress:00000000\r\n"
                          "ParamNumber     :3\r\n"
                          "ExceptionInfo   :00000000\r\n"
                          "Severity        :2\r\n"),
              std::string::npos)
        << record;
    EXPECT_EQ(record.find("OsCode"), std::string::npos);
    // Every property label with its colon is 17 characters wide.
    size_t start = record.find("--------------------\r\n") + 22;
    // The start skips the 20 dashes and the CR LF, 22 characters; the end is the closing rule. The
    // loop then jumps from line to line and expects the colon at index 16, the 17th character.
    size_t end = record.rfind("--------------------");
    for (size_t p = start; p < end; p = record.find("\r\n", p) + 2)
        EXPECT_EQ(record[p + 16], ':') << record.substr(p, 20);
}

TEST_F(ErrorSysTest, LogIsWrittenInTheAnsiCodePageAndFailsSilently) {
    dialogAnswers(kChoiceRetry);
    Error e = openError(2, false);
    e.description = "Datei für Größe";
    qDefError(e);
    // Umlauts and sharp s appear as single bytes in the log. The final "e" stands in a literal of
    // its own because it is a hexadecimal digit and would extend \xDF.
    EXPECT_NE(log().find("Datei f\xFCr Gr\xF6\xDF"
                         "e"),
              std::string::npos);

    // A folder that does not exist: no log, the dialog still asks.
    errorLogSettings().folder = tmp_.file("missing/");
    requests_.clear();
    EXPECT_FALSE(appendErrorLog("x\r\n", e));
    EXPECT_TRUE(core::answerIsRetry(qDefError(e)));
    EXPECT_EQ(requests_.size(), 1u);
}

// The value is replaced by its type and length: "Geheim-123" has 10 characters, so both the
// property line and the message line read *** (STRING, 10). The type and length still help to
// trace the error.
TEST_F(ErrorSysTest, SecretArgumentIsNeverLoggedOrShown) {
    dialogAnswers(kChoiceRetry);
    Error e = openError(2, false);
    e.arg = "Geheim-123";
    e.argType = core::kTypeString;
    e.argIsSecret = true;
    qDefError(e);
    const std::string text = log();
    EXPECT_EQ(text.find("Geheim"), std::string::npos);
    EXPECT_NE(text.find("Arg             :*** (STRING, 10)\r\n"), std::string::npos);
    EXPECT_NE(text.find("Argument: *** (STRING, 10)\r\n"), std::string::npos);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].text.find("Geheim"), std::string::npos);

    // Without an active window the same error goes to the box, which is the remaining way the
    // value could reach the screen.
    rec_->active.reset();
    rec_->answer(core::kReplyRetry);
    qDefError(e);
    EXPECT_EQ(rec_->boxes.at(0).text.find("Geheim"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------

TEST(ErrorDialogModelTest, ButtonsFollowTheFlagBits) {
    // Bits are tested, not whole numbers: Ignore needs bit 1 (1 and 3 enable it, 2 does not) and
    // Retry needs bit 2 (2 and 3, not 1). The short cancel caption needs both low bits of the
    // abort flags, so 3 and 7 give it while 0, 1 and 2 do not.
    struct Case {
        int ignore, retry, abort;
        bool ignoreOn, retryOn;
        const char* cancel;
    };
    const Case cases[] = {
        {0, 0, 0, false, false, "Programm abbrechen"}, {1, 2, 3, true, true, "Abbrechen"},
        {2, 1, 1, false, false, "Programm abbrechen"}, {3, 3, 2, true, true, "Programm abbrechen"},
        {1, 0, 7, true, false, "Abbrechen"},
    };
    for (const auto& c : cases) {
        ErrorDialogModel m("Text", "Cap", std::vector<std::string>{"a", "b"}, c.ignore, c.retry,
                           c.abort);
        EXPECT_EQ(m.ignoreEnabled(), c.ignoreOn) << c.ignore;
        EXPECT_EQ(m.retryEnabled(), c.retryOn) << c.retry;
        EXPECT_EQ(m.cancelCaption(), c.cancel) << c.abort;
    }
}

TEST(ErrorDialogModelTest, TextsChoicesAndDefaults) {
    ErrorDialogModel m("Der Text", "Warnung", std::vector<std::string>{"eins", "zwei"}, 1, 2, 0);
    EXPECT_EQ(m.windowCaption(), "Warnung");
    EXPECT_EQ(m.messageText(), "Der Text");
    // Each detail line gets its own CR LF, including the last one.
    EXPECT_EQ(m.detailText(), "eins\r\nzwei\r\n");
    EXPECT_EQ(m.choice(), kChoiceNone);  // closed through the system menu
    // The model remembers the latest button, so each call replaces the choice before it; without a
    // call it stays at kChoiceNone, which the handler treats as an abort.
    m.retry();
    EXPECT_EQ(m.choice(), kChoiceRetry);
    m.ignore();
    EXPECT_EQ(m.choice(), kChoiceIgnore);
    m.cancel();
    EXPECT_EQ(m.choice(), kChoiceAbort);

    // Missing values are replaced by default texts, except for the details, which become an empty
    // text.
    ErrorDialogModel d(std::nullopt, std::nullopt, std::nullopt, 0, 0, 0);
    EXPECT_EQ(d.windowCaption(), "Fehler");
    EXPECT_EQ(d.messageText(), "Der folgende Fehler ist aufgetreten:");
    EXPECT_EQ(d.detailText(), "");
    EXPECT_EQ(ErrorDialogModel::ignoreCaption(), "Ignorieren");
    EXPECT_EQ(ErrorDialogModel::retryCaption(), "Wiederholen");
    EXPECT_EQ(ErrorDialogModel::printCaption(), "Drucken");
    EXPECT_EQ(ErrorDialogModel::templateCaption(), "Fehlermeldung");
    // The button captions are in the compiled-in table, not only defaults of the code.
    for (int id : {5029, 5080, 5088, 5139, 5170, 5232, 5294})
        EXPECT_NE(core::germanModule()->find(id), nullptr) << id;
}

TEST_F(ErrorSysTest, PrintoutLayout) {
    ErrorPrintMetrics m;
    m.left = 100;
    m.top = 5000;
    m.width = 100;
    m.captionHeight = 60;
    m.bodyHeight = 40;
    // Every character counts as 10 units, so a width of 100 holds ten of them. Counting characters
    // and not bytes matters for the umlauts, which take two bytes each in UTF-8.
    m.bodyWidth = [](std::string_view s) { return static_cast<int>(core::utf8Length(s)) * 10; };
    auto lines = errorPrintLayout(m, "Fehler", "eins\r\nzwei\r\n",
                                  {"abcdefghijklmnopqrstuvwxy", "äöüäöüäöüäöü"});
    struct L {
        int y;
        const char* text;
    };
    // The y values fall down the page. The caption sits 5 plus twice its height below the top, at
    // 4875; the two header lines step by 80, the first message line by 42 and later lines by 44.
    // The details begin after an extra gap of 40. Text wider than the page is broken: 25 letters
    // become 10, 10 and 5.
    const L expected[] = {
        {5000 - 5 - 120, "Fehler"},
        {4875 - 80, "Program file: /opt/kerbato2/Kerbato2, version 2.51j"},
        {4795 - 80, "21/12/2026 - 09:05:07"},
        {4715 - 42, "eins"},
        {4673 - 44, "zwei"},
        {4629 - 44 - 40, "abcdefghij"},
        {4545 - 44, "klmnopqrst"},
        {4501 - 44, "uvwxy"},
        {4457 - 44, "äöüäöüäöüä"},
        {4413 - 44, "öü"},
    };
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        // The left edge of 100 plus an indent of 5.
        EXPECT_EQ(lines[i].x, 105);
        EXPECT_EQ(lines[i].y, expected[i].y) << i;
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
        EXPECT_EQ(lines[i].captionFont, i == 0);
    }

    // A page narrower than one character still prints every character once.
    m.width = 5;
    lines = errorPrintLayout(m, "C", "ab", {});
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3].text, "a");
    EXPECT_EQ(lines[4].text, "b");
}

}  // namespace
}  // namespace kb::appstate
