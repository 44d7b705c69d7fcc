#pragma once
// What an expression sees of the outside world: the fields of the current record (bare or
// with an alias), DELETED() and RECNO(), and read-only members of objects handed in as block
// parameters. The table driver and the table servers implement it; the compiler itself knows
// no tables.

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Symbol.h"
#include "platform/core/Value.h"

namespace kb::macro {

class EvalContext {
  public:
    static constexpr int kNoField = -1;

    EvalContext();
    virtual ~EvalContext() = default;
    EvalContext(const EvalContext&) = delete;
    EvalContext& operator=(const EvalContext&) = delete;

    // The handle of a field, kNoField when there is none. An empty alias means the current
    // work area (a bare name, or FIELD->NAME). Compiled expressions ask once per context and
    // keep the handle, so a handle must stay valid as long as the context lives (call
    // invalidateHandles() when the fields behind the handles change).
    virtual int fieldHandle(const core::Symbol& alias, const core::Symbol& name) = 0;
    // The field's value in the current record.
    virtual core::Value fieldValue(int handle) = 0;
    // A view of a text field's value in the current record (UTF-8), valid until the record or
    // the context changes; false when the driver has none at hand (fieldValue is used then).
    // Index builds use it to make keys without copying the field first.
    virtual bool fieldText(int handle, std::string_view& text) {
        (void)handle;
        (void)text;
        return false;
    }
    // The field's type letter ("M" for a memo); 0 lets TYPE() take the value's type.
    virtual char fieldType(int handle) {
        (void)handle;
        return 0;
    }
    // Tells a missing alias (kGenNoAlias) from a missing field of an open one (kGenNoVar).
    virtual bool hasAlias(const core::Symbol& alias) {
        (void)alias;
        return false;
    }
    virtual bool deleted() { return false; }
    virtual int64_t recNo() { return 0; }
    // object:NAME, where the object came in as a block parameter (a column's "Server:NETTO").
    // Only reads: an implementation answers fields and accesses, never methods that change
    // anything. nullopt when the object has no such member.
    virtual std::optional<core::Value> member(const core::Value& object, const core::Symbol& name) {
        (void)object;
        (void)name;
        return std::nullopt;
    }

    // Identifies the context for the handle caches of compiled expressions.
    uint64_t contextId() const { return id_; }
    void invalidateHandles();

  private:
    uint64_t id_;
};

using ValueMap = std::unordered_map<core::Symbol, core::Value>;

// A context over a plain map of names to values (tests, criteria over arrays). The map is
// copied; set() changes a value between evaluations.
class MapContext : public EvalContext {
  public:
    MapContext() = default;
    explicit MapContext(const ValueMap& values);
    void set(const core::Symbol& name, core::Value value);

    int fieldHandle(const core::Symbol& alias, const core::Symbol& name) override;
    core::Value fieldValue(int handle) override;
    bool fieldText(int handle, std::string_view& text) override;

  private:
    std::vector<core::Symbol> names_;
    std::vector<core::Value> values_;
    std::unordered_map<core::Symbol, int> index_;
};

}  // namespace kb::macro
