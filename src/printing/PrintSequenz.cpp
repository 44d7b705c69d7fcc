/*
 * Translates between a printer control text and three settings: language, pitch and lines per
 * page. Two free functions do the translation without touching the dialog; the window around them
 * only moves the settings between its controls and a PrintSequenzValues. On creation the text of
 * the caller's edit is parsed into the controls, and OK composes a new text from them and writes
 * it back before the dialog closes. Parsing searches for known pieces, so whatever else the old
 * text held is gone once OK has replaced it.
 */
#include "printing/PrintSequenz.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "printing/FilePrint.h"
#include "printing/PrinterDialogSupport.h"

namespace kb::printing {

using core::Symbol;
using core::Value;

namespace {

// The start text of each language; the pitch texts are the text printing's own.
struct Language {
    const char* type;
    // The name handed to pitchNotation; it differs from type only for "IBMPRO", which is "IBM"
    // there.
    const char* printerType;
    const char* start;
};
// The doubled backslash leaves a single one in the text, so "\027" is four characters here and not
// one byte. The offsets used in parsing count on that.
constexpr Language kLanguages[] = {
    {"ESCP", "ESCP", "\\027\\079"},
    {"IBMPRO", "IBM", ""},
    {"PCL", "PCL", "\\027(10U\\027&l0L"},
};
// The first three end in "\018" and the last in "\015", codes that on their own mark an IBM text;
// sequenzFromString needs the longer forms to tell the two apart.
constexpr const char* kEscpPitches[] = {"\\027\\080\\018", "\\027\\077\\018", "\\027\\103\\018",
                                        "\\027\\080\\015"};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool containsAny(const std::string& text, std::initializer_list<const char*> pieces) {
    for (const char* p : pieces)
        if (text.find(p) != std::string::npos) return true;
    return false;
}

// The piece must not be empty: find would then succeed at 0 forever and the loop would not end.
void removeAll(std::string& text, const std::string& piece) {
    for (size_t at; (at = text.find(piece)) != std::string::npos;) text.erase(at, piece.size());
}

// Text without a leading digit gives 0. The cap applies at every step, so n * 10 cannot overflow
// however many digits follow.
int leadingNumber(std::string_view text) {
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        n = std::min(n * 10 + (c - '0'), 100000);
    }
    return n;
}

// The clamp keeps the number within one byte and the escape at exactly three digits: 66 gives
// "\066", 300 gives "\255".
std::string threeDigits(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%03d", std::clamp(n, 0, 255));
    return buf;
}

}  // namespace

// The type must match a table entry exactly, otherwise the result is empty. A pitch other than the
// four listed is left out, not rounded to a near one.
std::string sequenzToString(const PrintSequenzValues& v) {
    for (const Language& l : kLanguages) {
        if (v.type != l.type) continue;
        std::string out = l.start;
        if (v.cpi == 10 || v.cpi == 12 || v.cpi == 15 || v.cpi == 17)
            out += pitchNotation(l.printerType, v.cpi);
        // 66 lines become "\027&l66P" for PCL and "\027\067\066" for the other two; 0 or less
        // writes no page length.
        if (v.lines > 0) {
            if (v.type == "PCL")
                out += "\\027&l" + std::to_string(v.lines) + "P";
            else
                out += "\\027\\067" + threeDigits(v.lines);
        }
        return out;
    }
    return {};
}

PrintSequenzValues sequenzFromString(const std::string& sequence) {
    std::string copy = sequence;
    PrintSequenzValues v;
    // The page length as written here, a three-digit escape after ESC C, is taken out first,
    // so that its digits are not read as a pitch ("\027\067\015" is 15 lines, not condensed).
    bool linesRead = false;
    if (const size_t at = copy.find("\\027\\067"); at != std::string::npos) {
        const std::string_view rest = std::string_view(copy).substr(at + 8);
        if (rest.size() >= 4 && rest[0] == '\\' && isDigit(rest[1]) && isDigit(rest[2]) &&
            isDigit(rest[3])) {
            v.lines = leadingNumber(rest.substr(1, 3));
            // Only the four characters of the length go. The "\027\067" before them stays, as it
            // still serves as an ESC/P mark when the type is chosen below.
            copy.erase(at + 8, 4);
            linesRead = true;
        }
    }
    // "\018" also ends the ESC/P pitches, so it means IBM only when no complete ESC/P pitch is
    // present. "\027\079\027\080\018" holds "\018" but also "\027\080\018", so it falls through to
    // the next test and reads as ESCP.
    if (containsAny(copy, {"\\018", "\\027\\058", "\\015"}) &&
        !containsAny(copy, {kEscpPitches[0], kEscpPitches[1], kEscpPitches[2], kEscpPitches[3]})) {
        v.type = "IBMPRO";
    } else if (containsAny(copy, {"\\027\\079", "\\027@", "\\027\\067", kEscpPitches[0],
                                  kEscpPitches[1], kEscpPitches[2]})) {
        v.type = "ESCP";
        removeAll(copy, "\\027\\079");
    } else {
        // Also the result for a text without any known mark: an empty one gives PCL, 10 and 0
        // lines.
        v.type = "PCL";
        // The start text itself contains "\027&l". Left in place, it would be found first in the
        // page-length search below and give 0 instead of the 66 of a later "\027&l66P".
        removeAll(copy, "\\027(10U\\027&l0L");
    }
    if (containsAny(copy, {"\\027\\080\\015", "\\027&k2S", "\\015"}))
        v.cpi = 17;
    else if (containsAny(copy, {"\\027\\103\\018", "\\027&k2S"}))
        v.cpi = 15;
    else if (containsAny(copy, {"\\027\\077\\018", "\\027&k4S", "\\027\\058"}))
        v.cpi = 12;
    else
        v.cpi = 10;
    // The copy still holds "\027\067" without its length, so going on would take the next
    // character as a raw one: the backslash of a following escape would count as 92 lines.
    if (linesRead) return v;
    if (const size_t at = copy.find("\\027\\067"); at != std::string::npos) {
        // The older form: the length as the raw character after ESC C.
        v.lines = at + 8 < copy.size() ? static_cast<unsigned char>(copy[at + 8]) : 0;
    } else if (const size_t pcl = copy.find("\\027&l"); pcl != std::string::npos) {
        // 6 is the length of "\027&l"; the number ends at the first character that is no digit,
        // such as the "P".
        v.lines = leadingNumber(std::string_view(copy).substr(pcl + 6));
    }
    return v;
}

// ---- _PRINTSEQUENZ ------------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(PrintSequenzForm, "_PRINTSEQUENZ", ui::GeneralDialogWindow)

PrintSequenzForm::PrintSequenzForm(gui::Window* owner)
    : ui::GeneralDialogWindow(owner, Symbol("_PRINTSEQUENZ"), true) {}

void PrintSequenzForm::postInit() {
    setCaption(core::resString(2613, "Druckersequenzen zusammenstellen"));
    setControlText(*this, kPrinterTyp, 2614, "Drucker-Typ");
    setControlText(*this, kPcl, 2615, "HP PCL/Laserdrucker");
    setControlText(*this, kEscp, 2616, "Epson ESC/P - Canon");
    setControlText(*this, kIbmPro, 2617, "IBM ProPrinter");
    setControlText(*this, kFontSize, 2618, "Schriftgröße");
    // The four pitch buttons have consecutive ids, 105 to 108, directly below kScZeilenSeite.
    setControlText(*this, kCpi10, 2619, "10 Zeichen/Zoll");
    setControlText(*this, kCpi10 + 1, 2620, "12 Zeichen/Zoll");
    setControlText(*this, kCpi10 + 2, 2621, "15 Zeichen/Zoll");
    setControlText(*this, kCpi10 + 3, 2622, "17 Zeichen/Zoll");
    setControlText(*this, kScZeilenSeite, 2623, "Zeilen pro Seite");
    setControlDescription(*this, kZeilenSeite, 2624,
                          "Anzahl der Zeile pro Seite, die im Drucker eingestellt werden sollen");
    // The values must equal the type names in kLanguages, since valuesToString passes them on
    // unchanged.
    if (auto* type = controlAs<gui::RadioButtonGroup>(kPrinterTyp))
        type->fillUsing({{Symbol("PCL"), Value("PCL")},
                         {Symbol("ESCP"), Value("ESCP")},
                         {Symbol("IBMPRO"), Value("IBMPRO")}});
    // The pitches are texts here, which is why valuesFromString sets a text and valuesToString
    // converts it back.
    if (auto* size = controlAs<gui::RadioButtonGroup>(kFontSize))
        size->fillUsing({{Symbol("CPI10"), Value("10")},
                         {Symbol("CPI12"), Value("12")},
                         {Symbol("CPI15"), Value("15")},
                         {Symbol("CPI17"), Value("17")}});
    // The frames lie below the buttons they hold, so that these keep the mouse.
    for (int id : {kPrinterTyp, kFontSize})
        if (gui::Control* c = control(id); c && c->widget()) c->widget()->lower();
    escKeyClose(Value(true));
    ui::GeneralDialogWindow::postInit();
}

// ---- PRINTSEQUENZ -------------------------------------------------------------------------

KB_DEFINE_CLASS_NAMED(PrintSequenz, "PRINTSEQUENZ", PrintSequenzForm,
                      KB_METHOD_FN(PrintSequenz, "SHOW",
                                   [](PrintSequenz& d, const Value& state) {
                                       return showModal(d, state, gui::SHOW_NORMAL);
                                   }),
                      KB_METHOD_FN(PrintSequenz, "RESULT",
                                   [](PrintSequenz& d) { return d.result(); }),
                      KB_METHOD_FN(PrintSequenz, "VALUESTOSTRING",
                                   [](PrintSequenz& d) { return Value(d.valuesToString()); }),
                      KB_METHOD_FN(PrintSequenz, "VALUESFROMSTRING",
                                   [](PrintSequenz& d, const Value& s) { d.valuesFromString(s); }),
                      KB_METHOD_FN(PrintSequenz, "ENDDIALOG",
                                   [](PrintSequenz& d, const Value& r) {
                                       d.endDialog(r.isNumber() ? static_cast<int>(r.asNumber())
                                                                : 0);
                                   }),
                      KB_METHOD(PrintSequenz, okButton), KB_METHOD(PrintSequenz, cancelButton))

PrintSequenz::PrintSequenz(core::Args args)
    : PrintSequenz(windowArg(core::argAt(args, 0)),
                   dynamic_cast<gui::Control*>(core::argAt(args, 1).isObject()
                                                   ? core::argAt(args, 1).asObject().get()
                                                   : nullptr)) {}

// The target is not owned and may be null; it has to outlive the dialog until endDialog lets go of
// it.
PrintSequenz::PrintSequenz(gui::Window* owner, gui::Control* target)
    : PrintSequenzForm(owner), target_(target) {}

void PrintSequenz::completeCreation() {
    PrintSequenzForm::completeCreation();
    if (auto* lines = controlAs<gui::SingleLineEdit>(kZeilenSeite)) lines->setPicture("99");
    valuesFromString(target_ ? target_->value() : Value());
}

// A missing or unreadable control counts as an empty type or as 0, so the matching part is left
// out; without a type the whole text is empty.
std::string PrintSequenz::valuesToString() const {
    PrintSequenzValues v;
    const Value type = control(kPrinterTyp) ? control(kPrinterTyp)->value() : Value();
    v.type = type.isString() ? type.asString() : std::string();
    const Value cpi = control(kFontSize) ? control(kFontSize)->value() : Value();
    v.cpi = cpi.isNumber()   ? static_cast<int>(cpi.asNumber())
            : cpi.isString() ? std::atoi(cpi.asString().c_str())
                             : 0;
    const Value lines = control(kZeilenSeite) ? control(kZeilenSeite)->value() : Value();
    v.lines = lines.isNumber()   ? static_cast<int>(lines.asNumber())
              : lines.isString() ? std::atoi(lines.asString().c_str())
                                 : 0;
    return sequenzToString(v);
}

void PrintSequenz::valuesFromString(const Value& sequence) {
    const PrintSequenzValues v = sequenzFromString(sequence.isString() ? sequence.asString() : "");
    if (gui::Control* c = control(kPrinterTyp)) c->setValue(Value(v.type));
    if (gui::Control* c = control(kFontSize)) c->setValue(Value(std::to_string(v.cpi)));
    if (gui::Control* c = control(kZeilenSeite)) c->setValue(Value(double(v.lines)));
}

// The write has to come before endDialog, which clears target_.
void PrintSequenz::okButton() {
    if (target_) target_->setValue(Value(valuesToString()));
    endDialog(1);
}

void PrintSequenz::cancelButton() {
    endDialog(2);
}

// Clearing the pointer first means that nothing can write to the caller's edit through this dialog
// once it is closing.
void PrintSequenz::endDialog(int result) {
    target_ = nullptr;
    PrintSequenzForm::endDialog(result);
}

void registerPrintSequenzClasses() {
    gui::registerWindowClass<PrintSequenz>();
}

}  // namespace kb::printing
