// Teil 3: the subcontractors, one row each (firm with address and phone, activities, contact
// person, a field for the signature) on portrait pages, then the declaration they sign. Every
// row is measured and drawn here directly; a row that does not fit goes to the next page, under
// a repeated heading band.

#include <algorithm>

#include "planprint/PosPrint.h"
#include "platform/core/StringFunctions.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint {

using core::Value;
using print::COORDFREE;
using print::COORDLASTBOTTOM;

void PosPrint::setPortraitPage() {
    print::VpeDoc& d = *oDoc;
    d.setPortrait();
    d.nLeftMargin(180);
    d.nRightMargin(1955);
    d.nTopMargin(110);
    d.nBottomMargin(2770);
    d.nBottomMargin(2770 - printFussZeile(Value(false)));
}

long PosPrint::subRowHeight(const SubRow& s) {
    print::VpeDoc& d = *oDoc;
    const long L = d.nLeftMargin();
    long h = 0;
    auto measure = [&](long x1, long x2, const std::string& text) {
        d.renderSp(x1, 1, x2, COORDFREE, text);
        return d.nRenderHeight();
    };
    h += measure(L + 10, L + 550, cFont9B + core::allTrim(s.fName));
    if (!core::allTrim(s.str).empty()) h += measure(L + 10, L + 550, cFont9 + core::allTrim(s.str));
    // Postcode and place are measured bold and written plain.
    if (!core::allTrim(s.plzOrt).empty())
        h += measure(L + 10, L + 550, cFont9B + core::allTrim(s.plzOrt));
    if (!core::allTrim(s.telefon).empty())
        h += measure(L + 10, L + 550, cFont9 + printText(115) + " " + core::allTrim(s.telefon));
    h = std::max(h, measure(L + 570, L + 1000, cFont9 + core::allTrim(s.beschr)));
    h = std::max(h, measure(L + 1020, L + 1400, cFont9 + core::allTrim(s.ansprPer)));
    return h + 20;
}

void PosPrint::printSubKopf() {
    print::VpeDoc& d = *oDoc;
    const long L = d.nLeftMargin(), R = d.nRightMargin();
    const long y0 = d.vpeGet(COORDLASTBOTTOM) + 60;
    d.line(L, y0, R, y0);
    for (long x : {L, L + 560, L + 1010, L + 1410, R}) d.line(x, y0, x, y0 + 80);
    d.renderSp(L + 570, 1, L + 1000, COORDFREE, cFont9Ce + printText(117));
    const long top = y0 + std::max(0L, (80 - d.nRenderHeight()) / 2);
    d.writeSp(L, top, L + 550, COORDFREE, cFont9Ce + printText(116));
    d.writeSp(L + 570, top, L + 1000, COORDFREE, cFont9Ce + printText(117));
    d.writeSp(L + 1020, top, L + 1400, COORDFREE, cFont9Ce + printText(27));
    d.writeSp(L + 1420, top, R, COORDFREE, cFont9Ce + printText(49));
    d.line(L, y0 + 80, R, y0 + 80);
}

void PosPrint::printSubunternehmen() {
    setPortraitPage();
    print::VpeDoc& d = *oDoc;
    if (aSubunter.empty()) {
        addPage(kPartSubunternehmen, 0, nPage);
        return;
    }
    const std::string heading = printText(isMitteilung() ? 67 : 72);
    printHeaderAbschnitt(kPartSubunternehmen, heading, Value(false));
    long p = d.vpeGet(COORDLASTBOTTOM) + 60;
    // The whole-table estimate for a workers part that printed nothing is left out: the
    // workers part prints whenever there are subcontractors, so it could never apply.
    for (size_t j = 0; j < aSubunter.size(); ++j) {
        const SubRow& s = aSubunter[j];
        const long h = subRowHeight(s);
        long top = -1;
        if (p + h + 100 > d.nBottomMargin()) {
            beginNextPage(kPartSubunternehmen, false, [&] { setPortraitPage(); });
            const long band = printHeadingBand(heading);
            if (j > 0) top = band + 20;
        }
        if (j == 0) printSubKopf();
        if (top < 0) top = d.vpeGet(COORDLASTBOTTOM);

        const long L = d.nLeftMargin(), R = d.nRightMargin();
        for (long x : {L, L + 560, L + 1010, L + 1410, R}) d.line(x, top, x, top + h);
        d.writeSp(L + 10, top, L + 550, COORDFREE, cFont9B + core::allTrim(s.fName));
        for (const std::string& line :
             {core::allTrim(s.str), core::allTrim(s.plzOrt),
              core::allTrim(s.telefon).empty() ? std::string()
                                               : printText(115) + " " + core::allTrim(s.telefon)}) {
            if (!line.empty())
                d.writeSp(L + 10, COORDLASTBOTTOM, L + 550, COORDFREE, cFont9 + line);
        }
        const std::string beschr = core::allTrim(s.beschr);
        if (!beschr.empty()) d.writeSp(L + 570, top, L + 1000, COORDFREE, cFont9 + beschr);
        d.writeSp(L + 1020, top, L + 1400, COORDFREE, cFont9 + core::allTrim(s.ansprPer));
        d.line(L, top + h, R, top + h);
        p = top + h;
    }
    d.writeSp(d.nLeftMargin(), p + 50, d.nRightMargin(), COORDFREE, cFont9 + printText(118));
    oReport->closePage();
}

}  // namespace kb::planprint
