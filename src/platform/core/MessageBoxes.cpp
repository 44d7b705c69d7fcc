/*
 * Each box function fills one BoxRequest through show() and passes it to services().messageBox,
 * which answers the number of the reply. The functions differ in icon, buttons, preselected button
 * and beep, and in what they make of the reply: some return it, some compare it with one constant,
 * and msgBox drops it. Only errBox and msgBox take Values, so only they resolve a NIL owner and
 * convert their text.
 */
#include "platform/core/MessageBoxes.h"

#include <cmath>
#include <cstdint>

#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/core/StringTable.h"

namespace kb::core {

namespace {

ObjectPtr ownerRuleA(const Value& owner) {
    if (owner.isNil()) return services().activeWindow();
    return owner.asObject();
}

std::string plainText(const Value& v) {
    if (v.isString()) return v.asString();
    if (v.isNil()) return std::string();
    return v.toText();
}

// A hyper label shows its description.
std::string boxText(const Value& text) {
    // Called for texts of every type, so this relies on asObject() giving a null pointer when the
    // value holds no object.
    const ObjectPtr& o = text.asObject();
    // The description goes through plainText, not boxText, so an object answered here is not asked
    // for its own description.
    if (o && o->respondsTo(Symbol("DESCRIPTION"))) return plainText(o->send(Symbol("DESCRIPTION")));
    return plainText(text);
}

int show(ObjectPtr owner, std::string caption, std::string text, BoxIcon icon, BoxButtons buttons,
         int defaultButton, bool beep) {
    BoxRequest r;
    r.owner = std::move(owner);
    r.caption = std::move(caption);
    r.text = std::move(text);
    r.icon = icon;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    r.beep = beep;
    return services().messageBox(r);
}

}  // namespace

int errBox(const Value& owner, const Value& text) {
    return show(ownerRuleA(owner), resString(5455, "Fehler"), boxText(text), BoxIcon::Stop,
                BoxButtons::Ok, 1, true);
}

Value msgBox(const Value& owner, const Value& caption, const Value& text, const Value& quiet) {
    show(ownerRuleA(owner), caption.isString() ? caption.asString() : std::string(), boxText(text),
         BoxIcon::Information, BoxButtons::Ok, 1, !quiet.isLogical());
    return Value();
}

bool yesNoBox(const ObjectPtr& owner, std::string_view caption, std::string_view text) {
    return show(owner, std::string(caption), std::string(text), BoxIcon::Question,
                BoxButtons::YesNo, 1, false) == kReplyYes;
}

bool noYesBox(const ObjectPtr& owner, std::string_view caption, std::string_view text) {
    return show(owner, std::string(caption), std::string(text), BoxIcon::Question,
                BoxButtons::YesNo, 2, false) == kReplyYes;
}

// The raw reply is returned because three outcomes do not fit a bool; compare it with the
// constants.
int yesNoCancelBox(const ObjectPtr& owner, std::string_view caption, std::string_view text) {
    return show(owner, std::string(caption), std::string(text), BoxIcon::Question,
                BoxButtons::YesNoCancel, 1, false);
}

bool retryCancelBox(const ObjectPtr& owner, std::string_view caption, std::string_view text,
                    bool preselectCancel) {
    // Buttons count from 1 in the order shown, so 2 is Cancel.
    return show(owner, std::string(caption), std::string(text), BoxIcon::Question,
                BoxButtons::RetryCancel, preselectCancel ? 2 : 1, true) == kReplyRetry;
}

bool msgBeep(const Value& sound) {
    // Stays -1, all bits set, for a missing, non-finite or too large number.
    int n = -1;
    if (sound.isNumber() && std::isfinite(sound.asNumber()) &&
        std::fabs(sound.asNumber()) < 4294967296.0)
        n = static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(sound.asNumber())));
    return services().beep(n);
}

}  // namespace kb::core
