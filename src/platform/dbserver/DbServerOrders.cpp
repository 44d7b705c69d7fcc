// Orders, seeks and scopes of the table server: not offered until the driver has them.

#include "platform/dbserver/DbServer.h"

namespace kb::dbserver {

using core::Value;

core::Value DbServer::orderInfoImpl(int, const Value&, const Value&, bool) { return Value(); }
bool DbServer::setOrderImpl(const Value&) { return false; }
bool DbServer::seekImpl(const Value&, bool, bool) {
    if (rdd::DbfTable* t = table()) t->goTo(t->recCount() + 1);
    return false;
}
bool DbServer::restrictByOrder(const Value&) { return false; }

}  // namespace kb::dbserver
