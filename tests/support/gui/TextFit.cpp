/*
 * Judges whether texts fit by font metrics and the style's pixel sizes, not by looking at drawn
 * pixels. clippedTexts walks the widget tree, picks a kind, a text and a box for the widgets it
 * knows, and asks textFits; showsItsTextsWhole turns the resulting list into an assertion result.
 * A QApplication must exist, because its style is read. ShippedItalianTexts is separate: it
 * switches the string table for a scope, so that a window can be measured with longer or shorter
 * words.
 */
#include "support/gui/TextFit.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "platform/os/StringModules.h"

namespace kb::test {

QString shownText(const std::string& text) {
    return QString::fromStdString(gui::shownCaption(text));
}

namespace {

// The rectangle is 1048576 pixels each way, so it limits nothing. Without the word wrap flag only
// line breaks in the text split it, and the widest line counts.
int lineWidth(const QFontMetrics& fm, const QString& text) {
    return fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, text)
        .width();
}

}  // namespace

bool textFits(TextKind kind, const QFont& font, const QString& text, int w, int h) {
    // A blank text fits any box, even one of size zero.
    if (text.trimmed().isEmpty()) return true;
    QFontMetrics fm(font);
    QStyle* style = QApplication::style();
    switch (kind) {
        case TextKind::Label: {
            // The width is fixed at w and the height left open, so the height tells how many lines
            // wrapping needs. A word wider than w is not broken; it makes the rectangle wider than
            // w and the text fails below.
            QRect r = fm.boundingRect(QRect(0, 0, w, 1 << 20),
                                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            // Lines follow each other at the rounded-up line height; the last one needs only
            // the font's height (its glyphs, without the rounding below them).
            const int perLine = std::max(1, fm.boundingRect(QStringLiteral("X")).height());
            // Rounds to the nearest whole line. With a height of 33 and 16 a line, (33 + 8) / 16
            // gives 2 lines; a font height of 15 then needs 16 + 15 = 31 pixels.
            const int lines = std::max(1, (r.height() + perLine / 2) / perLine);
            const int needed = (lines - 1) * perLine + fm.height();
            return r.width() <= w && needed <= h;
        }
        // From here on only the width decides; the height of the box is not looked at.
        case TextKind::Line:
            return lineWidth(fm, text) <= w;
        case TextKind::Button:
            // The text centred inside the button's frame.
            return lineWidth(fm, text) + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth) <= w;
        case TextKind::Check:
            // The indicator and the gap after it take their share of the width before the text
            // starts.
            return style->pixelMetric(QStyle::PM_IndicatorWidth) +
                       style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + lineWidth(fm, text) <=
                   w;
        case TextKind::Group:
            // The title sits 6 pixels in, with 2 pixels of padding either side.
            return 6 + 2 + lineWidth(fm, text) + 2 <= w;
    }
    return true;
}

std::vector<std::string> clippedTexts(const QWidget* root) {
    std::vector<std::string> found;
    // findChildren gives the descendants only, so root is put in by hand.
    QList<const QWidget*> widgets{root};
    for (const QWidget* w : root->findChildren<QWidget*>()) widgets.push_back(w);
    for (const QWidget* w : widgets) {
        // Asks whether the widget would show if root did, so the window itself need not be on
        // screen.
        if (w != root && !w->isVisibleTo(root)) continue;
        TextKind kind;
        QString text;
        QRect box = w->contentsRect();
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            if (l->text().isEmpty() || !l->pixmap().isNull()) continue;
            text = l->text();  // a label shows its text as it stands
            // Markup is skipped, because measuring its source would count the tags as text.
            if (l->textFormat() == Qt::RichText || Qt::mightBeRichText(text)) continue;
            // A label without word wrap is cut only at its width.
            kind = l->wordWrap() ? TextKind::Label : TextKind::Line;
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            text = g->title();
            kind = TextKind::Group;
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            text = static_cast<const QAbstractButton*>(w)->text();
            kind = TextKind::Check;
        } else if (const auto* b = qobject_cast<const QPushButton*>(w)) {
            // The button measure has no room for an icon, so buttons with one are left out.
            if (!b->icon().isNull()) continue;
            text = b->text();
            kind = TextKind::Button;
            // textFits takes the frame off a button's width itself; contentsRect could take it off
            // twice.
            box = b->rect();
        } else {
            continue;
        }
        // Only the kinds that treat "&" as a mark are converted; a label's text was taken
        // unchanged.
        if (kind != TextKind::Label && kind != TextKind::Line) text = shownText(text.toStdString());
        if (textFits(kind, w->font(), text, box.width(), box.height())) continue;
        found.push_back(std::string(w->metaObject()->className()) + " \"" + text.toStdString() +
                        "\" in " + std::to_string(box.width()) + " x " +
                        std::to_string(box.height()));
    }
    return found;
}

::testing::AssertionResult showsItsTextsWhole(const QWidget* root) {
    const std::vector<std::string> clipped = clippedTexts(root);
    if (clipped.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "texts that do not show whole:";
    for (const std::string& c : clipped) failure << "\n  " << c;
    return failure;
}

ShippedItalianTexts::ShippedItalianTexts() {
    const std::string table = std::string(KB_TEST_BIN_DIR) + "/../bin/KerbatoI.txt";
    // The library slot is tried only when the program slot loaded; loaded() is true only when both
    // did.
    loaded_ = os::loadProgramModule(table) && os::loadLibraryModule(table);
}

ShippedItalianTexts::~ShippedItalianTexts() {
    // Both slots are set whether or not the loading worked.
    core::stringTable().setProgramModule(core::germanModule());
    core::stringTable().setLibraryModule(core::germanModule());
}

}  // namespace kb::test
