// Teil 7: the protective equipment handed out to all workers with its remarks, one row taken
// from the plan record, and below it a ruled notes table (date, signature, remarks) with seven
// blank rows to be filled in by hand, on landscape pages. The equipment row is printed whole;
// the notes table moves to a continuation page when the row ends below a fixed limit. The part
// leaves its last page open: the run writes the footers afterwards.

#include <algorithm>

#include "planprint/ClsPosZeilePrint.h"
#include "planprint/PosPrint.h"
#include "platform/core/StringFunctions.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint {

using core::Value;
using print::COORDFREE;
using print::COORDLASTBOTTOM;

namespace {
// The notes table stays on the equipment row's page while the row ends at or above this y.
constexpr long kPsaNotesLimit = 1100;

}  // namespace

void PosPrint::printPsa() {
    setLandscapePage();
    print::VpeDoc& d = *oDoc;
    const long L = 150, R = 2800, T = 110;
    ++nPage;
    startFussZeile();
    addPage(kPartPsa, 1, nPage);
    printFirmenKopf();
    const std::string heading = printText(95);
    printBoxedText(cFont12BCe, heading, L, T + 90, R, T + 200, Value(true), Value(false));
    long y = T + 200;

    ClsPosZeilePrint row;
    row.addColumn(L, L + 785, cFont9, printText(46));
    row.addColumn(L + 785, L + 1790, cFont9, core::rTrim(posText("SCHUTZA")));
    row.addColumn(L + 1790, R, cFont9, core::rTrim(posText("BEMERK")));
    const long h = row.print(d, y);
    if (y + h > kPsaNotesLimit) {
        beginNextPage(kPartPsa, true, [&] { setLandscapePage(); });
        printHeadingBand(heading);
        y = d.vpeGet(COORDLASTBOTTOM);
    } else {
        y += h;
    }

    y += 80;
    row.clearColumns();
    row.shaded(true);
    row.distanzTop(0);
    row.addColumn(L, L + 300, cFont12BCe, printText(48));
    row.addColumn(L + 300, L + 785, cFont12BCe, printText(49));
    row.addColumn(L + 785, R, cFont12BCe, printText(61));
    row.lineHeight(110);
    row.print(d, y);
    row.clearColumns();
    row.shaded(false);
    y += 110;
    row.lineHeight(80);
    for (int i = 0; i < 7; ++i) {
        row.addColumn(L, L + 300, cFont9Ce, " ");
        row.addColumn(L + 300, L + 785, cFont9Ce, " ");
        row.addColumn(L + 785, R, cFont9Ce, " ");
        row.print(d, y);
        row.clearColumns();
        y += 80;
    }
}

}  // namespace kb::planprint
