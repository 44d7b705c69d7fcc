#pragma once
// What the plan printer tests share: a printer on a fixture plan with fixed text metrics, and
// readers of the document's display list.

#include <memory>
#include <string>
#include <vector>

#include "planprint/PosPrint.h"
#include "platform/print/VpeDoc.h"
#include "support/PlanFixture.h"
#include "support/RecordingServices.h"

namespace kb::planprint::test {

// Every character 20 wide and every line 40 high at 10 point.
std::shared_ptr<PosPrint> makePrinter(const kb::test::PlanFixture& fixture, double baustNr);
// The same, initialised (asserting success).
std::shared_ptr<PosPrint> initializedPrinter(const kb::test::PlanFixture& fixture, double baustNr);

// The text of a text operation (its lines joined by "\n").
std::string opText(const print::VpeTextOp& op);
// The text operations of a page, in drawing order.
std::vector<const print::VpeTextOp*> texts(const print::VpeDoc& doc, int page);
// The first text operation of the page whose text equals text; null when none.
const print::VpeTextOp* findText(const print::VpeDoc& doc, int page, const std::string& text);
// The first text operation whose text contains part.
const print::VpeTextOp* findTextContaining(const print::VpeDoc& doc, int page,
                                           const std::string& part);
std::vector<const print::VpePictureOp*> pictures(const print::VpeDoc& doc, int page);
std::vector<const print::VpeLineOp*> lines(const print::VpeDoc& doc, int page);
std::vector<const print::VpeBoxOp*> boxes(const print::VpeDoc& doc, int page);
// The number of operations on a page.
size_t opCount(const print::VpeDoc& doc, int page);

}  // namespace kb::planprint::test

namespace kb::planprint::test {
// Every table the printer opens can be opened exclusively: none is left open behind a run.
void expectPrinterTablesClosed(const kb::test::PlanFixture& fixture);
}  // namespace kb::planprint::test
