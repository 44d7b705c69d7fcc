/*
 * Edits one line of text in a QLineEdit and converts between that text and a typed value. The
 * field type and the picture's template are shared state: they decide which characters charEvent()
 * admits, how value() reads the text and what inputError() objects to. Keys come in through
 * keyDown() and charEvent(), where true means the key is dealt with, even if it was refused.
 * Pasting by key or menu ends in paste(), so that beforePaste() and the change report are not
 * bypassed.
 */
#include "platform/gui/SingleLineEdit.h"

#include <algorithm>

#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>

#include "platform/core/Date.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/QtText.h"
#include "platform/gui/StorableInput.h"

namespace kb::gui {

KB_DEFINE_CLASS(SingleLineEdit, Control)

using qtext::q;
using qtext::s;

SingleLineEdit::SingleLineEdit(Window* owner, int id) : Control(owner, id) {
    auto* e = new QLineEdit();
    setWidget(e);
    keepStorable(e);
    QObject::connect(e, &QLineEdit::textEdited, e, [this] { userChanged(); });
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(e, &QWidget::customContextMenuRequested, e, [this, e](const QPoint& pos) {
        QMenu* menu = createContextMenu();
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->mapToGlobal(pos));
    });
}

void SingleLineEdit::paste() {
    QLineEdit* e = lineEdit();
    if (e->isReadOnly()) return;
    beforePaste();
    // Noted after beforePaste(), so that the comparison below sees just what the paste itself
    // changed.
    QString before = e->text();
    e->paste();
    if (e->text() != before) userChanged();
}

QMenu* SingleLineEdit::createContextMenu() {
    QMenu* menu = lineEdit()->createStandardContextMenu();
    // The standard menu's Paste is the action that shows the paste shortcut.
    const QString shortcut = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* a : menu->actions()) {
        if (shortcut.isEmpty() || !a->text().endsWith(QLatin1Char('\t') + shortcut)) continue;
        a->setObjectName(QStringLiteral("edit-paste"));
        // Without this Qt's own paste would run as well and the text would go in twice.
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        QObject::connect(a, &QAction::triggered, lineEdit(), [this] { paste(); });
    }
    return menu;
}
QLineEdit* SingleLineEdit::lineEdit() const {
    return static_cast<QLineEdit*>(widget());
}
std::string SingleLineEdit::textValue() const {
    return s(lineEdit()->text());
}
void SingleLineEdit::setTextValue(const std::string& t) {
    QString text = q(t);
    if (upperCase()) text = text.toUpper();
    // setText() does not emit textEdited, so an assignment is not reported as typing.
    lineEdit()->setText(text);
    // A text longer than the edit shows its beginning, as it is read; the caret stays behind
    // a text set while the user is in the field.
    if (!lineEdit()->hasFocus()) lineEdit()->setCursorPosition(0);
}

void SingleLineEdit::setFieldType(char type, int length, int decimals) {
    type_ = type;
    length_ = length;
    decimals_ = decimals;
    // A template sets the limit by its own length, so the field length counts only without one.
    if (length > 0 && type == 'C' && template_.empty()) setTextLimit(length);
}

// Splits a picture into functions, which follow '@' up to the first blank, and the template after
// it. "@! 999" turns on upper case and leaves the template "999" with a limit of 3; "@D" makes the
// field a date and leaves no template.
void SingleLineEdit::setPicture(const std::string& picture) {
    picture_ = picture;
    pictureUpper_ = false;
    template_.clear();
    std::string rest = picture;
    if (!rest.empty() && rest[0] == '@') {
        size_t blank = rest.find(' ');
        std::string func = core::asciiUpper(
            rest.substr(1, blank == std::string::npos ? std::string::npos : blank - 1));
        if (func.find('!') != std::string::npos) pictureUpper_ = true;
        if (func.find('D') != std::string::npos) type_ = 'D';
        rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
    }
    template_ = rest;
    if (!template_.empty()) setTextLimit(static_cast<int>(template_.size()));
    // Assigns the present text again so that it becomes upper case too.
    if (pictureUpper_) setTextValue(textValue());
}

// Zero or less means no limit, kept as 32767, which textLimit() turns back into 0. A lower limit
// also cuts text already in the field.
void SingleLineEdit::setTextLimit(int n) {
    lineEdit()->setMaxLength(n > 0 ? n : 32767);
}
int SingleLineEdit::textLimit() const {
    return lineEdit()->maxLength() == 32767 ? 0 : lineEdit()->maxLength();
}
bool SingleLineEdit::upperCase() const {
    return pictureUpper_ || hasStyle(ES_UPPERCASE);
}
void SingleLineEdit::setReadOnly(bool on) {
    setStyle(ES_READONLY, on);
}

void SingleLineEdit::applyStyle() {
    Control::applyStyle();
    QLineEdit* e = lineEdit();
    e->setEchoMode(hasStyle(ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    e->setReadOnly(hasStyle(ES_READONLY));
    // The two low bits are one alignment value, not two flags, so they are compared as a whole.
    uint32_t align = style() & 3;
    e->setAlignment(align == ES_CENTER  ? Qt::AlignHCenter
                    : align == ES_RIGHT ? Qt::AlignRight
                                        : Qt::AlignLeft);
    // Set only when it differs, because setText() moves the caret and clears the undo history.
    if (hasStyle(ES_UPPERCASE) && e->text() != e->text().toUpper()) e->setText(e->text().toUpper());
}

// Without a selection both numbers are the caret position; otherwise the second is the position
// just after the last selected character.
std::pair<int, int> SingleLineEdit::selection() const {
    QLineEdit* e = lineEdit();
    if (!e->hasSelectedText()) return {e->cursorPosition(), e->cursorPosition()};
    return {e->selectionStart(), e->selectionEnd()};
}

void SingleLineEdit::setSelection(int start, int finish) {
    QLineEdit* e = lineEdit();
    int len = static_cast<int>(e->text().size());
    // A negative or too large end means the end of the text, so (0, -1) selects all of it.
    if (finish < 0 || finish > len) finish = len;
    start = std::clamp(start, 0, len);
    e->setSelection(start, finish - start);
}

std::string SingleLineEdit::selectedText() const {
    return s(lineEdit()->selectedText());
}

core::Value SingleLineEdit::value() const {
    std::string t = textValue();
    switch (type_) {
        case 'N':
            return core::Value::number(editNumber(t), length_ > 0 ? length_ : -1, decimals_);
        case 'D':
            return core::Value(core::Date::fromText(t));
        case 'L': {
            std::string u = core::asciiUpper(t);
            // The first letter decides, in either case; an empty text is false.
            return core::Value(!u.empty() &&
                               (u[0] == 'T' || u[0] == 'Y' || u[0] == 'J' || u[0] == 'S'));
        }
        default:
            return core::Value(t);
    }
}

// An empty result means there is no objection. The check is needed because value() does not
// complain: editNumber() makes 12 of "12a" and 0 of "abc".
std::string SingleLineEdit::inputError() const {
    const std::string t = core::allTrim(textValue());
    if (type_ == 'D') {
        // A date with nothing but separators and blanks counts as not filled in and passes.
        if (t.find_first_not_of(" ./-") == std::string::npos) return {};
        if (!core::Date::fromText(t).empty()) return {};
        return core::parmSubst(core::resString(1983, "Kein gültiges Datum: %1"), t);
    }
    if (type_ == 'N' && !t.empty()) {
        bool digit = false;
        for (size_t i = 0; i < t.size(); ++i) {
            const char c = t[i];
            if (c >= '0' && c <= '9')
                digit = true;
            else if (!(c == '.' || c == ',' || c == ' ' || ((c == '-' || c == '+') && i == 0)))
                return core::parmSubst(core::resString(1984, "Keine gültige Zahl: %1"), t);
        }
        // Signs and separators alone, such as "-", are not a number.
        if (!digit) return core::parmSubst(core::resString(1984, "Keine gültige Zahl: %1"), t);
    }
    return {};
}

// Writes each kind of value as text that value() can read back; nil clears the field.
// valueAssigned() comes last, when the new text is in place.
void SingleLineEdit::setValue(const core::Value& v) {
    std::string t;
    if (v.isString()) {
        t = core::rTrim(v.asString());  // fields come padded
    } else if (v.isDate()) {
        t = v.asDate().empty() ? std::string() : v.asDate().toText();
    } else if (v.isLogical()) {
        t.assign(1, v.asLogical() ? 'T' : 'F');
    } else if (v.isNumber()) {
        t = core::allTrim(v.toText());
    } else if (!v.isNil()) {
        t = v.toText();
    }
    setTextValue(t);
    valueAssigned();
}

// Tests the character against the field type first, then against the template at that position.
bool SingleLineEdit::acceptsAt(int pos, char32_t ch) const {
    const bool digit = ch >= '0' && ch <= '9';
    // A number or a date holds no letters, whatever the template says at this position.
    const bool numberChar = digit || ch == ' ' || ch == '-' || ch == '+';
    const bool dateChar = digit || ch == ' ' || ch == '/' || ch == '.' || ch == '-';
    // '.' and ',' are not number characters here because charEvent() handles them before it asks.
    if (type_ == 'N' && !numberChar) return false;
    if (type_ == 'D' && !dateChar) return false;
    // Without a template the type test is enough; past the end of a template nothing is accepted.
    if (template_.empty() || pos >= static_cast<int>(template_.size())) return template_.empty();
    char t = template_[static_cast<size_t>(pos)];
    switch (t) {
        case '9':
            return digit || (type_ == 'N' && (ch == '-' || ch == ' '));
        case '#':
            return digit || ch == ' ' || ch == '-' || ch == '+';
        // Other template characters restrict nothing; '!' is applied in charEvent(), which changes
        // the case.
        default:
            return true;
    }
}

// "999.99" is numeric; "99/99" is not because of the slash, nor is a template without a place for
// a digit.
bool SingleLineEdit::numericTemplate() const {
    if (template_.empty()) return false;
    bool digits = false;
    for (char c : template_) {
        if (c == '9' || c == '#')
            digits = true;
        else if (c != '.' && c != ',' && c != '-' && c != '+' && c != ' ')
            return false;
    }
    return digits;
}

bool SingleLineEdit::takesDecimals() const {
    if (type_ == 'N' && decimals_ > 0) return true;
    return numericTemplate() && template_.find('.') != std::string::npos;
}

double editNumber(const std::string& text) {
    // One '.' or ',' is the decimal point, whichever was typed; several of the same kind, or
    // the other kind before the last one, are thousands separators.
    const size_t last = text.find_last_of(".,");
    // "1.234,50" becomes 1234.50, since the comma is the last separator and the only comma;
    // "1.234.567" loses both points and becomes 1234567.
    std::string n;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        if (c == '.' || c == ',') {
            const bool single = i == last && text.find(c) == i;
            if (single) n += '.';
            continue;
        }
        n += c;
    }
    if (n.empty()) return 0;
    try {
        return std::stod(n);
    } catch (...) {
        return 0;
    }
}

bool SingleLineEdit::keyDown(KeyEvent& e) {
    // Ctrl+V is the character 22, which charEvent() pastes; a keyboard that gives no character
    // for it gets one here, so that subclasses see the character as with any other keyboard.
    if (e.vk == 'V' && e.modifiers.control && !e.modifiers.alt && e.text.empty()) {
        CharEvent c{22, std::string(1, '\x16'), e.modifiers};
        charEvent(c);
        return true;
    }
    if (e.vk == VK_INSERT && e.modifiers.shift && !e.modifiers.control) {
        paste();
        return true;
    }
    if (e.vk == VK_INSERT && !e.modifiers.shift && !e.modifiers.control) {
        // The toggle has an effect only in the kOverwriteOnKey mode, where charEvent() reads it.
        insertToggled_ = !insertToggled_;
        return true;
    }
    return false;
}

bool SingleLineEdit::charEvent(CharEvent& e) {
    if (e.code == 22 && !e.modifiers.alt) {
        paste();
        return true;
    }
    if (e.code < 32 || e.modifiers.control || hasStyle(ES_READONLY)) return false;
    QLineEdit* le = lineEdit();
    QString text = QString::fromStdString(e.text);
    bool overwrite =
        overwrite_ == kOverwriteAlways || (overwrite_ == kOverwriteOnKey && insertToggled_);
    // Typing replaces a selection, so the template is checked where the selection starts.
    int pos = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
    const char32_t typed = static_cast<char32_t>(text.at(0).unicode());
    if ((typed == '.' || typed == ',') && type_ != 'D' && (type_ == 'N' || numericTemplate())) {
        // Either key is the decimal point of a number, written as the interface writes it;
        // a number takes one, and none when it has no decimals.
        QString rest = le->text();
        // A separator inside the selection is about to be replaced and does not count: with ",5"
        // selected in "12,5" a new comma is still taken.
        if (le->hasSelectedText()) rest.remove(le->selectionStart(), le->selectedText().size());
        if (!takesDecimals() || rest.contains(QLatin1Char('.')) || rest.contains(QLatin1Char(',')))
            return true;  // refused
        if (le->maxLength() <= rest.size()) return true;
        le->insert(QString(QLatin1Char(core::runtime().decimalSep)));
        userChanged();
        return true;
    }
    if (!acceptsAt(pos, typed)) return true;  // refused
    // upperCase() holds for the whole field, a '!' in the template for its own position.
    bool upper = upperCase() || (!template_.empty() && pos < static_cast<int>(template_.size()) &&
                                 template_[static_cast<size_t>(pos)] == '!');
    if (!overwrite && !upper) return false;
    // Selecting the character after the caret makes insert() replace it, so a full field can still
    // be overtyped. At the end of the text there is nothing to replace, and an existing selection
    // is replaced anyway.
    if (overwrite && !le->hasSelectedText() && pos < le->text().size()) le->setSelection(pos, 1);
    le->insert(upper ? text.toUpper() : text);
    userChanged();
    return true;
}

}  // namespace kb::gui
