#include "platform/print/VpeDataPrinter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/core/Date.h"
#include "platform/core/StringFunctions.h"
#include "platform/macro/Transform.h"

namespace kb::print {

namespace {

std::string properCase(const std::string& name) {
    std::string r = name;
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(r[i]))
                                        : std::tolower(static_cast<unsigned char>(r[i])));
    return r;
}

constexpr double kGap = 20;

std::string pt(double size) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", size);
    return buf;
}  // between columns, 0.1 mm

}  // namespace

VpeDataPrinterColumn::VpeDataPrinterColumn(VpeRecordSource& source, std::string fieldName,
                                           std::string caption)
    : cCaption(std::move(caption)), source_(&source), field_(std::move(fieldName)) {
    if (cCaption.empty()) cCaption = source.fieldCaption(field_);
    if (cCaption.empty()) cCaption = properCase(field_);
}

std::string VpeDataPrinterColumn::textOf(const core::Value& v) const {
    if (!cPicture.empty() && !v.isNil())
        return core::rTrimBlanksAndTabs(macro::transform(v, cPicture));
    switch (v.type()) {
        case core::ValueType::Nil:
            return {};
        case core::ValueType::String:
            return core::rTrimBlanksAndTabs(v.asString());
        case core::ValueType::Logical:
            return v.asLogical() ? "X" : "";
        case core::ValueType::Number:
            return core::allTrim(v.toText());
        default:
            return core::rTrimBlanksAndTabs(v.toText());
    }
}

std::string VpeDataPrinterColumn::valueText() const {
    return textOf(value());
}

VpeDataPrinter::VpeDataPrinter(VpeRecordSource& source, std::string title, bool landscape)
    : source_(&source),
      title_(std::move(title)),
      landscape_(landscape),
      doc_(std::make_shared<VpeDoc>(title_)) {}

VpeDataPrinter::~VpeDataPrinter() = default;

void VpeDataPrinter::addColumn(std::shared_ptr<VpeDataPrinterColumn> column) {
    if (column) columns_.push_back(std::move(column));
}

QString VpeDataPrinter::fitText(const TextMetrics& m, const TextStyle& st, QString text,
                                double width) {
    bool front = false;
    while (!text.isEmpty() && m.width(st, text) > width + 1e-6) {
        if (st.align == HAlign::Right)
            text.remove(0, 1);
        else if (st.align == HAlign::Center) {
            if (front)
                text.remove(0, 1);
            else
                text.chop(1);
            front = !front;
        } else {
            text.chop(1);
        }
    }
    return text;
}

void VpeDataPrinter::layoutColumns() {
    TextStyle st;
    st.fontName = fontName;
    st.pointSize = fontSize;
    const TextMetrics& m = doc_->metrics();
    const double avg = m.width(st, QStringLiteral("1234567890")) / 10.0;
    lineHeight_ = m.lineHeight(st) + 4;
    const double left = doc_->nLeftMargin(), right = doc_->nRightMargin();
    cells_.clear();
    double x = left;
    int row = 0;
    for (const auto& col : columns_) {
        double w;
        if (col->nWidthMM > 0)
            w = col->nWidthMM * 10;
        else {
            // A field's text keeps its padding, so the first record gives the field's width.
            core::Value v = col->value();
            size_t valueLen = v.isString() ? QString::fromStdString(v.asString()).size()
                                           : col->valueText().size();
            int len = col->nLen > 0 ? col->nLen : int(std::max(valueLen, col->cCaption.size()));
            w = std::max(1, len) * avg;
        }
        w = std::min(w, right - left);
        if (x + w > right + 1e-6 && x > left) {
            ++row;
            x = left;
        }
        HAlign a = HAlign::Left;
        const std::string& s = col->symAlign.name();
        if (s == "RIGHT")
            a = HAlign::Right;
        else if (s == "CENTER" || s == "CENTRE")
            a = HAlign::Center;
        else if (s.empty() && col->value().isNumber())
            a = HAlign::Right;
        cells_.push_back({col.get(), x, w, row, a});
        x += w + kGap;
    }
    subRows_ = row + 1;
}

void VpeDataPrinter::writeCell(const Cell& c, double y, const std::string& text, bool bold) {
    TextStyle st;
    st.fontName = fontName;
    st.pointSize = fontSize;
    st.bold = bold;
    st.align = c.align;
    QString fitted = fitText(doc_->metrics(), st, QString::fromStdString(text), c.width);
    std::string prefix = "[N '" + fontName + "' S " + pt(fontSize) + (bold ? " B" : "") +
                         (c.align == HAlign::Right    ? " R"
                          : c.align == HAlign::Center ? " CE"
                                                      : "") +
                         "]";
    doc_->writeSp(long(c.x), long(y + c.row * lineHeight_), long(c.x + c.width),
                  long(y + (c.row + 1) * lineHeight_), prefix + fitted.toStdString());
}

void VpeDataPrinter::pageHead(int) {
    const long left = doc_->nLeftMargin(), right = doc_->nRightMargin(), top = doc_->nTopMargin();
    std::string t = "[N '" + fontName + "' S " + pt(fontSize * 2) + " B CE]" + title_;
    long y = doc_->writeSp(left, top, right, COORDFREE, t) + 30;
    for (const Cell& c : cells_) writeCell(c, double(y), c.col->cCaption, true);
    y += long(subRows_ * lineHeight_) + 5;
    doc_->vpePenSize(1);
    doc_->line(left, y, right, y);
}

void VpeDataPrinter::pageFoot(int page) {
    const long left = doc_->nLeftMargin(), right = doc_->nRightMargin(),
               bottom = doc_->nBottomMargin();
    const long lh = long(lineHeight_);
    doc_->vpePenSize(0);
    doc_->line(left, bottom - lh - 10, right, bottom - lh - 10);
    std::string prefix = "[N '" + fontName + "' S " + pt(fontSize);
    doc_->writeSp(left, bottom - lh, (left + right) / 2, bottom, prefix + "]" + printDate);
    doc_->writeSp((left + right) / 2, bottom - lh, right, bottom,
                  prefix + " R]Seite " + std::to_string(page));
}

bool VpeDataPrinter::start() {
    if (columns_.empty()) return false;
    if (!scopeTop.empty()) source_->seekKey(scopeTop);
    auto pastScope = [this] {
        return !scopeBottom.empty() &&
               source_->currentKey().substr(0, scopeBottom.size()) > scopeBottom;
    };
    doc_ = std::make_shared<VpeDoc>(title_);
    if (landscape_) doc_->setLandscape();
    doc_->vpeSetOutRectSp(150, 100, long(doc_->pageWidth()) - 150, long(doc_->pageHeight()) - 100);
    if (printDate.empty()) printDate = core::Date::today().toText();
    layoutColumns();
    for (auto& c : columns_) c->nSum = 0;
    listed_ = 0;
    int page = 1;
    pageHead(page);
    double y = double(doc_->lastBottom()) + 10;
    const double blockH = subRows_ * lineHeight_;
    const double footTop = doc_->nBottomMargin() - 2 * lineHeight_ - 20;
    bool stopped = false;
    auto newPage = [&]() {
        pageFoot(page);
        if (maxPages > 0 && page >= maxPages) return false;
        doc_->closePage();
        ++page;
        pageHead(page);
        y = double(doc_->lastBottom()) + 10;
        return true;
    };
    while (!source_->eof() && !pastScope()) {
        if (checkBlock && !checkBlock()) {
            source_->skip(1);
            continue;
        }
        // A record's block is never split over two pages.
        if (y + blockH > footTop && listed_ > 0 && !newPage()) {
            stopped = true;
            break;
        }
        for (const Cell& c : cells_) {
            core::Value v = c.col->value();
            if (c.col->lToSum && v.isNumber()) c.col->nSum += v.asNumber();
            writeCell(c, y, c.col->textOf(v), false);
        }
        y += blockH;
        ++listed_;
        source_->skip(1);
    }
    if (!stopped) {
        bool sums =
            std::any_of(columns_.begin(), columns_.end(), [](auto& c) { return c->lToSum; });
        if (sums || lCount) {
            double need = 10 + blockH + (lCount ? lineHeight_ : 0);
            if (y + need > footTop && listed_ > 0 && !newPage()) stopped = true;
        }
        if (!stopped && sums) {
            doc_->vpePenSize(1);
            doc_->line(doc_->nLeftMargin(), long(y + 3), doc_->nRightMargin(), long(y + 3));
            y += 8;
            for (const Cell& c : cells_)
                if (c.col->lToSum) writeCell(c, y, c.col->textOf(core::Value(c.col->nSum)), true);
            y += blockH;
        }
        if (!stopped && lCount) {
            Cell whole{nullptr, double(doc_->nLeftMargin()),
                       double(doc_->nRightMargin() - doc_->nLeftMargin()), 0, HAlign::Left};
            writeCell(whole, y, "Anzahl: " + std::to_string(listed_), false);
        }
        if (!stopped) pageFoot(page);
    }
    return true;
}

void VpeDataPrinter::destroy() {
    columns_.clear();
    cells_.clear();
    doc_ = std::make_shared<VpeDoc>(title_);
}

}  // namespace kb::print
