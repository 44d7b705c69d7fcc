// One QApplication for the whole test program, on the offscreen platform, and a modal hook that
// fails any modal window a test did not expect (so no test can hang on one).
#include <QApplication>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kb::gui::test::installFailingModalHook();
    return RUN_ALL_TESTS();
}
