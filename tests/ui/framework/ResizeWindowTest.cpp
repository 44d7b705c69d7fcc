/*
 * Checks how a window lays out its controls again when its canvas changes, and where windows are
 * placed against their owner or the screen. Small windows built from test templates name the
 * control that grows and the row that is centred before create(), which records the template's
 * layout; a later resize or a direct resizeWindow() works from that recording. The tests compare
 * control rectangles read before and after. Recording pages and watching services note what
 * happens while a layout runs, which makes the lInResize guard visible. Coordinates count upwards
 * from the bottom left, so a control that keeps its distance to the top gets a larger y.
 */
#include <functional>
#include <map>

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "platform/core/Error.h"
#include "platform/gui/FrameSwitches.h"
#include "platform/gui/TabControl.h"
#include "support/RecordingServices.h"
#include "ui/framework/Placement.h"

namespace kb::ui::test {
namespace {

using core::Symbol;
using core::Value;
using gui::Dimension;
using gui::Point;
using Placement = gui::DataWindow::Placement;

// The plan page "Bau-Daten" in small: the description grows, the row of buttons stays centred.
class BauDaten : public ResizeDataWindow {
    KB_OBJECT(BauDaten)
  public:
    BauDaten(gui::Window* owner, const gui::DialogTemplate& t, const char* sizeable = "BBESCHR")
        : ResizeDataWindow(owner, t, nullptr, Placement::ModelessDialog) {
        // Both settings have to be in the model before create(), because that is when the layout
        // is recorded and a bad name is reported.
        resizeModel().symSizeableControl = sizeable;
        resizeModel().aCenterButtons = {"OKBUTTON", "CANCELBUTTON"};
    }
};
KB_DEFINE_CLASS(BauDaten, ResizeDataWindow)

// A tab page that records the layouts asked of it; it can ask its owner for a layout of its
// own or break off with a run-time error.
class RecordingPage : public GeneralDataWindow {
    KB_OBJECT(RecordingPage)
  public:
    using GeneralDataWindow::GeneralDataWindow;
    // Notes the request first, so that it is on record even when the nested call or the break
    // follows. The cast is unchecked: a RecordingPage must be owned by a GeneralDataWindow.
    void resizeWindow(std::optional<Dimension> area) override {
        auto* o = static_cast<GeneralDataWindow*>(owner());
        // A call without an area is noted as a default Dimension.
        asked.push_back(area.value_or(Dimension{}));
        ownerGuard.push_back(o->resizeModel().lInResize);
        // The nested flag stays set during this call. If the owner did not refuse it, the owner
        // would lay out this page again and the two would call each other without end.
        if (nested) o->resizeWindow(Dimension{100, 100});
        // Breaks off before the base class is reached, so the page's own layout does not take
        // place.
        if (fail) core::breakTo(Value("layout broken"));
        GeneralDataWindow::resizeWindow(area);
    }
    std::vector<Dimension> asked;
    std::vector<bool> ownerGuard;
    bool nested = false, fail = false;
};
KB_DEFINE_CLASS(RecordingPage, GeneralDataWindow)

// The data selection in small.
class DatenAuswahl : public ResizeDialogWindow {
    KB_OBJECT(DatenAuswahl)
  public:
    // Without a row name the dialog has no centred buttons; a name that the template lacks
    // provokes the message about the missing button.
    DatenAuswahl(gui::Window* owner, const char* row = nullptr)
        : ResizeDialogWindow(owner, testTemplate("FWRESIZEDLG"), false) {
        resizeModel().symSizeableControl = "KRITERIEN";
        if (row) resizeModel().aCenterButtons = {row};
    }
};
KB_DEFINE_CLASS(DatenAuswahl, ResizeDialogWindow)

// Services that run a check while a box is up.
class WatchingServices : public kb::test::RecordingServices {
  public:
    int messageBox(const core::BoxRequest& r) override {
        // The check runs before the base class records the box, so at that moment the box is not
        // yet in the list.
        if (onBox) onBox();
        return RecordingServices::messageBox(r);
    }
    std::function<void()> onBox;
};
// Installs the watching services for the life of the object and puts the earlier ones back in the
// destructor, which also runs when an ASSERT leaves the test early.
struct ScopedWatch {
    ScopedWatch() : previous(core::installServices(watch)) {}
    ~ScopedWatch() { core::installServices(previous); }
    // Must stay declared before previous: members are built in this order, and the initialiser of
    // previous already hands watch to installServices().
    std::shared_ptr<WatchingServices> watch = std::make_shared<WatchingServices>();
    std::shared_ptr<core::Services> previous;
};

// A missing control fails the test here and yields an empty rectangle, so the caller goes on to
// its comparisons without a null pointer.
ControlRect rectOf(const gui::Window& w, const char* name) {
    gui::Control* c = w.control(Symbol(name));
    EXPECT_TRUE(c) << name;
    if (!c) return {};
    return {c->origin().x, c->origin().y, c->size().width, c->size().height};
}

// Keyed by control name, so that two whole layouts can be compared with one ==. Controls without a
// name are left out, as they could not be looked up again.
std::map<std::string, ControlRect> namedRects(const gui::Window& w) {
    std::map<std::string, ControlRect> out;
    for (const auto& c : w.controls())
        if (!c->nameSym().empty())
            out[c->nameSym().name()] = rectOf(w, c->nameSym().name().c_str());
    return out;
}

// A control's geometry after a layout: moved by x, y and grown by width, height.
void expectMoved(const std::map<std::string, ControlRect>& before,
                 const std::map<std::string, ControlRect>& after, const char* n, ControlRect by) {
    // With a control at 10, 20 sized 50 x 30 and by = {0, 0, 5, 7}, the expected result is 10, 20
    // sized 55 x 37. A name that is not in the map makes at() throw, which fails the test.
    ControlRect b = before.at(n);
    EXPECT_EQ(after.at(n),
              (ControlRect{b.x + by.x, b.y + by.y, b.width + by.width, b.height + by.height}))
        << n;
}

void resizeTo(gui::Window& w, Dimension d) {
    w.setSize(d);
    // The resize reaches the window as an event; without this the rectangles would be read before
    // the layout has run.
    QApplication::processEvents();
}

// The gaps left and right of a row from first to last on a canvas of that width.
std::pair<int, int> gaps(const gui::Window& w, const char* first, const char* last, int width = 0) {
    ControlRect a = rectOf(w, first), b = rectOf(w, last);
    // Width 0 stands for the window's present canvas. A caller that passed resizeWindow() a size
    // the window does not really have must give that width. A row from 30 to 170 on a width of 200
    // gives the gaps 30 and 30.
    return {a.x, (width ? width : w.canvasArea().extent.width) - (b.x + b.width)};
}

TEST(ResizeDataWindowTest, FollowsTheFrameAndComesBackToTheTemplateAtTheMinimumSize) {
    registerStandIns();
    kb::test::ScopedRecordingServices rec;
    auto w = std::make_shared<BauDaten>(nullptr, testTemplate("FWRESIZE"));
    w->create();
    // Checked first, because the comparison that follows would also hold if both sizes were empty.
    ASSERT_NE(w->minSize(), Dimension{});
    EXPECT_EQ(w->minSize(), w->size());  // the size the template gave it
    w->show();
    QApplication::processEvents();
    ASSERT_TRUE(w->resizeModel().recorded());
    // The baseline is read after show() and the pending events, so that later differences come
    // from the resizing alone.
    const Dimension small = w->canvasArea().extent;
    const auto before = namedRects(*w);
    kb::gui::test::saveScreenshot(w->widget(), "resize_datawindow_minimum");

    resizeTo(*w, {w->size().width + 240, w->size().height + 160});
    const Dimension big = w->canvasArea().extent;
    // The growth is measured on the canvas and not taken from the 240 and 160 asked for, since the
    // controls follow the canvas and not the outer frame.
    const int dw = big.width - small.width, dh = big.height - small.height;
    ASSERT_GT(dw, 0);
    ASSERT_GT(dh, 0);
    const auto after = namedRects(*w);
    auto moved = [&](const char* n, int x, int y, int width = 0, int height = 0) {
        expectMoved(before, after, n, {x, y, width, height});
    };
    moved("BBESCHR", 0, 0, dw, dh);  // left and bottom edges stay
    moved("MORE", dw, dh);           // beside it: top and right edge
    moved("BAUVORHABEN", 0, dh);     // above: the top
    moved("LABEL", 0, dh);           // left of it, higher than its bottom: the top
    moved("STRASSE", 0, 0);          // below: the bottom
    moved("ORT", 0, 0);
    auto [left, right] = gaps(*w, "OKBUTTON", "CANCELBUTTON");
    // The free width is halved in whole pixels and an odd one goes to the right: 101 free pixels
    // give 50 and 51.
    EXPECT_TRUE(right - left == 0 || right - left == 1) << left << " " << right;
    EXPECT_EQ(after.at("OKBUTTON").y, before.at("OKBUTTON").y);
    kb::gui::test::saveScreenshot(w->widget(), "resize_datawindow_large");

    // Another size, then back to the minimum: the template's layout.
    resizeTo(*w, {w->size().width - 100, w->size().height + 40});
    // The way back passes through a size that is narrower but higher than the last one. An error
    // that added up from layout to layout would show in the comparison of all named rectangles.
    resizeTo(*w, w->minSize());
    EXPECT_EQ(w->canvasArea().extent, small);
    EXPECT_EQ(namedRects(*w), before);
    EXPECT_FALSE(w->resizeModel().lInResize);
    EXPECT_TRUE(rec->boxes.empty());
}

// The three cases are a form without controls, an empty name and an unknown name. In each the
// recording fails with one message, the minimum size is still set, and a later layout does nothing
// but write a debug line.
TEST(ResizeDataWindowTest, RecordingMessagesGoToTheOwnerAndALayoutWithoutOneMovesNothing) {
    registerStandIns();
    auto owner = std::make_shared<EditStandIn>(nullptr, testTemplate("FWPAGE"), nullptr,
                                               Placement::ModelessDialog);
    owner->create();
    struct Case {
        const char* form;
        const char* sizeable;
        std::string text;
    };
    const Case cases[] = {{"FWEMPTY", "BBESCHR", "Keine Controls gefunden!"},
                          {"FWRESIZE", "", "Kein sizeable Control gefunden!"},
                          {"FWRESIZE", "BBESCHX", "Control Bbeschx nicht gefunden!"}};
    for (const Case& c : cases) {
        // A fresh recorder for each case, so that the count of one and boxes[0] belong to the
        // window just created.
        kb::test::ScopedRecordingServices rec;
        auto w = std::make_shared<BauDaten>(owner.get(), testTemplate(c.form), c.sizeable);
        w->create();
        ASSERT_EQ(rec->boxes.size(), 1u) << c.form;
        EXPECT_EQ(rec->boxes[0].text, c.text);
        // While recording, the message belongs to the window's owner. A row button missing during
        // a layout is reported by the window itself, as the last two ResizeModel tests show.
        EXPECT_EQ(rec->boxes[0].owner.get(), owner.get());
        EXPECT_FALSE(w->resizeModel().recorded());
        EXPECT_EQ(w->minSize(), w->size());  // set all the same
        w->resizeWindow(Dimension{800, 600});
        EXPECT_EQ(rec->debugLines.back(), "no controls to move");
        w->endWindow();
    }
}

TEST(ResizeDataWindowTest, TheCreatedPagesOfASizeableTabControlFollowAndTheGuardHolds) {
    registerStandIns();
    kb::test::ScopedRecordingServices rec;
    auto w = std::make_shared<BauDaten>(nullptr, testTemplate("FWRESIZETABS"), "TABS");
    w->create();
    auto* tabs = w->controlAs<gui::TabControl>(101);
    ASSERT_TRUE(tabs);
    // Set by the factory below. The assertion after the two tabs relies on the first page being
    // created without anyone selecting it, while the second stays uncreated.
    RecordingPage* first = nullptr;
    tabs->appendTab("EINS", "Eins", [&](gui::Window* o) {
        auto p =
            std::make_shared<RecordingPage>(o, testTemplate("FWPAGE"), nullptr, Placement::Page);
        first = p.get();
        return p;
    });
    tabs->appendTab("ZWEI", "Zwei", [](gui::Window* o) {
        return std::make_shared<RecordingPage>(o, testTemplate("FWPAGE"), nullptr, Placement::Page);
    });
    ASSERT_TRUE(first);
    w->show();
    QApplication::processEvents();

    const Dimension canvas = w->canvasArea().extent;
    for (Dimension d : {Dimension{canvas.width + 100, canvas.height + 50},
                        Dimension{canvas.width + 300, canvas.height + 200}, canvas}) {
        // Emptied before each size, so that the count below proves one request per layout and not
        // a sum.
        first->asked.clear();
        // Called directly, the layout works with the size passed in; the window itself is not
        // resized.
        w->resizeWindow(d);
        const Dimension t = tabs->size();
        // The page is 6 narrower and 35 lower than the tab control: a control of 406 x 335 holds a
        // page of 400 x 300.
        const Dimension page{t.width - 6, t.height - 35};
        EXPECT_EQ(first->size(), page);
        ASSERT_EQ(first->asked.size(), 1u);
        EXPECT_EQ(first->asked[0], page);
        EXPECT_TRUE(first->ownerGuard[0]);
    }
    // Three layouts have passed by now, and none of them created the page behind the unselected
    // tab.
    EXPECT_FALSE(tabs->pageCreated("ZWEI"));

    // A layout asked for while one runs does nothing.
    first->nested = true;
    w->resizeWindow(Dimension{canvas.width + 200, canvas.height + 100});
    const Dimension outer = tabs->size();
    // Had the inner request for 100 x 100 been carried out, the tab control would have been laid
    // out for a canvas 100 wide. Its size and the page's last request both belong to the outer
    // layout.
    EXPECT_EQ(first->asked.back(), (Dimension{outer.width - 6, outer.height - 35}));
    EXPECT_GT(outer.width, 100);
    first->nested = false;

    // A run-time error inside the layout: the guard is released and the row still centred.
    first->fail = true;
    // The row is pushed to the left first, so that it can be centred afterwards only if this very
    // layout did it in spite of the break.
    w->control(Symbol("OKBUTTON"))->setOrigin({0, 5});
    w->control(Symbol("CANCELBUTTON"))->setOrigin({80, 5});
    // The page's run-time error does not come out of this call; the test goes on to look at the
    // state it leaves.
    w->resizeWindow(Dimension{canvas.width + 200, canvas.height + 100});
    EXPECT_FALSE(w->resizeModel().lInResize);
    // The width is passed because the canvas still has its old one.
    auto [left, right] = gaps(*w, "OKBUTTON", "CANCELBUTTON", canvas.width + 200);
    EXPECT_TRUE(right - left == 0 || right - left == 1) << left << " " << right;
    first->fail = false;
    const size_t asked = first->asked.size();
    w->resizeWindow(canvas);
    EXPECT_EQ(first->asked.size(), asked + 1);  // the next layout runs
    EXPECT_TRUE(rec->boxes.empty());
}

TEST(ResizeDialogWindowTest, TheListGrowsTheLabelBesideItFollowsTheRightEdge) {
    registerStandIns();
    kb::test::ScopedRecordingServices rec;
    // No row is named here, so the buttons keep their x and are expected to move by dh alone.
    auto d = std::make_shared<DatenAuswahl>(nullptr);
    d->create();
    d->show();
    QApplication::processEvents();
    ASSERT_TRUE(d->resizeModel().recorded());
    const Dimension small = d->canvasArea().extent;
    const auto before = namedRects(*d);
    kb::gui::test::saveScreenshot(d->widget(), "resize_dialog_minimum");
    resizeTo(*d, {d->size().width + 200, d->size().height + 120});
    const int dw = d->canvasArea().extent.width - small.width;
    const int dh = d->canvasArea().extent.height - small.height;
    ASSERT_GT(dw, 0);
    const auto after = namedRects(*d);
    auto moved = [&](const char* n, int x, int y, int width = 0, int height = 0) {
        expectMoved(before, after, n, {x, y, width, height});
    };
    moved("KRITERIEN", 0, 0, dw, dh);
    moved("LABEL", dw, dh);  // beside it on the left: in a dialog it keeps to the right edge
    moved("OKBUTTON", 0, dh);
    moved("CANCELBUTTON", 0, dh);
    moved("AENDERN", 0, 0);
    moved("SORTIERUNG", 0, 0);
    kb::gui::test::saveScreenshot(d->widget(), "resize_dialog_large");
    resizeTo(*d, d->minSize());
    EXPECT_EQ(namedRects(*d), before);
    EXPECT_TRUE(rec->boxes.empty());
    d->endDialog(1);
}

// The counterpart for data windows is the next test: a dialog shows this message while lInResize
// is still set, a data window after it is cleared.
TEST(ResizeDialogWindowTest, AMissingRowButtonIsReportedByTheDialogInsideTheGuard) {
    registerStandIns();
    ScopedWatch w;
    auto d = std::make_shared<DatenAuswahl>(nullptr, "HILFE");
    d->create();
    std::vector<bool> guard;
    // Installed after create(), so that the vector holds the guard's state for the boxes of the
    // layout alone.
    w.watch->onBox = [&] { guard.push_back(d->resizeModel().lInResize); };
    d->resizeWindow(Dimension{600, 400});
    ASSERT_EQ(w.watch->boxes.size(), 1u);
    EXPECT_EQ(w.watch->boxes[0].text, "Zu zentrierender Button Hilfe nicht gefunden!");
    EXPECT_EQ(w.watch->boxes[0].owner.get(), d.get());
    // Comparing the whole vector checks two things: one box came up, and the guard was set at that
    // moment.
    EXPECT_EQ(guard, std::vector<bool>{true});
    EXPECT_FALSE(d->resizeModel().lInResize);
    d->endDialog(1);
}

TEST(ResizeDataWindowTest, AMissingRowButtonIsReportedAfterTheGuardIsReleased) {
    registerStandIns();
    ScopedWatch watch;
    auto w = std::make_shared<BauDaten>(nullptr, testTemplate("FWRESIZE"));
    // Replaces the constructor's row before create(). The first name exists in the template, the
    // second does not.
    w->resizeModel().aCenterButtons = {"OKBUTTON", "HILFE"};
    w->create();
    std::vector<bool> guard;
    watch.watch->onBox = [&] { guard.push_back(w->resizeModel().lInResize); };
    w->resizeWindow(Dimension{700, 500});
    // One box in total also shows that create() did not complain: row buttons are looked for when
    // a layout runs, not when it is recorded.
    ASSERT_EQ(watch.watch->boxes.size(), 1u);
    EXPECT_EQ(watch.watch->boxes[0].text, "Zu zentrierender Button Hilfe nicht gefunden!");
    EXPECT_EQ(watch.watch->boxes[0].owner.get(), w.get());
    EXPECT_EQ(guard, std::vector<bool>{false});
    w->endWindow();
}

// The owner of a page that its tab control places: TABCONTROL answers a control that knows
// the page by its class name and the size of its pages.
class PageSizer : public core::Object {
    KB_OBJECT(PageSizer)
  public:
    // Answers for one class name and gives -1 for any other, which is why the page in the test
    // below has to be a BauDaten.
    int indexFromSymbol(const Symbol& page) { return page == Symbol("BAUDATEN") ? 2 : -1; }
    Value maxPageSize() { return dimensionValue({533, 322}); }
};
KB_DEFINE_CLASS(PageSizer, core::Object,
                KB_METHOD_AS(PageSizer, "__QGETINDEXFROMSYMBOL", indexFromSymbol),
                KB_METHOD_AS(PageSizer, "MAXPAGESIZE", maxPageSize))
class TabOwner : public EditStandIn {
    KB_OBJECT(TabOwner)
  public:
    using EditStandIn::EditStandIn;
    Value tabControl() { return Value(sizer); }
    // Held by the owner, so that each call of tabControl() answers the same object.
    std::shared_ptr<PageSizer> sizer = std::make_shared<PageSizer>();
};
KB_DEFINE_CLASS(TabOwner, EditStandIn, KB_METHOD(TabOwner, tabControl))

TEST(PlacementTest, APageOfTheOwnersTabControlTakesItsPageSize) {
    registerStandIns();
    kb::test::ScopedRecordingServices rec;
    auto owner = std::make_shared<TabOwner>(nullptr, testTemplate("FWTABS"), nullptr,
                                            Placement::ModelessDialog);
    owner->create();
    auto page = std::make_shared<BauDaten>(owner.get(), testTemplate("FWRESIZE"));
    page->create();
    page->fillOwnerCanvas(Value(true));
    EXPECT_EQ(page->size(), (Dimension{533, 322}));
    // widthDiff is the recorded difference between the control's width and the canvas width. With
    // a difference of -20 the control would be 513 wide.
    EXPECT_EQ(rectOf(*page, "BBESCHR").width,
              533 + page->resizeModel().recording().widthDiff);  // laid out too
}

TEST(PlacementTest, TopOfTheOwnerCenterFillAndTheBorderSwitches) {
    registerStandIns();
    kb::test::ScopedRecordingServices rec;
    auto owner = std::make_shared<EditStandIn>(nullptr, testTemplate("FWRESIZE"), nullptr,
                                               Placement::ModelessDialog);
    owner->create();
    owner->show();
    // A dialog owned by a window: at the top of the owner's canvas.
    auto page = std::make_shared<BauDaten>(owner.get(), testTemplate("FWPAGE"), "FIRST");
    page->create();
    adjustWindowTop(*page);
    const QPoint canvasTop = owner->surface()->mapToGlobal(QPoint(0, 0));
    // The frame is compared, not the client area, so the title bar counts as part of the window
    // that touches the canvas top.
    EXPECT_EQ(page->widget()->frameGeometry().topLeft(), canvasTop);

    // FILLOWNERCANVAS without MINSIZE only moves to the top; with an owner smaller than
    // MINSIZE + 2 the window takes MINSIZE.
    auto plain = std::make_shared<EditStandIn>(nullptr, testTemplate("FWPAGE"), nullptr,
                                               Placement::ModelessDialog);
    plain->create();
    const Dimension plainSize = plain->size();
    plain->fillOwnerCanvas();
    EXPECT_EQ(plain->size(), plainSize);
    // The origin is the bottom left corner, so touching the top of the screen means y = screen
    // height - window height: 1080 - 300 = 780.
    EXPECT_EQ(plain->origin(), (Point{0, getScreenY() - plainSize.height}));
    // Too wide but low enough, so each direction shows its own rule. On a canvas of 400 x 300 the
    // minimum is 450 x 40, and the window becomes 450 wide and 300 - 2 = 298 high.
    page->setMinSize(Dimension{owner->canvasArea().extent.width + 50, 40});
    page->fillOwnerCanvas();
    EXPECT_EQ(page->size(), (Dimension{owner->canvasArea().extent.width + 50,
                                       owner->canvasArea().extent.height - 2}));

    // CENTER of a dialog exactly as large as the area does not move it; a smaller one moves.
    auto d = std::make_shared<DatenAuswahl>(nullptr);
    d->create();
    d->setOrigin({7, 9});
    d->centerDialog(true, d->size());
    EXPECT_EQ(d->origin(), (Point{7, 9}));
    d->centerDialog(true, Dimension{d->size().width + 21, d->size().height + 40});
    // Half of the spare 21 and 40 pixels, rounded down: 10 and 20.
    EXPECT_EQ(d->origin(), (Point{10, 20}));

    // Without an owner the data window centres on the screen; a dialog whose owner is smaller
    // than it stays where it is when the owner is not to be shown.
    plain->centerWindow();
    EXPECT_EQ(plain->origin(), centredOrigin({getScreenX(), getScreenY()}, plain->size()));
    auto small = std::make_shared<EditStandIn>(nullptr, testTemplate("FWEMPTY"), nullptr,
                                               Placement::ModelessDialog);
    small->create();
    auto owned = std::make_shared<DatenAuswahl>(small.get());
    owned->create();
    owned->setOrigin({3, 4});
    owned->centerDialog(false);
    EXPECT_EQ(owned->origin(), (Point{3, 4}));
    // centerDialog(false) must not bring up the owner as a side effect.
    EXPECT_TRUE(small->isHidden());

    // SETNONRESIZE: a logical switches border and maximise box; anything else nothing.
    gui::Window& same = *plain;
    // Nil is not a logical, so the sizing border stays.
    plain->setNonResize(Value());
    EXPECT_EQ(gui::borderKind(same), gui::BORDER_SIZING);
    plain->setNonResize(Value(true));
    EXPECT_EQ(gui::borderKind(same), gui::BORDER_FIXED);
    EXPECT_FALSE(gui::maxBoxEnabled(same));
    // A fixed window is one whose smallest and largest size are equal; this checks the effect on
    // the widget besides the recorded switch.
    EXPECT_EQ(plain->widget()->minimumSize(), plain->widget()->maximumSize());
    plain->setNonResize(Value(false));
    EXPECT_EQ(gui::borderKind(same), gui::BORDER_SIZING);
    EXPECT_TRUE(gui::maxBoxEnabled(same));
    EXPECT_NE(plain->widget()->minimumSize(), plain->widget()->maximumSize());
    // A number is no logical either. The call by name answers the window itself.
    EXPECT_EQ(plain->send("SETNONRESIZE", {Value(1)}).asObject().get(), plain.get());
    d->endDialog(1);
}

}  // namespace
}  // namespace kb::ui::test
