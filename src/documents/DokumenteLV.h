#pragma once
// DOKUMENTELV, the documents of one owner record on the documents page of an entity window or
// of the plan. The page sets the owner (ARTLINK kind, FIRMENNR, DOKLINKNR record number),
// FILLDATA fills the list, its four buttons go to NEUESDOKUMENT, DOKUMENTANZEIGEN,
// DOKUMENTDETAILS and DOKUMENTLOESCHEN, and CLEANUP closes the list's two tables.
//
// Columns REIHENF, DOKBESCHR, DOKNAME, DOKPFAD; each item keeps the DOKUMENT record number
// under DOKBESCHR and the DOKULINK record number under DOKNAME. Files are opened through the
// desktop (os::openDocument: xdg-open with the path as one argument); an open that fails gets
// an error box naming the file, since the desktop itself says nothing.

#include <memory>
#include <string>
#include <vector>

#include "documents/DocumentRegister.h"
#include "ui/controls/EnhancedListView.h"

namespace kb::documents {

class DokumenteLV : public ui::EnhListView {
    KB_OBJECT(DokumenteLV)
  public:
    DokumenteLV(gui::Window* owner, int id);
    ~DokumenteLV() override;

    // The owner triple.
    void setArtLink(const core::Value& kind);
    void setFirmenNr(const core::Value& firm);
    void setDokLinkNr(const core::Value& nr);
    const std::string& artLink() const { return kind_; }
    double firmenNr() const { return firm_; }
    double dokLinkNr() const { return ownerNr_; }

    bool fillData();
    bool neuesDokument(const core::Value& window);
    void dokumentAnzeigen(const core::Value& window);
    void dokumentDetails(const core::Value& window);
    void dokumentLoeschen(const core::Value& window);
    bool selectCurrentDokument();
    // Rows of seven values: document record, description, file name, folder, path, DOKNR,
    // link record.
    core::Value getDokumente();
    core::Value getMissing();
    bool checkDuplicateDokument(const core::Value& docNr) const;
    void cleanup();

    const std::vector<double>& listedNumbers() const { return listed_; }
    data::Dokument* documentTable() const { return docs_.get(); }
    data::DokuLink* linkTable() const { return links_.get(); }

  private:
    bool openTables();
    std::vector<OwnerDocument> walk();
    bool addNewFile(gui::Window* window, const core::Symbol& flag);
    bool addRegistered(gui::Window* window, const core::Symbol& flag);
    void linkChecked(double docNr);
    std::shared_ptr<core::Object> openEditWindow(gui::Window* window,
                                                 std::shared_ptr<data::Dokument> server);

    std::string kind_;
    double firm_ = 0;
    double ownerNr_ = 0;
    std::shared_ptr<data::Dokument> docs_;
    std::shared_ptr<data::DokuLink> links_;
    std::vector<double> listed_;
    bool filled_ = false;
};

// The per-user INI's section "Dokumente" key "LastPath", or the documents folder; with a
// trailing separator.
std::string lastDocumentFolder();
void rememberDocumentFolder(const std::string& file);

}  // namespace kb::documents
