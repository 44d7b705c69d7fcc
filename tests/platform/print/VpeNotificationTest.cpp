// The engine tells the program that a preview closed, naming the document by its handle; a
// stand-in for the shell window keeps the list of open previews as the shell base does.
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/print/VpeInfo.h"
#include "platform/print/VpePreview.h"
#include "platform/print/VpeReport.h"
#include "support/TempDir.h"

namespace kb::print {
namespace {

// What the shell window does with the notifications: a closed preview leaves its list.
struct ShellStandIn {
    std::vector<long> previews;
    std::vector<VpeNotification> received;
    void receive(const VpeNotification& n) {
        received.push_back(n);
        const int code = VpeInfo().vpeMapMessage(n.code);
        if (code == kVpePreviewClosed || code == kVpePreviewDestroyed)
            previews.erase(std::remove(previews.begin(), previews.end(), n.docHandle),
                           previews.end());
    }
    bool isOpen(long handle) const {
        return std::find(previews.begin(), previews.end(), handle) != previews.end();
    }
};

struct ScopedReceiver {
    explicit ScopedReceiver(ShellStandIn& shell) {
        setVpeNotificationReceiver([&shell](const VpeNotification& n) { shell.receive(n); });
    }
    ~ScopedReceiver() { setVpeNotificationReceiver({}); }
};

}  // namespace

TEST(VpeNotification, AClosedPreviewReachesTheShellWithItsDocumentHandle) {
    kb::test::TempDir dir;
    VpeReport report(dir.put("x.vor", "PAGEFORMAT A4\n"));
    auto other = std::make_shared<VpeDoc>("B");
    ASSERT_GT(report.docHandle(), 0);
    EXPECT_EQ(report.docHandle(), report.vpeDoc().handle());
    EXPECT_NE(other->handle(), report.docHandle());

    ShellStandIn shell;
    ScopedReceiver installed(shell);
    shell.previews = {report.docHandle(), other->handle()};
    auto preview = std::make_unique<VpePreview>();
    preview->setDocument(report.sharedDoc());

    // Esc in the preview ends it; the notification is posted like a window message.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(preview.get(), &esc);
    EXPECT_TRUE(shell.received.empty());
    QApplication::processEvents();
    ASSERT_EQ(shell.received.size(), 1u);
    EXPECT_EQ(shell.received[0].code, kVpePreviewClosed);
    EXPECT_EQ(shell.received[0].docHandle, report.docHandle());
    EXPECT_FALSE(shell.isOpen(report.docHandle()));
    EXPECT_TRUE(shell.isOpen(other->handle()));

    // The preview window going reports the document it showed; so does one that is given
    // another document.
    auto second = std::make_unique<VpePreview>();
    second->setDocument(other);
    second->setDocument(report.sharedDoc());
    preview.reset();
    QApplication::processEvents();
    ASSERT_EQ(shell.received.size(), 3u);
    EXPECT_EQ(shell.received[1].code, kVpePreviewDestroyed);
    EXPECT_EQ(shell.received[1].docHandle, other->handle());
    EXPECT_EQ(shell.received[2].docHandle, report.docHandle());
    EXPECT_TRUE(shell.previews.empty());

    // Without a receiver nothing is delivered anywhere.
    setVpeNotificationReceiver({});
    second.reset();
    QApplication::processEvents();
    EXPECT_EQ(shell.received.size(), 3u);
}

}  // namespace kb::print
