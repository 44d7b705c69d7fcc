#pragma once
// The base of every data server: what windows and grids bind to (the BindableServer
// contract). It holds no data itself; DbServer is the table server.

#include "platform/dbserver/BindableServer.h"

namespace kb::dbserver {

class DataServer : public BindableServer {
    KB_OBJECT(DataServer)
};

}  // namespace kb::dbserver
