/*
 * Carries a run-time error from the failing operation to whoever decides about it. raiseError()
 * gives the record to the newest handler on a per-thread stack, and the handler either returns an
 * answer or calls breakTo(), which throws to the nearest protect(). A second per-thread stack
 * holds the active routines for callChain(). The scope and marker objects push and pop these
 * stacks, so they must end in the reverse order of their creation.
 */
#include "platform/core/Error.h"

#include <cstdio>

#include "platform/core/Object.h"
#include "platform/core/StringTable.h"

namespace kb::core {

KB_DEFINE_CLASS_NAMED(ErrorObject, "ERROR", Object)

namespace {

struct GenText {
    int genCode;
    int id;
    const char* german;
};
// The ids follow the codes (1800 + code); the two codes above 39 take the free ids 1809, 1810.
constexpr GenText kGenTexts[] = {
    {kGenNone, 1800, "Kein Fehler"},
    {kGenArg, 1801, "Fehler im Argument"},
    {kGenBound, 1802, "Bereichsüberschreitung"},
    {kGenStrOverflow, 1803, "Zeichenkette zu lang"},
    {kGenNumOverflow, 1804, "Zahlenüberlauf"},
    {kGenZeroDiv, 1805, "Division durch Null"},
    {kGenNumErr, 1806, "Rechenfehler"},
    {kGenSyntax, 1807, "Syntaxfehler"},
    {kGenComplexity, 1808, "Ausdruck zu komplex"},
    {kGenAppendLock, 1809, "Sperre zum Anfügen fehlgeschlagen"},
    {kGenLock, 1810, "Sperre fehlgeschlagen"},
    {kGenMem, 1811, "Zu wenig Speicher"},
    {kGenNoFunc, 1812, "Unbekannte Funktion"},
    {kGenNoMethod, 1813, "Methode nicht vorhanden"},
    {kGenNoVar, 1814, "Variable nicht vorhanden"},
    {kGenNoAlias, 1815, "Alias nicht vorhanden"},
    {kGenNoVarMethod, 1816, "Exportierte Variable nicht vorhanden"},
    {kGenCreate, 1820, "Fehler beim Anlegen"},
    {kGenOpen, 1821, "Fehler beim Öffnen"},
    {kGenClose, 1822, "Fehler beim Schließen"},
    {kGenRead, 1823, "Fehler beim Lesen"},
    {kGenWrite, 1824, "Fehler beim Schreiben"},
    {kGenPrint, 1825, "Fehler beim Drucken"},
    {kGenNotAnError, 1828, "Unbekannter Fehler"},
    {kGenUnsupported, 1830, "Vorgang nicht unterstützt"},
    {kGenLimit, 1831, "Grenze überschritten"},
    {kGenCorruption, 1832, "Datei beschädigt"},
    {kGenDataType, 1833, "Falscher Datentyp"},
    {kGenDataWidth, 1834, "Falsche Datenbreite"},
    {kGenNoTable, 1835, "Arbeitsbereich nicht belegt"},
    {kGenNoOrder, 1836, "Arbeitsbereich ohne Index"},
    {kGenShared, 1837, "Exklusiver Zugriff erforderlich"},
    {kGenUnlocked, 1838, "Sperre erforderlich"},
    {kGenReadOnly, 1839, "Schreiben nicht erlaubt"},
};

}  // namespace

// A code without a row gets the general text with its number put in for %1; id 1817 belongs to no
// row.
std::string genCodeText(int genCode) {
    for (const GenText& g : kGenTexts)
        if (g.genCode == genCode) return resString(g.id, g.german);
    return parmSubst(resString(1817, "Fehler %1"), genCode);
}

// Both texts come by value, so a caller may pass the record's own description as the technical
// one.
void setDescription(Error& e, std::string text, std::string technical) {
    e.detail = std::move(technical);
    e.description = std::move(text);
}

namespace {
// One GUI thread; the stacks are per thread so that a helper thread never sees them.
thread_local std::vector<ErrorHandler> tHandlers;
// Counts the protect() bodies now running; breakTo() throws only while it is above 0.
thread_local int tProtectedDepth = 0;
thread_local std::vector<CallFrame> tFrames;
}  // namespace

ErrorHandlerScope::ErrorHandlerScope(ErrorHandler handler) {
    tHandlers.push_back(std::move(handler));
}
// Removes whatever is on top, so the stack must be as deep here as after the constructor.
ErrorHandlerScope::~ErrorHandlerScope() {
    tHandlers.pop_back();
}
bool hasErrorHandler() {
    return !tHandlers.empty();
}

Value raiseError(Error& error) {
    if (tHandlers.empty()) {
        // The technical text is preferred here, since stderr takes the place of the log.
        const std::string& text = error.detail.empty() ? error.description : error.detail;
        std::fprintf(stderr, "Kerbato2: %s%s%s%s%s\n", genCodeText(error.genCode).c_str(),
                     text.empty() ? "" : ": ", text.c_str(), error.fileName.empty() ? "" : " - ",
                     error.fileName.c_str());
        if (!error.canDefault && error.canSubstitute) return Value::emptyOf(error.substituteType);
        return Value(false);
    }
    // The handler runs with itself removed, so an error raised inside it reaches the handler
    // below (or stderr) instead of recursing.
    ErrorHandler handler = tHandlers.back();
    tHandlers.pop_back();
    // Puts the handler back even when it leaves by a BREAK; otherwise its ErrorHandlerScope would
    // later pop an entry that is not its own.
    struct Restore {
        ErrorHandler h;
        ~Restore() { tHandlers.push_back(std::move(h)); }
    } restore{handler};
    // Raised before the call, so the handler sees 1 on the first attempt; it goes on counting if
    // the operation retries with the same record.
    ++error.tries;
    return handler(error);
}

namespace {
bool gNetErr = false;
}  // namespace
bool netErr() {
    return gNetErr;
}
void setNetErr(bool on) {
    gNetErr = on;
}

bool breakTo(Value value) {
    // Without a protected block nothing would catch the signal and the program would terminate.
    if (tProtectedDepth == 0) return false;
    throw BreakSignal{std::move(value)};
}

bool inProtectedBlock() {
    return tProtectedDepth > 0;
}
int protectedDepth() {
    return tProtectedDepth;
}

bool protect(const std::function<void()>& body, const std::function<void(const Value&)>& recover) {
    ++tProtectedDepth;
    size_t frames = tFrames.size();
    try {
        body();
    } catch (BreakSignal& signal) {
        // Lowered before recover() runs, so a BREAK inside the recovery goes to the next outer
        // block, or is refused by breakTo() when there is none.
        --tProtectedDepth;
        // Brings the chain back to its length at entry, so the recovery reports the routines that
        // enclose this block.
        tFrames.resize(frames);
        if (recover) recover(signal.value);
        return false;
    } catch (...) {
        // Other exceptions pass on without recovery, but the depth must still drop, or breakTo()
        // would later throw with no block to catch it.
        --tProtectedDepth;
        throw;
    }
    --tProtectedDepth;
    return true;
}

RoutineMarker::RoutineMarker(const char* name, int line) {
    // Only the pointer is kept, so the name must outlive the marker and the frames copied by
    // callChain(); a string literal does.
    tFrames.push_back({name, line});
}
RoutineMarker::~RoutineMarker() {
    if (!tFrames.empty()) tFrames.pop_back();
}

// Walks from the newest frame back; a limit of 0 or less gives an empty list.
std::vector<CallFrame> callChain(int maxLevels) {
    std::vector<CallFrame> out;
    for (auto it = tFrames.rbegin();
         it != tFrames.rend() && static_cast<int>(out.size()) < maxLevels; ++it)
        out.push_back(*it);
    return out;
}

int callDepth() {
    return static_cast<int>(tFrames.size());
}

}  // namespace kb::core
