/*
 * Resolves fields by position or name and passes notifications on to registered clients. Clients
 * are held weakly, so registration does not keep them alive; expired entries are skipped when
 * counting or notifying, and unregisterClient() sweeps them out.
 */
#include "platform/dbserver/BindableServer.h"

#include <algorithm>

namespace kb::dbserver {

using core::Value;

KB_DEFINE_CLASS(BindableServer, core::Object)

KB_DEFINE_CLASS(ServerClient, core::Object, KB_METHOD(ServerClient, notify))

int BindableServer::fieldPos(const Value& field) const {
    if (field.isNumber()) {
        // The fraction is cut off, so 2.9 means field 2. Positions start at 1, which leaves 0 free
        // for "not found".
        const int pos = static_cast<int>(field.asNumber());
        return pos >= 1 && pos <= fCount() ? pos : 0;
    }
    core::Symbol name;
    if (field.isSymbol())
        name = field.asSymbol();
    else if (field.isString())
        name = core::Symbol(field.asString());
    else
        return 0;
    for (int i = 1; i <= fCount(); ++i)
        if (fieldSym(i) == name) return i;
    return 0;
}

std::string BindableServer::fieldValidate(const Value& field, const Value& value) {
    (void)field, (void)value;
    return {};
}

bool BindableServer::registerClient(const core::ObjectPtr& client) {
    if (!client) return false;
    // A second registration succeeds without a second entry, so a client is told once per
    // notification.
    for (auto& c : clients_)
        if (c.lock() == client) return true;
    clients_.push_back(client);
    return true;
}

bool BindableServer::unregisterClient(const core::ObjectPtr& client, bool allowClose) {
    (void)allowClose;
    auto it = std::find_if(clients_.begin(), clients_.end(),
                           [&](const auto& c) { return c.lock() == client; });
    if (it == clients_.end()) return false;
    clients_.erase(it);
    // Runs after the erase above, since it would invalidate the iterator.
    std::erase_if(clients_, [](const auto& c) { return c.expired(); });
    return true;
}

size_t BindableServer::clientCount() const {
    return static_cast<size_t>(std::count_if(clients_.begin(), clients_.end(),
                                             [](const auto& c) { return !c.expired(); }));
}

bool BindableServer::notify(int kind, const Value& description) {
    // While suspended, clients hear nothing and the caller gets consent.
    if (suspended_ > 0) return true;
    bool result = true;
    // A client may unregister while it is told; work on a copy of the list.
    auto list = clients_;
    for (auto& weak : list) {
        auto client = weak.lock();
        if (!client) continue;
        Value answer = client->send("NOTIFY", {Value(kind), description});
        // Only a logical false counts as refusal; NIL or another type does not. The loop goes on,
        // so later clients are still told.
        if (answer.isLogical() && !answer.asLogical()) result = false;
    }
    return result;
}

}  // namespace kb::dbserver
