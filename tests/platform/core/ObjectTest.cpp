/*
 * Exercises dispatch of methods by name, the class registry and the typed binding between C++
 * members and Value arguments, using small classes made for the purpose. Each class pairs a
 * KB_OBJECT line in its body with a KB_DEFINE_CLASS table after it; send looks a name up there and
 * goes on to the base class. The bound call converts the Values to the member's parameter types
 * and its result back to a Value, which the tests compare with tables of expectations. Object
 * counts, the list of unknown names and the registry instance outlast a single test, so counts are
 * compared with a starting figure and deliberate misses are taken off the list. One test starts
 * the test program again as a child, because the failure it looks for shows only in an exit code.
 */
#include "platform/core/Object.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "support/ErrorRecorder.h"

namespace kb::core {
namespace {

// Base of the small hierarchy. Its members show that the table takes both a member without
// parameters and one that receives the raw argument list, and that an int result is converted just
// as a Value is passed on.
class Animal : public Object {
    KB_OBJECT(Animal)
  public:
    Value sound() { return Value("..."); }
    Value name() { return Value("Tier"); }
    int legs(Args) { return 4; }
};
// The second argument names the class in which the lookup goes on when this table has no match, so
// NAME sent to a Dog is found here.
KB_DEFINE_CLASS(Animal, Object, KB_METHOD(Animal, sound), KB_METHOD(Animal, name),
                KB_METHOD(Animal, legs))

class Dog : public Animal {
    KB_OBJECT(Dog)
  public:
    // Copies the arguments into the object, so a test can still read them after the registry's
    // create has returned.
    explicit Dog(Args args) : given(args.begin(), args.end()) {}
    // Declaring the constructor above suppresses the implicit default one, which
    // make_shared<Dog>() and the plain local Dog need.
    Dog() = default;
    Value bark() { return Value("Wuff"); }
    // An empty argument list is checked before args[0] is read; without an argument the answer is
    // just "Hallo ".
    Value greet(Args args) {
        return Value("Hallo " + (args.empty() ? std::string() : args[0].asString()));
    }
    void sit() { ++sits; }
    std::vector<Value> given;
    // Counts the calls of sit. Its NIL answer looks the same as that of an unknown name, so the
    // counter is the proof that it ran.
    int sits = 0;
};
// bark is entered under SOUND only. That entry hides the one of Animal, and BARK is a name no
// receiver here knows.
KB_DEFINE_CLASS(Dog, Animal, KB_METHOD_AS(Dog, "SOUND", bark), KB_METHOD(Dog, greet),
                KB_METHOD(Dog, sit))

class Form : public Object {
    KB_OBJECT(Form)
};
// The quoted text, not the C++ name, becomes the class name: Form().className() is _POSEDIT.
KB_DEFINE_CLASS_NAMED(Form, "_POSEDIT", Object)

TEST(Object, LiveObjectsAreCountedPerClass) {
    // A class missing from the list counts as 0, so the last check holds whether or not the list
    // keeps classes that have no live objects.
    auto count = [](const char* cls) {
        for (const auto& [name, n] : Object::liveObjectsByClass())
            if (name == Symbol(cls)) return n;
        // Both returns of the lambda must deduce the same type; a plain 0 would be an int and not
        // compile beside a size_t.
        return size_t{0};
    };
    // Objects from elsewhere may be alive already, so the checks use the difference to this
    // figure.
    const size_t total = Object::liveObjectCount();
    {
        auto dog = std::make_shared<Dog>();
        // A copy constructor must count as well: one shared Dog, this copy and three Animals make
        // the 5 expected below.
        Dog copy(*dog);
        std::vector<Animal> animals(3);
        EXPECT_EQ(Object::liveObjectCount(), total + 5);
        EXPECT_EQ(count("DOG"), 2u);
        EXPECT_EQ(count("ANIMAL"), 3u);
        // Erasing the middle element assigns the third one over the second and destroys the last.
        // The count may fall by one only, so an assignment must leave it alone.
        animals.erase(animals.begin() + 1);
        EXPECT_EQ(count("ANIMAL"), 2u);
    }
    EXPECT_EQ(Object::liveObjectCount(), total);
    EXPECT_EQ(count("DOG"), 0u);
}

TEST(Object, DispatchByName) {
    auto dog = std::make_shared<Dog>();
    // The same object through a base pointer: dispatch has to go by the class of the object, while
    // `dog` stays at hand for reading its fields.
    ObjectPtr o = dog;
    EXPECT_EQ(o->className().name(), "DOG");
    EXPECT_EQ(o->send("sound").asString(), "Wuff");  // the derived class's method wins
    EXPECT_EQ(o->send("NAME").asString(), "Tier");   // found in the base class only
    EXPECT_EQ(o->send("legs").asNumber(), 4);
    // Names match in any case, here and in the calls above, although the table's own names are
    // written differently.
    EXPECT_EQ(o->send("Greet", {Value("Rex")}).asString(), "Hallo Rex");
    EXPECT_TRUE(o->send("SIT").isNil());  // a void method answers NIL
    EXPECT_EQ(dog->sits, 1);
    EXPECT_TRUE(o->respondsTo("bark") == false);  // registered under another name
    EXPECT_TRUE(o->respondsTo("sound"));
    EXPECT_FALSE(o->respondsTo("FLY"));
    auto animal = std::make_shared<Animal>();
    EXPECT_EQ(animal->send("SOUND").asString(), "...");
    EXPECT_FALSE(animal->respondsTo("GREET"));
}

TEST(Object, ANameTheReceiverDoesNotKnowIsAnErrorUnlessItIsSentAsOptional) {
    auto dog = std::make_shared<Dog>();
    ObjectPtr o = dog;
    {
        // Collects the errors raised in this block. With the error handled this way, send answers
        // NIL and the test goes on.
        test::ErrorRecorder recorder;
        EXPECT_TRUE(o->send("FLY", {Value(1)}).isNil());
        ASSERT_EQ(recorder.errors.size(), 1u);
        // Refers to an element of the recorder's list, so it is read only before the next miss
        // adds another error.
        const Error& e = recorder.errors[0];
        EXPECT_EQ(e.genCode, kGenNoMethod);
        EXPECT_EQ(e.subSystem, "BASE");
        EXPECT_EQ(e.operation, "DOG:FLY");
        EXPECT_EQ(e.funcSym, Symbol("FLY"));
        EXPECT_EQ(e.description, genCodeText(kGenNoMethod));
        EXPECT_TRUE(e.canDefault);
        // A name known only to a subclass is unknown to its base.
        EXPECT_TRUE(std::make_shared<Animal>()->send("GREET").isNil());
        EXPECT_EQ(recorder.errors.size(), 2u);
    }
    // Taking the list gives the misses as CLASS:NAME in the order they were sent and empties it,
    // so the second call finds nothing.
    EXPECT_EQ(takeUnknownMethodsSent(), (std::vector<std::string>{"DOG:FLY", "ANIMAL:GREET"}));
    EXPECT_TRUE(takeUnknownMethodsSent().empty());

    // A fresh recorder, which must stay empty to the end: sendIfDefined neither raises an error
    // nor adds to the list of unknown names.
    test::ErrorRecorder recorder;
    EXPECT_TRUE(o->sendIfDefined("FLY").isNil());
    EXPECT_EQ(o->sendIfDefined("GREET", {Value("Rex")}).asString(), "Hallo Rex");
    o->sendIfDefined("SIT");
    EXPECT_EQ(dog->sits, 1);
    // To a value: what it holds answers; no object, the null object or no method is NIL.
    EXPECT_EQ(sendIfDefined(Value(o), "GREET", {Value("Rex")}).asString(), "Hallo Rex");
    sendIfDefined(Value(o), "SIT");
    EXPECT_EQ(dog->sits, 2);
    for (const Value& v : {Value(), Value("SIT"), Value(ObjectPtr()), Value(o)})
        EXPECT_TRUE(sendIfDefined(v, "FLY").isNil());
    EXPECT_TRUE(recorder.errors.empty());
    EXPECT_TRUE(takeUnknownMethodsSent().empty());
}

// Passes by itself; run only by the next test, whose test program must fail because of it.
TEST(Object, DISABLED_SendsANameItsReceiverDoesNotKnow) {
    // The recorder absorbs the error, so the test itself passes. What remains is the unknown name,
    // which nobody takes off the list.
    test::ErrorRecorder recorder;
    std::make_shared<Dog>()->send("FLY");
}

TEST(Object, ATestProgramFailsWhenATestSentANameItsReceiverDoesNotKnow) {
    // The flag is needed because googletest skips DISABLED_ tests by default. The filter selects
    // that one test, which also keeps the child from running this test and starting a child in
    // turn. 2>&1 joins the error output to the pipe, since popen delivers standard output only.
    const std::string command =
        std::string(KB_TEST_BIN_DIR) +
        "/kb_test_platform_core --gtest_also_run_disabled_tests "
        "--gtest_filter=Object.DISABLED_SendsANameItsReceiverDoesNotKnow 2>&1";
    FILE* child = ::popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    // fread may fill the buffer only partly and answers 0 at the end, so exactly the n bytes read
    // are appended each time.
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, child)) output.append(buffer, n);
    // Called after the output has been read to its end. It waits for the child and returns a wait
    // status, not the bare exit code.
    const int status = ::pclose(child);
    // WIFEXITED comes first because the exit code has a meaning only when the child ended by
    // itself and not by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    // One passed test together with exit code 1 shows that the failure comes from the unknown name
    // and not from a failed expectation.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_NE(
        output.find("Object.DISABLED_SendsANameItsReceiverDoesNotKnow sent DOG:FLY, which its "
                    "receiver does not know"),
        std::string::npos)
        << output;
}

TEST(Object, InstanceOfAndNamedClasses) {
    Dog dog;
    EXPECT_TRUE(dog.isInstanceOf("dog"));
    EXPECT_TRUE(dog.isInstanceOf("ANIMAL"));
    // The check climbs the whole chain of bases: DOG, ANIMAL, OBJECT.
    EXPECT_TRUE(dog.isInstanceOf("OBJECT"));
    EXPECT_FALSE(dog.isInstanceOf("FORM"));
    Animal animal;
    EXPECT_FALSE(animal.isInstanceOf("DOG"));
    EXPECT_EQ(Form().className().name(), "_POSEDIT");
}

TEST(Object, ClassRegistryCreatesByName) {
    // Registers in the shared instance, where both classes stay for the tests that run later in
    // this process.
    registerClass<Dog>();
    registerClass<Animal>();
    EXPECT_TRUE(ClassRegistry::instance().has("dog"));
    const Value args[] = {Value("Rex"), Value(3)};
    // The arguments reach Dog's constructor that takes Args. Animal has no such constructor, and
    // the same registration falls back to its default one.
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
    // An unknown class name answers a null pointer, so callers have to check the result.
    EXPECT_EQ(ClassRegistry::instance().create("NOSUCHCLASS"), nullptr);
}

// Another class under a name that is taken is refused and named; the same class again, and a
// test's stand-in, are not conflicts.
TEST(Object, ClassRegistryRefusesASecondClassOfOneName) {
    ClassRegistry registry;
    const FactoryFunction dog = [](Args) -> ObjectPtr { return std::make_shared<Dog>(); };
    const FactoryFunction animal = [](Args) -> ObjectPtr { return std::make_shared<Animal>(); };
    EXPECT_TRUE(registry.add("DOG", dog));
    EXPECT_TRUE(registry.add("dog", dog));
    EXPECT_FALSE(registry.add("Dog", animal));
    ASSERT_EQ(registry.conflicts().size(), 1u);
    EXPECT_EQ(registry.conflicts()[0].name(), "DOG");
    EXPECT_EQ(registry.create("DOG")->className().name(), "DOG");  // the first one stays

    registry.replace("ANIMAL", [](Args) -> ObjectPtr { return std::make_shared<Dog>(); });
    EXPECT_EQ(registry.create("ANIMAL")->className().name(), "DOG");
    EXPECT_TRUE(registry.add("ANIMAL", animal));
    EXPECT_EQ(registry.create("ANIMAL")->className().name(), "ANIMAL");
    registry.replace("ANIMAL", [](Args) -> ObjectPtr { return std::make_shared<Dog>(); });
    EXPECT_EQ(registry.create("ANIMAL")->className().name(), "DOG");
    EXPECT_EQ(registry.conflicts().size(), 1u);
}

TEST(Object, EveryDefinedClassIsListedWithItsMethods) {
    // Becomes true only if Dog's own ClassInfo, compared by address, is in the list and has GREET,
    // so either lack fails the test.
    bool dogListed = false;
    for (const ClassInfo* info : definedClasses())
        if (info == &Dog::staticClassInfo()) dogListed = info->find("GREET") != nullptr;
    EXPECT_TRUE(dogListed);
}

// --- typed binding: every parameter type, the defaults, the argument error

enum class Colour : int8_t { Red = 1, Blue = 2 };

// Answers 1 whatever it is given, so Typed::block can prove that it received a block that can be
// evaluated.
class ConstantBlock : public CodeBlock {
  public:
    Value eval(Args) const override { return Value(1); }
};

// Each member stores what it received as a Value in `got`.
class Typed : public Object {
    KB_OBJECT(Typed)
  public:
    // Starts with a marker that is no expected result, so a member that was never called can be
    // told from one that received NIL or an empty value.
    Value got = Value("untouched");
    void value(const Value& v) { got = v; }
    void logical(bool b) { got = b; }
    void integer(int n) { got = n; }
    void integer64(int64_t n) { got = n; }
    void recNo(uint32_t n) { got = static_cast<int64_t>(n); }
    void count(size_t n) { got = static_cast<double>(n); }
    void colour(Colour c) { got = static_cast<int>(c); }
    void number(double d) { got = d; }
    void text(std::string s) { got = s; }
    void textRef(const std::string& s) { got = s; }
    void view(std::string_view s) { got = s; }
    void symbol(Symbol s) { got = s; }
    void date(Date d) { got = d; }
    // An omitted argument arrives as a null pointer, so this and the pointer members below test
    // for it first and store the text "null".
    void block(BlockPtr b) { got = b ? Value(b->eval({})) : Value("null"); }
    void array(ArrayPtr a) { got = a ? Value(static_cast<int64_t>(a->size())) : Value("null"); }
    void object(ObjectPtr o) { got = o ? Value(o->className()) : Value("null"); }
    void dog(std::shared_ptr<Dog> d) { got = d ? Value(d->className()) : Value("null"); }
    // Puts all three parameters into one text, so a default that lands in the wrong place is
    // visible: "K", false and 1 give "K hard 1".
    void seek(const Value& key, bool soft, int64_t count) {
        got = key.toText() + (soft ? " soft " : " hard ") + std::to_string(count);
    }
    // An Args parameter in last place takes what is left after the converted ones: 3, "a", "b"
    // gives 3 * 100 + 2 = 302.
    void rest(int first, Args more) { got = first * 100 + static_cast<int>(more.size()); }
    // Two overloads make &Typed::feed ambiguous; the table picks one by naming its signature with
    // memberOf.
    void feed(int portions) { got = portions; }
    void feed(const std::string& food) { got = "fed " + food; }
};
// Values after the member are defaults for its last parameters: false and 1 of SEEK belong to soft
// and count, and key has none. One member may be entered several times under different names, with
// and without a default. KB_METHOD_FN also takes a function whose first parameter is the object,
// as FEEDTWICE shows.
KB_DEFINE_CLASS(Typed, Object, KB_METHOD(Typed, value), KB_METHOD(Typed, logical),
                KB_METHOD(Typed, integer), KB_METHOD(Typed, integer64), KB_METHOD(Typed, recNo),
                KB_METHOD(Typed, count), KB_METHOD(Typed, colour), KB_METHOD(Typed, number),
                KB_METHOD(Typed, text), KB_METHOD(Typed, textRef), KB_METHOD(Typed, view),
                KB_METHOD(Typed, symbol), KB_METHOD(Typed, date), KB_METHOD(Typed, block),
                KB_METHOD(Typed, array), KB_METHOD(Typed, object), KB_METHOD(Typed, dog),
                KB_METHOD_AS(Typed, "VALUEDEFAULT", value, "dflt"),
                KB_METHOD_AS(Typed, "LOGICALDEFAULT", logical, true),
                KB_METHOD_AS(Typed, "INTEGERDEFAULT", integer, -7),
                KB_METHOD_AS(Typed, "COLOURDEFAULT", colour, Colour::Blue),
                KB_METHOD_AS(Typed, "VIEWDEFAULT", view, "dflt"),
                KB_METHOD_AS(Typed, "SYMBOLDEFAULT", symbol, "dflt"),
                KB_METHOD(Typed, seek, false, 1), KB_METHOD(Typed, rest),
                KB_METHOD_FN(Typed, "FEEDPORTIONS", memberOf<void(int)>(&Typed::feed)),
                KB_METHOD_FN(Typed, "FEEDFOOD", memberOf<void(const std::string&)>(&Typed::feed),
                             "hay"),
                KB_METHOD_FN(Typed, "FEEDTWICE", [](Typed& t, int n) { t.feed(2 * n); }))

bool sameValue(const Value& a, const Value& b) {
    // The type letters must agree first, so values of different types never pass as equal. A
    // comparison that has no answer counts as unequal.
    return a.typeLetter() == b.typeLetter() && valuesExactlyEqual(a, b).value_or(false);
}

TEST(ObjectBinding, ConvertsEachParameterTypeAndFillsDefaults) {
    auto dog = std::make_shared<Dog>();
    auto animal = std::make_shared<Animal>();
    auto block = std::make_shared<ConstantBlock>();
    const Date day = Date::fromYmd(2024, 2, 29);
    struct Case {
        const char* method;
        std::vector<Value> args;
        Value expected;
    };
    // A missing argument and a NIL one are treated alike: both take the default from the table or,
    // without one, the empty value of the type, such as false, 0, "" or a null pointer. So SEEK
    // with "K", NIL, 5 becomes "K hard 5". The RECNO row uses 4294967295, the largest uint32_t.
    const Case cases[] = {
        {"VALUE", {Value("x")}, Value("x")},
        {"VALUE", {}, Value()},
        {"VALUEDEFAULT", {}, Value("dflt")},
        {"VALUEDEFAULT", {Value(3)}, Value(3)},
        {"LOGICAL", {Value(true)}, Value(true)},
        {"LOGICAL", {}, Value(false)},
        {"LOGICALDEFAULT", {Value()}, Value(true)},
        {"LOGICALDEFAULT", {Value(false)}, Value(false)},
        {"INTEGER", {Value(42)}, Value(42)},
        {"INTEGER", {Value(2.9)}, Value(2)},  // truncated, as a cast of the number
        {"INTEGER", {Value(-2.9)}, Value(-2)},
        {"INTEGER", {}, Value(0)},
        {"INTEGERDEFAULT", {}, Value(-7)},
        {"INTEGER64", {Value(4e12)}, Value(int64_t{4000000000000})},
        {"RECNO", {Value(4294967295.0)}, Value(int64_t{4294967295})},
        {"COUNT", {Value(5)}, Value(5.0)},
        {"COLOUR", {Value(1)}, Value(1)},
        {"COLOURDEFAULT", {}, Value(2)},
        {"NUMBER", {Value(2.5)}, Value(2.5)},
        {"NUMBER", {}, Value(0.0)},
        {"TEXT", {Value("abc")}, Value("abc")},
        {"TEXT", {}, Value("")},
        {"TEXTREF", {Value("abc")}, Value("abc")},
        {"VIEW", {Value("abc")}, Value("abc")},
        {"VIEW", {}, Value("")},
        {"VIEWDEFAULT", {}, Value("dflt")},
        {"SYMBOL", {Value(Symbol("name"))}, Value(Symbol("NAME"))},
        {"SYMBOL", {Value("name")}, Value(Symbol("NAME"))},  // a text names a symbol
        {"SYMBOL", {}, Value(Symbol())},
        {"SYMBOLDEFAULT", {}, Value(Symbol("DFLT"))},
        {"DATE", {Value(day)}, Value(day)},
        {"DATE", {}, Value(Date())},
        {"BLOCK", {Value(block)}, Value(1)},
        {"BLOCK", {}, Value("null")},
        {"ARRAY", {Value::array({Value(1), Value(2)})}, Value(2)},
        {"OBJECT", {Value(animal)}, Value(Symbol("ANIMAL"))},
        {"OBJECT", {}, Value("null")},
        {"DOG", {Value(dog)}, Value(Symbol("DOG"))},
        {"DOG", {Value(ObjectPtr())}, Value("null")},
        {"DOG", {}, Value("null")},
        {"SEEK", {Value("K")}, Value("K hard 1")},
        {"SEEK", {Value("K"), Value(true), Value(5)}, Value("K soft 5")},
        {"SEEK", {Value("K"), Value(), Value(5)}, Value("K hard 5")},
        {"REST", {Value(3), Value("a"), Value("b")}, Value(302)},
        {"REST", {}, Value(0)},
        {"FEEDPORTIONS", {Value(2)}, Value(2)},
        {"FEEDFOOD", {Value("oats")}, Value("fed oats")},
        {"FEEDFOOD", {}, Value("fed hay")},
        {"FEEDTWICE", {Value(4)}, Value(8)},
    };
    // Lives through all rows, as none of them may raise an error.
    test::ErrorRecorder errors;
    auto t = std::make_shared<Typed>();
    for (const Case& c : cases) {
        // Several rows share a method, so the number of arguments helps to find the one that
        // failed.
        SCOPED_TRACE(std::string(c.method) + " with " + std::to_string(c.args.size()) +
                     " arguments");
        // Without the reset, a member that was not called could pass with the value left by the
        // row before.
        t->got = Value("untouched");
        EXPECT_TRUE(t->send(c.method, Args(c.args)).isNil());
        EXPECT_TRUE(sameValue(t->got, c.expected)) << t->got.toText();
    }
    EXPECT_TRUE(errors.errors.empty());
}

TEST(ObjectBinding, WrongTypesRaiseTheArgumentErrorAndAnswerNil) {
    auto animal = std::make_shared<Animal>();
    // argNum counts from 1; 0 marks a row in which no error is expected.
    struct Case {
        const char* method;
        std::vector<Value> args;
        int argNum;
        int typeReq;
    };
    // The numeric rows lie outside what the parameter can hold: 3e9 is above the int limit of
    // 2147483647, 4294967296 is one more than uint32_t holds, 1e19 exceeds int64_t, and 0.0 / 0.0
    // is NaN. The SEEK rows show that the error names the position of the argument that does not
    // fit, even after others that do.
    const Case cases[] = {
        {"LOGICAL", {Value(1)}, 1, kTypeLogic},
        {"INTEGER", {Value("1")}, 1, kTypeLong},
        {"INTEGER", {Value(3e9)}, 1, kTypeLong},  // outside int
        {"INTEGER", {Value(0.0 / 0.0)}, 1, kTypeLong},
        {"INTEGER64", {Value(1e19)}, 1, kTypeLong},
        {"RECNO", {Value(-1)}, 1, kTypeLong},
        {"RECNO", {Value(4294967296.0)}, 1, kTypeLong},
        {"COUNT", {Value(-1)}, 1, kTypeLong},
        {"COLOUR", {Value(300)}, 1, kTypeLong},  // outside the enum's 8 bits
        {"NUMBER", {Value("2")}, 1, kTypeFloat},
        {"TEXT", {Value(Symbol("A"))}, 1, kTypeString},
        {"VIEW", {Value(1)}, 1, kTypeString},
        {"SYMBOL", {Value(1)}, 1, kTypeSymbol},
        {"DATE", {Value("20240229")}, 1, kTypeDate},
        {"BLOCK", {Value("{||1}")}, 1, kTypeCodeblock},
        {"ARRAY", {Value(1)}, 1, kTypeArray},
        {"OBJECT", {Value("Rex")}, 1, kTypeObject},
        {"DOG", {Value(animal)}, 1, kTypeObject},  // an object of another class
        {"SEEK", {Value("K"), Value(true), Value("5")}, 3, kTypeLong},
        {"SEEK", {Value("K"), Value("soft")}, 2, kTypeLogic},
        {"VALUEDEFAULT", {Value(1)}, 0, 0},  // no error: a Value takes anything
    };
    auto t = std::make_shared<Typed>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // New for each row, so that errors[0] belongs to this call.
        test::ErrorRecorder errors;
        t->got = Value("untouched");
        EXPECT_TRUE(t->send(c.method, Args(c.args)).isNil());
        if (c.argNum == 0) {
            EXPECT_TRUE(errors.errors.empty());
            continue;
        }
        EXPECT_TRUE(sameValue(t->got, Value("untouched")));  // the member was not called
        // Ends the test if it fails, because the next line would read an element that is not
        // there.
        ASSERT_EQ(errors.errors.size(), 1u);
        const Error& e = errors.errors[0];
        EXPECT_EQ(e.genCode, kGenArg);
        EXPECT_EQ(e.argNum, c.argNum);
        EXPECT_EQ(e.argTypeReq, c.typeReq);
        // argNum is 1-based and the vector 0-based: for the third argument of SEEK this reads
        // args[2], the text "5".
        EXPECT_EQ(e.argType, c.args[c.argNum - 1].typeCode());
        EXPECT_EQ(e.funcSym, Symbol(c.method));
        EXPECT_EQ(e.operation, "TYPED:" + Symbol(c.method).name());
    }
}

TEST(ObjectBinding, BreakOfTheHandlerUnwindsPastTheCall) {
    auto t = std::make_shared<Typed>();
    Value recovered;
    // breakTo leaves the handler by unwinding to the protect below, carrying the argument number,
    // so the return after it is not reached.
    ErrorHandlerScope handler([](Error& e) {
        breakTo(Value(e.argNum));
        return Value(false);
    });
    // protect answers false when its body was left by a break, and hands the value of the break to
    // the second function. INTEGER with "x" fails on argument 1, so recovered becomes 1.
    bool done =
        protect([&] { t->send("INTEGER", {Value("x")}); }, [&](const Value& v) { recovered = v; });
    EXPECT_FALSE(done);
    EXPECT_EQ(recovered.asNumber(), 1);
    EXPECT_TRUE(sameValue(t->got, Value("untouched")));
}

// Each member answers a value of another C++ type.
class Answers : public Object {
    KB_OBJECT(Answers)
  public:
    bool logical() const { return true; }
    // More than an int can hold, so a conversion through int would show as a wrong number.
    uint32_t recNo() const { return 4000000000u; }
    size_t size() const { return 3; }
    Colour colour() const { return Colour::Blue; }
    double ratio() const { return 0.5; }
    char letter() const { return 'N'; }
    const std::string& text() const { return text_; }
    std::string_view view() const { return "view"; }
    const char* literal() const { return "literal"; }
    Symbol symbol() const { return Symbol("sym"); }
    Date date() const { return Date::fromYmd(2024, 1, 2); }
    std::shared_ptr<Dog> noDog() const { return nullptr; }
    std::shared_ptr<Dog> aDog() const { return std::make_shared<Dog>(); }
    ArrayPtr array() const { return std::make_shared<Array>(Array{Value(1)}); }
    Value value() const { return Value(Symbol("V")); }
    std::vector<uint32_t> numbers() const { return {3, 1}; }
    // A reference to the object itself can be answered as an object only while a shared pointer
    // owns it.
    Answers& self() { return *this; }
    int64_t stored = 7;  // a data member, read by name

  private:
    std::string text_ = "text";
};
// Const members are entered like others, and so is the data member `stored`: sending STORED reads
// its value.
KB_DEFINE_CLASS(Answers, Object, KB_METHOD(Answers, logical), KB_METHOD(Answers, recNo),
                KB_METHOD(Answers, size), KB_METHOD(Answers, colour), KB_METHOD(Answers, ratio),
                KB_METHOD(Answers, letter), KB_METHOD(Answers, text), KB_METHOD(Answers, view),
                KB_METHOD(Answers, literal), KB_METHOD(Answers, symbol), KB_METHOD(Answers, date),
                KB_METHOD(Answers, noDog), KB_METHOD(Answers, aDog), KB_METHOD(Answers, array),
                KB_METHOD(Answers, value), KB_METHOD(Answers, numbers), KB_METHOD(Answers, self),
                KB_METHOD(Answers, stored))

TEST(ObjectBinding, ConvertsResults) {
    // Deliberately a local object: send works without a shared pointer, but SELF further down then
    // has nothing to share and answers NIL.
    Answers a;
    EXPECT_TRUE(sameValue(a.send("LOGICAL"), Value(true)));
    EXPECT_TRUE(sameValue(a.send("RECNO"), Value(int64_t{4000000000})));
    EXPECT_EQ(a.send("RECNO").asNumberWithHints().decimals, 0);  // integers show no decimals
    EXPECT_TRUE(sameValue(a.send("SIZE"), Value(3)));
    EXPECT_TRUE(sameValue(a.send("COLOUR"), Value(2)));
    EXPECT_TRUE(sameValue(a.send("RATIO"), Value(0.5)));
    EXPECT_TRUE(sameValue(a.send("LETTER"), Value("N")));
    EXPECT_TRUE(sameValue(a.send("TEXT"), Value("text")));
    EXPECT_TRUE(sameValue(a.send("VIEW"), Value("view")));
    EXPECT_TRUE(sameValue(a.send("LITERAL"), Value("literal")));
    EXPECT_TRUE(sameValue(a.send("SYMBOL"), Value(Symbol("SYM"))));
    EXPECT_TRUE(sameValue(a.send("DATE"), Value(Date::fromYmd(2024, 1, 2))));
    EXPECT_TRUE(a.send("NODOG").isNil());  // a null pointer answers NIL, not a null object
    ASSERT_TRUE(a.send("ADOG").isObject());
    EXPECT_EQ(a.send("ADOG").asObject()->className(), Symbol("DOG"));
    ASSERT_TRUE(a.send("ARRAY").isArray());
    EXPECT_EQ(a.send("ARRAY").asArray()->size(), 1u);
    EXPECT_TRUE(sameValue(a.send("VALUE"), Value(Symbol("V"))));
    // Kept in a variable so that the checks below look at one and the same array; every send of
    // NUMBERS builds a new one.
    const Value numbers = a.send("NUMBERS");
    ASSERT_TRUE(numbers.isArray());
    ASSERT_EQ(numbers.asArray()->size(), 2u);
    EXPECT_TRUE(sameValue((*numbers.asArray())[0], Value(3)));
    EXPECT_TRUE(sameValue(a.send("STORED"), Value(7)));
    EXPECT_TRUE(a.send("SELF").isNil());  // no shared pointer owns `a`
    // Owned by a shared pointer, so SELF can answer the very same object and not a copy.
    auto shared = std::make_shared<Answers>();
    EXPECT_EQ(shared->send("SELF").asObject(), shared);
}

}  // namespace
}  // namespace kb::core
