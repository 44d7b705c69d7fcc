/*
 * Numbers new rows of the document register and derives its virtual fields: the file name and
 * folder split from the stored path, and the description in the program's language.
 */
#include "data/DocumentTables.h"

#include "data/KeyNumbering.h"

namespace kb::data {

using core::Symbol;
using core::Value;

KB_DEFINE_CLASS(Dokument, AppDbServer, KB_METHOD(Dokument, dokuFileName),
                KB_METHOD(Dokument, dokuFilePath), KB_METHOD(Dokument, dokBeschreibung))
KB_DEFINE_CLASS(DokuLink, AppDbServer)

namespace {
constexpr CounterSpec kDokument{"DOKNR", "DOKNR", "DOKNR"};
}

std::vector<VirtFieldDbServer::VirtualField> Dokument::virtualFields() const {
    return {{Symbol("DOKUFILENAME")}, {Symbol("DOKUFILEPATH")}, {Symbol("DOKBESCHREIBUNG")}};
}

bool Dokument::commit(const Value& arg) {
    // The number comes first; if assigning it fails, the && skips the commit and the caller gets
    // false.
    return assignNumber(*this, kDokument) && AppDbServer::commit(arg);
}

std::string fileNameFromPath(std::string_view path) {
    // Either separator counts, so "C:\docs/a.pdf" gives "a.pdf"; a path ending in one gives "".
    const size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string folderFromPath(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    if (cut == std::string_view::npos) return {};
    // For "/a.pdf" the cut is 0 and the plain substring would be empty, losing the root folder.
    if (cut == 0 && path[0] == '/') return "/";
    return std::string(path.substr(0, cut));
}

std::string Dokument::dokuFileName() {
    return fileNameFromPath(text("DOKPFAD"));
}

std::string Dokument::dokuFilePath() {
    return folderFromPath(text("DOKPFAD"));
}

std::string Dokument::dokBeschreibung() {
    if (language() == "I") {
        std::string italian = text("DOKBESCHRI");
        if (!italian.empty()) return italian;
    }
    return text("DOKBESCHR");
}

}  // namespace kb::data
