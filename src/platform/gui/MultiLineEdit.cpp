/*
 * Wraps a QPlainTextEdit as a multi-line text control. Text crosses its border with CR LF line
 * ends, while the editor holds a single LF. Character positions count the editor's form: in "ab",
 * CR LF, "cd" the second line starts at 3, not 4, so they are no offsets into textValue().
 */
#include "platform/gui/MultiLineEdit.h"

#include <algorithm>

#include <QPlainTextEdit>
#include <QTextBlock>

#include "platform/gui/QtText.h"
#include "platform/gui/StorableInput.h"

namespace kb::gui {

KB_DEFINE_CLASS(MultiLineEdit, Control)

using qtext::q;
using qtext::s;

MultiLineEdit::MultiLineEdit(Window* owner, int id) : Control(owner, id) {
    auto* e = new QPlainTextEdit();
    e->setTabChangesFocus(true);
    setWidget(e);
    keepStorable(e);
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [this, e] {
        // Text over the limit is cut at its end, wherever the typing took place: limit 5 turns
        // "abcdefg" into "abcde". The removal raises textChanged again, and that nested call finds
        // the text within the limit.
        if (limit_ > 0 && e->toPlainText().size() > limit_) {
            QTextCursor c = e->textCursor();
            c.movePosition(QTextCursor::End);
            c.setPosition(limit_, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        // A change counts as the user's only while the editor has the focus.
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
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    editor()->setPlainText(text);
}
// Sets the style bit; applyStyle() is what carries it to the editor.
void MultiLineEdit::setReadOnly(bool on) {
    setStyle(ES_READONLY, on);
}
void MultiLineEdit::applyStyle() {
    Control::applyStyle();
    editor()->setReadOnly(hasStyle(ES_READONLY));
    editor()->setLineWrapMode(hasStyle(ES_AUTOHSCROLL) || hasStyle(WS_HSCROLL)
                                  ? QPlainTextEdit::NoWrap
                                  : QPlainTextEdit::WidgetWidth);
    editor()->setVerticalScrollBarPolicy(hasStyle(WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
}
std::pair<int, int> MultiLineEdit::selection() const {
    QTextCursor c = editor()->textCursor();
    return {c.selectionStart(), c.selectionEnd()};
}
// A negative or too large finish means the end of the text, so (0, -1) selects everything.
// textCursor() returns a copy, so the change shows only after setTextCursor().
void MultiLineEdit::setSelection(int start, int finish) {
    QTextCursor c = editor()->textCursor();
    int len = static_cast<int>(editor()->toPlainText().size());
    if (finish < 0 || finish > len) finish = len;
    c.setPosition(std::clamp(start, 0, len));
    c.setPosition(finish, QTextCursor::KeepAnchor);
    editor()->setTextCursor(c);
    editor()->ensureCursorVisible();
}
// Replaces the selection, or inserts at the caret when nothing is selected.
void MultiLineEdit::setSelectedText(const std::string& t) {
    editor()->textCursor().insertText(q(t));
}
// Counts lines ended by line breaks, not wrapped rows; an empty text has one line.
int MultiLineEdit::lineCount() const {
    return editor()->document()->blockCount();
}
int MultiLineEdit::lineIndex(int line) const {
    QTextBlock b = editor()->document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
}
int MultiLineEdit::lineFromChar(int index) const {
    return editor()->document()->findBlock(index).blockNumber();
}

}  // namespace kb::gui
