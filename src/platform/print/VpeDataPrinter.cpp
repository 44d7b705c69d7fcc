/*
 * Lays records out as a paged table in a VpeDoc, in units of 0.1 mm. start() positions the source,
 * fixes the column cells from the record it then stands on, and writes one block per record
 * between a page head and a page foot. Headings, records and sums share one path: fitRow picks a
 * font size and height for each text, and writeRow puts the result into the cells. The cells, the
 * line height and the room for a block are shared state, so layoutColumns must run before a row is
 * fitted.
 */
#include "platform/print/VpeDataPrinter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/core/Date.h"
#include "platform/core/StringFunctions.h"
#include "platform/macro/Transform.h"

namespace kb::print {

namespace {

std::string properCase(const std::string& name) {
    std::string r = name;
    // The casts to unsigned char are needed because toupper and tolower are undefined for negative
    // char values.
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(r[i]))
                                        : std::tolower(static_cast<unsigned char>(r[i])));
    return r;
}

constexpr double kGap = 20;  // between columns, 0.1 mm

std::string pt(double size) {
    char buf[32];
    // %g drops trailing zeros, so 9 gives "9" and 8.5 gives "8.5" in the mark-up.
    std::snprintf(buf, sizeof buf, "%g", size);
    return buf;
}

}  // namespace

// The column keeps a pointer to the source and reads through it on each value() call, so the
// source must outlive the column.
VpeDataPrinterColumn::VpeDataPrinterColumn(VpeRecordSource& source, std::string fieldName,
                                           std::string caption)
    : cCaption(std::move(caption)), source_(&source), field_(std::move(fieldName)) {
    if (cCaption.empty()) cCaption = source.fieldCaption(field_);
    if (cCaption.empty()) cCaption = properCase(field_);
}

std::string VpeDataPrinterColumn::textOf(const core::Value& v) const {
    // A picture wins over the type rules below, except for nil, which prints as empty text. Only
    // the right end is trimmed here, so leading blanks made by the picture stay.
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

// An empty document is made at once, so that doc() has something to refer to before start().
VpeDataPrinter::VpeDataPrinter(VpeRecordSource& source, std::string title, bool landscape)
    : source_(&source),
      title_(std::move(title)),
      landscape_(landscape),
      doc_(std::make_shared<VpeDoc>(title_)) {}

VpeDataPrinter::~VpeDataPrinter() = default;

void VpeDataPrinter::addColumn(std::shared_ptr<VpeDataPrinterColumn> column) {
    if (column) columns_.push_back(std::move(column));
}

// Size 9, bold and right-aligned gives "[N 'Arial' S 9 B R]"; left alignment adds no tag. The
// result is never empty, which lets writeRow take an empty font as the sign of an empty cell.
std::string VpeDataPrinter::font(double size, bool bold, HAlign align) const {
    return "[N '" + fontName + "' S " + pt(size) + (bold ? " B" : "") +
           (align == HAlign::Right    ? " R"
            : align == HAlign::Center ? " CE"
                                      : "") +
           "]";
}

VpeDataPrinter::Fitted VpeDataPrinter::fit(const Cell& c, const std::string& text,
                                           bool bold) const {
    // A text is never cut. One that is wider than its cell wraps within it and its row grows;
    // a single word (a code, a number) rather takes a smaller size on one line, a word wider
    // than the cell a smaller size before it is split, and a number or code that would still
    // reach past the cell (it is never broken) the largest size at which it fits.
    const double limit = c.width + 1e-6;
    const bool oneWord = text.find_first_of(" \t\r\n") == std::string::npos;
    // The smallest size is 70 percent of the normal one but not under 5, and never above the
    // normal size: 9 gives 6.3, 6 gives 5, and 4 stays 4.
    const double least = std::min(fontSize, std::max(5.0, fontSize * 0.7));
    auto at = [&](double size) {
        Fitted f{font(size, bold, c.align), text, {}};
        f.layout = doc_->layoutText(f.font + text, c.width);
        return f;
    };
    // First choice is one unwrapped line. A single word tries 9, 8.5 and so on down to 6.5 for a
    // normal size of 9; a text of several words tries the normal size only, as it can wrap
    // instead. The 1e-9 keeps rounding from losing the last step.
    for (double s = fontSize; s >= (oneWord ? least : fontSize) - 1e-9; s -= 0.5) {
        Fitted f = at(s);
        if (f.layout.lines.size() <= 1 && f.layout.width <= limit) return f;
    }
    // Wrapped: a smaller size before a word is split, and a split before a number or code
    // reaches past the cell.
    auto split = [](const Fitted& f) {
        return std::any_of(f.layout.lines.begin(), f.layout.lines.end(),
                           [](const VpeTextLine& l) { return l.end == VpeLineEnd::Split; });
    };
    for (double s = fontSize; s > least - 1e-9; s -= 0.5) {
        Fitted f = at(s);
        if (f.layout.width <= limit && !split(f)) return f;
    }
    // Here a split word is accepted, but the width still has to hold.
    for (double s = fontSize; s > least - 1e-9; s -= 0.5) {
        Fitted f = at(s);
        if (f.layout.width <= limit) return f;
    }
    // The steps of 0.5 may miss the smallest size itself (6.5, then 6.0, when it is 6.3), so it is
    // the last resort and is taken without a width check.
    return at(least);
}

// Gives each column its place, width, sub-row and alignment. Automatic widths and the alignment of
// columns without symAlign depend on the source's current record, so start() seeks to scopeTop
// first.
void VpeDataPrinter::layoutColumns() {
    TextStyle st;
    st.fontName = fontName;
    st.pointSize = fontSize;
    const TextMetrics& m = doc_->metrics();
    const double avg = m.width(st, QStringLiteral("1234567890")) / 10.0;
    lineHeight_ = m.lineHeight(st) + 4;
    const double left = doc_->nLeftMargin(), right = doc_->nRightMargin();
    TextStyle bold = st;
    bold.bold = true;
    cells_.clear();
    double x = left;
    int row = 0;
    for (const auto& col : columns_) {
        double w;
        if (col->nWidthMM > 0)
            w = col->nWidthMM * 10;
        else if (col->nLen > 0)
            w = col->nLen * avg;
        else {
            // A field's text keeps its padding, so the first record gives the field's length;
            // the column also holds its bold heading and the first value as they print.
            core::Value v = col->value();
            // Strings are counted as QString characters, not UTF-8 bytes, so an umlaut counts
            // once.
            size_t valueLen = v.isString() ? QString::fromStdString(v.asString()).size()
                                           : col->valueText().size();
            w = std::max<double>(1, double(valueLen)) * avg;
            w = std::max(w, m.width(bold, QString::fromStdString(col->cCaption)));
            w = std::max(w, m.width(st, QString::fromStdString(col->valueText())));
        }
        // Whole units, so that the box written is the width the texts were fitted to.
        w = std::min(std::ceil(w - 1e-6), right - left);
        // A column that would pass the right edge opens a new sub-row. With edges 150 and 1950 and
        // widths 1000 and 900, the second would run from 1170 to 2070, so it goes to x 150 one
        // sub-row lower.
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
        // The cell holds a plain pointer; columns_ must keep the column alive as long as the cell
        // is used.
        cells_.push_back({col.get(), x, w, row, a});
        x += w + kGap;
    }
    subRows_ = row + 1;
}

// Calls text exactly once per cell, in the order of cells_, and returns one entry per cell in that
// order. start() relies on both to match its values with the cells.
std::vector<VpeDataPrinter::Fitted> VpeDataPrinter::fitRow(
    const std::function<std::optional<std::string>(const Cell&)>& text, bool bold,
    std::vector<double>& rowTop) const {
    std::vector<Fitted> out;
    // Each sub-row starts at one line height, so a block of empty texts still takes up space.
    std::vector<double> height(size_t(subRows_), lineHeight_);
    for (const Cell& c : cells_) {
        const std::optional<std::string> t = text(c);
        out.push_back(t ? fit(c, *t, bold) : Fitted{});
        if (t)
            height[size_t(c.row)] =
                std::max(height[size_t(c.row)], std::ceil(out.back().layout.height - 1e-6) + 4);
    }
    // A block taller than the room of a page (a long memo) keeps the page's room: its tallest
    // sub-row shows the lines that fit, since a block is never split over two pages.
    double total = 0;
    for (double h : height) total += h;
    if (blockRoom_ > 0 && total > blockRoom_) {
        // With room 1500.6 and sub-rows of 40 and 1600, the excess over 1500 is 140 and the tall
        // one shrinks to 1460. It never goes below one line.
        auto tallest = std::max_element(height.begin(), height.end());
        *tallest = std::max(lineHeight_, *tallest - (total - std::floor(blockRoom_)));
    }
    // Heights 40 and 80 give the tops 0, 40 and 120; the extra last entry is the block's height.
    rowTop.assign(size_t(subRows_) + 1, 0);
    for (int r = 0; r < subRows_; ++r)
        rowTop[size_t(r) + 1] = rowTop[size_t(r)] + height[size_t(r)];
    return out;
}

void VpeDataPrinter::writeRow(const std::vector<Fitted>& texts, const std::vector<double>& rowTop,
                              double y) {
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (texts[i].font.empty()) continue;
        const Cell& c = cells_[i];
        // The bottom of one sub-row and the top of the next come from the same rowTop entry, so
        // rounding down to whole units leaves no gap or overlap between them.
        doc_->writeSp(long(c.x), long(y + rowTop[size_t(c.row)]), long(c.x + c.width),
                      long(y + rowTop[size_t(c.row) + 1]), texts[i].font + texts[i].text);
    }
}

void VpeDataPrinter::pageHead(int) {
    const long left = doc_->nLeftMargin(), right = doc_->nRightMargin(), top = doc_->nTopMargin();
    std::string t = "[N '" + fontName + "' S " + pt(fontSize * 2) + " B CE]" + title_;
    long y = doc_->writeSp(left, top, right, COORDFREE, t) + 30;
    std::vector<double> rowTop;
    // Headings go through the same cells as the records, so they line up with them and may wrap or
    // shrink in the same way.
    const auto headings = fitRow(
        [](const Cell& c) { return std::optional<std::string>(c.col->cCaption); }, true, rowTop);
    writeRow(headings, rowTop, double(y));
    y += long(std::ceil(rowTop.back())) + 5;
    // The pen size is set before each line because the foot switches it to 0 on the same document.
    doc_->vpePenSize(1);
    doc_->line(left, y, right, y);
}

void VpeDataPrinter::pageFoot(int page) {
    const long left = doc_->nLeftMargin(), right = doc_->nRightMargin(),
               bottom = doc_->nBottomMargin();
    // With bottom 2870 and a line height of 40, the line lies at 2820 and the texts run from 2830
    // to 2870, the date in the left half and the page number in the right.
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
    // Only the start of the key is compared: with scopeBottom "10" the key "1099" is still listed
    // and "11" ends the list. This expects the source to run in ascending key order.
    auto pastScope = [this] {
        return !scopeBottom.empty() &&
               source_->currentKey().substr(0, scopeBottom.size()) > scopeBottom;
    };
    // A new document per run leaves one handed over earlier untouched. Landscape is set before the
    // page size is read for the margins of 15 mm at the sides and 10 mm at top and bottom.
    doc_ = std::make_shared<VpeDoc>(title_);
    if (landscape_) doc_->setLandscape();
    doc_->vpeSetOutRectSp(150, 100, long(doc_->pageWidth()) - 150, long(doc_->pageHeight()) - 100);
    if (printDate.empty()) printDate = core::Date::today().toText();
    layoutColumns();
    for (auto& c : columns_) c->nSum = 0;
    listed_ = 0;
    int page = 1;
    // Zero lifts the height limit while the first page's headings are fitted; the room is known
    // only once that head is written.
    blockRoom_ = 0;
    pageHead(page);
    double y = double(doc_->lastBottom()) + 10;
    const double footTop = doc_->nBottomMargin() - 2 * lineHeight_ - 20;
    blockRoom_ = footTop - y;
    bool stopped = false;
    // Closes the current page with its foot and opens the next. On false the foot is already
    // written, so the caller must not write it again.
    auto newPage = [&]() {
        pageFoot(page);
        if (maxPages > 0 && page >= maxPages) return false;
        doc_->closePage();
        ++page;
        pageHead(page);
        y = double(doc_->lastBottom()) + 10;
        return true;
    };
    std::vector<double> rowTop;
    while (!source_->eof() && !pastScope()) {
        if (checkBlock && !checkBlock()) {
            source_->skip(1);
            continue;
        }
        std::vector<core::Value> values;
        const auto texts = fitRow(
            [&](const Cell& c) {
                values.push_back(c.col->value());
                return std::optional<std::string>(c.col->textOf(values.back()));
            },
            false, rowTop);
        // A record's block, as high as its texts need, is never split over two pages.
        if (y + rowTop.back() > footTop && listed_ > 0 && !newPage()) {
            stopped = true;
            break;
        }
        // Sums are added only after the page break has succeeded, so a record cut off by maxPages
        // is neither summed nor counted.
        for (size_t i = 0; i < cells_.size(); ++i)
            if (cells_[i].col->lToSum && values[i].isNumber())
                cells_[i].col->nSum += values[i].asNumber();
        writeRow(texts, rowTop, y);
        y += rowTop.back();
        ++listed_;
        source_->skip(1);
    }
    if (!stopped) {
        bool sums =
            std::any_of(columns_.begin(), columns_.end(), [](auto& c) { return c->lToSum; });
        std::vector<Fitted> sumTexts;
        // rowTop now describes the sums block and is used for its height below. Columns without
        // lToSum get nullopt and stay empty.
        if (sums)
            sumTexts = fitRow(
                [](const Cell& c) {
                    return c.col->lToSum
                               ? std::optional<std::string>(c.col->textOf(core::Value(c.col->nSum)))
                               : std::nullopt;
                },
                true, rowTop);
        if (sums || lCount) {
            double need = 10 + (sums ? rowTop.back() : 0) + (lCount ? lineHeight_ : 0);
            // Sums and count are kept together on one page. If that needs a page beyond maxPages,
            // both are left out.
            if (y + need > footTop && listed_ > 0 && !newPage()) stopped = true;
        }
        if (!stopped && sums) {
            doc_->vpePenSize(1);
            doc_->line(doc_->nLeftMargin(), long(y + 3), doc_->nRightMargin(), long(y + 3));
            y += 8;
            writeRow(sumTexts, rowTop, y);
            y += rowTop.back();
        }
        if (!stopped && lCount)
            doc_->writeSp(
                doc_->nLeftMargin(), long(y), doc_->nRightMargin(), COORDFREE,
                font(fontSize, false, HAlign::Left) + "Anzahl: " + std::to_string(listed_));
        if (!stopped) pageFoot(page);
    }
    // True also when no record was listed or maxPages ended the list early.
    return true;
}

void VpeDataPrinter::destroy() {
    columns_.clear();
    // The cells point into the columns just released, so they go too. The fresh document keeps
    // doc() usable, and start() answers false until a column is added again.
    cells_.clear();
    doc_ = std::make_shared<VpeDoc>(title_);
}

}  // namespace kb::print
