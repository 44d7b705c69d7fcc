// Teil 6: the contractor's noise ratings (activity, result in dB(A), who took it and when) and
// the plan's hazardous substances with their use, on portrait pages. The rows are read from
// their tables first, and the tables are closed before anything is drawn. Rows are at least 60
// high and grow with a text of several lines; every table ends with a rule.

#include <functional>
#include <vector>

#include "data/CatalogueTables.h"
#include "data/PlanTables.h"
#include "planprint/PosPrint.h"
#include "platform/core/StringFunctions.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint {

using core::Value;
using print::COORDFREE;

namespace {

constexpr long kRowHeight = 60;  // the least height of a row; a longer text makes it taller

struct NoiseRow {
    std::string activity;
    double ergebnis = 0;
    std::string durchgef;
    core::Date datum;
};

struct SubstanceRow {
    std::string beschr, verwend;
};

std::string trimmed(data::BufferServer& s, const std::string& field) {
    const Value v = s.fgTrim(Value(field));
    return v.isString() ? v.asString() : std::string();
}
double numberOf(const Value& v) {
    return v.isNumber() ? v.asNumber() : 0;
}

// Opens a table shared and read-only; the value is empty when the table cannot be used.
template <class T>
Value openShared() {
    const Value args[] = {Value(), Value(true), Value(true)};
    auto s = std::make_shared<T>(core::Args(args));
    return s->used() ? Value(std::static_pointer_cast<core::Object>(s)) : Value();
}
data::BufferServer* serverOf(const Value& v) {
    return v.isObject() ? dynamic_cast<data::BufferServer*>(v.asObject().get()) : nullptr;
}

// Reads a table opened shared and read-only, when it can be used, and closes it.
template <class T, class Read>
void readShared(Read read) {
    Value server = openShared<T>();
    if (data::BufferServer* s = serverOf(server)) read(*s);
    core::cleanupServer(server);
}

// A kind of activity: its description in the plan's language and its code.
struct Taetigkeit {
    std::string beschr, code;
};

// The kinds of activity with the description column of the plan's own language ("E"
// included); a damaged language reads the German column.
std::vector<Taetigkeit> readTaetigkeiten(const std::string& spr) {
    const std::string field =
        "Beschr" + std::string(spr == "I" || spr == "E" ? spr : std::string("D"));
    std::vector<Taetigkeit> activities;
    readShared<data::ArtTaet>([&](data::BufferServer& s) {
        for (s.goTop(); !s.eof(); s.skip())
            activities.push_back({trimmed(s, field), trimmed(s, "ARTTAET")});
    });
    return activities;
}

// The first kind of activity with the code; null when none has it.
const Taetigkeit* taetigkeitOf(const std::vector<Taetigkeit>& activities, const std::string& code) {
    for (const Taetigkeit& a : activities)
        if (a.code == code) return &a;
    return nullptr;
}

// The firm's noise ratings of a known kind of activity, in the order of the table.
std::vector<NoiseRow> readLaermBewertungen(double firm, const std::string& spr) {
    const std::vector<Taetigkeit> activities = readTaetigkeiten(spr);
    std::vector<NoiseRow> noise;
    readShared<data::LaerMess>([&](data::BufferServer& s) {
        s.setOrder(Value("FIRMENNR"));
        s.seek(Value(data::keyText(firm, 4)), false);
        for (; !s.eof() && numberOf(s.fieldGet(Value("FIRMENNR"))) == firm; s.skip()) {
            const std::string code = trimmed(s, "ARTTAET");
            const Taetigkeit* activity = code.empty() ? nullptr : taetigkeitOf(activities, code);
            if (!activity) continue;
            const Value date = s.fieldGet(Value("DATUM"));
            noise.push_back({activity->beschr, numberOf(s.fieldGet(Value("ERGEBNIS"))),
                             trimmed(s, "DURCHGEF"), date.isDate() ? date.asDate() : core::Date()});
        }
    });
    return noise;
}

// The plan's hazardous substances.
std::vector<SubstanceRow> readGefahrstoffe(double plan) {
    std::vector<SubstanceRow> substances;
    readShared<data::PosGefSt>([&](data::BufferServer& s) {
        s.setOrder(Value("BAUSTNR"));
        s.seek(Value(data::keyText(plan, 10)), false);
        for (; !s.eof() && numberOf(s.fieldGet(Value("BAUSTNR"))) == plan; s.skip())
            substances.push_back({trimmed(s, "BESCHR"), trimmed(s, "VERWEND")});
    });
    return substances;
}

constexpr long L = 180, R = 1955, T = 110;

// A text of a row, written from 10 below the row's top.
struct Cell {
    long x1, x2;
    std::string text;
};

// A table of the part: the ends of its rules, the column rules between its cells, the room
// its head takes above the first row (head and row must end above the footer), and the head,
// drawn from the part's y and moving it below the head.
struct Tabelle {
    long x1, x2;
    std::vector<long> spalten;
    long kopfRaum;
    std::function<void()> printKopf;
    bool first = true;
};

// The part's pages as they are drawn: y is where the next row starts.
class LaermGefahrSeiten {
  public:
    explicit LaermGefahrSeiten(PosPrint& printer)
        : p(printer), d(*printer.oDoc), heading(printer.printText(77)) {}

    void printTeilKopf() { p.printHeaderAbschnitt(kPartLaermGefahr, heading); }
    void printLaermTabelle(const std::vector<NoiseRow>& noise);
    void printGefahrstoffTabelle(const std::vector<SubstanceRow>& substances);

  private:
    void printLaermKopf();
    void printGefahrstoffKopf(long xM);
    // A row of height h at y: on a new page, with the table's head again, when it would end in
    // the footer; the table's head above the first row; the row's rules, then its content.
    void printZeile(Tabelle& t, long h, const std::function<void()>& printInhalt);
    // The closing rule of a table, or of its part on a page.
    void printAbschluss(const Tabelle& t) { d.line(t.x1, y, t.x2, y); }
    // A page break inside a table: the frame and the part heading again, the footer measured
    // anew; orientation and the other margins stay.
    void breakPage();
    // A row's height: its texts, each written from 10 below the row's top, and 10 below them.
    long rowHeight(const std::vector<Cell>& cells);
    void write(long x1, long y1, long x2, long y2, const std::string& text) {
        d.writeSp(x1, y1, x2, y2, text);
    }
    void writeCells(const std::vector<Cell>& cells) {
        for (const Cell& c : cells) write(c.x1, y + 10, c.x2, COORDFREE, c.text);
    }

    PosPrint& p;
    print::VpeDoc& d;
    const std::string heading;
    long y = T + 240;
};

void LaermGefahrSeiten::printLaermTabelle(const std::vector<NoiseRow>& noise) {
    write(L + 80, y, R - 80, COORDFREE, p.cFont12BCe + p.printText(78));
    const std::string symbol = p.printText(97), index = p.printText(98);
    Tabelle t{L + 80, R - 80, {L + 580, L + 980, R - 330}, 0, [&] { printLaermKopf(); }};
    for (const NoiseRow& n : noise) {
        const std::vector<Cell> cells = {
            {L + 85, L + 580, p.cFont9 + n.activity},
            {L + 580, L + 750, p.cFont9R + core::qStr(Value(n.ergebnis), Value(7), Value(1))},
            {L + 990, R - 330, p.cFont9 + n.durchgef},
            {R - 330, R - 80, p.cFont9Ce + n.datum.toText()}};
        const bool rated = n.ergebnis > 0;
        printZeile(t, rated ? rowHeight(cells) : kRowHeight, [&] {
            if (!rated) return;
            writeCells(cells);
            write(L + 770, y + 10, L + 990, COORDFREE, p.cFont9 + symbol);
            write(L + 790, y + 20, L + 990, COORDFREE, p.cFont7 + index);
        });
    }
    printAbschluss(t);
}

void LaermGefahrSeiten::printLaermKopf() {
    d.line(L + 80, y + 160, R - 80, y + 160);
    for (long x : {L + 580, L + 980, R - 330}) d.line(x, y + 90, x, y + 160);
    write(L + 80, y + 100, L + 580, COORDFREE, p.cFont9Ce + p.printText(79));
    write(L + 620, y + 100, L + 980, COORDFREE, p.cFont9 + p.printText(99));
    write(L + 777, y + 110, L + 980, COORDFREE, p.cFont7 + p.printText(98));
    write(L + 870, y + 100, L + 980, COORDFREE, p.cFont9 + p.printText(100));
    write(L + 980, y + 100, R - 330, COORDFREE, p.cFont9Ce + p.printText(81));
    write(R - 330, y + 100, R - 80, COORDFREE, p.cFont9Ce + p.printText(82));
    y += 160;
}

void LaermGefahrSeiten::printGefahrstoffTabelle(const std::vector<SubstanceRow>& substances) {
    if (y + 300 > d.nBottomMargin())
        breakPage();
    else
        y += 100;
    p.printBoxedText(p.cFont12BCe, p.printText(83), L, y + 10, R, y + 80, Value(true),
                     Value(false));
    const long xM = L + (R - L) / 2;
    Tabelle t{L + 180, R - 180, {xM}, 180, [&] { printGefahrstoffKopf(xM); }};
    for (const SubstanceRow& s : substances) {
        const std::vector<Cell> cells = {{L + 185, xM, p.cFont9 + s.beschr},
                                         {xM + 10, R - 180, p.cFont9 + s.verwend}};
        const bool named = !s.beschr.empty();
        printZeile(t, named ? rowHeight(cells) : kRowHeight, [&] {
            if (named) writeCells(cells);
        });
    }
    printAbschluss(t);
}

void LaermGefahrSeiten::printGefahrstoffKopf(long xM) {
    y += 180;
    d.line(L + 180, y, R - 180, y);
    d.line(xM, y - 80, xM, y);
    write(L + 180, y - 60, xM, COORDFREE, p.cFont9Ce + p.printText(84));
    write(xM, y - 60, R - 180, COORDFREE, p.cFont9Ce + p.printText(85));
}

void LaermGefahrSeiten::printZeile(Tabelle& t, long h, const std::function<void()>& printInhalt) {
    const long bottom = d.nBottomMargin();
    const bool overflow =
        y + std::max(100L, h + 40) > bottom || (t.first && y + t.kopfRaum + h > bottom);
    if (overflow) {
        if (!t.first) printAbschluss(t);
        breakPage();
    }
    if (t.first || overflow) {
        t.printKopf();
        t.first = false;
    }
    printAbschluss(t);
    for (long x : t.spalten) d.line(x, y, x, y + h);
    printInhalt();
    y += h;
}

void LaermGefahrSeiten::breakPage() {
    p.oReport->closePage();
    d.nBottomMargin(2770);
    d.nBottomMargin(2770 - p.printFussZeile(Value(false)));
    printTeilKopf();
    y = T + 180;
}

long LaermGefahrSeiten::rowHeight(const std::vector<Cell>& cells) {
    long h = kRowHeight;
    for (const Cell& c : cells) {
        d.renderSp(c.x1, 0, c.x2, COORDFREE, c.text);
        h = std::max(h, d.nRenderHeight() + 20);
    }
    return h;
}

}  // namespace

void PosPrint::printLaermGefahr() {
    const std::string spr = core::allTrim(posText("SPR"));
    const std::vector<NoiseRow> noise = readLaermBewertungen(numberOf(posField("FIRMENNR")), spr);
    const std::vector<SubstanceRow> substances = readGefahrstoffe(numberOf(posField("BAUSTNR")));
    setPortraitPage();
    if (noise.empty() && substances.empty()) {
        addPage(kPartLaermGefahr, 0, nPage);
        return;
    }
    LaermGefahrSeiten seiten(*this);
    seiten.printTeilKopf();
    if (!noise.empty()) seiten.printLaermTabelle(noise);
    if (!substances.empty()) seiten.printGefahrstoffTabelle(substances);
    oReport->closePage();
}

}  // namespace kb::planprint
