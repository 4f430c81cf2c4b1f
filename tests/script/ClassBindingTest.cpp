/*
 * Binds a small family of C++ classes through script::Class and checks how they behave in Lua:
 * members, statics, constructors, overloads, enums, ownership and error texts. BindAll holds the
 * shared bindings, and the fixture applies them to a fresh state and resets the Kennel values that
 * tests change. Tests mostly evaluate a Lua expression and compare the converted result, or change
 * an object on one side and look at it from the other. Object lifetimes and getter calls are
 * observed through global counters, which a test must zero or read before it measures.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include "script/Binding.h"
#include "script/LuaState.h"
#include "tests/script/ScriptTest.h"

using script::Class;
using script::LuaState;
using script::testing::ErrorOf;
using script::testing::Eval;

namespace {

struct Animal {
    // Counts every destroyed Animal, temporaries and Dog copies included, so a test sets the
    // counter to 0 just before the objects it wants to follow.
    virtual ~Animal() { ++destroyed; }
    std::string name = "animal";
    int legs = 4;
    virtual std::string Speak() const { return "..."; }
    const std::string& GetName() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    int Legs() const { return legs; }
    static inline int destroyed = 0;
};

// Not the first base, so that pointers to it differ from pointers to Dog.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 9;
};

struct Dog : Tagged, Animal {
    Dog() = default;
    // Both members belong to Animal, so they are assigned in the body; a constructor's initializer
    // list can only name Dog's own members and bases.
    Dog(int l, std::string n) {
        legs = l;
        name = std::move(n);
    }
    std::string Speak() const override { return "woof"; }
    int Fetch(int times) const { return times * 2; }
    std::string Describe() const { return "dog"; }
    std::string Describe(int n) const { return "dog#" + std::to_string(n); }
    std::string Describe(const std::string& s) const { return "dog:" + s; }
    // Makes the overload set include a bound class, so that choosing between overloads also has to
    // tell a Dog from a number or a string.
    std::string Describe(const Dog& other) const { return "dog&" + other.name; }
    void Fail() const { throw std::runtime_error("fetch failed"); }
};

struct Kennel {
    static Kennel& GetInstance() {
        static Kennel k;
        return k;
    }
    Dog* Resident() { return &resident; }
    std::shared_ptr<Dog> Adopt(std::string n) {
        auto d = std::make_shared<Dog>(4, std::move(n));
        // Only a weak reference is kept, so the caller's shared_ptr decides how long the dog lives
        // and expired() shows when the last owner is gone.
        adopted = d;
        return d;
    }
    // Accepts null, which is what a nil argument from Lua turns into.
    std::string NameOf(const Animal* a) const { return a ? a->name : "nobody"; }
    int Count(const Dog& d) const { return d.legs; }
    // Held by value and handed out as a raw pointer by Resident(), so it belongs to the singleton
    // and not to Lua.
    Dog resident{3, "rex"};
    std::weak_ptr<Dog> adopted;
    static inline bool resourceCheck = false;
    static inline int capacity = 10;
};

// Raised by the capacity getter, which lets tests count how many times a read from Lua really
// calls it.
int gCapacityReads = 0;

void BindAll(lua_State* L) {
    // legCount is given a getter and no setter, which makes it read-only, while legs exposes the
    // same integer for writing. Speak is bound through the base's member pointer but is virtual,
    // so a Dog still answers "woof".
    Class<Animal>(L, "Zoo.Animal")
        .StaticMethod("Kingdom", [] { return std::string("animalia"); })
        .Method("Speak", &Animal::Speak)
        .Property("name", &Animal::GetName, &Animal::SetName)
        .Property("legCount", &Animal::Legs)
        .Field("legs", &Animal::legs);
    // Describe is registered four times to build one overload set, and each static_cast picks the
    // C++ overload that the bare name would leave ambiguous. Shout is a lambda whose first
    // parameter receives the object. The field tag is declared in Tagged, which is not bound
    // itself, so scripts reach it through Dog alone.
    Class<Dog>(L, "Zoo.Dog")
        .Base<Animal>()
        .Constructor<>()
        .Constructor<int, std::string>()
        .Method("Fetch", &Dog::Fetch)
        .Method("Describe", static_cast<std::string (Dog::*)() const>(&Dog::Describe))
        .Method("Describe", static_cast<std::string (Dog::*)(int) const>(&Dog::Describe))
        .Method("Describe", static_cast<std::string (Dog::*)(const std::string&) const>(&Dog::Describe))
        .Method("Describe", static_cast<std::string (Dog::*)(const Dog&) const>(&Dog::Describe))
        .Method("Shout", [](const Dog& d, int times) {
            std::string s;
            for (int i = 0; i < times; ++i) s += d.Speak();
            return s;
        })
        .Method("Fail", &Dog::Fail)
        .Field("tag", &Dog::tag);
    // No constructor is bound, so scripts obtain the kennel through GetInstance. resourceCheck
    // gives direct access to a static variable, whereas capacity goes through a getter and a
    // setter.
    Class<Kennel>(L, "Kennel")
        .StaticMethod("GetInstance", &Kennel::GetInstance)
        .Method("Resident", &Kennel::Resident)
        .Method("Adopt", &Kennel::Adopt)
        .Method("NameOf", &Kennel::NameOf)
        .Method("Count", &Kennel::Count)
        .StaticField("resourceCheck", &Kennel::resourceCheck)
        .StaticProperty(
            "capacity",
            [] {
                ++gCapacityReads;
                return Kennel::capacity;
            },
            [](int c) { Kennel::capacity = c; });
    script::Enum(L, "DisType", {{"Initiative", 0}, {"ConnTimeout", 1}, {"ConnException", 2}, {"Exception", 3}, {"RecvError", 4}});
}

class ClassBinding : public ::testing::Test {
protected:
    void SetUp() override {
        BindAll(lua.L());
        // The singleton outlives the test, and some tests rename its resident or change its legs.
        // Assigning here gives each test the same starting dog without changing its address.
        Kennel::GetInstance().resident = Dog(3, "rex");
        Kennel::resourceCheck = false;
        Kennel::capacity = 10;
    }
    LuaState lua;
};

}  // namespace

TEST_F(ClassBinding, StaticAndInstanceMembers) {
    EXPECT_TRUE(Eval<bool>(lua, "Kennel.GetInstance() == Kennel.GetInstance()"));
    // rawequal bypasses any __eq metamethod, so this demands the very same userdata for both
    // calls, which is more than the comparison above asks.
    EXPECT_TRUE(Eval<bool>(lua, "rawequal(Kennel.GetInstance(), Kennel.GetInstance())"));
    EXPECT_EQ(Eval<std::string>(lua, "Kennel.GetInstance():Resident():Speak()"), "woof");
    EXPECT_EQ(Eval<int>(lua, "Kennel.GetInstance():Resident():Fetch(21)"), 42);
    // Instance methods are also reachable through the class table, with the object first.
    EXPECT_EQ(Eval<int>(lua, "Zoo.Dog.Fetch(Kennel.GetInstance():Resident(), 2)"), 4);
}

TEST_F(ClassBinding, PropertiesAndFieldsAreFields) {
    lua.DoString("local d = Kennel.GetInstance():Resident() d.name = 'max' d.legs = 5 d.tag = 1");
    const Dog& d = Kennel::GetInstance().resident;
    EXPECT_EQ(d.name, "max");
    EXPECT_EQ(d.legs, 5);
    EXPECT_EQ(d.tag, 1);
    EXPECT_EQ(Eval<std::string>(lua, "Kennel.GetInstance():Resident().name"), "max");
    // legCount reads the integer that was just written through legs, so the property shows the new
    // value 5.
    EXPECT_EQ(Eval<int>(lua, "Kennel.GetInstance():Resident().legCount"), 5);
}

TEST_F(ClassBinding, WritingReadOnlyOrUnknownMembersIsAnError) {
    // The message names Zoo.Dog, the class of the object, although legCount was bound on
    // Zoo.Animal.
    EXPECT_NE(ErrorOf(lua, "Kennel.GetInstance():Resident().legCount = 1").find("property 'legCount' of Zoo.Dog is read-only"),
              std::string::npos);
    EXPECT_NE(ErrorOf(lua, "Kennel.GetInstance():Resident().wings = 2").find("no property 'wings' in Zoo.Dog"),
              std::string::npos);
    // Reading an unknown member gives nil as with a plain table; only writing one raises an error.
    EXPECT_TRUE(Eval<bool>(lua, "Kennel.GetInstance():Resident().wings == nil"));
}

TEST_F(ClassBinding, StaticFieldsAndProperties) {
    lua.DoString("Kennel.resourceCheck = true");
    EXPECT_TRUE(Kennel::resourceCheck);
    // Changed from C++ after Lua wrote it: the next read must see false, which shows that Lua
    // reads the variable itself and not a stored copy.
    Kennel::resourceCheck = false;
    EXPECT_FALSE(Eval<bool>(lua, "Kennel.resourceCheck"));
    gCapacityReads = 0;
    EXPECT_EQ(Eval<int>(lua, "Kennel.capacity"), 10);
    EXPECT_EQ(gCapacityReads, 1);
    lua.DoString("Kennel.capacity = 25");
    EXPECT_EQ(Kennel::capacity, 25);
    // Scripts may still add their own fields to a class table.
    lua.DoString("Kennel.scriptField = 'mine'");
    EXPECT_EQ(Eval<std::string>(lua, "Kennel.scriptField"), "mine");
}

TEST_F(ClassBinding, ConstructorsMakeLuaOwnedObjects) {
    // Reset here because the temporary Dog in SetUp has already raised the counter.
    Animal::destroyed = 0;
    lua.DoString("a = Zoo.Dog.New(3, 'tripod') b = Zoo.Dog.New()");
    EXPECT_EQ(Eval<std::string>(lua, "a.name"), "tripod");
    EXPECT_EQ(Eval<int>(lua, "a.legs"), 3);
    EXPECT_EQ(Eval<std::string>(lua, "b.name"), "animal");
    // __result is cleared along with the variables, since one reference left in a global would
    // keep its object from being collected.
    lua.DoString("a = nil b = nil __result = nil");
    lua.FullGC();
    EXPECT_EQ(Animal::destroyed, 2);
}

TEST_F(ClassBinding, SharedObjectsLiveWhileLuaHoldsThem) {
    lua.DoString("kept = Kennel.GetInstance():Adopt('fido')");
    auto& k = Kennel::GetInstance();
    // The kennel holds only a weak pointer, so the reference kept by Lua is what keeps fido alive.
    EXPECT_FALSE(k.adopted.expired());
    EXPECT_EQ(Eval<std::string>(lua, "kept.name"), "fido");
    lua.DoString("kept = nil __result = nil");
    lua.FullGC();
    EXPECT_TRUE(k.adopted.expired());
}

// C++ may share an object Lua made: it outlives the script's last reference.
TEST_F(ClassBinding, CppSharesLuaOwnedObjects) {
    Animal::destroyed = 0;
    lua.DoString("made = Zoo.Dog.New(2, 'shared')");
    lua_getglobal(lua.L(), "made");
    std::shared_ptr<Dog> kept = script::Stack<std::shared_ptr<Dog>>::Get(lua.L(), -1);
    // Reads the same Lua object as a pointer to its base, giving a second C++ owner next to kept.
    // The counter stays at 0 while Lua and then kept let go, and reaches 1 only when asBase, the
    // last owner, is reset.
    std::shared_ptr<Animal> asBase = script::Stack<std::shared_ptr<Animal>>::Get(lua.L(), -1);
    lua_pop(lua.L(), 1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(asBase->name, "shared");
    lua.DoString("made = nil __result = nil");
    lua.FullGC();
    EXPECT_EQ(Animal::destroyed, 0);
    EXPECT_EQ(kept->legs, 2);
    kept.reset();
    EXPECT_EQ(Animal::destroyed, 0);
    asBase.reset();
    EXPECT_EQ(Animal::destroyed, 1);
}

TEST_F(ClassBinding, DerivedObjectsPassAsTheirBase) {
    // Dog's Animal part sits at an offset; the pointer is adjusted on the way.
    EXPECT_EQ(Eval<std::string>(lua, "Kennel.GetInstance():NameOf(Kennel.GetInstance():Resident())"), "rex");
    EXPECT_EQ(Eval<std::string>(lua, "Kennel.GetInstance():NameOf(nil)"), "nobody");
    EXPECT_EQ(Eval<std::string>(lua, "Kennel.GetInstance():Resident():Speak()"), "woof");
    // The argument is a temporary that Lua owns, passed to a const reference parameter; it was
    // built with 7 legs.
    EXPECT_EQ(Eval<int>(lua, "Kennel.GetInstance():Count(Zoo.Dog.New(7, 'x'))"), 7);
}

TEST_F(ClassBinding, OverloadsChosenByCountAndType) {
    struct Case {
        const char* call;
        const char* expected;
    } cases[] = {
        {"d:Describe()", "dog"},
        {"d:Describe(5)", "dog#5"},
        {"d:Describe('x')", "dog:x"},
        {"d:Describe(Zoo.Dog.New(1, 'pal'))", "dog&pal"},
    };
    lua.DoString("d = Kennel.GetInstance():Resident()");
    for (const Case& c : cases) EXPECT_EQ(Eval<std::string>(lua, c.call), c.expected) << c.call;
    // A boolean fits none of the four overloads. The message lists the object itself as the first
    // argument, hence "userdata, boolean".
    std::string err = ErrorOf(lua, "d:Describe(true)");
    EXPECT_NE(err.find("no overload of 'Describe' takes (userdata, boolean)"), std::string::npos) << err;
    // Here the count is wrong: no overload takes two arguments after the object.
    EXPECT_NE(ErrorOf(lua, "d:Describe(1, 2)").find("no overload"), std::string::npos);
}

TEST_F(ClassBinding, DerivedClassesAnswerBaseStatics) {
    EXPECT_EQ(Eval<std::string>(lua, "Zoo.Dog.Kingdom()"), "animalia");
    EXPECT_EQ(Eval<std::string>(lua, "Zoo.Animal.Kingdom()"), "animalia");
    // rawget ignores metatables, so nil shows that Dog finds Kingdom by lookup in its base and has
    // no copy of its own.
    EXPECT_TRUE(Eval<bool>(lua, "rawget(Zoo.Dog, 'Kingdom') == nil"));
}

TEST_F(ClassBinding, FreeFunctionsAsMethods) {
    EXPECT_EQ(Eval<std::string>(lua, "Kennel.GetInstance():Resident():Shout(2)"), "woofwoof");
}

TEST_F(ClassBinding, BadCallsAreClearLuaErrors) {
    // Some cases take Fetch with a dot instead of a colon, which lets them pass nil or a Kennel
    // where the Dog should be. Each text is only a part of the expected message.
    struct Case {
        const char* code;
        const char* text;
    } cases[] = {
        {"Kennel.GetInstance():Resident():Fetch('many')", "number expected, got string"},
        {"Kennel.GetInstance():Resident().Fetch(nil, 1)", "Zoo.Dog method called on nil"},
        {"Kennel.GetInstance():Resident().Fetch(Kennel.GetInstance(), 1)", "Zoo.Dog method called on userdata"},
        {"Kennel.GetInstance():Count(5)", "Zoo.Dog expected, got number"},
        {"Kennel.GetInstance():Resident():Fail()", "fetch failed"},
    };
    for (const Case& c : cases) {
        std::string err = ErrorOf(lua, c.code);
        EXPECT_NE(err.find(c.text), std::string::npos) << c.code << " -> " << err;
    }
    // A C++ exception is an ordinary Lua error that scripts can catch.
    EXPECT_FALSE(Eval<bool>(lua, "pcall(function() Kennel.GetInstance():Resident():Fail() end)"));
}

TEST_F(ClassBinding, NestedNamesCreateAndKeepTables) {
    // A separate state, so that Network can already hold a script function before a class is bound
    // inside it.
    LuaState fresh;
    fresh.DoString("Network = {} function Network.OnConnected() end");
    struct Message {
        int op = 0;
    };
    // Binding into an existing table must keep what is there, so OnConnected is checked
    // afterwards. UIExpand does not exist yet and has to be created on the way to TableView.
    Class<Message>(fresh.L(), "Network.ProtoMessage").Constructor<>().Field("op", &Message::op);
    struct View {};
    Class<View>(fresh.L(), "UIExpand.TableView").Constructor<>();
    EXPECT_EQ(Eval<std::string>(fresh, "type(Network.OnConnected)"), "function");
    // Wrapped in a function that is called at once, because the local and the assignment are
    // statements and Eval is given an expression.
    EXPECT_EQ(Eval<int>(fresh, "(function() local m = Network.ProtoMessage.New() m.op = 3 return m.op end)()"), 3);
    EXPECT_EQ(Eval<std::string>(fresh, "type(UIExpand)"), "table");
    EXPECT_EQ(Eval<std::string>(fresh, "type(UIExpand.TableView.New())"), "userdata");
}

TEST_F(ClassBinding, EnumsAreTablesOfIntegers) {
    EXPECT_TRUE(Eval<bool>(lua, "DisType.RecvError == 4"));
    EXPECT_EQ(Eval<int>(lua, "DisType.Initiative"), 0);
    EXPECT_TRUE(Eval<bool>(lua, "DisType.Missing == nil"));
}

TEST_F(ClassBinding, ReopeningAClassAddsMembers) {
    // Opens Zoo.Animal a second time, after Zoo.Dog was bound on top of it. The new method must be
    // visible on a Dog, and the earlier Speak must still be there.
    Class<Animal>(lua.L(), "Zoo.Animal").Method("Legs", &Animal::Legs);
    EXPECT_EQ(Eval<int>(lua, "Kennel.GetInstance():Resident():Legs()"), 3);
    EXPECT_EQ(Eval<std::string>(lua, "Kennel.GetInstance():Resident():Speak()"), "woof");
}

// Records passed by value: Lua gets its own copy, and reading one back copies out.
TEST_F(ClassBinding, RecordsByValueAreCopies) {
    Dog original(4, "copy-me");
    script::Stack<Dog>::Push(lua.L(), original);
    // Storing the value in a global also takes it off the stack, and gives the script a name for
    // its copy.
    lua_setglobal(lua.L(), "copy");
    lua.DoString("copy.name = 'changed'");
    EXPECT_EQ(original.name, "copy-me");
    lua_getglobal(lua.L(), "copy");
    Dog back = script::Stack<Dog>::Get(lua.L(), -1);
    lua_pop(lua.L(), 1);
    EXPECT_EQ(back.name, "changed");
    EXPECT_EQ(script::testing::Eval<Dog>(lua, "42").name, "animal");  // not a Dog: default
}

TEST_F(ClassBinding, TupleResultsAreSeveralValues) {
    LuaState fresh;
    struct Query {};
    // Each tuple element becomes a separate Lua result. For 4 they are true, 8 and "half", which
    // the expression below joins into "true8half".
    Class<Query>(fresh.L(), "Query").StaticMethod("Split", [](int n) { return std::tuple<bool, int, std::string>{n > 0, n * 2, "half"}; });
    EXPECT_EQ(Eval<std::string>(fresh, "(function() local ok, twice, s = Query.Split(4) return tostring(ok) .. twice .. s end)()"),
              "true8half");
}

// A lookup on an instance that finds no member falls back to the class table and then to its
// bases' class tables, so statics and class constants read through an instance.
TEST_F(ClassBinding, StaticsAndClassConstantsReadThroughAnInstance) {
    // Zoo.Dog.name is set on purpose to clash with the name property; the d.name case then shows
    // that the instance's own value wins.
    lua.DoString("k = Kennel.GetInstance() d = k:Resident() Zoo.Animal.MaxAge = 30 Zoo.Dog.name = 'class'");
    struct Case {
        const char* expr;
        const char* expected;
    } cases[] = {
        {"k:GetInstance():Resident().name", "rex"},  // a static method called with ':'
        {"k.capacity", "10"},                       // a static property
        {"k.resourceCheck", "false"},               // a static field
        {"d.Kingdom()", "animalia"},                // a base class's static
        {"d.MaxAge", "30"},                         // a constant on a base class table
        {"d.name", "rex"},                          // instance members come first
        {"d.nothing", "nil"},
    };
    const int readsBefore = gCapacityReads;
    for (const Case& c : cases) EXPECT_EQ(Eval<std::string>(lua, std::string("tostring(") + c.expr + ")"), c.expected) << c.expr;
    // Just one case reads capacity, so exactly one more getter call is expected: the fallback runs
    // the getter, and runs it once.
    EXPECT_EQ(gCapacityReads, readsBefore + 1);
    // Reading only: a static is written through its class.
    EXPECT_NE(ErrorOf(lua, "k.capacity = 5").find("no property 'capacity' in Kennel"), std::string::npos);
    // The refused write must not have reached the setter.
    EXPECT_EQ(Kennel::capacity, 10);

    // Engine classes chain the same way (Transform -> Component -> Object).
    LuaState engineLua;
    script::BindEngine(engineLua.L());
    engineLua.DoString("go = GameObject.New('found') Component.Answer = 42");
    EXPECT_EQ(Eval<std::string>(engineLua, "go.Find('found').name"), "found");
    // Answer was set on Component's table after the engine was bound, so finding it from a
    // Transform shows that the chain is followed at the time of the read.
    EXPECT_EQ(Eval<int>(engineLua, "go.transform.Answer"), 42);
    EXPECT_TRUE(Eval<bool>(engineLua, "go.transform.Instantiate == Object.Instantiate"));
    // The object made by the script lives in the scene, so it is removed here to keep it out of
    // later tests.
    engine::SceneManager::Reset();
}
