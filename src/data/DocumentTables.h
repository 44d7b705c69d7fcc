#pragma once
// The document register (one row per registered file) and its links to owner records.

#include <string>
#include <string_view>

#include "data/AppDbServer.h"

namespace kb::data {

class Dokument : public AppDbServer {
    KB_OBJECT(Dokument)
  public:
    explicit Dokument(core::Args args = {}) : AppDbServer("DOKUMENT", args) {}
    std::vector<VirtualField> virtualFields() const override;
    using AppDbServer::commit;
    [[nodiscard]] bool commit(const core::Value& arg) override;

    // DOKPFAD is stored as it was registered ("\" from Windows, "/" here); these split it at
    // the last of either (fileNameFromPath, folderFromPath).
    std::string dokuFileName();
    std::string dokuFilePath();
    // The Italian description in the Italian program when filled, else the German one.
    std::string dokBeschreibung();
};

// The part of a path after its last "/" or "\"; the path unchanged without either
// (GETFILENAMEFROMPATH).
std::string fileNameFromPath(std::string_view path);
// The folder before the last separator, "" without one; a file in "/" gives "/".
std::string folderFromPath(std::string_view path);

class DokuLink : public AppDbServer {
    KB_OBJECT(DokuLink)
  public:
    explicit DokuLink(core::Args args = {}) : AppDbServer("DOKULINK", args) {}
};

}  // namespace kb::data
