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
//   };
//   // in the .cpp, one line a method:
//   KB_DEFINE_CLASS(ArbAbEdit, StdEditWindow,
//                   KB_METHOD(ArbAbEdit, okButton),
//                   KB_METHOD(ArbAbEdit, skip, 1),                 // NIL or missing -> 1
//                   KB_METHOD(ArbAbEdit, find),
//                   KB_METHOD_AS(ArbAbEdit, "DELETE", deleteRecord))
//   // in the library's registration function:
//   registerClass<ArbAbEdit>();           // create by name "ARBABEDIT"
//
// A method's symbol is its C++ name upper-cased ("okButton" -> "OKBUTTON"); KB_METHOD_AS gives
// another name. A data member may stand for a method too: calling it answers its value. Values
// after the member are the defaults of the trailing parameters, in order (KB_METHOD(C, m, 1)
// gives the last parameter 1; KB_METHOD(C, m, false, 1) the last two).
// KB_METHOD_FN(C, "NAME", callable, defaults...) binds any callable: a member picked from an
// overload set with memberOf, memberOf<int64_t(const std::string&)>(&DbServer::appendFrom), or a
// lambda taking (C&, parameters...).
//
// The binding converts each argument to its parameter type and the result to a Value:
//   parameter            accepts                          NIL or missing, without a default
//   Value, const Value&  anything                         NIL
//   bool                 a logical                        false
//   int, int64_t, uint32_t, size_t, enums
//                        a number inside the type's range, truncated toward zero   0
//   double               a number                         0
//   std::string, const std::string&, std::string_view
//                        a text                           ""
//   Symbol               a symbol or a text               the empty symbol
//   Date                 a date                           the empty date
//   BlockPtr, ArrayPtr   a code block, an array           null
//   ObjectPtr, std::shared_ptr<T> of an Object subclass
//                        an object of that class (dynamic cast)                   null
//   Args                 the raw arguments from its position on; only as the last parameter, for
//                        methods that really are variadic or polymorphic
// A NIL or missing argument takes the binding's default for its position when there is one.
// Any other argument of a wrong type, a number outside an integer parameter's range (or not
// finite) raises the argument error (GENCODE 1, ARGNUM, ARGTYPE, ARGTYPEREQ, the method as
// FUNCSYM and CLASS:METHOD as OPERATION) to the installed handler; the member is not called
// and the method answers NIL. A BREAK of the handler unwinds from there as from any error.
//   result               answers
//   void                 NIL
//   bool, numbers, enums a logical, a number (integers with 0 decimals)
//   char                 a text of that one character
//   std::string, std::string_view, const char*, Symbol, Date, Value   the value itself
//   std::shared_ptr<...> the object, array or block; a null pointer answers NIL
//   std::vector<...>     an array of the elements, each converted by these rules
//   an Object&           that object (methods that answer *this); NIL when no shared pointer owns it
//
// Only the .cpp that defines a class's table instantiates these templates; including this
// header costs the declarations only.

#include <algorithm>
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
    virtual ~Object() = default;

    static const ClassInfo& staticClassInfo();
    virtual const ClassInfo& classInfo() const { return staticClassInfo(); }

    const Symbol& className() const { return classInfo().name; }
    // True when this class or one of its bases has the method.
    bool respondsTo(const Symbol& method) const;
    // Calls the method by name; NIL when the object has no such method (callers test
    // respondsTo first where the method is optional).
    Value send(const Symbol& method, Args args = {});
    Value send(const Symbol& method, std::initializer_list<Value> args);
    bool isInstanceOf(const Symbol& className) const { return classInfo().derivesFrom(className); }

    // Live objects answer false; a destroyed one keeps its memory until the last reference
    // goes but reports itself gone (ISDESTROYED).
    bool destroyed() const { return destroyed_; }
    virtual void destroy() { destroyed_ = true; }

private:
    bool destroyed_ = false;
};

namespace detail {

// Out of line, so that the templates below stay small: the argument error of a method called
// by name, and a number read as an integer of `digits` value bits (false when out of range).
void raiseArgumentError(const Object& self, const Symbol& method, size_t index, const Value& arg,
                        int typeReq);
bool integerArg(const Value& v, bool isSigned, int digits, double& out);

// Arg<T>::read converts a non-NIL argument to T; false for a wrong type.
template <class T>
struct Arg;
// The types a Value holds as they are: a type test, an accessor, the ARGTYPEREQ code.
template <class T, bool (Value::*is)() const, auto get, int typeCode>
struct PlainArg {
    static constexpr int kType = typeCode;
    static bool read(const Value& v, T& out) {
        if (!(v.*is)()) return false;
        out = (v.*get)();
        return true;
    }
};
template <>
struct Arg<bool> : PlainArg<bool, &Value::isLogical, &Value::asLogical, kTypeLogic> {};
template <>
struct Arg<double> : PlainArg<double, &Value::isNumber, &Value::asNumber, kTypeFloat> {};
template <>
struct Arg<std::string> : PlainArg<std::string, &Value::isString, &Value::asString, kTypeString> {};
// Views the caller's argument, which outlives the call.
template <>
struct Arg<std::string_view>
    : PlainArg<std::string_view, &Value::isString, &Value::asString, kTypeString> {};
template <>
struct Arg<Date> : PlainArg<Date, &Value::isDate, &Value::asDate, kTypeDate> {};
template <>
struct Arg<BlockPtr> : PlainArg<BlockPtr, &Value::isBlock, &Value::asBlock, kTypeCodeblock> {};
template <>
struct Arg<ArrayPtr> : PlainArg<ArrayPtr, &Value::isArray, &Value::asArray, kTypeArray> {};
template <>
struct Arg<Value> {
    static constexpr int kType = kTypeUsual;
    static bool read(const Value& v, Value& out) {
        out = v;
        return true;
    }
};
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>
struct Arg<T> {
    using I = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                          std::type_identity<T>>::type;
    static constexpr int kType = kTypeLong;
    static bool read(const Value& v, T& out) {
        double n = 0;
        if (!integerArg(v, std::is_signed_v<I>, std::numeric_limits<I>::digits, n)) return false;
        out = static_cast<T>(static_cast<I>(n));
        return true;
    }
};
template <>
struct Arg<Symbol> {
    static constexpr int kType = kTypeSymbol;
    static bool read(const Value& v, Symbol& out) {
        if (v.isString()) out = Symbol(v.asString());
        else if (v.isSymbol()) out = v.asSymbol();
        else return false;
        return true;
    }
};
template <class T>
    requires std::is_base_of_v<Object, T>
struct Arg<std::shared_ptr<T>> {
    static constexpr int kType = kTypeObject;
    static bool read(const Value& v, std::shared_ptr<T>& out) {
        if (!v.isObject()) return false;
        out = std::dynamic_pointer_cast<T>(v.asObject());
        return out || !v.asObject();
    }
};

template <class T>
Value toValue(T&& r) {
    using R = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<R, bool>) return Value(r);
    else if constexpr (std::is_same_v<R, char>) return Value(std::string(1, r));
    else if constexpr (std::is_integral_v<R> || std::is_enum_v<R>)
        return Value(Number{static_cast<double>(r), -1, 0});
    else if constexpr (requires { r.get(); r.use_count(); }) return r ? Value(r) : Value();
    else if constexpr (std::is_base_of_v<Object, R>) return toValue(r.weak_from_this().lock());
    else if constexpr (requires { typename R::value_type; r.begin(); } && !std::is_convertible_v<R, Value>) {
        Array items;
        for (const auto& item : r) items.push_back(toValue(item));
        return Value::array(std::move(items));
    } else return Value(std::forward<T>(r));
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
struct SignatureOf<F> : MemberSignature<F> {};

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
        out = call.args.subspan(std::min(I, call.args.size()));
        return true;
    } else {
        constexpr size_t kDefaults = std::tuple_size_v<D>;
        static_assert(kDefaults <= N, "more defaults than parameters");
        const Value& v = argAt(call.args, I);
        if (v.isNil()) {
            if constexpr (I + kDefaults >= N) out = T(std::get<I + kDefaults - N>(defaults));
            return true;
        }
        if (Arg<T>::read(v, out)) return true;
        raiseArgumentError(call.self, call.method, I, v, Arg<T>::kType);
        return false;
    }
}

template <class C, class F, class D, size_t... I>
Value callBound(C& obj, const F& f, const Call& call, const D& defaults, std::index_sequence<I...>) {
    using Params = typename SignatureOf<F>::Params;
    Params values;
    if (!(readArg<I, sizeof...(I)>(call, defaults, std::get<I>(values)) && ...)) return Value();
    if constexpr (std::is_void_v<decltype(std::invoke(f, obj, std::move(std::get<I>(values))...))>) {
        std::invoke(f, obj, std::move(std::get<I>(values))...);
        return Value();
    } else {
        return toValue(std::invoke(f, obj, std::move(std::get<I>(values))...));
    }
}

template <class C, class F, class... D>
std::pair<Symbol, Method> bindMethod(const char* name, F f, D... defaults) {
    Symbol sym(name);
    return {sym, [f, sym, defaults = std::make_tuple(defaults...)](Object& self, Args args) -> Value {
                return callBound(static_cast<C&>(self), f, Call{self, sym, args}, defaults,
                                 std::make_index_sequence<SignatureOf<F>::kCount>{});
            }};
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

class ClassRegistry {
public:
    static ClassRegistry& instance();
    void add(const Symbol& name, Factory factory);
    bool has(const Symbol& name) const;
    // A null pointer when no class of that name is registered.
    ObjectPtr create(const Symbol& name, Args args = {}) const;

private:
    std::unordered_map<Symbol, Factory> factories_;
};

// Registers C under its class name. C must be constructible from (Args) or default-constructible.
template <class C>
void registerClass() {
    ClassRegistry::instance().add(C::staticClassInfo().name, [](Args args) -> ObjectPtr {
        if constexpr (std::is_constructible_v<C, Args>) return std::make_shared<C>(args);
        else return std::make_shared<C>();
    });
}

}  // namespace kb::core

#define KB_OBJECT(Cls)                                                              \
public:                                                                             \
    static const ::kb::core::ClassInfo& staticClassInfo();                          \
    const ::kb::core::ClassInfo& classInfo() const override { return staticClassInfo(); } \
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
#define KB_DEFINE_CLASS_NAMED(Cls, nameText, Parent, ...)                               \
    const ::kb::core::ClassInfo& Cls::staticClassInfo() {                              \
        static const ::kb::core::ClassInfo info = ::kb::core::detail::makeClassInfo(    \
            nameText, &Parent::staticClassInfo(), {__VA_ARGS__});                       \
        return info;                                                                    \
    }
