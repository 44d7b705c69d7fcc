#include "platform/core/Object.h"

#include <gtest/gtest.h>

namespace kb::core {
namespace {

class Animal : public Object {
    KB_OBJECT(Animal)
public:
    Value sound() { return Value("..."); }
    Value name() { return Value("Tier"); }
    int legs(Args) { return 4; }
};
KB_DEFINE_CLASS(Animal, Object, KB_METHOD(Animal, sound), KB_METHOD(Animal, name), KB_METHOD(Animal, legs))

class Dog : public Animal {
    KB_OBJECT(Dog)
public:
    explicit Dog(Args args) : given(args.begin(), args.end()) {}
    Dog() = default;
    Value bark() { return Value("Wuff"); }
    Value greet(Args args) { return Value("Hallo " + (args.empty() ? std::string() : args[0].asString())); }
    void sit() { ++sits; }
    std::vector<Value> given;
    int sits = 0;
};
KB_DEFINE_CLASS(Dog, Animal, KB_METHOD_AS(Dog, "SOUND", bark), KB_METHOD(Dog, greet), KB_METHOD(Dog, sit))

class Form : public Object {
    KB_OBJECT(Form)
};
KB_DEFINE_CLASS_NAMED(Form, "_POSEDIT", Object)

TEST(Object, DispatchByName) {
    auto dog = std::make_shared<Dog>();
    ObjectPtr o = dog;
    EXPECT_EQ(o->className().name(), "DOG");
    EXPECT_EQ(o->send("sound").asString(), "Wuff");  // the derived class's method wins
    EXPECT_EQ(o->send("NAME").asString(), "Tier");   // found in the base class only
    EXPECT_EQ(o->send("legs").asNumber(), 4);
    EXPECT_EQ(o->send("Greet", {Value("Rex")}).asString(), "Hallo Rex");
    EXPECT_TRUE(o->send("SIT").isNil());  // a void method answers NIL
    EXPECT_EQ(dog->sits, 1);
    EXPECT_TRUE(o->respondsTo("bark") == false);  // registered under another name
    EXPECT_TRUE(o->respondsTo("sound"));
    EXPECT_FALSE(o->respondsTo("FLY"));
    EXPECT_TRUE(o->send("FLY").isNil());
    auto animal = std::make_shared<Animal>();
    EXPECT_EQ(animal->send("SOUND").asString(), "...");
    EXPECT_FALSE(animal->respondsTo("GREET"));
}

TEST(Object, InstanceOfAndNamedClasses) {
    Dog dog;
    EXPECT_TRUE(dog.isInstanceOf("dog"));
    EXPECT_TRUE(dog.isInstanceOf("ANIMAL"));
    EXPECT_TRUE(dog.isInstanceOf("OBJECT"));
    EXPECT_FALSE(dog.isInstanceOf("FORM"));
    Animal animal;
    EXPECT_FALSE(animal.isInstanceOf("DOG"));
    EXPECT_EQ(Form().className().name(), "_POSEDIT");
}

TEST(Object, ClassRegistryCreatesByName) {
    registerClass<Dog>();
    registerClass<Animal>();
    EXPECT_TRUE(ClassRegistry::instance().has("dog"));
    const Value args[] = {Value("Rex"), Value(3)};
    ObjectPtr o = ClassRegistry::instance().create("Dog", Args(args));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->className().name(), "DOG");
    auto* dog = dynamic_cast<Dog*>(o.get());
    ASSERT_NE(dog, nullptr);
    ASSERT_EQ(dog->given.size(), 2u);
    EXPECT_EQ(dog->given[0].asString(), "Rex");
    EXPECT_EQ(dog->given[1].asNumber(), 3);
    ObjectPtr a = ClassRegistry::instance().create("animal");  // default-constructed
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->className().name(), "ANIMAL");
    EXPECT_EQ(ClassRegistry::instance().create("NOSUCHCLASS"), nullptr);
}

}  // namespace
}  // namespace kb::core
