#pragma once
// The process-wide registry of named values that parts of the program share without knowing
// each other: folders, the INI objects, a few drawing objects of the main window.
//
// One ordered list of {key, value} entries, searched linearly (it holds about fifteen). Objects
// whose own class is exactly HELPDISPLAY, DRAWOBJECT or BRUSH (not a derived class) belong to
// the registry: they are destroyed when their entry is removed or the registry is cleared.
// Every other value is only referenced, and replacing a value never destroys the old one.
// The first call registers axitGlobal() with std::atexit, so the registry is also cleared when
// the process ends without an orderly shutdown.
//
// None of the operations fails: an absent key reads as NIL, removing an absent key and clearing
// an empty registry do nothing.

#include <initializer_list>
#include <span>

#include "platform/core/Symbol.h"
#include "platform/core/Value.h"

namespace kb::core {

enum class GlobalMode {
    Set,   // replace the value of an existing entry, else append one
    Add,   // append only when the key is missing
    Kill,  // remove the entry (destroying an owned object)
    Axit,  // clear the whole registry
    Get,   // read
};

// The worker behind the operations below.
// Set: the old value when the key was present, else the value stored. Add: the present value,
// else the value stored. Kill: the removed value (NIL when absent). Get: the value or NIL.
// Axit: NIL.
Value funGlobal(const Symbol& key, const Value& value, GlobalMode mode);

// Stores the value under the key; answers the old value when the key was present, else the
// value stored.
Value setGlobal(const Symbol& key, const Value& value);
// The value stored under the key, NIL when absent.
Value getGlobal(const Symbol& key);
// Clears the registry: owned objects are destroyed, the list is dropped.
void axitGlobal();

// True when the object's own class name (not a base class's) is one of the names.
bool isInstanceInList(const ObjectPtr& object, std::span<const Symbol> classNames);
bool isInstanceInList(const ObjectPtr& object, std::initializer_list<Symbol> classNames);

}  // namespace kb::core
