// Teil 2: working hours, the contractor's numbers, the eight site roles and the plan's persons
// with signature fields and qualifications, on landscape pages. Person rows that no longer fit
// go to a new page, which repeats the heading and both head rows of the persons table.

#include <algorithm>
#include <string>
#include <vector>

#include "appstate/EnhancedAppState.h"
#include "data/AppDbServer.h"
#include "data/MasterTables.h"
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

// The column edges every table of the part shares.
struct Edges {
    long a, d;
    unsigned c1() const { return unsigned(a + 592); }
    unsigned c2() const { return unsigned(a + 1032); }
    unsigned c3() const { return unsigned(a + 1472); }
    unsigned c4() const { return unsigned(a + 1912); }
};

// The qualification columns: one for each qualification that has a name, sharing the 740 at
// the right edge; a qualification without a name has no column (nobody could read its tick).
struct QualifColumn {
    size_t index;  // 0 to 9
    unsigned left, right;
};
std::vector<QualifColumn> qualifColumns(const Edges& e, const std::vector<std::string>& names) {
    std::vector<size_t> named;
    for (size_t k = 0; k < 10 && k < names.size(); ++k)
        if (!core::allTrim(names[k]).empty()) named.push_back(k);
    std::vector<QualifColumn> out;
    const long n = long(named.size()), start = e.d - 740;
    for (long j = 0; j < n; ++j)
        out.push_back(
            {named[size_t(j)], unsigned(start + 740 * j / n), unsigned(start + 740 * (j + 1) / n)});
    return out;
}

const std::vector<std::string>& qualifNames(const std::string& language) {
    // Italian and English plans print with "I" and take the Italian names.
    const auto& app = appstate::appState();
    return language == "I" ? app.aQualifI : app.aQualifD;
}

}  // namespace

void PosPrint::setLandscapePage(long footer) {
    print::VpeDoc& d = *oDoc;
    d.setLandscape();
    d.nLeftMargin(150);
    d.nRightMargin(2800);
    d.nTopMargin(110);
    d.nBottomMargin(1980);
    d.nBottomMargin(1980 - (footer < 0 ? printFussZeile(Value(false)) : footer));
}

long PosPrint::printPersonenKopf(ClsPosZeilePrint& row, long y, bool draw) {
    print::VpeDoc& d = *oDoc;
    const Edges e{d.nLeftMargin(), d.nRightMargin()};
    row.clearColumns();
    row.shaded(true);
    row.distanzBottom(20);
    row.addColumn(unsigned(e.a), e.c1(), cFont9Ce, printText(90));
    row.addColumn(e.c1(), e.c2(), cFont9Ce, printText(21));
    row.addColumn(e.c2(), e.c3(), cFont9Ce, printText(101));
    row.addColumn(e.c3(), e.c4(), cFont9Ce, printText(103));
    row.addColumn(e.c4(), unsigned(e.d), cFont9Ce, printText(73));
    y += draw ? row.print(d, y) : row.render(d);

    const std::vector<std::string>& names = qualifNames(cSprache);
    row.clearColumns();
    row.shaded(false);
    row.addColumn(unsigned(e.a), e.c1(), cFont9Ce, " ");
    row.addColumn(e.c1(), e.c2(), cFont9Ce, " ");
    row.addColumn(e.c2(), e.c3(), cFont9Ce, " ");
    row.addColumn(e.c3(), e.c4(), cFont8Ce, printText(102));
    row.addColumn(e.c4(), unsigned(e.d), cFont9Ce, " ");
    for (const QualifColumn& q : qualifColumns(e, names))
        row.addColumn(q.left, q.right, cFont7Rot, names[q.index]);
    return y + (draw ? row.print(d, y, 0) : row.render(d));
}

void PosPrint::printMitarbeiter() {
    setLandscapePage();
    print::VpeDoc& d = *oDoc;
    const Edges e{d.nLeftMargin(), d.nRightMargin()};
    const bool notice = isMitteilung();
    const std::string arbZeit = core::allTrim(posText("ARBZEIT"));
    const bool hours = !arbZeit.empty() && !notice;
    if (aPersonen.empty() && aSubunter.empty() && cAmName.empty() && !hours) {
        addPage(kPartMitarbeiter, 0, nPage);
        return;
    }
    printHeaderAbschnitt(kPartMitarbeiter, printText(notice ? 67 : 53), Value(true));
    long y = d.vpeGet(COORDLASTBOTTOM) + 50;

    ClsPosZeilePrint row;
    if (hours) {
        row.shaded(true);
        row.addColumn(unsigned(e.a), e.c1(), cFont9Ce, printText(111));
        row.addColumn(e.c1(), unsigned(e.d), cFont9Ce, arbZeit);
        row.print(d, y + 30);
        y = d.vpeGet(COORDLASTBOTTOM) + 50;
    }
    if (notice) {
        oReport->closePage();
        return;
    }

    // The contractor's numbers, each only when it has a value.
    std::vector<std::pair<std::string, std::string>> numbers;
    auto add = [&](int text, std::string value) {
        if (!value.empty()) numbers.emplace_back(printText(text), std::move(value));
    };
    if (oFirma && oFirma->used()) {
        add(104, oFirma->getKollVert(Value(cSprache)));
        add(105, oFirma->getInailNr());
        const Value inps = oFirma->fgTrim(Value("INPSNR"));
        const Value kasse = oFirma->fgTrim(Value("BAUARBKASS"));
        add(106, inps.isString() ? inps.asString() : std::string());
        add(107, kasse.isString() ? kasse.asString() : std::string());
    }
    // A pair's row grows with its value (five agreements take several lines) and the rows
    // below move down.
    for (const auto& [label, value] : numbers) {
        d.renderSp(e.c1(), y, e.d, COORDFREE, cFont9 + value);
        const long h = std::max(40L, d.nRenderHeight());
        d.writeSp(e.a, y, e.c1(), y + 40, cFont9B + label);
        d.writeSp(e.c1(), y, e.d, y + h, cFont9 + value);
        y += h + 5;
    }

    // The roles table.
    y += 20;
    row.clearColumns();
    row.shaded(true);
    row.addColumn(unsigned(e.a), e.c1(), cFont9Ce, printText(89));
    row.addColumn(e.c1(), e.c2(), cFont9Ce, printText(21));
    row.addColumn(e.c2(), e.c3(), cFont9Ce, printText(22));
    row.addColumn(e.c3(), e.c4(), cFont9Ce, printText(108));
    row.addColumn(e.c4(), unsigned(e.d), cFont9Ce, "");
    y += row.print(d, y);
    auto roleRow = [&](int text, const std::string& name, const std::string& phone,
                       const std::string& email) {
        row.clearColumns();
        row.shaded(false);
        row.distanzBottom(10);
        row.addColumn(unsigned(e.a + 10), e.c1(), cFont8, printText(text));
        row.addColumn(e.c1(), e.c2(), cFont8, name);
        row.addColumn(e.c2(), e.c3(), cFont8, phone);
        row.addColumn(e.c3(), e.c4(), cFont8, email);
        row.addColumn(e.c4(), unsigned(e.d), cFont8, "");
        y += row.print(d, y);
    };
    for (const RoleField& r : roleFields()) {
        const Value nr = posField(r.nr);
        const double n = nr.isNumber() ? nr.asNumber() : 0;
        std::string email;
        if (n > 0 && oPersonen && oPersonen->used() &&
            oPersonen->seek(Value(data::keyText(n, 10)))) {
            const Value v = oPersonen->fgTrim(Value("EMAIL"));
            if (v.isString()) email = v.asString();
        }
        roleRow(r.text, posText(r.name), posText(r.phone), email);
    }
    roleRow(60, cAmName, cAmTelefon, cAmEmail);
    y += 100;

    // The persons table.
    const std::vector<QualifColumn> qualifs = qualifColumns(e, qualifNames(cSprache));
    const bool selection = appstate::appState().lMaSelektionsDruck;
    bool headPending = true;
    for (const PersonRow& p : aPersonen) {
        row.clearColumns();
        row.distanzBottom(10);
        row.shaded(false);
        unsigned start = unsigned(e.a);
        if (selection) {
            row.addCheckBox(unsigned(e.a), unsigned(e.a + 40), false, false);
            start = unsigned(e.a + 40);
        }
        row.addColumn(start, e.c1(), cFont8, core::allTrim(p.role));
        row.addColumn(e.c1(), e.c2(), cFont8, core::allTrim(p.name));
        row.addColumn(e.c2(), e.c3(), cFont8, core::allTrim(p.matrikel));
        const std::string signature = existingPicture(core::allTrim(p.unterschr));
        if (!signature.empty())
            row.addBitmap(e.c3(), 2, e.c4(), 60, signature, true);
        else
            row.addColumn(e.c3(), e.c4(), cFont8, "", true);
        for (const QualifColumn& q : qualifs)
            row.addCheckBox(q.left, q.right, p.qualif[q.index], true);
        // Without a named qualification the area stays one empty cell: the row's rules still
        // reach the table's right edge.
        if (qualifs.empty()) row.addColumn(e.c4(), unsigned(e.d), cFont8, "");

        // The head goes on the page of the first row: with no room for both, the page breaks
        // before the head.
        if (headPending) {
            headPending = false;
            ClsPosZeilePrint head;
            const long headBottom = printPersonenKopf(head, y, false);
            if (headBottom + row.render(d) <= d.nBottomMargin() - 150)
                y = printPersonenKopf(head, y);
            else
                y = d.nBottomMargin();
        }
        // The row itself takes a room of 0 as no limit: the part breaks the page then.
        const long room = d.nBottomMargin() - y - 150;
        long h = room > 0 ? row.print(d, y, room) : -1;
        if (h < 0) {
            oReport->closePage();
            setLandscapePage();
            printHeaderAbschnitt(kPartMitarbeiter, printText(53), Value(true));
            const long g = d.vpeGet(COORDLASTBOTTOM) + 60;
            d.line(d.nLeftMargin(), g, d.nRightMargin(), g);
            // The head rows reuse the person's row object: refill it afterwards.
            ClsPosZeilePrint head;
            y = printPersonenKopf(head, g);
            h = row.print(d, y, 0);
        }
        d.line(e.d, y, e.d, y + h);
        y += h;
    }
    if (headPending) printPersonenKopf(row, y);
    oReport->closePage();
}

}  // namespace kb::planprint
