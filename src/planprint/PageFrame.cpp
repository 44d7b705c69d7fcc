// The frame every page of the plan shares: firm head, footer, part heading, boxed text and the
// plan part table. L, R, T and B are the current page's margins at the moment of the call.

#include <algorithm>

#include "appstate/EnhancedAppState.h"
#include "appstate/PrintTexts.h"
#include "planprint/PosPrint.h"
#include "platform/core/Services.h"
#include "platform/core/StringFunctions.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint {

using core::Value;
using print::COORDFREE;

namespace {
// A logo is never narrowed below this width: a long contractor name wraps beside it instead.
constexpr long kMinLogoWidth = 500;
}  // namespace

// The head stands above the part's title band at T + 90.
constexpr long kHeadRoom = 90;

std::string PosPrint::fittingFont(int size, int minSize, const std::string& attrs,
                                  const std::string& text, long width, long room) {
    print::VpeDoc& d = *oDoc;
    std::string font;
    for (int s = size; s >= minSize; --s) {
        font = "[N 'Arial' S " + std::to_string(s) + (attrs.empty() ? "" : " " + attrs) + "]";
        // A number or code is never broken, so it must also fit the width on its line.
        const print::VpeTextLayout lay = d.layoutText(font + text, double(width));
        if (lay.height <= double(room) + 1e-6 && lay.width <= double(width) + 1e-6) break;
    }
    return font;
}

void PosPrint::printFirmenKopf() {
    print::VpeDoc& d = *oDoc;
    const long L = d.nLeftMargin(), R = d.nRightMargin(), T = d.nTopMargin();
    const long m = (R - L) / 2;  // an absolute x, not added to L
    const std::string site = core::allTrim(posText("BAUSTELLE"));
    const std::string align = site.empty() ? "CE" : "R";
    // A long site or firm name takes a smaller font rather than running into the title band.
    if (!site.empty())
        d.writeSp(L, T, m, COORDFREE, fittingFont(10, 6, "", site, m - L, kHeadRoom) + site);
    long nameRight = R;
    if (lLogo) {
        // The logo's width for a height of 100, from the picture itself.
        d.renderPicture(COORDFREE, 100, cLogo);
        long w = d.nRenderWidth();
        d.renderBoxSp(m, T, COORDFREE, COORDFREE, "[N 'Arial' S 10 " + align + "]" + cFName);
        const long n = d.nRenderWidth();
        if (w + n > R - m && w > kMinLogoWidth) w = std::max(R - m - n - 20, kMinLogoWidth);
        nameRight = R - w - 20;
        d.vpePenSize(0);
        d.picture(R - w, 80, R, -1, cLogo, 0);
    }
    d.writeSp(m, T, nameRight, COORDFREE,
              fittingFont(10, 6, align, cFName, nameRight - m, kHeadRoom) + cFName);
}

long PosPrint::printFussZeile(const Value& lPrint) {
    print::VpeDoc& d = *oDoc;
    const long L = d.nLeftMargin(), R = d.nRightMargin(), B = d.nBottomMargin();
    const bool qm = !cQmDoc.empty();
    const std::string date = dDruckDatum.toText();
    // With the quality-management text the date has its label: the box holds the longer label
    // of both languages and the date on one line, so every plan's footer looks the same.
    long dateWidth = 275;
    if (qm) {
        auto& ini = appstate::appState().oTexteIni;
        for (const char language : {'D', 'I'}) {
            const std::string label = ini ? appstate::printText(*ini, 34, language) : printText(34);
            d.renderSp(L, COORDFREE, COORDFREE, COORDFREE, cFont8 + label + ": " + date);
            dateWidth = std::max(dateWidth, d.nRenderWidth() + 10);
        }
    }
    const long W = R - L, S = W - dateWidth - 270;
    long b, c, dd;
    if (!qm) {
        b = (S * 50) / 100;
        c = S - b;
        dd = 270;
    } else {
        b = c = (S * 40) / 100;
        dd = S - b - c;
    }
    const long x0 = L, x1 = L + dateWidth, x2 = x1 + b;
    long x3 = x2 + c, x4 = x3 + dd;
    if (!qm)
        x3 = R - 270;
    else
        x4 = R - 270;

    const std::string client = core::rTrim(posText("AUFGEBER"));
    d.renderBoxSp(x1, COORDFREE, x2, COORDFREE, cFont8 + core::rTrim(cFName));
    long h = d.nRenderHeight();
    d.renderBoxSp(x2, COORDFREE, x3, COORDFREE, cFont8 + client);
    h = std::max(h, d.nRenderHeight());
    if (qm) {
        d.renderBoxSp(x3, COORDFREE, x4, COORDFREE, cFont8 + client);
        h = std::max(h, d.nRenderHeight());
    }
    if (!(lPrint.isLogical() && lPrint.asLogical())) return h;

    d.vpeSetAutoBreak(1);
    const long y1 = B + 10, y2 = B + h + 10;
    const std::string p = std::to_string(d.vpeGetCurrentPage()), t = std::to_string(nPage);
    if (!qm) {
        d.writeSp(x0, y1, x1, y2, cFont8 + date);
        d.writeSp(x1, y1, x3, y2, cFont8Ce + creditLine(cSprache));
        d.writeSp(R - 270, y1, R, y2,
                  cFont8Ce + printText(15) + " " + p + " " + printText(88) + " " + t);
    } else {
        d.writeSp(x0, y1, x1, y2, cFont8 + printText(34) + ": " + date);
        d.writeSp(x1, y1, x3, y2, cFont8Ce + creditLine(cSprache));
        d.writeBoxSp(x3, y1, x4, y2, cFont8Ce + cQmDoc);
        d.writeBoxSp(R - 270, y1, R, y2,
                     cFont8Ce + printText(15) + ": " + p + " " + printText(88) + " " + t);
    }
    return h;
}

void PosPrint::startFussZeile() {
    if (nFussStart == 0) nFussStart = oDoc->vpeGetCurrentPage();
}

long PosPrint::printHeaderAbschnitt(int nPart, const std::string& cTitle, const Value&) {
    printFirmenKopf();
    ++nPage;
    addPage(nPart, 1, nPage);
    const long L = oDoc->nLeftMargin(), R = oDoc->nRightMargin(), T = oDoc->nTopMargin();
    return printBoxedText(cFont12BCe, cTitle, L, T + 90, R, T + 200, Value(true), Value(false));
}

long PosPrint::printBoxedText(const std::string& cFont, const std::string& cText, long nLeft,
                              long nTop, long nRight, long nBottom, const Value& lShade,
                              const Value& lFrame) {
    print::VpeDoc& d = *oDoc;
    const bool shade = lShade.isLogical() ? lShade.asLogical() : true;
    const bool frame = lFrame.isLogical() ? lFrame.asLogical() : true;
    d.vpePenSize(frame ? 1 : 0);
    d.renderSp(nLeft + 10, 200, nRight - 10, COORDFREE, cFont + cText);
    const long h = d.nRenderHeight() + 20;
    if (shade) {
        d.vpeSetBkgMode(0);
        d.vpeSetBkgColor(0xE6E6E6);
        d.vpeBox(nLeft, nTop, nRight, nBottom);
        d.vpeSetBkgMode(1);
    }
    d.writeSp(nLeft + 10, nTop + ((nBottom - nTop) - h) / 2 + 10, nRight - 10, COORDFREE,
              cFont + cText);
    if (frame) d.vpePenSize(1);
    return h;
}

void PosPrint::beginNextPage(int nPart, bool startFooter, const std::function<void()>& setUp) {
    ++nPage;
    if (startFooter) startFussZeile();
    addPage(nPart, 1, nPage);
    oReport->closePage();
    if (setUp) setUp();
    printFirmenKopf();
}

long PosPrint::printHeadingBand(const std::string& cTitle) {
    print::VpeDoc& d = *oDoc;
    const long L = d.nLeftMargin(), R = d.nRightMargin(), T = d.nTopMargin();
    d.vpeSetBkgMode(0);
    d.vpeSetBkgColor(nShadeColor);
    d.writeBox({L, T + 90}, {R, T + 200});
    d.vpeSetBkgMode(1);
    const long band = d.vpeGet(print::COORDLASTBOTTOM);
    d.renderSp(L, COORDFREE, COORDFREE, COORDFREE, cFont12BCe + cTitle);
    const long h = d.nRenderHeight();
    d.writeSp(L, T + 90 + (h > 110 ? 0 : (110 - h) / 2), R, COORDFREE, cFont12BCe + cTitle);
    return band;
}

void PosPrint::addPage(int nPart, int nCount, int nPage) {
    core::services().debugOutput("Abschnitt: " + std::to_string(nPart) + ": Anzahl " +
                                 std::to_string(nCount) + ", Gesamt:" + std::to_string(nPage));
    for (PartEntry& e : aParts) {
        if (e.key == nPart) {
            ++e.count;
            return;
        }
    }
    aParts.push_back({nPart, nPage, nCount});
}

}  // namespace kb::planprint
