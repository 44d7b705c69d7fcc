#pragma once
// A hyper label: the name, caption, description and help context of a field, a server or a
// diagnostic. Field specifications carry one per failing check; windows show the caption and,
// for a failed validation, the description.

#include <memory>
#include <string>

#include "platform/core/Object.h"

namespace kb::dbserver {

class HyperLabel : public core::Object {
    KB_OBJECT(HyperLabel)
  public:
    HyperLabel() = default;
    explicit HyperLabel(core::Symbol name, std::string caption = {}, std::string description = {},
                        std::string helpContext = {});
    // From arguments: name (symbol or text), caption, description, help context.
    explicit HyperLabel(core::Args args);

    const core::Symbol& name() const { return name_; }
    const std::string& caption() const { return caption_; }
    const std::string& description() const { return description_; }
    const std::string& helpContext() const { return helpContext_; }
    void setCaption(std::string c) { caption_ = std::move(c); }
    void setDescription(std::string d) { description_ = std::move(d); }
    void setHelpContext(std::string h) { helpContext_ = std::move(h); }

  private:
    core::Symbol name_;
    std::string caption_;
    std::string description_;
    std::string helpContext_;
};

using HyperLabelPtr = std::shared_ptr<HyperLabel>;

}  // namespace kb::dbserver
