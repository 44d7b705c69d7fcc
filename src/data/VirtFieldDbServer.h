#pragma once
// Virtual fields: a table class shows properties of its own (mostly computed and read-only)
// as further fields, numbered after the table's real fields, so that windows and grids bind
// to them like fields. Real fields keep the buffered access of the record buffer and win on a
// name that is both.
//
// A table class names its virtual fields by overriding virtualFields(); each is a property in
// its method table: a method of that name that reads with no argument and, when the field is
// writable, assigns with one. The list is taken at the first field access after the open and
// stays fixed until close().
//
// The table fields NAME and STATUS, which collide with members of the server, are found by
// their symbols in the table itself, and name() answers the value of a field NAME when the
// table has one.

#include <vector>

#include "data/DictDbServer.h"

namespace kb::data {

class VirtFieldDbServer : public DictDbServer {
    KB_OBJECT(VirtFieldDbServer)
  public:
    struct VirtualField {
        core::Symbol name;
        bool writable = false;
    };

    explicit VirtFieldDbServer(const core::Value& file, bool share = true, bool readOnly = false,
                               std::string driver = "DBFCDX");
    explicit VirtFieldDbServer(core::Args args);

    // The table class's virtual fields in order; none here.
    virtual std::vector<VirtualField> virtualFields() const { return {}; }

    int realFieldCount() const { return realCount_; }
    const std::vector<VirtualField>& virtualFieldList() const;

    int fieldPos(const core::Value& field) const override;
    core::Value fieldGet(const core::Value& field) override;
    core::Value fieldPut(const core::Value& field, const core::Value& value) override;
    // A virtual field's specification is made from its current value.
    dbserver::FieldSpecPtr fieldSpec(const core::Value& field) const override;
    dbserver::HyperLabelPtr fieldHyperLabel(int pos);
    // The stored value of a field NAME, else the server's name.
    core::Value name();
    void notifyAllFieldsChanged() override;
    void notifyVirtualFieldsChanged();
    bool close() override;

  private:
    const VirtualField* virtualAt(int pos) const;        // by field position
    int virtualIndexOf(const core::Value& field) const;  // 1-based; 0 when none

    int realCount_ = 0;
    mutable std::vector<VirtualField> list_;
    mutable bool listBuilt_ = false;
    bool closed_ = false;
};

}  // namespace kb::data
