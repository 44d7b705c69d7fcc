/*
 * Reads, bounds and edits the label layout kept in one section of an INI file. EtikettenDefinition
 * loads the settings for printing, while EtikettenSetupDialog shows them and writes them back;
 * both find the file with labelIni() and pass each number through boundedLabelSetting(). There are
 * two modes: text mode counts lengths in characters and lines, graphic mode in millimetres, which
 * the INI holds as whole hundredths. Bounds therefore apply to the INI's unit, before dividing by
 * 100 on reading and after multiplying on writing.
 */
#include "printing/EtikettenSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "files/IniFileSpec.h"
#include "platform/core/CodePage.h"
#include "platform/core/Globals.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "printing/PrinterDialogSupport.h"

namespace kb::printing {

using core::Symbol;
using core::Value;

namespace {

const char* const kDefaultSection = "Etiketten";

// The leading number of a text: blanks, a sign, digits and one decimal point.
double leadingNumber(const std::string& text) {
    // Only the plain numeric start is handed to strtod, which would otherwise also accept
    // exponents, hexadecimal or "inf". So "10.5 mm" gives 10.5, "1e5" gives 1, "12,5" gives 12,
    // and text without digits gives 0.
    const std::string t = core::allTrim(text);
    size_t end = 0;
    if (end < t.size() && (t[end] == '-' || t[end] == '+')) ++end;
    bool point = false;
    while (end < t.size() &&
           (std::isdigit(static_cast<unsigned char>(t[end])) || (t[end] == '.' && !point))) {
        point = point || t[end] == '.';
        ++end;
    }
    return std::strtod(t.substr(0, end).c_str(), nullptr);
}

// A key's numeric value (a stored fraction stays a fraction); the default when it is missing.
double iniNumber(files::IniFileSpec& ini, const std::string& section, const char* key, double def) {
    // A marker no real setting is expected to hold tells a missing key from a stored one: a key
    // that exists but is empty counts as 0 and does not get the default.
    const std::string missing = "\x01";
    const std::string text = ini.getString(section, key, Value(missing));
    return text == missing ? def : leadingNumber(text);
}

void noIniMessage() {
    core::errBox(Value(),
                 Value(core::resString(2484, "Keine Ini-Datei verfügbar (GetGlobal(IniFile))!")));
}

std::string sectionOf(const Value& v) {
    // An empty name and a value that is not text both lead to the default section.
    return v.isString() && !v.asString().empty() ? v.asString() : kDefaultSection;
}

bool containsGrafisch(const Value& section) {
    // The comparison is in upper case, so "Etiketten grafisch" counts as well.
    return section.isString() &&
           core::upperAnsi(section.asString()).find("GRAFISCH") != std::string::npos;
}

// Ties a length's edit control to its INI key and its default in each mode. Loading, saving and
// the bounds check all go through this table, so a key that is missing from it would be held to
// the limit for counts even in graphic mode.
struct LengthKey {
    int edit;
    const char* key;
    // In characters or lines, as the INI stores it in text mode.
    double textDefault;
    double graphicDefault;  // in hundredths of a millimetre
};
// The five lengths with the defaults the dialog shows for a missing key.
constexpr LengthKey kLengths[] = {{EtikettenSetupDialogForm::kBreite, "Breite", 30, 10500},
                                  {EtikettenSetupDialogForm::kHoehe, "Hoehe", 7, 4950},
                                  {EtikettenSetupDialogForm::kVorschub, "Vorschub", 2, 0},
                                  {EtikettenSetupDialogForm::kEinzug, "Einzug", 6, 0},
                                  {EtikettenSetupDialogForm::kAbstand, "Abstand horizontal", 6, 0}};

// The largest count, or text-mode length, the setup dialog's two digits take.
constexpr double kMaxLabelCount = 99;
// The largest graphic length: the long edge of an A3 sheet, in hundredths of a millimetre.
constexpr double kMaxGraphicLength = 42000;

}  // namespace

double boundedLabelSetting(std::string_view key, double value, bool graphic) {
    bool length = false;
    // Keys are compared exactly as spelled in the table. Counts, correction line and pitch are no
    // lengths and keep the limit of 99 in both modes.
    for (const LengthKey& l : kLengths) length = length || key == l.key;
    const double limit = graphic && length ? kMaxGraphicLength : kMaxLabelCount;
    // NaN is tested on its own because it is neither below 0 nor above the limit and would slip
    // through to the integer casts. In graphic mode a "Breite" of 50000 becomes 42000; a "Pitch"
    // of 120 becomes 99 and -5 becomes 0.
    return std::isnan(value) || value < 0 ? 0 : std::min(value, limit);
}

double numericValue(const gui::Control* c) {
    // A control that does not exist counts as 0. One whose value is not a number is read from its
    // text instead.
    if (!c) return 0;
    const Value v = c->value();
    if (v.isNumber()) return v.asNumber();
    return leadingNumber(c->textValue());
}

// An INI object passed by the caller wins; any other value falls back to the user's file. The
// result can be null, so callers must test it.
std::shared_ptr<files::IniFileSpec> labelIni(const Value& ini) {
    auto of = [](const Value& v) {
        return v.isObject() ? std::dynamic_pointer_cast<files::IniFileSpec>(v.asObject()) : nullptr;
    };
    if (auto given = of(ini)) return given;
    return files::userIniFile();
}

// ---- ETIKETTENDEFINITION ------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(EtikettenDefinition, "ETIKETTENDEFINITION", core::Object,
                      KB_METHOD_FN(EtikettenDefinition, "NANZHOR",
                                   [](EtikettenDefinition& d) { return Value(d.nAnzHor); }),
                      KB_METHOD_FN(EtikettenDefinition, "NANZVER",
                                   [](EtikettenDefinition& d) { return Value(d.nAnzVer); }),
                      KB_METHOD_FN(EtikettenDefinition, "NBREITE",
                                   [](EtikettenDefinition& d) { return Value(d.nBreite); }),
                      KB_METHOD_FN(EtikettenDefinition, "NHOEHE",
                                   [](EtikettenDefinition& d) { return Value(d.nHoehe); }),
                      KB_METHOD_FN(EtikettenDefinition, "NVORSCHUB",
                                   [](EtikettenDefinition& d) { return Value(d.nVorschub); }),
                      KB_METHOD_FN(EtikettenDefinition, "NEINZUG",
                                   [](EtikettenDefinition& d) { return Value(d.nEinzug); }),
                      KB_METHOD_FN(EtikettenDefinition, "NABSTAND",
                                   [](EtikettenDefinition& d) { return Value(d.nAbstand); }),
                      KB_METHOD_FN(EtikettenDefinition, "NKORRZEILE",
                                   [](EtikettenDefinition& d) { return Value(d.nKorrZeile); }),
                      KB_METHOD_FN(EtikettenDefinition, "NPITCH",
                                   [](EtikettenDefinition& d) { return Value(d.nPitch); }))

EtikettenDefinition::EtikettenDefinition(core::Args args)
    : EtikettenDefinition(core::argAt(args, 0), core::argAt(args, 1), core::argAt(args, 2)) {}

EtikettenDefinition::EtikettenDefinition(const Value& ini, const Value& section,
                                         const Value& graphic) {
    init(ini, section, graphic);
}

void EtikettenDefinition::init(const Value& iniArg, const Value& sectionArg,
                               const Value& graphicArg) {
    std::shared_ptr<files::IniFileSpec> ini = labelIni(iniArg);
    if (!ini) {
        noIniMessage();
        // Without a file the members keep the values they were declared with.
        return;
    }
    // An explicit logical decides; otherwise the section's name does. The name is taken from the
    // argument, before the default section replaces an empty one.
    const bool graphic =
        graphicArg.isLogical() ? graphicArg.asLogical() : containsGrafisch(sectionArg);
    // Turns hundredths of a millimetre into millimetres for the members, so a stored 10500 becomes
    // 105. Text lengths pass unchanged.
    const double factor = graphic ? 100 : 1;
    const std::string section = sectionOf(sectionArg);
    // The default is bounded as well, and the result is still in the INI's unit.
    auto read = [&](const char* key, double def) {
        return boundedLabelSetting(key, iniNumber(*ini, section, key, def), graphic);
    };
    nAnzHor = static_cast<int32_t>(read("Anzahl horizontal", 2));
    nAnzVer = static_cast<int32_t>(read("Anzahl vertikal", 6));
    // Must stand before the lengths, because both counts are divisors in the defaults below. This
    // also covers a 0 saved by the dialog.
    if (nAnzHor == 0) nAnzHor = 1;
    if (nAnzVer == 0) nAnzVer = 1;
    // In graphic mode the default shares the sheet's width among the labels: 21000 / 2 = 10500,
    // which the factor turns into 105 mm. The height works alike, 29700 / 6 = 4950 or 49.5 mm.
    // Both are whole-number divisions, so fractions of a hundredth are dropped.
    nBreite = read("Breite", graphic ? 21000 / nAnzHor : 30) / factor;
    nHoehe = read("Hoehe", graphic ? 29700 / nAnzVer : 30) / factor;
    nVorschub = read("Vorschub", graphic ? 0 : 2) / factor;
    nEinzug = read("Einzug", graphic ? 0 : 6) / factor;
    nAbstand = read("Abstand horizontal", graphic ? 0 : 6) / factor;
    nKorrZeile = static_cast<int32_t>(read("Korrektur-Zeile", 0));
    nPitch = static_cast<int32_t>(read("Pitch", 10));
}

// ---- ETIKETTENSETUPDIALOG -----------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(EtikettenSetupDialogForm, "_ETIKETTENSETUPDIALOG", ui::GeneralDialogWindow)

EtikettenSetupDialogForm::EtikettenSetupDialogForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_EtikettenSetupDialog"), true) {}

void EtikettenSetupDialogForm::postInit() {
    // Each edit's description is its status and tool-tip text; set before the base makes the
    // tool tips.
    static const struct {
        int id;
        int tipId;
        const char* tip;
    } tips[] = {
        {kAnzHor, 2560, "Anzahl Etiketten pro Blatt in horizontaler Richtung"},
        {kAnzVer, 2561, "Anzahl Etiketten pro Blatt in vertikaler Richtung"},
        {kBreite, 2562, "Breite Etikett in Zeichen"},
        {kHoehe, 2563, "Höhe Etikette in Zeilen"},
        {kVorschub, 2564, "Vorschub in Zeilen vor dem ersten Etikett auf der Seite"},
        {kEinzug, 2565, "Einzug in Zeichen vor dem ersten Etikett links"},
        {kAbstand, 2566, "Abstand in Zeichen zwischen den Etiketten in horizontaler Richtung"},
        {kKorrZeile, 2567,
         "Anzahl der Etiketten, nach denen eine Korrekturzeile eingeschoben werden soll"},
        {kPitch, 2568, "Schriftgröße Zeichen/Zoll"},
    };
    for (const auto& t : tips) {
        gui::Control* c = control(t.id);
        // A control absent from the dialog is passed over.
        if (!c) continue;
        // The label is a copy, so the new description takes effect only when it is set again; its
        // other parts are kept.
        gui::HyperLabel h = c->hyperLabel();
        h.description = core::resString(t.tipId, t.tip);
        c->setHyperLabel(h);
    }
    setCaption(core::resString(2483, "Etiketten-Einstellungen"));
    escKeyClose(Value(true));
    ui::GeneralDialogWindow::postInit();
}

KB_DEFINE_CLASS_NAMED(EtikettenSetupDialog, "ETIKETTENSETUPDIALOG", EtikettenSetupDialogForm,
                      KB_METHOD_FN(EtikettenSetupDialog, "SHOW",
                                   [](EtikettenSetupDialog& d, const Value& state) {
                                       return showModal(d, state, gui::SHOW_NORMAL);
                                   }),
                      KB_METHOD_FN(EtikettenSetupDialog, "RESULT",
                                   [](EtikettenSetupDialog& d) { return d.result(); }),
                      KB_METHOD(EtikettenSetupDialog, okButton))

EtikettenSetupDialog::EtikettenSetupDialog(core::Args args)
    : EtikettenSetupDialog(windowArg(core::argAt(args, 0)), core::argAt(args, 1),
                           core::argAt(args, 2), core::argAt(args, 3)) {}

// Only stores the arguments. completeCreation() evaluates them, when there are controls to format
// and fill.
EtikettenSetupDialog::EtikettenSetupDialog(gui::Window* owner, const Value& ini,
                                           const Value& section, const Value& textMode)
    : EtikettenSetupDialogForm(owner), iniArg_(ini), sectionArg_(section), textArg_(textMode) {}

void EtikettenSetupDialog::completeCreation() {
    // The base goes first, as everything below works on the finished controls.
    EtikettenSetupDialogForm::completeCreation();
    ini_ = labelIni(iniArg_);
    if (!ini_) {
        noIniMessage();
        // The dialog still opens without a file, with its edits formatted but unfilled and OK
        // disabled.
        enableControl(control(kOk), false);
    }
    // Text mode unless the argument is an explicit false. Unlike EtikettenDefinition, the dialog
    // does not look at the section's name, so a caller with a graphic section has to pass false.
    text_ = !textArg_.isLogical() || textArg_.asLogical();
    section_ = sectionOf(sectionArg_);
    auto edit = [this](int id) { return controlAs<gui::SingleLineEdit>(id); };
    // Every edit is numeric: whole numbers, or millimetres with two decimals.
    auto picture = [&](int id, bool whole, const char* p) {
        // "9999.99" takes 7 places including the point, which matches the field length of 7 with 2
        // decimals and has room for the largest length, 420.00 mm.
        if (gui::SingleLineEdit* e = edit(id)) {
            if (whole)
                e->setFieldType('N', 2);
            else
                e->setFieldType('N', 7, 2);
            e->setPicture(p);
        }
    };
    for (int id : {kAnzHor, kAnzVer}) picture(id, true, "99");
    // The lengths are the only edits whose format changes with the mode.
    for (const LengthKey& l : kLengths) picture(l.edit, text_, text_ ? "99" : "9999.99");
    if (text_) {
        for (int id : {kKorrZeile, kPitch}) picture(id, true, "99");
    } else {
        // Correction line and pitch have no use in graphic mode. okButton() does not write them
        // then, so values already in the section survive.
        for (int id : {kKorrZeile, kPitch}) enableControl(control(id), false);
    }
    if (ini_) {
        // The default is in the same unit as the stored number, because both are divided: a
        // missing "Hoehe" in graphic mode takes 4950 and shows 49.50.
        auto fill = [&](int id, const char* key, double def, double divisor) {
            gui::Control* c = control(id);
            if (!c) return;
            // What the INI holds (a shared file) is shown bounded, as printing takes it.
            const double v =
                boundedLabelSetting(key, iniNumber(*ini_, section_, key, def), !text_) / divisor;
            // Millimetres show their two decimals with the interface's separator.
            c->setValue(divisor == 1 ? Value(v) : Value::number(v, 7, 2));
        };
        // Counts are never scaled, hence divisor 1 in both modes.
        fill(kAnzHor, "Anzahl horizontal", 2, 1);
        fill(kAnzVer, "Anzahl vertikal", 6, 1);
        for (const LengthKey& l : kLengths)
            fill(l.edit, l.key, text_ ? l.textDefault : l.graphicDefault, text_ ? 1 : 100);
        if (text_) {
            fill(kKorrZeile, "Korrektur-Zeile", 0, 1);
            fill(kPitch, "Pitch", 10, 1);
        }
    }
    if (!text_) {
        // Graphic mode replaces the wording beside the five length edits, since their numbers now
        // mean millimetres instead of characters or lines.
        setControlText(*this, 104, 2485, "Breite Etikett in mm");
        setControlText(*this, 106, 2486, "Höhe Etikette in mm");
        setControlText(*this, 108, 2487, "Rand oben in mm");
        setControlText(*this, 110, 2488, "Rand links in mm");
        setControlText(*this, 112, 2489, "Abst. horizontal in mm");
    }
}

void EtikettenSetupDialog::okButton() {
    // Without an INI object there is nothing to confirm (F12 too).
    if (!ini_) return;
    // Moves the focus away from the edit last typed in before its value is read, which matters
    // when a key confirms the dialog and not a click on the button.
    if (gui::Control* ok = control(kOk)) ok->setFocus();
    auto number = [this](int id) { return numericValue(control(id)); };
    auto write = [this](const char* key, double v) {
        // Bounding comes before rounding, so the conversion to an integer cannot overflow.
        // Rounding, not cutting, is needed because 1.15 * 100 is slightly below 115 in binary and
        // would otherwise be stored as 114.
        const double bounded = boundedLabelSetting(key, v, !text_);
        ini_->writeInt(section_, key, static_cast<int64_t>(std::llround(bounded)));
    };
    write("Anzahl horizontal", number(kAnzHor));
    write("Anzahl vertikal", number(kAnzVer));
    // Millimetres go back to hundredths here: 49.5 is written as 4950, and an entry of 500 as the
    // upper limit of 42000.
    for (const LengthKey& l : kLengths) write(l.key, number(l.edit) * (text_ ? 1 : 100));
    if (text_) {
        write("Korrektur-Zeile", number(kKorrZeile));
        write("Pitch", number(kPitch));
    }
    // Closes the dialog with result 1 after all keys are written. The early return above leaves it
    // open.
    endDialog(1);
}

// The definition is registered as a plain class and the dialog as a window class; the form it
// derives from is not registered here.
void registerEtikettenClasses() {
    core::registerClass<EtikettenDefinition>();
    gui::registerWindowClass<EtikettenSetupDialog>();
}

}  // namespace kb::printing
