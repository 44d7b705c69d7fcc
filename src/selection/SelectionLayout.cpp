// Layout files of a selection and the properties of its columns.
#include <algorithm>

#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/StdDialogs.h"
#include "platform/gui/Window.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/os/Profile.h"
#include "selection/DataSelection.h"
#include "selection/SelectionSupport.h"

namespace kb::selection {

using core::Symbol;
using core::Value;

namespace {

// Turns the state of a selection into an INI-style layout text and back, and answers the picture,
// heading, width and alignment of a column. save and load take their file from the caller or from
// askLayoutFile, which starts in the folder getSavePath finds. save writes what layoutText builds,
// and load fills the same members from the sections. The lists aTitel, aBreite and aAusrichtung
// are shared: the setters and load fill them, layoutText writes them, and the getters look there
// before they fall back to the field itself. A new key has to go into both layoutText and load.
constexpr int kNoLayout = 5279;

gui::Window* ownerWindow(const core::ObjectPtr& owner) {
    return dynamic_cast<gui::Window*>(owner.get());
}

// The size test keeps a lone "/" from becoming an empty path; "/data/lists//" becomes
// "/data/lists".
std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

// One section of the file as the profile functions write it: "[name]", then key=value lines;
// a line end inside a value becomes a blank, so a value cannot add lines of its own.
void section(std::string& out, const std::string& name,
             const std::vector<std::pair<std::string, std::string>>& lines) {
    // An empty list leaves not even a header behind, so load finds no pairs for it.
    if (lines.empty()) return;
    if (!out.empty()) out += "\r\n";
    out += "[" + name + "]\r\n";
    for (const auto& [key, value] : lines) {
        // Each line end character is replaced by its own blank: "A\r\nB" is written as "A  B" with
        // two blanks.
        std::string v = value;
        std::replace(v.begin(), v.end(), '\r', ' ');
        std::replace(v.begin(), v.end(), '\n', ' ');
        out += key + "=" + v + "\r\n";
    }
}

// Answers the 1-based position: replacing the second entry gives 2, appending to a list of two
// gives 3. That leaves 0 free for the setters to report that nothing was stored. Names are
// compared exactly, and a replaced entry keeps its place.
template <class T>
size_t setPair(std::vector<std::pair<std::string, T>>& list, const std::string& name, T value) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].first == name) {
            list[i].second = std::move(value);
            return i + 1;
        }
    }
    list.emplace_back(name, std::move(value));
    return list.size();
}

// The first match wins, which matters because load appends without looking for duplicates. The
// pointer leads into the list and is good only until the list changes.
template <class T>
const T* findPair(const std::vector<std::pair<std::string, T>>& list, const std::string& name) {
    for (const auto& [key, value] : list)
        if (key == name) return &value;
    return nullptr;
}

// The specification of a stored field of the table (computed properties have none).
dbserver::FieldSpecPtr storedSpec(const std::shared_ptr<dbserver::DbServer>& server,
                                  const std::string& name) {
    if (!server || !server->used()) return nullptr;
    const auto field = server->dataField(Value(core::upperAnsi(name)));
    return field ? field->fieldSpec() : nullptr;
}

}  // namespace

// The folder of the table lies below the global DBFPATH, or below the program folder when that is
// no text or empty. An empty answer means the table's name was refused.
std::string DataSelection::getSavePath() {
    const Value dbf = core::getGlobal(Symbol("DBFPATH"));
    std::string base =
        dbf.isString() && !dbf.asString().empty() ? dbf.asString() : os::programPath();
    base = os::withTrailingSeparator(base);
    // The table's own name: a stored field NAME never names a folder.
    const std::string table = core::upperAnsi(symServer.name());
    // A separator or ".." in the name would place the folder somewhere other than directly below
    // the base; a name of ".." alone would mean the base's parent.
    if (table.empty() || table.find_first_of("/\\") != std::string::npos ||
        table.find("..") != std::string::npos)
        return {};
    // An existing folder is looked for in any case first, so that "Kunden" is used again and no
    // second "KUNDEN" is made beside it where file names are case-sensitive.
    std::string folder = os::findFileCaseInsensitive(base, table);
    if (folder.empty() || !os::directoryExists(folder)) {
        folder = base + table;
        os::makeDirectory(folder);
    }
    return os::withTrailingSeparator(folder);
}

std::string DataSelection::pureFileName() const {
    const size_t p = cFileName.find_last_of("/\\");
    return p == std::string::npos ? std::string() : cFileName.substr(p + 1);
}

std::string DataSelection::layoutText() const {
    std::string out;
    std::vector<std::pair<std::string, std::string>> common{{"Caption", cCaption},
                                                            {"Server", symServer.name()}};
    // An unset font or size is left out, and load then puts in Arial and 9.
    if (!cFontName.empty()) common.emplace_back("FontName", cFontName);
    if (nFontSize != 0) common.emplace_back("FontSize", std::to_string(nFontSize));
    if (!cOrder.empty()) common.emplace_back("Order", cOrder);
    common.emplace_back("Landscape", lLandscape ? "1" : "0");
    common.emplace_back("Count", lAnzahl ? "1" : "0");
    section(out, "Common", common);

    std::vector<std::pair<std::string, std::string>> lines;
    // The numbers in the keys only keep them distinct; load ignores them and takes the order of
    // the lines as the order of the columns.
    for (size_t i = 0; i < aSelected.size(); ++i)
        lines.emplace_back("Field" + std::to_string(i + 1), aSelected[i].name);
    section(out, "Fields", lines);
    lines.clear();
    for (const auto& k : aKriterien)
        lines.emplace_back(core::upperAnsi(k->symField.name()), k->saveToString());
    section(out, "Conditions", lines);
    lines.clear();
    if (aSummen)
        for (size_t i = 0; i < aSummen->size(); ++i)
            lines.emplace_back("Field" + std::to_string(i + 1), (*aSummen)[i]);
    section(out, "Totals", lines);
    lines.clear();
    for (const auto& [name, width] : aBreite) lines.emplace_back(name, std::to_string(width));
    section(out, "ColumnWidth", lines);
    section(out, "ColumnOrientation", aAusrichtung);
    section(out, "ColumnHeader", aTitel);
    return out;
}

// cPathName is filled once and then kept, so a folder set earlier wins over getSavePath. The
// callers take an empty answer as no file chosen and return false.
std::string DataSelection::askLayoutFile(bool saving) {
    if (cPathName.empty()) cPathName = getSavePath();
    cPathName = withoutTrailingSeparator(cPathName);
    gui::FileDialogRequest r;
    r.owner = ownerWindow(oOwner);
    r.startFolder = cPathName;
    r.filters = {{"*.XPD", "*.XPD;*.xpd"}};
    if (!saving) {
        r.startName = "*.XPD";
        return gui::openFileDialog(r);
    }
    r.startName = !cFileName.empty()  ? cFileName
                  : !cCaption.empty() ? cCaption + ".XPD"
                                      : std::string("*.XPD");
    return gui::saveFileDialog(r);
}

bool DataSelection::save(const Value& file) {
    const std::string target = file.isString() ? file.asString() : askLayoutFile(true);
    if (target.empty()) return false;
    // Set before the write, so the next save dialog suggests this name even after a failure.
    cFileName = target;
    // The whole file beside the old one, then renamed over it: a failure keeps the old layout.
    if (!os::writeFileAtomically(target, core::utf8ToCp1252(layoutText())))
        return cannotCreateFile(oOwner, target);
    return true;
}

bool DataSelection::load(const Value& file) {
    std::string source = file.isString() ? file.asString() : askLayoutFile(false);
    if (source.empty()) return false;
    // Keeps the name as it was given; the spelling found below is used only for reading.
    cFileName = source;
    // A layout copied from another system may spell its name in another case.
    if (!os::fileExists(source)) {
        const std::string found = os::findFileCaseInsensitive({}, source);
        if (!found.empty()) source = found;
    }
    std::string bytes;
    // This read only tests that the file can be read within the size limit; the values come from
    // the IniFileSpec.
    const bool readable =
        os::fileExists(source) && os::readWholeFile(source, bytes, os::kTextFileMax);
    files::IniFileSpec ini(source);
    // The server name must match exactly. The test comes before the columns, criteria and fonts
    // are touched, so a refused layout leaves them as they were.
    if (!readable || ini.getString("Common", "Server") != symServer.name()) {
        core::errBox(Value(oOwner),
                     Value(core::resString(
                         kNoLayout, "Ungültige Tabelle - Datei kann nicht geladen werden!")));
        return false;
    }
    cCaption = ini.getString("Common", "Caption");
    cOrder = ini.getString("Common", "Order");
    cFontName = ini.getString("Common", "FontName", Value("Arial"));
    const int64_t size = ini.getInt("Common", "FontSize", Value(9));
    // The range is tested on the 64-bit number before it is narrowed; 0, -3 and 5000 all end as 9.
    nFontSize = size > 0 && size <= 1000 ? static_cast<int32_t>(size) : 9;
    lLandscape = ini.getLogic("Common", "Landscape", Value(false));
    lAnzahl = ini.getLogic("Common", "Count", Value(false));

    aSelected.clear();
    for (const auto& [key, value] : ini.getSection("Fields")) {
        // A name that aFields no longer holds is dropped. The entry is copied from aFields, so its
        // caption is the present one and not something from the file.
        const auto it = std::find_if(aFields.begin(), aFields.end(),
                                     [&v = value](const FieldEntry& f) { return f.name == v; });
        if (it != aFields.end()) aSelected.push_back(*it);
    }
    for (const auto& [key, value] : ini.getSection("Conditions")) {
        // Criteria are matched by name in any case. One that the file does not mention keeps what
        // it held before.
        for (const auto& k : aKriterien) {
            if (core::upperAnsi(k->symField.name()) == core::upperAnsi(key)) {
                k->restoreFromString(value);
                break;
            }
        }
    }
    // Creates an empty list even when the file has no totals, which also discards those of the
    // layout before.
    aSummen.emplace();
    for (const auto& [key, value] : ini.getSection("Totals")) aSummen->push_back(value);
    aBreite.clear();
    for (const auto& [key, value] : ini.getSection("ColumnWidth"))
        aBreite.emplace_back(key, static_cast<int>(os::leadingNumber(value)));
    aAusrichtung = ini.getSection("ColumnOrientation");
    aTitel = ini.getSection("ColumnHeader");
    return true;
}

std::string DataSelection::getPicture(const Symbol& field) const {
    // A stored field settles the answer even when its picture is empty; a computed field is asked
    // only when there is no specification.
    if (const auto spec = storedSpec(oServer, field.name())) return spec->picture();
    if (const auto* v = virtualNamed(field.name()); v && !v->cPicture.empty()) return v->cPicture;
    return {};
}

const DataSelectionVirtualField* DataSelection::virtualNamed(const std::string& name) const {
    for (const Value& v : aVirtuals)
        if (auto* f = dynamic_cast<const DataSelectionVirtualField*>(v.asObject().get()))
            if (f->symName == Symbol(name) || f->name() == name) return f;
    return nullptr;
}

// A title set by the user comes first, then the field's caption; an unknown field is headed by its
// own name.
std::string DataSelection::getSpaltenTitel(const std::string& field) const {
    if (const auto* t = findPair(aTitel, field)) return *t;
    for (const FieldEntry& f : aFields)
        if (f.name == field) return f.caption;
    return field;
}

// Tries the set width, then the picture, then the type. The picture "999,999.99" gives 10.
int DataSelection::getSpaltenBreite(const std::string& field) const {
    if (const auto* w = findPair(aBreite, field)) return *w;
    const std::string picture = core::upperAnsi(getPicture(Symbol(field)));
    int width = 0;
    if (!picture.empty()) {
        if (picture[0] != '@') {
            width = static_cast<int>(core::utf8Length(picture));
        } else {
            // After "@" the functions run up to the first blank and only the rest counts: "@R
            // 999.99" gives 6. "@!" has no blank, gives 0 and leaves the width to the type.
            const size_t blank = picture.find(' ');
            width = blank == std::string::npos
                        ? 0
                        : static_cast<int>(core::utf8Length(picture.substr(blank + 1)));
        }
    }
    if (width != 0) return width;
    const auto spec = storedSpec(oServer, field);
    // Reached by computed columns without a usable picture, for instance.
    if (!spec) return 20;
    switch (spec->type()) {
        case 'C':
        case 'N':
            return spec->length();
        case 'M':
            return 40;
        case 'D':
            return 12;
        case 'L':
            return 3;
        default:
            return 20;
    }
}

// Without a set code, numbers stand right and logicals centred ("Z"), the codes listColumnSetup
// translates for the printers.
std::string DataSelection::getSpaltenAusrichtung(const std::string& field) const {
    if (const auto* a = findPair(aAusrichtung, field)) return *a;
    if (const auto spec = storedSpec(oServer, field)) {
        if (spec->type() == 'N') return "R";
        if (spec->type() == 'L') return "Z";
    }
    return "L";
}

// An empty title is refused with 0 and the earlier one stays, so a heading cannot be blanked this
// way.
size_t DataSelection::setSpaltenTitel(const Value& field, const Value& title) {
    if (!field.isString() || !title.isString() || title.asString().empty()) return 0;
    return setPair(aTitel, field.asString(), title.asString());
}

// Negative widths are accepted on purpose: listColumnSetup reads -25 as 25 mm on the engine path.
size_t DataSelection::setSpaltenBreite(const Value& field, const Value& width) {
    if (!field.isString() || !width.isNumber()) return 0;
    return setPair(aBreite, field.asString(), static_cast<int>(width.asNumber()));
}

// Any text is stored unchecked, because listColumnSetup prints a code it does not know as left.
size_t DataSelection::setSpaltenAusrichtung(const Value& field, const Value& align) {
    if (!field.isString() || !align.isString()) return 0;
    return setPair(aAusrichtung, field.asString(), align.asString());
}

}  // namespace kb::selection
