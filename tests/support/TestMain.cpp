// The main of every test program without a GUI: GoogleTest's, with the check that no test sent
// a name its receiver does not know (support/UnknownMethodCheck.h).
#include <gtest/gtest.h>

#include "support/UnknownMethodCheck.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kb::test::installUnknownMethodCheck();
    return kb::test::unknownMethodCheckResult(RUN_ALL_TESTS());
}
