// Whether a table changed since a list last read it: every write of another process is seen,
// also one within the tick of the file times.

#include "data/TableChangeStamp.h"

#include <gtest/gtest.h>

#include "DataFolder.h"
#include "TableTestSupport.h"
#include "platform/dbserver/DbServer.h"
#include "support/ChildProcesses.h"

namespace kb::data::test {
namespace {

using core::Value;

// A record written by another process in place (same size): the part of the stamp that no
// clock takes part in moves, so a shared folder whose times step by seconds cannot hide the
// write; an unchanged table keeps its stamp.
TEST(TableChangeStamp, AWriteInPlaceByAnotherProcessMovesTheStampWithoutTheClock) {
    DataFolder folder{{"PERSONEN"}};
    addRow(folder, "PERSONEN", {{"PERSONENNR", Value(5)}, {"PNAME", Value("Maier")}});
    auto list = openByName("PERSONEN");
    ASSERT_TRUE(list->used());
    const std::string file = folder.file("PERSONEN.DBF");
    for (const char* name : {"Maier-Gruber", "Maier-Huber", "Maier-Gruber"}) {
        SCOPED_TRACE(name);
        const std::string seen = tableChangeStamp(*list);
        const std::string content = tableContentStamp(*list);
        ASSERT_FALSE(content.empty());
        EXPECT_EQ(tableChangeStamp(*list), seen) << "no write, no change";
        kb::test::Child other([&] {
            dbserver::DbServer s(file, true, false);
            if (!s.goTo(1) || !s.lockCurrentRecord()) return 1;
            s.fieldPut(Value("PNAME"), Value(name));
            const bool ok = s.commit();
            s.unlock();
            return ok ? 0 : 1;
        });
        ASSERT_EQ(other.wait(), 0);
        EXPECT_NE(tableContentStamp(*list), content);
        EXPECT_NE(tableChangeStamp(*list), seen);
    }
    list->close();
}

}  // namespace
}  // namespace kb::data::test
