/*
 * Builds a named field object from a hyper label and a field specification, given directly or as
 * call arguments; the name is settled once, at construction.
 */
#include "platform/dbserver/DataField.h"

namespace kb::dbserver {

KB_DEFINE_CLASS(DataField, core::Object, KB_METHOD(DataField, name),
                KB_METHOD(DataField, fieldSpec), KB_METHOD(DataField, hyperLabel))

DataField::DataField(HyperLabelPtr label, FieldSpecPtr spec)
    : label_(std::move(label)), spec_(std::move(spec)) {
    if (label_)
        name_ = label_->name();
    else if (spec_)
        name_ = spec_->name();
}

DataField::DataField(core::Args args) {
    // An object of another class casts to null here and counts as not given.
    if (!args.empty() && args[0].isObject())
        label_ = std::dynamic_pointer_cast<HyperLabel>(args[0].asObject());
    if (args.size() > 1 && args[1].isObject())
        spec_ = std::dynamic_pointer_cast<FieldSpec>(args[1].asObject());
    if (label_)
        name_ = label_->name();
    else if (spec_)
        name_ = spec_->name();
}

}  // namespace kb::dbserver
