#include "platform/print/VpePreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "platform/print/VpeInfo.h"

namespace kb::print {
namespace {

std::shared_ptr<VpeDoc> threePages() {
    auto d = std::make_shared<VpeDoc>("Vorschau");
    for (int i = 1; i <= 3; ++i) {
        if (i > 1) d->closePage();
        d->vpeSetBkgMode(0);
        d->vpeSetBkgColor(0);  // black, easy to find on the screen
        d->vpeBox(0, 0, 2100, 300);
    }
    return d;
}

void key(QWidget& w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, m);
    QApplication::sendEvent(&w, &e);
}

// Wheel events reach a scroll area through its viewport.
void wheel(QAbstractScrollArea& w, int delta, Qt::KeyboardModifiers m) {
    QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, m,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.viewport(), &e);
}

TEST(VpePreview, PagesKeysWheelAndClose) {
    auto doc = threePages();
    VpePreview p;
    p.resize(600, 500);
    p.setDocument(doc);
    EXPECT_EQ(p.pageCount(), 3);
    EXPECT_EQ(p.page(), 1);
    key(p, Qt::Key_PageDown);
    EXPECT_EQ(p.page(), 2);
    key(p, Qt::Key_End);
    EXPECT_EQ(p.page(), 3);
    key(p, Qt::Key_PageDown);  // stays on the last page
    EXPECT_EQ(p.page(), 3);
    key(p, Qt::Key_Home);
    EXPECT_EQ(p.page(), 1);
    EXPECT_TRUE(p.sendKey(kVpeKeyNextPage));
    EXPECT_EQ(p.page(), 2);
    EXPECT_TRUE(p.sendKey(kVpeKeyPreviousPage));
    EXPECT_FALSE(p.sendKey(99));

    // The wheel scrolls a line; with Shift it turns pages.
    const int before = p.verticalScrollBar()->value();
    wheel(p, -120, Qt::NoModifier);
    EXPECT_GT(p.verticalScrollBar()->value(), before);
    EXPECT_EQ(p.page(), 1);
    wheel(p, -120, Qt::ShiftModifier);
    EXPECT_EQ(p.page(), 2);

    const double z = p.zoom();
    key(p, Qt::Key_Plus);
    EXPECT_GT(p.zoom(), z);

    std::vector<int> events;
    p.onEvent = [&](int code) { events.push_back(code); };
    key(p, Qt::Key_Escape);
    EXPECT_EQ(events, std::vector<int>{kVpePreviewClosed});
    EXPECT_EQ(VpeInfo().vpeMapMessage(kVpePreviewClosed), kVpePreviewClosed);
    EXPECT_EQ(VpeInfo().vpeMapMessage(15), 0);
    EXPECT_TRUE(vpeClassExists("VpeDataPrinter"));
    EXPECT_FALSE(vpeClassExists("VPEPREVIEW"));  // the program's window, not the engine's
}

TEST(VpePreview, ShowsThePage) {
    auto doc = threePages();
    VpePreview p;
    p.resize(400, 400);
    p.setDocument(doc);
    p.fitWidth();
    QImage shot = p.viewport()->grab().toImage();
    // The black band at the top of the paper is visible, the grey frame beside it.
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, 20)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(128, 128, 128));
}

}  // namespace
}  // namespace kb::print
