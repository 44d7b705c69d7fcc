// Teil 1: the information texts, one numbered row each (number, title, text) on portrait pages
// that each start with the firm head and the grey title box. Rows are never split: a row that
// does not fit goes to the next page whole.

#include <cmath>
#include <cstdio>

#include "planprint/PosPrint.h"
#include "platform/core/StringFunctions.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint {

using print::COORDFREE;

namespace {
// INFORM.PUNKT is N 2: the point number stands right-aligned in that width.
constexpr int kPunktWidth = 2;
// The room of the number before its title, which starts 70 to the right of it.
constexpr long kNumberWidth = 65;

void setInformMargins(print::VpeDoc& d, long bottom) {
    d.nLeftMargin(180);
    d.nRightMargin(1955);
    d.nTopMargin(110);
    d.nBottomMargin(bottom);
}
}  // namespace

static std::string informNumber(double punkt) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*.0f", kPunktWidth, punkt);
    return "1." + core::rTrim(buf) + ".";
}

void PosPrint::printInform() {
    print::VpeDoc& d = *oDoc;
    setInformMargins(d, 2770);
    const long bottom = 2770 - printFussZeile(core::Value(false));
    setInformMargins(d, bottom);
    const long L = d.nLeftMargin(), R = d.nRightMargin(), T = d.nTopMargin();
    long y = T + 240;
    if (aInform.empty()) {
        addPage(kPartInform, 0, nPage);
        return;
    }
    const std::string title = printText(16);
    d.renderSp(L, y, COORDFREE, COORDFREE, cFont9 + "1");
    const long oneLine = d.nRenderHeight();
    const double ascent = d.layoutText(cFont9 + "1", -1).ascent;
    for (size_t i = 0; i < aInform.size(); ++i) {
        const InformRow& row = aInform[i];
        const std::string number = informNumber(row.punkt);
        const std::string beschr = core::allTrim(row.beschr), text = core::allTrim(row.text);
        d.renderSp(L + 80, 1, L + 415, COORDFREE, cFont9 + beschr);
        long h = d.nRenderHeight();
        d.renderSp(L + 435, 1, R, COORDFREE, cFont9 + text);
        h = std::max(h, d.nRenderHeight());

        const bool overflow = y + h + 60 > d.nBottomMargin();
        if (i == 0 || overflow) {
            ++nPage;
            startFussZeile();
            addPage(kPartInform, 1, nPage);
            if (overflow) {
                // On the untouched page the cover leaves this adds no page.
                oReport->closePage();
                setInformMargins(d, bottom);
                y = T + 240;
            }
            printFirmenKopf();
            d.vpeSetBkgMode(0);
            d.vpeSetBkgColor(nShadeColor);
            d.vpeBox(L, T + 90, R, T + 200);
            d.vpeSetBkgMode(1);
            d.renderSp(L, COORDFREE, COORDFREE, COORDFREE, cFont12BCe + title);
            const long t = d.nRenderHeight();
            // A title of several lines starts at the box's top rather than above it.
            d.writeSp(L, T + 90 + std::max(0L, (110 - t) / 2), R, COORDFREE, cFont12BCe + title);
        }
        // A two-digit point number takes a smaller size rather than running into its title,
        // on the title's baseline.
        const std::string numberFont = fittingFont(9, 6, "", number, kNumberWidth, oneLine);
        const double lower =
            ascent - d.layoutText(numberFont + number, double(kNumberWidth)).ascent;
        d.writeSp(L + 10, y + std::lround(lower), L + 10 + kNumberWidth, COORDFREE,
                  numberFont + number);
        d.writeSp(L + 80, y, L + 415, COORDFREE, cFont9 + beschr);
        d.writeSp(L + 435, y, R, COORDFREE, cFont9 + text);
        // The column rule runs down the rows only, not to the foot of a page they leave free.
        d.line(L + 425, i == 0 || overflow ? T + 245 : y, L + 425, y + h + 10);
        y += h + 10;
        d.line(L, y, R, y);
    }
    oReport->closePage();
}

}  // namespace kb::planprint
