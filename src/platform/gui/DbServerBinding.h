#pragma once
// A data window's view of a table server: the BindableServer a DataWindow uses, over a
// DbServer. It registers with the server as a client and passes the server's notifications on
// to the windows bound to it; captions and checks come from the server's data fields.

#include <memory>

#include "platform/dbserver/DbServer.h"
#include "platform/gui/BindableServer.h"

namespace kb::gui {

class DbServerBinding : public BindableServer {
    KB_OBJECT(DbServerBinding)
public:
    // Registers the binding with the server; it unregisters (without closing the server) when
    // it goes.
    static std::shared_ptr<DbServerBinding> bind(std::shared_ptr<dbserver::DbServer> server);
    ~DbServerBinding() override;

    const std::shared_ptr<dbserver::DbServer>& server() const { return server_; }

    int fieldCount() const override;
    core::Symbol fieldName(int pos) const override;
    FieldInfo fieldInfo(const core::Symbol& name) const override;
    core::Value fieldGet(const core::Symbol& name) override;
    bool fieldPut(const core::Symbol& name, const core::Value& v) override;
    // The description (else the caption) of the first check the value fails.
    std::string fieldValidate(const core::Symbol& name, const core::Value& v) override;
    bool commit() override;

    // The server's NOTIFY, handed on to the bound windows.
    core::Value notifyFromServer(core::Args args);

private:
    explicit DbServerBinding(std::shared_ptr<dbserver::DbServer> server) : server_(std::move(server)) {}
    std::shared_ptr<dbserver::DbServer> server_;
};

}  // namespace kb::gui
