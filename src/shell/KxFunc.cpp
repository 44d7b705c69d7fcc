// The developer's spreadsheet imports. The sheets are opened before any table, so that a sheet
// that cannot be read leaves every table as it was.
#include "shell/KxFunc.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "appstate/EnhancedAppState.h"
#include "appstate/RuntimeLibraries.h"
#include "data/CatalogueTables.h"
#include "data/MasterTables.h"
#include "files/IniFileSpec.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/StdDialogs.h"
#include "shell/AppShellWindow.h"

namespace kb::shell {

using core::Symbol;
using core::Value;

namespace {

constexpr const char* kCrLf = "\r\n";

// One open sheet of the outside spreadsheet class, read by name.
class Sheet {
  public:
    explicit Sheet(core::ObjectPtr table) : table_(std::move(table)) {}
    ~Sheet() { close(); }
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    Value cell(int row, char column) const {
        return table_
                   ? table_->send(Symbol("GETVALUE"), {Value(row), Value(std::string(1, column))})
                   : Value();
    }
    std::string text(int row, char column) const { return kxGetStringValue(cell(row, column)); }
    void close() {
        if (table_) table_->send(Symbol("CLOSE"));
        table_.reset();
    }

  private:
    core::ObjectPtr table_;
};

core::ObjectPtr ownerOf(AppShellWindow& shell) {
    return shell.weak_from_this().lock();
}

// The spreadsheet class, "loaded" as the library it stands for.
bool loadSpreadsheetClass() {
    return appstate::loadRtDll("MSExcelTable", "XLSdll28.dll", "XLSInit");
}

// The sheet, or nothing after an error box naming the file.
std::unique_ptr<Sheet> openSheet(AppShellWindow& shell, const std::string& path) {
    const Value args[] = {Value(path)};
    core::ObjectPtr table = core::ClassRegistry::instance().create(Symbol("MSEXCELTABLE"), args);
    if (table && table->send(Symbol("USED")).isLogical() && table->send(Symbol("USED")).asLogical())
        return std::make_unique<Sheet>(std::move(table));
    if (table) {
        const Value why = table->send(Symbol("ERRORTEXT"));
        core::services().debugOutput(
            "sheet " + path + " not read: " + (why.isString() ? why.asString() : std::string()));
        table->send(Symbol("CLOSE"));
    }
    core::errBox(Value(ownerOf(shell)),
                 core::parmSubst(core::resString(2370,
                                                 "Die Import-Datei %1 kann nicht gelesen "
                                                 "werden!"),
                                 path));
    return nullptr;
}

// A setting of the per-user INI; the default when it is missing or empty.
std::string setting(AppShellWindow& shell, const std::string& key, const std::string& def) {
    files::IniFileSpec* ini = shell.app().oAppIni.get();
    const std::string value = ini ? ini->getString(kDeveloperImportSection, key, "") : "";
    return value.empty() ? def : value;
}

// A fixed sheet: its path from the settings, by default beside the program.
std::string sheetPath(AppShellWindow& shell, const std::string& key, const std::string& file) {
    const Value prg = core::getGlobal(Symbol("PRGPATH"));
    return setting(shell, key, (prg.isString() ? prg.asString() : std::string()) + file);
}

// A table opened for the import; nothing (after the table's own message) when it did not open.
template <class T>
std::shared_ptr<T> openForImport() {
    auto t = std::make_shared<T>();
    if (!t->used()) return nullptr;
    t->setOrder(Value(0));
    return t;
}

// The box that ends an import whose record could not be written.
void reportRecordNotWritten(AppShellWindow& shell) {
    core::errBox(Value(ownerOf(shell)),
                 core::resString(2371,
                                 "Der Import wurde abgebrochen: ein Satz konnte nicht "
                                 "geschrieben werden!"));
}

// Commits the appended record and releases its lock; false after a box when it failed, and the
// import stops there.
bool commitRecord(AppShellWindow& shell, data::BufferServer& table) {
    const bool ok = table.commit();
    table.unlock();
    if (!ok) reportRecordNotWritten(shell);
    return ok;
}

// A new record for the next row; a refused append ends the import as a failed write does.
bool appendRecord(AppShellWindow& shell, data::BufferServer& table) {
    if (table.append()) return true;
    reportRecordNotWritten(shell);
    return false;
}

bool askStart(AppShellWindow& shell, const std::string& caption) {
    return core::noYesBox(ownerOf(shell), caption, core::resString(3044, "Import starten?"));
}

void showDone(AppShellWindow& shell) {
    core::msgBox(Value(ownerOf(shell)), Value(core::resString(1148, "Import")),
                 Value(core::resString(3045, "abgeschlossen")));
}

// A number as its digits without decimals, in a field of the width, trimmed (Str(n, w, 0)).
std::string digits(double n, int width) {
    return core::allTrim(core::qStr(Value(n), Value(width), Value(0)));
}

// The running long texts of a multi-row record: one per field, fed from one column each.
struct LongText {
    const char* field;
    char column;
};

class RunningTexts {
  public:
    explicit RunningTexts(std::vector<LongText> columns) : columns_(std::move(columns)) {}
    void start() {
        texts_.assign(columns_.size(), std::string());
        kept_ = texts_;
    }
    // Appends the row's cells, with the separator before each (empty on the start row). A row
    // whose cells are all empty counts only when a row with text follows, so that the empty
    // rows below the last record of a sheet add no empty lines to it.
    void add(const Sheet& sheet, int row, const std::string& separator) {
        bool any = false;
        for (size_t i = 0; i < columns_.size(); ++i) {
            const std::string cell = sheet.text(row, columns_[i].column);
            any = any || !cell.empty();
            texts_[i] += separator + cell;
        }
        if (any || separator.empty()) kept_ = texts_;
    }
    void putInto(data::BufferServer& table) const {
        for (size_t i = 0; i < columns_.size(); ++i)
            table.fieldPut(Value(columns_[i].field), Value(kept_[i]));
    }

  private:
    std::vector<LongText> columns_;
    std::vector<std::string> texts_;  // up to the row read last
    std::vector<std::string> kept_;   // up to the last row with text
};

enum class RowKind { Continuation, Start, Refused };

// The common walk of the hazard and work-section sheets: a start row begins a record (open
// appends it and sets its key fields; false when the record could not be appended), the rows below
// add their text lines, the next start row or the last row writes it. Rows before the first start
// row, and the rows of a start row that was refused, have no record and are left out.
template <class Classify, class Open>
bool readMultiRowSheet(AppShellWindow& shell, const Sheet& sheet, data::BufferServer& table,
                       int firstRow, int lastRow, RunningTexts& texts, Classify&& classify,
                       Open&& open) {
    bool pending = false;
    auto write = [&] {
        if (!pending) return true;
        pending = false;
        texts.putInto(table);
        return commitRecord(shell, table);
    };
    for (int row = firstRow; row <= lastRow; ++row) {
        const RowKind kind = classify(row);
        if (kind == RowKind::Continuation) {
            if (pending) texts.add(sheet, row, kCrLf);
            continue;
        }
        if (!write()) return false;
        if (kind == RowKind::Refused) continue;
        if (!open(row)) return false;
        texts.start();
        texts.add(sheet, row, "");
        pending = true;
    }
    return write();
}

// ---- the qualification dates of the person import ----

// A day number of the spreadsheet (1 = 1900-01-01, with the sheet's leap day 1900-02-29 as 60).
core::Date sheetDay(double n) {
    const int64_t day = static_cast<int64_t>(n);
    const core::Date base = core::Date::fromYmd(1899, 12, day >= 61 ? 30 : 31);
    return base.addDays(day);
}

// A qualification cell: a number above 0 as a day number of the sheet, a date text as the
// reader gives it ("YYYY-MM-DD"), another text that is not blank by its numeric value; nothing
// for anything else.
std::optional<core::Date> qualificationDate(const Value& cell) {
    double n = 0;
    if (cell.isNumber()) {
        n = cell.asNumber();
    } else if (cell.isString() && !core::allTrim(cell.asString()).empty()) {
        const std::string t = core::allTrim(cell.asString());
        if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
            const core::Date d =
                core::Date::fromDtos(t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2));
            if (!d.empty()) return d;
        }
        n = data::textValue(t);
    }
    if (!(n >= 1)) return std::nullopt;
    return sheetDay(n);
}

}  // namespace

std::string kxGetStringValue(const Value& cell) {
    if (cell.isNil()) return {};
    if (cell.isString()) return core::allTrim(cell.asString());
    if (cell.isNumber()) return data::numberText(cell.asNumber());
    return core::allTrim(cell.toText());
}

// ---- hazards ----

Value kxFunc(AppShellWindow& shell) {
    if (!loadSpreadsheetClass()) return {};
    if (!askStart(shell, core::resString(1313, "Import Gefahren"))) return Value(false);
    std::unique_ptr<Sheet> sheet = openSheet(shell, sheetPath(shell, "Gefahren", "Gefahren.xls"));
    if (!sheet) return {};
    std::shared_ptr<data::Gefahr> gefahr = openForImport<data::Gefahr>();
    if (!gefahr) return {};
    RunningTexts texts({{"BESCHRD", 'B'},
                        {"BESCHRI", 'C'},
                        {"BESCHRE", 'D'},
                        {"SCHUTZMD", 'E'},
                        {"SCHUTZMI", 'F'},
                        {"SCHUTZME", 'G'}});
    const bool ok = readMultiRowSheet(
        shell, *sheet, *gefahr, 4, 463, texts,
        [&](int row) {
            const Value a = sheet->cell(row, 'A');
            const bool start = a.isString() && !core::allTrim(a.asString()).empty();
            return start ? RowKind::Start : RowKind::Continuation;
        },
        [&](int row) {
            if (!appendRecord(shell, *gefahr)) return false;
            gefahr->fieldPut(Value("FIRMKAT"), sheet->cell(row, 'A'));
            gefahr->fieldPut(Value("ZUORDNUNGD"), Value(sheet->text(row, 'H')));
            gefahr->fieldPut(Value("ZUORDNUNGI"), Value(sheet->text(row, 'I')));
            gefahr->fieldPut(Value("ZUORDNUNGE"), Value(sheet->text(row, 'J')));
            return true;
        });
    sheet->close();
    gefahr->close();
    if (ok) showDone(shell);
    return {};
}

// ---- work sections ----

Value kxFuncArbAb(AppShellWindow& shell) {
    if (!loadSpreadsheetClass()) return {};
    if (!askStart(shell, core::resString(3046, "Import Arbeitsabschnitte"))) return Value(false);
    std::unique_ptr<Sheet> sheet =
        openSheet(shell, sheetPath(shell, "Arbeitsabschnitte", "Arbeitsabschnitte.xls"));
    if (!sheet) return {};
    std::shared_ptr<data::ArbAb> arbab = openForImport<data::ArbAb>();
    if (!arbab) return {};
    // The numbers in use: a number the catalogue holds is not given a second time.
    std::set<int64_t> used;
    for (arbab->goTop(); !arbab->eof(); arbab->skip(1))
        used.insert(static_cast<int64_t>(arbab->fieldGet(Value("ARBABNR")).asNumber()));
    std::vector<std::string> skipped;
    RunningTexts texts({{"BESCHRD", 'H'},
                        {"BESCHRI", 'I'},
                        {"BESCHRE", 'J'},
                        {"MASCHINEND", 'K'},
                        {"MASCHINENI", 'L'},
                        {"MASCHINENE", 'M'},
                        {"BEMERKD", 'O'},
                        {"BEMERKI", 'P'},
                        {"BEMERKE", 'Q'},
                        {"GEFAHRD", 'R'},
                        {"GEFAHRI", 'S'},
                        {"GEFAHRE", 'T'},
                        {"SCHUTZMD", 'V'},
                        {"SCHUTZMI", 'W'},
                        {"SCHUTZME", 'X'}});
    const bool ok = readMultiRowSheet(
        shell, *sheet, *arbab, 4, 1754, texts,
        [&](int row) {
            const Value a = sheet->cell(row, 'A');
            if (!a.isNumber() || !(a.asNumber() > 0)) return RowKind::Continuation;
            const auto nr = static_cast<int64_t>(a.asNumber());
            if (used.insert(nr).second) return RowKind::Start;
            skipped.push_back(std::to_string(nr));
            core::services().debugOutput("ARBABNR " + std::to_string(nr) + " already held, row " +
                                         std::to_string(row) + " skipped");
            return RowKind::Refused;
        },
        [&](int row) {
            if (!appendRecord(shell, *arbab)) return false;
            arbab->fieldPut(Value("ARBABNR"),
                            Value(static_cast<int64_t>(sheet->cell(row, 'A').asNumber())));
            arbab->fieldPut(Value("FIRMKAT"), Value(sheet->text(row, 'B')));
            if (const Value c = sheet->cell(row, 'C'); c.isNumber())
                arbab->fieldPut(Value("POSNR"), c);
            arbab->fieldPut(Value("ARBABD"), Value(sheet->text(row, 'E')));
            arbab->fieldPut(Value("ARBABI"), Value(sheet->text(row, 'F')));
            arbab->fieldPut(Value("ARBABE"), Value(sheet->text(row, 'G')));
            if (!sheet->text(row, 'U').empty()) arbab->fieldPut(Value("GEFDRITTE"), Value(true));
            return true;
        });
    sheet->close();
    arbab->close();
    if (!skipped.empty()) {
        std::string list;
        for (const auto& nr : skipped) list += (list.empty() ? "" : ", ") + nr;
        core::msgBox(
            Value(ownerOf(shell)), Value(core::resString(1148, "Import")),
            Value(core::parmSubst(core::resString(2372,
                                                  "Diese Arbeitsabschnitt-Nummern sind schon "
                                                  "vorhanden und wurden nicht importiert: %1"),
                                  list)));
    }
    if (ok) showDone(shell);
    return {};
}

// ---- sites and clients ----

namespace {

struct SiteColumns {
    char endTest, baujahr, artAnlage, baustelle, siteCode, clientCode, clientName;
    char ort;  // 0: not written
};

constexpr SiteColumns kSiteSheets[] = {
    {'A', 'A', 'B', 'C', 'F', 'E', 'D', 0},
    {'G', 'J', 'F', 'G', 'C', 'B', 'D', 'H'},
    {'A', 'A', 'B', 'C', 'E', 'F', 'D', 0},
    {'A', 'A', 'B', 'C', 'F', 'E', 'D', 0},
};

// The highest row number of an .xls sheet: the walk ends there at the latest.
constexpr int kLastSheetRow = 65536;

bool endOfSites(const Value& cell) {
    return cell.isNil() || (cell.isString() && core::allTrim(cell.asString()).empty()) ||
           (cell.isNumber() && cell.asNumber() == 0);
}

std::string clientCodeOf(const Value& cell) {
    if (cell.isNumber()) return digits(cell.asNumber(), 12);
    if (!cell.isString()) return {};
    const std::string& t = cell.asString();
    if (const auto slash = t.find('/'); slash != std::string::npos)
        return core::allTrim(t.substr(slash + 1));
    return core::allTrim(t);
}

std::string cellText(const Value& cell) {
    if (cell.isNil()) return {};
    if (cell.isString()) return cell.asString();
    return kxGetStringValue(cell);
}

}  // namespace

Value kxFuncBaustellen(AppShellWindow& shell) {
    if (!loadSpreadsheetClass()) return {};
    if (!askStart(shell, core::resString(3047, "Import Baustellen"))) return Value(false);
    std::vector<std::unique_ptr<Sheet>> sheets;
    for (int n = 1; n <= 4; ++n) {
        const std::string key = "Baustellen" + std::to_string(n);
        sheets.push_back(openSheet(shell, sheetPath(shell, key, key + ".xls")));
        if (!sheets.back()) return {};
    }
    std::shared_ptr<data::Kunden> kunden = openForImport<data::Kunden>();
    if (!kunden) return {};
    std::vector<std::pair<Value, std::string>> clients;
    for (kunden->goTop(); !kunden->eof(); kunden->skip(1))
        clients.emplace_back(kunden->fieldGet(Value("KUNDENNR")),
                             kxGetStringValue(kunden->fieldGet(Value("KODEX"))));
    std::shared_ptr<data::Baustell> baustell = openForImport<data::Baustell>();
    if (!baustell) return {};

    bool ok = true;
    for (size_t s = 0; s < sheets.size() && ok; ++s) {
        const Sheet& sheet = *sheets[s];
        const SiteColumns& col = kSiteSheets[s];
        for (int row = 3; ok && row <= kLastSheetRow && !endOfSites(sheet.cell(row, col.endTest));
             ++row) {
            const Value codeCell = sheet.cell(row, col.clientCode);
            const std::string code = clientCodeOf(codeCell);
            core::services().debugOutput("Lese:" + cellText(codeCell));
            core::services().debugOutput("gelesen:" + code + "!");
            Value clientNr(0);
            const auto found = std::find_if(clients.begin(), clients.end(),
                                            [&](const auto& c) { return c.second == code; });
            if (found != clients.end()) {
                clientNr = found->first;
            } else if (!code.empty()) {
                if (!(ok = appendRecord(shell, *kunden))) break;
                kunden->fieldPut(Value("KODEX"), Value(code));
                kunden->fieldPut(Value("KNAME"), Value(sheet.text(row, col.clientName)));
                if (!(ok = commitRecord(shell, *kunden))) break;
                clientNr = kunden->fieldGet(Value("KUNDENNR"));
                clients.emplace_back(clientNr, kxGetStringValue(kunden->fieldGet(Value("KODEX"))));
            }
            if (!(ok = appendRecord(shell, *baustell))) break;
            baustell->fieldPut(Value("BAUSTELLE"), Value(sheet.text(row, col.baustelle)));
            baustell->fieldPut(Value("KODEX"), Value(sheet.text(row, col.siteCode)));
            baustell->fieldPut(Value("BAUJAHR"), Value(sheet.text(row, col.baujahr)));
            baustell->fieldPut(Value("ARTANLAGE"), Value(sheet.text(row, col.artAnlage)));
            baustell->fieldPut(Value("BAUHERRNR"), clientNr);
            if (col.ort) baustell->fieldPut(Value("ORT"), Value(sheet.text(row, col.ort)));
            ok = commitRecord(shell, *baustell);
        }
    }
    for (auto& sheet : sheets) sheet->close();
    baustell->close();
    kunden->close();
    if (ok) showDone(shell);
    return {};
}

// ---- persons ----

void kxFuncPersonen(AppShellWindow& shell) {
    if (!loadSpreadsheetClass()) return;
    gui::FileDialogRequest request;
    request.owner = &shell;
    request.caption = core::resString(3048, "Import-Datei wählen");
    request.filters = {{"*.xls", "*.xls"}};
    const std::string file = gui::openFileDialog(request);
    if (file.empty()) return;
    std::unique_ptr<Sheet> sheet = openSheet(shell, file);
    if (!sheet) return;
    std::shared_ptr<data::Personen> personen = openForImport<data::Personen>();
    if (!personen) return;
    const std::string prefix = setting(shell, "Vorwahl", kDefaultDiallingPrefix);

    // A number as its digits, a text unchanged, nothing for an empty cell.
    auto numberOrText = [](const Value& cell) -> std::optional<std::string> {
        if (cell.isNumber()) return digits(cell.asNumber(), 20);
        if (cell.isString()) return cell.asString();
        return std::nullopt;
    };
    // At most 2000 rows (3 to 2002); the 51st row without a name ends the import.
    int read = 0, skipped = 0;
    for (int row = 3; read < 2000 && skipped <= 50; ++row, ++read) {
        const Value a = sheet->cell(row, 'A');
        if (a.isNil()) {
            ++skipped;
            continue;
        }
        const std::string name = core::rTrim(kxGetStringValue(a) + " " + sheet->text(row, 'B'));
        if (name.empty()) {
            ++skipped;
            continue;
        }
        if (!appendRecord(shell, *personen)) break;
        personen->fieldPut(Value("FIRMENNR"), Value(1));
        personen->fieldPut(Value("PNAME"), Value(name));
        const Value phone = sheet->cell(row, 'E');
        std::string telefon;
        if (phone.isNumber())
            telefon = prefix + digits(phone.asNumber(), 20);
        else if (phone.isString() && !core::allTrim(phone.asString()).empty())
            telefon = prefix + phone.asString();
        personen->fieldPut(Value("TELEFON"), Value(telefon));
        if (auto t = numberOrText(sheet->cell(row, 'F')))
            personen->fieldPut(Value("TELEFON2"), Value(*t));
        personen->fieldPut(Value("FUNKTION"), Value(sheet->text(row, 'C')));
        std::string stnr = cellText(sheet->cell(row, 'H'));
        std::erase(stnr, ' ');
        personen->fieldPut(Value("STNR"), Value(stnr));
        if (auto t = numberOrText(sheet->cell(row, 'D')))
            personen->fieldPut(Value("MATRIKEL"), Value(*t));
        // QUALIF5 has no column of its own yet and stays untouched.
        const std::pair<const char*, char> qualifications[] = {
            {"QUALIF1", 'J'}, {"QUALIF2", 'K'}, {"QUALIF3", 'L'}, {"QUALIF4", 'M'}};
        for (const auto& [field, column] : qualifications)
            if (auto d = qualificationDate(sheet->cell(row, column)))
                personen->fieldPut(Value(field), Value(*d));
        if (!commitRecord(shell, *personen)) break;
    }
    personen->close();
    sheet->close();
}

}  // namespace kb::shell
