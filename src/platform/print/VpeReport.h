#pragma once
// A report of the print engine: a drawing document plus a template with bands. The template is
// a small text file of our own (see resources/print/README.md for the format): page settings,
// the position area (POSSTART, POSHEIGHT, ANZPOS) and the bands HEADER and POSITION with
// static texts, lines, boxes and pictures, whose texts, coordinates and picture files may name
// report variables set with setVariable.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Symbol.h"
#include "platform/core/Value.h"
#include "platform/print/VpeDoc.h"
#include "platform/print/VpeInfo.h"

namespace kb::print {

// One drawing instruction of a band, as the template holds it.
struct VpeTemplateItem {
    enum class Kind { Text, TextBox, FitText, Line, Box, Picture, Pen, BkgMode, BkgColor } kind;
    std::vector<std::string> coords;  // expressions: numbers, variables, + and -, FREE, LASTBOTTOM
    std::string text;                 // text (with {VAR} fields) or picture file field
    long value = 0;                   // PEN, BKGMODE, BKGCOLOR
    std::string whenVar, whenValue;   // "WHEN SPR I ...": only when the variable has that text
};

struct VpeTemplate {
    std::string pageFormat = "A4";
    bool landscape = false;
    bool hasMargins = false;
    long margins[4] = {0, 0, 0, 0};
    long posStart = 0, posHeight = 0, anzPos = 0;
    std::vector<VpeTemplateItem> header, position;
};

// The sane range of a template's numbers, refused outside it when the template is read: a
// coordinate's numbers (and POSSTART, POSHEIGHT, the margins) within 10 m either way, ANZPOS up
// to 10,000 rows, PEN up to 100 (30 mm), BKGMODE 0 or 1, each BKGCOLOR part 0 to 255. A
// variable in a coordinate counts as at most the coordinate bound, so every sum stays far from
// the edges of a long.
inline constexpr long kMaxTemplateCoordinate = 100000;
inline constexpr long kMaxTemplateRows = 10000;
inline constexpr long kMaxTemplatePen = 100;
// FITTEXT: a text kept on one line of its box, its font made smaller in half points until it
// fits, down to this size (below it, it breaks as TEXT does).
inline constexpr double kMinFitPointSize = 5;

// Reads a template; false with a message naming the file and line when it cannot be used.
bool parseTemplate(const std::string& text, VpeTemplate& out, std::string& error);

class VpeReport {
  public:
    // The template is looked up case-insensitively; when it is missing or unreadable ERROR is
    // TRUE and the report draws nothing (the document still exists).
    explicit VpeReport(const std::string& templatePath, std::string title = {});
    ~VpeReport();

    bool error() const { return error_; }
    const std::string& errorText() const { return errorText_; }
    const std::string& reportTitle() const { return title_; }
    void reportTitle(std::string t) { title_ = std::move(t); }
    VpeDoc& vpeDoc() { return *doc_; }
    // The handle of the report's document (DOCHANDLE).
    long docHandle() const { return doc_->handle(); }
    std::shared_ptr<VpeDoc> sharedDoc() const { return doc_; }
    bool setPageFormat(std::string_view name) { return doc_->setPageFormat(name); }

    // Variables by case-insensitive name; a picture of 9s prints a number right-aligned in
    // that width ("999": "  7"), with decimals after a ".".
    void setVariable(const core::Symbol& name, core::Value value, std::string picture = {});
    std::string variableText(const core::Symbol& name) const;
    double variableNumber(const core::Symbol& name) const;

    long posStart() const { return tpl_.posStart; }
    long posHeight() const { return tpl_.posHeight; }
    long anzPos() const { return tpl_.anzPos; }

    void executeHeader();
    // Measures the position band at the current variables (nothing drawn); renderHeight() is
    // its height below AKTPOS.
    void renderPosition();
    long renderHeight() const { return renderHeight_; }
    void executePosition();
    void closePage() { doc_->closePage(); }

    // ".pdf" gives PDF, anything else the engine's document file; false on any failure.
    bool saveToFile(const std::string& path);
    // Hands the document over (vpeHandOver: the program's preview, else the default printer).
    bool print(bool showPreview = true);
    void abort();  // the run is given up: the pages are discarded
    void
    cleanup();  // lets go of the document (a preview that shows it keeps it); the report is spent

  private:
    long eval(const std::string& expr, bool& free) const;
    std::string fill(const std::string& text) const;
    long runBand(const std::vector<VpeTemplateItem>& band, bool draw);
    // The FITTEXT text with the mark-up prefix and the size at which it stays on its line.
    std::string fitted(const std::string& prefix, const std::string& body, long x1, long y1,
                       long x2) const;

    std::shared_ptr<VpeDoc> doc_;
    VpeTemplate tpl_;
    std::string title_;
    bool error_ = false;
    std::string errorText_;
    struct Var {
        core::Value value;
        std::string picture;
    };
    std::map<std::string, Var> vars_;  // upper-case names
    long renderHeight_ = 0;
};

}  // namespace kb::print
