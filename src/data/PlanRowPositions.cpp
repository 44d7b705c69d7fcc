#include "data/PlanRowPositions.h"

#include "data/BufferServer.h"

// Placeholder until the renumbering lands.
namespace kb::data {

namespace {
bool hasOrder(BufferServer& s) {
    const core::Value n = s.orderInfo(6);
    return n.isNumber() && n.asNumber() != 0;
}
}  // namespace

bool planRowCommit(BufferServer& server, const core::Value&, const ServerFactory&) {
    return server.BufferServer::commit(core::Value()) && hasOrder(server);
}
bool planRowDelete(BufferServer& server, const ServerFactory&) {
    return server.BufferServer::deleteRecord() && hasOrder(server);
}
bool arbAbCommit(BufferServer& server, const ServerFactory&) { return server.BufferServer::commit(core::Value()); }

}  // namespace kb::data
