#pragma once
// The document register (one row per registered file) and its links to owner records.

#include <string>

#include "data/AppDbServer.h"

namespace kb::data {

class Dokument : public AppDbServer {
    KB_OBJECT(Dokument)
  public:
    explicit Dokument(core::Args args = {}) : AppDbServer("DOKUMENT", args) {}
    std::vector<VirtualField> virtualFields() const override;
    using AppDbServer::commit;
    bool commit(const core::Value& arg) override;

    // DOKPFAD is stored with "\" separators as it was registered; these split it there.
    std::string dokuFileName();
    std::string dokuFilePath();
    // The Italian description in the Italian program when filled, else the German one.
    std::string dokBeschreibung();
};

class DokuLink : public AppDbServer {
    KB_OBJECT(DokuLink)
  public:
    explicit DokuLink(core::Args args = {}) : AppDbServer("DOKULINK", args) {}
};

}  // namespace kb::data
