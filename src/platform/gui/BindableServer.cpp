/*
 * Finds fields by name and keeps the list of clients that notifications go to.
 */
#include "platform/gui/BindableServer.h"

#include <algorithm>

namespace kb::gui {

KB_DEFINE_CLASS(BindableServer, core::Object)

int BindableServer::fieldPos(const core::Symbol& name) const {
    for (int i = 1; i <= fieldCount(); ++i)
        if (fieldName(i) == name) return i;
    return 0;
}

void BindableServer::registerClient(ServerClient* c) {
    // Null and repeated registrations are ignored, so a client is notified once per event.
    if (c && std::find(clients_.begin(), clients_.end(), c) == clients_.end()) clients_.push_back(c);
}

void BindableServer::unregisterClient(ServerClient* c) { std::erase(clients_, c); }

bool BindableServer::notifyClients(int kind, const core::Value& description) {
    bool ok = true;
    // A client may unregister while it is notified.
    std::vector<ServerClient*> copy = clients_;
    // Each client is looked up in the live list before its call; a false answer does not stop the
    // round.
    for (ServerClient* c : copy)
        if (std::find(clients_.begin(), clients_.end(), c) != clients_.end() && !c->notify(kind, description)) ok = false;
    return ok;
}

}  // namespace kb::gui
