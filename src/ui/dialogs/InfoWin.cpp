/*
 * Gathers system figures and lists and shows them in a modal window with four tabbed pages.
 * InfoWin::completeCreation writes the figures into their controls once, then appends the pages to
 * the tab control by class symbol and selects the first. A page's own completeCreation names its
 * columns and hands them, with the result of one of the free row functions, to InfoWinTab::fill.
 * The row functions keep no state between calls, so a page shows what was true when it was
 * created. Cells are matched to columns by position alone, so a row function and the column list
 * of its page must be changed together.
 */
#include "ui/dialogs/InfoWin.h"

#include <dirent.h>

#include <algorithm>
#include <ctime>
#include <sstream>

#include <QString>

#include "appstate/EnhancedAppState.h"
#include "files/FFileSpec.h"
#include "files/VersionInfo.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/DbServer.h"
#include "platform/macro/Transform.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "ui/controls/DynamicTabControl.h"
#include "ui/controls/EnhancedListView.h"
#include "ui/dialogs/DialogForms.h"

namespace kb::ui {

using core::Value;

// The page classes registered here are the ones InfoWin::completeCreation names by symbol
// (INFOWINTABSERVERS and so on). A renamed class needs the same change there, or its tab no longer
// finds its page.
KB_DEFINE_CLASS_NAMED(InfoWinForm, "_INFOWIN", GeneralDialogWindow)
KB_DEFINE_CLASS(InfoWin, InfoWinForm,
                KB_METHOD_FN(InfoWin, "SHOW",
                             [](InfoWin& d, core::Args args) { return showByName(d, args); }),
                KB_METHOD_AS(InfoWin, "ENDDIALOG", endDialogByName))
KB_DEFINE_CLASS(InfoWinTab, gui::DataWindow)
KB_DEFINE_CLASS(InfoWinTabServers, InfoWinTab)
KB_DEFINE_CLASS(InfoWinTabObjects, InfoWinTab)
KB_DEFINE_CLASS(InfoWinTabDlls, InfoWinTab)
KB_DEFINE_CLASS(InfoWinTabVariables, InfoWinTab)

namespace {
// The first letter of each word upper case, the rest lower case.
std::string properWords(const std::string& text) {
    // The whole text is lowered first, so capitals inside a word are lost: "cPrgPath" becomes
    // "Cprgpath". Working on QChar instead of bytes lets umlauts change case too.
    QString t = QString::fromStdString(text).toLower();
    bool start = true;
    for (QChar& c : t) {
        if (start && c.isLetter()) c = c.toUpper();
        // Any character that is neither letter nor digit starts a new word, the underscore
        // included: "_INFOWIN" becomes "_Infowin". A digit counts as part of the word, so a letter
        // after it stays small.
        start = !c.isLetterOrNumber();
    }
    return t.toStdString();
}

std::string numberText(uint64_t n) {
    return std::to_string(n);
}

// The date and time of a file's last change, as the program shows them.
std::pair<std::string, std::string> fileDateTime(const std::string& path) {
    // A negative time stands for a file whose time could not be read. The pair is then two empty
    // strings, so the row built from it keeps its five cells.
    const std::time_t t = os::fileTime(path);
    if (t < 0) return {};
    std::tm tm{};
    localtime_r(&t, &tm);
    char time[16];
    // The time is local. The date needs the two offsets because tm_year counts from 1900 and
    // tm_mon from 0: 131 and 2 mean March 2031.
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return {core::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday).toText(), time};
}

// Makes the five cells of the library page. cVersion alone decides the form: when it is empty, the
// date and time take the fourth and fifth cells, where product version and version stand
// otherwise.
InfoRow programFileRow(const std::string& path, const files::QVersionInfo& v) {
    const std::string name = files::qSplitPath(path).fileName + files::qSplitPath(path).extension;
    if (v.cVersion.empty()) {
        const auto [date, time] = fileDateTime(path);
        return {name, "", "", date, time};
    }
    return {name, v.cFileDescription, v.cProductName, v.cProductVersion, v.cVersion};
}
}  // namespace

// Reads the work areas as they are at the call. The driver cell is the constant kStdDriver and is
// not asked of the table.
std::vector<InfoRow> infoWinServerRows() {
    std::vector<InfoRow> rows;
    rdd::WorkAreas& areas = dbserver::DbServer::workAreas();
    std::vector<int> numbers = areas.areaNumbers();
    // Reversing puts the highest area on top, which relies on areaNumbers answering in ascending
    // order.
    std::reverse(numbers.begin(), numbers.end());
    for (int n : numbers) {
        const std::string alias = areas.aliasOf(n);
        rdd::DbfTable* table = areas.table(n);
        // An area without an alias or without a table gives no row; the null test also guards the
        // calls on table below.
        if (alias.empty() || !table) continue;
        rows.push_back({alias, core::allTrim(table->orderName()), core::allTrim(table->fileName()),
                        std::to_string(table->recNo()), appstate::kStdDriver});
    }
    return rows;
}

std::vector<InfoRow> infoWinObjectRows() {
    std::vector<InfoRow> rows;
    // The count is the third cell and so lands under the "Name" column, while the class name is
    // the second and lands under "Value".
    for (const auto& [name, count] : core::Object::liveObjectsByClass())
        rows.push_back({"Class", properWords(name.name()), numberText(count)});
    return rows;
}

// The default-constructed QVersionInfo belongs to the running program; the other files are read by
// path. The rows follow the order of the patterns, so executables come before libraries.
std::vector<InfoRow> infoWinDllRows(const std::string& folder, const std::string& programFile) {
    std::vector<InfoRow> rows;
    rows.push_back(programFileRow(programFile, files::QVersionInfo()));
    for (const char* pattern : {"*.exe", "*.dll", "*.rdd"})
        for (const std::string& name : os::listFolder(folder, pattern)) {
            const std::string path = os::withTrailingSeparator(folder) + name;
            // The program already has the first row. The comparison is by text, so programFile
            // must be spelled exactly as the folder, a separator and the name for the second row
            // to be left out.
            if (path == programFile) continue;
            rows.push_back(programFileRow(path, files::QVersionInfo(Value(path))));
        }
    return rows;
}

// The small functions below turn a member into a type letter and a value, the table pairs these
// with the member's name, and the loop at the end makes texts of them. A new variable needs just
// one more table line; the table order is the row order.
std::vector<InfoRow> infoWinVariableRows(const appstate::EnhancedAppState& s) {
    // A null pointer gives a nil value under the letter "O"; the loop at the end changes that
    // letter to "U". An unset oShell therefore shows as "Oshell", "U", "NIL".
    auto object = [](const core::ObjectPtr& o) -> std::pair<std::string, Value> {
        return {"O", o ? Value(properWords(o->className().name())) : Value()};
    };
    auto ini = [&](const std::shared_ptr<files::IniFileSpec>& o) {
        return object(std::static_pointer_cast<core::Object>(o));
    };
    // Contents are not shown, just whether the array is there. "NIL" is a string here, not a nil
    // value, so the "U" has to be set at this point. The optional arrays count as loaded even when
    // they hold no elements, the aQualif ones only when they are not empty.
    auto array = [](bool loaded) -> std::pair<std::string, Value> {
        return {loaded ? "A" : "U", Value(loaded ? std::string("{...}") : std::string("NIL"))};
    };
    auto text = [](const std::string& v) -> std::pair<std::string, Value> {
        return {"C", Value(v)};
    };
    auto logic = [](bool v) -> std::pair<std::string, Value> { return {"L", Value(v)}; };
    const std::pair<const char*, std::pair<std::string, Value>> vars[] = {
        {"cPrgPath", text(s.cPrgPath)},
        {"cDataPath", text(s.cDataPath)},
        {"cDictPath", text(s.cDictPath)},
        {"cWinPath", text(s.cWinPath)},
        {"cTempPath", text(s.cTempPath)},
        {"oAppIni", ini(s.oAppIni)},
        {"oSysIni", ini(s.oSysIni)},
        {"oTexteIni", ini(s.oTexteIni)},
        {"cStdDriver", text(s.cStdDriver)},
        {"cLanguage", text(s.cLanguage)},
        {"oShell", object(s.oShell)},
        {"oArtLink", object(s.oArtLink)},
        {"symBeschr", {"#", Value(s.symBeschr.name())}},
        {"cTyp", text(s.cTyp)},
        {"cSuperTyp", text(s.cSuperTyp)},
        {"cCaption", text(s.cCaption)},
        {"cFName", text(s.cFName)},
        {"lNoStatusBar", logic(s.lNoStatusBar)},
        {"lInformationenFreigeben", logic(s.lInformationenFreigeben)},
        {"lMaSelektionsDruck", logic(s.lMaSelektionsDruck)},
        {"lBaustellenImportZulassen", logic(s.lBaustellenImportZulassen)},
        {"lOpenRW", logic(s.lOpenRW)},
        {"lInitial", logic(s.lInitial)},
        {"lMitDokumentVerwaltung", logic(s.lMitDokumentVerwaltung)},
        {"lMitPosArbEditDialog", logic(s.lMitPosArbEditDialog)},
        {"lMitArbAbGruppen", logic(s.lMitArbAbGruppen)},
        {"lKeinSysDbImport", logic(s.lKeinSysDbImport)},
        {"lPaperBackground", logic(s.lPaperBackground)},
        {"lPdfZusammenfassen", logic(s.lPdfZusammenfassen)},
        {"lVersion25Features", logic(s.lVersion25Features)},
        {"lDebugDokumenteSuche", logic(s.lDebugDokumenteSuche)},
        {"lEnglisch", logic(s.lEnglisch)},
        {"aFirmKatArray", array(s.aFirmKatArray.has_value())},
        {"aArtTaetArray", array(s.aArtTaetArray.has_value())},
        {"aFirmaArray", array(s.aFirmaArray.has_value())},
        {"aQualifD", array(!s.aQualifD.empty())},
        {"aQualifI", array(!s.aQualifI.empty())},
        {"aQualifE", array(!s.aQualifE.empty())},
        {"oMaschGer", object(s.oMaschGer)},
    };
    std::vector<InfoRow> rows;
    for (const auto& [name, typed] : vars) {
        const auto& [type, value] = typed;
        // Logical values are written in the dBase manner as .T. and .F.; other values that are not
        // nil use their own text form.
        std::string shown = value.isNil()       ? "NIL"
                            : value.isLogical() ? (value.asLogical() ? ".T." : ".F.")
                                                : value.toText();
        rows.push_back({properWords(name), value.isNil() ? "U" : type, shown});
    }
    return rows;
}

// If the file cannot be read, text stays empty, the loop does not run and the figure is 0.
std::string infoWinFreeMemory() {
    std::string text;
    os::readWholeFile("/proc/meminfo", text, os::kTextFileMax);
    std::istringstream in(text);
    std::string key;
    // available stays 0 on kernels that do not report MemAvailable; MemFree, which leaves out
    // reclaimable cache, is shown instead.
    uint64_t available = 0, free = 0, value = 0;
    std::string unit;
    while (in >> key >> value) {
        // Takes the rest of the line whether or not a unit follows. Lines such as
        // "HugePages_Total: 0" have none, and reading a word with >> would swallow the key of the
        // next line.
        std::getline(in, unit);
        if (key == "MemAvailable:") available = value;
        if (key == "MemFree:") free = value;
    }
    // /proc/meminfo counts in KB already.
    const uint64_t kb = available ? available : free;
    // Nine digit places hold up to 999,999,999 KB. The trim removes the padding of smaller numbers
    // before the "K" is added.
    return core::allTrim(macro::transform(Value(static_cast<double>(kb)), "999,999,999")) + "K";
}

// Each entry of the directory is one open descriptor, apart from "." and "..". With 0, 1 and 2
// open the listing itself adds a fourth, so 4 are counted and 3 reported. If the directory cannot
// be opened the answer is "0".
std::string infoWinOpenHandles() {
    int count = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++count;
        ::closedir(d);
        --count;  // the listing's own descriptor
    }
    // The lower bound covers a listing that yields no entries, where the subtraction would leave
    // -1.
    return std::to_string(std::max(count, 0));
}

std::string gcVarType(int type) {
    switch (type) {
        case 3:
            return "FLOAT";
        case 5:
            return "ARRAY";
        case 6:
            return "OBJECT";
        case 7:
            return "STRING";
        default:
            return "*****";
    }
}

// Takes the last four characters of YYYYMMDD and drops the first colon of the time: "20310307" and
// "14:05:33" give "GCDump_03071405.txt". A time shorter than five characters goes in unchanged.
std::string gcDumpFileName(core::Date day, const std::string& time) {
    const std::string dtos = day.dtos();
    const std::string mmdd = dtos.size() >= 4 ? dtos.substr(dtos.size() - 4) : dtos;
    const std::string hhmm = time.size() >= 5 ? time.substr(0, 2) + time.substr(3, 2) : time;
    return "GCDump_" + mmdd + hhmm + ".txt";
}

// Three heading lines come first, then seven for each entry, the last of them a separator; two
// entries make 17 lines. An empty list still gives the heading.
std::vector<std::string> gcDumpLines(const std::vector<GcDumpEntry>& entries) {
    std::vector<std::string> lines = {
        "Active references to dynamic memory: " + std::to_string(entries.size()),
        std::string(43, '-'), "   "};
    for (const GcDumpEntry& e : entries) {
        // Creator 1 is the compiler; any other number is reported as RegisterKid().
        lines.push_back("Created by : " +
                        std::string(e.creator == 1 ? "Compiler" : "RegisterKid()"));
        lines.push_back("Dyn.Addr.  : " + std::to_string(e.address));
        lines.push_back("Size       : " + std::to_string(e.size));
        lines.push_back("Reference  : " + std::to_string(e.references));
        lines.push_back("Type       : " + gcVarType(e.type));
        lines.push_back("Value      : " + e.value);
        lines.push_back("   ");
    }
    return lines;
}

void showGcDump(bool) {
    // There is no garbage collector whose references could be reported: the report is empty,
    // and an empty report writes no file.
}

InfoWinForm::InfoWinForm(gui::Window* owner)
    : GeneralDialogWindow(owner, dialogForm("_INFOWIN"), true) {}

void InfoWinForm::postInit() {
    // The number in front is the control's id in the form. Button 109 carries the name ENDDIALOG,
    // under which InfoWin registers endDialogByName.
    applyFormLabels(*this, {{100, "SC_SYSTEMRES", 5399, "System-Ressourcen"},
                            {102, "SC_SYSTEMFREE", 5398, "Freier Systemspeicher"},
                            {104, "SC_REGOBJECTS", 5396, "Registrierte Objekte"},
                            {106, "SC_COLLECTIONS", 5394, "Anzahl Collections"},
                            {109, "ENDDIALOG", 0, "", 5395, "Schließt das Info-Fenster"}});
    GeneralDialogWindow::postInit();
    setCaption(core::resString(5392, "System-Information"));
    escKeyClose(Value(true));
}

InfoWin::InfoWin(gui::Window* owner) : InfoWinForm(owner) {}

InfoWin::InfoWin(core::Args args) : InfoWin(windowArg(core::argAt(args, 0))) {}

// A result that is not a number, nil included, ends the dialog with 0; a fraction is cut off.
void InfoWin::endDialogByName(const Value& result) {
    endDialog(result.isNumber() ? static_cast<int>(result.asNumber()) : 0);
}

// The base call comes first because the controls looked up below belong to the created form. A
// control the form does not have is skipped, and the remaining figures are still set.
void InfoWin::completeCreation() {
    InfoWinForm::completeCreation();
    core::services().processEvents();
    showGcDump(false);
    centerDialog();
    if (gui::Control* c = control(107)) c->setCaption("0");
    if (gui::Control* c = control(105))
        c->setCaption(std::to_string(core::Object::liveObjectCount()));
    if (gui::Control* c = control(103)) c->setCaption(infoWinFreeMemory());
    if (gui::Control* c = control(101)) c->setCaption(infoWinOpenHandles());
    // The tabs are appended before one is selected. Since a page is made at its first selection,
    // the tables are listed at opening and the other lists when the user first turns to them.
    if (auto* tabs = controlAs<DynamicTabControl>(108)) {
        tabs->appendDynamicTab(core::Symbol("INFOWINTABSERVERS"),
                               core::resString(5653, "Tabellen"));
        tabs->appendDynamicTab(core::Symbol("INFOWINTABOBJECTS"), core::resString(5652, "Objekte"));
        tabs->appendDynamicTab(core::Symbol("INFOWINTABDLLS"),
                               core::resString(5651, "DLL-Bibliotheken"));
        tabs->appendDynamicTab(core::Symbol("INFOWINTABVARIABLES"),
                               core::resString(5729, "App-Variablen"));
        tabs->selectTab(core::Symbol("INFOWINTABSERVERS"));
    }
}

InfoWinTab::InfoWinTab(gui::Window* owner)
    : gui::DataWindow(owner, dialogForm("_INFOWINTAB"), nullptr, Placement::Page) {}

EnhListView* InfoWinTab::listView() const {
    return controlAs<EnhListView>(123);
}

// Columns go in before rows because the cells rely on their order. Without the list control the
// call does nothing.
void InfoWinTab::fill(const std::vector<Column>& columns, const std::vector<InfoRow>& rows) {
    EnhListView* list = listView();
    if (!list) return;
    for (const Column& c : columns)
        list->addColumn(
            {core::Symbol(c.name), c.caption, c.width, c.right ? Qt::AlignRight : Qt::AlignLeft});
    for (const InfoRow& row : rows) {
        std::vector<std::pair<std::string, Value>> cells;
        // Stops at the shorter of row and columns: surplus cells are dropped, and a short row
        // leaves its last columns without a cell. The same text serves as display and as value.
        for (size_t i = 0; i < row.size() && i < columns.size(); ++i)
            cells.emplace_back(row[i], Value(row[i]));
        list->addItem(cells);
    }
}

// Keeps the list exactly as large as the page, starting at its corner, after the base class has
// dealt with the new size.
void InfoWinTab::resized(gui::ResizeEvent& e) {
    gui::DataWindow::resized(e);
    if (EnhListView* list = listView()) {
        list->setSize(e.newSize);
        list->setOrigin({0, 0});
    }
}

namespace {
// Pages are created by name with an argument list, in which the owner comes first.
gui::Window* pageOwner(core::Args args) {
    return windowArg(core::argAt(args, 0));
}
}  // namespace

InfoWinTabServers::InfoWinTabServers(core::Args args) : InfoWinTab(pageOwner(args)) {}
void InfoWinTabServers::completeCreation() {
    InfoWinTab::completeCreation();
    fill({{"ALIAS", "Alias", 10},
          {"ORDER", "Order", 15},
          {"PATH", "Path", 35},
          {"RECNO", "Recno", 5, true},
          {"RDD", "RDD", 10}},
         infoWinServerRows());
}

InfoWinTabObjects::InfoWinTabObjects(core::Args args) : InfoWinTab(pageOwner(args)) {}
void InfoWinTabObjects::completeCreation() {
    InfoWinTab::completeCreation();
    fill({{"TYPE", "Type", 5}, {"VARVALUE", "Value", 35}, {"OBJECTNAME", "Name", 15}},
         infoWinObjectRows());
}

InfoWinTabDlls::InfoWinTabDlls(core::Args args) : InfoWinTab(pageOwner(args)) {}
void InfoWinTabDlls::completeCreation() {
    InfoWinTab::completeCreation();
    // The last two columns share the caption "Version" but need different symbols: one holds the
    // product version, the other the file version, or the date and the time for a file without
    // version.
    fill({{"FILENAME", "File", 5},
          {"FILEDESCRIPTION", "Description", 15},
          {"PRODUCTNAME", "Name", 15},
          {"PRODUCTVERSION", "Version", 15},
          {"VERSION", "Version", 15}},
         infoWinDllRows(os::programPath(), os::exeFileName()));
}

InfoWinTabVariables::InfoWinTabVariables(core::Args args) : InfoWinTab(pageOwner(args)) {}
void InfoWinTabVariables::completeCreation() {
    InfoWinTab::completeCreation();
    fill({{"VARNAME", "Name", 15}, {"VARTYPE", "Type", 5}, {"VARVALUE", "Value", 50}},
         infoWinVariableRows(appstate::appState()));
}

// The local pointer keeps the window alive until show returns.
void showInfoWin(gui::Window* owner) {
    auto w = gui::makeWindow<InfoWin>(owner);
    w->show();
}

}  // namespace kb::ui
