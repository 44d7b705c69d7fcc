// Teil 6: the contractor's noise ratings (activity, result in dB(A), who took it and when) and
// the plan's hazardous substances with their use, on portrait pages. The rows are read from
// their tables first, and the tables are closed before anything is drawn. Rows are at least 60
// high and grow with a text of several lines; every table ends with a rule.

#include <vector>

#include "data/CatalogueTables.h"
#include "data/PlanTables.h"
#include "planprint/PosPrint.h"
#include "platform/core/StringFunctions.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint {

using core::Value;
using print::COORDFREE;

namespace {

constexpr long kRowHeight = 60;  // the least height of a row; a longer text makes it taller

struct NoiseRow {
    std::string activity;
    double ergebnis = 0;
    std::string durchgef;
    core::Date datum;
};

struct SubstanceRow {
    std::string beschr, verwend;
};

std::string trimmed(data::BufferServer& s, const std::string& field) {
    const Value v = s.fgTrim(Value(field));
    return v.isString() ? v.asString() : std::string();
}
double numberOf(const Value& v) {
    return v.isNumber() ? v.asNumber() : 0;
}

// Opens a table shared and read-only; the value is empty when the table cannot be used.
template <class T>
Value openShared() {
    const Value args[] = {Value(), Value(true), Value(true)};
    auto s = std::make_shared<T>(core::Args(args));
    return s->used() ? Value(std::static_pointer_cast<core::Object>(s)) : Value();
}
data::BufferServer* serverOf(const Value& v) {
    return v.isObject() ? dynamic_cast<data::BufferServer*>(v.asObject().get()) : nullptr;
}

}  // namespace

void PosPrint::printLaermGefahr() {
    // Reading, before any drawing.
    const double firm = numberOf(posField("FIRMENNR"));
    const double plan = numberOf(posField("BAUSTNR"));
    const std::string spr = core::allTrim(posText("SPR"));
    // The activity column follows the plan's own language ("E" included); a damaged one reads
    // the German column.
    const std::string descField =
        "Beschr" + std::string(spr == "I" || spr == "E" ? spr : std::string("D"));

    std::vector<std::pair<std::string, std::string>> activities;  // {description, code}
    std::vector<NoiseRow> noise;
    std::vector<SubstanceRow> substances;
    {
        Value server = openShared<data::ArtTaet>();
        if (data::BufferServer* s = serverOf(server)) {
            for (s->goTop(); !s->eof(); s->skip())
                activities.emplace_back(trimmed(*s, descField), trimmed(*s, "ARTTAET"));
        }
        core::cleanupServer(server);
    }
    {
        Value server = openShared<data::LaerMess>();
        if (data::BufferServer* s = serverOf(server)) {
            s->setOrder(Value("FIRMENNR"));
            s->seek(Value(data::keyText(firm, 4)), false);
            for (; !s->eof() && numberOf(s->fieldGet(Value("FIRMENNR"))) == firm; s->skip()) {
                const std::string code = trimmed(*s, "ARTTAET");
                if (code.empty()) continue;
                for (const auto& [desc, c] : activities) {
                    if (c != code) continue;
                    const Value date = s->fieldGet(Value("DATUM"));
                    noise.push_back({desc, numberOf(s->fieldGet(Value("ERGEBNIS"))),
                                     trimmed(*s, "DURCHGEF"),
                                     date.isDate() ? date.asDate() : core::Date()});
                    break;
                }
            }
        }
        core::cleanupServer(server);
    }
    {
        Value server = openShared<data::PosGefSt>();
        if (data::BufferServer* s = serverOf(server)) {
            s->setOrder(Value("BAUSTNR"));
            s->seek(Value(data::keyText(plan, 10)), false);
            for (; !s->eof() && numberOf(s->fieldGet(Value("BAUSTNR"))) == plan; s->skip())
                substances.push_back({trimmed(*s, "BESCHR"), trimmed(*s, "VERWEND")});
        }
        core::cleanupServer(server);
    }

    // Drawing.
    print::VpeDoc& d = *oDoc;
    setPortraitPage();
    const long L = 180, R = 1955, T = 110;
    long y = T + 240;
    if (noise.empty() && substances.empty()) {
        addPage(kPartLaermGefahr, 0, nPage);
        return;
    }
    const std::string heading = printText(77);
    printHeaderAbschnitt(kPartLaermGefahr, heading);
    // A page break inside a table: the frame and the part heading again, the footer measured
    // anew; orientation and the other margins stay.
    auto breakPage = [&] {
        oReport->closePage();
        d.nBottomMargin(2770);
        d.nBottomMargin(2770 - printFussZeile(Value(false)));
        printHeaderAbschnitt(kPartLaermGefahr, heading);
        y = T + 180;
    };
    auto write = [&](long x1, long y1, long x2, long y2, const std::string& text) {
        d.writeSp(x1, y1, x2, y2, text);
    };
    // A row's height: its texts, each written from 10 below the row's top, and 10 below them.
    struct Cell {
        long x1, x2;
        std::string text;
    };
    auto rowHeight = [&](const std::vector<Cell>& cells) {
        long h = kRowHeight;
        for (const Cell& c : cells) {
            d.renderSp(c.x1, 0, c.x2, COORDFREE, c.text);
            h = std::max(h, d.nRenderHeight() + 20);
        }
        return h;
    };

    if (!noise.empty()) {
        write(L + 80, y, R - 80, COORDFREE, cFont12BCe + printText(78));
        const std::string symbol = printText(97), index = printText(98);
        bool first = true;
        for (const NoiseRow& n : noise) {
            const std::vector<Cell> cells = {
                {L + 85, L + 580, cFont9 + n.activity},
                {L + 580, L + 750, cFont9R + core::qStr(Value(n.ergebnis), Value(7), Value(1))},
                {L + 990, R - 330, cFont9 + n.durchgef},
                {R - 330, R - 80, cFont9Ce + n.datum.toText()}};
            const long h = n.ergebnis > 0 ? rowHeight(cells) : kRowHeight;
            const bool overflow = y + std::max(100L, h + 40) > d.nBottomMargin();
            if (overflow) {
                if (!first) d.line(L + 80, y, R - 80, y);
                breakPage();
            }
            if (first || overflow) {
                d.line(L + 80, y + 160, R - 80, y + 160);
                for (long x : {L + 580, L + 980, R - 330}) d.line(x, y + 90, x, y + 160);
                write(L + 80, y + 100, L + 580, COORDFREE, cFont9Ce + printText(79));
                write(L + 620, y + 100, L + 980, COORDFREE, cFont9 + printText(99));
                write(L + 777, y + 110, L + 980, COORDFREE, cFont7 + index);
                write(L + 870, y + 100, L + 980, COORDFREE, cFont9 + printText(100));
                write(L + 980, y + 100, R - 330, COORDFREE, cFont9Ce + printText(81));
                write(R - 330, y + 100, R - 80, COORDFREE, cFont9Ce + printText(82));
                y += 160;
                first = false;
            }
            d.line(L + 80, y, R - 80, y);
            for (long x : {L + 580, L + 980, R - 330}) d.line(x, y, x, y + h);
            if (n.ergebnis > 0) {
                for (const Cell& c : cells) write(c.x1, y + 10, c.x2, COORDFREE, c.text);
                write(L + 770, y + 10, L + 990, COORDFREE, cFont9 + symbol);
                write(L + 790, y + 20, L + 990, COORDFREE, cFont7 + index);
            }
            y += h;
        }
        d.line(L + 80, y, R - 80, y);
    }

    if (!substances.empty()) {
        if (y + 300 > d.nBottomMargin())
            breakPage();
        else
            y += 100;
        printBoxedText(cFont12BCe, printText(83), L, y + 10, R, y + 80, Value(true), Value(false));
        const long xM = L + (R - L) / 2;
        bool first = true;
        for (const SubstanceRow& s : substances) {
            const std::vector<Cell> cells = {{L + 185, xM, cFont9 + s.beschr},
                                             {xM + 10, R - 180, cFont9 + s.verwend}};
            const long h = s.beschr.empty() ? kRowHeight : rowHeight(cells);
            // The first row also needs room for the headings above it: they and the row must
            // end above the footer.
            const bool overflow = y + std::max(100L, h + 40) > d.nBottomMargin() ||
                                  (first && y + 180 + h > d.nBottomMargin());
            if (overflow) {
                if (!first) d.line(L + 180, y, R - 180, y);
                breakPage();
            }
            if (first || overflow) {
                y += 180;
                d.line(L + 180, y, R - 180, y);
                d.line(xM, y - 80, xM, y);
                write(L + 180, y - 60, xM, COORDFREE, cFont9Ce + printText(84));
                write(xM, y - 60, R - 180, COORDFREE, cFont9Ce + printText(85));
                first = false;
            }
            d.line(L + 180, y, R - 180, y);
            d.line(xM, y, xM, y + h);
            if (!s.beschr.empty())
                for (const Cell& c : cells) write(c.x1, y + 10, c.x2, COORDFREE, c.text);
            y += h;
        }
        d.line(L + 180, y, R - 180, y);
    }
    oReport->closePage();
}

}  // namespace kb::planprint
