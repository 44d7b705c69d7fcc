/*
 * Drives two text edits: assigned text is reshaped on its way in, keys are sorted into navigation,
 * bindings and typing, and focus changes carry the selection and the colours. In the multi-line
 * edit one line limit serves both assigned text and typed characters, and leaving the field may
 * let a block decide the validity flag that the colour shows. The OEM variant translates a
 * character first and then sends it down the same typing path. The rich edit builds an RTF
 * document from plain text and runs its bindings on the key press.
 */
#include "ui/controls/EnhancedMLE.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

#include "platform/core/CodePage.h"
#include "platform/core/MemoLines.h"
#include "platform/core/StringFunctions.h"

namespace kb::ui {

KB_DEFINE_CLASS(EnhancedMLE, gui::MultiLineEdit,
                KB_METHOD_FN(EnhancedMLE, "SETKEY",
                             [](EnhancedMLE& c, int vk, const core::Value& block) {
                                 c.appendKey(vk, block);
                             }),
                KB_METHOD_FN(EnhancedMLE, "VALID",
                             [](EnhancedMLE& c, const core::Value& v) {
                                 // NIL only asks for the flag; any other value goes through
                                 // setValid first, and the answer is the flag as it stands
                                 // afterwards.
                                 if (!v.isNil()) c.setValid(v);
                                 return c.valid();
                             }),
                KB_METHOD_FN(EnhancedMLE, "MAXLINELENGTH",
                             [](EnhancedMLE& c, const core::Value& v) {
                                 // A negative or non-numeric argument leaves the limit alone, and
                                 // the cast drops a fraction, so 40.7 sets 40.
                                 if (v.isNumber() && v.asNumber() >= 0)
                                     c.setMaxLineLength(static_cast<uint32_t>(v.asNumber()));
                                 return static_cast<double>(c.maxLineLength());
                             }),
                KB_METHOD_FN(EnhancedMLE, "WHENBLOCK",
                             [](EnhancedMLE& c, const core::Value& b) { c.setWhenBlock(b); }),
                KB_METHOD_FN(EnhancedMLE, "VALIDBLOCK",
                             [](EnhancedMLE& c, const core::Value& b) { c.setValidBlock(b); }),
                KB_METHOD(EnhancedMLE, rowPos), KB_METHOD(EnhancedMLE, colPos),
                KB_METHOD(EnhancedMLE, lineIndex), KB_METHOD(EnhancedMLE, gotoLine),
                KB_METHOD(EnhancedMLE, exitWithReturn), KB_METHOD(EnhancedMLE, enable),
                KB_METHOD(EnhancedMLE, disable), KB_METHOD(EnhancedMLE, windowStyles),
                KB_METHOD(EnhancedMLE, addStyle), KB_METHOD(EnhancedMLE, removeStyle),
                KB_METHOD_FN(EnhancedMLE, "HASSTYLE",
                             [](EnhancedMLE& c, uint32_t bits) { return c.hasStyle(bits); }),
                KB_METHOD_FN(EnhancedMLE, "ENABLEDISABLE",
                             [](EnhancedMLE& c, const core::Value& on) { c.enableDisable(on); }))
KB_DEFINE_CLASS(OemMle, EnhancedMLE)
KB_DEFINE_CLASS_NAMED(EnhancedRtf, "ENHANCEDRTF", gui::RichEdit, KB_METHOD(EnhancedRtf, header),
                      KB_METHOD_AS(EnhancedRtf, "ASCIIVALUE", setAsciiValue),
                      KB_METHOD(EnhancedRtf, enable), KB_METHOD(EnhancedRtf, disable),
                      KB_METHOD(EnhancedRtf, windowStyles))

std::string rewrapText(const std::string& text, int width) {
    if (width <= 0) return text;
    std::string out;
    // The count must use the same width as memoLine below, because line numbers run from 1 to n
    // for that width only.
    int n = core::mlCount(text, width);
    for (int i = 1; i <= n; ++i) out += core::memoLine(text, width, i) + "\r\n";
    return out;
}

// A result of 0 doubles as "no translation", which OemMle::charEvent tests for. For example, 228
// gives 132, while 233 falls through to 0.
int oemCodeFor(int code) {
    switch (code) {
        case 228:  // ä
            return 132;
        case 246:  // ö
            return 148;
        case 252:  // ü
            return 129;
        case 196:  // Ä
            return 142;
        case 214:  // Ö
            return 153;
        case 220:  // Ü
            return 154;
        case 223:  // ß
            return 225;
        default:
            return 0;
    }
}

// A size of 9 is written as \fs18. The blank after the number ends the control word, so body text
// that starts with a digit cannot be read as part of the size.
std::string rtfHeader(int fontSize) {
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031\\deflangfe1031{\\colortbl\\red0\\green0"
           "\\blue0;\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red0\\green0\\blue255;"
           "\\red128\\green128\\blue128;}{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 Courier "
           "New;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs" +
           std::to_string(2 * fontSize) + " \r\n";
}

// Works byte by byte: "a", TAB, "b", CR LF, "{" becomes "a   b\par \{". A CR without a following
// LF, or an LF alone, is copied unchanged and makes no paragraph.
std::string rtfFromText(const std::string& text, int fontSize) {
    std::string body;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\t') {
            body += "   ";
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // The blank belongs to the control word: without it a following "x" would be read as
            // "\parx". The extra step of i skips the LF of the pair.
            body += "\\par ";
            ++i;
        } else if (c == '\\' || c == '{' || c == '}') {
            body += '\\';
            body += c;
        } else {
            body += c;
        }
    }
    // The last brace closes the group that the header opens, which works only because braces in
    // the body are escaped.
    return rtfHeader(fontSize) + body + "\\par\r\n}";
}

// ---------------------------------------------------------------------------------------------
EnhancedMLE::EnhancedMLE(gui::Window* owner, int id) : SpecialControl(owner, id) {}

void EnhancedMLE::setValue(const core::Value& v) {
    // Only strings are wrapped; with a limit of 0, or for a value of another type, the base class
    // gets the value untouched.
    if (maxLineLength_ > 0 && v.isString()) {
        gui::MultiLineEdit::setValue(
            core::Value(rewrapText(v.asString(), static_cast<int>(maxLineLength_))));
        return;
    }
    gui::MultiLineEdit::setValue(v);
}

int EnhancedMLE::rowPos() const {
    return lineFromChar(selection().second) + 1;
}

int EnhancedMLE::colPos() const {
    // With the caret at offset 23 in a line that starts at offset 20, the column is 23 - 20 + 1 =
    // 4.
    int p = selection().second;
    return p - lineIndex(lineFromChar(p)) + 1;
}

void EnhancedMLE::gotoLine(int line) {
    // Line numbers are 1-based here and 0-based in lineIndex; a negative index moves nothing.
    int n = lineIndex(line - 1);
    if (n >= 0) setSelection(n, n);
}

bool EnhancedMLE::setValid(const core::Value& v) {
    return assignValid(*this, valid_, v, hasFocus_);
}

// The arguments of setColor are focus, validity and disabled state, so an edit that was invalid
// before shows as invalid again once it is enabled.
void EnhancedMLE::enable() {
    gui::MultiLineEdit::enable();
    setColor(false, valid_, false);
}

// The focus has to move on before the disabled bit is set. The colour is asked for as valid, but
// valid_ itself keeps its value for the next enable().
void EnhancedMLE::disable() {
    leaveBeforeDisable();
    setStyle(gui::WS_DISABLED, true);
    setColor(false, true, true);
}

void EnhancedMLE::reportCursor() {
    ownerHook(*this, "CURSORPOSITION", {core::Value(rowPos()), core::Value(colPos())});
}

bool EnhancedMLE::keyDown(gui::KeyEvent& e) {
    if (e.vk == gui::VK_RETURN && !e.modifiers.control && !hasStyle(gui::ES_WANTRETURN)) {
        // Set before the focus moves, so code that runs during the move can already read it; the
        // next time this edit gets the focus it is cleared.
        exitWithReturn_ = true;
        nextControl(*this, true);
        return true;
    }
    // Esc acts once, on its release.
    if (e.vk == gui::VK_ESCAPE) return true;
    // The caret moves when the edit has handled the key: report after the pending events.
    std::weak_ptr<core::Object> weak = weak_from_this();
    if (owner())
        owner()->post([weak, this] {
            // The posted call may run after the edit is gone, so the weak reference is tested
            // before anything is used through this.
            if (!weak.expired()) reportCursor();
        });
    return false;
}

bool EnhancedMLE::keyUp(gui::KeyEvent& e) {
    if (e.vk == gui::VK_ESCAPE) {
        // The close chain may release the last outside reference to this edit; the local one keeps
        // the object alive until the chain returns.
        std::shared_ptr<core::Object> keep = weak_from_this().lock();
        escCloseChain(*this, "Esc über Dispatch WM_KEYUP ");
        return true;
    }
    bool taken = controlKeyUp(*this, e.vk);
    // The key may have led to the edit being destroyed, and then there is no caret to report.
    if (!destroyed()) reportCursor();
    return taken;
}

bool EnhancedMLE::charEvent(gui::CharEvent& e) {
    // Tab and Esc belong to the window; Backspace and Enter always pass.
    if (e.code == gui::VK_TAB || e.code == gui::VK_ESCAPE || e.code == gui::VK_BACK ||
        e.code == gui::VK_RETURN)
        return false;
    // A limit of 0 means none. Otherwise the caret's column alone decides, and a refused character
    // is consumed with a beep, so it never reaches the edit.
    if (maxLineLength_ != 0 && static_cast<uint32_t>(colPos()) >= maxLineLength_) {
        beep(kBeepSimple);
        return true;
    }
    return false;
}

// Blocks run before the base class handles the change, and the colour comes last so that it shows
// a validity the block has just set.
void EnhancedMLE::focusChange(gui::FocusEvent& e) {
    if (e.gotFocus) {
        exitWithReturn_ = false;
        // A saved selection is used once and then dropped; the next loss of focus stores a new
        // one. Numeric fields and edits without a field symbol skip this.
        if (!fieldSym().empty() && fieldType_ != 'N' && savedSelection_) {
            setSelection(savedSelection_->first, savedSelection_->second);
            savedSelection_.reset();
        }
        evalWithControl(whenBlock_, *this);
    } else {
        // Saved before the valid block runs, so a block that moves the caret does not change what
        // is restored later.
        savedSelection_ = selection();
        if (validBlock_.isBlock()) {
            core::Value r = evalWithControl(validBlock_, *this);
            // A block that answers with something other than a logical leaves the flag as it was.
            if (r.isLogical()) valid_ = r.asLogical();
        }
    }
    SpecialControl::focusChange(e);
    setColor(hasFocus_, valid_, hasStyle(gui::WS_DISABLED));
}

bool OemMle::charEvent(gui::CharEvent& e) {
    int dos = e.code > 127 ? oemCodeFor(e.code) : 0;
    if (dos == 0) return EnhancedMLE::charEvent(e);
    // The DOS code goes through the whole typing path again (the line-length limit included);
    // the character typed is dropped.
    gui::CharEvent translated = e;
    // The DOS code is read as a CP1252 byte to get the character to insert: "ä" is 228, its DOS
    // code is 132, and that byte stands for U+201E.
    translated.code = static_cast<int>(core::cp1252ToUnicode(static_cast<unsigned char>(dos)));
    translated.text.clear();
    core::utf8Append(translated.text, static_cast<char32_t>(translated.code));
    // False means the base class did not refuse the character, so it is inserted here by replacing
    // the selection; true means the line limit stopped it.
    if (!EnhancedMLE::charEvent(translated)) setSelectedText(translated.text);
    return true;
}

// ---------------------------------------------------------------------------------------------
EnhancedRtf::EnhancedRtf(gui::Window* owner, int id) : SpecialControl(owner, id) {}

// The source is kept in rtf_ as well, so rtfValue() returns exactly what was generated and not
// what the editor makes of it.
void EnhancedRtf::setAsciiValue(const std::string& text) {
    rtf_ = rtfFromText(text, fontSize_);
    setTextValue(rtf_);
}

void EnhancedRtf::enable() {
    gui::RichEdit::enable();
    setColor(false, true, false);
}

void EnhancedRtf::disable() {
    leaveBeforeDisable();
    setStyle(gui::WS_DISABLED, true);
    setColor(false, true, true);
}

bool EnhancedRtf::keyDown(gui::KeyEvent& e) {
    if (e.vk == gui::VK_RETURN && !e.modifiers.control && !hasStyle(gui::ES_WANTRETURN)) {
        nextControl(*this, true);
        return true;
    }
    // Esc runs the close chain once, on its release; the rich edit's bindings fire here.
    if (e.vk == gui::VK_ESCAPE) return true;
    // A true result consumes the press, so a bound key does not also edit the text.
    return runBinding(*this, e.vk);
}

bool EnhancedRtf::keyUp(gui::KeyEvent& e) {
    if (e.vk == gui::VK_ESCAPE) {
        std::shared_ptr<core::Object> keep = weak_from_this().lock();
        escCloseChain(*this, "Esc über Dispatch WM_KEYUP ");
        return true;
    }
    // A bound key ran on its press; its release must not run the layer's tables again.
    if (hasBinding(*this, e.vk)) return true;
    // Reached only for keys without a binding, so a binding on PrintScreen takes precedence over
    // printing.
    if (e.vk == gui::VK_SNAPSHOT) {
        printScreen(*this);
        return true;
    }
    return false;
}

void EnhancedRtf::focusChange(gui::FocusEvent& e) {
    SpecialControl::focusChange(e);
    setColor(hasFocus_, true, hasStyle(gui::WS_DISABLED));
    auto* editor = static_cast<QTextEdit*>(widget());
    QTextCursor cursor = editor->textCursor();
    if (!e.gotFocus) {
        // Start and end are stored in ascending order, so a selection made backwards comes back
        // with the caret at its end.
        savedSelection_ = {cursor.selectionStart(), cursor.selectionEnd()};
        return;
    }
    // A field type of 0 counts as unbound here, so setFieldType must have been called before a
    // selection is restored.
    const bool bound = !fieldSym().empty() && fieldType_ != 0;
    if (bound && fieldType_ != 'N') {
        // The text may have become shorter since the focus left, and Qt ignores a position beyond
        // the end. A saved 5 to 12 in a text of 8 characters becomes 5 to 8.
        int length = static_cast<int>(editor->toPlainText().size());
        cursor.setPosition(std::min(savedSelection_.first, length));
        cursor.setPosition(std::min(savedSelection_.second, length), QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }
    if (bound && fieldType_ == 'C') setTextValue(core::rTrim(textValue()));
}

}  // namespace kb::ui
