/*
 * Joins PDF documents in memory and writes them out as one file. The constructor parses its file
 * into base_; appending only records shared pointers in appended_, and pages are copied when
 * saveDocument hands base_ and then appended_ to qpdf::writePages. Failures pass through fail(),
 * which keeps the text and returns false. After a failed open or close() base_ is null, and
 * appending and saving are refused.
 */
#include "platform/pdf/PdfTool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/core/Services.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/FileOps.h"
#include "platform/pdf/QpdfFiles.h"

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
    // These overloads report a failure through ec instead of throwing.
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

}  // namespace

PdfTool::PdfTool(core::Args args) : PdfTool(core::argAt(args, 0).toText()) {}

PdfTool::PdfTool(std::string path) : path_(std::move(path)) {
    // Read here, once, as a regular file without following a link, and handed over as bytes:
    // a document folder is shared, and what stands at the name may change meanwhile.
    std::string bytes;
    if (!os::readWholeFile(path_, bytes, os::kDocumentFileMax)) {
        // errno still has to be the one the failed read left, so no other call may come between.
        fail(errno == ENOENT ? "not found: " + path_ : os::fileErrorText(path_, errno));
        return;
    }
    std::string error;
    std::shared_ptr<QPDF> pdf = qpdf::openDocument(path_, std::move(bytes), error);
    if (!pdf) {
        fail(error);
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
    size_t n = qpdf::pageCount(*base_);
    for (const Source& s : appended_) n += qpdf::pageCount(*s.pdf);
    return static_cast<int>(n);
}

bool PdfTool::appendDocument(PdfTool& other) {
    if (!base_) return fail("append to a document that did not open: " + path_);
    if (!other.base_) return fail("append of a document that did not open: " + other.path_);
    if (&other == this) return fail("a document cannot be appended to itself");
    appended_.push_back({other.path_, other.base_});
    // The list stays flat: if B already holds C, appending B to A gives A, B, C. The refusal of
    // self-append above also protects this loop, since push_back on the vector being walked would
    // invalidate its iterators.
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
    // A bare file name has no parent path and means the current folder. The temporary file belongs
    // in the target's folder because rename does not work across file systems.
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
    std::string tmp;
    const int fd = os::openUniqueFile(folder.string(), "." + targetPath.filename().string() + ".",
                                      ".tmp", tmp, 0666);
    if (fd < 0) return fail("cannot write in " + folder.string());
    FILE* file = ::fdopen(fd, "wb");
    // When fdopen fails the descriptor still belongs to this function, so it is closed here.
    if (!file) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("cannot write " + tmp);
    }
    // Borrowed pointers in output order; base_ and appended_ keep the documents alive during the
    // write.
    std::vector<QPDF*> documents{base_.get()};
    for (const Source& s : appended_) documents.push_back(s.pdf.get());
    // A short write (a full disk) may only show in the stream's error flag.
    const bool written = qpdf::writePages(documents, tmp, file, lastError_) &&
                         std::fflush(file) == 0 && !std::ferror(file) &&
                         os::io::fsync(::fileno(file)) == 0;
    // The stream is closed whatever happened before, and its result counts too. The flush precedes
    // fsync, which only covers data the kernel already has; the rename comes last.
    const bool closed = std::fclose(file) == 0;
    const bool renamed = written && closed && os::io::rename(tmp.c_str(), target.c_str()) == 0;
    if (!renamed) {
        ::unlink(tmp.c_str());
        return fail("cannot write " + target + (lastError_.empty() ? "" : ": " + lastError_));
    }
    lastError_.clear();
    return true;
}

void PdfTool::close() {
    // Objects that appended these documents share their ownership and can still save them.
    appended_.clear();
    base_.reset();
}

void registerPdfClasses() {
    core::registerClass<PdfTool>();
}

}  // namespace kb::pdf
