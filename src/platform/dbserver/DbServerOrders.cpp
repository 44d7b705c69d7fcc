// Orders, seeks and scopes of the table server, over the production index of its table.

#include "platform/core/Error.h"
#include "platform/core/StringFunctions.h"
#include "platform/dbserver/DbServer.h"

namespace kb::dbserver {

using core::Value;

namespace {

// A symbol is read through its name and anything else through asString, so both callers test for
// text or symbol first.
std::string trimmedText(const Value& v) {
    return core::allTrim(v.isSymbol() ? std::string_view(v.asSymbol().name())
                                      : std::string_view(v.asString()));
}

// The tag number an ORDERINFO argument names: -1 the controlling order, 0 none.
int orderNumberOf(const rdd::DbfTable& t, const Value& order) {
    // NIL and a blank text both mean the controlling order. A number is cut to an integer and must
    // name an existing tag: with 3 tags, 2.9 gives 2, while 0 and 4 give 0.
    if (order.isNil()) return -1;
    if (order.isNumber()) {
        int n = static_cast<int>(order.asNumber());
        return n >= 1 && n <= t.orderCount() ? n : 0;
    }
    if (order.isString() || order.isSymbol()) {
        std::string name = trimmedText(order);
        return name.empty() ? -1 : t.orderNumber(name);
    }
    return 0;
}

// Makes tag n the controlling order for the life of the scope (items that only the
// controlling order answers); the record pointer does not move.
class OrderSwitch {
  public:
    OrderSwitch(rdd::DbfTable& t, int n) : t_(t), old_(t.order()) {
        // For -1, or for the tag already in control, nothing is switched, and the destructor then
        // leaves the order alone.
        if (n > 0 && n != old_) switched_ = t_.setOrder(n);
    }
    ~OrderSwitch() {
        if (switched_) t_.setOrder(old_);
    }

  private:
    rdd::DbfTable& t_;
    int old_;
    bool switched_ = false;
};

}  // namespace

Value DbServer::orderInfoImpl(int item, const Value& order, const Value& newValue, bool setValue) {
    rdd::DbfTable& t = *table();
    int n = orderNumberOf(t, order);
    if (n == 0) return Value();
    // In natural order only the name and the number can still be asked without naming a tag; item
    // 6 then answers 0.
    if (n == -1 && t.order() == 0 && item != 5 && item != 6) return Value();
    switch (item) {
        case 1:
            return Value(t.orderFor(n));
        case 2:
            return Value(t.orderKey(n));
        case 5:
            return Value(t.orderName(n));
        case 6:
            return Value(n == -1 ? t.order() : n);
        case 22:
            return Value(t.orderDescending(n));
        case 23:
            return Value(t.orderHasFor(n));
        case 24: {
            char type = t.orderKeyType(n);
            return type ? Value(std::string(1, type)) : Value();
        }
        case 25:
            return Value(t.orderKeyLength(n));
        case 43:
            return Value(t.orderUnique(n));
        default:
            break;
    }
    // The items above take the tag number as an argument, but those below read whatever order is
    // in control. The switch must therefore last until the answer has been built.
    OrderSwitch focus(t, n);
    switch (item) {
        case 3:
            return Value(t.orderKeyPosition());
        case 26:
            return Value(t.orderKeyCount());
        case 38:
            return t.orderKeyValue();
        case 39:
        case 40: {
            bool top = item == 39;
            // Read before the scope is set, because the caller gets the old value back.
            Value old = top ? t.scopeTop() : t.scopeBottom();
            // A NIL newValue alone is a plain query; with setValue it is passed on and removes the
            // scope.
            if (setValue || !newValue.isNil()) {
                bool ok = top ? t.setScopeTop(newValue) : t.setScopeBottom(newValue);
                if (ok) notify(kFileChange);
            }
            return old;
        }
        case 41:
        case 42: {
            bool top = item == 41;
            Value old = top ? t.scopeTop() : t.scopeBottom();
            if (top ? t.setScopeTop(Value()) : t.setScopeBottom(Value())) notify(kFileChange);
            return old;
        }
        default:
            return Value();
    }
}

bool DbServer::setOrderImpl(const Value& order) {
    rdd::DbfTable& t = *table();
    if (order.isNumber()) return t.setOrder(static_cast<int>(order.asNumber()));
    // NIL selects the natural order here, whereas orderNumberOf takes it for the controlling one.
    if (order.isNil()) return t.setOrder(0);
    if (order.isString() || order.isSymbol()) return t.setOrder(trimmedText(order));
    return false;
}

bool DbServer::seekImpl(const Value& key, bool soft, bool last) {
    rdd::DbfTable& t = *table();
    bool found = t.seek(key, soft, last);
    // At EOF there is no record to test, so the driver's answer stands.
    if (t.eof() || accept()) return found;
    // The record found is not shown: the next one shown in the seek's direction.
    if (last)
        settleBackward();
    else
        settleForward();
    if (t.eof()) return false;
    // Settling may have left the wanted key. Seeking "AB" with "AB1" filtered out, stopping on
    // "AB2" is a hit, but stopping on "AC1" is a miss.
    if (!core::keyBegins(t.orderKeyValue(), key)) {
        // A hard seek that misses ends on the phantom record, 11 in a table of 10; a soft one
        // stays on the record it reached.
        if (!soft) t.goTo(t.recCount() + 1);
        return false;
    }
    return true;
}

bool DbServer::restrictByOrder(const Value& keyValue) {
    rdd::DbfTable& t = *table();
    // False tells the caller that no order could limit the rows.
    if (t.order() == 0) return false;
    // The same value as top and bottom leaves just the rows of that key.
    return t.setScopeTop(keyValue) && t.setScopeBottom(keyValue);
}

}  // namespace kb::dbserver
