/*
 * Opens a DBF table in a window of its own and lets its cells be changed in place. startDbuBrowser
 * settles the file and the driver, opens a DbuDbServer, then builds, adopts and shows the window
 * on it. completeCreation fills the order list and binds the grid to that same server, so both
 * work on one record position. An edit first passes cellEdit, which takes the record lock before
 * the value is accepted; fieldPut locks, writes, commits and unlocks.
 */
#include "browse/DbuBrowser.h"

#include <filesystem>
#include <typeinfo>

#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"
#include "platform/gui/StdDialogs.h"
#include "platform/os/Folders.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {
constexpr int kEdit = 107;

void lockRefused() {
    core::errBox(Value(), Value(core::resString(5178, "Kann Satz nicht sperren!")));
}
}  // namespace

KB_DEFINE_CLASS(DbuDbServer, dbserver::DbServer)

bool DbuDbServer::fieldsReadAsStored() const {
    // The exact type is compared, so a class derived from this one answers false: it may bring a
    // fieldGet of its own.
    return typeid(*this) == typeid(DbuDbServer);
}

Value DbuDbServer::fieldPut(const Value& field, const Value& value) {
    // Noted before the write, so that unlock names the record locked here even if writing or
    // committing moved the server.
    const uint32_t rec = recNo();
    if (!lockCurrentRecord()) {
        lockRefused();
        return Value();
    }
    // The base write is called by its qualified name; a plain fieldPut would call this override
    // again. NIL means failure: after a failed write nothing is committed, and a failed commit
    // turns the result into NIL. Both cases still reach the unlock.
    Value written = dbserver::DbServer::fieldPut(field, value);
    if (!written.isNil() && !dbserver::DbServer::commit()) written = Value();
    unlock(rec);
    return written;
}

KB_DEFINE_CLASS(DbuBrowser, StdBrowser, KB_METHOD(DbuBrowser, updateCaption),
                KB_METHOD(DbuBrowser, addRecord), KB_METHOD(DbuBrowser, editRecord),
                KB_METHOD_AS(DbuBrowser, "SETCAPTION", updateCaption))

DbuBrowser::DbuBrowser(gui::Window* owner, std::shared_ptr<dbserver::DbServer> server)
    : StdBrowser(owner, std::move(server)) {}

void DbuBrowser::completeCreation() {
    StdBrowser::completeCreation();
    // editRecord is empty in this class, so the control is greyed out.
    if (gui::Control* c = control(kEdit)) c->disable();
    if (!used()) return;
    // The CDX orders as "NAME(key)"; the driver keeps no orders for other index files.
    if (core::asciiUpper(server_->driver()) != "DBFNTX") {
        // Orders are asked for by position from 1 until a name is missing or blank. A name "NAME
        // " with the key "UPPER(NAME)" is listed as "NAME(UPPER(NAME))", while the entry keeps the
        // trimmed "NAME" beside it. A key that is no string leaves the brackets empty.
        std::vector<OrderEntry> orders;
        for (int i = 1;; ++i) {
            const Value name = server_->orderInfo(5, {}, Value(i));
            if (!name.isString() || core::allTrim(name.asString()).empty()) break;
            const Value key = server_->orderInfo(2, {}, Value(i));
            const std::string n = core::rTrim(name.asString());
            orders.push_back({n + "(" + (key.isString() ? key.asString() : "") + ")", n, {}});
        }
        if (!orders.empty()) setKeyArray(std::move(orders));
    }
    if (QbBrowser* g = browser()) {
        g->use(server_);
        g->grid()->setEditable(true);
        g->grid()->setRowHeightVariable(true);
        for (const auto& col : g->grid()->columns()) col->setEditable(true);
    }
    enableBalloons();
    updateCaption();
}

// With record 3 of 120 current, the caption ends in " [3/120]". cellSelect calls this after the
// base has handled the selection, so the number follows the cursor.
void DbuBrowser::updateCaption() {
    if (!used()) return;
    setCaption(server_->fileName() + " [" + std::to_string(server_->recNo()) + "/" +
               std::to_string(server_->recCount()) + "]");
}

void DbuBrowser::addRecord() {
    // A refused append leaves the browser on its record; the window that refused said why.
    if (used()) (void)server_->append();
}

void DbuBrowser::cellSelect(const grid::GridCellEvent& event) {
    StdBrowser::cellSelect(event);
    updateCaption();
}

// The base may refuse first, and then no lock is tried. Edit modes other than kEditBeforeAccept
// pass without locking. When the lock succeeds it is still held on return.
bool DbuBrowser::cellEdit(grid::GridEditEvent& event) {
    if (!StdBrowser::cellEdit(event)) return false;
    // Before the value is taken: a record another workstation holds is reported, and the
    // cell shows the file's value again.
    if (event.editMode == grid::kEditBeforeAccept && used() && !server_->lockCurrentRecord()) {
        lockRefused();
        return false;
    }
    return true;
}

std::string getRddName(const std::string& file) {
    const std::filesystem::path p(file);
    // A bare file name keeps an empty folder instead of becoming "/", which would search the root.
    // For "data/KUNDEN.DBF" the search is for "KUNDEN.DBT" in "data/".
    const std::string folder =
        p.parent_path().empty() ? std::string() : p.parent_path().string() + "/";
    const std::string dbt = p.stem().string() + ".DBT";
    return os::findFileCaseInsensitive(folder, dbt).empty() ? "DBFCDX" : "DBFNTX";
}

std::optional<bool> startDbuBrowser(gui::Window* owner, std::string file, std::string driver,
                                    std::shared_ptr<DbuBrowser>* opened) {
    if (file.empty()) {
        gui::FileDialogRequest r;
        r.owner = owner;
        r.startName = "*.DBF";
        file = gui::openFileDialog(r);
        if (file.empty()) return std::nullopt;
    }
    if (driver.empty()) driver = getRddName(file);
    std::shared_ptr<DbuDbServer> server;
    // Two failures are told apart: when protect reports that construction failed, false is
    // returned without a message box here; a server that exists but is not in use gets the box.
    const bool created =
        core::protect([&] { server = std::make_shared<DbuDbServer>(file, true, false, driver); });
    if (!created) return false;
    if (!server || !server->used()) {
        core::errBox(owner ? Value(owner->shared_from_this()) : Value(),
                     Value(core::resString(5453, "Fehler beim Öffnen von") + file));
        return false;
    }
    auto b = gui::makeWindow<DbuBrowser>(owner, server);
    if (owner) owner->adopt(b);
    b->show();
    // Written on success only; on the earlier returns the caller's pointer keeps its value.
    if (opened) *opened = b;
    return true;
}

}  // namespace kb::browse
