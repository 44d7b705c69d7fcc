/*
 * Prints labels for the records of a selection, either as CP850 text sent to a printer or through
 * a report engine. `setEtikettenFelder` must run first: it attaches a label object holding the
 * layout and five line expressions to the selection. `druckEtiketten` then asks for the printer
 * and either prints the text itself or hands over to `druckEtikettenGrafisch`. Both walk the
 * selection and evaluate the expressions on the current record. The text path collects one row of
 * labels in the label object and writes it as a block, while the graphic path places each label on
 * its own by setting report variables.
 */
#include "selection/SelectionLabels.h"

#include "files/FFileSpec.h"
#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/DbServer.h"
#include "platform/gui/GuiTypes.h"
#include "platform/macro/MacroCompiler.h"
#include "platform/os/Folders.h"
#include "platform/print/VpeReport.h"
#include "printing/EtikettenSetup.h"
#include "printing/FilePrint.h"
#include "selection/DataSelection.h"

namespace kb::selection {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS_NAMED(DsDruckEtikette, "DSDRUCKETIKETTE", core::Object)

namespace {

const std::string kCrLf = "\r\n";

// Anything other than an ini file object falls back to the user's ini. The result can still be
// null, which `load` and its defaults allow for.
std::shared_ptr<files::IniFileSpec> iniOf(const Value& v) {
    if (v.isObject())
        if (auto ini = std::dynamic_pointer_cast<files::IniFileSpec>(v.asObject())) return ini;
    return files::userIniFile();
}

// Clamping keeps a negative setting from wrapping to a huge unsigned number, which would later be
// used as a repeat count or a width.
uint32_t nonNegative(int64_t v) {
    return v < 0 ? 0 : static_cast<uint32_t>(v);
}

// A text padded with blanks or cut to n characters.
std::string fitted(const std::string& text, size_t n) {
    std::string out;
    size_t chars = 0, i = 0;
    // Counts UTF-8 characters, not bytes, by reading the sequence length from the lead byte.
    // `zeile` converts to single-byte CP850 afterwards, so only a character count keeps the
    // columns aligned: "Müller" has 7 bytes but 6 characters, and fitted to 8 it gets 2 blanks.
    while (i < text.size() && chars < n) {
        size_t len = 1;
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0xF0)
            len = 4;
        else if (b >= 0xE0)
            len = 3;
        else if (b >= 0xC0)
            len = 2;
        // `append` stops at the end of the string, so a sequence cut short there is not read past
        // its end.
        out.append(text, i, len);
        i += len;
        ++chars;
    }
    // The loop stops at `n` characters, so this difference cannot go below zero.
    out.append(n - chars, ' ');
    return out;
}

std::string repeated(const std::string& s, uint32_t n) {
    std::string out;
    for (uint32_t i = 0; i < n; ++i) out += s;
    return out;
}

// The engine's report behind the graphic labels.
class EngineLabelReport : public LabelReport {
  public:
    explicit EngineLabelReport(const std::string& path) : report_(path) {}
    bool error() const override { return report_.error(); }
    void setVariable(const std::string& name, const Value& value) override {
        report_.setVariable(Symbol(name), value);
    }
    void executePosition() override { report_.executePosition(); }
    void closePage() override { report_.closePage(); }
    void abort() override { report_.abort(); }
    // The engine's report takes only the development flag; the other two arguments are for other
    // implementations of the interface and are ignored here.
    void print(bool developmentBuild, bool, bool) override { report_.print(developmentBuild); }

  private:
    print::VpeReport report_;
};

// A static inside the function is built on first use, so a factory can be installed at any time.
// While it is empty, `druckEtikettenGrafisch` uses the engine's report.
LabelReportFactory& reportFactory() {
    static LabelReportFactory f;
    return f;
}

// The five line expressions compiled once, evaluated on the table's current record.
class LabelLines {
  public:
    LabelLines(dbserver::DbServer& server, const std::array<std::string, 5>& texts)
        : context_(server) {
        // A blank expression leaves its block null; `evaluate` skips it and the line stays empty,
        // still taking its place among the five.
        for (size_t i = 0; i < 5; ++i)
            if (!core::allTrim(texts[i]).empty()) blocks_[i] = macro::compile(texts[i], &context_);
    }
    // False when the error handler ended an evaluation; the lines evaluated before it are set.
    bool evaluate(std::array<std::string, 5>& out) {
        // Clears the texts of the previous record first, so that blank expressions and an
        // evaluation that broke off leave no old lines behind.
        out.fill({});
        return core::protect([&] {
            for (size_t i = 0; i < 5; ++i) {
                if (!blocks_[i]) continue;
                const Value v = blocks_[i]->eval({});
                out[i] = core::allTrim(v.isString() ? v.asString() : v.toText());
            }
        });
    }

  private:
    // Must stay declared before `blocks_`: the blocks are compiled against its address, and
    // members are destroyed in reverse order, so the context outlives them.
    dbserver::ServerContext context_;
    std::array<macro::MacroBlockPtr, 5> blocks_;
};

}  // namespace

// Passing an empty factory brings back the engine's report.
void setLabelReportFactory(LabelReportFactory factory) {
    reportFactory() = std::move(factory);
}

// ---- DSDRUCKETIKETTE ----------------------------------------------------------------------

void DsDruckEtikette::load(const Value& ini, const Value& grafisch, const Value& section) {
    auto file = iniOf(ini);
    lGrafisch = grafisch.isLogical() && grafisch.asLogical();
    const std::string sec = section.isString() && !section.asString().empty()
                                ? section.asString()
                                : (lGrafisch ? "EtikettenGrafisch" : "Etiketten");
    // Without a file the default is used. Either way the value passes through
    // `boundedLabelSetting`, which is told the key and the mode.
    auto get = [&](const char* key, int64_t def) -> int64_t {
        const int64_t v = file ? file->getInt(sec, key, Value(def)) : def;
        return static_cast<int64_t>(
            printing::boundedLabelSetting(key, static_cast<double>(v), lGrafisch));
    };
    if (lGrafisch) {
        nAnzHor = nonNegative(get("Anzahl horizontal", 2));
        nAnzVer = nonNegative(get("Anzahl vertikal", 6));
        // Graphic measures are kept as hundredths of the ini value, with the fraction dropped:
        // 10500 becomes 105, and 4950 becomes 49. `druckEtikettenGrafisch` multiplies by 10 again
        // when it computes positions.
        nBreite = nonNegative(get("Breite", 10500) / 100);
        nHoehe = nonNegative(get("Hoehe", 4950) / 100);
        nVorschub = nonNegative(get("Vorschub", 0) / 100);
        nEinzug = nonNegative(get("Einzug", 0) / 100);
        nAbstand = nonNegative(get("Abstand horizontal", 0) / 100);
        // These two settings are used by the text print only.
        nKorrektur = 0;
        nPitch = 0;
    } else {
        nAnzHor = nonNegative(get("Anzahl horizontal", 2));
        nAnzVer = nonNegative(get("Anzahl vertikal", 6));
        nBreite = nonNegative(get("Breite", 30));
        nHoehe = nonNegative(get("Hoehe", 7));
        nVorschub = nonNegative(get("Vorschub", 2));
        nEinzug = nonNegative(get("Einzug", 6));
        nAbstand = nonNegative(get("Abstand horizontal", 6));
        nKorrektur = nonNegative(get("Korrektur-Zeile", 0));
        nPitch = static_cast<int32_t>(get("Pitch", 10));
    }
    // At least one label each way: `druckEtikettenGrafisch` divides by `nAnzHor`, and the text
    // print needs at least one element in `aData`.
    if (nAnzHor == 0) nAnzHor = 1;
    if (nAnzVer == 0) nAnzVer = 1;
}

void DsDruckEtikette::save() const {
    auto ini = files::userIniFile();
    if (!ini) return;
    const std::pair<const char*, uint32_t> values[] = {{"Anzahl horizontal", nAnzHor},
                                                       {"Anzahl vertikal", nAnzVer},
                                                       {"Breite", nBreite},
                                                       {"Hoehe", nHoehe},
                                                       {"Vorschub", nVorschub},
                                                       {"Einzug", nEinzug},
                                                       {"Abstand horizontal", nAbstand},
                                                       {"Korrektur-Zeile", nKorrektur}};
    for (const auto& [key, v] : values) ini->writeInt("Etiketten", key, v);
}

// Renders the current row of labels as exactly five text lines. Only the first `nCurCol` labels
// are used, so a last row that is not full shows no leftovers from the row before.
std::string DsDruckEtikette::zeile() const {
    std::string text;
    for (size_t line = 0; line < 5; ++line) {
        text += std::string(nEinzug, ' ');
        for (uint32_t c = 0; c < nCurCol && c < aData.size(); ++c) {
            const std::string& t = aData[c][line];
            // In a row of three the third label starts one character further right.
            if (nCurCol == 3 && c == 2)
                text += " " + fitted(t, nBreite > 0 ? nBreite - 1 : 0);
            else
                text += fitted(t, nBreite);
            // The gap goes between labels, not after the last one. With indent 6, width 30 and gap
            // 6 the labels start at offsets 6 and 42; in a row of three the third starts at 79
            // instead of 78.
            if (c + 1 < nCurCol) text += std::string(nAbstand, ' ');
        }
        text += kCrLf;
    }
    // Converted only at the end, because `fitted` measures UTF-8 text.
    return core::utf8ToCp850(text);
}

// ---- the model's entry points -------------------------------------------------------------

void setEtikettenFelder(DataSelection& s, const Value& lines) {
    // A new label object replaces the former one. Lines beyond the fifth are ignored, and missing
    // or non-text entries leave their expression empty.
    auto label = std::make_shared<DsDruckEtikette>();
    label->load(s.oEtikettenIni ? Value(s.oEtikettenIni) : Value(), Value(s.lEtikettenGrafisch),
                Value(s.cEtikettenSection));
    if (lines.isArray() && lines.asArray())
        for (size_t i = 0; i < 5 && i < lines.asArray()->size(); ++i) {
            const Value& v = (*lines.asArray())[i];
            label->cZeile[i] = v.isString() ? v.asString() : std::string();
        }
    s.oEtikette = label;
}

bool druckEtiketten(DataSelection& s) {
    // Fails when `setEtikettenFelder` has not attached a label object yet.
    auto* label = dynamic_cast<DsDruckEtikette*>(s.oEtikette.get());
    if (!label || !s.oServer) return false;
    if (label->lGrafisch && !engineClassTest()) {
        core::msgBeep();
        return false;
    }
    const Value args[] = {Value(s.oOwner), Value(core::resString(2831, "Druck Etiketten")),
                          Value(core::resString(2832, "Etiketten drucken?"))};
    // The dialog is created by its class name and driven by messages, so this code needs no header
    // for it. If the class cannot be created, nothing is printed.
    core::ObjectPtr dialog =
        core::ClassRegistry::instance().create(Symbol("PRINTERCHOICEDIALOG"), core::Args(args, 3));
    if (!dialog) return false;
    dialog->send("SHOW", {Value(gui::SHOW_CENTERED)});
    const Value result = dialog->send("RESULT");
    // Only a numeric result of 1 goes on to print; any other answer ends quietly with false.
    if (!result.isNumber() || result.asNumber() != 1) return false;
    const Value chosen = dialog->send("DRUCKER");
    const std::string printer = chosen.isString() ? chosen.asString() : std::string();
    // The graphic print starts at position 1, so no place on the first sheet is skipped. The
    // height check below applies to the text print alone.
    if (label->lGrafisch) return druckEtikettenGrafisch(s, Value(1), printer);

    // One entry of five lines for each label across, filled by the walk and read by `zeile`.
    label->aData.assign(label->nAnzHor, {});
    // A label has five text lines, and `writeRow` computes `nHoehe - 5` in unsigned arithmetic,
    // which would wrap for a smaller height.
    if (label->nHoehe < 5) {
        core::errBox(Value(s.oOwner),
                     Value(core::resString(2833, "Etiketten-Höhe muß mindestens 5 sein!")));
        return false;
    }
    label->nCurCol = 0;
    // Despite its name this counts rows of labels, not single labels; with more than one row to a
    // page it starts again at 0 after each form feed.
    label->nCurEtik = 0;
    files::TempFileSpec file;
    file.create();
    int count = 0;
    LabelLines lines(*s.oServer, label->cZeile);
    auto writeRow = [&] {
        ++label->nCurEtik;
        // The top feed comes only before the first row of a page.
        std::string out = label->nCurEtik == 1 ? repeated(kCrLf, label->nVorschub) : "";
        out += label->zeile();
        // Pads the row to the label height: height 7 gives five text lines and 2 blank ones. With
        // one row to a page the stock is treated as continuous, so no form feed is written here
        // and the counter keeps growing.
        if (label->nCurEtik < label->nAnzVer || label->nAnzVer == 1) {
            out += repeated(kCrLf, label->nHoehe - 5);
            // One extra blank line after each `nKorrektur`-th row; 0 turns this off and must be
            // tested first, as it would otherwise be the divisor.
            if (label->nKorrektur != 0 && label->nCurEtik % label->nKorrektur == 0) out += kCrLf;
        } else {
            // The last row of a page ends with a form feed in place of the padding.
            out += "\f";
            label->nCurEtik = 0;
        }
        file.writePtr(out.data(), out.size());
    };
    bool failed = false;
    s.walk([&](const std::vector<Value>* row) {
        if (!row) return true;
        // A full row is written only when another record arrives, so the last row, full or not, is
        // always left for the code after the walk. With 2 labels across and 5 records, rows are
        // written at records 3 and 5, and the fifth label remains.
        if (label->nCurCol == label->nAnzHor) {
            writeRow();
            label->nCurCol = 0;
        }
        ++label->nCurCol;
        ++count;
        if (!lines.evaluate(label->aData[label->nCurCol - 1])) {
            failed = true;
            return false;
        }
        return true;
    });
    // Writes the row still held in `aData`. A counter of 0 means that it opens a page and needs
    // the top feed first. Without records there is no row to write.
    if (count > 0) {
        std::string out = label->nCurEtik == 0 ? repeated(kCrLf, label->nVorschub) : "";
        out += label->zeile() + "\f";
        file.writePtr(out.data(), out.size());
    }
    // Closed before `FilePrint` opens it by its path, so that the whole text is on disk.
    file.close();
    printing::FilePrint job(file.fullPath(), core::resString(2834, "Etiketten-Druck"), printer);
    if (label->nPitch != 0) job.setSchriftGrad(label->nPitch);
    job.print();
    core::msgBox(
        Value(s.oOwner), Value(core::resString(2834, "Etiketten-Druck")),
        Value(std::to_string(count) + " " + core::resString(2835, "Etiketten wurden gedruckt!")));
    return !failed;
}

bool druckEtikettenGrafisch(DataSelection& s, const Value& start, const std::string& printer) {
    (void)printer;  // the engine's print decides where the report goes
    auto* label = dynamic_cast<DsDruckEtikette*>(s.oEtikette.get());
    if (!label || !s.oServer) return false;
    // The report template is expected in the folder of the selection's table.
    const std::string folder = os::pathFromFileName(s.oServer->fileName());
    const std::string path = (folder.empty() ? std::string() : folder + "/") + "Etikette.VOR";
    std::unique_ptr<LabelReport> report = reportFactory()
                                              ? reportFactory()(s.oOwner, path)
                                              : std::make_unique<EngineLabelReport>(path);
    if (!report || report->error()) return false;
    // Positions before the start position on the first sheet stay empty.
    const int skipped =
        start.isNumber() && start.asNumber() >= 1 ? static_cast<int>(start.asNumber()) - 1 : 0;
    const uint32_t perSheet = label->nAnzHor * label->nAnzVer;
    const std::string caption = core::resString(2831, "Druck Etiketten");
    std::unique_ptr<core::WaitBox> box =
        core::services().openWaitBox(s.oOwner, caption, caption + "...");
    core::services().processEvents();
    // `labelNo` counts positions including the skipped ones. With 2 by 6 labels and start position
    // 4, 3 are skipped, `row` starts at 3 / 2 = 1, and the first label becomes number 4 in the
    // right column of the second row.
    uint32_t labelNo = static_cast<uint32_t>(skipped), row = 0;
    if (perSheet) row = (labelNo % perSheet) / label->nAnzHor;
    int placed = 0, recordNo = 0;
    bool cancelled = false;
    LabelLines lines(*s.oServer, label->cZeile);
    std::array<std::string, 5> texts;
    s.walk([&](const std::vector<Value>* r) {
        if (!r) return true;
        ++recordNo;
        if (!lines.evaluate(texts)) return false;
        // The wait box may be missing, in which case the print runs without progress or a way to
        // cancel.
        if (box) {
            box->setText(
                core::parmSubst(core::resString(2836, "Drucke Satz %1 - %2"), recordNo, texts[1]));
            // Events must be handled before `canceled()` is asked, since a click on the box is
            // only seen then.
            core::services().processEvents();
            if (box->canceled()) {
                cancelled = true;
                return false;
            }
        }
        ++labelNo;
        // The page is closed when the next label needs a new one, not when the sheet fills up, so
        // no empty page follows a full last sheet. With 12 positions this happens before label 13.
        if (labelNo > 1 && perSheet && (labelNo - 1) % perSheet == 0) {
            report->closePage();
            row = 0;
        }
        // The remainder is 0 for the last column, so it is mapped back: with 2 across, label 3 is
        // in column 1 and label 4 in column 2.
        uint32_t column = labelNo % label->nAnzHor;
        if (column == 0) column = label->nAnzHor;
        // With height 49, width 105 and no feed or indent, column 2 of the second row gives VERPOS
        // 490, HORPOS 1050 and HORPOSEND 1050 + 1050 - 20 = 2080.
        const int64_t verPos = (int64_t(row) * label->nHoehe + label->nVorschub) * 10;
        const int64_t horPos = (int64_t(column - 1) * label->nBreite + label->nEinzug) * 10;
        report->setVariable("VERPOS", Value(double(verPos)));
        report->setVariable("HORPOS", Value(double(horPos)));
        report->setVariable("HORPOSEND", Value(double(horPos + label->nBreite * 10 - 20)));
        for (size_t i = 0; i < 5; ++i)
            report->setVariable("ZEILE" + std::to_string(i + 1), Value(texts[i]));
        report->executePosition();
        // Moves down only after the last column; the page change above sets `row` back to 0.
        if (column == label->nAnzHor) ++row;
        ++placed;
        return true;
    });
    // Closed before any message box below appears.
    if (box) box->close();
    const std::string boxCaption = core::resString(2834, "Etiketten-Druck");
    // A cancelled print discards the report, including labels already placed, instead of printing
    // it.
    if (cancelled) {
        core::msgBox(Value(s.oOwner), Value(boxCaption),
                     Value(core::resString(2837, "Der Etikettendruck wurde abgebrochen!")));
        report->abort();
        return false;
    }
    const bool development = os::isStartedFromIde();
    report->print(development, true, false);
    // The closing message is left out when started from the development environment.
    if (!development)
        core::msgBox(
            Value(s.oOwner), Value(boxCaption),
            Value(placed ? core::parmSubst(core::resString(2838, "%1 Etiketten gedruckt!"), placed)
                         : core::resString(2839, "keine Etiketten gedruckt!")));
    return true;
}

}  // namespace kb::selection
