/*
 * Holds the helpers the choice dialogs share: asking for a filter text, answering calls made by
 * name, recording the end geometry, copying arrays and placing lists and buttons. Apart from
 * EndGeometry, which fills its own fields, they keep no state and work on what the dialog passes
 * in.
 */
#include "browse/ChoiceSupport.h"

#include "platform/core/StringTable.h"
#include "platform/gui/Control.h"
#include "platform/gui/DialogWindow.h"
#include "ui/framework/Placement.h"

namespace kb::browse {

using core::Value;

std::optional<std::string> askFilterText(gui::Window& owner, const std::string& initial) {
    const std::string prompt = core::resString(5437, "Filter-Ausdruck");
    // shared_from_this needs an owner already held by a shared_ptr, so this cannot be called from
    // a window's constructor.
    const Value args[] = {Value(owner.shared_from_this()), Value(prompt), Value(initial),
                          Value("@! " + std::string(40, 'X'))};
    auto input = std::dynamic_pointer_cast<gui::DialogWindow>(
        core::ClassRegistry::instance().create("INPUTDIALOG", core::Args(args, 4)));
    if (!input) return std::nullopt;
    input->setCaption(prompt);
    input->show(gui::SHOW_CENTERED);
    // An empty optional means "not confirmed", which differs from a confirmed empty text.
    if (input->result() != 1) return std::nullopt;
    const Value entered = input->send("INPUT");
    return entered.isString() ? entered.asString() : entered.toText();
}

Value showByName(gui::DialogWindow& dialog, const Value& state) {
    dialog.show(state.isNumber() ? static_cast<int>(state.asNumber()) : gui::SHOW_NORMAL);
    return Value(dialog.result());
}

Value captionByName(gui::Window& w, core::Args args) {
    if (!args.empty() && args[0].isString()) w.setCaption(args[0].asString());
    return Value(w.caption());
}

// ChoiceWindow::endDialog calls this before the form's own end, while the window still has its
// geometry.
void EndGeometry::record(const gui::Window& w) {
    const gui::Dimension s = w.size();
    const gui::Point o = w.origin();
    width = s.width;
    height = s.height;
    x = o.x;
    y = o.y;
}

// Recurses into nested arrays, so an array must not contain itself; other values are copied as
// plain Values.
core::Array deepCopy(const core::Array& a) {
    core::Array out;
    out.reserve(a.size());
    for (const Value& v : a)
        out.push_back(v.isArray() && v.asArray() ? Value::array(deepCopy(*v.asArray())) : v);
    return out;
}

}  // namespace kb::browse

namespace kb::browse {

// With a 400 x 300 canvas and a first button of 80 x 25, the lists get 305 x 290 at (5, 5) and the
// buttons stand at x 315, y 5, 35 and 65. A null button leaves its slot empty.
void layoutListsAndButtonColumn(const std::vector<gui::Control*>& lists,
                                const std::vector<gui::Control*>& buttons, gui::Dimension canvas) {
    if (buttons.empty() || !buttons.front()) return;
    const int bw = buttons.front()->widget()->width();
    const int bh = buttons.front()->widget()->height();
    for (gui::Control* l : lists)
        if (l) l->widget()->setGeometry(5, 5, canvas.width - bw - 15, canvas.height - 10);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i])
            buttons[i]->widget()->move(canvas.width - bw - 5, 5 + static_cast<int>(i) * (bh + 5));
}

std::optional<gui::Dimension> dimensionArg(core::Args args) {
    return args.empty() ? std::nullopt : ui::dimensionOf(args[0]);
}

core::Value dimensionAnswer(gui::Dimension d) {
    return ui::dimensionValue(d);
}

// Qt reports an old size of -1 x -1 with a widget's first resize, which the width test filters
// out.
bool layoutFollowsResize(const gui::ResizeEvent& e, const gui::Control* firstButton) {
    return e.oldSize.width >= 0 && firstButton && firstButton->widget()->width() > 0;
}

}  // namespace kb::browse
