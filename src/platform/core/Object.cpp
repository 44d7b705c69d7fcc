/*
 * Calls methods by name and keeps the process-wide lists that go with it. send() looks a symbol up
 * in the receiver's ClassInfo, walks the parents until a table has it, and runs the bound
 * function; the argument checks of those functions end in the detail helpers here. Constructors
 * and the destructor keep every Object on a mutex-guarded linked list, and names sent in vain are
 * logged under a mutex of their own. Class tables are listed during static initialization and
 * built on first use, while the registry maps names to factories.
 */
#include "platform/core/Object.h"

#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "platform/core/Error.h"
#include "platform/core/StringTable.h"

namespace kb::core {

// The class itself is searched before its parents, so a derived entry hides a base entry of the
// same name. The pointer leads into the table and is valid only while that entry stays there.
const Method* ClassInfo::find(const Symbol& method) const {
    for (const ClassInfo* c = this; c; c = c->parent) {
        auto it = c->methods.find(method);
        if (it != c->methods.end()) return &it->second;
    }
    return nullptr;
}

// A class counts as derived from itself.
bool ClassInfo::derivesFrom(const Symbol& className) const {
    for (const ClassInfo* c = this; c; c = c->parent)
        if (c->name == className) return true;
    return false;
}

// The live objects as a list through the objects themselves, so that no object costs an
// allocation; never destroyed, as objects may go after the statics at the end of the program.
struct LiveObjects {
    std::mutex mutex;
    Object* first = nullptr;
    size_t count = 0;

    static LiveObjects& instance() {
        static LiveObjects* list = new LiveObjects;
        return *list;
    }
    // Inserts at the front. The new object's prevLive_ is still null from its initializer, which
    // marks it as the head.
    void add(Object* o) {
        std::lock_guard lock(mutex);
        o->nextLive_ = first;
        if (first) first->prevLive_ = o;
        first = o;
        ++count;
    }
    void remove(Object* o) {
        std::lock_guard lock(mutex);
        // No predecessor means that the object is the head, so first has to move on.
        if (o->prevLive_)
            o->prevLive_->nextLive_ = o->nextLive_;
        else
            first = o->nextLive_;
        if (o->nextLive_) o->nextLive_->prevLive_ = o->prevLive_;
        --count;
    }
};

Object::Object() {
    LiveObjects::instance().add(this);
}

// The copy takes over nothing: copied links would corrupt the live list, and a copied destroyed_
// would make a new object report itself gone. It also has no owning shared pointer yet.
Object::Object(const Object&) : std::enable_shared_from_this<Object>() {
    LiveObjects::instance().add(this);
}

Object::~Object() {
    LiveObjects::instance().remove(this);
}

size_t Object::liveObjectCount() {
    LiveObjects& list = LiveObjects::instance();
    std::lock_guard lock(list.mutex);
    return list.count;
}

std::vector<std::pair<Symbol, size_t>> Object::liveObjectsByClass() {
    std::map<std::string, std::pair<Symbol, size_t>> byName;
    LiveObjects& list = LiveObjects::instance();
    // Held over the whole walk so that no object leaves the list meanwhile. The mutex is not
    // recursive, so a classInfo() override must not create or end an Object.
    std::lock_guard lock(list.mutex);
    for (Object* o = list.first; o; o = o->nextLive_) {
        const Symbol& name = o->className();
        // Keyed by the name's text, which puts the result in name order.
        auto& entry = byName[name.name()];
        entry.first = name;
        ++entry.second;
    }
    std::vector<std::pair<Symbol, size_t>> result;
    for (auto& [name, entry] : byName) result.push_back(entry);
    return result;
}

const ClassInfo& Object::staticClassInfo() {
    // The null parent ends every walk up the classes.
    static const ClassInfo info{Symbol("OBJECT"), nullptr, {}};
    return info;
}

bool Object::respondsTo(const Symbol& method) const {
    return classInfo().find(method) != nullptr;
}

namespace {

// Allocated once and not freed, so that a send during the end of the program still finds it.
struct UnknownMethods {
    std::mutex mutex;
    std::vector<std::string> sent;

    static UnknownMethods& instance() {
        static UnknownMethods* list = new UnknownMethods;
        return *list;
    }
};

void raiseNoMethod(const Object& self, const Symbol& method) {
    Error e;
    e.genCode = kGenNoMethod;
    e.subSystem = "BASE";
    e.funcSym = method;
    e.operation = self.className().name() + ":" + method.name();
    {
        // The lock ends with this block, before raiseError: an error handler may itself send an
        // unknown name, which would lock the same mutex again.
        UnknownMethods& list = UnknownMethods::instance();
        std::lock_guard lock(list.mutex);
        list.sent.push_back(e.operation);
    }
    setDescription(e, genCodeText(kGenNoMethod),
                   "the class " + self.className().name() + " has no method " + method.name());
    e.canDefault = true;
    raiseError(e);
}

// For an object that no shared pointer owns, keep is null and the call runs without that
// protection.
Value callMethod(Object& self, const Method& m, Args args) {
    // A method may end the object (a window that closes and leaves its owner's list): it lives
    // until the method returns.
    const std::shared_ptr<Object> keep = self.weak_from_this().lock();
    return m(self, args);
}

}  // namespace

std::vector<std::string> takeUnknownMethodsSent() {
    UnknownMethods& list = UnknownMethods::instance();
    std::lock_guard lock(list.mutex);
    // Hands the names over and leaves the list empty, so each one is reported once.
    return std::exchange(list.sent, {});
}

Value Object::send(const Symbol& method, Args args) {
    const Method* m = classInfo().find(method);
    if (!m) {
        raiseNoMethod(*this, method);
        // Reached when the error handler returns instead of unwinding.
        return Value();
    }
    return callMethod(*this, *m, args);
}

Value Object::send(const Symbol& method, std::initializer_list<Value> args) {
    // Args only looks at the list's elements, which live until the call is over; a method that
    // needs them longer must copy them.
    return send(method, Args(args.begin(), args.size()));
}

Value Object::sendIfDefined(const Symbol& method, Args args) {
    const Method* m = classInfo().find(method);
    return m ? callMethod(*this, *m, args) : Value();
}

Value Object::sendIfDefined(const Symbol& method, std::initializer_list<Value> args) {
    return sendIfDefined(method, Args(args.begin(), args.size()));
}

Value sendIfDefined(const Value& receiver, const Symbol& method, Args args) {
    // A value may be of object type and still hold a null pointer, so both are tested.
    if (!receiver.isObject() || !receiver.asObject()) return Value();
    return receiver.asObject()->sendIfDefined(method, args);
}

Value sendIfDefined(const Value& receiver, const Symbol& method,
                    std::initializer_list<Value> args) {
    return sendIfDefined(receiver, method, Args(args.begin(), args.size()));
}

namespace detail {

// index counts from 0 while the message and argNum count from 1: index 1 is reported as argument
// 2. It can return, and the caller must then skip the method.
void raiseArgumentError(const Object& self, const Symbol& method, size_t index, const Value& arg,
                        int typeReq) {
    Error e;
    e.genCode = kGenArg;
    e.subSystem = "BASE";
    e.funcSym = method;
    e.operation = self.className().name() + ":" + method.name();
    setDescription(e, resString(1743, "Ein Argument hat nicht den verlangten Typ."),
                   "argument " + std::to_string(index + 1) + " of " + e.operation + " must be " +
                       typeCodeName(typeReq) + ", not type " + arg.typeLetter());
    e.arg = arg.toText();
    e.argType = arg.typeCode();
    e.argNum = static_cast<int>(index) + 1;
    e.argTypeReq = typeReq;
    e.canDefault = true;
    raiseError(e);
}

bool integerArg(const Value& v, bool isSigned, int digits, double& out) {
    if (!v.isNumber()) return false;
    // Truncated as a C cast would, but only inside [-2^digits or 0, 2^digits).
    double n = std::trunc(v.asNumber());
    // For a signed type of 31 digits the limit is 2147483648, so -2147483648 to 2147483647 pass.
    // The upper bound is exclusive because the largest 64-bit integers have no exact double, while
    // the power of two has. For an unsigned type -0.5 passes, as it is truncated to zero first.
    // out is left alone on failure.
    double limit = std::ldexp(1.0, digits);
    if (!(n >= (isSigned ? -limit : 0.0) && n < limit)) return false;  // also NaN
    out = n;
    return true;
}

ClassInfo makeClassInfo(const char* name, const ClassInfo* parent,
                        std::initializer_list<std::pair<Symbol, Method>> methods) {
    ClassInfo info;
    info.name = Symbol(name);
    info.parent = parent;
    // emplace keeps the first entry when a symbol is listed twice.
    for (const auto& [sym, m] : methods) info.methods.emplace(sym, m);
    return info;
}
}  // namespace detail

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

bool ClassRegistry::add(const Symbol& name, FactoryFunction factory) {
    auto [it, added] = factories_.try_emplace(name, Entry{factory, factory});
    if (added || it->second.function == factory) return true;
    if (!it->second.function) {  // a stand-in gives way to the program's class
        it->second = Entry{factory, factory};
        return true;
    }
    // Noted at each refusal, so a name can appear more than once.
    conflicts_.push_back(name);
    return false;
}

void ClassRegistry::replace(const Symbol& name, Factory factory) {
    factories_[name] = Entry{std::move(factory), nullptr};
}

bool ClassRegistry::has(const Symbol& name) const {
    return factories_.count(name) != 0;
}

ObjectPtr ClassRegistry::create(const Symbol& name, Args args) const {
    auto it = factories_.find(name);
    // An unknown name raises no error here; the caller has to check for null.
    if (it == factories_.end()) return nullptr;
    return it->second.factory(args);
}

namespace {
std::vector<detail::ClassInfoFunction>& classList() {
    // Local to the function so that it exists when static initializers of other source files call
    // listClass, whatever order they run in.
    static std::vector<detail::ClassInfoFunction> list;
    return list;
}
}  // namespace

// Stores only the function, so no table is built during static initialization. The constant answer
// lets KB_DEFINE_CLASS make the call by initializing a static bool.
bool detail::listClass(ClassInfoFunction info) {
    classList().push_back(info);
    return true;
}

std::vector<const ClassInfo*> definedClasses() {
    std::vector<const ClassInfo*> result;
    // Calling f builds the class's table if nothing has used it before.
    for (detail::ClassInfoFunction f : classList()) result.push_back(&f());
    return result;
}

}  // namespace kb::core
