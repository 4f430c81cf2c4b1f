/*
 * Exercises engine::Callback chains that are filled from Lua and invoked from C++. The fixture
 * binds the Manager singleton into a fresh state for each test, and the Lua functions f and g
 * append to a log table that Log() joins into one string for comparison. Entries carry a key and
 * refer to a function in a particular Lua state, so the tests also follow key equality, removal,
 * errors that cross into C++, coroutines and entries whose state has closed. Since the singleton
 * outlives each test, its chains are replaced with empty ones before and after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "script/Binding.h"
#include "script/LuaState.h"
#include "tests/script/ScriptTest.h"

using script::Class;
using script::LuaError;
using script::LuaState;
using script::Stack;
using script::testing::ErrorOf;
using script::testing::Eval;

namespace {

// A manager with delegate chains, as the framework's managers have.
struct Manager {
    static Manager& GetInstance() {
        static Manager m;
        return m;
    }
    void AddUpdateDelegate(engine::Callback<> cb) { update.Add(cb); }
    void RemoveUpdateDelegate(engine::Callback<> cb) { update.Remove(cb); }
    void AddMessageDelegate(engine::Callback<int, std::string> cb) { message.Add(cb); }
    void RemoveMessageDelegate(engine::Callback<int, std::string> cb) { message.Remove(cb); }
    engine::Callback<int> Chain() const { return numbers; }
    engine::Callback<> update;
    engine::Callback<int, std::string> message;
    engine::Callback<int> numbers;
};

class Callbacks : public ::testing::Test {
protected:
    void SetUp() override {
        // Assigning a new Manager empties the chains in place, so the reference returned by
        // GetInstance stays valid.
        Manager::GetInstance() = Manager{};
        Class<Manager>(lua.L(), "GameManager")
            .StaticMethod("GetInstance", &Manager::GetInstance)
            .Method("AddUpdateDelegate", &Manager::AddUpdateDelegate)
            .Method("RemoveUpdateDelegate", &Manager::RemoveUpdateDelegate)
            .Method("AddMessageDelegate", &Manager::AddMessageDelegate)
            .Method("RemoveMessageDelegate", &Manager::RemoveMessageDelegate)
            .Method("Chain", &Manager::Chain);
        lua.DoString(R"(
            log = {}
            function f() log[#log + 1] = 'f' end
            function g() log[#log + 1] = 'g' end
            gm = GameManager.GetInstance()
        )");
    }
    // Runs while lua is still open, because fixture members are destroyed after TearDown. The
    // chains let go of their Lua functions before the state closes.
    void TearDown() override { Manager::GetInstance() = Manager{}; }
    std::string Log() { return Eval<std::string>(lua, "table.concat(log, ',')"); }
    LuaState lua;
};

}  // namespace

TEST_F(Callbacks, AddedTwiceRunsTwice) {
    lua.DoString("gm:AddUpdateDelegate(f) gm:AddUpdateDelegate(g) gm:AddUpdateDelegate(f)");
    EXPECT_EQ(Manager::GetInstance().update.size(), 3u);
    Manager::GetInstance().update.Invoke();
    EXPECT_EQ(Log(), "f,g,f");
}

TEST_F(Callbacks, RemovalTakesTheMostRecentEntryOfTheSameFunction) {
    lua.DoString("gm:AddUpdateDelegate(f) gm:AddUpdateDelegate(g) gm:AddUpdateDelegate(f) gm:RemoveUpdateDelegate(f)");
    // The chain was f, g, f. Dropping the last f leaves "f,g", whereas dropping the first would
    // have logged "g,f".
    Manager::GetInstance().update.Invoke();
    EXPECT_EQ(Log(), "f,g");
    // A different closure with the same code is not the same function.
    lua.DoString("log = {} gm:RemoveUpdateDelegate(function() log[#log + 1] = 'f' end)");
    EXPECT_EQ(Manager::GetInstance().update.size(), 2u);
    // The first two calls empty the chain; the third finds no match and has to leave it empty
    // without an error.
    lua.DoString("gm:RemoveUpdateDelegate(g) gm:RemoveUpdateDelegate(f) gm:RemoveUpdateDelegate(f)");
    EXPECT_TRUE(Manager::GetInstance().update.empty());
}

TEST_F(Callbacks, SameFunctionGivesEqualKeys) {
    lua_State* L = lua.L();
    lua_getglobal(L, "f");
    // Both conversions read the same stack slot, so a and b are built separately from one
    // function. Their keys must match by the function's identity, not by being copies of each
    // other.
    auto a = Stack<engine::Callback<>>::Check(L, -1);
    auto b = Stack<engine::Callback<>>::Check(L, -1);
    lua_getglobal(L, "g");
    auto c = Stack<engine::Callback<>>::Check(L, -1);
    lua_pop(L, 2);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(a.Entries()->front().key == b.Entries()->front().key);
    EXPECT_FALSE(a.Entries()->front().key == c.Entries()->front().key);
    // A key made in another state differs even for a function at the same address.
    LuaState other;
    other.DoString("function f() end");
    lua_getglobal(other.L(), "f");
    auto d = Stack<engine::Callback<>>::Check(other.L(), -1);
    lua_pop(other.L(), 1);
    EXPECT_NE(a.Entries()->front().key.owner, d.Entries()->front().key.owner);
}

TEST_F(Callbacks, ArgumentsReachTheLuaFunction) {
    lua.DoString("gm:AddMessageDelegate(function(op, body) log[#log + 1] = op .. '=' .. #body end)");
    // The length is given explicitly because the literal alone would end at the embedded zero
    // byte. Lua must see all three bytes, which makes the log "7=3" and not "7=1".
    Manager::GetInstance().message.Invoke(7, std::string("a\0b", 3));
    EXPECT_EQ(Log(), "7=3");
}

TEST_F(Callbacks, LuaErrorsReachTheInvoker) {
    lua.DoString("gm:AddUpdateDelegate(function() error('inside delegate') end)");
    try {
        Manager::GetInstance().update.Invoke();
        // Reached only if Invoke returns normally, which would mean that the Lua error was
        // swallowed.
        FAIL() << "no error";
    } catch (const LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("inside delegate"), std::string::npos);
    }
}

TEST_F(Callbacks, NilIsAnEmptyChainAndOtherValuesAreErrors) {
    lua.DoString("gm:AddUpdateDelegate(nil)");
    // A nil argument converts to a chain without entries, so adding it changes nothing. A number
    // is refused with a type error instead.
    EXPECT_TRUE(Manager::GetInstance().update.empty());
    EXPECT_NE(ErrorOf(lua, "gm:AddUpdateDelegate(5)").find("function expected, got number"), std::string::npos);
}

TEST_F(Callbacks, ChainsPushedToLuaAreCallable) {
    int sum = 0;
    // A plain C++ lambda has no Lua function to derive a key from, so each entry is given a unique
    // one.
    Manager::GetInstance().numbers.Add([&sum](int v) { sum += v; }, engine::CallbackKey::Unique());
    Manager::GetInstance().numbers.Add([&sum](int v) { sum += 10 * v; }, engine::CallbackKey::Unique());
    lua.DoString("gm:Chain()(2)");
    // One call from Lua runs both entries: 2 from the first plus 10 * 2 from the second gives 22.
    EXPECT_EQ(sum, 22);
    EXPECT_TRUE(Eval<bool>(lua, "(function() return GameManager.GetInstance():Chain() ~= nil end)()"));
    Manager::GetInstance().numbers.Clear();
    // An empty chain reaches Lua as nil, so a script can test for listeners before calling it.
    EXPECT_TRUE(Eval<bool>(lua, "gm:Chain() == nil"));
}

TEST_F(Callbacks, EntriesOutlivingTheStateDoNothing) {
    // Declared outside the block so that it survives short_lived. By the time of Invoke the state
    // that owned h is closed, and the entry must notice this instead of calling into it.
    engine::Callback<> kept;
    {
        LuaState short_lived;
        short_lived.DoString("function h() error('must not run') end");
        lua_getglobal(short_lived.L(), "h");
        kept = Stack<engine::Callback<>>::Check(short_lived.L(), -1);
        lua_pop(short_lived.L(), 1);
    }
    EXPECT_NO_THROW(kept.Invoke());
}

TEST_F(Callbacks, RefreshDropsBindingsWhoseEntriesAreGone) {
    lua.DoString("gm:AddUpdateDelegate(function() end) gm:AddUpdateDelegate(f)");
    const std::size_t bound = lua.DelegateCount();
    // One binding for the anonymous function and one for f; the check is a lower bound.
    EXPECT_GE(bound, 2u);
    Manager::GetInstance().update.Clear();
    // The count falls to 0 as soon as the entries are cleared, before any refresh. The refresh
    // then still reports at least the two bindings that were left over, and f can be bound again
    // afterwards.
    EXPECT_EQ(lua.DelegateCount(), 0u);
    EXPECT_GE(lua.RefreshDelegateMap(), 2u);
    lua.DoString("gm:AddUpdateDelegate(f)");
    Manager::GetInstance().update.Invoke();
    EXPECT_EQ(Log(), "f");
}

namespace {
// Stores a single Lua function as a handle, where Manager keeps chains. Fire passes v to it and
// converts its result to int.
struct Relay {
    script::LuaFunction hook;
    void SetHook(script::LuaFunction f) { hook = std::move(f); }
    int Fire(int v) const { return hook.Invoke<int>(v); }
};
}  // namespace

// Coroutines share the state's registry: handles made inside one work after it ends, and a
// C++ call back into Lua from inside a coroutine runs and returns normally.
TEST_F(Callbacks, CoroutinesMakeAndCallHandles) {
    Relay relay;
    Class<Relay>(lua.L(), "Relay").Method("SetHook", &Relay::SetHook).Method("Fire", &Relay::Fire);
    // Pushed as a pointer, so the script sets the hook on this very object and the Fire(9) at the
    // end uses it.
    Stack<Relay*>::Push(lua.L(), &relay);
    lua_setglobal(lua.L(), "relay");
    // The first resume runs as far as the yield, with Fire(41) calling the hook for 42. The second
    // continues from there and returns Fire(1), which is 2. Both calls go from Lua to C++ and back
    // into Lua while the coroutine is running.
    lua.DoString(R"(
        co = coroutine.create(function()
            gm:AddUpdateDelegate(function() log[#log + 1] = 'from-co' end)
            relay:SetHook(function(v) return v + 1 end)
            local r = relay:Fire(41)
            coroutine.yield(r)
            return relay:Fire(1)
        end)
        ok1, first = coroutine.resume(co)
        ok2, second = coroutine.resume(co)
    )");
    EXPECT_TRUE(Eval<bool>(lua, "ok1 and ok2"));
    EXPECT_EQ(Eval<int>(lua, "first"), 42);
    EXPECT_EQ(Eval<int>(lua, "second"), 2);
    // The coroutine has finished by now, yet the function it registered still runs.
    Manager::GetInstance().update.Invoke();
    EXPECT_EQ(Log(), "from-co");
    EXPECT_EQ(relay.Fire(9), 10);
}

namespace {
struct Unit {
    std::string name = "unit";
};
}  // namespace

// A delegate whose argument is an object by reference hands Lua that object, not a copy.
TEST_F(Callbacks, ReferenceArgumentsAreTheObjectItself) {
    Class<Unit>(lua.L(), "Unit").Field("name", &Unit::name);
    lua.DoString("function rename(u) u.name = 'renamed' end function keep(u) kept = u end");
    lua_getglobal(lua.L(), "rename");
    // The same Lua function is converted twice; only the parameter type of the callback differs,
    // Unit& here and Unit below.
    auto byRef = Stack<engine::Callback<Unit&>>::Check(lua.L(), -1);
    lua_getglobal(lua.L(), "rename");
    auto byValue = Stack<engine::Callback<Unit>>::Check(lua.L(), -1);
    lua_pop(lua.L(), 2);
    Unit u;
    // The by-value call goes first, while u still has its original name. After the by-reference
    // call a wrongly shared object could no longer be told apart.
    byValue.Invoke(u);
    EXPECT_EQ(u.name, "unit");
    byRef.Invoke(u);
    EXPECT_EQ(u.name, "renamed");
}
