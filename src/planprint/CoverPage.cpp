// Page 1 of the plan: title, contractor and site, the parties, the acknowledgement, the contents
// (its page numbers follow at the end of the run), the responsible persons and the distribution
// list. The page sets its own portrait margins, so every coordinate is fixed.

#include "planprint/ClsPosZeilePrint.h"
#include "planprint/PosPrint.h"
#include "platform/core/StringFunctions.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint {

using core::allTrim;
using core::rTrim;
using print::COORDFREE;
using print::COORDLASTBOTTOM;

namespace {
constexpr long L = 180, R = 1955;
constexpr long X1 = L + (R - L) / 3;                           // 771
constexpr long X2 = L + static_cast<long>((R - L) / 3.0 * 2);  // 1363
constexpr long P0 = L + 190;                                   // 370
constexpr long P(int k) {
    return P0 + static_cast<long>((R - P0) / 4.0 * k);  // 766, 1162, 1558
}
constexpr long F = (R - L) / 5;  // 355
constexpr long D(int k) {
    return L + k * F;  // 535, 890, 1245, 1600
}

// One line of an address block: its size and attributes, its text, the least room it takes.
struct BlockLine {
    int size;
    const char* attrs;
    std::string text;
    long minHeight;
};

// Writes the lines from top down between x1 and x2, each at least its least room below the
// one before and lower when the line above wraps; when the block would end below limit, every
// line takes a point less (at most three). Returns the block's bottom.
long writeBlock(print::VpeDoc& d, long x1, long x2, long top, long limit,
                const std::vector<BlockLine>& lines) {
    auto font = [](const BlockLine& l, int less) {
        return "[N 'Arial' S " + std::to_string(l.size - less) + " " + l.attrs + "]";
    };
    int less = 0;
    for (;; ++less) {
        long y = top;
        for (const BlockLine& l : lines) {
            d.renderSp(x1, y, x2, COORDFREE, font(l, less) + l.text);
            y += std::max(l.minHeight, d.nRenderHeight());
        }
        if (y <= limit || less == 3) break;
    }
    long y = top;
    for (const BlockLine& l : lines) {
        const long bottom = d.writeSp(x1, y, x2, COORDFREE, font(l, less) + l.text);
        y = std::max(y + l.minHeight, bottom);
    }
    return y;
}
}  // namespace

void PosPrint::printDeckblatt() {
    print::VpeDoc& d = *oDoc;
    auto grey = [&] {
        d.vpeSetBkgMode(0);
        d.vpeSetBkgColor(nShadeColor);
    };
    auto plain = [&] { d.vpeSetBkgMode(1); };
    const bool notice = isMitteilung();

    // 1. Page set-up and the small web address at the foot of the page.
    d.nLeftMargin(L);
    d.nRightMargin(R);
    d.nTopMargin(110);
    d.nBottomMargin(2870);
    const std::string web = coverWebAddress();
    if (!web.empty()) d.writeSp(L, 2840, R, -1, "[N 'Arial' S 5 Ce]" + web);
    d.nBottomMargin(2770);
    ++nPage;
    startFussZeile();
    printFirmenKopf();

    // 2. Title and the lines under it.
    const std::string title = notice ? allTrim(printText(62)) : std::string("POS");
    grey();
    d.vpePenSize(0);
    d.writeBoxSp(L, 190, R, 415, cFont16BCe + title);
    d.vpePenSize(1);
    plain();
    auto subtitle = [&](int text, long y, long x2) {
        d.writeSp(L, y, x2, COORDFREE, cFont10Ce + allTrim(printText(text)));
    };
    if (notice) {
        subtitle(63, cQmDoc.empty() ? 310 : 290, R - 20);
    } else if (cQmDoc.empty()) {
        subtitle(1, 290, R);
        subtitle(2, 350, R);
    } else {
        subtitle(1, 270, R);
        subtitle(2, 310, R);
        d.writeSp(L, 365, R, COORDFREE, cFont8Ce + allTrim(cQmDoc));
    }

    // 3. Contractor and site.
    grey();
    d.vpePenSize(0);
    d.writeBoxSp(L, 455, X2, 500, cFont10BCe + printText(3));
    plain();
    writeBlock(d, L, X2, 520, 800,
               {{12, "B", cFName, 65},
                {10, "", cStrasse, 45},
                {10, "", plzOrt(cPlz, cOrt), 45},
                {10, "", rTrim(printText(6)) + " " + cMwStNr, 45},
                {10, "", rTrim(printText(22)) + " " + cTelefon, 45}});
    if (lLogo) {
        if (nLogoWidth / 500 > nLogoHeight / 300)
            d.picture(800, 570, 1300, -1, cLogo, 0);
        else
            d.picture(800, 570, -1, 850, cLogo, 0);
    }
    grey();
    d.writeBoxSp(X2, 455, R, 500, cFont10BCe + printText(5));
    plain();
    const std::string siteName = cFont10BCe + rTrim(posText("BAUSTELLE"));
    d.renderBoxSp(X2, 520, R, -1, siteName);
    const long h = d.nRenderHeight();
    d.writeSp(X2, 520, R, -1, siteName);
    d.writeSp(X2, 525 + h, R, 570 + h, cFont10Ce + rTrim(posText("STR")));
    d.writeSp(X2, 570 + h, R, 615 + h, cFont10Ce + plzOrt(posText("PLZ"), posText("ORT")));
    d.vpePenSize(1);
    d.vpeLine(X2, 450, X2, 800);
    d.vpeLine(L, 500, R, 500);
    d.vpePenSize(0);

    // 4. Client, building owner and safety coordinator.
    grey();
    d.writeBoxSp(L, 865, X1, 910, cFont10BCe + printText(4));
    d.writeBoxSp(X1, 865, X2, 910, cFont10BCe + printText(54));
    d.writeBoxSp(X2, 865, R, 910, cFont10BCe + printText(52));
    plain();
    struct Party {
        long x1, x2;
        const char *name, *street, *plz, *ort, *phone, *tax;
        bool boldName, allTrimmed;
    };
    const Party parties[] = {
        {L + 50, X1 - 50, "AUFGEBER", "ASTR", "APLZ", "AORT", "ATELEFON", "ASTNR", true, false},
        {X1 + 50, X2 - 50, "BHNAME", "BHSTR", "BHPLZ", "BHORT", "BHTELEFON", "BHSTNR", true, false},
        {X2 + 50, R, "SKNAME", "SKSTR", "SKPLZ", "SKORT", "SKTEL", "SKSTNR", false, true},
    };
    // A name of several lines moves the lines below it down; the block ends above the
    // acknowledgement.
    long partiesBottom = 1180;
    for (const Party& p : parties) {
        auto field = [&](const char* name) {
            return p.allTrimmed ? allTrim(posText(name)) : rTrim(posText(name));
        };
        std::vector<BlockLine> lines = {{10, p.boldName ? "B" : "", field(p.name), 80},
                                        {10, "", field(p.street), 40},
                                        {10, "", plzOrt(field(p.plz), field(p.ort)), 45}};
        if (!allTrim(posText(p.phone)).empty())
            lines.push_back({10, "", printText(22) + " " + posText(p.phone), 45});
        if (!allTrim(posText(p.tax)).empty())
            lines.push_back({10, "", printText(57) + " " + rTrim(posText(p.tax)), 45});
        partiesBottom = std::max(partiesBottom, writeBlock(d, p.x1, p.x2, 930, 1230, lines));
    }
    d.vpePenSize(1);
    d.vpeLine(X2, 865, X2, partiesBottom);
    d.vpeLine(X1, 865, X1, partiesBottom);
    d.vpeLine(L, 910, R, 910);
    d.vpePenSize(0);

    // 5. The contractor's acknowledgement of the safety and coordination plan.
    const std::string signature = existingPicture(cUnterschrift);
    if (!signature.empty()) d.picture(1200, 1250, -1, 1450, signature, 0);
    d.writeSp(L, 1240, R, COORDFREE, cFont10B + printText(56));
    d.writeSp(L, 1315, X1, COORDFREE, cFont8 + printText(58));
    d.writeSp(X1, 1315, R, COORDFREE, cFont8 + printText(59));

    // 6. The contents: its rows are written at the end of the run, when it is known which
    // parts printed and on which pages.
    d.writeSp(L, 1440, COORDFREE, COORDFREE, cFont12B + rTrim(printText(7)));

    // 7. The responsible persons.
    const long left[] = {P0, P(1), P(2), P(3)};
    const long right[] = {P(1), P(2), P(3), R};
    grey();
    d.vpeBox(L, 2200, P0, 2275);
    d.writeBoxSp(P0, 2200, R, 2275, cFont8Ce);
    // The role heads share one size that holds the longest of them.
    const int roleTexts[] = {74, 17, 19, 55};
    std::string headFont = cFont8Ce;
    for (int size = 8; size >= 6; --size) {
        headFont = "[N 'Arial' S " + std::to_string(size) + " CE]";
        bool fits = true;
        for (int k = 0; k < 4; ++k) {
            d.renderSp(left[k] + 20, 2200, right[k] - 20, COORDFREE,
                       headFont + rTrim(printText(roleTexts[k])));
            fits = fits && d.nRenderHeight() <= 75;
        }
        if (fits) break;
    }
    for (int k = 0; k < 4; ++k)
        d.writeBoxSp(left[k] + 20, 2200, right[k] - 20, 2275,
                     headFont + rTrim(printText(roleTexts[k])));
    plain();
    d.writeBoxSp(L, 2275, P0, 2320, cFont8Ce + rTrim(printText(48)));
    d.writeBoxSp(L, 2320, P0, 2390, cFont8Ce + rTrim(printText(21)));
    const char* names[] = {"ARBEITGEBE", "LEITERSICH", "SICHERSPR", "SKNAME"};
    for (int k = 0; k < 4; ++k)
        d.writeBoxSp(left[k], 2320, right[k], 2390, cFont8Ce + rTrim(posText(names[k])));
    d.writeBoxSp(L, 2390, P0, 2475, cFont8Ce + rTrim(printText(49)));
    d.vpePenSize(1);
    for (long x : left) d.vpeLine(x, 2200, x, 2475);
    for (long yy : {2275L, 2320L, 2390L}) d.vpeLine(L, yy, R, yy);
    d.vpePenSize(0);
    // Each signature keeps its proportions inside its field of the grid.
    const std::string* signatures[] = {&cUnterschriftAg, &cUnterschriftLs, &cUnterschriftSp,
                                       &cUnterschriftSk};
    for (int k = 0; k < 4; ++k) {
        const std::string file = existingPicture(*signatures[k]);
        if (!file.empty()) fittedPicture(d, left[k] + 40, 2400, right[k] - 40, 2465, file);
    }

    // 8. The persons the plan is to be handed to.
    grey();
    d.writeBoxSp(L, 2515, R, 2555, cFont8Ce + rTrim(printText(112)));
    plain();
    const long cols[] = {L, D(1), D(2), D(3), D(4), R};
    const int listTexts[] = {4, 52, 17, 18, 19};
    for (int k = 0; k < 5; ++k)
        d.writeBoxSp(cols[k] + 20, 2555, cols[k + 1] - 20, 2665,
                     cFont8Ce + rTrim(printText(listTexts[k])));
    d.vpePenSize(1);
    for (int k = 1; k <= 4; ++k) d.vpeLine(D(k), 2555, D(k), 2715);
    d.vpeLine(L, 2555, R, 2555);
    d.vpePenSize(0);

    // 9. The next part starts on a new page.
    oReport->closePage();
}

}  // namespace kb::planprint
