// Teil 5: the general hazards and their protective measures, one row per hazard row of the
// plan (position, hazard, measures, remark) on landscape pages. Every page of the part carries
// the shaded heading and the column headings; the column separators run down the rows; a row that
// would end closer than 60 to the bottom margin goes to the next page, but the first row always
// stands on the part's first page. Rows are never split.

#include <algorithm>

#include "data/AppDbServer.h"
#include "planprint/PosPrint.h"
#include "platform/core/StringFunctions.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint {

using core::Value;
using print::COORDFREE;
using print::COORDLASTBOTTOM;

void PosPrint::printAllgef() {
    print::VpeDoc& d = *oDoc;
    // The footer's height is asked once for all pages of the part.
    setLandscapePage();
    const long footer = 1980 - d.nBottomMargin();
    const long L = 150, R = 2800, T = 110;
    long y = T + 240;
    if (aAllgef.empty()) {
        addPage(kPartAllgef, 0, nPage);
        return;
    }
    const std::string heading = printText(94);
    struct Cell {
        long x1, x2;
    };
    const Cell cells[3] = {{L + 110, L + 690}, {L + 710, L + 1835}, {L + 1855, R}};
    const Cell heads[4] = {
        {L + 10, L + 95}, {L + 105, L + 695}, {L + 705, L + 1840}, {L + 1850, R}};
    const int headTexts[4] = {29, 43, 44, 32};
    for (size_t j = 0; j < aAllgef.size(); ++j) {
        const AllgRow& a = aAllgef[j];
        const std::string pos = "5." + data::numberText(a.posNr) + ".";
        const std::string texts[3] = {core::rTrim(a.beschr), core::rTrim(a.schutzM),
                                      core::rTrim(a.bemerk)};
        d.renderSp(cells[0].x1, 1, cells[0].x2, COORDFREE, cFont9 + pos);
        long h = d.nRenderHeight();
        for (int c = 0; c < 3; ++c) {
            d.renderSp(cells[c].x1, 1, cells[c].x2, COORDFREE, cFont9 + texts[c]);
            h = std::max(h, long(d.nRenderHeight()));
        }
        if (j == 0 || y + h + 60 > d.nBottomMargin()) {
            ++nPage;
            startFussZeile();
            addPage(kPartAllgef, 1, nPage);
            if (j > 0) {
                oReport->closePage();
                setLandscapePage(footer);
                y = T + 240;
            }
            printFirmenKopf();
            printBoxedText(cFont12BCe, heading, L, T + 90, R, T + 220, Value(true), Value(false));
            d.line(L, y, R, y);
            const long yH = d.vpeGet(COORDLASTBOTTOM);
            long b = 0;
            for (int c = 0; c < 4; ++c) {
                d.writeSp(heads[c].x1, yH, heads[c].x2, COORDFREE,
                          cFont10B + printText(headTexts[c]));
                b = std::max(b, long(d.vpeGet(COORDLASTBOTTOM)));
            }
            d.line(L, b + 20, R, b + 20);
            for (long x : {L + 100, L + 700, L + 1845}) d.line(x, yH, x, b + 20);
            y = b + 20;
        }
        d.writeSp(L + 10, y, COORDFREE, COORDFREE, cFont9 + pos);
        for (int c = 0; c < 3; ++c)
            d.writeSp(cells[c].x1, y, cells[c].x2, COORDFREE, cFont9 + texts[c]);
        // The column rules run down the rows only, not to the foot of a page they leave free.
        for (long x : {L + 100, L + 700, L + 1845}) d.line(x, y, x, y + h + 20);
        y += h + 20;
        d.line(L, y, R, y);
    }
    oReport->closePage();
}

}  // namespace kb::planprint
