#include "support/PageTextCheck.h"

#include <QLineF>

#include <algorithm>

namespace kb::test {

using print::VpeLineEnd;

namespace {

constexpr double kTolerance = 0.5;  // 0.05 mm: rounding of the boxes' integer edges

QString lastWord(const QString& line) {
    const qsizetype blank = line.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? line : line.mid(blank + 1);
}
QString firstWord(const QString& line) {
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? line : line.left(blank);
}

bool isAddress(const QString& word) {
    return word.contains(QLatin1Char('@')) || word.startsWith(QLatin1String("www."));
}
bool hasDigit(const QString& word) {
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

std::string quoted(const print::VpeTextOp& op) {
    QStringList lines;
    for (const auto& l : op.lines) lines << l.text;
    return "\"" + lines.join(QLatin1Char('|')).toStdString() + "\"";
}

// Whether the text's line i is drawn: a fixed bottom shows whole lines only, the first always.
bool drawn(const print::VpeTextOp& op, size_t i, double height) {
    return !op.clip || i == 0 || op.lineHeight * double(i + 1) <= height + 0.5;
}

// The page areas a text surely inks: on each drawn line the strip from a lower-case letter's
// top to the baseline, as far as the line's letters reach, and between two lines the strip
// joining them, as wide as both. A rule through one of them runs through the text.
struct InkedArea {
    QRectF rect;
    bool line;  // a line's own strip, not one joining two lines
};
std::vector<InkedArea> inkedAreas(const print::VpeTextOp& op, const print::TextMetrics& metrics,
                                  int rot) {
    if (rot % 900 != 0) return {};  // slanting texts are not laid into cells
    const bool sideways = rot == 900 || rot == 2700;
    const QRectF& b = op.box;
    const double width = sideways ? b.height() : b.width();
    const double height = sideways ? b.width() : b.height();
    // From the text's own direction (x along its lines, y down its lines) to the page.
    const auto toPage = [&](const QRectF& r) {
        switch (rot) {
            case 900:
                return QRectF(QPointF(b.left() + r.top(), b.bottom() - r.right()),
                              QPointF(b.left() + r.bottom(), b.bottom() - r.left()));
            case 2700:
                return QRectF(QPointF(b.right() - r.bottom(), b.top() + r.left()),
                              QPointF(b.right() - r.top(), b.top() + r.right()));
            case 1800:
                return QRectF(QPointF(b.right() - r.right(), b.bottom() - r.bottom()),
                              QPointF(b.right() - r.left(), b.bottom() - r.top()));
            default:
                return r.translated(b.topLeft());
        }
    };
    std::vector<QRectF> own;  // one strip per drawn line with letters
    for (size_t i = 0; i < op.lines.size() && drawn(op, i, height); ++i) {
        const QString& text = op.lines[i].text;
        qsizetype from = 0, to = text.size();
        while (from < to && text[from].isSpace()) ++from;
        while (to > from && text[to - 1].isSpace()) --to;
        if (from == to) {
            own.emplace_back();
            continue;
        }
        double x = 0;
        if (op.style.align == print::HAlign::Right)
            x = width - op.lines[i].width;
        else if (op.style.align == print::HAlign::Center)
            x = (width - op.lines[i].width) / 2;
        const double left = x + (from ? metrics.width(op.style, text.left(from)) : 0);
        const double right = x + metrics.width(op.style, text.left(to));
        const double top = op.lineHeight * double(i);
        own.emplace_back(QPointF(left, top + op.ascent * 0.45), QPointF(right, top + op.ascent));
    }
    std::vector<InkedArea> areas;
    for (size_t i = 0; i < own.size(); ++i) {
        if (own[i].isNull()) continue;
        areas.push_back({toPage(own[i]), true});
        if (i + 1 < own.size() && !own[i + 1].isNull())
            areas.push_back(
                {toPage(QRectF(
                     QPointF(std::min(own[i].left(), own[i + 1].left()), own[i].bottom()),
                     QPointF(std::max(own[i].right(), own[i + 1].right()), own[i + 1].top()))),
                 false});
    }
    return areas;
}

// The straight rules a page draws: its lines and the frames of its boxes.
std::vector<QLineF> rulesOf(const print::VpePage& page) {
    std::vector<QLineF> rules;
    for (const print::VpeOp& any : page.ops) {
        if (const auto* l = std::get_if<print::VpeLineOp>(&any)) {
            rules.emplace_back(l->x1, l->y1, l->x2, l->y2);
        } else if (const auto* bx = std::get_if<print::VpeBoxOp>(&any); bx && bx->penWidth > 0) {
            const QRectF& r = bx->rect;
            rules.emplace_back(r.topLeft(), r.topRight());
            rules.emplace_back(r.bottomLeft(), r.bottomRight());
            rules.emplace_back(r.topLeft(), r.bottomLeft());
            rules.emplace_back(r.topRight(), r.bottomRight());
        }
    }
    return rules;
}

// Whether a level or upright rule passes through the inside of an area; a rule along its edge
// or ending at it does not. A slanting rule is never taken for a cell's edge.
bool crosses(const QLineF& rule, const QRectF& area) {
    const double x1 = std::min(rule.x1(), rule.x2()), x2 = std::max(rule.x1(), rule.x2());
    const double y1 = std::min(rule.y1(), rule.y2()), y2 = std::max(rule.y1(), rule.y2());
    if (y2 - y1 < 0.01)
        return y1 > area.top() && y1 < area.bottom() && x2 > area.left() + kTolerance &&
               x1 < area.right() - kTolerance;
    if (x2 - x1 < 0.01)
        return x1 > area.left() + kTolerance && x1 < area.right() - kTolerance &&
               y2 > area.top() + kTolerance && y1 < area.bottom() - kTolerance;
    return false;
}

}  // namespace

std::vector<std::string> pageTextFaults(const print::VpePage& page,
                                        const print::TextMetrics& metrics) {
    std::vector<std::string> faults;
    const std::vector<QLineF> rules = rulesOf(page);
    std::vector<std::pair<const print::VpeTextOp*, QRectF>> inkedLines;  // of the texts so far
    for (const print::VpeOp& any : page.ops) {
        const auto* op = std::get_if<print::VpeTextOp>(&any);
        if (!op) continue;
        const int rot = ((op->style.rotation % 3600) + 3600) % 3600;
        const bool sideways = rot == 900 || rot == 2700;
        // The box in the text's own direction: lines run along its width.
        const double width = sideways ? op->box.height() : op->box.width();
        const double height = sideways ? op->box.width() : op->box.height();
        auto fault = [&](const std::string& what) { faults.push_back(quoted(*op) + " " + what); };
        // Blanks show nothing: a text of blanks only, or a line's trailing blanks, never fail.
        bool blank = true;
        for (const auto& l : op->lines) blank = blank && l.text.trimmed().isEmpty();
        if (blank) continue;

        for (size_t i = 0; i < op->lines.size(); ++i) {
            const print::VpeTextLine& line = op->lines[i];
            qsizetype shown = line.text.size();
            while (shown > 0 && line.text[shown - 1].isSpace()) --shown;
            const double inked = shown == line.text.size()
                                     ? line.width
                                     : metrics.width(op->style, line.text.left(shown));
            if (inked > width + kTolerance)
                fault("is wider than its box (" + std::to_string(int(inked)) + " for " +
                      std::to_string(int(width)) + ")");
            if (i + 1 >= op->lines.size()) continue;
            QString before = lastWord(line.text);
            const QString after = firstWord(op->lines[i + 1].text);
            if (line.end == VpeLineEnd::Split || line.end == VpeLineEnd::Hyphen) {
                // A split word's hyphen is the break's mark, not a letter of the word.
                const bool marked = before.endsWith(QLatin1Char('-'));
                if (line.end == VpeLineEnd::Split && marked) before.chop(1);
                const QString word = before + after;
                const std::string w = "\"" + word.toStdString() + "\"";
                const bool split = line.end == VpeLineEnd::Split;
                const std::string why = [&]() -> std::string {
                    if (metrics.width(op->style, word) <= width + kTolerance)
                        return "breaks " + w + " though its box holds it whole";
                    if (isAddress(word))
                        return before.endsWith(QLatin1Char('@')) ||
                                       before.endsWith(QLatin1Char('.')) ||
                                       after.startsWith(QLatin1Char('-'))
                                   ? ""
                                   : "breaks the address " + w +
                                         " elsewhere than after @ or . or before a hyphen";
                    if (split && hasDigit(word)) return "breaks the number " + w;
                    if (split && !marked) return "breaks " + w + " without a hyphen";
                    return "";
                }();
                if (!why.empty()) fault(why);
            } else if (line.end == VpeLineEnd::Blank && print::keptTogether(before, after) &&
                       metrics.width(op->style, before + ' ' + after) <= width + kTolerance) {
                fault("parts \"" + before.toStdString() + " " + after.toStdString() +
                      "\" though its box holds both");
            }
        }
        const double textHeight = op->lineHeight * double(op->lines.size());
        if (op->clip && !op->lines.empty() && textHeight > height + kTolerance)
            fault("is cut at its box's bottom (" + std::to_string(int(textHeight)) + " for " +
                  std::to_string(int(height)) + ")");
        // A text with a free bottom is as high as its lines, so only a rule through it shows
        // that it ran over the edge of the cell it was meant for.
        const std::vector<InkedArea> areas = inkedAreas(*op, metrics, rot);
        [&] {
            for (const InkedArea& area : areas)
                for (const QLineF& r : rules)
                    if (crosses(r, area.rect)) {
                        fault("runs over the rule from (" + std::to_string(int(r.x1())) + ", " +
                              std::to_string(int(r.y1())) + ") to (" + std::to_string(int(r.x2())) +
                              ", " + std::to_string(int(r.y2())) + ")");
                        return;
                    }
        }();
        // Two texts whose letters meet print over each other.
        [&] {
            for (const InkedArea& area : areas) {
                if (!area.line) continue;
                for (const auto& [other, rect] : inkedLines) {
                    const QRectF both = rect.intersected(area.rect);
                    if (both.width() > kTolerance && both.height() > kTolerance) {
                        fault("prints over " + quoted(*other));
                        return;
                    }
                }
            }
        }();
        // A picture over or under its letters hides them.
        [&] {
            for (const InkedArea& area : areas) {
                if (!area.line) continue;
                for (const print::VpeOp& other : page.ops)
                    if (const auto* pic = std::get_if<print::VpePictureOp>(&other)) {
                        const QRectF both = pic->rect.intersected(area.rect);
                        if (both.width() > kTolerance && both.height() > kTolerance) {
                            fault("lies under a picture");
                            return;
                        }
                    }
            }
        }();
        for (const InkedArea& area : areas)
            if (area.line) inkedLines.emplace_back(op, area.rect);
        const QRectF& b = op->box;
        if (b.left() < -kTolerance || b.top() < -kTolerance ||
            b.right() > page.width + kTolerance || b.bottom() > page.height + kTolerance)
            fault("reaches past the paper");
    }
    return faults;
}

std::vector<std::string> documentTextFaults(const print::VpeDoc& doc,
                                            const std::function<std::string(int)>& label) {
    std::vector<std::string> out;
    for (int n = 1; n <= doc.pageCount(); ++n) {
        const std::string page =
            "page " + std::to_string(n) + (label ? " (" + label(n) + ")" : std::string());
        for (const std::string& f : pageTextFaults(doc.pageAt(n), doc.metrics()))
            out.push_back(page + ": " + f);
    }
    return out;
}

std::string faultLines(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += f + "\n";
    return out;
}

std::vector<std::string> documentTexts(const print::VpeDoc& doc) {
    std::vector<std::string> out;
    for (int n = 1; n <= doc.pageCount(); ++n)
        for (const print::VpeOp& op : doc.pageAt(n).ops) {
            const auto* t = std::get_if<print::VpeTextOp>(&op);
            if (!t) continue;
            QString text;
            for (const print::VpeTextLine& l : t->lines) {
                if (l.end == VpeLineEnd::Split && l.text.endsWith(QLatin1Char('-')))
                    text += l.text.chopped(1);
                else
                    text += l.text + (l.end == VpeLineEnd::Blank ? QStringLiteral(" ") : QString());
            }
            out.push_back(text.trimmed().toStdString());
        }
    return out;
}

}  // namespace kb::test
