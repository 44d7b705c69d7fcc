/*
 * Builds printers on fixture plans and reads back what they drew. A test gets a printer either
 * bare, for a whole run through handedOverRun, or through PlanParts::printer, which leaves the
 * cover page closed so that a single part can be printed next. The readers then filter a page's
 * operation list by type and compare its text. Two helpers guard state that outlives a printer:
 * the qualification names in the application state and the table files on disk.
 */
#include "PrintTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "appstate/EnhancedAppState.h"
#include "data/AppDbServer.h"
#include "data/MasterTables.h"
#include "platform/print/VpeInfo.h"
#include "platform/print/VpeReport.h"

namespace kb::planprint::test {

std::shared_ptr<PosPrint> makePrinter(const kb::test::PlanFixture& fixture, double baustNr) {
    auto printer = std::make_shared<PosPrint>(nullptr, fixture.openPlan(baustNr));
    printer->setTextMetrics(std::make_shared<print::FixedMetrics>(20, 40));
    return printer;
}

std::shared_ptr<PosPrint> initializedPrinter(const kb::test::PlanFixture& fixture, double baustNr) {
    auto printer = makePrinter(fixture, baustNr);
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a void function; after a
    // failure the test goes on with this printer.
    EXPECT_TRUE(printer->initialize());
    return printer;
}

std::shared_ptr<print::VpeDoc> handedOverRun(PosPrint& printer, const std::string& pdf) {
    std::shared_ptr<print::VpeDoc> handed;
    // The handler writes to a local by reference, so it has to be replaced before this function
    // returns.
    print::setVpePrintHandler([&](std::shared_ptr<print::VpeDoc> d, bool) {
        handed = std::move(d);
        return true;
    });
    printer.process(core::Value(true), core::Value(false),
                    pdf.empty() ? core::Value() : core::Value(pdf));
    print::setVpePrintHandler({});
    return handed;
}

std::string opText(const print::VpeTextOp& op) {
    std::string out;
    for (const auto& line : op.lines) {
        if (!out.empty()) out += "\n";
        out += line.text.toStdString();
    }
    return out;
}

// The pointers lead into the page's own operation list: use them before more is drawn there or the
// document goes away.
template <class Op>
std::vector<const Op*> opsOf(const print::VpeDoc& doc, int page) {
    std::vector<const Op*> out;
    for (const auto& op : doc.pageAt(page).ops)
        if (const Op* o = std::get_if<Op>(&op)) out.push_back(o);
    return out;
}

std::vector<const print::VpeTextOp*> texts(const print::VpeDoc& doc, int page) {
    return opsOf<print::VpeTextOp>(doc, page);
}
const print::VpeTextOp* findText(const print::VpeDoc& doc, int page, const std::string& text) {
    for (const auto* op : texts(doc, page))
        if (opText(*op) == text) return op;
    return nullptr;
}
const print::VpeTextOp* findTextContaining(const print::VpeDoc& doc, int page,
                                           const std::string& part) {
    for (const auto* op : texts(doc, page))
        if (opText(*op).find(part) != std::string::npos) return op;
    return nullptr;
}
std::vector<const print::VpePictureOp*> pictures(const print::VpeDoc& doc, int page) {
    return opsOf<print::VpePictureOp>(doc, page);
}
std::vector<const print::VpeLineOp*> lines(const print::VpeDoc& doc, int page) {
    return opsOf<print::VpeLineOp>(doc, page);
}
std::vector<const print::VpeBoxOp*> boxes(const print::VpeDoc& doc, int page) {
    return opsOf<print::VpeBoxOp>(doc, page);
}
size_t opCount(const print::VpeDoc& doc, int page) {
    return doc.pageAt(page).ops.size();
}

std::string oneLine(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

std::string linesOf(int n) {
    std::string s;
    // The break goes before each line but the first: 3 gives "z0\r\nz1\r\nz2", 0 an empty string.
    for (int i = 0; i < n; ++i) s += (i ? "\r\nz" : "z") + std::to_string(i);
    return s;
}

PosPrint& PlanParts::printer(double plan) {
    // Replaces the printer of an earlier call, so operations found in its document must be looked
    // up again.
    p = initializedPrinter(fixture, plan);
    p->cFName = "Bau Eins GmbH";
    // The run positions the contractor server before the parts.
    p->oFirma->seek(core::Value(data::keyText(p->posField("FIRMENNR").asNumber(), 4)));
    p->nPage = 1;
    p->startFussZeile();
    // Gives page 1 some output, so usedPages counts the cover.
    doc().writeSp(180, 110, 1955, -1, "[N 'Arial' S 10]Deckblatt");
    p->oReport->closePage();
    return *p;
}

ScopedQualifNames::ScopedQualifNames(std::vector<std::string> names) {
    auto& s = appstate::appState();
    // All three lists are saved, though given names replace only two and leave aQualifE as it was.
    d_ = s.aQualifD, i_ = s.aQualifI, e_ = s.aQualifE;
    if (names.empty()) {
        s.initQualif();
    } else {
        s.aQualifD = s.aQualifI = names;
    }
}
ScopedQualifNames::~ScopedQualifNames() {
    auto& s = appstate::appState();
    s.aQualifD = d_, s.aQualifI = i_, s.aQualifE = e_;
}

int PlanParts::usedPages() {
    int n = 0;
    // The comparison adds 1 or 0, so a page that was opened but not drawn on is left out.
    for (int i = 1; i <= doc().pageCount(); ++i) n += opCount(doc(), i) > 0;
    return n;
}

Parts PlanParts::parts() {
    Parts out;
    for (const PartEntry& e : p->aParts) out.push_back({e.key, e.firstPage, e.count});
    return out;
}

}  // namespace kb::planprint::test

#include <filesystem>

#include "platform/dbserver/DbServer.h"

namespace kb::planprint::test {
void expectPrinterTablesClosed(const kb::test::PlanFixture& fixture) {
    for (const char* table : {"FIRMA", "PERSONEN", "INFORM", "POSPERS", "POSSUB", "POSARB",
                              "POSALLG", "ARTTAET", "LAERMESS", "POSGEFST"}) {
        const std::string file = fixture.data().file(std::string(table) + ".DBF");
        if (!std::filesystem::exists(file)) continue;  // a table the test removed
        dbserver::DbServer exclusive(file, false, true);
        // A failed expectation doesn't end the loop, so one run names each table that is still
        // open.
        EXPECT_TRUE(exclusive.used()) << table << " is still open";
        exclusive.close();
    }
}
}  // namespace kb::planprint::test
