// One QApplication for the whole test program, on the offscreen platform, and a modal hook that
// fails any modal window a test did not expect (so no test can hang on one).
#include <QApplication>

#include <gtest/gtest.h>

#include "platform/gui/ModalHook.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    kb::gui::setModalHook([](kb::gui::ModalRequest& r) {
        ADD_FAILURE() << "unexpected modal window: " << r.kind << " \"" << r.caption << "\"";
        return 0;
    });
    return RUN_ALL_TESTS();
}
