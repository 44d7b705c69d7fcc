/*
 * Keeps the shared named values in one list and runs each operation on it through funGlobal(),
 * with the mode choosing what happens to the entry found. Removing and clearing take entries out
 * of the list before destroying owned objects, because a destroy() may call back into the
 * registry. The first call of any kind also arranges for the clearing at process exit.
 */
#include "platform/core/Globals.h"

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Object.h"

namespace kb::core {

namespace {

struct GlobalEntry {
    Symbol key;
    Value value;
};

struct GlobalStore {
    // Absent until the first value is stored, and again after clearing.
    std::optional<std::vector<GlobalEntry>> entries;
    bool exitRegistered = false;
};

// The one accessor. Never destroyed, so that the exit routine can still reach it after static
// destructors have begun.
GlobalStore& store() {
    static GlobalStore* s = new GlobalStore;
    return *s;
}

void axitAtExit() {
    axitGlobal();
}

bool isOwned(const Value& v) {
    const ObjectPtr& o = v.asObject();
    return o && isInstanceInList(o, {Symbol("HELPDISPLAY"), Symbol("DRAWOBJECT"), Symbol("BRUSH")});
}

// The slot is emptied first, while the local pointer keeps the object alive until destroy() has
// returned.
void releaseValue(Value& v) {
    if (isOwned(v)) {
        ObjectPtr o = v.asObject();
        v = Value();
        o->destroy();
    } else {
        v = Value();
    }
}

}  // namespace

Value funGlobal(const Symbol& key, const Value& value, GlobalMode mode) {
    GlobalStore& s = store();
    if (!s.exitRegistered) {
        s.exitRegistered = true;
        std::atexit(axitAtExit);
    }

    if (mode == GlobalMode::Axit) {
        if (!s.entries) return Value();
        // Taken out first: a destroy() that reads or stores a global sees a consistent registry.
        std::vector<GlobalEntry> old = std::move(*s.entries);
        // A value stored by a destroy() in the loop below starts a new list and leaves this pass
        // undisturbed.
        s.entries.reset();
        for (GlobalEntry& e : old) releaseValue(e.value);
        return Value();
    }

    if (!s.entries) s.entries.emplace();
    std::vector<GlobalEntry>& list = *s.entries;
    size_t i = 0;
    while (i < list.size() && !(list[i].key == key)) ++i;
    const bool found = i < list.size();

    if (!found) {
        if (mode == GlobalMode::Set || mode == GlobalMode::Add) {
            list.push_back({key, value});
            return value;
        }
        return Value();
    }

    // Kept before any change, as the answer for Set, Add and Get.
    Value old = list[i].value;
    switch (mode) {
        case GlobalMode::Kill: {
            Value removed = std::move(list[i].value);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            // releaseValue() empties its argument, so it works on a copy and the removed value can
            // still be returned. The list is not touched after it, since a destroy() may have
            // changed or dropped it.
            Value toRelease = removed;
            releaseValue(toRelease);
            return removed;
        }
        case GlobalMode::Set:
            list[i].value = value;
            return old;
        // Add and Get on a present key: nothing is stored.
        default:
            return old;
    }
}

// On an absent key, storing 5 answers 5; storing 7 next answers 5 and leaves 7 in place.
Value setGlobal(const Symbol& key, const Value& value) {
    return funGlobal(key, value, GlobalMode::Set);
}

// An entry that holds NIL reads the same as an absent one.
Value getGlobal(const Symbol& key) {
    return funGlobal(key, Value(), GlobalMode::Get);
}

// Key and value are ignored in this mode. A second call, such as the one at exit after an orderly
// shutdown, finds no list and returns.
void axitGlobal() {
    funGlobal(Symbol(), Value(), GlobalMode::Axit);
}

bool isInstanceInList(const ObjectPtr& object, std::span<const Symbol> classNames) {
    if (!object) return false;
    const Symbol& name = object->className();
    for (const Symbol& c : classNames)
        if (c == name) return true;
    return false;
}

// The span only views the list, which lives until the call ends, and its type selects the overload
// above.
bool isInstanceInList(const ObjectPtr& object, std::initializer_list<Symbol> classNames) {
    return isInstanceInList(object, std::span<const Symbol>(classNames.begin(), classNames.size()));
}

}  // namespace kb::core
