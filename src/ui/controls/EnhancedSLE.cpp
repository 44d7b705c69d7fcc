/*
 * Runs the single-line edit of the forms: script calls enter through the method table, and key,
 * mouse, focus and paste events through the overridden handlers. Both routes meet in a few
 * members: valid_, hasFocus_ and the style word choose the background brush, while mask_ and
 * unique_ decide which typed characters pass. focusChange ties them together: it updates
 * hasFocus_, runs the when or valid block and recolours last, so the block's answer is already in
 * valid_ when the brush is picked. The paste and typing rules are free functions; the handlers
 * feed them the edit's text and settings.
 */
#include "ui/controls/EnhancedSLE.h"

#include <QLineEdit>
#include <QString>

#include "platform/core/MessageBoxes.h"
#include "platform/core/StringFunctions.h"
#include "platform/gui/Application.h"
#include "platform/gui/StateBrushes.h"

namespace kb::ui {

KB_DEFINE_CLASS(EnhancedSLE, gui::SingleLineEdit,
                KB_METHOD_FN(EnhancedSLE, "VALID",
                             [](EnhancedSLE& e, const core::Value& v) {
                                 // NIL makes this a plain read. The answer is taken after the
                                 // call, so it shows what setValid left in valid_.
                                 if (!v.isNil()) e.setValid(v);
                                 return e.valid();
                             }),
                // The edit's own order: disabled first, the disabled state from the style word
                // when not given.
                KB_METHOD_FN(EnhancedSLE, "SETCOLOR",
                             [](EnhancedSLE& e, const core::Value& focus, const core::Value& valid,
                                const core::Value& disabled) {
                                 // An argument that is no logical falls back to "no focus" and
                                 // "valid", so SETCOLOR() without arguments paints the normal
                                 // state, or the disabled one when the style says so.
                                 const bool f = focus.isLogical() && focus.asLogical();
                                 const bool v = !valid.isLogical() || valid.asLogical();
                                 if (disabled.isLogical())
                                     e.setColor(f, v, disabled.asLogical());
                                 else
                                     e.recolor(f, v);
                             }),
                KB_METHOD_FN(EnhancedSLE, "MASK",
                             [](EnhancedSLE& e, const core::Value& v) {
                                 e.setMask(v);
                                 return e.mask();
                             }),
                KB_METHOD_FN(EnhancedSLE, "UNIQUE",
                             [](EnhancedSLE& e, const core::Value& v) {
                                 e.setUnique(v);
                                 return e.unique();
                             }),
                KB_METHOD_FN(EnhancedSLE, "KILLSPACES",
                             [](EnhancedSLE& e, const core::Value& v) {
                                 if (v.isLogical()) e.setKillSpaces(v.asLogical());
                                 return e.killSpaces();
                             }),
                KB_METHOD_FN(EnhancedSLE, "WHENBLOCK",
                             [](EnhancedSLE& e, const core::Value& b) { e.setWhenBlock(b); }),
                KB_METHOD_FN(EnhancedSLE, "VALIDBLOCK",
                             [](EnhancedSLE& e, const core::Value& b) { e.setValidBlock(b); }),
                KB_METHOD(EnhancedSLE, exitWithReturn), KB_METHOD(EnhancedSLE, disableUpDown),
                KB_METHOD(EnhancedSLE, type), KB_METHOD(EnhancedSLE, windowStyles),
                // DISABLE answers TRUE, as it always did.
                KB_METHOD_FN(EnhancedSLE, "DISABLE",
                             [](EnhancedSLE& e) {
                                 e.disable();
                                 return true;
                             }),
                KB_METHOD(EnhancedSLE, enableDisable),
                KB_METHOD_FN(EnhancedSLE, "SETKEY",
                             [](EnhancedSLE& e, int vk, const core::Value& block) {
                                 // A script supplies the block half of the binding and the native
                                 // function stays empty; C++ callers such as LookupSLE::init do
                                 // the reverse.
                                 e.setKey(vk, gui::KeyBinding{block, {}});
                             }),
                KB_METHOD_FN(EnhancedSLE, "CHECKEMPTYERROR",
                             [](EnhancedSLE& e, const std::string& message,
                                std::shared_ptr<gui::Window> owner) {
                                 return e.checkEmptyError(message, owner.get());
                             }))

std::optional<std::string> pasteReplacement(const std::string& clipboard, bool killSpaces,
                                            int limit) {
    // Trimming, blank removal and the cut run in this order so that blanks do not use up the
    // limit: " 12 345 " with killSpaces and a limit of 4 becomes "12 345", "12345", then "1234".
    std::string text = core::allTrim(clipboard);
    if (text.empty()) return std::nullopt;
    bool changed = false;
    if (killSpaces) {
        std::erase(text, ' ');
        // Set even when no blank was found, so with killSpaces on a text that was merely trimmed
        // is handed back too.
        changed = true;
    }
    // The limit counts UTF-16 units, not UTF-8 bytes: "äöü" takes 6 bytes but fits a limit of 3.
    QString q = QString::fromStdString(text);
    if (limit > 0 && q.size() > limit) {
        text = q.left(limit).toStdString();
        changed = true;
    }
    if (!changed) return std::nullopt;
    return text;
}

bool maskAccepts(const std::string& mask, bool unique, const std::string& text, int code) {
    // An empty mask ends the test here, so the no-repeat rule has an effect only together with a
    // mask. With mask "0123", unique on and the text "12", a 3 passes, a 1 is refused as a repeat
    // and a 4 as not in the mask.
    if (code == gui::VK_BACK || core::allTrim(mask).empty()) return true;
    const QChar ch(code);
    if (!QString::fromStdString(mask).contains(ch)) return false;
    return !unique || !QString::fromStdString(text).contains(ch);
}

EnhancedSLE::EnhancedSLE(gui::Window* owner, int id) : gui::SingleLineEdit(owner, id) {}

void EnhancedSLE::init() {
    // LookupSLE::init calls this after building its button and binding F5, so the owner's hook
    // finds both in place.
    ownerHook(*this, "SLEINIT", {selfValue(*this)});
}

void EnhancedSLE::setMask(const core::Value& mask) {
    if (mask.isString()) mask_ = mask.asString();
}

void EnhancedSLE::setUnique(const core::Value& on) {
    if (on.isLogical()) unique_ = on.asLogical();
}

bool EnhancedSLE::disableUpDown(const core::Value& on) {
    bool previous = disableUpDown_;
    if (on.isLogical()) disableUpDown_ = on.asLogical();
    return previous;
}

bool EnhancedSLE::setValid(const core::Value& v) {
    // Not disabled: both colour orders give the same brush here.
    return assignValid(*this, valid_, v, hasFocus_);
}

void EnhancedSLE::setValue(const core::Value& v) {
    if (v.isDate()) setOverwrite(kOverwriteAlways);
    gui::SingleLineEdit::setValue(v);
}

void EnhancedSLE::setColor(bool focus, bool valid, bool disabled) {
    // None of the three flags is stored: the next recolor from focusChange paints over whatever a
    // caller passed here.
    setBackground(gui::stateBrush(gui::disabledFirstState(focus, valid, disabled)));
}

void EnhancedSLE::recolor(bool focus, bool valid) {
    setColor(focus, valid, hasStyle(gui::WS_DISABLED));
}

void EnhancedSLE::setFocus() {
    gui::SingleLineEdit::setFocus();
    // Set here as well as in focusChange, so the flag is up on return whether or not the focus
    // event has arrived by then.
    hasFocus_ = true;
}

void EnhancedSLE::enable() {
    gui::SingleLineEdit::enable();
    // valid_ outlives the disabled time, so an edit that was invalid before comes back in the
    // invalid colour.
    setColor(false, valid_, false);
}

void EnhancedSLE::disable() {
    setSelection(0, 0);
    // hasFocus_ alone would miss an edit that the owner still remembers as its last focus.
    if (hasFocus_ || (owner() && owner()->lastFocus() == this)) nextControl(*this, false);
    gui::SingleLineEdit::disable();
    // Valid is passed as true for the brush only; valid_ itself is left alone for a later
    // enable().
    setColor(false, true, true);
    ownerHook(*this, "CHECKFOCUSDISABLED", {selfValue(*this)});
}

void EnhancedSLE::enableDisable(const core::Value& on) {
    if (on.isLogical() && !on.asLogical())
        disable();
    else
        enable();
}

bool EnhancedSLE::checkEmptyError(const std::string& message, gui::Window* owner) {
    if (!value().empty()) return true;
    gui::Window* boxOwner = owner ? owner : this->owner();
    // The box takes its owner as a shared object. A window that no shared pointer holds locks to
    // null, and the box then gets NIL.
    core::ObjectPtr o = boxOwner ? boxOwner->weak_from_this().lock() : nullptr;
    core::errBox(o ? core::Value(o) : core::Value(), core::Value(message));
    setFocus();
    return false;
}

bool EnhancedSLE::refuses(int code) {
    if (maskAccepts(mask_, unique_, textValue(), code)) return false;
    beep(kBeepAsterisk);
    return true;
}

bool EnhancedSLE::keyDown(gui::KeyEvent& e) {
    // Enter is the edit's own unless Ctrl is down: it moves on and records why.
    if (e.vk == gui::VK_RETURN && !e.modifiers.control) {
        exitWithReturn_ = true;
        nextControl(*this, true);
        return true;
    }
    // Whatever the base edit uses up ends here; the arrow keys and End below see only what it left
    // over.
    if (gui::SingleLineEdit::keyDown(e)) return true;
    if (!disableUpDown_ && arrowNavigation(*this, e.vk)) return true;
    // Shift+End falls through, so extending a selection is not turned into a caret move. With "ab"
    // and three padding blanks, End puts the caret at 2, not at 5.
    if (e.vk == gui::VK_END && !e.modifiers.shift) {
        int n = static_cast<int>(QString::fromStdString(core::rTrim(textValue())).size());
        setSelection(n, n);
        return true;
    }
    return false;
}

bool EnhancedSLE::keyUp(gui::KeyEvent& e) {
    if (e.modifiers.control || e.modifiers.alt) return false;
    return controlKeyUp(*this, e.vk);
}

bool EnhancedSLE::charEvent(gui::CharEvent& e) {
    // Tab, Enter and Esc belong to the dialog's navigation, not to typing; Ctrl+V arrives as
    // the character 22, which a mask tests as any other.
    bool navigation = e.code == gui::VK_TAB || e.code == gui::VK_RETURN || e.code == gui::VK_ESCAPE;
    // TRUE marks the character as used, so a refused one never reaches the base edit that would
    // insert it.
    if (!navigation && refuses(e.code)) return true;
    return gui::SingleLineEdit::charEvent(e);
}

void EnhancedSLE::focusChange(gui::FocusEvent& e) {
    gui::SingleLineEdit::focusChange(e);
    hasFocus_ = e.gotFocus;
    if (e.gotFocus) {
        // Cleared on arrival and not on leaving, so the owner can still ask after the exit whether
        // Enter caused it.
        exitWithReturn_ = false;
        evalWithControl(whenBlock_, *this);
    } else {
        if (validBlock_.isBlock()) {
            // Only a logical answer changes valid_; a block that returns NIL keeps the old state.
            // The member is written directly and not through setValid, so the edit is painted
            // once, by the recolor at the end.
            core::Value r = evalWithControl(validBlock_, *this);
            if (r.isLogical()) valid_ = r.asLogical();
        }
        firstClick_ = false;
    }
    recolor(hasFocus_, valid_);
}

bool EnhancedSLE::mouseButtonUp(gui::MouseEvent& e) {
    if (e.button != gui::MouseButton::Left) return false;
    auto [start, finish] = selection();
    // A drag has left a selection, which must not be replaced.
    if (start != finish) return false;
    int n = static_cast<int>(QString::fromStdString(core::rTrim(textValue())).size());
    // A click in the padding moves the caret back to the text's end and does not count as the
    // first click, so the next click inside the text still selects everything.
    if (start > n) {
        setSelection(n, n);
    } else if (!firstClick_ && overwrite() != 2 && overwrite() != 3 && focusSelect() != 2 &&
               focusSelect() != 3) {
        setSelection(0, -1);
        // From now on a click just places the caret, until the loss of focus resets the flag.
        firstClick_ = true;
    }
    return false;
}

void EnhancedSLE::beforePaste() {
    // The clipboard itself is rewritten, so the shortened text is also what a later paste
    // elsewhere gets.
    if (auto text = pasteReplacement(gui::clipboardText(), killSpaces_, textLimit()))
        gui::setClipboardText(*text);
}

}  // namespace kb::ui
