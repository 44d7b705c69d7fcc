/*
 * Prints the records of a table page by page, with y positions counted upwards from the bottom of
 * the page. printerExpose builds one page per call: the first call seeks the scope top and lays
 * out the columns, and each call then goes on from the record where the server was left. Text is
 * placed at once, while the horizontal rules are collected in rules_ and drawn at the end of the
 * page. destroy puts the server back on the record noted by the constructor.
 */
#include "printing/DataPrinter.h"

#include <QString>

#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/dbserver/DbServer.h"
#include "printing/DataPreview.h"

namespace kb::printing {

using core::Symbol;
using core::Value;

namespace {

// Works on a copy, so the caller's device keeps its orientation.
print::PrintingDevice deviceFor(const print::PrintingDevice& device, bool landscape) {
    print::PrintingDevice d = device;
    if (landscape) d.setOrientation(print::PrintingDevice::LANDSCAPE);
    return d;
}

// A text is taken even when it is empty; only another type falls back to the alias.
std::string titleOf(const Value& title, const dbserver::DbServer* server) {
    if (title.isString()) return title.asString();
    return server ? server->alias() : std::string();
}

}  // namespace

DataPrinter::DataPrinter(const print::PrintingDevice& device,
                         std::shared_ptr<dbserver::DbServer> server, const Value& title,
                         bool landscape, int dpi)
    : EnhancedPrinter(titleOf(title, server.get()), deviceFor(device, landscape), dpi),
      ColumnList(server),
      cTitle(titleOf(title, server.get())) {
    if (server_) recNo_ = server_->recNo();
}

DataPrinter::~DataPrinter() = default;

void DataPrinter::configure() {
    const bool first = !configured_;
    configured_ = true;
    core::protect([&] {
        // The font is set on the first call only, and before the widths, which are computed from
        // its average character width.
        if (first) {
            if (fontName().empty()) setFontName("Arial");
            if (fontSize_ == 0) fontSize_ = 10;
            setFontSizePoint(fontSize_);
        }
        addFieldsWhenEmpty();
        int x = 0, row = 0, n = 0;
        for (auto& c : columns_) {
            c->nPos = ++n;
            c->nWidth = int(c->nLen * avgCharWidth() * 0.8);
            // A column that would pass the right edge starts the next row of the block. On a
            // canvas of 2000, widths of 800, 900 and 600 put the third column at x 0 in row 1,
            // because 1700 + 600 is too wide.
            if (x + c->nWidth > canvasSize().width()) {
                ++row;
                x = 0;
            }
            c->nPixPos = x;
            c->nRow = row;
            x += c->nWidth;
        }
    });
}

// Shortens the text one character at a time until it fits, then places it by its alignment. A text
// 300 wide in a column of width 1000 at 500 starts at 1200 when right-aligned, at 850 when centred
// and at 500 otherwise. Working on a QString keeps a cut from splitting the bytes of an umlaut.
std::pair<std::string, int> DataPrinter::fit(const DataPrinterColumn& c, std::string text,
                                             bool trim) const {
    QString t = QString::fromStdString(text);
    auto width = [&](const QString& s) { return s.isEmpty() ? 0 : textWidth(s.toStdString()); };
    const bool right = c.symAlign == Symbol("RIGHT"), center = c.symAlign == Symbol("CENTER");
    if (trim) {
        if (center) {
            t = t.trimmed();
        } else {
            while (t.endsWith(' ')) t.chop(1);
            // Leading blanks may be wanted as an indent, so they go only when the text is too wide
            // with them.
            if (width(t) > c.nWidth)
                while (t.startsWith(' ')) t.remove(0, 1);
        }
    }
    while (!t.isEmpty() && width(t) > c.nWidth) {
        if (right) {
            // Right-aligned text loses its start, so the last digits of a number stay in line with
            // the column's edge.
            t.remove(0, 1);
        } else if (center) {
            t.remove(0, 1);
            if (!t.isEmpty()) t.chop(1);
        } else {
            t.chop(1);
        }
    }
    const int w = width(t);
    const int x = right    ? c.nPixPos + c.nWidth - w
                  : center ? c.nPixPos + (c.nWidth - w) / 2
                           : c.nPixPos;
    return {t.toStdString(), x};
}

void DataPrinter::printHeader() {
    setFontSizePoint(2 * fontSize_, false, false, false);
    const int width = canvasSize().width(), height = canvasSize().height();
    textPrint(cTitle, (width - textWidth(cTitle)) / 2, height - 2 * lineHeight());
    // Computed while the title font is still set; the next call switches back to the body font for
    // the captions.
    const int y0 = height - 2 * lineHeight() - print::Printer::fontLineHeight();
    setFontSizePoint(fontSize_, false, false, false);
    for (auto& c : columns_) {
        const auto [text, x] = fit(*c, c->cCaption, false);
        textPrint(text, x, y0 - c->nRow * lineHeight());
    }
    const int lastRow = columns_.empty() ? 0 : columns_.back()->nRow;
    // Leaves room for every caption row: with columns in rows 0 and 1 the rule stands two lines
    // below y0.
    setLinePos(y0 - lineHeight() * (lastRow + 1));
    rules_.push_back({0, linePos(), width, linePos()});
    setLinePos(linePos() - lineHeight());
}

void DataPrinter::printFooter() {
    setFontSizePoint(fontSize_, false, false, false);
    const int width = canvasSize().width();
    rules_.push_back({0, 2 * lineHeight(), width, 2 * lineHeight()});
    textPrint(core::Date::today().toText(), 0, lineHeight());
    const std::string page = core::resString(5251, "Seite") + " " + std::to_string(nPageNo);
    textPrint(page, width - textWidth(page), lineHeight());
}

void DataPrinter::drawRules() {
    for (const Rule& r : rules_) line(r.x1, topFromYUp(r.y1, 0), r.x2, topFromYUp(r.y2, 0));
    rules_.clear();
}

bool DataPrinter::printerExpose(int) {
    if (nPageNo == 0) {
        if (server_ && !scopeTop_.empty()) server_->seek(scopeTop_, true);
        configure();
        // Without a line height linePos would never fall, and the page would never count as full.
        if (lineHeight() <= 0) return false;
    }
    ++nPageNo;
    rules_.clear();
    printHeader();
    // Keeps records clear of the footer, whose rule stands at two line heights and whose text at
    // one.
    const int full = 3 * lineHeight();
    while (server_ && !server_->eof()) {
        if (beyondScopeBottom(*server_, scopeBottom_)) {
            done_ = true;
            break;
        }
        if (!passesCheckBlock(*server_, checkBlock_)) {
            server_->skip(1);
            continue;
        }
        for (auto& c : columns_) {
            c->checkSum();
            const auto [text, x] = fit(*c, c->value(), true);
            textPrint(text, x, linePos() - c->nRow * lineHeight());
        }
        const int lastRow = columns_.empty() ? 0 : columns_.back()->nRow;
        setLinePos(linePos() - (lastRow + 1) * lineHeight());
        server_->skip(1);
        // Tested after the skip, so the next page begins with a new record, and a page filled by
        // the last record still sees the end of the table below.
        if (linePos() < full) break;
    }
    const bool atEnd = !server_ || server_->eof();
    // The sums wait for the end of the table or range; a list stopped earlier by the page limit
    // has none.
    if (atEnd || done_) {
        bool sums = false;
        for (auto& c : columns_) sums = sums || (c->lToSum && c->nSum != 0);
        if (sums) {
            rules_.push_back({0, linePos(), canvasSize().width(), linePos()});
            setLinePos(linePos() - lineHeight());
            for (auto& c : columns_) {
                if (!c->lToSum) continue;
                const std::string sum = c->sumValue();
                // Ends the sum at the column's right edge, in the column's own row of the block.
                textPrint(sum, c->nPixPos + c->nWidth - textWidth(sum),
                          linePos() - c->nRow * lineHeight());
            }
        }
    }
    printFooter();
    drawRules();
    if ((pageLimit_ > 0 && nPageNo == pageLimit_) || atEnd) done_ = true;
    core::services().processEvents();
    // False means that this was the last page.
    return !done_;
}

void DataPrinter::destroy() {
    // Has to happen before server_ is released below.
    if (server_ && recNo_ != 0) server_->goTo(recNo_);
    for (auto& c : columns_) c->destroy();
    columns_.clear();
    server_.reset();
    EnhancedPrinter::destroy();
}

}  // namespace kb::printing
