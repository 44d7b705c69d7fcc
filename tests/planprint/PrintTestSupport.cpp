#include "PrintTestSupport.h"

#include <gtest/gtest.h>

namespace kb::planprint::test {

std::shared_ptr<PosPrint> makePrinter(const kb::test::PlanFixture& fixture, double baustNr) {
    auto printer = std::make_shared<PosPrint>(nullptr, fixture.openPlan(baustNr));
    printer->setTextMetrics(std::make_shared<print::FixedMetrics>(20, 40));
    return printer;
}

std::shared_ptr<PosPrint> initializedPrinter(const kb::test::PlanFixture& fixture, double baustNr) {
    auto printer = makePrinter(fixture, baustNr);
    EXPECT_TRUE(printer->initialize());
    return printer;
}

std::string opText(const print::VpeTextOp& op) {
    std::string out;
    for (const auto& line : op.lines) {
        if (!out.empty()) out += "\n";
        out += line.text.toStdString();
    }
    return out;
}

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

}  // namespace kb::planprint::test

#include "platform/dbserver/DbServer.h"

namespace kb::planprint::test {
void expectPrinterTablesClosed(const kb::test::PlanFixture& fixture) {
    for (const char* table : {"FIRMA", "PERSONEN", "INFORM", "POSPERS", "POSSUB", "POSARB"}) {
        dbserver::DbServer exclusive(fixture.data().file(std::string(table) + ".DBF"), false, true);
        EXPECT_TRUE(exclusive.used()) << table << " is still open";
        exclusive.close();
    }
}
}  // namespace kb::planprint::test
