// Page 1 of the plan: title, contractor and site, the parties, the acknowledgement, the contents
// (its page numbers follow at the end of the run), the responsible persons and the distribution
// list. The page sets its own portrait margins, so every coordinate is fixed.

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
    d.writeSp(L, 520, X2, 585, cFont12B + cFName);
    d.writeSp(L, 585, X2, 630, cFont10 + cStrasse);
    d.writeSp(L, 630, X2, 675, cFont10 + cPlz + " " + cOrt);
    d.writeSp(L, 675, X2, 720, cFont10 + rTrim(printText(6)) + " " + cMwStNr);
    d.writeSp(L, 720, X2, 765, cFont10 + rTrim(printText(22)) + " " + cTelefon);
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
    d.writeSp(X2, 570 + h, R, 615 + h,
              cFont10Ce + rTrim(posText("PLZ")) + " " + rTrim(posText("ORT")));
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
        long x1, x2, taxX2, taxY2;
        const char *name, *street, *plz, *ort, *phone, *tax;
        bool boldName, allTrimmed;
    };
    const Party parties[] = {
        {L + 50, X1 - 50, X1 - 50, 1210, "AUFGEBER", "ASTR", "APLZ", "AORT", "ATELEFON", "ASTNR",
         true, false},
        {X1 + 50, X2 - 50, X2, 1220, "BHNAME", "BHSTR", "BHPLZ", "BHORT", "BHTELEFON", "BHSTNR",
         true, false},
        {X2 + 50, R, R, 1200, "SKNAME", "SKSTR", "SKPLZ", "SKORT", "SKTEL", "SKSTNR", false, true},
    };
    for (const Party& p : parties) {
        auto field = [&](const char* name) {
            return p.allTrimmed ? allTrim(posText(name)) : rTrim(posText(name));
        };
        d.writeSp(p.x1, 930, p.x2, 1010, (p.boldName ? cFont10B : cFont10) + field(p.name));
        d.writeSp(p.x1, 1010, p.x2, 1050, cFont10 + field(p.street));
        d.writeSp(p.x1, 1050, p.x2, 1095, cFont10 + field(p.plz) + " " + field(p.ort));
        if (!allTrim(posText(p.phone)).empty())
            d.writeSp(p.x1, 1095, p.x2, 1140, cFont10 + printText(22) + " " + posText(p.phone));
        if (!allTrim(posText(p.tax)).empty())
            d.writeSp(p.x1, 1140, p.taxX2, p.taxY2,
                      cFont10 + printText(57) + rTrim(posText(p.tax)));
    }
    d.vpePenSize(1);
    d.vpeLine(X2, 865, X2, 1180);
    d.vpeLine(X1, 865, X1, 1180);
    d.vpeLine(L, 910, R, 910);
    d.vpePenSize(0);

    // 5. The contractor's acknowledgement of the safety and coordination plan.
    const std::string signature = existingPicture(cUnterschrift);
    if (!signature.empty()) d.picture(1200, 1250, -1, 1450, signature, 0);
    d.writeSp(L, 1240, R, COORDFREE, cFont10B + printText(56));
    d.writeSp(L, 1315, X1, COORDFREE, cFont8 + printText(58));
    d.writeSp(X1, 1315, R, COORDFREE, cFont8 + printText(59));

    // 6. The contents; the page numbers are written at the end of the run.
    d.writeSp(L, 1440, COORDFREE, COORDFREE, cFont12B + rTrim(printText(7)));
    const std::string part = rTrim(printText(8));
    d.renderSp(L, 1640, COORDFREE, COORDFREE, cFont12 + part);
    const long rowHeight = d.nRenderHeight();
    long y = 1520;
    for (int i = 1; i <= (notice ? 3 : 7); ++i) {
        d.writeSp(L, y, COORDFREE, COORDFREE, cFont12 + part + " " + std::to_string(i));
        const int key = notice && i > 1 ? 63 + i : 1000 + i;
        d.writeSp(L + 260, y, COORDFREE, COORDFREE, cFont12 + rTrim(printText(key)));
        d.line(L, COORDLASTBOTTOM, R, COORDLASTBOTTOM);
        y += rowHeight + 40;
    }

    // 7. The responsible persons.
    const long left[] = {P0, P(1), P(2), P(3)};
    const long right[] = {P(1), P(2), P(3), R};
    grey();
    d.vpeBox(L, 2200, P0, 2275);
    d.writeBoxSp(P0, 2200, R, 2275, cFont8Ce);
    const int roleTexts[] = {74, 17, 19, 55};
    for (int k = 0; k < 4; ++k)
        d.writeBoxSp(left[k] + 20, 2200, right[k] - 20, 2275,
                     cFont8Ce + rTrim(printText(roleTexts[k])));
    plain();
    d.writeBoxSp(L, 2275, P0, 2320, cFont8Ce + rTrim(printText(48)));
    d.writeBoxSp(L, 2320, P0, 2390, cFont8Ce + rTrim(printText(21)));
    const char* names[] = {"ARBEITGEBE", "LEITERSICH", "SICHERSPR", "SKNAME"};
    for (int k = 0; k < 4; ++k)
        d.writeBoxSp(left[k], 2320, right[k], 2390, cFont8Ce + rTrim(posText(names[k])));
    d.writeBoxSp(L, 2390, P0, 2510, cFont8Ce + rTrim(printText(49)));
    d.vpePenSize(1);
    for (long x : left) d.vpeLine(x, 2200, x, 2475);
    for (long yy : {2275L, 2320L, 2390L}) d.vpeLine(L, yy, R, yy);
    d.vpePenSize(0);
    const std::string* signatures[] = {&cUnterschriftAg, &cUnterschriftLs, &cUnterschriftSp,
                                       &cUnterschriftSk};
    for (int k = 0; k < 4; ++k) {
        const std::string file = existingPicture(*signatures[k]);
        if (!file.empty()) d.picture(left[k] + 40, 2400, right[k] - 40, -1, file, 0);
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
