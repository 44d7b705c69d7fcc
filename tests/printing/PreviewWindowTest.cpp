/*
 * Drives the preview window through its life: opening by the engine's hand-over, laying out the
 * button row, paging by buttons, keys and wheel, printing, saving and the different ways to end.
 * Most tests get their window from open(), which needs the handler that SetUp installs, and then
 * read the state of the engine's page view inside it. Windows are held by openWindows() only until
 * they end, so a test that looks at one afterwards keeps a shared pointer of its own. TearDown
 * closes what is still open and removes the handler.
 */
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "platform/core/StringTable.h"
#include "platform/gui/ScreenUnits.h"
#include "platform/print/VpeInfo.h"
#include "printing/PreviewExport.h"
#include "printing/VpePreviewWindow.h"
#include "resources/Resources.h"
#include "support/TempDir.h"
#include "support/gui/TextFit.h"
#include "ui/framework/Placement.h"

namespace kb::printing::test {
namespace {

using core::Symbol;

// Builds a document with the given number of pages, each showing its own number. A page is closed
// only before the next one begins, so pagesDoc(2) closes once and no empty page follows the last.
std::shared_ptr<print::VpeDoc> pagesDoc(int pages) {
    auto doc = std::make_shared<print::VpeDoc>("Vorschau");
    for (int i = 1; i <= pages; ++i) {
        if (i > 1) doc->closePage();
        doc->writeSp(200, 200, 1900, -1,
                     "[N 'Arial' S 14 B]Seite " + std::to_string(i) + " der Vorschau");
        doc->vpeBox(200, 400, 1900, 1200);
    }
    return doc;
}

class PreviewWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The static initializer runs the registration once in the process, however many tests
        // pass through SetUp.
        static const int registered = resources::registerDialogTemplates();
        (void)registered;
        // The callback supplies the owner of a new preview; with null the window opens without
        // one.
        installPreviewHandler([] { return nullptr; });
    }
    void TearDown() override {
        // Closing takes a window out of openWindows(), so the loop runs over a copy. The pointers
        // in the copy also keep each window alive during its own cancelButton().
        for (auto w : std::vector(VpePreviewWindow::openWindows())) w->cancelButton();
        QApplication::processEvents();
        print::setVpePrintHandler({});
    }
    // A document handed over as the engine does.
    VpePreviewWindow* open(std::shared_ptr<print::VpeDoc> doc) {
        EXPECT_TRUE(print::vpeHandOver(doc, true));
        QApplication::processEvents();
        EXPECT_FALSE(VpePreviewWindow::openWindows().empty());
        // The newest window is the last in the list. The raw pointer does not own it: once the
        // window has ended, it may be used only if the caller holds a shared pointer as well.
        return VpePreviewWindow::openWindows().back().get();
    }
    kb::test::TempDir config;
    kb::test::ScopedEnv env{"XDG_CONFIG_HOME", config.path().string()};
    // Fixed base units of 8 by 16 keep the pixel sizes of dialogs independent of the fonts on the
    // machine.
    gui::ScopedDialogBaseUnits units{{8, 16}};
};

TEST(PreviewLayout, FiguresForSeveralCanvases) {
    // The multiplication must come first: a(70) is 840 / 8 = 105, while 70 * (12 / 8) would give
    // 70 in integers.
    const auto a = [](int n) { return n * 12 / 8; };  // a screen with 12 pixels a unit
    struct Case {
        gui::Dimension canvas;
        int width, gap;
        gui::BoundingBox preview;
    };
    // Integer division truncates toward zero, so the first row's gap is -46 / 7 = -6: on a narrow
    // canvas the buttons keep their minimum width and overlap. The preview begins at 45, below the
    // 36 pixels of the buttons, and is 52 pixels lower than the canvas, for example 600 - 52 =
    // 548.
    const Case cases[] = {
        // W = 800 - 6, B = 794/8 - 3 = 96 < A(70) = 105: the minimum; G = (794 - 840)/7.
        {{800, 600}, 105, -6, {{3, 45}, {794, 548}}},
        // W = 1594, B = 199 - 3 = 196, G = (1594 - 1568)/7 = 3.
        {{1600, 900}, 196, 3, {{3, 45}, {1594, 848}}},
        // W = 2394, B = 299 - 3 = 296, G = 2394 - 2368 = 26 / 7 = 3.
        {{2400, 1000}, 296, 3, {{3, 45}, {2394, 948}}},
    };
    for (const Case& c : cases) {
        const PreviewLayout l = previewLayout(c.canvas, a);
        EXPECT_EQ(l.buttonWidth, c.width) << c.canvas.width;
        EXPECT_EQ(l.buttonHeight, 36);
        EXPECT_EQ(l.gap, c.gap) << c.canvas.width;
        EXPECT_EQ(l.preview, c.preview) << c.canvas.width;
        ASSERT_EQ(l.buttons.size(), 8u);
        // The buttons are spaced by width plus gap from a margin of 3. On the 1600 canvas the last
        // one begins at 3 + 7 * 199 = 1396.
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(l.buttons[k], (gui::Point{3 + k * (c.width + c.gap), 3}));
    }
}

TEST_F(PreviewWindow, OpensThroughTheHandOverAndLaysOutOnItsCanvas) {
    auto doc = pagesDoc(2);
    VpePreviewWindow* w = open(doc);
    EXPECT_EQ(w->document(), doc.get());
    EXPECT_EQ(w->docHandle(), doc->handle());
    EXPECT_EQ(w->caption(), "Vorschau");
    EXPECT_EQ(w->email(), "");
    EXPECT_FALSE(w->sendZipped());
    EXPECT_TRUE(w->control(Symbol("SPEICHERNBUTTON"))->isEnabled());
    EXPECT_EQ(w->control(Symbol("CANCELBUTTON"))->caption(), "Schließen");
    EXPECT_EQ(w->control(Symbol("WEITERBUTTON"))->caption(), "nächste Seite");

    w->setSize({1000, 700});
    w->redraw();
    // The expected figures come from the window's actual canvas and the real unit conversion, not
    // from the 1000 by 700 set above, which is the size of the whole window.
    const PreviewLayout l =
        previewLayout(w->canvasArea().extent, [](int n) { return gui::adjustScreenPixel(n); });
    EXPECT_EQ(w->previewControl()->size(), l.preview.extent);
    EXPECT_EQ(w->previewControl()->origin(), l.preview.origin);
    // The closing button is the last of the eight, hence index 7.
    EXPECT_EQ(w->control(Symbol("CANCELBUTTON"))->origin(), l.buttons[7]);
    EXPECT_EQ(w->control(Symbol("DRUCKBUTTON"))->size(),
              (gui::Dimension{l.buttonWidth, l.buttonHeight}));
    // The page view fills its control.
    EXPECT_EQ(w->previewControl()->vpePreviewHandle()->size(),
              QSize(l.preview.extent.width, l.preview.extent.height));
    QApplication::processEvents();
    const std::string shot = gui::test::saveScreenshot(w->widget(), "printing_preview_two_pages");
    EXPECT_FALSE(shot.empty());
}

TEST_F(PreviewWindow, ButtonsKeysAndTheWheelMoveTheEngine) {
    VpePreviewWindow* w = open(pagesDoc(4));
    print::VpePreview* view = w->previewControl()->vpePreviewHandle();
    ASSERT_NE(view, nullptr);
    // Buttons go by name.
    w->dispatchCommand(Symbol("GOBOTTOMBUTTON"));
    EXPECT_EQ(view->page(), 4);
    w->dispatchCommand(Symbol("GOTOPBUTTON"));
    EXPECT_EQ(view->page(), 1);
    w->dispatchCommand(Symbol("WEITERBUTTON"));
    EXPECT_EQ(view->page(), 2);
    w->dispatchCommand(Symbol("ZURUECKBUTTON"));
    EXPECT_EQ(view->page(), 1);

    // PageDown on the page view: its press moves once, its release runs no binding.
    gui::test::pressKey(view, gui::VK_NEXT);
    EXPECT_EQ(view->page(), 2);
    // With a button focused, the binding runs on the release.
    gui::Control* button = w->control(Symbol("GOTOPBUTTON"));
    gui::test::keyUp(button->widget(), gui::VK_NEXT);
    EXPECT_EQ(view->page(), 3);
    gui::test::keyUp(button->widget(), gui::VK_HOME);
    EXPECT_EQ(view->page(), 1);
    gui::test::keyUp(button->widget(), gui::VK_END);
    EXPECT_EQ(view->page(), 4);
    gui::test::keyUp(button->widget(), gui::VK_PRIOR);
    EXPECT_EQ(view->page(), 3);

    // The wheel: with Shift it pages, without it scrolls.
    const auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        // In Qt an angle delta of 120 is one notch of a common wheel. A negative value turns the
        // wheel toward the user and, with Shift, goes one page forward.
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
    };
    wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(view->page(), 4);
    wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(view->page(), 3);
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(view->page(), 3);  // a line, not a page
    EXPECT_FALSE(w->previewControl()->wheel(0, true));
}

TEST_F(PreviewWindow, SchliessenClosesTheDocumentOnceAndEndsWithTwo) {
    auto doc = pagesDoc(2);
    VpePreviewWindow* w = open(doc);
    // Holds the window beyond its end; without this pointer the checks of result() and document()
    // below could read a destroyed object.
    auto keep = VpePreviewWindow::openWindows().back();
    // Escape is released on the print button's widget, yet it ends the window and does not print:
    // the key binding belongs to the window, whichever button has the focus.
    gui::test::keyUp(w->control(Symbol("DRUCKBUTTON"))->widget(), gui::VK_ESCAPE);
    QApplication::processEvents();
    EXPECT_EQ(keep->result(), 2);
    EXPECT_TRUE(doc->isClosed());
    EXPECT_EQ(keep->document(), nullptr);
    EXPECT_EQ(keep->docHandle(), 0);
    EXPECT_TRUE(VpePreviewWindow::openWindows().empty());
    // Every document operation now finds no document.
    keep->weiterButton();
    EXPECT_EQ(keep->vpeMapMessage(print::kVpePreviewClosed), 0);
}

TEST_F(PreviewWindow, TheEnginesEventsEndWithOneAndLeaveTheDocument) {
    for (int code : {print::kVpePreviewClosed, print::kVpePreviewDestroyed}) {
        auto doc = pagesDoc(1);
        VpePreviewWindow* w = open(doc);
        auto keep = VpePreviewWindow::openWindows().back();
        // A code that is not one of the engine's two closing events is left unhandled and does not
        // end the window.
        EXPECT_FALSE(w->dispatchMessage(15));
        EXPECT_TRUE(w->dispatchMessage(code));
        QApplication::processEvents();
        // The result tells the two ways of ending apart: 2 when the user closes the window, which
        // also closes the document, and 1 when the engine reports the end, where the document
        // stays open.
        EXPECT_EQ(keep->result(), 1) << code;
        EXPECT_FALSE(doc->isClosed()) << code;
        EXPECT_TRUE(VpePreviewWindow::openWindows().empty()) << code;
    }
    // The page view's own close reaches the window the same way.
    auto doc = pagesDoc(1);
    VpePreviewWindow* w = open(doc);
    auto keep = VpePreviewWindow::openWindows().back();
    w->previewControl()->vpePreviewHandle()->closePreview();
    QApplication::processEvents();
    EXPECT_EQ(keep->result(), 1);
    EXPECT_FALSE(doc->isClosed());
}

TEST_F(PreviewWindow, DruckenPrintsOnWhatThePrinterDialogChose) {
    VpePreviewWindow* w = open(pagesDoc(2));
    kb::test::TempDir out;
    const std::string pdf = out.file("druck.pdf");
    bool accept = false;
    // The hook reads accept by reference, so the same hook first cancels and then confirms. Format
    // and file name are set in both runs; if a cancelled dialog printed after all, the file would
    // exist and the check below would fail.
    gui::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        EXPECT_EQ(r.kind, "PRINTSETUP");
        QPrinter* p = static_cast<QPrintDialog*>(r.dialog)->printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromStdString(pdf));
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
    w->dispatchCommand(Symbol("DRUCKBUTTON"));  // cancelled: nothing printed
    EXPECT_FALSE(std::filesystem::exists(pdf));
    accept = true;
    w->dispatchCommand(Symbol("DRUCKBUTTON"));
    EXPECT_EQ(hook.calls, 2);
    QProcess p;
    p.start("pdftotext", {QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QByteArray text = p.readAllStandardOutput();
    EXPECT_TRUE(text.contains("Seite 1 der Vorschau"));
    EXPECT_TRUE(text.contains("Seite 2 der Vorschau"));
    // No Pegasus folder is found here, and sending through Pegasus answers FALSE.
    EXPECT_EQ(vpePegasusDir(), "");
    EXPECT_FALSE(vpeSendPegasus("a@b.de \"x.pdf\""));
}

// An owner that counts ENDWINDOW.
class OwnerStandIn : public gui::Window {
    KB_OBJECT(OwnerStandIn)
  public:
    // Counts the call and does not pass it on to the base class, so the owner stays open and can
    // still be examined.
    void endWindow() override { ++ended; }
    int ended = 0;
};
KB_DEFINE_CLASS(OwnerStandIn, gui::Window)

TEST_F(PreviewWindow, EngineOptionsDisableSavingAndEndTheOwner) {
    // Both options are set before the window opens: the state of its save button is checked right
    // after opening, the call to the owner after closing.
    ASSERT_TRUE(print::VpeInfo().saveDisabled(true));
    ASSERT_TRUE(print::VpeInfo().closeOwner(true));
    auto owner = std::make_shared<OwnerStandIn>();
    owner->create();
    owner->setSize({900, 640});
    owner->show();
    // Replaces the handler from SetUp. The lambda refers to the local owner, so the preview has to
    // be opened and ended before this test returns.
    installPreviewHandler([&] { return owner.get(); });
    VpePreviewWindow* w = open(pagesDoc(1));
    EXPECT_FALSE(w->control(Symbol("SPEICHERNBUTTON"))->isEnabled());
    EXPECT_EQ(w->owner(), owner.get());
    // The preview takes the size of the owner's canvas, not the 900 by 640 of the whole owner
    // window.
    EXPECT_EQ(w->size(), owner->canvasArea().extent);
    w->cancelButton();
    QApplication::processEvents();
    EXPECT_EQ(owner->ended, 1);
    print::VpeInfo().saveDisabled(false);
    print::VpeInfo().closeOwner(false);
}

TEST_F(PreviewWindow, ScreenSizeModeCoversTheWorkArea) {
    auto owner = std::make_shared<OwnerStandIn>();
    owner->create();
    owner->setSize({600, 400});
    owner->show();
    // Built directly instead of through the hand-over, so no document is passed in; only the area
    // matters here.
    auto w = std::make_shared<VpePreviewWindow>(owner.get(), true);
    w->create();
    EXPECT_TRUE(w->screenSize());
    const ui::FrameRect wa = ui::getScreenArea();
    // The work area is given by its edges, so the extent is their difference. area() already has
    // it after create(); the size of the window is compared once it has been shown.
    EXPECT_EQ(w->area().extent, (gui::Dimension{wa.right - wa.left, wa.bottom - wa.top}));
    w->show();
    EXPECT_EQ(w->size(), (gui::Dimension{wa.right - wa.left, wa.bottom - wa.top}));
    w->cancelButton();
    // Without screen-size mode the owner's canvas is the area.
    auto plain = std::make_shared<VpePreviewWindow>(owner.get(), false);
    plain->create();
    EXPECT_EQ(plain->area().extent, owner->canvasArea().extent);
    plain->cancelButton();
}

TEST_F(PreviewWindow, TheOwnerIsFoundAboveDialogs) {
    auto owner = std::make_shared<OwnerStandIn>();
    owner->create();
    // A dialog window is not accepted as an owner: the search goes on to its own owner and stops
    // at the first window that is no dialog. A plain window is its own answer.
    auto inner =
        std::make_shared<ui::GeneralDialogWindow>(owner.get(), Symbol("_VPEPreview"), false);
    inner->create();
    EXPECT_EQ(previewOwner(inner.get()), owner.get());
    EXPECT_EQ(previewOwner(owner.get()), owner.get());
}

// The preview window and its save dialog with the shipped Italian table: pictures to look at
// for German texts left, and no text of the window cut off.
TEST_F(PreviewWindow, TheWindowAndItsSaveDialogInItalian) {
    // The table has to be in place before the window is opened, so that the captions are taken
    // from it.
    const kb::test::ShippedItalianTexts italian;
    ASSERT_TRUE(italian.loaded());
    VpePreviewWindow* w = open(pagesDoc(2));
    w->setSize({1000, 700});
    w->redraw();
    QApplication::processEvents();
    EXPECT_FALSE(gui::test::saveScreenshot(w->widget(), "italian_printing_preview").empty());
    EXPECT_TRUE(kb::test::showsItsTextsWhole(w->widget()));

    std::string title;
    QStringList filters;
    gui::test::ScopedModalHook hook([&](gui::ModalRequest& r) {
        if (r.kind != "SAVEFILE") return 0;
        auto* d = static_cast<QFileDialog*>(r.dialog);
        title = d->windowTitle().toStdString();
        filters = d->nameFilters();
        // The hook answers in place of the dialog's own modal loop, so the dialog must be shown
        // and its events processed here before a picture can be taken. Title and filters are
        // copied out for the checks after the hook has returned.
        d->show();
        QApplication::processEvents();
        EXPECT_FALSE(gui::test::saveScreenshot(d, "italian_printing_preview_export").empty());
        return int(QDialog::Rejected);
    });
    w->dispatchCommand(Symbol("SPEICHERNBUTTON"));
    EXPECT_EQ(hook.calls, 1);
    // Equality with the table entry would also hold for an entry left in German, so the title is
    // compared with the German text as well.
    EXPECT_EQ(title, core::resString(5649, ""));
    EXPECT_NE(title, "Speichern des Druckes");
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_FALSE(filters[0].contains("Dateien")) << filters[0].toStdString();
}

}  // namespace
}  // namespace kb::printing::test
