#pragma once
// Shared pieces of the table-server tests: a temporary folder, an error recorder, a client
// that records its notifications, and a small table.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/dbserver/DbServer.h"
#include "support/ErrorRecorder.h"
#include "support/Structures.h"
#include "support/TempDir.h"

namespace kb::dbserver::test {

using kb::test::ErrorRecorder;
using kb::test::TempDir;

// A window or grid stand-in: records the kinds it is told; answers `answer` to kind 2.
class RecordingClient : public core::Object {
    KB_OBJECT(RecordingClient)
  public:
    core::Value notify(core::Args args) {
        int kind = static_cast<int>(args[0].asNumber());
        kinds.push_back(kind);
        if (args.size() > 1) descriptions.push_back(args[1]);
        if (onNotify) onNotify(kind);
        return core::Value(kind == 2 ? moveAllowed : true);
    }
    std::vector<int> take() {
        std::vector<int> k;
        k.swap(kinds);
        descriptions.clear();
        return k;
    }
    std::vector<int> kinds;
    std::vector<core::Value> descriptions;
    bool moveAllowed = true;
    std::function<void(int)> onNotify;
};

using kb::test::row;
using kb::test::structureOf;

// Creates a table of NAME C10, NUM N 6 2, DAT D, OK L with the given names, NUM = 1, 2, ...
inline void makeTable(const std::string& path, const std::vector<std::string>& names) {
    ASSERT_TRUE(DbServer::create(path, structureOf({row("NAME", "C", 10), row("NUM", "N", 6, 2),
                                                    row("DAT", "D", 8), row("OK", "L", 1)})));
    DbServer s(path, false);
    ASSERT_TRUE(s.used());
    int n = 0;
    for (const auto& name : names) {
        EXPECT_TRUE(s.append());
        s.fieldPut(core::Value("NAME"), core::Value(name));
        s.fieldPut(core::Value("NUM"), core::Value(++n));
    }
    EXPECT_TRUE(s.commit());
    s.close();
}

}  // namespace kb::dbserver::test
