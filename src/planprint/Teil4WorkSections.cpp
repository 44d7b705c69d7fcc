// Teil 4: the description of the construction order, then the table of the plan's work
// sections on landscape pages. Each work section is one table row of two printed lines (name,
// description, machines, remark above; dates, workers, hazards and measures below), with a
// cross for a hazard to third parties in the last column of the upper line. A section that fits
// goes below the previous one, one that fits an empty table page starts a new page, and one
// taller than a table page is printed line by line, a line that does not fit in pieces across
// pages. A notice plan prints only the description and leaves its page open.

#include "appstate/AppUtilities.h"
#include "data/AppDbServer.h"
#include "data/PlanTables.h"
#include "planprint/ClsPosZeilePrint.h"
#include "planprint/PosPrint.h"
#include "platform/core/Services.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint {

using core::Value;
using print::COORDFREE;

namespace {

constexpr long kHeadHeight = 340;   // the table head's room: 50 below its bottom rule
constexpr long kRowReserve = 110;   // kept free below a whole work section
constexpr long kPieceReserve = 60;  // kept free below a piece of a split line
constexpr long kDescReserve = 60;   // kept free below a description line
constexpr long kHeadOffset = 90;    // the head's y below the top margin on a table page

// The nine column edges, e1 to e9. The date columns hold a whole date ("30/09/2026").
std::array<long, 9> arbAbEdges(long left, long right) {
    std::array<long, 9> e{};
    e[0] = left;
    e[1] = e[0] + 135;
    e[2] = e[1] + 185;
    e[3] = e[2] + 185;
    e[4] = e[3] + 150;
    e[8] = right;
    e[7] = e[8] - 100;
    e[5] = e[4] + (e[7] - e[4]) / 2;
    e[6] = e[5] + (e[7] - e[5]) / 3;
    return e;
}

std::string dateCell(const core::Date& d) {
    return d.empty() ? std::string(" ") : d.toText("DD/MM/YYYY");
}

}  // namespace

long PosPrint::printBauauftragBeschreibung() {
    print::VpeDoc& d = *oDoc;
    const long L = d.nLeftMargin(), R = d.nRightMargin(), T = d.nTopMargin();
    startFussZeile();
    ++nPage;
    addPage(kPartArbAb, 1, nPage);
    printFirmenKopf();
    printBoxedText(cFont12BCe, printText(isMitteilung() ? 68 : 93), L, T + 90, R, T + 220,
                   Value(true), Value(false));
    const std::string heading = printText(28);
    printBoxedText(cFont10B, heading, L, T + 300, R, T + 365, Value(true), Value(false));

    const Value text = oPos && oPos->used() ? oPos->fgTrim(Value("BBESCHR")) : Value();
    long y = T + 400;
    // A line wraps at the right margin: a paragraph typed without line breaks stays on the
    // paper.
    for (const std::string& line :
         appstate::splitParagraphs(text.isString() ? text.asString() : "")) {
        d.renderSp(L + 10, T, R, COORDFREE, cFont10 + line);
        const long h = d.nRenderHeight();
        if (y + h + kDescReserve > d.nBottomMargin() && !aArbAb.empty()) {
            beginNextPage(kPartArbAb, true);
            printBoxedText(cFont10B, heading, L, T + 90, R, T + 155);
            y = T + 190;
        }
        d.writeSp(L + 10, y, R, COORDFREE, cFont10 + line);
        y += h;
    }
    return y;
}

long PosPrint::printArbAbKopf(long nTop, const std::array<long, 9>& e) {
    print::VpeDoc& d = *oDoc;
    const long y1 = nTop + 50, y2 = nTop + 170, y3 = nTop + 290;
    d.line(e[0], y1, e[8], y1);
    d.line(e[1], y2, e[7], y2);
    d.line(e[0], y3, e[8], y3);
    d.line(e[1], y1, e[1], y3);
    d.line(e[2], y2, e[2], y3);
    d.line(e[3], y2, e[3], y3);
    d.line(e[4], y1, e[4], y3);
    d.line(e[5], y1, e[5], y3);
    d.line(e[6], y1, e[6], y2);
    d.line(e[7], y1, e[7], y3);
    // A head that would not fit its cell at 10 point takes a smaller size instead of running
    // over the cell's edges.
    auto boxed = [&](const char* attrs, const std::string& text, long x1, long top, long x2,
                     long bottom) {
        const std::string font = fittingFont(10, 7, attrs, text, x2 - x1 - 20, bottom - top - 20);
        printBoxedText(font, text, x1, top, x2, bottom, Value(false), Value(true));
    };
    boxed("B CE", printText(29) + ".", e[0], y1, e[1], y2);
    boxed("B CE", printText(30), e[1], y1, e[4], y2);
    boxed("B CE", printText(33), e[4], y1, e[5], y2);
    boxed("B CE", printText(31), e[5], y1, e[6], y2);
    boxed("B CE", printText(32), e[6], y1, e[7], y2);
    d.writeSp(e[7], y1, e[8], y3, cFont10BCeRot + printText(39));
    boxed("CE", printText(36), e[1], y2, e[2], y3);
    boxed("CE", printText(37), e[2], y2, e[3], y3);
    boxed("CE", printText(41), e[3], y2, e[4], y3);
    boxed("CE", printText(38), e[4], y2, e[5], y3);
    boxed("CE", printText(40), e[5], y2, e[7], y3);
    // The rows' rules are hairlines whatever the head's boxes left.
    d.vpePenSize(0);
    return kHeadHeight;
}

void PosPrint::printArbAb() {
    print::VpeDoc& d = *oDoc;
    setLandscapePage();
    const long footer = 1980 - d.nBottomMargin();
    if (aArbAb.empty() && !isMitteilung()) {
        addPage(kPartArbAb, 0, nPage);
        return;
    }
    long y = printBauauftragBeschreibung();
    if (isMitteilung()) return;

    const std::array<long, 9> e = arbAbEdges(d.nLeftMargin(), d.nRightMargin());
    bool headPending = true;
    long headReserve = kHeadHeight;
    auto newTablePage = [&] {
        beginNextPage(kPartArbAb, true, [&] { d.nBottomMargin(1980 - footer); });
        y = d.nTopMargin() + kHeadOffset;
        printArbAbKopf(y, e);
        y += kHeadHeight;
        headPending = false;
        headReserve = 0;
    };
    auto rule = [&] { d.line(e[0], y, e[8], y); };
    auto cross = [&](long top) {
        printBoxedText(cFont9Ce, "X", e[7], top, e[8], y, Value(false), Value(false));
    };

    ClsPosZeilePrint upper, lower;
    for (ClsPosZeilePrint* row : {&upper, &lower}) {
        row->shaded(false);
        row->bottomLine(true);
        row->topLine(true);
    }
    // One line of a section taller than a table page: whole when it fits, else in pieces, each
    // framed by full-width rules and, on the upper line, with its own cross.
    auto placeLine = [&](ClsPosZeilePrint& row, long h, bool withCross) {
        if (y + h + kRowReserve < d.nBottomMargin()) {
            const long top = y;
            y += row.print(d, y, 0);
            if (withCross) cross(top);
            return;
        }
        if (d.nBottomMargin() - y < (d.nBottomMargin() - d.nTopMargin()) / 2) newTablePage();
        for (int piece = 1;; ++piece) {
            // The row consumes text with every piece; the bound guards against a row that
            // never completes all the same.
            const bool last = piece > nMaxLinePieces;
            if (last)
                core::services().debugOutput("Arbeitsabschnitt: Zeile nach " +
                                             std::to_string(nMaxLinePieces) +
                                             " Teilen ganz gedruckt");
            row.partialPrint(!last);
            rule();
            const long top = y;
            y += row.print(d, y, last ? 0 : d.nBottomMargin() - kPieceReserve - y);
            if (withCross) cross(top);
            rule();
            if (last || row.printComplete()) return;
            newTablePage();
        }
    };

    // The number's width inside its cell; only its width limits it, it is one word.
    const long numberWidth = e[1] - e[0] - long(upper.borderLeft()) - long(upper.borderRight());
    constexpr long kAnyHeight = 1L << 20;
    for (const ArbAbRow& a : aArbAb) {
        upper.clearColumns();
        // A number of three digits and more takes a smaller size: it is never broken.
        const std::string number = "4." + data::numberText(a.posNr) + ".";
        upper.addColumn(unsigned(e[0]), unsigned(e[1]),
                        fittingFont(10, 6, "CE", number, numberWidth, kAnyHeight), number);
        upper.addColumn(unsigned(e[1]), unsigned(e[4]), cFont9, a.arbAb);
        upper.addColumn(unsigned(e[4]), unsigned(e[5]), cFont9, a.beschr);
        upper.addColumn(unsigned(e[5]), unsigned(e[6]), cFont9, a.maschinen);
        upper.addColumn(unsigned(e[6]), unsigned(e[7]), cFont9, a.bemerk);
        upper.addColumn(unsigned(e[7]), unsigned(e[8]), cFont9, " ", false);
        lower.clearColumns();
        lower.addColumn(unsigned(e[0]), unsigned(e[1]), cFont10Ce, " ");
        lower.addColumn(unsigned(e[1]), unsigned(e[2]), cFont8Ce, dateCell(a.beginn));
        lower.addColumn(unsigned(e[2]), unsigned(e[3]), cFont8Ce, dateCell(a.ende));
        lower.addColumn(unsigned(e[3]), unsigned(e[4]), cFont9Ce,
                        a.anzMa > 0 ? data::numberText(a.anzMa) : std::string());
        lower.addColumn(unsigned(e[4]), unsigned(e[5]), cFont9, a.gefahr);
        lower.addColumn(unsigned(e[5]), unsigned(e[7]), cFont9, a.schutzM);
        lower.addColumn(unsigned(e[7]), unsigned(e[8]), cFont9, " ", false);
        const long h1 = upper.render(d), h2 = lower.render(d);

        const long rows = h1 + h2 + kRowReserve;
        if (y + headReserve + rows < d.nBottomMargin()) {
            if (headPending) {
                printArbAbKopf(y, e);
                y += kHeadHeight;
                headPending = false;
                headReserve = 0;
            }
        } else if (d.nTopMargin() + kHeadOffset + kHeadHeight + rows < d.nBottomMargin()) {
            // Tested against where the table really starts on the new page, so the section
            // ends above the footer.
            newTablePage();
        } else {
            newTablePage();
            placeLine(upper, h1, a.gefDritte);
            placeLine(lower, h2, false);
            continue;
        }
        const long top = y;
        rule();
        y += upper.print(d, y, 0);
        if (a.gefDritte) cross(top);
        y += lower.print(d, y, 0);
        rule();
    }
    startFussZeile();
    oReport->closePage();
}

}  // namespace kb::planprint
