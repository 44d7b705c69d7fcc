#pragma once
// The check of literal names sent against the class of their receiver, over source texts: the
// program's own in the names test, small planted ones in the check's test.
//
// For each send("NAME") it finds the C++ class of the receiver where the code declares it:
// `this` or an unqualified send in a member function; a local or parameter of the function; a
// data member of the function's class or of one of its bases; the result of an accessor
// (`owner()`, `server()`), declared in the class or its bases; and chains of these
// (`dialog->owner()->send`). A pointer, reference, shared_ptr, weak_ptr or alias of a class
// counts; ObjectPtr, Value and anything else unknown is left out. That C++ class names its
// method table through KB_DEFINE_CLASS (or the nearest of its bases that has one), and the
// name sent must be in the tables of that class or of one below it. A name asked with
// respondsTo() or has() in the same function is optional and left out. sendIfDefined() is
// checked as send() is: a name that neither the class nor one below it defines is never found.
//
// A name is a literal, a Symbol of one, or a variable or constant of the same text that one of
// those initialises. Every name sent, to whatever receiver (an ObjectPtr, a Value, and the
// receiver of the free sendIfDefined(receiver, name)), must be defined by at least one class:
// checkNamesDefined.

#include <set>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace kb::app::test {

struct SourceText {
    std::string path;
    std::string text;
};

struct SendCheck {
    size_t checked = 0;               // the sends whose receiver's class was found
    std::vector<std::string> faults;  // one line each: where, what, to whom
};

// `offered`: the hooks sent to whoever defines them that no class defines yet, left out.
SendCheck checkNamesSent(const std::vector<SourceText>& sources,
                         const std::vector<const core::ClassInfo*>& classes,
                         const std::set<std::string>& offered = {});

// A name sent in a source text, at its call: with send() or sendIfDefined() (optional), as
// the first argument or as the name of the free sendIfDefined(receiver, name) (untyped).
struct NameSent {
    std::string name;
    size_t at = 0;  // where its call begins in the text
    bool optional = false;
    bool untyped = false;
};
std::vector<NameSent> namesSentIn(const std::string& text);

// One line for each name sent that no class of `classes` defines.
std::vector<std::string> checkNamesDefined(const std::vector<SourceText>& sources,
                                           const std::vector<const core::ClassInfo*>& classes,
                                           const std::set<std::string>& offered = {});

}  // namespace kb::app::test
