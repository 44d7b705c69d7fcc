/*
 * Supplies the recording client and the small table that the data-layer tests work with. notify
 * stores the kind before it runs the hook, so a hook reading kinds already finds the current one.
 * makePeople closes its server at the end, leaving the file free for the test to open.
 */
#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include "support/Structures.h"

namespace kb::data::test {

using core::Value;

KB_DEFINE_CLASS(RecordingClient, core::Object, KB_METHOD(RecordingClient, notify))
KB_DEFINE_CLASS(DataBrowser, RecordingClient)

Value RecordingClient::notify(core::Args args) {
    int kind = static_cast<int>(args[0].asNumber());
    kinds.push_back(kind);
    // A missing description is stored as an empty value, so each notification adds one entry to
    // both lists; take() empties only kinds.
    descriptions.push_back(args.size() > 1 ? args[1] : Value());
    if (onNotify) onNotify(kind);
    return Value(true);
}

using kb::test::row;

void makePeople(const std::string& path, const std::vector<std::string>& names) {
    ASSERT_TRUE(
        dbserver::DbServer::create(path, Value::array({row("NAME", "C", 10), row("NUM", "N", 6, 2),
                                                       row("DAT", "D", 8), row("OK", "L", 1)})));
    dbserver::DbServer s(path, false);
    ASSERT_TRUE(s.used());
    int n = 0;
    for (const auto& name : names) {
        EXPECT_TRUE(s.append());
        s.fieldPut(Value("NAME"), Value(name));
        s.fieldPut(Value("NUM"), Value(++n));
    }
    EXPECT_TRUE(s.commit());
    s.close();
}

}  // namespace kb::data::test
