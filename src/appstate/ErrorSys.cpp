#include "appstate/ErrorSys.h"

#include <cfenv>
#include <cstdlib>
#include <exception>

#include "appstate/ErrorLog.h"
#include "platform/core/CodePage.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/core/Symbol.h"

namespace kb::appstate {

namespace {

const char* const kCrLf = "\r\n";

// One GUI thread: the handler's switches are plain process-wide state.
bool gShutdown = false;
bool gBeepOnError = false;
ErrorDialogHook gDialogHook;
std::function<void()> gCloseAllWorkAreas;

void defaultEndProgram(int exitCode) {
    if (gCloseAllWorkAreas) gCloseAllWorkAreas();
    std::exit(exitCode);
}
EndProgramHook gEndProgram = defaultEndProgram;

std::string captionFor(const core::Error& e) {
    return e.severity == 1 ? core::resString(5293, "Warnung") : core::resString(5120, "Fehler");
}

// The answer an operation takes when nobody decides: its default, or the empty substitute when
// it can only substitute.
core::Value defaultAnswer(const core::Error& e) {
    if (!e.canDefault && e.canSubstitute) return core::Value::emptyOf(e.substituteType);
    return core::Value(false);
}

// Reports an error raised while the default handler works, without the handler's dialog (which
// may be what failed).
core::Value fallbackHandler(core::Error& inner) {
    core::BoxRequest box;
    box.caption = core::resString(5120, "Fehler");
    box.text = core::genCodeText(inner.genCode);
    if (!inner.description.empty()) box.text += ": " + core::printableText(inner.description);
    box.icon = core::BoxIcon::Stop;
    box.buttons = core::BoxButtons::Ok;
    box.modality = core::BoxModality::Task;
    core::services().messageBox(box);
    return defaultAnswer(inner);
}

// The task-modal question used when no window is active, and as the recovery when the dialog or
// the log fails: Retry counts as choice 2, anything else as 3.
int askWithBox(const std::string& caption, const std::string& text) {
    core::BoxRequest box;
    box.caption = caption;
    box.text = text;
    box.icon = core::BoxIcon::Error;
    box.buttons = core::BoxButtons::RetryCancel;
    box.defaultButton = 2;  // Cancel preselected
    box.modality = core::BoxModality::Task;
    return core::services().messageBox(box) == core::kReplyRetry ? kChoiceRetry : kChoiceAbort;
}

core::Error recordOf(const core::Value& value) {
    core::Error e;
    e.genCode = core::kGenNotAnError;
    e.severity = 2;
    e.funcSym = core::Symbol("DEFERROR");
    e.arg = value.toText();
    e.argNum = 1;
    e.canDefault = true;
    return e;
}

}  // namespace

ErrorDialogHook setErrorDialogHook(ErrorDialogHook hook) {
    std::swap(gDialogHook, hook);
    return hook;
}

EndProgramHook setEndProgramHook(EndProgramHook hook) {
    if (!hook) hook = defaultEndProgram;
    std::swap(gEndProgram, hook);
    return hook;
}

void setCloseAllWorkAreasHook(std::function<void()> hook) {
    gCloseAllWorkAreas = std::move(hook);
}

void setShutdown(bool on) {
    gShutdown = on;
}
bool isShutdown() {
    return gShutdown;
}
void setBeepOnError(bool on) {
    gBeepOnError = on;
}
bool beepOnError() {
    return gBeepOnError;
}

std::vector<std::string> callChainLines(int maxLevels) {
    std::vector<std::string> lines;
    const auto chain = core::callChain(maxLevels);
    if (chain.empty()) return lines;
    lines.push_back(core::resString(5050, "Aufruf-Reihenfolge") + ": ");
    const std::string zeile = core::resString(5303, "Zeile");
    for (const auto& f : chain)
        lines.push_back(std::string(f.name ? f.name : "") + " (" + zeile + ": " +
                        std::to_string(f.line) + ")");
    return lines;
}

std::string qErrorMessage(const core::Error& e) {
    // A damaged value shows its bytes as codes, never as replacement signs.
    const std::string description = core::printableText(e.description);
    std::string out;
    if (e.severity == 1)
        out = core::resString(5293, "Warnung") + " : " + " ";
    else
        out = core::resString(5136, "Fehler-Code") + ": " + " ";
    if (e.genCode == core::kGenNone) {
        out += description;
    } else {
        out += core::upperAnsi(core::genCodeText(e.genCode));
        if (!description.empty()) out += kCrLf + description;
    }
    out += kCrLf;
    auto line = [&out](int id, const char* def, const std::string& value) {
        // One line per value, in the dialog and in the log that takes this text.
        out += core::resString(id, def) + ": " + core::printableLine(value) + kCrLf;
    };
    if (!e.subSystem.empty()) line(5266, "Subsystem", e.subSystem);
    if (e.subCode != 0) {
        std::string v = std::to_string(e.subCode);
        if (!e.subCodeText.empty()) v += " (" + e.subCodeText + ")";
        line(5140, "Fehler-Subcode", v);
    }
    if (!e.operation.empty()) line(5288, "Vorgang", e.operation);
    if (!e.funcSym.empty()) line(5161, "Funktion", e.funcSym.name());
    // The whole name: cut at its end it would hide which table is meant. The dialog shortens
    // what does not fit in the middle.
    if (!e.fileName.empty()) line(5077, "Datei-Name", e.fileName);
    if (!e.arg.empty()) {
        line(5049, "Argument", shownArg(e));
        if (e.argType != 0) line(5273, "Typ", core::typeCodeName(e.argType));
    }
    if (e.argNum != 0) line(5219, "Nummer Argument", std::to_string(e.argNum));
    if (e.argTypeReq != 0 && e.argTypeReq != e.argType)
        line(5105, "Erforderlicher Typ", core::typeCodeName(e.argTypeReq));
    if (!e.description.empty())
        out += core::resString(5058, "Beschreibung") + ": " + description + kCrLf;
    return out;
}

core::Value qDefError(core::Error& e) {
    // Inert once the program shuts down.
    if (gShutdown) return core::Value();

    int choice = kChoiceAbort;
    bool aborting;
    {
        // Errors raised while this handler works get the plain report.
        core::ErrorHandlerScope fallback(fallbackHandler);

        // A table that another workstation holds fails to open quietly; the caller decides.
        if (e.canDefault && e.genCode == core::kGenOpen &&
            (e.osCode == core::kOsSharingViolation || e.osCode == core::kOsLockViolation)) {
            core::setNetErr(true);
            return core::Value(false);
        }

        // The caption by severity (taken before a pointer substitute makes the error severe).
        const std::string caption = captionFor(e);
        if (e.substituteType == core::kTypePtr) e.severity = 3;

        // The message and the call chain; the log gets both.
        const std::string text = qErrorMessage(e);
        const std::vector<std::string> details = callChainLines(20);
        std::string logText = text;
        for (const auto& l : details) logText += l + kCrLf;

        // The buttons offered (a missing variable cannot be retried; the rule changes the record
        // itself), and whether an abort can leave a protected block.
        if (e.genCode == core::kGenNoVar) e.canRetry = false;
        const bool offerIgnore = e.canDefault || e.canSubstitute;
        const bool offerRetry = e.canRetry;
        aborting = core::inProtectedBlock();

        // From here a failure of the log or the dialog ends in the message box.
        try {
            // The error tone, when switched on.
            if (gBeepOnError) {
                core::services().tone(440, 55);
                core::services().tone(494, 55);
                core::services().tone(523, 55);
            }
            // Counted and written to the error log.
            countReportedError();
            appendErrorLog(logText, e);
            // The error dialog while any window of the program is on screen, whether or not
            // one has the focus; the message box only when there is none.
            if (gDialogHook && core::services().hasVisibleWindow()) {
                ErrorDialogRequest request;
                request.text = text;
                request.caption = caption;
                request.details = details;
                request.ignoreFlags = offerIgnore ? 1 : 0;
                request.retryFlags = offerRetry ? 2 : 0;
                request.abortFlags = aborting ? 3 : 0;
                choice = gDialogHook(request);
            } else {
                std::string boxText = text + "\r";
                for (const auto& l : details) boxText += "\r" + l;
                choice = askWithBox(caption, boxText);
            }
        } catch (const core::BreakSignal&) {
            throw;
        } catch (const std::exception&) {
            choice = askWithBox(caption, text);
        }
        // The fallback handler goes when the scope ends.
    }

    // The answer: ignore gives the default (or the empty substitute), retry TRUE; abort leaves
    // the protected block when there is one, else ends the program.
    if (choice == kChoiceIgnore)
        return e.canSubstitute ? core::Value::emptyOf(e.substituteType) : core::Value(false);
    if (choice == kChoiceRetry) return core::Value(true);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (aborting && core::inProtectedBlock())
        core::breakTo(core::Value(std::make_shared<core::ErrorObject>(e)));
    gEndProgram(e.genCode);
    return core::Value(false);
}

core::Value qDefErrorValue(const core::Value& value) {
    if (value.isObject()) {
        if (auto obj = std::dynamic_pointer_cast<core::ErrorObject>(value.asObject()))
            return qDefError(obj->error);
    }
    if (gShutdown) return core::Value();
    core::Error e = recordOf(value);
    return qDefError(e);
}

void installDefaultErrorHandler() {
    // Kept for the whole process: the scope object is never destroyed.
    static auto* scope = new core::ErrorHandlerScope(qDefError);
    (void)scope;
}

// ---------------------------------------------------------------------------------------------

ErrorDialogModel::ErrorDialogModel(std::optional<std::string> text,
                                   std::optional<std::string> caption,
                                   std::optional<std::vector<std::string>> details, int ignoreFlags,
                                   int retryFlags, int abortFlags) {
    originalText_ = core::resString(5080, "Der folgende Fehler ist aufgetreten:");
    originalCaption_ = templateCaption();
    caption_ = caption ? *caption : core::resString(5120, "Fehler");
    text_ = text ? *text : originalText_;
    if (details) details_ = *details;
    ignoreEnabled_ = (ignoreFlags & 1) != 0;
    retryEnabled_ = (retryFlags & 2) != 0;
    cancelCaption_ = (abortFlags & 3) == 3 ? core::resString(5029, "Abbrechen")
                                           : core::resString(5232, "Programm abbrechen");
}

ErrorDialogModel::ErrorDialogModel(const ErrorDialogRequest& r)
    : ErrorDialogModel(r.text, r.caption, r.details, r.ignoreFlags, r.retryFlags, r.abortFlags) {}

std::string ErrorDialogModel::detailText() const {
    std::string out;
    for (const auto& l : details_) out += l + kCrLf;
    return out;
}

std::string ErrorDialogModel::ignoreCaption() {
    return core::resString(5170, "Ignorieren");
}
std::string ErrorDialogModel::retryCaption() {
    return core::resString(5294, "Wiederholen");
}
std::string ErrorDialogModel::printCaption() {
    return core::resString(5088, "Drucken");
}
std::string ErrorDialogModel::templateCaption() {
    return core::resString(5139, "Fehlermeldung");
}

// ---------------------------------------------------------------------------------------------

namespace {

// Start of the last UTF-8 character of a non-empty text.
size_t lastCharStart(const std::string& s) {
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

}  // namespace

std::vector<ErrorPrintLine> errorPrintLayout(const ErrorPrintMetrics& m, const std::string& caption,
                                             const std::string& text,
                                             const std::vector<std::string>& details) {
    std::vector<ErrorPrintLine> out;
    int y = m.top - 5;
    const int x = m.left + 5;
    y -= 2 * m.captionHeight;
    out.push_back({x, y, true, caption});
    const int h = m.bodyHeight;
    y -= 2 * h;
    out.push_back({x, y, false, programFileLine()});
    y -= 2 * h;
    std::string date, time;
    currentDateTime(date, time);
    out.push_back({x, y, false, date + " - " + time});
    y -= h + 2;

    auto width = [&m](const std::string& s) { return m.bodyWidth ? m.bodyWidth(s) : 0; };
    auto printLine = [&](std::string line) {
        for (;;) {
            std::string rest;
            // Broken at any character; a single character wider than the page still prints,
            // or the line would never shorten.
            while (width(line) > m.width && lastCharStart(line) > 0) {
                size_t cut = lastCharStart(line);
                rest.insert(0, line.substr(cut));
                line.erase(cut);
            }
            out.push_back({x, y, false, line});
            y -= (11 * h) / 10;
            if (rest.empty()) break;
            line = std::move(rest);
        }
    };

    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        size_t next = text.find(kCrLf, pos);
        if (next == std::string::npos) {
            if (pos < text.size()) parts.push_back(text.substr(pos));
            break;
        }
        parts.push_back(text.substr(pos, next - pos));
        pos = next + 2;
    }
    for (const auto& p : parts) printLine(p);
    y -= h;
    for (const auto& d : details) printLine(d);
    return out;
}

}  // namespace kb::appstate
