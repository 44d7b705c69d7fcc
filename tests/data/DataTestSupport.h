#pragma once
// Pieces the data-layer tests share: a client that records its notifications and a small
// table.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/dbserver/DbServer.h"

namespace kb::data::test {

// A window stand-in: records every notification it is told.
class RecordingClient : public core::Object {
    KB_OBJECT(RecordingClient)
  public:
    core::Value notify(core::Args args);
    std::vector<int> take() {
        std::vector<int> k;
        k.swap(kinds);
        return k;
    }
    std::vector<int> kinds;
    std::vector<core::Value> descriptions;
    std::function<void(int)> onNotify;
};

// A grid stand-in, found by notifyBrowsers.
class DataBrowser : public RecordingClient {
    KB_OBJECT(DataBrowser)
};

// PEOPLE: NAME C10, NUM N 6 2, DAT D, OK L; NUM = 1, 2, ... in the order of names.
void makePeople(const std::string& path, const std::vector<std::string>& names);

}  // namespace kb::data::test
