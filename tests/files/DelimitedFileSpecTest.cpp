// Comma-separated lines: each value type's text, and a write that fails.
#include <gtest/gtest.h>

#include "files/DelimitedFileSpec.h"
#include "platform/core/Date.h"
#include "platform/os/FaultInjection.h"
#include "support/TempDir.h"

namespace kb::files {
namespace {

using core::Value;

TEST(DelimitedFileSpec, ValueTexts) {
    struct Case {
        Value value;
        const char* text;
    };
    const Case cases[] = {
        {Value::number(12, 5, 0), "12"},
        {Value::number(-3.5, 8, 2), "\"-3,50\""},  // the decimal comma is quoted
        {Value(core::Date::fromYmd(2026, 12, 27)), "27/12/2026"},
        {Value(true), "T"},
        {Value(false), "F"},
        {Value(), ""},
        {Value("  zwei \"Wörter\"  "), "\"  zwei 'Wörter'\""},
        {Value("a\r\nb\rc\nd\r\n"), "\"ab\rc\nd\""},
        {Value(""), "\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DelimitedFileSpec::valueText(c.value), c.text) << c.text;
    }
    EXPECT_EQ(DelimitedFileSpec::valueText(Value::number(-3.5, 8, 2), ';'), "-3,50");
    // The selection's export: "." whatever the runtime's separator, never quoted.
    EXPECT_EQ(DelimitedFileSpec::valueText(Value::number(-3.5, 8, 2), ',', NumberText::Point),
              "-3.50");
    EXPECT_EQ(DelimitedFileSpec::valueText(Value::number(1234.5, 10, 2), '\t', NumberText::Point),
              "1234.50");
    EXPECT_EQ(DelimitedFileSpec::valueText(Value(core::Date())), "  /  /    ");
}

TEST(DelimitedFileSpec, LinesInAnsiAndAFailedWrite) {
    kb::test::TempDir dir;
    DelimitedFileSpec file(dir.file("out.txt"));
    ASSERT_TRUE(file.create());
    EXPECT_TRUE(file.writeHeader({"Ä", "B"}));
    EXPECT_TRUE(file.writeRecord({Value("ß"), Value::number(1, 3, 0)}));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(kb::test::slurp(dir.file("out.txt")), "\xC4,B\r\n\"\xDF\",1\r\n");

    // A full disk: close says so, and the file that stood at the name stays as it was.
    DelimitedFileSpec full(dir.file("out.txt"));
    ASSERT_TRUE(full.create());
    {
        os::fault::FailNth fail(os::fault::Call::Write, 1, ENOSPC);
        EXPECT_TRUE(full.writeHeader({"A"}));
        EXPECT_FALSE(full.close());
    }
    EXPECT_TRUE(full.failed());
    EXPECT_EQ(kb::test::slurp(dir.file("out.txt")), "\xC4,B\r\n\"\xDF\",1\r\n");
    // A device at the name is no file to replace.
    DelimitedFileSpec device("/dev/full");
    EXPECT_FALSE(device.create());
    DelimitedFileSpec nowhere(dir.file("no/such/folder.txt"));
    EXPECT_FALSE(nowhere.create());
}

}  // namespace
}  // namespace kb::files
