#pragma once
// Objects found by name: every class that is looked up or called by name at run time derives
// from Object. A class declares its method table once; respondsTo() and send() search it and
// then the tables of the base classes. Classes created by name register a factory in the class
// registry.
//
//   class ArbAbEdit : public StdEditWindow {
//       KB_OBJECT(ArbAbEdit)
//   public:
//       void okButton();
//       bool skip(int64_t n = 1);
//       int64_t find(const std::string& text, bool soft = false);
//       bool deleteRecord();
//       void showPage(int page);
//       void showPage(const std::string& pageName);
//   };
//   // in the .cpp, one line a method:
//   KB_DEFINE_CLASS(ArbAbEdit, StdEditWindow,
//                   KB_METHOD(ArbAbEdit, okButton),
//                   KB_METHOD(ArbAbEdit, skip, 1),                  // NIL or missing: 1
//                   KB_METHOD(ArbAbEdit, find),
//                   KB_METHOD_AS(ArbAbEdit, "DELETE", deleteRecord),
//                   KB_METHOD_FN(ArbAbEdit, "SHOWPAGE",
//                                memberOf<void(const std::string&)>(&ArbAbEdit::showPage)))
//   // in the library's registration function:
//   registerClass<ArbAbEdit>();           // create by name "ARBABEDIT"
//
// KB_METHOD(C, member, defaults...)              symbol: the member's name upper-cased
// KB_METHOD_AS(C, "SYMBOL", member, defaults...) another symbol
// KB_METHOD_FN(C, "SYMBOL", callable, defaults...)
//     any callable: a member picked from an overload set with memberOf<Signature>(&C::member),
//     or a lambda taking (C&, parameters...) for a method whose call by name differs from the
//     member (arguments in another order, a property that assigns only a value of its type).
// The values after the member are the defaults of the last parameters, in order:
// KB_METHOD(C, m, 1) gives the last parameter 1, KB_METHOD(C, m, false, 1) the last two. A data
// member may be bound too; calling it answers its value. Arguments past the last parameter are
// ignored.
//
// Arguments are converted to the parameter types:
//   parameter                 accepts                                   NIL or missing
//   Value, const Value&       anything                                  NIL
//   bool                      a logical                                 .F.
//   int, int64_t, uint32_t, size_t, enums, ...
//                             a number inside the type's range, truncated toward zero as
//                             a cast (2.9 -> 2, -2.9 -> -2)             0
//   double                    a number                                  0
//   std::string (also const&), std::string_view
//                             a text                                    ""
//   Symbol                    a symbol or a text                        the empty symbol
//   Date                      a date                                    the empty date
//   BlockPtr, ArrayPtr        a code block, an array                    null
//   ObjectPtr, std::shared_ptr<T> of an Object subclass
//                             an object of that class (dynamic cast)    null
//   Args (last only)          the raw arguments from its position on, for methods that really
//                             are variadic or polymorphic
// A NIL or missing argument takes the binding's default for its position when there is one,
// else the empty value of the last column. An argument of another type, a number outside an
// integer parameter's range or not finite, or an object of another class is the run-time
// argument error: an Error with GENCODE kGenArg, SUBSYSTEM "BASE", FUNCSYM the method,
// OPERATION "CLASS:METHOD", ARG, ARGNUM, ARGTYPE and ARGTYPEREQ, CANDEFAULT, handed to
// raiseError(). Whatever the handler answers, the member is not called and the method answers
// NIL; a BREAK of the handler unwinds to the protected block as from any other error.
//
// The result is converted to a Value:
//   void                          NIL
//   bool, integers, enums, double a logical, a number (integers with 0 decimals)
//   char                          a text of that one character
//   std::string, std::string_view, const char*, Symbol, Date, Value    as it is
//   std::shared_ptr<...>          the object, array or block; a null pointer answers NIL
//   std::vector<...>              an array of the elements, each converted by these rules
//   an Object& (*this)            that object; NIL when no shared pointer owns it
//
// The templates are instantiated only by the .cpp files that define method tables; their
// conversions that take code (the argument error, the integer range) live in Object.cpp.

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/Symbol.h"
#include "platform/core/Value.h"

namespace kb::core {

class Object;
using Method = std::function<Value(Object&, Args)>;

struct ClassInfo {
    Symbol name;
    const ClassInfo* parent = nullptr;
    std::unordered_map<Symbol, Method> methods;

    const Method* find(const Symbol& method) const;
    bool derivesFrom(const Symbol& className) const;
};

class Object : public std::enable_shared_from_this<Object> {
  public:
    // Every object is on the list of live objects from its construction to its destruction
    // (the system information counts them); a copy is an object of its own.
    Object();
    Object(const Object& other);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    static const ClassInfo& staticClassInfo();
    virtual const ClassInfo& classInfo() const { return staticClassInfo(); }

    const Symbol& className() const { return classInfo().name; }
    // True when this class or one of its bases has the method.
    bool respondsTo(const Symbol& method) const;
    // Calls the method by name. A name the object does not know is the run-time error
    // kGenNoMethod (SUBSYSTEM "BASE", OPERATION "CLASS:METHOD"), after which send answers NIL.
    Value send(const Symbol& method, Args args = {});
    Value send(const Symbol& method, std::initializer_list<Value> args);
    // For a method that is truly optional: calls it when the object has it, else answers NIL
    // without an error.
    Value sendIfDefined(const Symbol& method, Args args = {});
    Value sendIfDefined(const Symbol& method, std::initializer_list<Value> args);
    bool isInstanceOf(const Symbol& className) const { return classInfo().derivesFrom(className); }

    // Live objects answer false; a destroyed one keeps its memory until the last reference
    // goes but reports itself gone (ISDESTROYED).
    bool destroyed() const { return destroyed_; }
    virtual void destroy() { destroyed_ = true; }

    // The objects alive now: their number, and per class name (the class each reports at
    // the call) in the order of the names.
    static size_t liveObjectCount();
    static std::vector<std::pair<Symbol, size_t>> liveObjectsByClass();

  private:
    friend struct LiveObjects;
    bool destroyed_ = false;
    Object* prevLive_ = nullptr;
    Object* nextLive_ = nullptr;
};

// sendIfDefined to whatever a value holds: NIL without an error when it holds no object, the
// null object, or an object without the method.
Value sendIfDefined(const Value& receiver, const Symbol& method, Args args = {});
Value sendIfDefined(const Value& receiver, const Symbol& method, std::initializer_list<Value> args);

namespace detail {

// Out of line, so that the templates below stay small: the argument error of a method called
// by name, and a number read as an integer of `digits` value bits (false when out of range).
void raiseArgumentError(const Object& self, const Symbol& method, size_t index, const Value& arg,
                        int typeReq);
bool integerArg(const Value& v, bool isSigned, int digits, double& out);

// Converts a non-NIL argument: 0 when it fits T, else the type code that T requires. A
// parameter type without a conversion here does not compile.
template <class T>
int readAs(const Value& v, T& out) {
    if constexpr (std::is_same_v<T, Value>) {
        out = v;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.isLogical()) return kTypeLogic;
        out = v.asLogical();
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        using I = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                              std::type_identity<T>>::type;
        double n = 0;
        if (!integerArg(v, std::is_signed_v<I>, std::numeric_limits<I>::digits, n))
            return kTypeLong;
        out = static_cast<T>(static_cast<I>(n));
    } else if constexpr (std::is_same_v<T, double>) {
        if (!v.isNumber()) return kTypeFloat;
        out = v.asNumber();
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        if (!v.isString()) return kTypeString;
        out = v.asString();  // a view looks at the caller's argument, which outlives the call
    } else if constexpr (std::is_same_v<T, Symbol>) {
        if (v.isString())
            out = Symbol(v.asString());
        else if (v.isSymbol())
            out = v.asSymbol();
        else
            return kTypeSymbol;
    } else if constexpr (std::is_same_v<T, Date>) {
        if (!v.isDate()) return kTypeDate;
        out = v.asDate();
    } else if constexpr (std::is_same_v<T, BlockPtr>) {
        if (!v.isBlock()) return kTypeCodeblock;
        out = v.asBlock();
    } else if constexpr (std::is_same_v<T, ArrayPtr>) {
        if (!v.isArray()) return kTypeArray;
        out = v.asArray();
    } else {
        using O = typename T::element_type;
        static_assert(std::is_base_of_v<Object, O>, "no conversion from a Value to this type");
        if (!v.isObject()) return kTypeObject;
        out = std::dynamic_pointer_cast<O>(v.asObject());
        if (!out && v.asObject()) return kTypeObject;  // an object of another class
    }
    return 0;
}

template <class T>
Value toValue(T&& r) {
    using R = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<R, bool>)
        return Value(r);
    else if constexpr (std::is_same_v<R, char>)
        return Value(std::string(1, r));
    else if constexpr (std::is_integral_v<R> || std::is_enum_v<R>)
        return Value(Number{static_cast<double>(r), -1, 0});
    else if constexpr (requires {
                           r.get();
                           r.use_count();
                       })
        return r ? Value(r) : Value();
    else if constexpr (std::is_base_of_v<Object, R>)
        return toValue(r.weak_from_this().lock());
    else if constexpr (!std::is_convertible_v<R, Value> && requires { r.begin(), r.end(); }) {
        Array items;
        for (const auto& item : r) items.push_back(toValue(item));
        return Value::array(std::move(items));
    } else
        return Value(std::forward<T>(r));
}

// The parameter list of a member function pointer (none for a data member, which is read), or
// of a lambda after its (C&) parameter.
template <class R, class... P>
struct Signature {
    using Params = std::tuple<std::remove_cvref_t<P>...>;
    static constexpr size_t kCount = sizeof...(P);
};
template <class M>
struct MemberSignature;
template <class T, class B>
struct MemberSignature<T B::*> : Signature<T> {};
template <class R, class B, class... P>
struct MemberSignature<R (B::*)(P...)> : Signature<R, P...> {};
template <class R, class B, class... P>
struct MemberSignature<R (B::*)(P...) const> : Signature<R, P...> {};
template <class R, class B, class... P>
struct MemberSignature<R (B::*)(P...) noexcept> : Signature<R, P...> {};
template <class R, class B, class... P>
struct MemberSignature<R (B::*)(P...) const noexcept> : Signature<R, P...> {};
template <class M>
struct LambdaSignature;
template <class R, class L, class Self, class... P>
struct LambdaSignature<R (L::*)(Self, P...) const> : Signature<R, P...> {};
template <class F>
struct SignatureOf : LambdaSignature<decltype(&F::operator())> {};
template <class F>
requires std::is_member_pointer_v<F>
struct SignatureOf<F> : MemberSignature<F> {
};

struct Call {
    const Object& self;
    const Symbol& method;
    Args args;
};

// Reads parameter I of N into out; D holds the defaults of the last parameters.
template <size_t I, size_t N, class T, class D>
bool readArg(const Call& call, const D& defaults, T& out) {
    if constexpr (std::is_same_v<T, Args>) {
        static_assert(I + 1 == N, "Args takes the remaining arguments: only as the last parameter");
        out = call.args.subspan(I < call.args.size() ? I : call.args.size());
        return true;
    } else {
        constexpr size_t kDefaults = std::tuple_size_v<D>;
        static_assert(kDefaults <= N, "more defaults than parameters");
        const Value& v = argAt(call.args, I);
        if (v.isNil()) {
            if constexpr (I + kDefaults >= N) out = T(std::get<I + kDefaults - N>(defaults));
            return true;
        }
        int typeReq = readAs(v, out);
        if (typeReq == 0) return true;
        raiseArgumentError(call.self, call.method, I, v, typeReq);
        return false;
    }
}

// Reads every argument (stopping at the first wrong one), then calls the member.
template <class C, class F, class D, size_t... I>
Value callBound(C& obj, const F& f, const Call& call, const D& defaults,
                std::index_sequence<I...>) {
    typename SignatureOf<F>::Params values;
    if (!(readArg<I, sizeof...(I)>(call, defaults, std::get<I>(values)) && ...)) return Value();
    auto invoke = [&]() -> decltype(auto) {
        return std::invoke(f, obj, std::move(std::get<I>(values))...);
    };
    if constexpr (std::is_void_v<decltype(invoke())>) {
        invoke();
        return Value();
    } else {
        return toValue(invoke());
    }
}

template <class C, class F, class... D>
std::pair<Symbol, Method> bindMethod(const char* name, F f, D... defaults) {
    Symbol sym(name);
    auto call = [f, sym, defaults = std::make_tuple(defaults...)](Object& self, Args args) {
        return callBound(static_cast<C&>(self), f, Call{self, sym, args}, defaults,
                         std::make_index_sequence<SignatureOf<F>::kCount>{});
    };
    return {sym, call};
}

ClassInfo makeClassInfo(const char* name, const ClassInfo* parent,
                        std::initializer_list<std::pair<Symbol, Method>> methods);

}  // namespace detail

// Picks one member of an overload set for KB_METHOD_FN:
// memberOf<int64_t(const std::string&)>(&DbServer::appendFrom).
template <class Sig, class B>
constexpr auto memberOf(Sig B::*member) {
    return member;
}

// The class registry: create by name (case-insensitive) with arguments.
using Factory = std::function<ObjectPtr(Args)>;
// The program's own factories are plain functions, so that registering the same one again is
// recognised as the same class.
using FactoryFunction = ObjectPtr (*)(Args);

class ClassRegistry {
  public:
    static ClassRegistry& instance();
    // Registers a class of the program. The same factory registered again under its name
    // changes nothing (every start runs the registrations); another factory under a name that
    // is taken is refused: the first stays, the name goes on conflicts() and the answer is
    // false.
    bool add(const Symbol& name, FactoryFunction factory);
    // Puts a stand-in in place of whatever is registered under the name (a test's double); a
    // later add() of the program's class replaces the stand-in again.
    void replace(const Symbol& name, Factory factory);
    bool has(const Symbol& name) const;
    // A null pointer when no class of that name is registered.
    ObjectPtr create(const Symbol& name, Args args = {}) const;
    // The names that two different classes were registered under, in the order found.
    const std::vector<Symbol>& conflicts() const { return conflicts_; }

  private:
    struct Entry {
        Factory factory;
        FactoryFunction function = nullptr;  // null for a stand-in
    };
    std::unordered_map<Symbol, Entry> factories_;
    std::vector<Symbol> conflicts_;
};

// The method tables of every class the program defines (each KB_DEFINE_CLASS lists its own).
std::vector<const ClassInfo*> definedClasses();

// The names sent that their receivers did not know, as "CLASS:METHOD", since the last call;
// the test programs fail on any.
std::vector<std::string> takeUnknownMethodsSent();

namespace detail {
using ClassInfoFunction = const ClassInfo& (*)();
bool listClass(ClassInfoFunction info);
}  // namespace detail

// Makes a C from (Args), or without them when C takes none.
template <class C>
ObjectPtr objectFromArgs(Args args) {
    if constexpr (std::is_constructible_v<C, Args>)
        return std::make_shared<C>(args);
    else
        return std::make_shared<C>();
}

// Registers C under its class name. C must be constructible from (Args) or default-constructible.
template <class C>
void registerClass() {
    ClassRegistry::instance().add(C::staticClassInfo().name, &objectFromArgs<C>);
}

// Puts C, a test's double, in place of the class registered under its name.
template <class C>
void replaceClass() {
    ClassRegistry::instance().replace(C::staticClassInfo().name, &objectFromArgs<C>);
}

}  // namespace kb::core

#define KB_OBJECT(Cls)                                        \
  public:                                                     \
    static const ::kb::core::ClassInfo& staticClassInfo();    \
    const ::kb::core::ClassInfo& classInfo() const override { \
        return staticClassInfo();                             \
    }                                                         \
                                                              \
  private:

// One entry of a method table; trailing arguments are the defaults of the last parameters.
#define KB_METHOD(Cls, name, ...) \
    ::kb::core::detail::bindMethod<Cls>(#name, &Cls::name __VA_OPT__(, ) __VA_ARGS__)
#define KB_METHOD_AS(Cls, symbolName, member, ...) \
    ::kb::core::detail::bindMethod<Cls>(symbolName, &Cls::member __VA_OPT__(, ) __VA_ARGS__)
#define KB_METHOD_FN(Cls, symbolName, callable, ...) \
    ::kb::core::detail::bindMethod<Cls>(symbolName, callable __VA_OPT__(, ) __VA_ARGS__)

// Defines the class's info under its C++ name upper-cased.
#define KB_DEFINE_CLASS(Cls, Parent, ...) KB_DEFINE_CLASS_NAMED(Cls, #Cls, Parent, __VA_ARGS__)
// Defines the class's info under another name ("_POSEDIT" for PosEditForm).
#define KB_DEFINE_CLASS_NAMED(Cls, nameText, Parent, ...)                            \
    const ::kb::core::ClassInfo& Cls::staticClassInfo() {                            \
        static const ::kb::core::ClassInfo info = ::kb::core::detail::makeClassInfo( \
            nameText, &Parent::staticClassInfo(), {__VA_ARGS__});                    \
        return info;                                                                 \
    }                                                                                \
    [[maybe_unused]] static const bool KB_CLASS_LISTED_NAME(__COUNTER__) =           \
        ::kb::core::detail::listClass(&Cls::staticClassInfo);
#define KB_CLASS_LISTED_NAME(n) KB_CLASS_LISTED_NAME_(n)
#define KB_CLASS_LISTED_NAME_(n) kbClassListed##n
