#pragma once
// What the plan printer tests share: a printer on a fixture plan with fixed text metrics, and
// readers of the document's display list.

#include <gtest/gtest.h>

#include <array>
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

// A whole run of the plan handed over to a stand-in preview (and saved when pdf is given);
// the handed document, null when nothing was handed over.
std::shared_ptr<print::VpeDoc> handedOverRun(PosPrint& printer, const std::string& pdf = {});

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

using Parts = std::vector<std::array<int, 3>>;

// The German part headings of parts 1 to 3.
inline const std::string T16 = "Teil 1 - Allgemeine Informationen";
inline const std::string T53 =
    "Teil 2 - Zuständigkeiten, Arbeitsschutzorganisation, Ausbildung Mitarbeiter";
inline const std::string T67 = "Teil 2 - Daten des Subunternehmens";
inline const std::string T72 = "Teil 3 - Subunternehmen";

// A wrapped text with its line breaks as blanks.
std::string oneLine(std::string s);
// n lines of text ("z0", "z1", ...), each short enough for any column.
std::string linesOf(int n);

// The part printers' tests: a printer on a fixture plan whose cover page is done.
class PlanParts : public ::testing::Test {
  protected:
    // Page 1 closed, NPAGE 1, the document on page 2.
    PosPrint& printer(double plan);
    print::VpeDoc& doc() { return *p->oDoc; }
    // Pages that hold any output.
    int usedPages();
    // The plan part table as {key, first page, count}.
    Parts parts();
    kb::test::PlanFixture fixture;
    kb::test::ScopedRecordingServices rec;
    std::shared_ptr<PosPrint> p;
};

// The qualification names of the application state for a scope (the program reads them at its
// start); no names given: the defaults.
class ScopedQualifNames {
  public:
    explicit ScopedQualifNames(std::vector<std::string> names = {});
    ~ScopedQualifNames();

  private:
    std::vector<std::string> d_, i_, e_;
};

// Every table the printer opens can be opened exclusively: none is left open behind a run.
void expectPrinterTablesClosed(const kb::test::PlanFixture& fixture);
}  // namespace kb::planprint::test
