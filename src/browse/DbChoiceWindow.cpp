/*
 * Presents the record choice as a child window of the shell, or as a modeless dialog when no shell
 * is found, and leaves list, search and filter work to a DbChoice. The constructors only store the
 * arguments; completeCreation builds the choice, ties its server and grid to the window and then
 * places it. OK, Cancel and a double click on a record all lead to endWindow, which cleans up only
 * after the window has really closed.
 */
#include "browse/DbChoiceWindow.h"

#include "browse/QbBrowser.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Controls.h"

namespace kb::browse {

using core::Symbol;
using core::Value;

namespace {

constexpr int kOk = 100;

// The shell window itself, or the first one among its owners.
gui::Window* shellOf(gui::Window* w) {
    for (gui::Window* o = w; o; o = o->owner())
        if (o->isInstanceOf("SHELLWINDOW")) return o;
    // Also the result for a null window; the form then gets no owner and picks the modeless dialog
    // placement.
    return nullptr;
}

// An argument that is no object, or an object that is no window, gives null, which counts as no
// owner.
gui::Window* windowArg(core::Args args) {
    const Value& v = core::argAt(args, 0);
    return v.isObject() ? dynamic_cast<gui::Window*>(v.asObject().get()) : nullptr;
}

}  // namespace

KB_DEFINE_CLASS_NAMED(DbChoiceWindowForm, "_DBCHOICEWINDOW", ui::GeneralDataWindow)

DbChoiceWindowForm::DbChoiceWindowForm(gui::Window* owner,
                                       std::shared_ptr<dbserver::BindableServer> server)
    : ui::GeneralDataWindow(owner, Symbol("_DBCHOICEWINDOW"), std::move(server),
                            owner ? Placement::Child : Placement::ModelessDialog) {}

void DbChoiceWindowForm::postInit() {
    if (gui::Control* b = control(101)) {
        b->setCaption(core::resString(5516, "&Filter"));
        // The label reads the caption back from the button, so setCaption has to run first.
        b->setHyperLabel({Symbol("FILTERBUTTON"), b->caption(), "", ""});
    }
    const std::string caption = core::resString(1982, "Auswahl");
    setCaption(caption);
    setHyperLabel({Symbol("_DBCHOICEWINDOW"), caption, "", ""});
    ui::GeneralDataWindow::postInit();
}

// ---------------------------------------------------------------------------------------------
KB_DEFINE_CLASS_NAMED(DbChoiceWindow, "DBCHOICEWINDOW", DbChoiceWindowForm,
                      KB_DBCHOICE_METHODS(DbChoiceWindow),
                      KB_METHOD_AS(DbChoiceWindow, "_CLEANUP", cleanupNow),
                      KB_METHOD_FN(DbChoiceWindow, "CLEANUP", [](DbChoiceWindow&) {}),
                      KB_METHOD_FN(DbChoiceWindow, "ENDWINDOW",
                                   [](DbChoiceWindow& w, const Value& flag) {
                                       return w.endWindow(flag.isLogical() && flag.asLogical());
                                   }),
                      KB_METHOD_FN(DbChoiceWindow, "SHOW",
                                   [](DbChoiceWindow& w, const Value& state) {
                                       w.show(state.isNumber() ? static_cast<int>(state.asNumber())
                                                               : gui::SHOW_NORMAL);
                                   }),
                      KB_METHOD_FN(DbChoiceWindow, "SIZE", [](DbChoiceWindow& w, core::Args a) {
                          if (!a.empty() && a[0].isArray()) {
                              const core::Array& d = *a[0].asArray();
                              // A dimension {w, h}, or a bounding box {x, y, w, h}.
                              const size_t at = d.size() >= 4 ? 2 : 0;
                              // {10, 20, 300, 200} gives at = 2 and a size of 300 by 200; {300,
                              // 200} gives at = 0. A shorter array or a non-numeric element leaves
                              // the size unchanged.
                              if (d.size() >= at + 2 && d[at].isNumber() && d[at + 1].isNumber())
                                  w.assignSize({static_cast<int>(d[at].asNumber()),
                                                static_cast<int>(d[at + 1].asNumber())});
                          }
                          // Read after the assignment, so a call without an argument is a plain
                          // query.
                          return Value::array({Value(w.size().width), Value(w.size().height)});
                      }))

DbChoiceWindow::DbChoiceWindow(core::Args args)
    : DbChoiceWindow(windowArg(args), DbChoiceArgs::from(args), core::argAt(args, 6)) {}

// The base gets the shell as owner, while requestedOwner_ keeps the caller's window for placing
// this one later.
DbChoiceWindow::DbChoiceWindow(gui::Window* owner, const DbChoiceArgs& a, const Value& useGrid)
    : DbChoiceWindowForm(shellOf(owner)),
      requestedOwner_(owner),
      args_(a),
      useGrid_(useGrid),
      choice_(*this, conventions(),
              DbChoice::Variant{.memoAutoWidth = false,
                                .autoSizeColumns = false,
                                .listViewMemoWidth = 40,
                                .trimFilterPrompt = false}) {}

void DbChoiceWindow::completeCreation() {
    DbChoiceWindowForm::completeCreation();
    // Only an explicit logical false selects the list view; a missing or other value keeps the
    // grid.
    const bool useGrid = !(useGrid_.isLogical() && !useGrid_.asLogical());
    gui::Control* ok = control(kOk);
    const gui::Dimension canvas = canvasArea().extent;
    const int bw = ok ? ok->size().width : 0;
    // With a canvas of 600 by 400 and an OK button 75 wide, the first grid size is 510 by 390.
    choice_.build(args_, useGrid, {canvas.width - bw - 15, canvas.height - 10});
    if (choice_.server() && choice_.server()->used()) use(choice_.server());
    if (QbBrowser* g = choice_.grid()) {
        g->grid()->setOwner(this);
        resizeWindow(gui::Dimension{canvas.width, canvas.height - 30});
        choice_.enableFilter();
    }
    conventions().setKey(gui::VK_F12, ui::makeBlock([this](core::Args) {
                             okButton();
                             return Value();
                         }));
    if (gui::Control* g = choice_.gridControl()) g->setFocus();
    setMinSize(gui::Dimension{200, 200});
    choice_.setCaption(core::resString(5426, "Auswählen"));
    gui::Window* o = requestedOwner_;
    // The caller's window is measured here, not the shell. If it cannot be covered, the window
    // takes a fixed size and needs a new layout.
    if (!choice_.coverOwnerCanvas(o)) {
        setSize({500, 350});
        setOrigin({1, (o ? o->canvasArea().extent.height : 0) - 349});
        const gui::Dimension c = canvasArea().extent;
        resizeWindow(gui::Dimension{c.width, c.height - 30});
    }
}

void DbChoiceWindow::show(int showState) {
    shown_ = true;
    DbChoiceWindowForm::show(showState);
}

void DbChoiceWindow::assignSize(gui::Dimension d) {
    setSize(d);
    // Before the first show, 500 by 350 is laid out as 495 by 325; afterwards the size is used as
    // given.
    resizeWindow(shown_ ? d : gui::Dimension{d.width - 5, d.height - 25});
}

void DbChoiceWindow::okButton() {
    // Must precede endWindow, whose cleanup may close the server the record is taken from.
    choice_.takeSelection();
    endWindow(false);
}

void DbChoiceWindow::cancelButton() {
    choice_.cancel();
    endWindow(false);
}

bool DbChoiceWindow::endWindow(bool) {
    choice_.recordEnd();
    // Holds the object alive through close(), because cleanupNow still uses its members
    // afterwards. A refused close leaves the choice intact.
    core::ObjectPtr keep = weak_from_this().lock();
    const bool closed = close();
    if (closed) cleanupNow();
    return closed;
}

// Reached by name as _CLEANUP; the method named CLEANUP does nothing, so calling it leaves an open
// window its server.
void DbChoiceWindow::cleanupNow() {
    core::services().debugOutput("_cleanup was called");
    choice_.cleanup();
}

bool DbChoiceWindow::cellDoubleClickRecord() {
    if (choice_.onRecord()) okButton();
    // True is answered even when no record was current and nothing was confirmed.
    return true;
}

void DbChoiceWindow::cellDoubleClick(const grid::GridCellEvent&) {
    cellDoubleClickRecord();
}

void DbChoiceWindow::resized(gui::ResizeEvent& e) {
    DbChoiceWindowForm::resized(e);
    if (choice_.buttonsPlaced()) resizeWindow(e.newSize);
}

void DbChoiceWindow::resizeWindow(std::optional<gui::Dimension> area) {
    // The guard is the window's own resize flag, so a resize event raised by the layout itself
    // returns here without effect.
    choice_.layoutGuarded(resizeModel().lInResize, area);
}

}  // namespace kb::browse
