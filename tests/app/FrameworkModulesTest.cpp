#include "app/framework/FrameworkSetup.h"
#include "core/FrameworkModule.h"
#include "core/GameManager.h"
#include "script/Bindings.h"
#include "script/LuaState.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
void BindA1(lua_State*) { Log().push_back("bind a1"); }
void BindA2(lua_State*) { Log().push_back("bind a2"); }
void BindB(lua_State*) { Log().push_back("bind b"); }

FrameworkModule Fake(const char* name) {
    FrameworkModule m;
    m.name = name;
    m.registerTypes = [name] { Log().push_back(std::string("types ") + name); };
    m.install = [name] { Log().push_back(std::string("install ") + name); };
    return m;
}

class FrameworkModulesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        GameManager::ClearSteps();
        script::Bindings::Clear();
        Log().clear();
    }
};

// The one list: the engine first, then the framework folders in build order, each filling only
// the slots it owns, with the binders applied in list order after the engine's own.
TEST_F(FrameworkModulesTest, ListIsInBuildOrderAndEachSlotHasOneOwner) {
    std::vector<std::string> names, binders;
    std::map<GameManager::StartStep, std::string> start;
    std::map<GameManager::QuitStep, std::string> quit;
    for (const FrameworkModule& m : FrameworkModules()) {
        names.push_back(m.name);
        for (const auto& b : m.binders) binders.push_back(b.name);
        for (const auto& s : m.startSteps) EXPECT_TRUE(start.emplace(s.step, m.name).second) << m.name;
        for (const auto& s : m.quitSteps) EXPECT_TRUE(quit.emplace(s.step, m.name).second) << m.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"engine", "core", "sdk", "resources", "update", "network", "audio", "effects", "actors", "skills", "timeline", "ui", "map"}));
    EXPECT_EQ(binders, (std::vector<std::string>{"engine-anim", "engine-render", "engine-world", "core", "gamehelper-utility", "gamehelper-animation", "gamehelper-render",
                                                 "gamehelper-world", "gamehelper-particles",
                                                 "sdk", "paths-pools", "bundles", "aesutil", "update", "network",
                                                 "audio", "effects", "rvo", "actors", "skills", "timeline", "ui", "map"}));
    using S = GameManager::StartStep;
    using Q = GameManager::QuitStep;
    EXPECT_EQ(start, (std::map<S, std::string>{{S::SDK, "sdk"}, {S::Paths, "resources"}, {S::Audio, "audio"},
                                                 {S::Network, "network"}, {S::Controllers, "actors"}, {S::Skills, "skills"},
                                                 {S::RVO, "actors"}}));
    EXPECT_EQ(quit, (std::map<Q, std::string>{{Q::UpdateFinish, "update"}, {Q::NetworkDestroy, "network"}}));
}

// Types of every module before any wiring, wiring in list order, binders last and in order;
// the slots a module fills are the ones GameManager runs.
TEST_F(FrameworkModulesTest, InstallRunsTypesThenWiringThenBindersInListOrder) {
    FrameworkModule a = Fake("a");
    a.binders = {{"a1", &BindA1}, {"a2", &BindA2}};
    a.quitSteps = {{GameManager::QuitStep::UpdateFinish, [] { Log().push_back("quit a"); }}};
    FrameworkModule b = Fake("b");
    b.binders = {{"b", &BindB}};
    b.quitSteps = {{GameManager::QuitStep::NetworkDestroy, [] { Log().push_back("quit b"); }}};
    FrameworkModule bare;  // a module with nothing to bring is fine
    bare.name = "bare";

    InstallFrameworkModules({a, bare, b});
    EXPECT_EQ(Log(), (std::vector<std::string>{"types a", "types b", "install a", "install b"}));
    EXPECT_EQ(script::Bindings::Count(), 3u);

    Log().clear();
    script::LuaState lua;
    script::Bindings::ApplyAll(lua.L());
    GameManager::RunQuitStep(GameManager::QuitStep::NetworkDestroy);
    GameManager::RunQuitStep(GameManager::QuitStep::UpdateFinish);
    EXPECT_EQ(Log(), (std::vector<std::string>{"bind a1", "bind a2", "bind b", "quit b", "quit a"}));
}

// A slot filled by two modules is a wiring fault: refused, naming the slot and both modules.
TEST_F(FrameworkModulesTest, SecondOwnerOfASlotIsRefused) {
    struct Case {
        FrameworkModule first, second;
        const char* message;
    };
    FrameworkModule startA = Fake("audio"), startB = Fake("sound");
    startA.startSteps = startB.startSteps = {{GameManager::StartStep::Audio, [] {}}};
    FrameworkModule quitA = Fake("update"), quitB = Fake("patcher");
    quitA.quitSteps = quitB.quitSteps = {{GameManager::QuitStep::UpdateFinish, [] {}}};
    const Case cases[] = {
        {startA, startB, "framework modules: AudioManager.Init is filled by both 'audio' and 'sound'"},
        {quitA, quitB, "framework modules: the quit step UpdateFinish is filled by both 'update' and 'patcher'"},
    };
    for (const Case& c : cases) {
        Reset();
        try {
            InstallFrameworkModules({c.first, c.second});
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // Nothing of the refused list is bound.
        EXPECT_EQ(script::Bindings::Count(), 0u);
    }
}

// Each folder declares and binds its own GameHelper operations; the binders of the list put
// them all on the one table scripts know.
TEST_F(FrameworkModulesTest, EveryFolderAddsItsGameHelperOperationsToTheOneTable) {
    for (const FrameworkModule& m : FrameworkModules())
        for (const auto& b : m.binders) script::Bindings::Register(b.name, b.bind);
    script::LuaState lua;
    script::Bindings::ApplyAll(lua.L());
    struct Case {
        const char* member;
        const char* type;
    };
    const Case cases[] = {
        {"CallLuaFunction", "function"},     // core
        {"JsonParse", "function"},           // core
        {"AddDestoryCall", "function"},      // resources
        {"ReadFile", "function"},            // update
        {"DecryptUserDataStr", "function"},  // update
        {"encryptKey", "string"},            // update
        {"StopGame", "function"},            // sdk
        {"RegCall", "function"},             // ui
        {"IsPointerOverUIObject", "function"},  // ui
    };
    for (const Case& c : cases) {
        lua_getglobal(lua.L(), "GameHelper");
        ASSERT_TRUE(lua_istable(lua.L(), -1));
        lua_getfield(lua.L(), -1, c.member);
        EXPECT_STREQ(luaL_typename(lua.L(), -1), c.type) << c.member;
        lua_pop(lua.L(), 2);
    }
}

} // namespace
