// The main of every test program with a GUI: one QApplication on the offscreen platform, and no
// test can wait on a modal window it did not expect (support/gui/ModalGuard.h), and no test sent
// a name its receiver does not know (support/UnknownMethodCheck.h).
#include <QApplication>

#include <gtest/gtest.h>

#include "support/UnknownMethodCheck.h"
#include "support/gui/ModalGuard.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kb::test::installFailingModalHook();
    kb::test::installModalWindowGuard();
    kb::test::installUnknownMethodCheck();
    return kb::test::unknownMethodCheckResult(RUN_ALL_TESTS());
}
