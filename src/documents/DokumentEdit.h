#pragma once
// The windows of the document register: the edit window of one document (DOKUMENTEDIT) with the
// list "verwendet bei" of the records it is linked to, the new-document window (DOKUMENTADD, on
// a row it appends), the copy window (DOKUMENTDUPLICATE, a new row with the current one's
// values and no links) and the list of all documents (DOKUMENTBROWSER), whose delete takes the
// document's links with it.
//
// Saving: validation (path given, file there, German description), then the record under its
// lock; a lock that another workstation holds (or a failed write) gives "Kann Satz nicht
// sperren!" and leaves the window open with nothing written or linked. Then the queued links
// (SETLINK) with the saved number, the registered grids (SETDOKUMENTEGRID) refilled when links
// were written, the window closed, DOKUMENT broadcast through the owner, the lists registered
// with SETNOTIFY refilled once.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "browse/StdBrowser.h"
#include "documents/DocumentRegister.h"
#include "ui/framework/StdEditWindow.h"

namespace kb::documents {

class DokumentEdit : public ui::StdEditWindow {
    KB_OBJECT(DokumentEdit)
  public:
    // (owner window, NIL, DOKUMENT server on the document, caller)
    explicit DokumentEdit(core::Args args);
    DokumentEdit(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server,
                 core::Value caller = {});
    ~DokumentEdit() override;

    // Saves and closes; the window always closes after a save.
    bool okButton(const core::Value& close = {}) override;
    void cancelButton() override;
    bool performValidations() override;
    void fillData();
    void firmKatSelect(const core::Value& server);
    int setLink(const core::Value& kind, const core::Value& ownerNr);
    int setDokumenteGrid(const core::Value& list);
    void setNotify(const core::Value& list);
    void addLinks();
    void notifyListViews();
    bool close() override;
    void disablePfad();
    void disableFirmenNr();

    const std::vector<std::pair<std::string, double>>& linkQueue() const { return links_; }

  protected:
    void postInit() override;
    data::Dokument* dokument() const;

  private:
    std::vector<std::pair<std::string, double>> links_;
    std::vector<core::ObjectPtr> grids_;
    std::vector<core::ObjectPtr> notify_;
    OwnerTables owners_;
    std::shared_ptr<data::DokuLink> linkTable_;
};

class DokumentAdd : public DokumentEdit {
    KB_OBJECT(DokumentAdd)
  public:
    using DokumentEdit::DokumentEdit;

  protected:
    void postInit() override;
};

class DokumentDuplicate : public DokumentAdd {
    KB_OBJECT(DokumentDuplicate)
  public:
    explicit DokumentDuplicate(core::Args args);
    DokumentDuplicate(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server,
                      core::Value caller = {});

  protected:
    void preInit() override;
    void postInit() override;

  private:
    std::vector<std::pair<int, core::Value>> copied_;
};

class DokumentBrowser : public browse::StdBrowser {
    KB_OBJECT(DokumentBrowser)
  public:
    // (owner, source, server or NIL, caller, select mode, record number)
    explicit DokumentBrowser(core::Args args);
    DokumentBrowser(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server,
                    core::Value caller = {}, core::Value select = {}, core::Value recNo = {});
    bool deleteRecord(const core::Value& ask = {}) override;

  protected:
    void completeCreation() override;

  private:
    core::Value recNo_;
};

// The server of a window argument: the DbServer it holds, or null.
std::shared_ptr<dbserver::DbServer> serverArg(const core::Value& v);

}  // namespace kb::documents
