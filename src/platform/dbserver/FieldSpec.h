#pragma once
// The specification of a field: its type, length and decimals, the picture that formats it,
// and the checks a value must pass before a window stores it (required, minimum length,
// range, a validation block), each with the hyper label that describes its failure.
//
// performValidations() runs the checks in a fixed order: required, type, length, minimum
// length, range, validation block, and answers the diagnostic of the first that fails. An
// empty value of a field that is not required passes every check, so an optional field may
// stay empty whatever its other rules say.

#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/dbserver/HyperLabel.h"

namespace kb::dbserver {

class FieldSpec : public core::Object {
    KB_OBJECT(FieldSpec)
  public:
    FieldSpec(HyperLabelPtr label, char type, int length, int decimals);
    // From arguments: hyper label (or name), type letter, length, decimals.
    explicit FieldSpec(core::Args args);

    const HyperLabelPtr& hyperLabel() const { return label_; }
    core::Symbol name() const { return label_ ? label_->name() : core::Symbol(); }
    char type() const { return type_; }  // C N F D L M
    // The value type a field of this type holds: String, Number, Date or Logical.
    core::ValueType usualType() const;
    int length() const { return length_; }
    int decimals() const { return decimals_; }

    const std::string& picture() const { return picture_; }
    void setPicture(std::string picture) { picture_ = std::move(picture); }

    // A null diagnostic gets the default text of the check.
    void setRequired(bool required, HyperLabelPtr diagnostic = nullptr);
    void setMinLength(int minLength, HyperLabelPtr diagnostic = nullptr);
    // An empty bound (NIL or a blank text) is no bound; a text bound of a number or date
    // field is read as a number or date when compared.
    void setRange(core::Value lower, core::Value upper, HyperLabelPtr diagnostic = nullptr);
    // The block gets the value and fails it by answering .F.
    void setValidation(core::BlockPtr block, HyperLabelPtr diagnostic = nullptr);
    void setTypeDiagnostic(HyperLabelPtr d) { typeDiag_ = std::move(d); }
    void setLengthDiagnostic(HyperLabelPtr d) { lengthDiag_ = std::move(d); }

    bool required() const { return required_; }
    int minLength() const { return minLength_; }  // -1: none
    const core::Value& lowerRange() const { return lower_; }
    const core::Value& upperRange() const { return upper_; }
    const core::BlockPtr& validation() const { return validation_; }
    const HyperLabelPtr& typeDiagnostic() const { return typeDiag_; }
    const HyperLabelPtr& lengthDiagnostic() const { return lengthDiag_; }
    const HyperLabelPtr& requiredDiagnostic() const { return requiredDiag_; }
    const HyperLabelPtr& minLengthDiagnostic() const { return minLengthDiag_; }
    const HyperLabelPtr& rangeDiagnostic() const { return rangeDiag_; }
    const HyperLabelPtr& validationDiagnostic() const { return validationDiag_; }

    // The diagnostic of the first failing check, null when the value passes; kept as status().
    HyperLabelPtr performValidations(const core::Value& value);
    const HyperLabelPtr& status() const { return status_; }

    // The value formatted by the picture (without one: the value's general form, numbers in
    // the field's width and decimals).
    std::string transform(const core::Value& value) const;

  private:
    HyperLabelPtr diagnostic(const HyperLabelPtr& given, int textId, const char* text,
                             const char* help) const;

    HyperLabelPtr label_;
    char type_ = 'C';
    int length_ = 0;
    int decimals_ = 0;
    std::string picture_;
    bool required_ = false;
    int minLength_ = -1;
    core::Value lower_;
    core::Value upper_;
    bool hasRange_ = false;
    core::BlockPtr validation_;
    HyperLabelPtr typeDiag_, lengthDiag_, requiredDiag_, minLengthDiag_, rangeDiag_,
        validationDiag_;
    HyperLabelPtr status_;
};

using FieldSpecPtr = std::shared_ptr<FieldSpec>;

}  // namespace kb::dbserver
