#include "platform/rdd/RddError.h"

#include <cstring>

#include "platform/core/Error.h"
#include "platform/os/Folders.h"

namespace kb::rdd {

namespace {

// What the user reads for the driver's technical descriptions (the technical one goes to the
// log). The rows are tried in order, so a longer prefix stands before a shorter one.
constexpr core::DescriptionText kRddTexts[] = {
    {"table file is truncated", nullptr, 1700,
     "Die Tabellendatei ist unvollständig: sie ist kürzer, als ihr Dateikopf angibt."},
    {"table file is shorter", nullptr, 1700,
     "Die Tabellendatei ist unvollständig: sie ist kürzer, als ihr Dateikopf angibt."},
    {"file too short", nullptr, 1700,
     "Die Tabellendatei ist unvollständig: sie ist kürzer, als ihr Dateikopf angibt."},
    {"not a DBF table", nullptr, 1701,
     "Die Datei ist keine Tabelle oder ihr Dateikopf ist beschädigt."},
    {"header length", nullptr, 1701,
     "Die Datei ist keine Tabelle oder ihr Dateikopf ist beschädigt."},
    {"record length", nullptr, 1701,
     "Die Datei ist keine Tabelle oder ihr Dateikopf ist beschädigt."},
    {"field descriptors", nullptr, 1701,
     "Die Datei ist keine Tabelle oder ihr Dateikopf ist beschädigt."},
    {"cannot read table", nullptr, 1702, "Die Tabelle kann nicht gelesen werden."},
    {"cannot read records for the index", nullptr, 1725,
     "Die Indexdatei kann nicht gelesen werden."},
    {"cannot read record", nullptr, 1702, "Die Tabelle kann nicht gelesen werden."},
    {"cannot append record", nullptr, 1703, "Die Tabelle kann nicht geschrieben werden."},
    {"cannot write", "memo", 1718, "Die Memodatei kann nicht geschrieben werden."},
    {"cannot write", nullptr, 1703, "Die Tabelle kann nicht geschrieben werden."},
    {"cannot flush the memo", nullptr, 1718, "Die Memodatei kann nicht geschrieben werden."},
    {"cannot empty the memo", nullptr, 1718, "Die Memodatei kann nicht geschrieben werden."},
    {"cannot flush the table", nullptr, 1703, "Die Tabelle kann nicht geschrieben werden."},
    {"cannot shorten the table", nullptr, 1703, "Die Tabelle kann nicht geschrieben werden."},
    {"cannot empty the table", nullptr, 1703, "Die Tabelle kann nicht geschrieben werden."},
    {"cannot remove the old index", nullptr, 1726, "Die Indexdatei kann nicht geschrieben werden."},
    {"cannot open table", nullptr, 1704, "Die Tabelle kann nicht geöffnet werden."},
    {"cannot create table", nullptr, 1705, "Die Tabelle kann nicht angelegt werden."},
    {"table is in use", nullptr, 1706, "Die Tabelle wird gerade verwendet."},
    {"table is open read-only", nullptr, 1707, "Die Tabelle ist nur zum Lesen geöffnet."},
    {"exclusive use required", nullptr, 1708, "Die Tabelle muss dazu exklusiv geöffnet sein."},
    {"table is full", nullptr, 1709, "Die Tabelle ist voll."},
    {"table has no production index", nullptr, 1736, "Die Tabelle hat keinen aktiven Index."},
    {"invalid structure", nullptr, 1710, "Die Struktur der Tabelle ist ungültig."},
    {"structure", nullptr, 1710, "Die Struktur der Tabelle ist ungültig."},
    {"invalid", "field", 1710, "Die Struktur der Tabelle ist ungültig."},
    {"duplicate field name", nullptr, 1710, "Die Struktur der Tabelle ist ungültig."},
    {"unsupported type", nullptr, 1710, "Die Struktur der Tabelle ist ungültig."},
    {"too many fields", nullptr, 1710, "Die Struktur der Tabelle ist ungültig."},
    {"record too long", nullptr, 1710, "Die Struktur der Tabelle ist ungültig."},
    {"a table needs at least one field", nullptr, 1710, "Die Struktur der Tabelle ist ungültig."},
    {"field position", nullptr, 1711, "Die Tabelle hat kein Feld an dieser Stelle."},
    {"field ", " does not exist", 1712, "Das Feld gibt es in der Tabelle nicht."},
    {"wrong type of value for field", nullptr, 1713, "Der Wert passt nicht zum Typ des Feldes."},
    {"record ", " is not locked", 1714, "Der Datensatz ist nicht gesperrt."},
    {"memo field without memo file", nullptr, 1715, "Die Memodatei der Tabelle fehlt."},
    {"memo file is read-only", nullptr, 1721, "Die Memodatei ist nur zum Lesen geöffnet."},
    {"memo file is full", nullptr, 1722, "Die Memodatei ist voll."},
    {"memo", nullptr, 1716, "Die Memodatei ist beschädigt."},
    {"cannot read memo", nullptr, 1717, "Die Memodatei kann nicht gelesen werden."},
    {"cannot open memo file", nullptr, 1719, "Die Memodatei kann nicht geöffnet werden."},
    {"cannot create memo file", nullptr, 1720, "Die Memodatei kann nicht angelegt werden."},
    {"cannot lock the memo file", nullptr, 1723,
     "Die Memodatei ist von einem anderen Benutzer gesperrt."},
    {"Cannot read the index file", nullptr, 1725, "Die Indexdatei kann nicht gelesen werden."},
    {"Cannot write the index file", nullptr, 1726, "Die Indexdatei kann nicht geschrieben werden."},
    {"Cannot flush the index file", nullptr, 1726, "Die Indexdatei kann nicht geschrieben werden."},
    {"cannot open index file", nullptr, 1727, "Die Indexdatei kann nicht geöffnet werden."},
    {"Cannot open the index file", nullptr, 1727, "Die Indexdatei kann nicht geöffnet werden."},
    {"Cannot create the index file", nullptr, 1728, "Die Indexdatei kann nicht angelegt werden."},
    {"The index file is too large", nullptr, 1729, "Die Indexdatei ist zu groß."},
    {"The index file is open read-only", nullptr, 1730,
     "Die Indexdatei ist nur zum Lesen geöffnet."},
    {"index file is locked", nullptr, 1731,
     "Die Indexdatei ist von einem anderen Benutzer gesperrt."},
    {"index was built in an earlier", nullptr, 1732, "Der Index muss neu aufgebaut werden."},
    {"index is out of step", nullptr, 1732, "Der Index muss neu aufgebaut werden."},
    {"key expression of tag", nullptr, 1733, "Der Schlüsselausdruck eines Index ist fehlerhaft."},
    {"FOR condition of tag", nullptr, 1733, "Der Schlüsselausdruck eines Index ist fehlerhaft."},
    {"Bad expression for tag", nullptr, 1733, "Der Schlüsselausdruck eines Index ist fehlerhaft."},
    {"Missing key expression", nullptr, 1733, "Der Schlüsselausdruck eines Index ist fehlerhaft."},
    {"Bad key", "for tag", 1733, "Der Schlüsselausdruck eines Index ist fehlerhaft."},
    {"Key and FOR expressions too long", nullptr, 1733,
     "Der Schlüsselausdruck eines Index ist fehlerhaft."},
    {"key of tag", nullptr, 1733, "Der Schlüsselausdruck eines Index ist fehlerhaft."},
    {"No such tag", nullptr, 1734, "Diesen Index gibt es nicht."},
    {"tag ", " does not exist", 1734, "Diesen Index gibt es nicht."},
    {"order ", " does not exist", 1734, "Diesen Index gibt es nicht."},
    {"Bad tag name", nullptr, 1735, "Der Name des Index ist ungültig."},
    {"tag name must have", nullptr, 1735, "Der Name des Index ist ungültig."},
    {"invalid tag", nullptr, 1735, "Der Name des Index ist ungültig."},
    {"no controlling order", nullptr, 1736, "Die Tabelle hat keinen aktiven Index."},
    {"seek value does not fit", nullptr, 1737, "Der Suchwert passt nicht zum Index."},
    {"scope value does not fit", nullptr, 1737, "Der Suchwert passt nicht zum Index."},
    {"the index cannot be opened", nullptr, 1727, "Die Indexdatei kann nicht geöffnet werden."},
    {"Not enough memory for the index", nullptr, 1738, "Zu wenig Speicher für den Index."},
    {"alias ", " is in use", 1739, "Der Aliasname wird schon verwendet."},
    {"cannot copy a table onto itself", nullptr, 1740,
     "Eine Tabelle kann nicht auf sich selbst kopiert werden."},
    // What the index engine finds wrong in the pages of an index file.
    {"Corrupted index file", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"Index failure", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"Index page overflow", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"Packed keys", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"Keys for the tag", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"loop in", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"sibling", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"broken sibling", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"short page", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"bad tag directory", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"bad key length", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"bad expression pool", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"not a compound index", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"not a compact index", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"node pointer", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"page past", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"tag header outside", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"root node", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"interior node", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"free list", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"entry outside", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"tag missing from the directory", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"tag ", " cannot be read", 1741, "Die Indexdatei ist beschädigt."},
    {"the tag directory", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"the header of tag", nullptr, 1741, "Die Indexdatei ist beschädigt."},
    {"the tree of tag", nullptr, 1741, "Die Indexdatei ist beschädigt."},
};

// The system's reason that a technical description ends with ("cannot open table: Permission
// denied"), in the program language.
std::string systemReason(std::string_view technical) {
    const size_t colon = technical.rfind(": ");
    if (colon == std::string_view::npos) return {};
    const std::string_view tail = technical.substr(colon + 2);
    for (int code = 1; code < 134; ++code)
        if (tail == std::strerror(code)) return os::osErrorText(code);
    return {};
}

// Registered with the driver's error function, which every binary with the driver links.
const bool kRddTextsRegistered = core::registerDescriptionTexts("DBFCDX", kRddTexts, systemReason);

}  // namespace

std::string rddText(const std::string& technical, int genCode) {
    core::Error e;
    e.genCode = genCode;
    e.subSystem = "DBFCDX";
    e.description = technical;
    core::localizeDescription(e);
    return e.description;
}

bool raiseRddError(int genCode, int osCode, const std::string& fileName,
                   const std::string& description, const char* operation, bool canRetry) {
    core::Error e;
    e.genCode = genCode;
    e.osCode = osCode;
    e.subSystem = "DBFCDX";
    e.description = description.empty() ? core::genCodeText(genCode) : description;
    e.operation = operation ? operation : "";
    e.fileName = fileName;
    e.canDefault = true;
    e.canRetry = canRetry;
    core::Value answer = core::raiseError(e);
    return canRetry && core::answerIsRetry(answer);
}

}  // namespace kb::rdd
