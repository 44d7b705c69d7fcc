#include "platform/gui/StorableInput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

#include "platform/core/CodePage.h"
#include "platform/core/Services.h"

namespace kb::gui {

namespace {

constexpr int kFullFieldBeep = -1;

// The storable form of text; refused tells whether a character was left out.
QString storable(const QString& text, bool& refused) {
    bool left = false;
    QString out = QString::fromStdString(core::toStorableText(text.toStdString(), &left));
    refused = refused || left;
    return out;
}

bool allStorable(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80 && c != QChar::ParagraphSeparator &&
            core::unicodeToCp1252(c.unicode()) < 0)
            return false;
    return true;
}

// Rewrites the line edit's text whenever it changes, the caret kept after the same characters.
class StorableValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        if (allStorable(input)) return Acceptable;
        bool refused = false;
        const QString before = storable(input.left(pos), refused);
        input = before + storable(input.mid(pos), refused);
        pos = static_cast<int>(before.size());
        if (refused) core::services().beep(kFullFieldBeep);
        return Acceptable;
    }
};

}  // namespace

void keepStorable(QLineEdit* edit) {
    if (!edit || edit->validator()) return;
    edit->setValidator(new StorableValidator(edit));
}

void keepStorable(QComboBox* combo) {
    if (combo && combo->isEditable()) keepStorable(combo->lineEdit());
}

void keepStorable(QPlainTextEdit* edit) {
    if (!edit) return;
    // The document tells where it changed; the new characters are rewritten once the change is
    // complete, joined to the user's edit so that one undo takes both back.
    struct Span {
        int from = -1;
        int added = 0;
    };
    auto span = std::make_shared<Span>();
    QTextDocument* doc = edit->document();
    QObject::connect(doc, &QTextDocument::contentsChange, edit, [span](int from, int, int added) {
        if (added > 0) *span = {from, added};
    });
    QObject::connect(doc, &QTextDocument::contentsChanged, edit, [span, edit] {
        const Span s = *span;
        *span = {};
        if (s.from < 0) return;
        QTextCursor c(edit->document());
        const int end = std::min(s.from + s.added, edit->document()->characterCount() - 1);
        if (s.from >= end) return;
        c.setPosition(s.from);
        c.setPosition(end, QTextCursor::KeepAnchor);
        // The document writes line ends as paragraph separators; storable() keeps them.
        const QString added = c.selectedText();
        if (allStorable(added)) return;
        bool refused = false;
        QString text = added;
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text = storable(text, refused);
        c.joinPreviousEditBlock();
        c.insertText(text);
        c.endEditBlock();
        if (refused) core::services().beep(kFullFieldBeep);
    });
}

void keepStorable(QWidget* editor) {
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        keepStorable(e);
    else if (auto* cb = qobject_cast<QComboBox*>(editor))
        keepStorable(cb);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(editor))
        keepStorable(m);
}

}  // namespace kb::gui
