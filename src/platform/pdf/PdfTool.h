#pragma once
// PDFTOOL: joins PDF files. An object is made from one file and holds its pages; APPENDDOCUMENT
// adds the pages of another object after them; SAVEDOCUMENT writes every page held as one file;
// CLOSE releases the object. Each step answers a logical and keeps the reason of a failure in
// lastError().
//
// - A file that is missing, not a PDF, damaged in its structure or that needs a password does
//   not open: the object is not valid, and appending it or to it fails.
// - The files whose pages were appended stay open inside the object until it is closed, even
//   when their own objects are closed first: pages are copied from them only while writing.
// - The result is written to a temporary file beside the target and renamed into place once it
//   is complete, so a failed write leaves no partial file and an existing target as it was. A
//   target that is one of the files held is refused.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

class QPDF;

namespace kb::pdf {

class PdfTool : public core::Object {
    KB_OBJECT(PdfTool)
  public:
    // By name: PDFTOOL{path}.
    explicit PdfTool(core::Args args);
    explicit PdfTool(std::string path);
    ~PdfTool() override;

    bool valid() const { return base_ != nullptr; }
    const std::string& path() const { return path_; }
    // The pages held: the file's own and those appended so far.
    int pageCount() const;

    bool appendDocument(PdfTool& other);
    bool appendDocument(const core::Value& other);
    bool saveDocument(const std::string& target, bool = true);
    void close();

    const std::string& lastError() const { return lastError_; }

  private:
    struct Source {
        std::string path;
        std::shared_ptr<QPDF> pdf;
    };
    bool fail(std::string text);

    std::string path_;
    std::shared_ptr<QPDF> base_;
    std::vector<Source> appended_;
    std::string lastError_;
};

// Makes PDFTOOL known to the class registry.
void registerPdfClasses();

}  // namespace kb::pdf
