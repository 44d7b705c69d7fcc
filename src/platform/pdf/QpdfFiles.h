#pragma once
// The parts of PdfTool that use libqpdf, behind plain types. libqpdf 11's headers do not build
// as C++20 with clang 14 (a vector of a class that is still incomplete in JSON.hh), so with
// clang the file behind this header is built as C++17; nothing of the program's own headers
// is needed there.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class QPDF;

namespace kb::pdf::qpdf {

// The document in the bytes of the file (read by the caller; path names it in messages), or
// null with why in error ("password required: <path>", "no pages: <path>", the library's
// text). A damaged structure is an error, never rebuilt by guessing. The document keeps the
// bytes as long as it lives; the library never opens a file by name.
std::shared_ptr<QPDF> openDocument(const std::string& path, std::string bytes, std::string& error);
// The number of pages of the document.
size_t pageCount(QPDF& document);
// Writes every page of the documents, in order, as one new document into the open file (its
// name for the library's messages); false with the library's text in error.
bool writePages(const std::vector<QPDF*>& documents, const std::string& name, std::FILE* file,
                std::string& error);

}  // namespace kb::pdf::qpdf
