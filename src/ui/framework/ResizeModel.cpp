/*
 * Records where a window's controls lie around one sizeable control and lays them out again for
 * each new area. record() reads the live controls into rectangles, recordControls turns these into
 * signed offsets, and resizeWindow applies the offsets, then centres the button row. Positions in
 * the control list link the rectangles, the recording and the weak references, so all three must
 * keep the same order. Until record() has succeeded, and again after release(), a resize moves
 * nothing.
 */
#include "ui/framework/ResizeModel.h"

#include <QWidget>

#include "platform/core/Error.h"
#include "platform/core/MessageBoxes.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Control.h"
#include "platform/gui/TabControl.h"
#include "platform/gui/Window.h"
#include "ui/framework/WindowConventions.h"

namespace kb::ui {

using core::Symbol;
using core::Value;
using gui::Control;
using gui::Dimension;
using gui::Point;

namespace {
// Halves and rounds down, where plain division rounds toward zero: -3 gives -2, not -1, and -4
// gives -2.
int floorHalf(int v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}
}  // namespace

RecordingOutcome recordControls(ResizeVariant variant, const std::vector<ControlRect>& controls,
                                const std::vector<Symbol>& names, const Symbol& sizeable,
                                Dimension canvas, int outerWidth) {
    RecordingOutcome out;
    if (controls.empty()) {
        out.fault = RecordingFault::NoControls;
        return out;
    }
    if (sizeable.empty()) {
        out.fault = RecordingFault::NoSizeableName;
        return out;
    }
    size_t s = 0;
    while (s < names.size() && names[s] != sizeable) ++s;
    // The position must be valid in both lists, which may differ in length.
    if (s >= names.size() || s >= controls.size()) {
        out.fault = RecordingFault::SizeableMissing;
        return out;
    }
    ControlRecording& r = out.recording;
    const ControlRect& S = controls[s];
    r.sizeable = s;
    // Both differences are added back to the area later: a width of 780 in a window 800 wide
    // records -20, and an area 1000 wide gives 980.
    r.heightDiff = S.height - canvas.height;
    r.widthDiff = S.width - outerWidth;
    r.sizeableY = S.y;
    for (size_t i = 0; i < controls.size(); ++i) {
        if (i == s) continue;
        const ControlRect& c = controls[i];
        // The control must lie wholly within the sizeable control's vertical span; touching its
        // edges counts.
        bool within = c.y >= S.y && c.y + c.height <= S.y + S.height;
        // The comparison is strict, so in a data window a control that starts exactly at the
        // sizeable control's right edge is not anchored to the right.
        bool beside = within && (variant == ResizeVariant::Dialog || c.x > S.x + S.width);
        // Three cases: beside it, the control follows the top and right edges; otherwise, starting
        // higher than the sizeable control's bottom edge, it follows the top only; the rest keep
        // their y. On a canvas of 800 by 600 a control beside it at (700, 300) records -100 and
        // -300.
        if (beside)
            r.entries.push_back({i, c.y - canvas.height, c.x - canvas.width});
        else if (c.y > S.y)
            r.entries.push_back({i, c.y - canvas.height, std::nullopt});
        else
            r.entries.push_back({i, c.y, std::nullopt});
    }
    return out;
}

Point laidOutOrigin(const RecordedEntry& e, int currentX, Dimension area) {
    int x = currentX;
    // The sign selects the edge: -100 on a width of 1000 gives 900, while 0 or more is used as the
    // coordinate itself.
    if (e.horizontal) x = *e.horizontal < 0 ? area.width + *e.horizontal : *e.horizontal;
    int y = e.vertical < 0 ? area.height + e.vertical : e.vertical;
    return {x, y};
}

ControlRect laidOutSizeable(const ControlRecording& r, int currentX, Dimension area) {
    return {currentX, r.sizeableY, area.width + r.widthDiff, area.height + r.heightDiff};
}

std::vector<ControlRect> layoutControls(const ControlRecording& r,
                                        const std::vector<ControlRect>& current, Dimension area) {
    // Starting from a copy leaves controls the recording does not mention as they are; positions
    // beyond the list are skipped.
    std::vector<ControlRect> out = current;
    for (const RecordedEntry& e : r.entries) {
        if (e.control >= out.size()) continue;
        Point p = laidOutOrigin(e, out[e.control].x, area);
        out[e.control].x = p.x;
        out[e.control].y = p.y;
    }
    if (r.sizeable < out.size()) out[r.sizeable] = laidOutSizeable(r, out[r.sizeable].x, area);
    return out;
}

RowCentring centreButtonRow(const std::vector<Symbol>& row, const std::vector<Symbol>& names,
                            const std::vector<ControlRect>& rects, int width) {
    RowCentring out;
    if (row.empty()) return out;
    auto find = [&](const Symbol& name) -> std::optional<size_t> {
        // The first match wins when a name occurs twice.
        for (size_t i = 0; i < names.size() && i < rects.size(); ++i)
            if (names[i] == name) return i;
        return std::nullopt;
    };
    auto first = find(row.front());
    if (!first) {
        out.missing = row.front();
        return out;
    }
    const int left = rects[*first].x;
    auto last = find(row.back());
    if (!last) {
        out.missing = row.back();
        return out;
    }
    const int right = width - (rects[*last].x + rects[*last].width);
    // One shift for the whole row evens out the outer margins and keeps the gaps: margins of 10
    // and 51 give 30 - 10 = 20, hence 30 and 31 afterwards.
    const int shift = floorHalf(left + right) - left;
    for (const Symbol& name : row) {
        auto i = find(name);
        if (!i) {
            // A name missing inside the row keeps the moves collected before it, whereas a missing
            // first or last name yields no moves, as the margins cannot be measured.
            out.missing = name;
            return out;
        }
        out.moves.emplace_back(*i, Point{rects[*i].x + shift, rects[*i].y});
    }
    return out;
}

std::string capitalisedName(const Symbol& name) {
    std::string s = name.name();
    for (size_t i = 0; i < s.size(); ++i) {
        // std::toupper and std::tolower are undefined for negative values, which a plain char
        // above 127 may have.
        unsigned char c = static_cast<unsigned char>(s[i]);
        s[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
namespace {
ControlRect rectOf(const Control& c) {
    Point o = c.origin();
    Dimension d = c.size();
    return {o.x, o.y, d.width, d.height};
}

Value ownerValue(const gui::Window& w) {
    gui::Window* o = w.owner();
    // Without a living owner the message box gets an empty Value.
    return o && !o->destroyed() ? Value(o->shared_from_this()) : Value();
}

void recordingMessage(const gui::Window& w, int id, const char* text, const Symbol& name = {}) {
    std::string msg = core::resString(id, text);
    if (!name.empty()) msg = core::parmSubst(msg, capitalisedName(name));
    core::errBox(ownerValue(w), Value(msg));
}
}  // namespace

Control* ResizeModel::sizeableControl() const {
    if (!recorded_ || recording_.sizeable >= controls_.size()) return nullptr;
    // The raw pointer does not keep the control alive; use it at once and do not store it.
    return controls_[recording_.sizeable].lock().get();
}

std::vector<Control*> ResizeModel::recordedControls() const {
    std::vector<Control*> out;
    // Controls that are gone stay in the list as null, so that positions still match
    // recording_.entries.
    for (const RecordedEntry& e : recording_.entries)
        out.push_back(e.control < controls_.size() ? controls_[e.control].lock().get() : nullptr);
    return out;
}

bool ResizeModel::record() {
    std::vector<Control*> controls = surfaceControls(w_, Symbol("CONTROL"));
    std::vector<ControlRect> rects;
    std::vector<Symbol> names;
    for (Control* c : controls) {
        rects.push_back(rectOf(*c));
        names.push_back(c->nameSym());
    }
    const Dimension canvas = w_.canvasArea().extent;
    RecordingOutcome o =
        recordControls(variant_, rects, names, symSizeableControl, canvas, w_.size().width);
    // Each fault returns before the members are touched, so an earlier recording survives a failed
    // attempt.
    switch (o.fault) {
        case RecordingFault::NoControls:
            recordingMessage(w_, 5180, "Keine Controls gefunden!");
            return false;
        case RecordingFault::NoSizeableName:
            recordingMessage(w_, 5182, "Kein sizeable Control gefunden!");
            return false;
        case RecordingFault::SizeableMissing:
            recordingMessage(w_, 5072, "Control %1 nicht gefunden!", symSizeableControl);
            return false;
        case RecordingFault::None:
            break;
    }
    recording_ = std::move(o.recording);
    controls_.clear();
    // Same order as the rectangles above, because the recording refers to controls by position.
    // The references are weak, so the model does not prolong a control's life.
    for (Control* c : controls)
        controls_.push_back(std::static_pointer_cast<Control>(c->shared_from_this()));
    recorded_ = true;
    return true;
}

void ResizeModel::release() {
    recorded_ = false;
    recording_ = {};
    controls_.clear();
    // The button row is dropped as well and must be set again before a new recording can centre
    // it; lResizable and symSizeableControl stay.
    aCenterButtons.clear();
}

bool ResizeModel::applies() const {
    Control* s = sizeableControl();
    return lResizable && s && s->widget();
}

void ResizeModel::resizeWindow(std::optional<Dimension> given) {
    if (!recorded_) {
        if (variant_ == ResizeVariant::DataWindow)
            core::services().debugOutput("no controls to move");
        return;
    }
    // Moving and sizing controls can lead back here; the nested call is dropped.
    if (lInResize) return;
    const Dimension area = given ? *given : w_.size();
    if (variant_ == ResizeVariant::DataWindow) {
        {
            ResizeGuard guard(lInResize);
            core::protect([&] { layoutGuarded(area); });
        }
        // After the guard: a resize during the message lays the window out again.
        centre(area);
        return;
    }
    // The guard spans the centring too, so a call arriving while the missing-button message is
    // shown is ignored.
    ResizeGuard guard(lInResize);
    core::protect([&] {
        layoutGuarded(area);
        centre(area);
        if (w_.widget()) w_.widget()->repaint();
    });
}

void ResizeModel::layoutGuarded(Dimension area) {
    for (const RecordedEntry& e : recording_.entries) {
        auto c = e.control < controls_.size() ? controls_[e.control].lock() : nullptr;
        if (!c) continue;
        // The current x is passed because entries without a horizontal value keep it.
        c->setOrigin(laidOutOrigin(e, c->origin().x, area));
    }
    Control* s = sizeableControl();
    if (!s) return;
    ControlRect r = laidOutSizeable(recording_, s->origin().x, area);
    s->setSize({r.width, r.height});
    // Set after the size, so that the lower-left corner is fixed for the new height.
    s->setOrigin({r.x, r.y});
    if (variant_ == ResizeVariant::DataWindow) resizePages(*s);
}

// Pages come either from a TabControl directly or, by message, from a DYNAMICTABCONTROL, whose
// entries hold the page window as third element. Malformed entries are skipped, and any other kind
// of control has no pages to size.
void ResizeModel::resizePages(Control& tabs) {
    std::vector<gui::Window*> pages;
    if (auto* t = dynamic_cast<gui::TabControl*>(&tabs)) {
        for (const auto& p : t->createdPages())
            if (p.page) pages.push_back(p.page);
    } else if (tabs.isInstanceOf("DYNAMICTABCONTROL") && tabs.respondsTo("GETCREATEDPAGES")) {
        Value list = tabs.send("GETCREATEDPAGES");
        if (list.isArray() && list.asArray())
            for (const Value& entry : *list.asArray()) {
                if (!entry.isArray() || !entry.asArray() || entry.asArray()->size() < 3) continue;
                const Value& page = (*entry.asArray())[2];
                if (auto* w = page.isObject() ? dynamic_cast<gui::Window*>(page.asObject().get())
                                              : nullptr)
                    pages.push_back(w);
            }
    } else {
        return;
    }
    const Dimension d = tabs.size();
    // Tabs of 500 by 400 give pages of 494 by 365.
    const Dimension pageSize{d.width - 6, d.height - 35};
    for (gui::Window* page : pages) {
        page->setSize(pageSize);
        // The page is sized first, then told its size as a {width, height} array, the form
        // dimensionValue builds; a page without the method is just resized.
        page->sendIfDefined("RESIZEWINDOW",
                            {Value::array({Value(pageSize.width), Value(pageSize.height)})});
    }
}

void ResizeModel::centre(Dimension area) {
    if (aCenterButtons.empty()) return;
    // Only recorded entries are searched, so a row that names the sizeable control reports it as
    // missing. The rectangles are read afresh, after layoutGuarded has moved the controls.
    std::vector<Control*> controls = recordedControls();
    std::vector<Symbol> names;
    std::vector<ControlRect> rects;
    for (Control* c : controls) {
        // A vanished control gets an empty name and rectangle as a placeholder, which keeps i in
        // row.moves valid for controls.
        names.push_back(c ? c->nameSym() : Symbol());
        rects.push_back(c ? rectOf(*c) : ControlRect{});
    }
    RowCentring row = centreButtonRow(aCenterButtons, names, rects, area.width);
    // Moves found before a missing name are applied first; the message follows.
    for (const auto& [i, p] : row.moves)
        if (controls[i]) controls[i]->setOrigin(p);
    if (!row.missing.empty()) {
        std::string msg = core::resString(5307, "Zu zentrierender Button %1 nicht gefunden!");
        core::errBox(Value(w_.shared_from_this()),
                     Value(core::parmSubst(msg, capitalisedName(row.missing))));
    }
}

}  // namespace kb::ui
