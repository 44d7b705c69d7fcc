/*
 * Opens PDF bytes with libqpdf and copies the pages of several documents into a new one.
 * Exceptions derived from std::exception are turned into an error text inside openDocument and
 * writePages; pageCount has no such guard.
 */
#include "platform/pdf/QpdfFiles.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace kb::pdf::qpdf {

namespace {

// The library reads the bytes where they lie: they live as long as the document (and go after
// it).
struct HeldDocument {
    // Members are destroyed in reverse order, so bytes has to stay declared before pdf.
    std::string bytes;
    QPDF pdf;
};

}  // namespace

std::shared_ptr<QPDF> openDocument(const std::string& path, std::string bytes, std::string& error) {
    auto held = std::make_shared<HeldDocument>();
    held->bytes = std::move(bytes);
    // Points at the pdf member but shares ownership of the whole HeldDocument, bytes included.
    std::shared_ptr<QPDF> pdf(held, &held->pdf);
    try {
        pdf->setSuppressWarnings(true);
        pdf->setAttemptRecovery(false);
        pdf->processMemoryFile(path.c_str(), held->bytes.data(), held->bytes.size());
        // Walking the page tree inside the try block makes damage found there an open error.
        if (pdf->getAllPages().empty()) {
            error = "no pages: " + path;
            return nullptr;
        }
    } catch (const QPDFExc& e) {
        error = e.getErrorCode() == qpdf_e_password ? "password required: " + path
                                                    : std::string(e.what());
        return nullptr;
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return nullptr;
    }
    return pdf;
}

size_t pageCount(QPDF& document) {
    return document.getAllPages().size();
}

bool writePages(const std::vector<QPDF*>& documents, const std::string& name, std::FILE* file,
                std::string& error) {
    try {
        QPDF out;
        out.emptyPDF();
        QPDFPageDocumentHelper pages(out);
        for (QPDF* from : documents)
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*from).getAllPages())
                pages.addPage(page, false);
        QPDFWriter writer(out);
        // The false leaves the stream open, as the caller still flushes, syncs and closes it.
        writer.setOutputFile(name.c_str(), file, false);
        writer.write();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace kb::pdf::qpdf
