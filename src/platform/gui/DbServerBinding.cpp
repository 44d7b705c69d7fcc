/*
 * Answers a window's field calls by forwarding them to one DbServer, with the field's symbol
 * wrapped in a core::Value where the server takes one. Notifications run the other way, from
 * NOTIFY to notifyClients(). Without a server, reads give empty or zero results and writes give
 * false.
 */
#include "platform/gui/DbServerBinding.h"

namespace kb::gui {

KB_DEFINE_CLASS(DbServerBinding, BindableServer, KB_METHOD_AS(DbServerBinding, "NOTIFY", notifyFromServer))

std::shared_ptr<DbServerBinding> DbServerBinding::bind(std::shared_ptr<dbserver::DbServer> server) {
    std::shared_ptr<DbServerBinding> binding(new DbServerBinding(std::move(server)));
    // Registration needs the shared pointer that owns the binding, so it can't happen in the
    // constructor, which is private to make callers come through here.
    if (binding->server_) binding->server_->registerClient(binding);
    return binding;
}

DbServerBinding::~DbServerBinding() {
    // The binding is no longer alive as a shared object here; the server keeps weak references
    // and drops the expired one itself.
}

int DbServerBinding::fieldCount() const { return server_ ? server_->fCount() : 0; }

core::Symbol DbServerBinding::fieldName(int pos) const {
    return server_ ? server_->fieldSym(pos) : core::Symbol();
}

FieldInfo DbServerBinding::fieldInfo(const core::Symbol& name) const {
    FieldInfo info;
    if (!server_) return info;
    core::Value field(name);
    if (auto spec = server_->fieldSpec(field)) {
        // Type 'F' is reported as 'N', so windows handle both as one numeric type; length and
        // decimals pass unchanged.
        info.type = spec->type() == 'F' ? 'N' : spec->type();
        info.length = spec->length();
        info.decimals = spec->decimals();
        info.picture = spec->picture();
    }
    if (auto df = server_->dataField(field); df && df->hyperLabel()) {
        info.caption = df->hyperLabel()->caption();
        info.description = df->hyperLabel()->description();
    }
    return info;
}

core::Value DbServerBinding::fieldGet(const core::Symbol& name) {
    return server_ ? server_->fieldGet(core::Value(name)) : core::Value();
}

bool DbServerBinding::fieldPut(const core::Symbol& name, const core::Value& v) {
    // A nil result from the server counts as a failed write.
    return server_ && !server_->fieldPut(core::Value(name), v).isNil();
}

std::string DbServerBinding::fieldValidate(const core::Symbol& name, const core::Value& v) {
    if (!server_) return {};
    auto spec = server_->fieldSpec(core::Value(name));
    // A field without a spec has no checks to run and gives empty text, as without a server.
    if (!spec) return {};
    auto failed = spec->performValidations(v);
    if (!failed) return {};
    return failed->description().empty() ? failed->caption() : failed->description();
}

bool DbServerBinding::commit() { return server_ && server_->commit(); }

core::Value DbServerBinding::notifyFromServer(core::Args args) {
    // Missing arguments are allowed: the kind falls back to 0 and the description to an empty
    // value.
    int kind = args.size() > 0 ? static_cast<int>(args[0].asNumber()) : 0;
    core::Value description = args.size() > 1 ? args[1] : core::Value();
    return core::Value(notifyClients(kind, description));
}

}  // namespace kb::gui
