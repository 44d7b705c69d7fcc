/*
 * Drives a wait box window by message name: the constructor makes it through the class registry
 * and the other calls send to it. Closing ends the dialog and drops the reference, after which the
 * setters do nothing and the cancel query answers false.
 */
#include "platform/gui/WaitBox.h"

namespace kb::gui {

namespace {
const core::Symbol kWaitBoxClass("WAITBOX");
}

GuiWaitBox::GuiWaitBox(Window* owner, std::string_view caption, std::string_view text) {
    const core::Value args[] = {owner ? core::Value(owner->shared_from_this()) : core::Value(),
                                core::Value(std::string(text))};
    window_ = std::dynamic_pointer_cast<Window>(
        core::ClassRegistry::instance().create(kWaitBoxClass, core::Args(args, 2)));
    if (!caption.empty()) setCaption(caption);
}

GuiWaitBox::~GuiWaitBox() {
    close();
}

void GuiWaitBox::setText(std::string_view text) {
    if (window_) window_->send("WAITBOXTEXT", {core::Value(std::string(text))});
}

void GuiWaitBox::setCaption(std::string_view caption) {
    if (window_) window_->setCaption(std::string(caption));
}

bool GuiWaitBox::canceled() const {
    // An answer that is not a logical value counts as not canceled.
    return window_ && window_->send("CANCELED").isLogical() &&
           window_->send("CANCELED").asLogical();
}

void GuiWaitBox::close() {
    if (!window_) return;
    window_->send("ENDDIALOG", {core::Value(2)});
    window_.reset();
}

}  // namespace kb::gui
