/*
 * Drives the folder picker through its registry name and checks what it hands back. A modal hook
 * plays the user: the first show() is accepted on a subfolder and the second one is cancelled, so
 * a single dialog object goes through both outcomes in turn.
 */
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "DialogsTestSupport.h"
#include "support/TempDir.h"
#include "ui/dialogs/SaveDirDialog.h"

namespace kb::ui::test {
namespace {

using core::Value;

TEST(SaveDirDialog, AnsweredGivesTheFolderWithASeparatorCancelledNothing) {
    registerDialogTestClasses();
    kb::test::TempDir dir;
    ASSERT_TRUE(QDir(QString::fromStdString(dir.str())).mkpath("Sicherung"));
    const std::string chosen = dir.str() + "/Sicherung";
    const Value args[] = {Value(), Value(dir.str())};
    auto d = std::dynamic_pointer_cast<SaveDirDialog>(
        core::ClassRegistry::instance().create("SAVEDIRDIALOG", core::Args(args, 2)));
    ASSERT_NE(d, nullptr);
    int calls = 0;
    kb::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        ++calls;
        EXPECT_EQ(r.kind, "SAVEDIRDIALOG");
        auto* f = qobject_cast<QFileDialog*>(r.dialog);
        // EXPECT with a plain return below, because a gtest ASSERT returns void and would not
        // compile in a lambda that yields int.
        EXPECT_NE(f, nullptr);
        if (!f) return 0;
        EXPECT_EQ(f->windowTitle(), "Verzeichnis wählen");
        EXPECT_EQ(QDir(f->directory()).absolutePath().toStdString(),
                  QDir(QString::fromStdString(dir.str())).absolutePath().toStdString());
        EXPECT_EQ(f->fileMode(), QFileDialog::Directory);
        // The file name and the file type are hidden; the folder selector stays.
        for (const char* name :
             {"fileNameEdit", "fileNameLabel", "fileTypeCombo", "fileTypeLabel"}) {
            // Looked up by the object names Qt gives the parts of its own widget dialog; a native
            // system dialog has no such children.
            auto* w = f->findChild<QWidget*>(name);
            EXPECT_NE(w, nullptr) << name;
            if (w) {
                EXPECT_TRUE(w->isHidden()) << name;
            }
        }
        auto* lookIn = f->findChild<QComboBox*>("lookInCombo");
        EXPECT_NE(lookIn, nullptr);
        if (lookIn) {
            EXPECT_FALSE(lookIn->isHidden());
        }
        EXPECT_EQ(winClassName(lookIn), "QComboBox");
        // calls is 1 in the accepted run and 2 in the cancelled one; the checks above run both
        // times.
        if (calls == 2) return static_cast<int>(QDialog::Rejected);
        f->setDirectory(QString::fromStdString(chosen));
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_TRUE(d->show());
    EXPECT_EQ(d->send("FILENAME").asString(),
              QDir(QString::fromStdString(chosen)).absolutePath().toStdString() + "/");
    // Cancelling also clears the folder of the first run, so the earlier answer does not linger.
    EXPECT_FALSE(d->show());
    EXPECT_EQ(d->fileName(), "");
    EXPECT_EQ(winClassName(nullptr), "");
}

}  // namespace
}  // namespace kb::ui::test
