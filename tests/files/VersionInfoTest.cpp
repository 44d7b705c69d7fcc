/*
 * Checks what is read about the running program and about another file, the report on the
 * operating system, and the splitting and ordering of version texts. The tests share no state, and
 * each builds the objects it needs. An error handler is installed only for the last call, where a
 * wrong argument is expected to raise an error and still return.
 */
#include "files/VersionInfo.h"

#include <gtest/gtest.h>

#include "platform/core/Error.h"
#include "support/RecordingServices.h"

namespace kb::files {
namespace {

using core::Value;

TEST(VersionInfo, OwnProgramAndOtherFiles) {
    QVersionInfo own;
    EXPECT_FALSE(own.lNotFound);
    EXPECT_FALSE(own.cVersion.empty());
    EXPECT_EQ(own.cProductName, "Kerbato2");
    EXPECT_EQ(own.cDate, "00000000:00000000");
    EXPECT_FALSE(own.cFileName.empty());
    QVersionInfo other(Value("/bin/sh"));
    EXPECT_TRUE(other.lNotFound);
    EXPECT_EQ(other.cFileName, "/bin/sh");
    EXPECT_TRUE(other.cVersion.empty());
    // The length 7 takes in the null and the x behind it; built from the literal alone, the string
    // would end at the null and there would be nothing to cut.
    EXPECT_EQ(QVersionInfo::fixRessourceString(std::string("2.51j\0x", 7)), "2.51j");
    EXPECT_EQ(QVersionInfo::fixRessourceString("abc"), "abc");
}

TEST(VersionInfo, OperatingSystem) {
    ClsOsVersion os;
    EXPECT_EQ(os.nPlatformId, 2u);
    EXPECT_FALSE(os.lTerminalServer);
    EXPECT_NE(os.cOsName.find("Version:  "), std::string::npos);
    std::string report = os.osVersionText();
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(report.rfind("OsName:             " + os.cOsName + "\r\n", 0), 0u);
    EXPECT_NE(report.find("TS installed:       no\r\n"), std::string::npos);
    EXPECT_EQ(report.find("Terminal Server"), std::string::npos);
}

TEST(VersionInfo, ProgramVersionTexts) {
    QProgVersion v(Value("2.51j"));
    EXPECT_EQ(v.nMajor, 2);
    EXPECT_EQ(v.nMinor, 51);
    EXPECT_EQ(v.cPatchLevel, "j");
    EXPECT_EQ(QProgVersion(Value("2.5")).cPatchLevel, " ");
    EXPECT_EQ(QProgVersion(Value("3.05")).nMinor, 5);
    struct Case {
        const char* mine;
        const char* other;
        bool newer;
    };
    // The question is whether the other text is newer. Minor numbers compare as numbers, so 2.6 is
    // older than 2.51, and J and j count as equal.
    const Case cases[] = {
        {"2.51j", "2.51j", false}, {"2.51j", "2.51k", true}, {"2.51j", "2.6", false},
        {"2.51j", "3.0", true},    {"2.51", "2.51a", true},  {"2.51J", "2.51j", false},
        {"2.51j", "2.51", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mine) + " vs " + c.other);
        EXPECT_EQ(QProgVersion(Value(c.mine)).isNewer(Value(c.other)), c.newer);
    }
    QProgVersion none{Value(5)};
    EXPECT_EQ(none.nMajor, 0);
    EXPECT_TRUE(none.cPatchLevel.empty());

    int raised = 0;
    core::ErrorHandlerScope scope([&](core::Error& e) {
        ++raised;
        EXPECT_EQ(e.genCode, core::kGenArg);
        return Value(false);
    });
    // The handler's false becomes the result, so the call returns normally after one raise.
    EXPECT_FALSE(v.isNewer(Value(3)));
    EXPECT_EQ(raised, 1);
}

}  // namespace
}  // namespace kb::files
