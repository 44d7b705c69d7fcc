#pragma once
// The base of every data server: what windows and grids bind to. It holds no data itself;
// DbServer is the table server.

#include "platform/core/Object.h"

namespace kb::dbserver {

class DataServer : public core::Object {
    KB_OBJECT(DataServer)
};

}  // namespace kb::dbserver
