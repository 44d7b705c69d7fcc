/*
 * Builds a label from ready texts or from a loose argument list, and names its four readers in the
 * class definition.
 */
#include "platform/dbserver/HyperLabel.h"

namespace kb::dbserver {

KB_DEFINE_CLASS(HyperLabel, core::Object, KB_METHOD(HyperLabel, name),
                KB_METHOD(HyperLabel, caption), KB_METHOD(HyperLabel, description),
                KB_METHOD(HyperLabel, helpContext))

HyperLabel::HyperLabel(core::Symbol name, std::string caption, std::string description,
                       std::string helpContext)
    : name_(std::move(name)),
      caption_(std::move(caption)),
      description_(std::move(description)),
      helpContext_(std::move(helpContext)) {}

HyperLabel::HyperLabel(core::Args args) {
    // A missing argument gives an empty text, a symbol gives its name and a value of any other
    // type than text counts as empty, so a short list is accepted.
    auto text = [&](size_t i) -> std::string {
        if (i >= args.size()) return {};
        if (args[i].isSymbol()) return args[i].asSymbol().name();
        return args[i].isString() ? args[i].asString() : std::string();
    };
    name_ = core::Symbol(text(0));
    caption_ = text(1);
    description_ = text(2);
    helpContext_ = text(3);
}

}  // namespace kb::dbserver
