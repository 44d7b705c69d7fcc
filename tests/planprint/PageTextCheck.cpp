#include "PageTextCheck.h"

#include <algorithm>

namespace kb::planprint::test {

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

std::string quoted(const print::VpeTextOp& op) {
    QStringList lines;
    for (const auto& l : op.lines) lines << l.text;
    return "\"" + lines.join(QLatin1Char('|')).toStdString() + "\"";
}

}  // namespace

std::vector<std::string> pageTextFaults(const print::VpePage& page,
                                        const print::TextMetrics& metrics) {
    std::vector<std::string> faults;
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
            const QString before = lastWord(line.text), after = firstWord(op->lines[i + 1].text);
            if (line.end == VpeLineEnd::Split) {
                const QString word = before + after;
                fault(metrics.width(op->style, word) <= width + kTolerance
                          ? "breaks \"" + word.toStdString() + "\" though its box holds it whole"
                          : "breaks \"" + word.toStdString() + "\", which is wider than its box");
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
        const QRectF& b = op->box;
        if (b.left() < -kTolerance || b.top() < -kTolerance ||
            b.right() > page.width + kTolerance || b.bottom() > page.height + kTolerance)
            fault("reaches past the paper");
    }
    return faults;
}

std::vector<std::string> documentTextFaults(const print::VpeDoc& doc,
                                            const std::vector<PartEntry>& parts) {
    std::vector<std::string> out;
    for (int n = 1; n <= doc.pageCount(); ++n) {
        std::string part = n == 1 ? "cover" : "no part";
        for (const PartEntry& e : parts)
            if (e.count > 0 && n >= e.firstPage && n < e.firstPage + e.count)
                part = "part " + std::to_string(e.key <= kPartArbAb ? e.key : e.key - 1);
        for (const std::string& f : pageTextFaults(doc.pageAt(n), doc.metrics()))
            out.push_back("page " + std::to_string(n) + " (" + part + "): " + f);
    }
    return out;
}

}  // namespace kb::planprint::test
