// The plan window's document commands: printing the plan's documents, printing their list,
// joining the printed plan, the list and the chosen PDF documents into one PDF, and linking
// dropped files. The documents page and the plan printer are reached by name.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "appstate/EnhancedAppState.h"
#include "appstate/RuntimeLibraries.h"
#include "browse/LvChoiceDialog.h"
#include "data/MasterTables.h"
#include "data/PlanTables.h"
#include "documents/DokumenteLV.h"
#include "documents/PlanDocumentDialogs.h"
#include "files/IniFileSpec.h"
#include "plan/PosEdit.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/StdDialogs.h"
#include "platform/os/FileOps.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "platform/pdf/PdfTool.h"
#include "platform/print/VpeReport.h"
#include "ui/controls/DynamicTabControl.h"

namespace kb::plan {

using core::Symbol;
using core::Value;
using LvItemPtr = std::shared_ptr<gui::ListViewItem>;

namespace {

// The page's symbol serves twice: getDokumenteGrid finds the page by it, and drop selects the tab
// by it once files are linked.
const Symbol kDokumentePage("POSDOKUMENTE");
const Symbol kBeschr("DOKBESCHR"), kName("DOKNAME"), kPfad("DOKPFAD");
// These two markers stand in the DOKNAME value of the entries for the printed plan and the printed
// list. A document entry holds the row's document number there, which savedHolds compares as a
// number, so a string comparison in isMarker tells the kinds apart.
const char* const kPlanMarker = "Kerbato";
const char* const kListMarker = "DokListe";
// The message shown by drop has the number 10 written into its text, so a change here needs the
// text changed with it.
constexpr size_t kMaxDropped = 10;
const char* const kCrLf = "\r\n";

std::string textAt(const core::Array& row, size_t i) {
    return i < row.size() && row[i].isString() ? row[i].asString() : std::string();
}

// A PDF document: the file name's last four characters in lower case are ".pdf".
bool isPdfName(const std::string& name) {
    return name.size() >= 4 && core::asciiUpper(name.substr(name.size() - 4)) == ".PDF";
}

// Copies out the usable rows and drops those with fewer than seven columns. choiceEntry and
// chooseDocuments index columns 0, 4 and 5 without a check and depend on this filter.
std::vector<core::Array> rowsOf(const Value& docs) {
    std::vector<core::Array> rows;
    if (docs.isArray() && docs.asArray())
        for (const Value& d : *docs.asArray())
            if (d.isArray() && d.asArray() && d.asArray()->size() >= 7)
                rows.push_back(*d.asArray());
    return rows;
}

// The choice entry of a document row; the full path is kept as the value of DOKPFAD, since the
// shown folder of a drive root or a Windows path does not join back into a path here.
LvItemPtr choiceEntry(const core::Array& row) {
    // The texts are what the dialog's columns show, while the values under the same symbols carry
    // other columns of the row: column 5 under DOKNAME is matched against the saved choice, and
    // column 4 under DOKPFAD is the path that entryFile prefers.
    auto item = std::make_shared<gui::ListViewItem>();
    item->setText(kBeschr, textAt(row, 1));
    item->setValue(kBeschr, row[0]);
    item->setText(kName, textAt(row, 2));
    item->setValue(kName, row[5]);
    item->setText(kPfad, textAt(row, 3));
    item->setValue(kPfad, row[4]);
    return item;
}

// A marker entry has no path under DOKPFAD, so entryFile gives nothing usable for it. Callers must
// sort markers out with isMarker first, as zusFassenButton does.
LvItemPtr markerEntry(const std::string& caption, const char* marker) {
    auto item = std::make_shared<gui::ListViewItem>();
    item->setText(kBeschr, caption);
    item->setValue(kName, Value(marker));
    item->setChecked(true);
    return item;
}

bool isMarker(const LvItemPtr& item, const char* marker) {
    const Value v = item->getValue(kName);
    return v.isString() && v.asString() == marker;
}

// The file of a choice entry.
std::string entryFile(const LvItemPtr& item) {
    // The full path wins whenever it is a non-empty string. Only without it is the path put
    // together from the shown folder and name, so "C:\Docs" and "a.pdf" give "C:\Docs\a.pdf".
    const Value full = item->getValue(kPfad);
    if (full.isString() && !full.asString().empty()) return full.asString();
    return item->getText(kPfad) + "\\" + item->getText(kName);
}

// Without a saved choice, or with an empty one, everything counts as chosen, so the dialog opens
// with its documents ticked. Otherwise the number must be in the list: with 3 and 7 saved,
// document 7 is ticked and 5 is not.
bool savedHolds(const Value& saved, const Value& docNr) {
    if (!saved.isArray() || !saved.asArray() || saved.asArray()->empty()) return true;
    for (const Value& n : *saved.asArray())
        if (n.isNumber() && docNr.isNumber() && n.asNumber() == docNr.asNumber()) return true;
    return false;
}

// The array holds the same item objects, not copies. itemsOf undoes this with a dynamic cast and
// skips whatever is not a list view item, so the two can pass a choice through a Value.
Value itemsValue(const std::vector<LvItemPtr>& items) {
    core::Array a;
    for (const LvItemPtr& i : items) a.emplace_back(std::static_pointer_cast<core::Object>(i));
    return Value::array(std::move(a));
}

std::vector<LvItemPtr> itemsOf(const Value& entries) {
    std::vector<LvItemPtr> items;
    if (entries.isArray() && entries.asArray())
        for (const Value& e : *entries.asArray())
            if (e.isObject())
                if (auto i = std::dynamic_pointer_cast<gui::ListViewItem>(e.asObject()))
                    items.push_back(i);
    return items;
}

// A field that holds no string, a number for example, reads as empty text here. Such fields have
// to be read with fieldGet directly, as FIRMENNR and BAUSTNR are.
std::string fieldText(dbserver::DbServer& s, const char* field) {
    const Value v = s.fieldGet(Value(field));
    return v.isString() ? core::allTrim(v.asString()) : std::string();
}

// The line break goes before a line and only once there is text, so "a" and "b" give one break
// between them and none at the end.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : kCrLf) + l;
    return out;
}

}  // namespace

// Gives an empty Value when the page does not exist, so callers must test the result before using
// it as an object.
Value PosEdit::getDokumenteGrid() {
    gui::Window* page = getPage(kDokumentePage);
    if (!page) return Value();
    return page->sendIfDefined(Symbol("GETDOKUMENTEGRID"));
}

// Null when there is no page or its answer is not a DokumenteLV. The pointer owns nothing: the
// Value that held the grid is released on return, so it is valid only as long as the grid is kept
// alive elsewhere.
documents::DokumenteLV* PosEdit::dokumenteGrid() {
    const Value grid = getDokumenteGrid();
    return grid.isObject() ? dynamic_cast<documents::DokumenteLV*>(grid.asObject().get()) : nullptr;
}

// Passes only with a server whose record is not a pending append, and otherwise shows the error
// itself, so callers just return. Code after a passed check relies on server_ being set.
bool PosEdit::planSavedForDocuments() {
    if (server_ && !server_->appendPending()) return true;
    core::errBox(Value(shared_from_this()),
                 Value(core::resString(1460,
                                       "übergeordneter Satz ist noch nicht gespeichert - "
                                       "kann kein Dokument zuordnen")));
    return false;
}

// Only informs: the commands carry on after the notice, and a missing file shows up later as a
// failed print or as a file left out of the merge.
void PosEdit::missingFilesNotice(documents::DokumenteLV& grid) {
    const Value missing = grid.getMissing();
    if (!missing.isArray() || !missing.asArray() || missing.asArray()->empty()) return;
    auto notice = gui::makeWindow<documents::DokumenteListeDialog>(this, missing);
    notice->setCaption(core::resString(1564, "Fehlende Dokumente"));
    notice->setDokText(Value(core::resString(
        1563, "bei den folgenden verknüpften Dokumente fehlt die Dokument-Datei!")));
    notice->show(gui::SHOW_CENTERED);
    notice->cleanup();
}

// Builds the dialog from the grid's rows, with ticks preset from the choice saved in the plan. A
// cancelled dialog and one with nothing ticked both give an empty vector, and the callers end the
// command on either.
std::vector<LvItemPtr> PosEdit::chooseDocuments(documents::DokumenteLV& grid,
                                                const std::string& caption, bool merge) {
    auto* pos = dynamic_cast<data::Pos*>(server_.get());
    const Value saved = pos ? pos->druckDokListe() : Value();
    auto dialog = gui::makeWindow<browse::LvChoiceDialog>(this, Value(true));
    dialog->addCol(kBeschr, core::resString(1071, "Beschreibung"), Value(30));
    dialog->addCol(kName, core::resString(1435, "Name Dokument"), Value(15));
    dialog->addCol(kPfad, core::resString(1446, "Pfad Dokument"), Value(50));
    // Only a merge offers the printed plan and the list, and they are added ahead of the
    // documents. The order of the returned items matters, since zusFassenButton joins the files in
    // that order.
    if (merge) {
        dialog->addItem(markerEntry(core::resString(1361, "Sicherheitsplan"), kPlanMarker));
        dialog->addItem(markerEntry(core::resString(1489, "Liste Dokumente"), kListMarker));
    }
    for (const core::Array& row : rowsOf(grid.getDokumente())) {
        // Names that are not PDF are left out of the merge dialog altogether; zusFassenButton has
        // already named them to the user and asked whether to go on.
        if (merge && !isPdfName(textAt(row, 2))) continue;
        LvItemPtr item = choiceEntry(row);
        item->setChecked(savedHolds(saved, row[5]));
        dialog->addItem(item);
    }
    dialog->setCaption(caption);
    dialog->show(gui::SHOW_CENTERED);
    if (dialog->result() != 1) return {};
    return dialog->tickedItems();
}

// Does nothing when the server is not a data::Pos; chooseDocuments makes the same test when it
// reads the saved choice, and then ticks everything.
void PosEdit::saveChoice(const std::vector<LvItemPtr>& chosen) {
    if (auto* pos = dynamic_cast<data::Pos*>(server_.get()))
        pos->saveDruckDokListe(itemsValue(chosen), Value(true));
}

void PosEdit::druckDokButton() {
    if (!planSavedForDocuments()) return;
    documents::DokumenteLV* grid = dokumenteGrid();
    if (!grid) return;
    missingFilesNotice(*grid);
    const std::vector<LvItemPtr> chosen =
        chooseDocuments(*grid, core::resString(1488, "Druck Dokumente"), false);
    if (chosen.empty()) return;
    saveChoice(chosen);
    // Refused files are collected rather than reported one by one, so a failing document does not
    // stop the ones after it and the user gets a single message.
    std::vector<std::string> refused;
    for (const LvItemPtr& item : chosen) {
        const std::string file = entryFile(item);
        if (!os::openDocument(file, "print")) refused.push_back(file);
    }
    if (!refused.empty())
        core::errBox(Value(shared_from_this()),
                     Value(core::resString(2852, "Diese Dokumente konnten nicht gedruckt werden:") +
                           kCrLf + joinLines(refused)));
}

// Works in two ways. Given an array of entries, as the merge does, it lists exactly those without
// a dialog; otherwise it checks the plan and lets the user choose. The result is an empty Value
// when nothing is chosen or the print engine does not load, false on a failed check or report, and
// else the success of printing or saving.
Value PosEdit::listeDokButton(const Value& entries, const Value& file) {
    const std::string templatePath = appstate::appState().cPrgPath + "DokumentListe.VOR";
    std::vector<LvItemPtr> chosen;
    if (entries.isArray()) {
        chosen = itemsOf(entries);
    } else {
        if (!planSavedForDocuments()) return Value(false);
        documents::DokumenteLV* grid = dokumenteGrid();
        if (!grid) return Value(false);
        missingFilesNotice(*grid);
        // Tested before the dialog opens, so that the user does not pick documents for a list
        // whose template is missing.
        if (os::findFileCaseInsensitive("", templatePath).empty()) {
            core::errBox(
                Value(shared_from_this()),
                Value(core::parmSubst(core::resString(1081, "Datei %1 fehlt!"), templatePath)));
            return Value(false);
        }
        chosen = chooseDocuments(*grid, core::resString(1489, "Liste Dokumente"), false);
    }
    if (chosen.empty() || !appstate::appLoadVpeDll()) return Value();
    saveChoice(chosen);
    print::VpeReport report(os::findFileCaseInsensitive("", templatePath));
    if (report.error()) return Value(false);

    // The head: the contractor and its logo.
    const double firmNr = server_ ? server_->fieldGet(Value("FIRMENNR")).asNumber() : 0;
    // This bracketed text stays in the head when the contractor table does not open or holds no
    // record for the number, so the list is still printed.
    std::string fname = "<" + core::resString(1513, "nicht gefunden") + ">";
    std::string logo;
    auto firms = data::openTable<data::Firma>(true);
    if (firms && firms->used()) {
        firms->setOrder(Value("FIRMENNR"));
        if (firms->seek(Value(data::keyText(firmNr, 4)))) {
            fname = fieldText(*firms, "FNAME");
            if (!appstate::isEinzelVersion()) logo = fieldText(*firms, "LOGO");
        }
    }
    // In the single version the logo comes from the system INI and not from the contractor's
    // record, which is why the lookup above leaves it empty in that case.
    if (appstate::isEinzelVersion() && appstate::appState().oSysIni)
        logo = core::allTrim(appstate::appState().oSysIni->getString("General", "Logo", Value("")));
    report.setVariable(Symbol("FNAME"), Value(fname));
    int page = 1;
    report.setVariable(Symbol("SPR"), Value(fieldText(*server_, "SPR")));
    report.setVariable(Symbol("S"), Value(double(page)), "999");
    // An empty print date counts as none: the list then bears today's date.
    const Value printDate = server_->fieldGet(Value("DRUCKDATUM"));
    report.setVariable(Symbol("DRUCKDATUM"),
                       printDate.isDate() && printDate.asDate() != core::Date()
                           ? printDate
                           : Value(core::Date::today()));
    // The lower edge for positions, in the report's own units. With a start of 1000, a position
    // height of 50 and 20 positions it is 2000.
    const long limit = report.posStart() + report.posHeight() * report.anzPos();
    long logoWidth = 0;
    // The picture is rendered first only to learn whether it has a size. A height or width of zero
    // clears the logo, so the head is printed without it instead of with an unreadable file.
    if (const std::string found = os::findFileCaseInsensitive("", logo);
        !logo.empty() && !found.empty()) {
        print::VpeDoc& doc = report.vpeDoc();
        doc.renderPicture(1000, -1, found);
        const long h = doc.nRenderHeight(), w = doc.nRenderWidth();
        if (h == 0 || w == 0) {
            core::services().debugOutput("Error reading dimensions from file " + logo);
            logo.clear();
        } else {
            logo = found;
            // Width × 100 ÷ height of the picture itself, the fraction dropped: 3 wide and 2
            // high gives 150, 2 wide and 3 high 66.
            const QSize size = doc.pictureDimensions(found);
            // A height of zero would divide by zero; the width then stays 0.
            if (size.height() > 0) logoWidth = long(size.width()) * 100 / size.height();
        }
    }
    report.setVariable(Symbol("LOGO"), Value(logo));
    report.setVariable(Symbol("BAUSTELLE"), Value(fieldText(*server_, "BAUSTELLE")));
    report.setVariable(Symbol("LOGOBREITE"), Value(double(logoWidth)));
    // The variables of the head have to be set before this call, because it prints the head with
    // the values they hold at that moment.
    report.executeHeader();
    // The first position starts one position height below the start: with a start of 1000 and a
    // height of 50, at 1050. The same offset applies after a page break.
    long y = report.posStart() + report.posHeight();
    for (size_t j = 0; j < chosen.size(); ++j) {
        report.setVariable(Symbol("AKTPOS"), Value(100.0));
        report.setVariable(Symbol("AKTPOSHEIGHT"), Value(10.0));
        report.setVariable(Symbol("POS"), Value(double(j + 1)), "99999");
        report.setVariable(Symbol("DOKBESCHR"), Value(chosen[j]->getText(kBeschr)));
        report.renderPosition();
        // A short text still takes a full position height; a longer one takes what it needs.
        const long rh = std::max(report.renderHeight(), report.posHeight());
        // A position ending exactly on the limit already moves on: with a limit of 2000 and y at
        // 1950, a height of 50 breaks the page and 49 does not. The height is not tested again
        // after the break, so a position taller than a page is still printed, at the top of the
        // new one.
        if (y + rh >= limit) {
            report.closePage();
            ++page;
            // The page number must be set before the head is executed again, or the new page would
            // show the old number.
            report.setVariable(Symbol("S"), Value(double(page)), "999");
            report.executeHeader();
            y = report.posStart() + report.posHeight();
        }
        report.setVariable(Symbol("AKTPOS"), Value(double(y)));
        report.setVariable(Symbol("AKTPOSHEIGHT"), Value(double(rh)));
        report.executePosition();
        y += rh;
    }
    if (firms) firms->close();
    // Without a target name the list goes to the printer; with one it is written to that file,
    // which is how the merge obtains its part.
    const std::string target = file.isString() ? core::allTrim(file.asString()) : std::string();
    const bool ok = target.empty() ? report.print(true) : report.saveToFile(target);
    return Value(ok && !report.error());
}

// All questions come first: non-PDF documents, missing files, the choice, and the name of the
// result. Only then are the parts printed and joined, so a cancel at any question leaves no
// printed part behind.
void PosEdit::zusFassenButton() {
    if (!planSavedForDocuments()) return;
    documents::DokumenteLV* grid = dokumenteGrid();
    if (!grid) return;
    const Value self(shared_from_this());
    const std::string caption = core::resString(1613, "Dokumente zusammenfassen");
    std::vector<std::string> others;
    // Counts over the whole grid and not over the choice, because these documents never reach the
    // merge dialog.
    for (const core::Array& row : rowsOf(grid->getDokumente()))
        if (!isPdfName(textAt(row, 2))) others.push_back(textAt(row, 2));
    if (!others.empty()) {
        const std::string question =
            core::resString(1615, "nur PDF-Dokumente können zusammengefasst werden!") + kCrLf +
            kCrLf +
            core::parmSubst(
                core::resString(1614, "In der Liste sind %1 nich-PDF-Dokumente enthalten"),
                std::to_string(others.size())) +
            kCrLf + joinLines(others) + kCrLf + kCrLf +
            core::resString(1617, "Trotzdem zusammenfassen?");
        if (!core::yesNoBox(shared_from_this(), caption, question)) return;
    }
    missingFilesNotice(*grid);
    std::vector<LvItemPtr> chosen =
        chooseDocuments(*grid, core::resString(1488, "Druck Dokumente"), true);
    if (chosen.empty()) return;
    saveChoice(chosen);

    const std::string nr = data::numberText(server_->fieldGet(Value("BAUSTNR")).asNumber());
    gui::FileDialogRequest request;
    request.owner = this;
    request.caption = core::resString(1618, "Zusammenfassung speichern unter");
    // For site number 12 the built-in text gives "POS12Dokumente.pdf" as the proposed name.
    request.startName = core::parmSubst(core::resString(1616, "POS%1Dokumente"), nr) + ".pdf";
    request.filters = {{core::resString(1459, "PDF-Dokumente"), "*.pdf"}};
    const std::string result = core::allTrim(gui::saveFileDialog(request));
    if (result.empty() || !appstate::loadPdfToolDll()) return;

    // This merge's own temporary files, in a fresh folder of the user's private temporary
    // folder: nothing of an earlier merge joins, and no one else can plant or swap a part.
    namespace fs = std::filesystem;
    const std::string folder = os::createPrivateFolder("merge-");
    // The destructor removes the folder on every return below. base is declared later and so
    // destroyed earlier, which lets go of the PDF objects before their folder is deleted.
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() {
            if (!path.empty()) os::removeTree(path);
        }
    } removeFolder{folder};
    // The names are appended directly, so the folder's path has to end in a separator. When no
    // folder could be created both names are empty, and the steps below skip the two printed
    // parts.
    const std::string planFile = folder.empty() ? "" : folder + "Kerbato" + nr + ".pdf";
    const std::string listFile = folder.empty() ? "" : folder + "POSDokumente" + nr + ".pdf";

    // files keeps the chosen order, with the places of the plan and the list reserved before they
    // are printed. documents holds only the user's files, since the printed list must not name the
    // plan or itself.
    std::vector<std::string> files;
    std::vector<LvItemPtr> documents;
    bool planChosen = false, listChosen = false;
    for (const LvItemPtr& item : chosen) {
        if (isMarker(item, kPlanMarker)) {
            planChosen = true;
            files.push_back(planFile);
        } else if (isMarker(item, kListMarker)) {
            listChosen = true;
            files.push_back(listFile);
        } else {
            documents.push_back(item);
            files.push_back(entryFile(item));
        }
    }
    // The printer must answer INITIALIZE with true before PROCESS is sent. If it does not, or the
    // class cannot be created, planFile is simply not written and the join below passes over it.
    if (planChosen && !planFile.empty() && appstate::appLoadVpeDll()) {
        gui::Window* o = owner();
        const Value args[] = {Value(o ? o->shared_from_this() : core::ObjectPtr()),
                              Value(std::static_pointer_cast<core::Object>(server_))};
        auto printer =
            core::ClassRegistry::instance().create(Symbol("POSPRINT"), core::Args(args, 2));
        if (printer) {
            const Value ready = printer->sendIfDefined(Symbol("INITIALIZE"));
            if (ready.isLogical() && ready.asLogical())
                printer->send(Symbol("PROCESS"), {Value(true), Value(true), Value(planFile)});
        }
    }
    // Passing the documents as an array makes listeDokButton skip its dialog. Its result is not
    // needed, because the join tests the file itself; with no documents chosen nothing is written.
    if (listChosen && !listFile.empty()) listeDokButton(itemsValue(documents), Value(listFile));

    // Join: the first file that opens is the base; the others that open follow in order.
    std::unique_ptr<pdf::PdfTool> base;
    std::vector<std::string> leftOut;
    for (const std::string& path : files) {
        if (path.empty()) continue;
        const bool ours = path == planFile || path == listFile;
        pdf::PdfTool part(path);
        if (!part.valid()) {
            // A printed part that was not written (nothing to list, the engine not ready) is no
            // file of the user's.
            if (!ours || fs::exists(path)) leftOut.push_back(path);
            continue;
        }
        // The base is opened anew from its path because part is closed at the end of the turn.
        // With A unreadable and B and C good, B becomes the base, C is appended and A is reported
        // as left out.
        if (!base)
            base = std::make_unique<pdf::PdfTool>(path);
        else if (!base->appendDocument(part))
            leftOut.push_back(path);
        part.close();
    }
    // Covers both cases, that no file opened and that the base failed on its second opening.
    if (!base || !base->valid()) {
        core::errBox(self, Value(core::resString(2853,
                                                 "Keine der gewählten Dateien kann "
                                                 "zusammengefasst werden.") +
                                 (leftOut.empty() ? "" : kCrLf + joinLines(leftOut))));
        return;
    }
    const bool written = base->saveDocument(result, true);
    // Closed before the result is handed to the viewer, and also when writing failed, so this
    // object no longer holds the document.
    base->close();
    if (!written) {
        core::errBox(self,
                     Value(core::parmSubst(core::resString(2854,
                                                           "Die Zusammenfassung %1 konnte nicht "
                                                           "geschrieben werden."),
                                           result)));
        return;
    }
    // Files left out do not fail the merge: the result is already written, and this message only
    // tells what it lacks.
    if (!leftOut.empty())
        core::msgBox(self, Value(caption),
                     Value(core::resString(2855,
                                           "Diese Dateien fehlen oder sind nicht lesbar "
                                           "und wurden ausgelassen:") +
                           kCrLf + joinLines(leftOut)));
    if (!os::openDocument(result, "open"))
        core::errBox(self, Value(core::parmSubst(
                               core::resString(2856, "Die Datei %1 konnte nicht geöffnet werden."),
                               result)));
}

// The form's own drop handling runs in any case; documents are linked only when the plan has its
// documents page and its record is saved, since the links need the plan's number.
void PosEdit::drop(const std::vector<std::string>& files) {
    PosEditForm::drop(files);
    if (files.empty() || !lDocumentsPage_) return;
    if (!planSavedForDocuments()) return;
    const Value self(shared_from_this());
    const Value args[] = {self, Value(""), server_->fieldGet(Value("FIRMENNR")), Value("PO"),
                          server_->fieldGet(Value("BAUSTNR"))};
    auto adder =
        core::ClassRegistry::instance().create(Symbol("CLSADDDOKUMENTE"), core::Args(args, 5));
    if (!adder) return;
    // The message does not end the command: of 12 dropped files the first ten are linked and the
    // last two are not.
    if (files.size() > kMaxDropped)
        core::errBox(self, Value(core::resString(
                               1444, "maximal 10 Dokumente können auf einmal eingefügt werden!")));
    for (size_t i = 0; i < files.size() && i < kMaxDropped; ++i) {
        adder->send(Symbol("ADDFILE"), {Value(files[i])});
        // Lets the window handle its waiting events between files, so it stays responsive during a
        // long drop.
        core::services().processEvents();
    }
    // CLEANUP follows the last file, and only then is the documents page brought to the front.
    adder->send(Symbol("CLEANUP"));
    if (ui::DynamicTabControl* tc = tabControl()) tc->selectTab(kDokumentePage);
}

}  // namespace kb::plan
