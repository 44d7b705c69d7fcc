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
    return assignNumber(*this, kDokument) && AppDbServer::commit(arg);
}

std::string Dokument::dokuFileName() {
    const std::string path = text("DOKPFAD");
    const size_t cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string Dokument::dokuFilePath() {
    const std::string path = text("DOKPFAD");
    const size_t cut = path.rfind('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string Dokument::dokBeschreibung() {
    if (language() == "I") {
        std::string italian = text("DOKBESCHRI");
        if (!italian.empty()) return italian;
    }
    return text("DOKBESCHR");
}

}  // namespace kb::data
