#pragma once
// Table structures as DbfTable::create takes them (one row of name, type, length and decimals a
// field) and index tags as DbfTable::createOrder takes them.

#include <initializer_list>

#include "platform/core/Value.h"
#include "platform/rdd/DbfTable.h"

namespace kb::test {

inline core::Value row(const char* name, const char* type, int len, int dec = 0) {
    return core::Value::array(
        {core::Value(name), core::Value(type), core::Value(len), core::Value(dec)});
}

inline core::Value structureOf(std::initializer_list<core::Value> rows) {
    return core::Value::array(core::Array(rows));
}

// An index tag: name, key and FOR expression, descending, unique.
inline rdd::OrderSpec spec(const char* tag, const char* key, const char* cond = "",
                           bool desc = false, bool unique = false) {
    rdd::OrderSpec s;
    s.tag = tag;
    s.keyExpr = key;
    s.forExpr = cond;
    s.descending = desc;
    s.unique = unique;
    return s;
}

}  // namespace kb::test
