// The test program's own guard: a modal window that no test expects fails the test at once,
// whether it comes through the modal hook or is run past it; none waits for an answer.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include "platform/gui/ModalHook.h"
#include "support/gui/ModalGuard.h"

namespace kb::gui {
namespace {

TEST(ModalGuard, AnUnexpectedModalWindowFailsTheTestAndIsNeverShown) {
    QMessageBox box(QMessageBox::Question, "Frage", "Weiter?", QMessageBox::Yes | QMessageBox::No);
    int answer = -1;
    EXPECT_NONFATAL_FAILURE(answer = runModal(box, nullptr, "MESSAGEBOX"),
                            "unexpected modal window: MESSAGEBOX \"Frage\"");
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(box.isVisible());
}

TEST(ModalGuard, ADialogRunPastTheHookFailsTheTestAndEndsAtOnce) {
    QDialog dialog;
    dialog.setWindowTitle("Direkt");
    // Should the guard miss the dialog, this ends it instead of letting the test hang.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, &dialog, [&dialog] { dialog.done(42); });
    rescue.start(10000);
    int result = -1;
    EXPECT_NONFATAL_FAILURE(result = dialog.exec(),
                            "modal window shown outside the modal hook: QDialog \"Direkt\"");
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ModalGuard, AnExpectedWindowIsAnsweredByTheScopedHook) {
    QDialog dialog;
    dialog.setWindowTitle("Erwartet");
    {
        test::ScopedModalHook hook([](ModalRequest& r) { return r.caption == "Erwartet" ? 7 : 0; });
        EXPECT_EQ(runModal(dialog, nullptr, "DIALOGWINDOW"), 7);
        EXPECT_EQ(hook.calls, 1);
    }
    int answer = -1;
    EXPECT_NONFATAL_FAILURE(answer = runModal(dialog, nullptr, "DIALOGWINDOW"),
                            "unexpected modal window");
    EXPECT_EQ(answer, 0);
}

}  // namespace
}  // namespace kb::gui
