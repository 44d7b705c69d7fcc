#pragma once
// Objects found by name: every class that is looked up or called by name at run time derives
// from Object. A class declares its method table once; respondsTo() and send() search it and
// then the tables of the base classes. Classes created by name register a factory in the class
// registry.
//
//   class ArbAbEdit : public StdEditWindow {
//       KB_OBJECT(ArbAbEdit)
//   public:
//       Value okButton(Args args);
//   };
//   // in the .cpp:
//   KB_DEFINE_CLASS(ArbAbEdit, StdEditWindow, KB_METHOD(ArbAbEdit, okButton))
//   // in the library's registration function:
//   registerClass<ArbAbEdit>();           // create by name "ARBABEDIT"
//
// A method's symbol is its C++ name upper-cased ("okButton" -> "OKBUTTON"); KB_METHOD_AS gives
// another name. Methods may take (Args) or nothing and return Value, a type convertible to
// Value, or void (which answers NIL).

#include <functional>
#include <memory>
#include <string>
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

template <class C, class M>
Method makeMethod(M m) {
    return [m](Object& self, Args args) -> Value {
        C& obj = static_cast<C&>(self);
        if constexpr (std::is_invocable_v<M, C&, Args>) {
            using R = std::invoke_result_t<M, C&, Args>;
            if constexpr (std::is_void_v<R>) {
                std::invoke(m, obj, args);
                return Value();
            } else {
                return Value(std::invoke(m, obj, args));
            }
        } else {
            using R = std::invoke_result_t<M, C&>;
            if constexpr (std::is_void_v<R>) {
                std::invoke(m, obj);
                return Value();
            } else {
                return Value(std::invoke(m, obj));
            }
        }
    };
}

ClassInfo makeClassInfo(const char* name, const ClassInfo* parent,
                        std::initializer_list<std::pair<Symbol, Method>> methods);

}  // namespace detail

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

#define KB_METHOD(Cls, name) \
    std::pair<::kb::core::Symbol, ::kb::core::Method>{#name, ::kb::core::detail::makeMethod<Cls>(&Cls::name)}
#define KB_METHOD_AS(Cls, symbolName, member)                 \
    std::pair<::kb::core::Symbol, ::kb::core::Method>{symbolName, \
                                                      ::kb::core::detail::makeMethod<Cls>(&Cls::member)}

// Defines the class's info under its C++ name upper-cased.
#define KB_DEFINE_CLASS(Cls, Parent, ...) KB_DEFINE_CLASS_NAMED(Cls, #Cls, Parent, __VA_ARGS__)
// Defines the class's info under another name ("_POSEDIT" for PosEditForm).
#define KB_DEFINE_CLASS_NAMED(Cls, nameText, Parent, ...)                               \
    const ::kb::core::ClassInfo& Cls::staticClassInfo() {                              \
        static const ::kb::core::ClassInfo info = ::kb::core::detail::makeClassInfo(    \
            nameText, &Parent::staticClassInfo(), {__VA_ARGS__});                       \
        return info;                                                                    \
    }
