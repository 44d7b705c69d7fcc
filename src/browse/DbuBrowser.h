#pragma once
// The generic table browser: any DBF file opened outside the data dictionary, every cell
// editable in place. STARTDBUBROWSER asks for the file when none is given, chooses the driver
// by the memo file beside it (GETRDDNAME) and shows a DBUBROWSER on a DBUDBSERVER, whose every
// field write locks the record, writes it to the file and unlocks it. A write whose lock fails
// shows "Kann Satz nicht sperren!" and the cell shows the file's value again.
//
// The list keeps no settings (no widths, no saved order); "Ändern", F2 and a double click do
// nothing; "Anlegen" appends a blank record; the caption shows the path and "[record/count]".

#include <memory>
#include <optional>
#include <string>

#include "browse/StdBrowser.h"
#include "platform/dbserver/DbServer.h"

namespace kb::browse {

class DbuDbServer : public dbserver::DbServer {
    KB_OBJECT(DbuDbServer)
  public:
    using dbserver::DbServer::DbServer;
    // Its fieldGet is the platform's.
    bool fieldsReadAsStored() const override;
    // Locks the current record, writes and commits the value, unlocks; NIL (after the message)
    // when the record cannot be locked.
    core::Value fieldPut(const core::Value& field, const core::Value& value) override;
};

class DbuBrowser : public StdBrowser {
    KB_OBJECT(DbuBrowser)
  public:
    DbuBrowser(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server);

    void updateCaption();
    void addRecord() override;
    void editRecord() override {}
    void saveSettings(const core::Value& = {}) override {}
    void restoreSettings(const core::Value& = {}) override {}

    // GridOwner
    void cellSelect(const grid::GridCellEvent& event) override;
    bool cellEdit(grid::GridEditEvent& event) override;

  protected:
    void completeCreation() override;
};

// "DBFNTX" when a ".DBT" file of the same path and name exists (any letter case), else
// "DBFCDX".
std::string getRddName(const std::string& file);
// True when the window opened, false when the table could not be opened, nothing when the file
// dialog was cancelled. The window is owned by `owner` (adopted); opened, when given, gets it.
std::optional<bool> startDbuBrowser(gui::Window* owner, std::string file = {},
                                    std::string driver = {},
                                    std::shared_ptr<DbuBrowser>* opened = nullptr);

}  // namespace kb::browse
