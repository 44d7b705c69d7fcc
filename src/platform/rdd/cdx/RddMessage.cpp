/*
 * Turns a failure of the table driver or index engine into the text and error record for the user.
 * The message selects its row in a table of German texts, whose id and text go to resString(). For
 * a failure with a message of its own, the system's reason is recovered from the end of the
 * technical description and added in the program language. The technical text itself is kept
 * beside the description when the two differ.
 */
#include "platform/rdd/cdx/RddMessage.h"

#include <cstring>
#include <string_view>

#include "platform/core/StringTable.h"
#include "platform/os/Folders.h"

namespace kb::rdd {

namespace {

// Pairs a message with its German text; the number of the enum value serves as the string table
// id.
struct MessageText {
    RddMessage message;
    const char* german;
};

// kGeneric has no row on purpose, so that rddMessageText() falls through to the text of the
// generic code. A new message without a row here would do the same.
constexpr MessageText kTexts[] = {
    {RddMessage::kTableTruncated,
     "Die Tabellendatei ist unvollständig: sie ist kürzer, als ihr Dateikopf angibt."},
    {RddMessage::kNotATable, "Die Datei ist keine Tabelle oder ihr Dateikopf ist beschädigt."},
    {RddMessage::kTableCannotRead, "Die Tabelle kann nicht gelesen werden."},
    {RddMessage::kTableCannotWrite, "Die Tabelle kann nicht geschrieben werden."},
    {RddMessage::kTableCannotOpen, "Die Tabelle kann nicht geöffnet werden."},
    {RddMessage::kTableCannotCreate, "Die Tabelle kann nicht angelegt werden."},
    {RddMessage::kTableInUse, "Die Tabelle wird gerade verwendet."},
    {RddMessage::kTableReadOnly, "Die Tabelle ist nur zum Lesen geöffnet."},
    {RddMessage::kExclusiveRequired, "Die Tabelle muss dazu exklusiv geöffnet sein."},
    {RddMessage::kTableFull, "Die Tabelle ist voll."},
    {RddMessage::kBadStructure, "Die Struktur der Tabelle ist ungültig."},
    {RddMessage::kNoFieldAtPosition, "Die Tabelle hat kein Feld an dieser Stelle."},
    {RddMessage::kNoSuchField, "Das Feld gibt es in der Tabelle nicht."},
    {RddMessage::kWrongValueType, "Der Wert passt nicht zum Typ des Feldes."},
    {RddMessage::kRecordNotLocked, "Der Datensatz ist nicht gesperrt."},
    {RddMessage::kMemoFileMissing, "Die Memodatei der Tabelle fehlt."},
    {RddMessage::kMemoDamaged, "Die Memodatei ist beschädigt."},
    {RddMessage::kMemoCannotRead, "Die Memodatei kann nicht gelesen werden."},
    {RddMessage::kMemoCannotWrite, "Die Memodatei kann nicht geschrieben werden."},
    {RddMessage::kMemoCannotOpen, "Die Memodatei kann nicht geöffnet werden."},
    {RddMessage::kMemoCannotCreate, "Die Memodatei kann nicht angelegt werden."},
    {RddMessage::kMemoReadOnly, "Die Memodatei ist nur zum Lesen geöffnet."},
    {RddMessage::kMemoFull, "Die Memodatei ist voll."},
    {RddMessage::kMemoLocked, "Die Memodatei ist von einem anderen Benutzer gesperrt."},
    {RddMessage::kIndexCannotRead, "Die Indexdatei kann nicht gelesen werden."},
    {RddMessage::kIndexCannotWrite, "Die Indexdatei kann nicht geschrieben werden."},
    {RddMessage::kIndexCannotOpen, "Die Indexdatei kann nicht geöffnet werden."},
    {RddMessage::kIndexCannotCreate, "Die Indexdatei kann nicht angelegt werden."},
    {RddMessage::kIndexTooLarge, "Die Indexdatei ist zu groß."},
    {RddMessage::kIndexReadOnly, "Die Indexdatei ist nur zum Lesen geöffnet."},
    {RddMessage::kIndexLocked, "Die Indexdatei ist von einem anderen Benutzer gesperrt."},
    {RddMessage::kIndexMustBeRebuilt, "Der Index muss neu aufgebaut werden."},
    {RddMessage::kBadKeyExpression, "Der Schlüsselausdruck eines Index ist fehlerhaft."},
    {RddMessage::kNoSuchTag, "Diesen Index gibt es nicht."},
    {RddMessage::kBadTagName, "Der Name des Index ist ungültig."},
    {RddMessage::kNoControllingOrder, "Die Tabelle hat keinen aktiven Index."},
    {RddMessage::kSeekValueDoesNotFit, "Der Suchwert passt nicht zum Index."},
    {RddMessage::kIndexOutOfMemory, "Zu wenig Speicher für den Index."},
    {RddMessage::kAliasInUse, "Der Aliasname wird schon verwendet."},
    {RddMessage::kCopyOntoItself, "Eine Tabelle kann nicht auf sich selbst kopiert werden."},
    {RddMessage::kIndexDamaged, "Die Indexdatei ist beschädigt."},
    {RddMessage::kNumberTooLarge, "Die Zahl ist zu groß für das Feld."},
};

// The system's reason that a technical description ends with, in the program language.
std::string systemReason(std::string_view technical) {
    // The last colon counts, so a description with several parts still yields only its end:
    // "cannot open table: Permission denied" gives "Permission denied".
    const size_t colon = technical.rfind(": ");
    if (colon == std::string_view::npos) return {};
    const std::string_view tail = technical.substr(colon + 2);
    // The number is not at hand here, so it is found again by comparing the tail with the
    // strerror() text of codes 1 to 133. The match must be exact; a tail that is no system text
    // gives an empty reason.
    for (int code = 1; code < 134; ++code)
        if (tail == std::strerror(code)) return os::osErrorText(code);
    return {};
}

}  // namespace

// Searches the table from the top, which is enough for a list this short that is read when
// something has failed.
std::string rddMessageText(RddMessage message, int genCode) {
    for (const MessageText& t : kTexts)
        if (t.message == message) return core::resString(static_cast<int>(message), t.german);
    return core::genCodeText(genCode);
}

core::Error rddErrorRecord(int genCode, int osCode, const std::string& fileName, RddMessage message,
                           const std::string& technical, const std::string& operation) {
    core::Error e;
    e.genCode = genCode;
    e.osCode = osCode;
    e.subSystem = "DBFCDX";
    e.operation = operation;
    e.fileName = fileName;
    e.canDefault = true;
    std::string text = rddMessageText(message, genCode);
    // A generic message gets no reason added, even if the technical description ends with one.
    const std::string why =
        message == RddMessage::kGeneric ? std::string() : systemReason(technical);
    // The closing full stop becomes a colon before the reason: "Die Tabelle kann nicht gelesen
    // werden." turns into "Die Tabelle kann nicht gelesen werden: " and the reason. A text that
    // doesn't end with a full stop is left alone, and the reason is then not shown.
    if (!why.empty() && !text.empty() && text.back() == '.') text.back() = ':', text += " " + why;
    // Compared after the reason was added, so a technical description that says nothing beyond the
    // final text isn't stored a second time.
    if (technical.empty() || technical == text)
        e.description = std::move(text);
    else
        core::setDescription(e, std::move(text), technical);
    return e;
}

}  // namespace kb::rdd
