/*
 * Adds check boxes, queries over the items below and expansion by levels to the tree view. No
 * check state is kept here: a box is the item's state image, which isChecked, setChecked and
 * removeStateImageList read or write, and each of them gives up without the TVS_CHECKBOXES style.
 * Script calls come through the method table, which fills in the defaults, and the walks down the
 * tree share getChildItems.
 */
#include "ui/controls/EnhancedTreeView.h"

#include "ui/controls/SpecialControl.h"

namespace kb::ui {

namespace {
std::vector<core::Value> symbolValues(const std::vector<core::Symbol>& items) {
    return {items.begin(), items.end()};
}
// A value that is not a logical counts as TRUE.
bool onUnlessFalse(const core::Value& v) {
    return !v.isLogical() || v.asLogical();
}
}  // namespace

KB_DEFINE_CLASS_NAMED(
    EnhancedTreeView, "ENHTREEVIEW", gui::TreeView,
    KB_METHOD_FN(EnhancedTreeView, "CHECKBOXES",
                 [](EnhancedTreeView& t, const core::Value& on) {
                     t.setCheckBoxes(onUnlessFalse(on));
                 }),
    KB_METHOD(EnhancedTreeView, removeStateImageList), KB_METHOD(EnhancedTreeView, isChecked),
    KB_METHOD_FN(EnhancedTreeView, "SETCHECKED",
                 [](EnhancedTreeView& t, const core::Symbol& s, const core::Value& on) {
                     return t.setChecked(s, onUnlessFalse(on));
                 }),
    KB_METHOD_FN(EnhancedTreeView, "GETCHILDITEMS",
                 [](EnhancedTreeView& t, const core::Symbol& s) {
                     return symbolValues(t.getChildItems(s));
                 }),
    KB_METHOD_FN(EnhancedTreeView, "GETCHECKEDCHILDITEMS",
                 [](EnhancedTreeView& t, const core::Symbol& s) {
                     return symbolValues(t.getCheckedChildItems(s));
                 }),
    KB_METHOD_FN(EnhancedTreeView, "EXPANDLEVEL",
                 [](EnhancedTreeView& t, const core::Value& n, const core::Value& item) {
                     // A level that is no number counts as 1, and a fraction is cut off, so 2.9
                     // expands as 2. The empty symbol makes expandLevel start at the root.
                     t.expandLevel(n.isNumber() ? static_cast<int>(n.asNumber()) : 1,
                                   item.isSymbol() ? item.asSymbol() : core::Symbol());
                 }))

EnhancedTreeView::EnhancedTreeView(gui::Window* owner, int id) : gui::TreeView(owner, id) {}

void EnhancedTreeView::setCheckBoxes(bool on) {
    bool has = hasStyle(gui::TVS_CHECKBOXES);
    if (on && !has) setStyle(gui::TVS_CHECKBOXES, true);
    if (!on && has) {
        // The boxes must go while the style is still set: removeStateImageList does nothing
        // without it, and the images would stay.
        removeStateImageList();
        setStyle(gui::TVS_CHECKBOXES, false);
    }
}

bool EnhancedTreeView::removeStateImageList() {
    if (!hasStyle(gui::TVS_CHECKBOXES)) return false;
    // An explicit stack replaces recursion. The order of the visits does not matter, as each item
    // just gets index 0.
    std::vector<core::Symbol> todo;
    for (core::Symbol s = rootItem(); !s.empty(); s = nextSibling(s)) todo.push_back(s);
    while (!todo.empty()) {
        core::Symbol s = todo.back();
        todo.pop_back();
        setStateImageIndex(s, 0);
        for (const auto& c : getChildItems(s)) todo.push_back(c);
    }
    return true;
}

bool EnhancedTreeView::isChecked(const core::Symbol& item) const {
    return has(item) && hasStyle(gui::TVS_CHECKBOXES) && stateImageIndex(item) == 2;
}

bool EnhancedTreeView::setChecked(const core::Symbol& item, bool check) {
    if (!has(item) || !hasStyle(gui::TVS_CHECKBOXES)) return false;
    // Unchecking writes 1, an empty box; 0 would take the box away altogether.
    return setStateImageIndex(item, check ? 2 : 1);
}

std::vector<core::Symbol> EnhancedTreeView::getChildItems(const core::Symbol& item) const {
    std::vector<core::Symbol> r;
    for (core::Symbol s = firstChild(item); !s.empty(); s = nextSibling(s)) r.push_back(s);
    return r;
}

std::vector<core::Symbol> EnhancedTreeView::getCheckedChildItems(const core::Symbol& item) const {
    std::vector<core::Symbol> r;
    for (const auto& s : getChildItems(item)) {
        if (isChecked(s)) r.push_back(s);
        // The descent does not depend on the item's own box: a checked item below an unchecked one
        // is still found.
        for (const auto& below : getCheckedChildItems(s)) r.push_back(below);
    }
    return r;
}

void EnhancedTreeView::expandLevel(int level, const core::Symbol& item) {
    core::Symbol start = item;
    // A name that is not in the tree is treated like no name. A given item is not expanded itself,
    // only the levels below it.
    if (start.empty() || !has(start)) {
        start = rootItem();
        if (start.empty()) return;
        expand(start);
    }
    // Level 3 without an item: the root is expanded, n is 2, its children are expanded and each
    // calls with level 2, where n is 1 and the grandchildren end the recursion.
    int n = level - 1;
    if (n <= 0) return;
    for (const auto& child : getChildItems(start)) {
        expand(child);
        if (n > 1) expandLevel(n, child);
    }
}

bool EnhancedTreeView::charEvent(gui::CharEvent& e) {
    // The owner's answer decides: where the hook yields FALSE, Tab stays unhandled.
    return e.code == 9 && ownerHook(*this, core::Symbol("__FOCUSLV"));
}

bool EnhancedTreeView::keyUp(gui::KeyEvent& e) {
    return e.vk != 0 && runBinding(*this, e.vk);
}

}  // namespace kb::ui
