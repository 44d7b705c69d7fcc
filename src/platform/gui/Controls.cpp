/*
 * Wraps Qt widgets as the program's form controls, with style bits, captions and core::Value
 * contents. Each constructor builds its widget and hands it to setWidget(); the accessors later
 * cast widget() back without a check, so constructor and casts must name the same type. User
 * actions come in through Qt signals, whose lambdas call userChanged(), click() or a notification
 * to the owner window. In the other direction setValue() fills the widget from the program, and
 * applyStyle() turns style bits into widget properties after the base class has run. The combo
 * box, list box and radio group keep their values in vectors beside the Qt items, so items and
 * values have to change together.
 */
#include "platform/gui/Controls.h"

#include <algorithm>
#include <cstdio>

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/core/Date.h"
#include "platform/core/Runtime.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"

namespace kb::gui {

KB_DEFINE_CLASS(FixedText, Control)
KB_DEFINE_CLASS(GroupBox, Control)
KB_DEFINE_CLASS(SingleLineEdit, Control)
KB_DEFINE_CLASS(MultiLineEdit, Control)
KB_DEFINE_CLASS(RichEdit, Control)
KB_DEFINE_CLASS(PushButton, Control)
KB_DEFINE_CLASS(CheckBox, Control)
KB_DEFINE_CLASS(RadioButton, Control)
KB_DEFINE_CLASS(RadioButtonGroup, Control)
KB_DEFINE_CLASS(ComboBox, Control)
KB_DEFINE_CLASS(ListBox, Control)
KB_DEFINE_CLASS(DateTimePicker, Control)
KB_DEFINE_CLASS(MonthCalendar, Control)
KB_DEFINE_CLASS_NAMED(BitmapControl, "BITMAP", Control)
KB_DEFINE_CLASS(ScrollBar, Control)
KB_DEFINE_CLASS(Spinner, Control)
KB_DEFINE_CLASS(ProgressBar, Control)
KB_DEFINE_CLASS(EmbeddingContainer, Control)

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string s(const QString& q) {
    return q.toStdString();
}
}  // namespace

// Both date types count Julian days, so no calendar arithmetic is needed. An invalid QDate becomes
// an empty Date, and dateToQt() maps it back.
core::Date dateFromQt(const QDate& d) {
    return d.isValid() ? core::Date::fromJulian(static_cast<int32_t>(d.toJulianDay()))
                       : core::Date();
}
QDate dateToQt(core::Date d) {
    return d.empty() ? QDate() : QDate::fromJulianDay(d.julian());
}

// ---------------------------------------------------------------------------------------------
std::string shownCaption(const std::string& t) {
    std::string shown;
    for (size_t i = 0; i < t.size(); ++i) {
        // A single '&' marks the shortcut letter and is dropped, while a doubled one stands for a
        // real '&': "&Save && Exit" shows as "Save & Exit". The increment inside the index skips
        // the second '&' so that it isn't read as a new marker.
        if (t[i] == '&') {
            if (i + 1 < t.size() && t[i + 1] == '&') shown += t[++i];
            continue;
        }
        shown += t[i];
    }
    return shown;
}

FixedText::FixedText(Window* owner, int id) : Control(owner, id) {
    auto* l = new QLabel();
    l->setFocusPolicy(Qt::NoFocus);
    setWidget(l);
}
QLabel* FixedText::label() const {
    return static_cast<QLabel*>(widget());
}
std::string FixedText::caption() const {
    return caption_;
}
void FixedText::setCaption(const std::string& t) {
    // The text is kept with its '&' marks so that caption() returns what was set. The label gets
    // the stripped form because a QLabel without a buddy would draw the marks.
    caption_ = t;
    label()->setText(q(shownCaption(t)));
}
void FixedText::applyStyle() {
    Control::applyStyle();
    // The kinds under the mask are alternatives, not separate flags, so the whole masked value is
    // compared instead of testing single bits.
    uint32_t kind = style() & SS_TYPEMASK;
    Qt::Alignment a = kind == SS_CENTER  ? Qt::AlignHCenter
                      : kind == SS_RIGHT ? Qt::AlignRight
                                         : Qt::AlignLeft;
    label()->setAlignment(a | Qt::AlignTop);
    label()->setWordWrap(true);
    label()->setFrameStyle(hasStyle(SS_SUNKEN) ? (QFrame::Panel | QFrame::Sunken)
                                               : QFrame::NoFrame);
}

// ---------------------------------------------------------------------------------------------
namespace {
// The frame's top line runs through the middle of the title, the title breaking it, as the
// dialog templates place their boxes: the first row inside sits a few units below the box's
// top, which a title drawn above the frame would cover.
QGroupBox* framedBox() {
    auto* g = new QGroupBox();
    g->setFocusPolicy(Qt::NoFocus);
    // The top margin leaves about half a line above the border, and the title is placed in that
    // margin. Its window-coloured background hides the piece of border behind the letters.
    g->setStyleSheet(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.55em; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; top: 0px; padding: 0px 2px; background-color: palette(window); }");
    return g;
}
}  // namespace

GroupBox::GroupBox(Window* owner, int id) : Control(owner, id) {
    setWidget(framedBox());
}
std::string GroupBox::caption() const {
    return s(static_cast<QGroupBox*>(widget())->title());
}
// The '&' marks go to Qt unchanged, since QGroupBox reads them itself, unlike the label in
// FixedText.
void GroupBox::setCaption(const std::string& t) {
    static_cast<QGroupBox*>(widget())->setTitle(q(t));
}

// ---------------------------------------------------------------------------------------------
SingleLineEdit::SingleLineEdit(Window* owner, int id) : Control(owner, id) {
    auto* e = new QLineEdit();
    setWidget(e);
    // textEdited is not emitted by setText(), so text that setTextValue() puts in is not reported
    // as a user change.
    QObject::connect(e, &QLineEdit::textEdited, e, [this] { userChanged(); });
    // With this policy Qt emits a signal instead of opening its own menu, which lets
    // createContextMenu() supply one whose Paste runs through paste().
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(e, &QWidget::customContextMenuRequested, e, [this, e](const QPoint& pos) {
        QMenu* menu = createContextMenu();
        // popup() returns at once, so nobody is left here to delete the menu; it deletes itself
        // when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->mapToGlobal(pos));
    });
}

// The common path for Ctrl+V, Shift+Insert and the context menu. beforePaste() runs only when the
// field can be written, and before the text is read, so anything it changes is not taken for the
// paste's effect. Comparing the text afterwards keeps a paste that changed nothing, such as one
// from an empty clipboard, from being reported.
void SingleLineEdit::paste() {
    QLineEdit* e = lineEdit();
    if (e->isReadOnly()) return;
    beforePaste();
    QString before = e->text();
    e->paste();
    if (e->text() != before) userChanged();
}

// Returns Qt's standard menu with its Paste action redirected; the caller owns the menu and must
// see to its deletion.
QMenu* SingleLineEdit::createContextMenu() {
    QMenu* menu = lineEdit()->createStandardContextMenu();
    // The standard menu's Paste is the action that shows the paste shortcut.
    const QString shortcut = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* a : menu->actions()) {
        // Qt writes the shortcut after a tab in the action's text, so the comparison works in
        // whatever language the menu is. Without a known shortcut no action matches, and the menu
        // stays as Qt made it.
        if (shortcut.isEmpty() || !a->text().endsWith(QLatin1Char('\t') + shortcut)) continue;
        a->setObjectName(QStringLiteral("edit-paste"));
        // Qt's own handler has to go first, otherwise one click would paste twice: once directly
        // and once through paste().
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
    // Upper-casing comes before setText(), which cuts the text at the field's maximum length.
    if (upperCase()) text = text.toUpper();
    lineEdit()->setText(text);
}

void SingleLineEdit::setFieldType(char type, int length, int decimals) {
    type_ = type;
    length_ = length;
    decimals_ = decimals;
    // Only a character field takes its length as the typing limit, and only without a template,
    // because a template's own size is the limit. For a number, length and decimals are used when
    // value() builds the result.
    if (length > 0 && type == 'C' && template_.empty()) setTextLimit(length);
}

// Splits a picture into function letters, which follow '@' up to the first blank, and a template
// after that blank. "@! 9999" gives the function "!" and the template "9999", so the field is
// upper case and holds 4 characters. "@!" alone has no template, and "9999" alone has no
// functions.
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
        // The letter D turns the field into a date field; without it type_ keeps the value it had.
        if (func.find('D') != std::string::npos) type_ = 'D';
        rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
    }
    template_ = rest;
    // Each template character stands for one position in the field, so the template's size is also
    // the longest text.
    if (!template_.empty()) setTextLimit(static_cast<int>(template_.size()));
    // Text already in the field was entered under the old picture; sending it through
    // setTextValue() converts it to upper case.
    if (pictureUpper_) setTextValue(textValue());
}

void SingleLineEdit::setTextLimit(int n) {
    // 32767 is QLineEdit's own default maximum and stands for "no limit". textLimit() turns it
    // back into 0, so the two methods agree.
    lineEdit()->setMaxLength(n > 0 ? n : 32767);
}
int SingleLineEdit::textLimit() const {
    return lineEdit()->maxLength() == 32767 ? 0 : lineEdit()->maxLength();
}
bool SingleLineEdit::upperCase() const {
    return pictureUpper_ || hasStyle(ES_UPPERCASE);
}
void SingleLineEdit::setReadOnly(bool on) {
    // The change goes through the style bit and not straight to the widget, because charEvent()
    // tests the bit and applyStyle() would overwrite a setting made only on the widget.
    setStyle(ES_READONLY, on);
}

void SingleLineEdit::applyStyle() {
    Control::applyStyle();
    QLineEdit* e = lineEdit();
    e->setEchoMode(hasStyle(ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    e->setReadOnly(hasStyle(ES_READONLY));
    // The low two bits hold the alignment as one value, so they are compared together.
    uint32_t align = style() & 3;
    e->setAlignment(align == ES_CENTER  ? Qt::AlignHCenter
                    : align == ES_RIGHT ? Qt::AlignRight
                                        : Qt::AlignLeft);
    // setText() moves the cursor to the end and clears the undo history, so it is called only when
    // the text would really change.
    if (hasStyle(ES_UPPERCASE) && e->text() != e->text().toUpper()) e->setText(e->text().toUpper());
}

// Without a selection both ends are the cursor position. Positions count QString characters, not
// bytes of the UTF-8 string that textValue() returns, where an "ä" takes two.
std::pair<int, int> SingleLineEdit::selection() const {
    QLineEdit* e = lineEdit();
    if (!e->hasSelectedText()) return {e->cursorPosition(), e->cursorPosition()};
    return {e->selectionStart(), e->selectionEnd()};
}

void SingleLineEdit::setSelection(int start, int finish) {
    QLineEdit* e = lineEdit();
    int len = static_cast<int>(e->text().size());
    // A negative or too large finish means the end of the text, so (0, -1) selects everything. A
    // start behind finish gives a negative length, which Qt takes as a selection running
    // backwards.
    if (finish < 0 || finish > len) finish = len;
    start = std::clamp(start, 0, len);
    e->setSelection(start, finish - start);
}

std::string SingleLineEdit::selectedText() const {
    return s(lineEdit()->selectedText());
}

// Reads the text according to type_. Numbers and dates are parsed anew from what is shown on each
// call, so value() gives a result even for unusable input; inputError() is the method that tells
// whether the input made sense.
core::Value SingleLineEdit::value() const {
    std::string t = textValue();
    switch (type_) {
        case 'N':
            return core::Value::number(editNumber(t), length_ > 0 ? length_ : -1, decimals_);
        case 'D':
            return core::Value(core::Date::fromText(t));
        case 'L': {
            std::string u = core::asciiUpper(t);
            // Only the first letter counts, in either case: "Ja" and "yes" give true, while "0"
            // and an empty field give false.
            return core::Value(!u.empty() &&
                               (u[0] == 'T' || u[0] == 'Y' || u[0] == 'J' || u[0] == 'S'));
        }
        default:
            return core::Value(t);
    }
}

// Returns an empty string when the input is acceptable and otherwise the message to show, with the
// trimmed text in it. Types other than 'D' and 'N' have no rules here.
std::string SingleLineEdit::inputError() const {
    const std::string t = core::allTrim(textValue());
    if (type_ == 'D') {
        // Separators left standing without digits, as in "  /  /    ", count as an empty date and
        // not as a wrong one.
        if (t.find_first_not_of(" ./-") == std::string::npos) return {};
        if (!core::Date::fromText(t).empty()) return {};
        return core::parmSubst(core::resString(1983, "Kein gültiges Datum: %1"), t);
    }
    if (type_ == 'N' && !t.empty()) {
        // The loop checks characters and not grouping. A sign is allowed only in front: "-5"
        // passes and "5-" fails. A lone "-" gets through the loop but is refused afterwards
        // because no digit was seen.
        bool digit = false;
        for (size_t i = 0; i < t.size(); ++i) {
            const char c = t[i];
            if (c >= '0' && c <= '9')
                digit = true;
            else if (!(c == '.' || c == ',' || c == ' ' || ((c == '-' || c == '+') && i == 0)))
                return core::parmSubst(core::resString(1984, "Keine gültige Zahl: %1"), t);
        }
        if (!digit) return core::parmSubst(core::resString(1984, "Keine gültige Zahl: %1"), t);
    }
    return {};
}

// Turns the value into text by its type, with nil and an empty date giving an empty field.
// Everything then goes through setTextValue(), so upper case applies to program values too, and
// the modified flag is cleared because the change did not come from the user.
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
    setModified(false);
}

// Tells whether a typed character may stand at a position, checking the field type first and the
// template second. Decimal keys of numeric fields never get this far, since charEvent() deals with
// them before it asks here.
bool SingleLineEdit::acceptsAt(int pos, char32_t ch) const {
    const bool digit = ch >= '0' && ch <= '9';
    // A number or a date holds no letters, whatever the template says at this position.
    const bool numberChar = digit || ch == ' ' || ch == '-' || ch == '+';
    const bool dateChar = digit || ch == ' ' || ch == '/' || ch == '.' || ch == '-';
    if (type_ == 'N' && !numberChar) return false;
    if (type_ == 'D' && !dateChar) return false;
    // Without a template every position is open; with one, nothing may be typed behind its end.
    // For "999", position 3 is refused.
    if (template_.empty() || pos >= static_cast<int>(template_.size())) return template_.empty();
    char t = template_[static_cast<size_t>(pos)];
    switch (t) {
        case '9':
            // A '9' takes digits only, except that a numeric field also needs room for a minus
            // sign or a blank. A '#' allows signs and blanks in any field type.
            return digit || (type_ == 'N' && (ch == '-' || ch == ' '));
        case '#':
            return digit || ch == ' ' || ch == '-' || ch == '+';
        default:
            return true;
    }
}

// A template is numeric when it has at least one digit place and otherwise only separators, signs
// and blanks: "99,999.99" qualifies, "99/99" does not because of the slash.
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
    // In a template '.' marks the decimals whatever separator the interface shows, and ',' only
    // groups digits. So "999.99" takes decimals and "9,999" does not.
    return numericTemplate() && template_.find('.') != std::string::npos;
}

double editNumber(const std::string& text) {
    // One '.' or ',' is the decimal point, whichever was typed; several of the same kind, or
    // the other kind before the last one, are thousands separators.
    const size_t last = text.find_last_of(".,");
    std::string n;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        if (c == '.' || c == ',') {
            // A separator survives only if it is the last one in the text and the first of its
            // kind. "1.234,56" becomes 1234.56, since the comma is last and unique. "1.234.567"
            // becomes 1234567, because its last point is not its first. "1.234" has a single point
            // and is read as 1.234.
            const bool single = i == last && text.find(c) == i;
            if (single) n += '.';
            continue;
        }
        n += c;
    }
    if (n.empty()) return 0;
    try {
        // stod() reads the longest number at the start and ignores what follows. It throws when
        // there is none, as for "-", or when the number is out of range; both end as 0.
        return std::stod(n);
    } catch (...) {
        return 0;
    }
}

// Returns true for the keys it has dealt with: Ctrl+V without a character, Shift+Insert for paste
// and plain Insert. Everything else returns false.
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
        // The flag flips in every overwrite mode, but charEvent() looks at it only under
        // kOverwriteOnKey.
        insertToggled_ = !insertToggled_;
        return true;
    }
    return false;
}

// Decides about one typed character. True means that it is dealt with, whether inserted here or
// refused; false means that this method did nothing with it. Paste is tested first because code 22
// would otherwise be passed over with the other control characters. Decimal keys follow, then the
// type and template check, and upper case and overwriting come last.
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
    // Typed text replaces a selection, so the character will land at the selection's start and
    // that is the template position to check.
    int pos = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
    const char32_t typed = static_cast<char32_t>(text.at(0).unicode());
    if ((typed == '.' || typed == ',') && type_ != 'D' && (type_ == 'N' || numericTemplate())) {
        // Either key is the decimal point of a number, written as the interface writes it;
        // a number takes one, and none when it has no decimals.
        QString rest = le->text();
        // Only what remains after the selection is replaced counts: with "1,5" fully selected, a
        // new decimal key is allowed although the old text has a comma.
        if (le->hasSelectedText()) rest.remove(le->selectionStart(), le->selectedText().size());
        if (!takesDecimals() || rest.contains(QLatin1Char('.')) || rest.contains(QLatin1Char(',')))
            return true;  // refused
        // In a full field the separator would not fit, so nothing is inserted and no change is
        // reported.
        if (le->maxLength() <= rest.size()) return true;
        // Whichever key was pressed, the runtime's separator is written. editNumber() reads either
        // one back.
        le->insert(QString(QLatin1Char(core::runtime().decimalSep)));
        userChanged();
        return true;
    }
    if (!acceptsAt(pos, typed)) return true;  // refused
    // A '!' in the template forces upper case at its own position only, while upperCase() holds
    // for the whole field.
    bool upper = upperCase() || (!template_.empty() && pos < static_cast<int>(template_.size()) &&
                                 template_[static_cast<size_t>(pos)] == '!');
    // Plain insertion needs no help from this method, so it returns false without touching the
    // text or reporting a change.
    if (!overwrite && !upper) return false;
    // Selecting the character at the cursor makes insert() replace it, which also works when the
    // field is full. At the end of the text there is nothing to replace, so the character is
    // appended.
    if (overwrite && !le->hasSelectedText() && pos < le->text().size()) le->setSelection(pos, 1);
    le->insert(upper ? text.toUpper() : text);
    userChanged();
    return true;
}

// ---------------------------------------------------------------------------------------------
MultiLineEdit::MultiLineEdit(Window* owner, int id) : Control(owner, id) {
    auto* e = new QPlainTextEdit();
    // Tab moves on to the next control, as in the other fields, instead of being written into the
    // text.
    e->setTabChangesFocus(true);
    setWidget(e);
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [this, e] {
        // Cuts the text back after the change by selecting from the end down to limit_ and
        // deleting that part. The deletion emits textChanged again; this nested call finds the
        // text within the limit and stops there. A line end counts as one character here, although
        // textValue() writes two.
        if (limit_ > 0 && e->toPlainText().size() > limit_) {
            QTextCursor c = e->textCursor();
            c.movePosition(QTextCursor::End);
            c.setPosition(limit_, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        // textChanged is also emitted for setPlainText(), so focus is used to tell typing from
        // text that the program sets in the background.
        if (e->hasFocus()) userChanged();
    });
}
QPlainTextEdit* MultiLineEdit::editor() const {
    return static_cast<QPlainTextEdit*>(widget());
}
std::string MultiLineEdit::textValue() const {
    // Lines end with CR LF in memo fields.
    return s(editor()->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n")));
}
void MultiLineEdit::setTextValue(const std::string& t) {
    QString text = q(t);
    // Takes back the CR LF that textValue() writes, so that text read from the control can be set
    // again unchanged.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    editor()->setPlainText(text);
}
void MultiLineEdit::setReadOnly(bool on) {
    setStyle(ES_READONLY, on);
}
void MultiLineEdit::applyStyle() {
    Control::applyStyle();
    editor()->setReadOnly(hasStyle(ES_READONLY));
    // Either horizontal scrolling style turns wrapping off; otherwise lines wrap at the edge of
    // the control.
    editor()->setLineWrapMode(hasStyle(ES_AUTOHSCROLL) || hasStyle(WS_HSCROLL)
                                  ? QPlainTextEdit::NoWrap
                                  : QPlainTextEdit::WidgetWidth);
    editor()->setVerticalScrollBarPolicy(hasStyle(WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
}
// Positions refer to the editor's text, where a line end is one character. They are not offsets
// into the string from textValue(), which has CR LF and UTF-8 bytes.
std::pair<int, int> MultiLineEdit::selection() const {
    QTextCursor c = editor()->textCursor();
    return {c.selectionStart(), c.selectionEnd()};
}
void MultiLineEdit::setSelection(int start, int finish) {
    QTextCursor c = editor()->textCursor();
    int len = static_cast<int>(editor()->toPlainText().size());
    if (finish < 0 || finish > len) finish = len;
    // The first call moves cursor and anchor together, and the second moves only the cursor, which
    // spans the selection. textCursor() returned a copy, so nothing shows until setTextCursor()
    // hands it back.
    c.setPosition(std::clamp(start, 0, len));
    c.setPosition(finish, QTextCursor::KeepAnchor);
    editor()->setTextCursor(c);
    editor()->ensureCursorVisible();
}
void MultiLineEdit::setSelectedText(const std::string& t) {
    // insertText() replaces the selection, or inserts at the cursor if there is none. It works on
    // the document directly, so this cursor copy need not be set back.
    editor()->textCursor().insertText(q(t));
}
int MultiLineEdit::lineCount() const {
    // A block is a line ended by a line break, so a long line wrapped over several rows counts
    // once. lineIndex() and lineFromChar() number the same blocks, starting at 0, and give -1 for
    // a place outside the text.
    return editor()->document()->blockCount();
}
int MultiLineEdit::lineIndex(int line) const {
    QTextBlock b = editor()->document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
}
int MultiLineEdit::lineFromChar(int index) const {
    return editor()->document()->findBlock(index).blockNumber();
}

// ---------------------------------------------------------------------------------------------
RichEdit::RichEdit(Window* owner, int id) : Control(owner, id) {
    auto* e = new QTextEdit();
    e->setReadOnly(true);
    setWidget(e);
}
std::string RichEdit::textValue() const {
    return s(static_cast<QTextEdit*>(widget())->toPlainText());
}
void RichEdit::setTextValue(const std::string& t) {
    auto* e = static_cast<QTextEdit*>(widget());
    // The text itself decides the format: an RTF header first, then anything Qt takes for HTML,
    // and plain text for the rest. textValue() returns the plain text in each case, so the markup
    // cannot be read back.
    if (t.rfind("{\\rtf", 0) == 0)
        e->setPlainText(q(rtfToPlain(t)));
    else if (Qt::mightBeRichText(q(t)))
        e->setHtml(q(t));
    else
        e->setPlainText(q(t));
}

// Extracts the readable text of an RTF string in one pass, without fonts or formatting. Braces are
// counted in depth, and skipDepth holds the level of a group whose content is left out, or -1.
// "{\rtf1 Hello\par World}" gives "Hello", a line break and "World". Line ends at the very end are
// removed, so a closing \par adds no empty line.
std::string RichEdit::rtfToPlain(const std::string& rtf) {
    std::string out;
    int depth = 0;
    int skipDepth = -1;  // inside a destination group such as the font table
    for (size_t i = 0; i < rtf.size(); ++i) {
        char c = rtf[i];
        if (c == '{') {
            ++depth;
            continue;
        }
        if (c == '}') {
            // The comparison must come before the depth is lowered. In "{\rtf1{\fonttbl{\f0
            // Arial;}}Text}" skipping starts at depth 2; the brace closing depth 3 leaves it on,
            // the one closing depth 2 ends it, and "Text" is kept.
            if (depth == skipDepth) skipDepth = -1;
            --depth;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < rtf.size() &&
                (rtf[i + 1] == '\\' || rtf[i + 1] == '{' || rtf[i + 1] == '}')) {
                if (skipDepth < 0) out += rtf[i + 1];
                ++i;
                continue;
            }
            if (i + 1 < rtf.size() && rtf[i + 1] == '\'') {  // \'hh: a CP1252 byte
                if (i + 3 < rtf.size() && skipDepth < 0) {
                    int b = std::stoi(rtf.substr(i + 2, 2), nullptr, 16);
                    QByteArray one(1, static_cast<char>(b));
                    out += QString::fromLatin1(one).toStdString();
                }
                i += 3;
                continue;
            }
            if (i + 1 < rtf.size() && rtf[i + 1] == '*') {
                skipDepth = depth;
                ++i;
                continue;
            }
            // A control word is a run of letters, then an optional number, then at most one blank
            // that belongs to the word. The number is skipped because none of the words handled
            // here needs it. A second blank would be text and is kept.
            size_t j = i + 1;
            std::string word;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                word += rtf[j++];
            while (j < rtf.size() &&
                   (std::isdigit(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-'))
                ++j;
            if (j < rtf.size() && rtf[j] == ' ') ++j;
            if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info")
                skipDepth = depth;
            if (skipDepth < 0) {
                if (word == "par" || word == "line")
                    out += "\n";
                else if (word == "tab")
                    out += "\t";
            }
            // The loop's own increment then moves on to j, the first character behind the control
            // word.
            i = j - 1;
            continue;
        }
        // Line breaks in the RTF source only wrap the file; real ones come from \par and \line.
        if (c == '\r' || c == '\n') continue;
        if (skipDepth < 0 && depth > 0) out += c;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// ---------------------------------------------------------------------------------------------
PushButton::PushButton(Window* owner, int id) : Control(owner, id) {
    auto* b = new QPushButton();
    // Qt would otherwise let a dialog's push buttons become the default one as focus reaches them.
    // Here only BS_DEFPUSHBUTTON decides, in applyStyle().
    b->setAutoDefault(false);
    setWidget(b);
    QObject::connect(b, &QPushButton::clicked, b, [this] { click(); });
}
QPushButton* PushButton::button() const {
    return static_cast<QPushButton*>(widget());
}
std::string PushButton::caption() const {
    return s(button()->text());
}
void PushButton::setCaption(const std::string& t) {
    button()->setText(q(t));
}
// Serves both the user's click and calls from code. Qt holds back clicks on a disabled button by
// itself, but a direct call has to be stopped by the check here.
void PushButton::click() {
    if (owner() && isEnabled()) owner()->buttonClick(*this);
}
void PushButton::applyStyle() {
    Control::applyStyle();
    button()->setDefault((style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}

// ---------------------------------------------------------------------------------------------
CheckBox::CheckBox(Window* owner, int id) : Control(owner, id) {
    auto* b = new QCheckBox();
    setWidget(b);
    // clicked comes from user action and not from setChecked(), so values set by the program are
    // not reported.
    QObject::connect(b, &QCheckBox::clicked, b, [this] { userChanged(); });
}
std::string CheckBox::caption() const {
    return s(static_cast<QCheckBox*>(widget())->text());
}
void CheckBox::setCaption(const std::string& t) {
    static_cast<QCheckBox*>(widget())->setText(q(t));
}
bool CheckBox::checked() const {
    return static_cast<QCheckBox*>(widget())->isChecked();
}
void CheckBox::setChecked(bool on) {
    static_cast<QCheckBox*>(widget())->setChecked(on);
}
void CheckBox::setValue(const core::Value& v) {
    setChecked(v.asLogical());
    setModified(false);
}
void CheckBox::applyStyle() {
    Control::applyStyle();
    // Reversing the layout direction puts the box to the right of its text.
    widget()->setLayoutDirection(hasStyle(BS_LEFTTEXT) ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---------------------------------------------------------------------------------------------
RadioButton::RadioButton(Window* owner, int id) : Control(owner, id) {
    auto* b = new QRadioButton();
    // Qt would otherwise make all radio buttons of one parent exclude each other. The groups are
    // formed explicitly by groupRadioButtons() or RadioButtonGroup::fillUsing().
    b->setAutoExclusive(false);
    setWidget(b);
    QObject::connect(b, &QRadioButton::clicked, b, [this] { userChanged(); });
}
QRadioButton* RadioButton::button() const {
    return static_cast<QRadioButton*>(widget());
}
std::string RadioButton::caption() const {
    return s(button()->text());
}
void RadioButton::setCaption(const std::string& t) {
    button()->setText(q(t));
}
bool RadioButton::pressed() const {
    return button()->isChecked();
}
void RadioButton::setPressed(bool on) {
    button()->setChecked(on);
}

// Forms exclusive groups from the order of the window's controls. A new group starts at the first
// radio button, after any other kind of control and at each button with WS_GROUP. The order A, B,
// a label, C, and D with WS_GROUP gives {A, B}, {C} and {D}. The window's surface owns the groups.
void groupRadioButtons(Window& w) {
    QButtonGroup* group = nullptr;
    bool previousWasRadio = false;
    for (const auto& c : w.controls()) {
        auto* r = dynamic_cast<RadioButton*>(c.get());
        if (!r) {
            previousWasRadio = false;
            continue;
        }
        if (!group || !previousWasRadio || r->hasStyle(WS_GROUP)) {
            group = new QButtonGroup(w.surface());
            group->setExclusive(true);
        }
        group->addButton(r->button());
        previousWasRadio = true;
    }
}

// ---------------------------------------------------------------------------------------------
RadioButtonGroup::RadioButtonGroup(Window* owner, int id) : Control(owner, id) {
    setWidget(framedBox());
}
RadioButtonGroup::~RadioButtonGroup() = default;
std::string RadioButtonGroup::caption() const {
    return s(static_cast<QGroupBox*>(widget())->title());
}
void RadioButtonGroup::setCaption(const std::string& t) {
    static_cast<QGroupBox*>(widget())->setTitle(q(t));
}

// Links existing radio buttons of the owner, found by name, to the values they stand for. The
// buttons have to exist before this call, since names not found are skipped and get neither
// grouping nor signal. addButton() takes a button out of an earlier group, so this grouping
// replaces one made by groupRadioButtons().
void RadioButtonGroup::fillUsing(const std::vector<std::pair<core::Symbol, core::Value>>& buttons) {
    buttons_ = buttons;
    if (!owner()) return;
    group_ = new QButtonGroup(widget());
    group_->setExclusive(true);
    for (const auto& [name, v] : buttons_) {
        if (auto* r = dynamic_cast<RadioButton*>(owner()->control(name))) {
            group_->addButton(r->button());
            // This adds to the connection the button made for itself, so a click is reported for
            // the button and for the group. With widget() as context the connection ends when the
            // group's widget goes.
            QObject::connect(r->button(), &QRadioButton::clicked, widget(),
                             [this] { userChanged(); });
        }
    }
}

// Asks the buttons by name on each call, so no state of its own can disagree with what is shown.
// With none pressed the result is an empty Value.
core::Value RadioButtonGroup::value() const {
    if (!owner()) return {};
    for (const auto& [name, v] : buttons_)
        if (auto* r = dynamic_cast<RadioButton*>(owner()->control(name)); r && r->pressed())
            return v;
    return {};
}

void RadioButtonGroup::setValue(const core::Value& v) {
    if (!owner()) return;
    for (const auto& [name, bv] : buttons_) {
        auto* r = dynamic_cast<RadioButton*>(owner()->control(name));
        if (!r) continue;
        auto eq = core::valuesExactlyEqual(bv, v);
        // The comparison may give no answer at all, so its presence is tested before its result.
        // Pressing one button releases the others through the exclusive group.
        if (eq && *eq) r->setPressed(true);
    }
    setModified(false);
}

// ---------------------------------------------------------------------------------------------
ComboBox::ComboBox(Window* owner, int id) : Control(owner, id) {
    auto* c = new QComboBox();
    setWidget(c);
    // activated is emitted for the user's choice only, not for setCurrentIndex(), so setValue()
    // causes no report. The overload is named because some Qt versions have two signals called
    // activated.
    QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c, [this] { userChanged(); });
}
QComboBox* ComboBox::combo() const {
    return static_cast<QComboBox*>(widget());
}
void ComboBox::setBackground(const Brush& b) {
    Control::setBackground(b);
    QPalette p = combo()->palette();
    p.setBrush(QPalette::Button, b.qbrush());
    combo()->setPalette(p);
}
void ComboBox::applyStyle() {
    Control::applyStyle();
    uint32_t kind = style() & 3;
    // Two of the kinds let the user type freely. value(), setValue() and setTextValue() ask the
    // widget for this state, so their handling of unlisted text depends on the style being
    // applied.
    combo()->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
}
void ComboBox::fillUsing(const std::vector<std::pair<std::string, core::Value>>& items) {
    combo()->clear();
    values_.clear();
    for (const auto& [t, v] : items) addItem(t, v);
    // Qt makes the first item added to an empty box current; this resets the box to no choice.
    combo()->setCurrentIndex(-1);
}
void ComboBox::fillUsing(const core::Value& items) {
    std::vector<std::pair<std::string, core::Value>> list;
    if (items.isArray()) {
        for (const core::Value& e : *items.asArray()) {
            // An element that is itself an array of two or more gives the shown text and the
            // value; any other element is both at once. {{"Ja", 1}, "Nein"} yields "Ja" with 1 and
            // "Nein" with itself. Items that are not an array leave the list empty.
            if (e.isArray() && e.asArray()->size() >= 2)
                list.emplace_back((*e.asArray())[0].toText(), (*e.asArray())[1]);
            else
                list.emplace_back(e.toText(), e);
        }
    }
    fillUsing(list);
}
void ComboBox::addItem(const std::string& text, const core::Value& v) {
    combo()->addItem(q(text));
    // Row i of the box belongs to values_[i], so text and value must be added as a pair and in the
    // same order.
    values_.push_back(v);
}
void ComboBox::setTemplateGeometry(const QRect& r) {
    QRect g = r;
    // A rectangle taller than the closed box needs is cut to Qt's preferred height; a lower one is
    // kept.
    g.setHeight(std::min(r.height(), combo()->sizeHint().height()));
    widget()->setGeometry(g);
}
int ComboBox::itemCount() const {
    return combo()->count();
}
core::Value ComboBox::value() const {
    int i = combo()->currentIndex();
    // In an editable box the user can type over a chosen item while the index stays on it. The
    // stored value therefore counts only while the item's text is still shown; otherwise the typed
    // text is the value.
    if (i >= 0 && i < static_cast<int>(values_.size()) &&
        combo()->itemText(i) == combo()->currentText())
        return values_[static_cast<size_t>(i)];
    if (combo()->isEditable()) return core::Value(s(combo()->currentText()));
    return {};
}
void ComboBox::setValue(const core::Value& v) {
    for (size_t i = 0; i < values_.size(); ++i) {
        auto eq = core::valuesExactlyEqual(values_[i], v);
        // Where the comparison gives no answer, two strings are compared by their content. The
        // first matching row wins if values repeat.
        if (!eq && values_[i].isString() && v.isString())
            eq = values_[i].asString() == v.asString();
        if (eq && *eq) {
            combo()->setCurrentIndex(static_cast<int>(i));
            setModified(false);
            return;
        }
    }
    // A value that is not in the list can still be shown as text in an editable box; a box without
    // typing shows no choice instead.
    if (combo()->isEditable())
        combo()->setEditText(v.isNil() ? QString() : q(v.isString() ? v.asString() : v.toText()));
    else
        combo()->setCurrentIndex(-1);
    setModified(false);
}
std::string ComboBox::textValue() const {
    return s(combo()->currentText());
}
void ComboBox::setTextValue(const std::string& t) {
    // findText() looks for the whole text with matching case. Unknown text in a box without typing
    // leaves the choice as it is.
    int i = combo()->findText(q(t));
    if (i >= 0)
        combo()->setCurrentIndex(i);
    else if (combo()->isEditable())
        combo()->setEditText(q(t));
}
int ComboBox::currentItemNo() const {
    // Item numbers start at 1, and Qt's -1 for no choice becomes 0. Setting 0 clears the choice in
    // the same way.
    return combo()->currentIndex() + 1;
}
void ComboBox::setCurrentItemNo(int n) {
    combo()->setCurrentIndex(n - 1);
}

// ---------------------------------------------------------------------------------------------
ListBox::ListBox(Window* owner, int id) : Control(owner, id) {
    auto* l = new QListWidget();
    setWidget(l);
    // Unlike the combo box's signal, this one also fires when code moves the current row, so
    // setValue() and setCurrentItemNo() reach notifySelectionChange() as well.
    QObject::connect(l, &QListWidget::currentRowChanged, l, [this] { notifySelectionChange(); });
}
void ListBox::notifySelectionChange() {
    selectionChanged();
    if (owner()) owner()->controlValueChanged(*this);
}
QListWidget* ListBox::list() const {
    return static_cast<QListWidget*>(widget());
}
void ListBox::applyStyle() {
    Control::applyStyle();
    list()->setSelectionMode(hasStyle(LBS_MULTIPLESEL)   ? QAbstractItemView::MultiSelection
                             : hasStyle(LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                         : QAbstractItemView::SingleSelection);
    list()->setSortingEnabled(hasStyle(LBS_SORT));
}
void ListBox::addItem(const std::string& text, const core::Value& v) {
    auto* item = new QListWidgetItem(q(text));
    // Each row carries the index of its value, because with LBS_SORT the rows do not stay in the
    // order they were added. After adding "B" and then "A", row 0 is "A" and carries index 1.
    // Always go through this index and never use the row number on values_.
    item->setData(Qt::UserRole, static_cast<int>(values_.size()));
    values_.push_back(v.isNil() ? core::Value(text) : v);
    list()->addItem(item);
}
void ListBox::deleteAll() {
    // The rows go first; emptying values_ earlier would leave rows whose stored index points past
    // its end while Qt is still sending signals.
    list()->clear();
    values_.clear();
}
int ListBox::itemCount() const {
    return list()->count();
}
std::string ListBox::item(int n) const {
    QListWidgetItem* i = list()->item(n - 1);
    return i ? s(i->text()) : std::string();
}
// start counts from 0 and the result from 1, so passing the last result as start continues behind
// that hit: a match in the third row returns 3, and start 3 begins at the fourth. 0 means not
// found. Case is ignored, and without whole a matching beginning is enough.
int ListBox::findItem(const std::string& text, bool whole, int start) const {
    QString t = q(text);
    for (int i = std::max(0, start); i < list()->count(); ++i) {
        QString it = list()->item(i)->text();
        if (whole ? it.compare(t, Qt::CaseInsensitive) == 0 : it.startsWith(t, Qt::CaseInsensitive))
            return i + 1;
    }
    return 0;
}
int ListBox::currentItemNo() const {
    return list()->currentRow() + 1;
}
void ListBox::setCurrentItemNo(int n) {
    list()->setCurrentRow(n - 1);
}
core::Value ListBox::value() const {
    QListWidgetItem* i = list()->currentItem();
    if (!i) return {};
    return values_[static_cast<size_t>(i->data(Qt::UserRole).toInt())];
}
void ListBox::setValue(const core::Value& v) {
    for (int r = 0; r < list()->count(); ++r) {
        auto eq = core::valuesExactlyEqual(
            values_[static_cast<size_t>(list()->item(r)->data(Qt::UserRole).toInt())], v);
        if (eq && *eq) {
            list()->setCurrentRow(r);
            return;
        }
    }
}
std::string ListBox::textValue() const {
    QListWidgetItem* i = list()->currentItem();
    return i ? s(i->text()) : std::string();
}

// ---------------------------------------------------------------------------------------------
namespace {
// The runtime date format ("DD/MM/YYYY") in Qt's letters ("dd/MM/yyyy").
QString runtimeDateFormat() {
    QString out;
    // Case matters to Qt: "MM" is the month but "mm" the minutes, so each letter is mapped
    // whichever way it is written. Separators pass through unchanged.
    for (char c : core::runtime().dateFormat) {
        if (c == 'D' || c == 'd')
            out += 'd';
        else if (c == 'M' || c == 'm')
            out += 'M';
        else if (c == 'Y' || c == 'y')
            out += 'y';
        else
            out += QChar(c);
    }
    return out;
}
}  // namespace

DateTimePicker::DateTimePicker(Window* owner, int id) : Control(owner, id) {
    auto* e = new QDateTimeEdit();
    e->setCalendarPopup(true);
    // Dates show as the program writes them everywhere else; the pop-up speaks German.
    e->setDisplayFormat(runtimeDateFormat());
    e->setLocale(QLocale(QLocale::German, QLocale::Germany));
    e->setMinimumDate(QDate(1900, 1, 1));
    e->setMaximumDate(QDate(2099, 12, 31));
    setWidget(e);
    // dateTimeChanged is also emitted when code sets a date or time. setValue() therefore clears
    // the modified flag after changing the editor, not before.
    QObject::connect(e, &QDateTimeEdit::dateTimeChanged, e, [this] { userChanged(); });
}
QDateTimeEdit* DateTimePicker::editor() const {
    return static_cast<QDateTimeEdit*>(widget());
}
core::Value DateTimePicker::value() const {
    if (timeMode_) return core::Value(textValue());
    return core::Value(dateFromQt(editor()->date()));
}
void DateTimePicker::setValue(const core::Value& v) {
    if (timeMode_) {
        // The text is read with the current display format, so "07:30" fits the "HH:mm" of time
        // mode. Anything unreadable, and any value that is not a string, becomes 00:00.
        QTime t = QTime::fromString(q(v.isString() ? v.asString() : std::string()),
                                    editor()->displayFormat());
        editor()->setTime(t.isValid() ? t : QTime(0, 0));
        setModified(false);
        return;
    }
    // The editor cannot show an empty date, so today stands in for an empty or missing one.
    core::Date d = v.isDate() ? v.asDate() : core::Date::today();
    editor()->setDate(dateToQt(d.empty() ? core::Date::today() : d));
    setModified(false);
}
std::string DateTimePicker::textValue() const {
    return s(editor()->text());
}
void DateTimePicker::setFormat(const std::string& f) {
    // The format is in Qt's letters and is not converted. setTimeMode() sets a format of its own,
    // so a special one has to be set after it.
    editor()->setDisplayFormat(q(f));
}
void DateTimePicker::setTimeMode(bool on) {
    timeMode_ = on;
    editor()->setCalendarPopup(!on);
    editor()->setDisplayFormat(on ? QStringLiteral("HH:mm") : runtimeDateFormat());
}

// ---------------------------------------------------------------------------------------------
MonthCalendar::MonthCalendar(Window* owner, int id) : Control(owner, id) {
    auto* c = new QCalendarWidget();
    c->setLocale(QLocale(QLocale::German, QLocale::Germany));
    // One-letter day names fit the narrow calendars of the forms.
    c->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    c->setMinimumDate(QDate(1900, 1, 1));
    c->setMaximumDate(QDate(2099, 12, 31));
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setWidget(c);
    // clicked comes only from the user, so setSelectedDate() in setValue() is not reported.
    QObject::connect(c, &QCalendarWidget::clicked, c, [this] { userChanged(); });
}
core::Value MonthCalendar::value() const {
    return core::Value(dateFromQt(static_cast<QCalendarWidget*>(widget())->selectedDate()));
}
void MonthCalendar::setValue(const core::Value& v) {
    // An empty date or a value of another type leaves the selected day as it is, since the
    // calendar has no empty state to show.
    if (v.isDate() && !v.asDate().empty())
        static_cast<QCalendarWidget*>(widget())->setSelectedDate(dateToQt(v.asDate()));
    setModified(false);
}
std::string MonthCalendar::textValue() const {
    return value().asDate().toText();
}

// ---------------------------------------------------------------------------------------------
BitmapControl::BitmapControl(Window* owner, int id) : Control(owner, id) {
    auto* l = new QLabel();
    l->setScaledContents(true);
    l->setFocusPolicy(Qt::NoFocus);
    setWidget(l);
}
bool BitmapControl::setBitmapFile(const std::string& path) {
    QPixmap p;
    // The file is loaded into a local pixmap first, so a failed load keeps the picture already
    // shown.
    if (!p.load(q(path))) return false;
    static_cast<QLabel*>(widget())->setPixmap(p);
    return true;
}

// ---------------------------------------------------------------------------------------------
Spinner::Spinner(Window* owner, int id) : Control(owner, id) {
    auto* w = new QWidget();
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The up button comes first so that the layout places it on top; each button's lambda keeps
    // its own step.
    for (int step : {1, -1}) {
        auto* b = new QToolButton(w);
        b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        // Holding a button down repeats clicked, so spin() runs again and again until the button
        // is released.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, b, [this, step] { spin(step); });
    }
    setWidget(w);
}
void Spinner::setRange(int min, int max) {
    min_ = min;
    // std::clamp() in setPosition() requires min_ not to exceed max_, so a smaller max is raised:
    // (5, 2) becomes 5 to 5. The position is then pulled into the new range.
    max_ = std::max(min, max);
    setPosition(pos_);
}
void Spinner::setPosition(int p) {
    pos_ = std::clamp(p, min_, max_);
}
void Spinner::spin(int step) {
    const int before = pos_;
    setPosition(pos_ + step);
    // At the end of the range the position stays put and the owner hears nothing: with 0 to 10, a
    // step up from 10 sends no message. Positions set by code are not announced either.
    if (pos_ == before) return;
    // The owner is asked first whether it knows the message. shared_from_this() requires the
    // spinner to be held by a shared pointer already.
    if (owner() && owner()->respondsTo("VERTICALSPIN"))
        owner()->send("VERTICALSPIN", {core::Value(shared_from_this())});
}

ScrollBar::ScrollBar(Window* owner, int id) : Control(owner, id) {
    auto* b = new QScrollBar(Qt::Horizontal);
    setWidget(b);
    // The signal comes once, when the user lets go of the handle, so the positions passed during a
    // drag are not reported.
    QObject::connect(b, &QScrollBar::sliderReleased, b, [this] { userChanged(); });
}
void ScrollBar::applyStyle() {
    Control::applyStyle();
    static_cast<QScrollBar*>(widget())->setOrientation(hasStyle(SBS_VERT) ? Qt::Vertical
                                                                          : Qt::Horizontal);
}
void ScrollBar::setRange(int min, int max) {
    static_cast<QScrollBar*>(widget())->setRange(min, max);
}
int ScrollBar::position() const {
    return static_cast<QScrollBar*>(widget())->value();
}
void ScrollBar::setPosition(int p) {
    // Qt limits the value to the range, so set the range before the position.
    static_cast<QScrollBar*>(widget())->setValue(p);
}

ProgressBar::ProgressBar(Window* owner, int id) : Control(owner, id) {
    auto* b = new QProgressBar();
    b->setFocusPolicy(Qt::NoFocus);
    b->setRange(0, 100);
    b->setValue(0);
    setWidget(b);
}
void ProgressBar::setRange(int min, int max) {
    // Qt shows a running busy bar when both ends are 0.
    static_cast<QProgressBar*>(widget())->setRange(min, max);
}
int ProgressBar::position() const {
    return static_cast<QProgressBar*>(widget())->value();
}
void ProgressBar::setPosition(int p) {
    // Unlike the scroll bar, QProgressBar ignores a value outside its range instead of limiting
    // it, so the range must be set first.
    static_cast<QProgressBar*>(widget())->setValue(p);
}

// ---------------------------------------------------------------------------------------------
EmbeddingContainer::EmbeddingContainer(Window* owner, int id) : Control(owner, id) {
    auto* w = new QWidget();
    w->setFocusPolicy(Qt::NoFocus);
    setWidget(w);
}

EmbeddingContainer::~EmbeddingContainer() = default;

// Builds a web view with the installed maker and places it in this control's widget. It returns
// false if no maker is installed, the maker gives nothing or embedding fails.
bool EmbeddingContainer::createEmbedding(const std::string& programmaticId) {
    const WebViewMaker& maker = webViewMaker();
    if (!maker || !widget()) return false;
    std::unique_ptr<WebView> view = maker(programmaticId);
    if (!view || !view->embed(*widget())) return false;
    // The member is replaced only after embedding has succeeded. On failure the new view is
    // destroyed with the local pointer and an earlier one stays.
    view_ = std::move(view);
    return true;
}

namespace {
WebViewMaker& installedWebViewMaker() {
    // A static inside the function is created on first use, so a maker can be installed even while
    // other static objects are still being set up.
    static WebViewMaker maker;
    return maker;
}
}  // namespace

WebViewMaker setWebViewMaker(WebViewMaker maker) {
    // Returns the maker that was installed before, so a caller can put it back later.
    return std::exchange(installedWebViewMaker(), std::move(maker));
}

const WebViewMaker& webViewMaker() {
    // This refers to the one installed maker, not to a copy, so a reference that is kept sees
    // later changes by setWebViewMaker().
    return installedWebViewMaker();
}

}  // namespace kb::gui
