/*
 * Collects the names that missed their receiver after each test and turns them into the exit code.
 * The listener and the final check both empty the same list and share anyMissed.
 */
#include "support/UnknownMethodCheck.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Object.h"

namespace kb::test {
namespace {

bool anyMissed = false;

class UnknownMethodListener : public ::testing::EmptyTestEventListener {
    // Drops names left from before the test, so that it is charged only with its own.
    void OnTestStart(const ::testing::TestInfo&) override { (void)core::takeUnknownMethodsSent(); }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        for (const std::string& name : core::takeUnknownMethodsSent()) {
            anyMissed = true;
            std::fprintf(stderr, "%s.%s sent %s, which its receiver does not know\n",
                         test.test_suite_name(), test.name(), name.c_str());
        }
    }
};

}  // namespace

void installUnknownMethodCheck() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new UnknownMethodListener);
}

int unknownMethodCheckResult(int result) {
    // Catches names sent after the last test ended. A result that already is non-zero is kept.
    if (!core::takeUnknownMethodsSent().empty()) anyMissed = true;
    return anyMissed && result == 0 ? 1 : result;
}

}  // namespace kb::test
