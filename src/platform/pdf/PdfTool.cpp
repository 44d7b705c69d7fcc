#include "platform/pdf/PdfTool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/core/Services.h"

namespace kb::pdf {

namespace fs = std::filesystem;

KB_DEFINE_CLASS(
    PdfTool, core::Object,
    KB_METHOD_FN(PdfTool, "APPENDDOCUMENT",
                 [](PdfTool& p, const core::Value& other) { return p.appendDocument(other); }),
    KB_METHOD_FN(PdfTool, "SAVEDOCUMENT",
                 [](PdfTool& p, const std::string& target) { return p.saveDocument(target); }),
    KB_METHOD(PdfTool, close),
    KB_METHOD_FN(PdfTool, "LASTERROR", [](PdfTool& p) { return p.lastError(); }))

namespace {

// The same file: the same inode when both exist, else the same normalised path.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

}  // namespace

PdfTool::PdfTool(core::Args args) : PdfTool(core::argAt(args, 0).toText()) {}

PdfTool::PdfTool(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    if (!fs::is_regular_file(path_, ec)) {
        fail("not found: " + path_);
        return;
    }
    auto pdf = std::make_shared<QPDF>();
    try {
        pdf->setSuppressWarnings(true);
        // A damaged structure is an error, not something to rebuild by guessing.
        pdf->setAttemptRecovery(false);
        pdf->processFile(path_.c_str());
        if (pdf->getAllPages().empty()) {
            fail("no pages: " + path_);
            return;
        }
    } catch (const QPDFExc& e) {
        fail(e.getErrorCode() == qpdf_e_password ? "password required: " + path_
                                                 : std::string(e.what()));
        return;
    } catch (const std::exception& e) {
        fail(path_ + ": " + e.what());
        return;
    }
    base_ = std::move(pdf);
}

PdfTool::~PdfTool() = default;

bool PdfTool::fail(std::string text) {
    lastError_ = std::move(text);
    core::services().debugOutput("PDFTOOL: " + lastError_);
    return false;
}

int PdfTool::pageCount() const {
    if (!base_) return 0;
    size_t n = base_->getAllPages().size();
    for (const Source& s : appended_) n += s.pdf->getAllPages().size();
    return static_cast<int>(n);
}

bool PdfTool::appendDocument(PdfTool& other) {
    if (!base_) return fail("append to a document that did not open: " + path_);
    if (!other.base_) return fail("append of a document that did not open: " + other.path_);
    if (&other == this) return fail("a document cannot be appended to itself");
    appended_.push_back({other.path_, other.base_});
    for (const Source& s : other.appended_) appended_.push_back(s);
    return true;
}

bool PdfTool::appendDocument(const core::Value& other) {
    auto* p = other.isObject() ? dynamic_cast<PdfTool*>(other.asObject().get()) : nullptr;
    if (!p) return fail("APPENDDOCUMENT needs a PDFTOOL object");
    return appendDocument(*p);
}

bool PdfTool::saveDocument(const std::string& target, bool) {
    if (!base_) return fail("save of a document that did not open: " + path_);
    if (target.empty()) return fail("no target");
    if (sameFile(target, path_)) return fail("the target is an input: " + target);
    for (const Source& s : appended_)
        if (sameFile(target, s.path)) return fail("the target is an input: " + target);

    const fs::path targetPath(target);
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
    std::string tmp = (folder / ("." + targetPath.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail("cannot write in " + folder.string());
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("cannot write " + tmp);
    }
    bool written = false;
    try {
        QPDF out;
        out.emptyPDF();
        QPDFPageDocumentHelper pages(out);
        auto addAll = [&pages](QPDF& from) {
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(from).getAllPages())
                pages.addPage(page, false);
        };
        addAll(*base_);
        for (const Source& s : appended_) addAll(*s.pdf);
        QPDFWriter writer(out);
        writer.setOutputFile(tmp.c_str(), file, false);
        writer.write();
        // A short write (a full disk) may only show in the stream's error flag.
        written = std::fflush(file) == 0 && !std::ferror(file) && ::fsync(::fileno(file)) == 0;
    } catch (const std::exception& e) {
        lastError_ = e.what();
    }
    const bool closed = std::fclose(file) == 0;
    std::error_code ec;
    if (written && closed) fs::rename(tmp, target, ec);
    if (!written || !closed || ec) {
        ::unlink(tmp.c_str());
        return fail("cannot write " + target + (lastError_.empty() ? "" : ": " + lastError_));
    }
    lastError_.clear();
    return true;
}

void PdfTool::close() {
    appended_.clear();
    base_.reset();
}

void registerPdfClasses() {
    core::registerClass<PdfTool>();
}

}  // namespace kb::pdf
