/*
 * Shows text in a read-only QTextEdit and chooses how to load it from the content: RTF is reduced
 * to plain text by rtfToPlain(), markup that Qt recognises goes in as HTML, and the rest goes in
 * as it stands. Reading gives plain text in each case, so formatting is not returned.
 */
#include "platform/gui/RichEdit.h"

#include <cctype>
#include <string>

#include <QTextEdit>

#include "platform/gui/QtText.h"

namespace kb::gui {

KB_DEFINE_CLASS(RichEdit, Control)

using qtext::q;
using qtext::s;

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
    // RTF is looked for first and at the very start of the text; with a blank before the brace it
    // is not taken for RTF.
    if (t.rfind("{\\rtf", 0) == 0)
        e->setPlainText(q(rtfToPlain(t)));
    else if (Qt::mightBeRichText(q(t)))
        e->setHtml(q(t));
    else
        e->setPlainText(q(t));
}

// Works in one pass: depth counts the open groups, and skipDepth is the depth of the group being
// dropped, or -1 while text is kept. {\rtf1 a\par b} gives a, a line break and b.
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
            // Compared before depth is lowered, because skipDepth was noted inside the group.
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
            size_t j = i + 1;
            std::string word;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                word += rtf[j++];
            while (j < rtf.size() &&
                   (std::isdigit(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-'))
                ++j;
            // One blank ends a control word and belongs to it; a second blank is text.
            if (j < rtf.size() && rtf[j] == ' ') ++j;
            if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info")
                skipDepth = depth;
            if (skipDepth < 0) {
                if (word == "par" || word == "line")
                    out += "\n";
                else if (word == "tab")
                    out += "\t";
            }
            i = j - 1;
            continue;
        }
        // Line breaks of the source are layout; \par and \line make the real ones.
        if (c == '\r' || c == '\n') continue;
        if (skipDepth < 0 && depth > 0) out += c;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace kb::gui
