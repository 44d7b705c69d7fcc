// The main of every test program with a GUI: one QApplication on the offscreen platform, and no
// test can wait on a modal window it did not expect (support/gui/ModalGuard.h).
#include <QApplication>

#include <gtest/gtest.h>

#include "support/gui/ModalGuard.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kb::test::installFailingModalHook();
    kb::test::installModalWindowGuard();
    return RUN_ALL_TESTS();
}
