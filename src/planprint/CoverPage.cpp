// Page 1 of the plan: title, contractor and site, the parties, the acknowledgement, the contents
// (its page numbers follow at the end of the run), the responsible persons and the distribution
// list. The page sets its own portrait margins, so every coordinate is fixed.

#include <algorithm>
#include <cmath>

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
constexpr long kLogoLeft = 800;
constexpr long D(int k) {
    return L + k * F;  // 535, 890, 1245, 1600
}

// One line of an address block: its size and attributes, its text, the least room it takes
// and, when not 0, its own right edge (left of a picture beside it).
struct BlockLine {
    int size;
    const char* attrs;
    std::string text;
    long minHeight;
    long x2 = 0;
};

std::string blockFont(const BlockLine& l, int less) {
    return "[N 'Arial' S " + std::to_string(l.size - less) + " " + l.attrs + "]";
}

// How many points less (at most three) the lines take so that, written from top down between
// x1 and x2, each at least its least room below the one before and lower when the line above
// wraps, the block ends at limit or above.
int blockLess(print::VpeDoc& d, long x1, long x2, long top, long limit,
              const std::vector<BlockLine>& lines) {
    int less = 0;
    for (;; ++less) {
        long y = top;
        for (const BlockLine& l : lines) {
            d.renderSp(x1, y, l.x2 ? l.x2 : x2, COORDFREE, blockFont(l, less) + l.text);
            y += std::max(l.minHeight, d.nRenderHeight());
        }
        if (y <= limit || less == 3) return less;
    }
}

// Writes the lines as blockLess measures them, less points each. Returns the block's bottom.
long writeBlockLines(print::VpeDoc& d, long x1, long x2, long top,
                     const std::vector<BlockLine>& lines, int less) {
    long y = top;
    for (const BlockLine& l : lines) {
        const long bottom =
            d.writeSp(x1, y, l.x2 ? l.x2 : x2, COORDFREE, blockFont(l, less) + l.text);
        y = std::max(y + l.minHeight, bottom);
    }
    return y;
}

// Writes the lines, a point less each when they would pass limit (blockLess).
long writeBlock(print::VpeDoc& d, long x1, long x2, long top, long limit,
                const std::vector<BlockLine>& lines) {
    return writeBlockLines(d, x1, x2, top, lines, blockLess(d, x1, x2, top, limit, lines));
}

// A party of the plan on the cover: its column and its fields in POS.
struct Beteiligter {
    long x1, x2;
    const char *name, *street, *plz, *ort, *phone, *tax;
    bool allTrimmed;
};
// Client, building owner and safety coordinator: three blocks of one look, each name bold.
const Beteiligter kBeteiligte[] = {
    {L + 50, X1 - 50, "AUFGEBER", "ASTR", "APLZ", "AORT", "ATELEFON", "ASTNR", false},
    {X1 + 50, X2 - 50, "BHNAME", "BHSTR", "BHPLZ", "BHORT", "BHTELEFON", "BHSTNR", false},
    {X2 + 50, R, "SKNAME", "SKSTR", "SKPLZ", "SKORT", "SKTEL", "SKSTNR", true},
};
constexpr long kBeteiligteTop = 930, kBeteiligteLimit = 1230;

// The grid of the responsible persons: a column for each of employer, head of the safety
// service, safety representative and safety coordinator, with its role head and its name.
constexpr long kRolleLinks[] = {P0, P(1), P(2), P(3)};
constexpr long kRolleRechts[] = {P(1), P(2), P(3), R};
constexpr int kRollenTexte[] = {74, 17, 19, 55};
const char* const kRollenNamen[] = {"ARBEITGEBE", "LEITERSICH", "SICHERSPR", "SKNAME"};
// The room between a name and its column's rules; the names' row and how far it may grow
// into the signature row.
constexpr long kNamePadding = 15;
constexpr long kNameRow = 70, kNameRowMax = 110;

// The cover page as it is drawn, top down; every step leaves the document's background and pen
// as the next one expects them.
class Deckblatt {
  public:
    explicit Deckblatt(PosPrint& printer) : p(printer), d(*printer.oDoc) {}

    void beginSeite();
    void printTitel();
    void printAuftragnehmer();
    void printBaustelle();
    void printBeteiligte();
    void printKenntnisnahme();
    void printInhaltTitel();
    void printVerantwortliche();
    void printVerteiler();

  private:
    void grey() {
        d.vpeSetBkgMode(0);
        d.vpeSetBkgColor(p.nShadeColor);
    }
    void plain() { d.vpeSetBkgMode(1); }
    // The lines of a party's block.
    std::vector<BlockLine> beteiligterZeilen(const Beteiligter& b);
    // The font the role heads share: the largest size from 8 to 6 pt that holds the longest.
    std::string rollenKopfFont();
    void printUnterschriften(long top);

    PosPrint& p;
    print::VpeDoc& d;
};

// Page set-up and the small web address at the foot of the page, the footer and the firm head.
void Deckblatt::beginSeite() {
    d.nLeftMargin(L);
    d.nRightMargin(R);
    d.nTopMargin(110);
    d.nBottomMargin(2870);
    const std::string web = coverWebAddress();
    if (!web.empty()) d.writeSp(L, 2840, R, -1, "[N 'Arial' S 5 Ce]" + web);
    d.nBottomMargin(2770);
    ++p.nPage;
    p.startFussZeile();
    p.printFirmenKopf();
}

// The title and the lines under it.
void Deckblatt::printTitel() {
    const bool notice = p.isMitteilung();
    const std::string title = notice ? allTrim(p.printText(62)) : std::string("POS");
    grey();
    d.vpePenSize(0);
    d.writeBoxSp(L, 190, R, 415, p.cFont16BCe + title);
    d.vpePenSize(1);
    plain();
    auto subtitle = [&](int text, long y, long x2) {
        d.writeSp(L, y, x2, COORDFREE, p.cFont10Ce + allTrim(p.printText(text)));
    };
    if (notice) {
        subtitle(63, p.cQmDoc.empty() ? 310 : 290, R - 20);
    } else if (p.cQmDoc.empty()) {
        subtitle(1, 290, R);
        subtitle(2, 350, R);
    } else {
        subtitle(1, 270, R);
        subtitle(2, 310, R);
        d.writeSp(L, 365, R, COORDFREE, p.cFont8Ce + allTrim(p.cQmDoc));
    }
}

// The contractor's address block and logo.
void Deckblatt::printAuftragnehmer() {
    grey();
    d.vpePenSize(0);
    d.writeBoxSp(L, 455, X2, 500, p.cFont10BCe + p.printText(3));
    plain();
    // The lines beside the logo end before it.
    const long beside = p.lLogo ? kLogoLeft - 20 : 0;
    writeBlock(d, L, X2, 520, 800,
               {{12, "B", p.cFName, 65},
                {10, "", p.cStrasse, 45, beside},
                {10, "", plzOrt(p.cPlz, p.cOrt), 45, beside},
                {10, "", rTrim(p.printText(6)) + " " + p.cMwStNr, 45, beside},
                {10, "", rTrim(p.printText(22)) + " " + p.cTelefon, 45, beside}});
    if (!p.lLogo) return;
    if (p.nLogoWidth / 500 > p.nLogoHeight / 300)
        d.picture(kLogoLeft, 570, 1300, -1, p.cLogo, 0);
    else
        d.picture(kLogoLeft, 570, -1, 850, p.cLogo, 0);
}

// The site: its name, street and place beside the contractor, and the rules of both.
void Deckblatt::printBaustelle() {
    grey();
    d.writeBoxSp(X2, 455, R, 500, p.cFont10BCe + p.printText(5));
    plain();
    const std::string siteName = p.cFont10BCe + rTrim(p.posText("BAUSTELLE"));
    d.renderBoxSp(X2, 520, R, -1, siteName);
    const long h = d.nRenderHeight();
    d.writeSp(X2, 520, R, -1, siteName);
    // Street and place wrap in the column and move down below a line that wraps, as far as
    // the block's rule reaches.
    writeBlock(d, X2, R, 525 + h, 800,
               {{10, "CE", rTrim(p.posText("STR")), 45},
                {10, "CE", plzOrt(p.posText("PLZ"), p.posText("ORT")), 45}});
    d.vpePenSize(1);
    d.vpeLine(X2, 450, X2, 800);
    d.vpeLine(L, 500, R, 500);
    d.vpePenSize(0);
}

// Client, building owner and safety coordinator side by side. A name of several lines moves
// the lines below it down; the block ends above the acknowledgement.
void Deckblatt::printBeteiligte() {
    grey();
    d.writeBoxSp(L, 865, X1, 910, p.cFont10BCe + p.printText(4));
    d.writeBoxSp(X1, 865, X2, 910, p.cFont10BCe + p.printText(54));
    d.writeBoxSp(X2, 865, R, 910, p.cFont10BCe + p.printText(52));
    plain();
    // One size for the three blocks: the one the fullest block needs.
    int less = 0;
    std::vector<std::vector<BlockLine>> blocks;
    for (const Beteiligter& b : kBeteiligte) {
        blocks.push_back(beteiligterZeilen(b));
        less = std::max(less,
                        blockLess(d, b.x1, b.x2, kBeteiligteTop, kBeteiligteLimit, blocks.back()));
    }
    long bottom = 1180;
    for (size_t i = 0; i < blocks.size(); ++i)
        bottom = std::max(bottom, writeBlockLines(d, kBeteiligte[i].x1, kBeteiligte[i].x2,
                                                  kBeteiligteTop, blocks[i], less));
    d.vpePenSize(1);
    d.vpeLine(X2, 865, X2, bottom);
    d.vpeLine(X1, 865, X1, bottom);
    d.vpeLine(L, 910, R, 910);
    d.vpePenSize(0);
}

std::vector<BlockLine> Deckblatt::beteiligterZeilen(const Beteiligter& b) {
    auto field = [&](const char* name) {
        return b.allTrimmed ? allTrim(p.posText(name)) : rTrim(p.posText(name));
    };
    std::vector<BlockLine> lines = {{10, "B", field(b.name), 80},
                                    {10, "", field(b.street), 40},
                                    {10, "", plzOrt(field(b.plz), field(b.ort)), 45}};
    if (!allTrim(p.posText(b.phone)).empty())
        lines.push_back({10, "", p.printText(22) + " " + p.posText(b.phone), 45});
    if (!allTrim(p.posText(b.tax)).empty())
        lines.push_back({10, "", p.printText(57) + " " + rTrim(p.posText(b.tax)), 45});
    return lines;
}

// The contractor's acknowledgement of the safety and coordination plan, with its signature.
void Deckblatt::printKenntnisnahme() {
    const std::string signature = existingPicture(p.cUnterschrift);
    if (!signature.empty()) d.picture(1200, 1250, -1, 1450, signature, 0);
    d.writeSp(L, 1240, R, COORDFREE, p.cFont10B + p.printText(56));
    d.writeSp(L, 1315, X1, COORDFREE, p.cFont8 + p.printText(58));
    d.writeSp(X1, 1315, R, COORDFREE, p.cFont8 + p.printText(59));
}

// The contents' title: its rows are written at the end of the run, when it is known which parts
// printed and on which pages.
void Deckblatt::printInhaltTitel() {
    d.writeSp(L, 1440, COORDFREE, COORDFREE, p.cFont12B + rTrim(p.printText(7)));
}

// The grid of the responsible persons: role heads, date, names and signatures.
void Deckblatt::printVerantwortliche() {
    grey();
    d.vpeBox(L, 2200, P0, 2275);
    d.writeBoxSp(P0, 2200, R, 2275, p.cFont8Ce);
    const std::string headFont = rollenKopfFont();
    for (int k = 0; k < 4; ++k)
        d.writeBoxSp(kRolleLinks[k] + 20, 2200, kRolleRechts[k] - 20, 2275,
                     headFont + rTrim(p.printText(kRollenTexte[k])));
    plain();
    d.writeBoxSp(L, 2275, P0, 2320, p.cFont8Ce + rTrim(p.printText(48)));
    d.writeBoxSp(L, 2320, P0, 2390, p.cFont8Ce + rTrim(p.printText(21)));
    // The names share one size, the largest from 8 to 6 pt that holds each in its field a
    // little inside the column rules; names that 6 pt does not hold in the row let it grow
    // into the signature row below.
    std::string names[4];
    for (int k = 0; k < 4; ++k) names[k] = rTrim(p.posText(kRollenNamen[k]));
    std::string nameFont;
    long nameHeight = 0;
    for (int size = 8; size >= 6; --size) {
        nameFont = "[N 'Arial' S " + std::to_string(size) + " CE]";
        nameHeight = kNameRow;
        bool fits = true;
        for (int k = 0; k < 4; ++k) {
            const long width = kRolleRechts[k] - kRolleLinks[k] - 2 * kNamePadding;
            const print::VpeTextLayout lay = d.layoutText(nameFont + names[k], double(width));
            fits = fits && lay.height <= double(kNameRow) + 1e-6 && lay.width <= width + 1e-6;
            nameHeight = std::max(nameHeight, long(std::ceil(lay.height)));
        }
        if (fits) break;
    }
    nameHeight = std::min(nameHeight, kNameRowMax);
    const long nameBottom = 2320 + nameHeight;
    for (int k = 0; k < 4; ++k)
        d.writeBoxSp(kRolleLinks[k] + kNamePadding, 2320, kRolleRechts[k] - kNamePadding,
                     nameBottom, nameFont + names[k]);
    d.writeBoxSp(L, nameBottom, P0, 2475, p.cFont8Ce + rTrim(p.printText(49)));
    // A closed grid: its frame and the rules between its rows and columns.
    d.vpePenSize(1);
    for (long x : {L, P0, P(1), P(2), P(3), R}) d.vpeLine(x, 2200, x, 2475);
    for (long yy : {2200L, 2275L, 2320L, nameBottom, 2475L}) d.vpeLine(L, yy, R, yy);
    d.vpePenSize(0);
    printUnterschriften(nameBottom);
}

std::string Deckblatt::rollenKopfFont() {
    std::string font = p.cFont8Ce;
    for (int size = 8; size >= 6; --size) {
        font = "[N 'Arial' S " + std::to_string(size) + " CE]";
        bool fits = true;
        for (int k = 0; k < 4; ++k) {
            d.renderSp(kRolleLinks[k] + 20, 2200, kRolleRechts[k] - 20, COORDFREE,
                       font + rTrim(p.printText(kRollenTexte[k])));
            fits = fits && d.nRenderHeight() <= 75;
        }
        if (fits) break;
    }
    return font;
}

// Each signature keeps its proportions inside its field of the grid.
void Deckblatt::printUnterschriften(long top) {
    const std::string* signatures[] = {&p.cUnterschriftAg, &p.cUnterschriftLs, &p.cUnterschriftSp,
                                       &p.cUnterschriftSk};
    for (int k = 0; k < 4; ++k) {
        const std::string file = existingPicture(*signatures[k]);
        if (!file.empty())
            fittedPicture(d, kRolleLinks[k] + 40, top + 10, kRolleRechts[k] - 40, 2465, file);
    }
}

// The persons the plan is to be handed to.
void Deckblatt::printVerteiler() {
    grey();
    d.writeBoxSp(L, 2515, R, 2555, p.cFont8Ce + rTrim(p.printText(112)));
    plain();
    const long cols[] = {L, D(1), D(2), D(3), D(4), R};
    const int listTexts[] = {4, 52, 17, 18, 19};
    for (int k = 0; k < 5; ++k)
        d.writeBoxSp(cols[k] + 20, 2555, cols[k + 1] - 20, 2665,
                     p.cFont8Ce + rTrim(p.printText(listTexts[k])));
    // A closed box: the frame and the rules between the columns.
    d.vpePenSize(1);
    for (int k = 0; k <= 5; ++k) d.vpeLine(cols[k], 2555, cols[k], 2715);
    d.vpeLine(L, 2555, R, 2555);
    d.vpeLine(L, 2715, R, 2715);
    d.vpePenSize(0);
}

}  // namespace

void PosPrint::printDeckblatt() {
    Deckblatt deckblatt(*this);
    deckblatt.beginSeite();
    deckblatt.printTitel();
    deckblatt.printAuftragnehmer();
    deckblatt.printBaustelle();
    deckblatt.printBeteiligte();
    deckblatt.printKenntnisnahme();
    deckblatt.printInhaltTitel();
    deckblatt.printVerantwortliche();
    deckblatt.printVerteiler();
    // The next part starts on a new page.
    oReport->closePage();
}

}  // namespace kb::planprint
