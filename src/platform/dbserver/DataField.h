#pragma once
// A data field: a field of a table server with its name, its specification and its hyper
// label (caption, description, help context). The server makes a plain one for every field
// at open; the data dictionary replaces them with its own through setDataField.

#include <memory>

#include "platform/core/Object.h"
#include "platform/dbserver/FieldSpec.h"
#include "platform/dbserver/HyperLabel.h"

namespace kb::dbserver {

class DataField : public core::Object {
    KB_OBJECT(DataField)
  public:
    // The name is the hyper label's name (or the field spec's when there is no label).
    DataField(HyperLabelPtr label, FieldSpecPtr spec);
    // From arguments: hyper label, field spec.
    explicit DataField(core::Args args);

    const core::Symbol& name() const { return name_; }
    const FieldSpecPtr& fieldSpec() const { return spec_; }
    const HyperLabelPtr& hyperLabel() const { return label_; }

  private:
    core::Symbol name_;
    HyperLabelPtr label_;
    FieldSpecPtr spec_;
};

using DataFieldPtr = std::shared_ptr<DataField>;

}  // namespace kb::dbserver
