/*
 * Drives the tween library through Lua: scripts create tweens, C++ advances them by hand, and the
 * values are read back from Lua globals or engine objects. Nothing moves until the TweenManager is
 * stepped, so a test builds its tweens first, steps known frame lengths, then compares with
 * hand-worked interpolation. The manager is one instance shared by the tests, hence cleared around
 * each of them. Endings get the closest look: finishing, being killed, a script error, a destroyed
 * object and a closed Lua state are each seen to stop their tween.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/math/Mathf.h"
#include "engine/tween/TweenManager.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "tests/script/ScriptTest.h"

using engine::GameObject;
using engine::LogLevel;
using engine::Ref;
using engine::ScopedLogCapture;
using engine::TweenManager;
using engine::Vector3;
using script::LuaState;
using script::Stack;
using script::testing::ErrorOf;
using script::testing::Eval;

namespace {

// Gives a test an empty TweenManager and a Lua `note` function whose calls build an ordered list,
// so one string comparison checks which callbacks ran, in what order and how often.
class TweenBindings : public script::testing::EngineScriptTest {
protected:
    void SetUp() override {
        TweenManager::Get().Clear();
        EngineScriptTest::SetUp();
        lua.DoString("log = {} function note(s) log[#log + 1] = s end");
    }
    void TearDown() override {
        // Drops the tweens while `lua` is still set up, since they hold functions belonging to
        // that state.
        TweenManager::Get().Clear();
        EngineScriptTest::TearDown();
    }
    // Frames of `dt` seconds, scaled and unscaled alike unless told otherwise.
    void Run(int frames, float dt) { Run(frames, dt, dt); }
    // One Step per frame, not one large step for the whole time. Passing dt 0 with a non-zero
    // unscaled value imitates a time scale of 0.
    void Run(int frames, float dt, float unscaled) {
        for (int i = 0; i < frames; ++i) TweenManager::Get().Step(dt, unscaled);
    }
    float Num(const std::string& expr) { return Eval<float>(lua, expr); }
    bool Bool(const std::string& expr) { return Eval<bool>(lua, expr); }
    std::string Log() { return Eval<std::string>(lua, "table.concat(log, ',')"); }
};

}  // namespace

TEST_F(TweenBindings, NumberTweenRunsThroughLuaGetterAndSetterAndEnds) {
    lua.DoString(R"(
        v = 2
        t = TweenManager.To(function() return v end, function(x) v = x end, 10, 1)
            :SetEase(Ease.Linear)
            :OnStart(function() note('start') end)
            :OnComplete(function() note('complete') end)
            :OnKill(function() note('kill') end)
    )");
    Run(2, 0.25f);
    EXPECT_NEAR(Num("v"), 6.0f, 1e-4f);  // 2 -> 10, halfway
    EXPECT_TRUE(Bool("t:IsActive() and t:IsPlaying() and not t:IsComplete()"));
    EXPECT_NEAR(Num("t:Elapsed()"), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(Num("t:Duration()"), 1.0f);
    // The value arrives at 1 s on the second of these frames; the third goes past the end and must
    // not add a second set of notes.
    Run(3, 0.25f);
    EXPECT_FLOAT_EQ(Num("v"), 10.0f);
    EXPECT_EQ(Log(), "start,complete,kill");
    EXPECT_TRUE(Bool("not t:IsActive() and t:IsComplete()"));
    // Controls on an ended tween do nothing.
    lua.DoString("t:Kill(true) t:Complete() t:Play()");
    EXPECT_EQ(Log(), "start,complete,kill");
}

TEST_F(TweenBindings, SettersChainOnTheSameHandle) {
    lua.DoString(R"(
        v = 0
        t = TweenManager.To(function() return v end, function(x) v = x end, 1, 1)
        s = TweenManager.Sequence()
    )");
    // rawequal bypasses the __eq metamethod, so this proves that the chain returns the very
    // userdata it started from, not an equal new handle.
    EXPECT_TRUE(Bool("rawequal(t:SetEase(Ease.InQuad):SetDelay(0.5):SetLoops(2, LoopType.Yoyo):SetId('a'), t)"));
    EXPECT_TRUE(Bool("rawequal(s:SetDelay(0):Append(TweenManager.DelayedCall(1, function() end)):SetId('s'), s)"));
    EXPECT_EQ(Eval<std::string>(lua, "t:Id()"), "a");
    EXPECT_FLOAT_EQ(Num("t:Delay()"), 0.5f);
    // The full duration counts the loops but not the 0.5 s delay: 2 loops of 1 s give 2. Passing
    // false asks for a single loop.
    EXPECT_FLOAT_EQ(Num("t:Duration()"), 2.0f);
    EXPECT_FLOAT_EQ(Num("t:Duration(false)"), 1.0f);
}

TEST_F(TweenBindings, EnumerationsAreTablesOfTheLibraryIndices) {
    struct Case {
        const char* expr;
        int value;
    } cases[] = {{"Ease.Unset", 0},       {"Ease.Linear", 1},      {"Ease.OutQuad", 6},
                 {"Ease.InOutBounce", 31}, {"LoopType.Restart", 0}, {"LoopType.Yoyo", 1},
                 {"LoopType.Incremental", 2}, {"UpdateType.Fixed", 2}, {"UpdateType.Manual", 3}};
    for (const Case& c : cases) EXPECT_EQ(Eval<int>(lua, c.expr), c.value) << c.expr;
}

TEST_F(TweenBindings, EaseByIndexShapesTheCurveAndBadIndicesAreRefused) {
    lua.DoString(R"(
        a, b, c = 0, 0, 0
        TweenManager.To(function() return a end, function(x) a = x end, 1, 1):SetEase(5)   -- InQuad
        TweenManager.To(function() return b end, function(x) b = x end, 1, 1):SetEase(function(p) return p * p * p end)
    )");
    ScopedLogCapture log;
    // A bad index warns and does not raise, so the tween stays alive and can be measured below.
    lua.DoString("TweenManager.To(function() return c end, function(x) c = x end, 1, 1):SetEase(99)");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Tween.SetEase: no ease has the index 99"));
    // At progress 0.5, InQuad gives 0.5 * 0.5 = 0.25, the script's own cube 0.125, and OutQuad 1 -
    // 0.5 * 0.5 = 0.75.
    Run(1, 0.5f);
    EXPECT_NEAR(Num("a"), 0.25f, 1e-5f);
    EXPECT_NEAR(Num("b"), 0.125f, 1e-5f);
    EXPECT_NEAR(Num("c"), 0.75f, 1e-5f);  // kept the default, OutQuad
}

TEST_F(TweenBindings, VectorAndColorTweensFollowTheEndValueType) {
    // The type of the end value selects the interpolation, and the components move side by side:
    // halfway to (2, 4, 6) is (1, 2, 3).
    lua.DoString(R"(
        p = Vector3.New(0, 0, 0)
        q = Vector2.New(0, 0)
        col = Color.New(0, 0, 0, 1)
        TweenManager.To(function() return p end, function(x) p = x end, Vector3.New(2, 4, 6), 1):SetEase(Ease.Linear)
        TweenManager.To(function() return q end, function(x) q = x end, Vector2.New(1, -1), 1):SetEase(Ease.Linear)
        TweenManager.To(function() return col end, function(x) col = x end, Color.New(1, 0.5, 0, 1), 1):SetEase(Ease.Linear)
    )");
    Run(1, 0.5f);
    // The comma expression pushes the global p and yields -1, the stack index where it then lies;
    // the pop below restores the stack.
    EXPECT_EQ(Stack<Vector3>::Get(lua.L(), (lua_getglobal(lua.L(), "p"), -1)), (Vector3{1, 2, 3}));
    lua_pop(lua.L(), 1);
    EXPECT_TRUE(Bool("getmetatable(p) == getmetatable(Vector3.New(0, 0, 0))"));
    EXPECT_NEAR(Num("q.x"), 0.5f, 1e-5f);
    EXPECT_NEAR(Num("q.y"), -0.5f, 1e-5f);
    EXPECT_NEAR(Num("col.r"), 0.5f, 1e-5f);
    EXPECT_NEAR(Num("col.g"), 0.25f, 1e-5f);
    EXPECT_TRUE(Bool("getmetatable(col) == getmetatable(Color.New(0, 0, 0, 0))"));
}

TEST_F(TweenBindings, BadArgumentsToToAreLuaErrors) {
    EXPECT_NE(ErrorOf(lua, "TweenManager.To(function() return 0 end, function() end, 'x', 1)")
                  .find("number, Vector2, Vector3 or Color expected"),
              std::string::npos);
    EXPECT_NE(ErrorOf(lua, "TweenManager.To(function() return 0 end, function() end, Quaternion.New(0, 0, 0, 1), 1)")
                  .find("number, Vector2, Vector3 or Color expected"),
              std::string::npos);
    EXPECT_NE(ErrorOf(lua, "TweenManager.To(nil, function() end, 1, 1)").find("bad argument #1"), std::string::npos);
    // The refused calls must leave no half-made tween behind in the manager.
    EXPECT_EQ(TweenManager::Get().TotalActiveTweens(), 0);
}

TEST_F(TweenBindings, DelayedCallRunsOnUnscaledTimeUnlessTold) {
    lua.DoString(R"(
        d = TweenManager.DelayedCall(1, function() note('unscaled') end)
        TweenManager.DelayedCall(1, function() note('scaled') end, false)
    )");
    Run(9, 0.0f, 0.1f);  // time scale 0
    EXPECT_EQ(Log(), "");
    // The second extra step carries the sum to 1.1 s, so rounding in ten additions of 0.1 cannot
    // decide the result.
    Run(2, 0.0f, 0.1f);
    EXPECT_EQ(Log(), "unscaled");
    EXPECT_FALSE(Bool("d:IsActive()"));
    Run(11, 0.1f, 0.1f);
    EXPECT_EQ(Log(), "unscaled,scaled");
}

TEST_F(TweenBindings, SequencePlaysItsPartsInOrder) {
    // Resulting timeline: a runs 0 to 1, b joins it at 0 and ends at 0.5, the interval lasts to
    // 1.5, 'mid' fires there, and c runs 1.5 to 2.5. InsertCallback takes an absolute time, so
    // 'early' fires at 0.25 although it is added last and lies inside the first 0.5 s step.
    lua.DoString(R"(
        a, b, c = 0, 0, 0
        local function to(get, set, e, d)
            return TweenManager.To(get, set, e, d):SetEase(Ease.Linear)
        end
        s = TweenManager.Sequence()
            :Append(to(function() return a end, function(x) a = x end, 1, 1))
            :Join(to(function() return b end, function(x) b = x end, 2, 0.5))
            :AppendInterval(0.5)
            :AppendCallback(function() note('mid') end)
            :Append(to(function() return c end, function(x) c = x end, 4, 1))
            :InsertCallback(0.25, function() note('early') end)
            :OnComplete(function() note('done') end)
    )");
    EXPECT_FLOAT_EQ(Num("s:Duration()"), 2.5f);
    Run(1, 0.5f);  // 0.5
    EXPECT_NEAR(Num("a"), 0.5f, 1e-5f);
    EXPECT_NEAR(Num("b"), 2.0f, 1e-5f);
    EXPECT_EQ(Log(), "early");
    Run(2, 0.5f);  // 1.5: the interval ended, the callback ran, c has not started
    EXPECT_NEAR(Num("a"), 1.0f, 1e-5f);
    EXPECT_NEAR(Num("c"), 0.0f, 1e-5f);
    EXPECT_EQ(Log(), "early,mid");
    Run(1, 0.5f);  // 2.0
    EXPECT_NEAR(Num("c"), 2.0f, 1e-5f);
    Run(1, 0.5f);
    EXPECT_NEAR(Num("c"), 4.0f, 1e-5f);
    EXPECT_EQ(Log(), "early,mid,done");
    EXPECT_FALSE(Bool("s:IsActive()"));
}

TEST_F(TweenBindings, KillWithAndWithoutCompleting) {
    lua.DoString(R"(
        a, b = 0, 0
        ta = TweenManager.To(function() return a end, function(x) a = x end, 10, 1):SetEase(Ease.Linear)
            :OnComplete(function() note('a done') end):OnKill(function() note('a killed') end)
        tb = TweenManager.To(function() return b end, function(x) b = x end, 10, 1):SetEase(Ease.Linear)
            :OnComplete(function() note('b done') end):OnKill(function() note('b killed') end)
    )");
    Run(1, 0.5f);
    // Kill() stops at the value reached, 5, and runs OnKill alone; Kill(true) first jumps to the
    // end value 10 and runs OnComplete before OnKill.
    lua.DoString("ta:Kill() tb:Kill(true)");
    EXPECT_NEAR(Num("a"), 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Num("b"), 10.0f);
    EXPECT_EQ(Log(), "a killed,b done,b killed");
    Run(2, 0.5f);
    EXPECT_NEAR(Num("a"), 5.0f, 1e-4f);
    EXPECT_EQ(TweenManager::Get().TotalActiveTweens(), 0);
}

TEST_F(TweenBindings, PauseAndPlayHoldTheTween) {
    lua.DoString(R"(
        v = 0
        t = TweenManager.To(function() return v end, function(x) v = x end, 1, 1):SetEase(Ease.Linear)
    )");
    Run(1, 0.25f);
    lua.DoString("t:Pause()");
    EXPECT_FALSE(Bool("t:IsPlaying()"));
    Run(2, 0.25f);
    EXPECT_NEAR(Num("v"), 0.25f, 1e-5f);
    lua.DoString("t:Play()");
    Run(1, 0.25f);
    EXPECT_NEAR(Num("v"), 0.5f, 1e-5f);
}

TEST_F(TweenBindings, KillByIdAndByTarget) {
    Ref<GameObject> go = GameObject::Create("Mover");
    SetGlobal("tr", go->transform());
    // Four tweens: one marked by an id, one aimed at a plain Lua table, one with neither, and a
    // DOMove whose target is the transform without SetTarget being called.
    lua.DoString(R"(
        owner = {}
        local function make(id)
            return TweenManager.To(function() return 0 end, function() end, 1, 10)
                :OnKill(function() note(id) end)
        end
        make('byId'):SetId('fx')
        make('byTable'):SetTarget(owner)
        make('free')
        tr:DOMove(Vector3.New(1, 0, 0), 10):OnKill(function() note('move') end)
    )");
    EXPECT_TRUE(Bool("TweenManager.IsTweening(owner) and TweenManager.IsTweening(tr)"));
    EXPECT_EQ(Eval<int>(lua, "#TweenManager.TweensByTarget(tr)"), 1);
    EXPECT_EQ(Eval<int>(lua, "TweenManager.KillById('fx')"), 1);
    EXPECT_EQ(Eval<int>(lua, "TweenManager.KillByTarget(owner)"), 1);
    EXPECT_EQ(Eval<int>(lua, "tr:DOKill()"), 1);
    EXPECT_EQ(Log(), "byId,byTable,move");
    // A destroyed object names no target: untargeted tweens are left alone.
    lua.DoString("dead = GameObject.New('dead').transform");
    lua.DoString("Object.DestroyImmediate(dead.gameObject)");
    EXPECT_EQ(Eval<int>(lua, "TweenManager.KillByTarget(dead)"), 0);
    // An argument that is a destroyed object differs from no argument: this call ends 0 tweens,
    // the bare KillAll() below ends the remaining 1.
    EXPECT_EQ(Eval<int>(lua, "TweenManager.KillAll(dead)"), 0);
    EXPECT_EQ(TweenManager::Get().TotalActiveTweens(), 1);
    EXPECT_EQ(Eval<int>(lua, "TweenManager.KillAll()"), 1);
    EXPECT_EQ(Log(), "byId,byTable,move,free");
}

TEST_F(TweenBindings, TransformShortcutsMoveScaleAndRotate) {
    Ref<GameObject> parent = GameObject::Create("Parent");
    Ref<GameObject> go = GameObject::Create("Child");
    go->transform()->SetParent(parent->transform(), false);
    parent->transform()->SetPosition({10, 0, 0});
    SetGlobal("tr", go->transform());
    SetGlobal("root", parent->transform());
    lua.DoString(R"(
        tr:DOLocalMove(Vector3.New(0, 2, 0), 1):SetEase(Ease.Linear)
        tr:DOScale(3, 1):SetEase(Ease.Linear)
        root:DORotate(Vector3.New(0, 10, 0), 1):SetEase(Ease.Linear)
    )");
    // Set after DORotate but before the first step: the start value is read when the tween begins,
    // so it runs from 350. A start of 0 taken at creation would give 5 at half time.
    parent->transform()->SetEulerAngles({0, 350, 0});
    Run(1, 0.5f);
    EXPECT_NEAR(go->transform()->localPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(go->transform()->localScale().x, 2.0f, 1e-5f);
    // 350 -> 10 goes the short way, through 0.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(0.0f, parent->transform()->eulerAngles().y), 0.0f, 1e-3f);
    Run(1, 0.5f);
    EXPECT_NEAR(parent->transform()->eulerAngles().y, 10.0f, 1e-3f);
    EXPECT_NEAR(go->transform()->localScale().z, 3.0f, 1e-5f);

    // DOMove works on the world position though the child has a parent: from x = 10 to 0 gives 5
    // halfway.
    lua.DoString("m = tr:DOMove(Vector3.New(0, 0, 0), 1):SetEase(Ease.Linear)");
    Run(1, 0.5f);
    EXPECT_NEAR(go->transform()->position().x, 5.0f, 1e-4f);  // from the world position (10, 2, 0)
    engine::Object::DestroyImmediate(go.get());
    Run(1, 0.1f);
    EXPECT_FALSE(Bool("m:IsActive()"));
}

TEST_F(TweenBindings, RelativeRotationAddsToTheStartAngles) {
    Ref<GameObject> go = GameObject::Create("Spinner");
    go->transform()->SetLocalEulerAngles({0, 30, 0});
    SetGlobal("tr", go->transform());
    // Relative means the target is 30 + 90 = 120, so halfway is 75; an absolute target of 90 would
    // give 60.
    lua.DoString("tr:DOLocalRotate(Vector3.New(0, 90, 0), 1):SetRelative():SetEase(Ease.Linear)");
    Run(1, 0.5f);
    EXPECT_NEAR(go->transform()->localEulerAngles().y, 75.0f, 1e-3f);
    Run(1, 0.5f);
    EXPECT_NEAR(go->transform()->localEulerAngles().y, 120.0f, 1e-3f);
}

TEST_F(TweenBindings, LuaFunctionsAreReleasedWhenTheTweenEnds) {
    const std::size_t before = lua.DelegateCount();
    lua.DoString(R"(
        v = 0
        TweenManager.To(function() return v end, function(x) v = x end, 1, 0.5)
            :OnUpdate(function() end):OnComplete(function() end)
        k = TweenManager.DelayedCall(5, function() end):OnKill(function() end)
        s = TweenManager.Sequence():AppendCallback(function() end):AppendInterval(0.5)
    )");
    // Seven functions are held: getter, setter, OnUpdate and OnComplete of the first tween, the
    // delayed call and its OnKill, and the sequence callback.
    EXPECT_EQ(lua.DelegateCount(), before + 7);
    // The first tween and the sequence finish at 0.5 s, while the 5 s call has to be killed. No
    // collection is asked for and k and s are still held, so the release has to come from the
    // tweens ending.
    Run(1, 0.5f);
    lua.DoString("k:Kill()");
    EXPECT_EQ(lua.DelegateCount(), before);
}

TEST_F(TweenBindings, TweensOfAClosedStateEndWithoutCallingIt) {
    auto other = std::make_unique<LuaState>();
    script::BindEngine(other->L());
    other->DoString(R"(
        v = 0
        TweenManager.To(function() return v end, function(x) v = x end, 1, 1):OnKill(function() error('called') end)
        TweenManager.DelayedCall(0.5, function() error('called') end):SetLoops(-1)
    )");
    Run(1, 0.25f);
    EXPECT_NEAR(Eval<float>(*other, "v"), 0.4375f, 1e-4f);  // OutQuad at a quarter
    // The tweens belong to the manager, not to the state, so they outlive it and meet a closed
    // state at the next step. That step would take the delayed call past its 0.5 s if it still
    // ran.
    other.reset();
    ScopedLogCapture log;
    Run(1, 0.5f);
    EXPECT_EQ(TweenManager::Get().TotalActiveTweens(), 0);
    EXPECT_EQ(log->Count(LogLevel::Error) + log->Count(LogLevel::Exception), 0u);
}

TEST_F(TweenBindings, AScriptErrorInACallbackEndsOnlyItsTween) {
    lua.DoString(R"(
        a, b = 0, 0
        bad = TweenManager.To(function() return a end, function(x) a = x end, 1, 1)
            :OnUpdate(function() error('tween update broke') end)
        good = TweenManager.To(function() return b end, function(x) b = x end, 1, 1):SetEase(Ease.Linear)
    )");
    ScopedLogCapture log;
    Run(2, 0.25f);
    // Two frames ran but one error is logged: the failing tween ended in the first.
    auto errors = log->Texts(LogLevel::Exception);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("tween update broke"), std::string::npos) << errors[0];
    EXPECT_FALSE(Bool("bad:IsActive()"));
    EXPECT_NEAR(Num("b"), 0.5f, 1e-5f);

    // Failing from a control call made by the script: the error reaches the script, the
    // tween is over (its OnComplete does not run again at the next step).
    lua.DoString(R"(
        n = 0
        c = TweenManager.To(function() return 0 end, function() end, 1, 1)
            :OnComplete(function() n = n + 1 error('complete broke') end)
        ok, err = pcall(function() c:Complete() end)
    )");
    EXPECT_FALSE(Bool("ok"));
    EXPECT_NE(Eval<std::string>(lua, "err").find("complete broke"), std::string::npos);
    EXPECT_FALSE(Bool("c:IsActive()"));
    // 2.5 s is well past the 1 s duration, so a tween still alive would complete again and raise n
    // to 2.
    Run(5, 0.5f);
    EXPECT_EQ(Eval<int>(lua, "n"), 1);
}

TEST_F(TweenBindings, LoopsAndUnknownLoopTypes) {
    lua.DoString(R"(
        v = 0
        steps = 0
        TweenManager.To(function() return v end, function(x) v = x end, 10, 1):SetEase(Ease.Linear)
            :SetLoops(3, LoopType.Yoyo):OnStepComplete(function() steps = steps + 1 end)
    )");
    Run(3, 0.5f);  // 1.5 s: back half of the second play
    // Yoyo runs the second play from 10 back to 0, so 1.5 s gives 5; the step count is 1 because
    // one play has ended so far, at 1 s.
    EXPECT_NEAR(Num("v"), 5.0f, 1e-4f);
    EXPECT_EQ(Eval<int>(lua, "steps"), 1);
    ScopedLogCapture log;
    lua.DoString("w = 0 TweenManager.To(function() return w end, function(x) w = x end, 1, 1):SetLoops(2, 7)");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Tween.SetLoops: unknown loop type 7; Restart is used"));
}

TEST_F(TweenBindings, OneTweenIsOneLuaValue) {
    // Table lookup compares userdata by identity, without __eq, so a fetch that made a new
    // userdata would give '?'.
    lua.DoString(R"(
        tr = GameObject.New("Mover").transform
        m = tr:DOMove(Vector3.New(1, 0, 0), 1)
        s = TweenManager.Sequence():SetTarget(tr)
        d = TweenManager.DelayedCall(1, function() end):SetTarget(tr)
        keys = { [m] = "m", [s] = "s", [d] = "d" }
        found = {}
        for _, t in ipairs(TweenManager.TweensByTarget(tr)) do found[#found + 1] = keys[t] or "?" end
    )");
    // Fetched again, each tween is the very value the script holds (so it works as a key),
    // and a sequence comes back as a Sequence.
    EXPECT_EQ(Eval<std::string>(lua, "table.concat(found, ',')"), "m,s,d");
    EXPECT_TRUE(Bool("rawequal(TweenManager.TweensByTarget(tr)[2], s) and TweenManager.TweensByTarget(tr)[2].Append ~= nil"));
    EXPECT_TRUE(Bool("m ~= s and s ~= d and m ~= tr and m ~= nil"));

    // A handle that reached Lua another way (a fresh userdata) still equals the others.
    engine::Tween* m = Eval<engine::Tween*>(lua, "m");
    ASSERT_NE(m, nullptr);
    // Wraps the same core in a new userdata: equality has to look past the userdata, while
    // rawequal still tells the two apart.
    Stack<engine::Tween>::Push(lua.L(), engine::Tween(m->core()));
    lua_setglobal(lua.L(), "other");
    EXPECT_TRUE(Bool("other == m and m == other and not rawequal(other, m) and other ~= d"));
    EXPECT_TRUE(Bool("other:IsActive()"));

    // Once the script lets go of its handles, a fetch makes a new, working one.
    lua.DoString("m, s, d, other, keys, found = nil collectgarbage() collectgarbage()");
    // The keys table had to be cleared too, since it holds the handles. A userdata with a
    // finalizer is freed in a cycle after its finalizer ran, hence two collections.
    EXPECT_TRUE(Bool("TweenManager.TweensByTarget(tr)[1]:IsActive()"));
    EXPECT_EQ(Eval<int>(lua, "#TweenManager.TweensByTarget(tr)"), 3);
}

TEST_F(TweenBindings, RestartRewindsAndPlaysAgain) {
    lua.DoString(R"(
        v = 0
        t = TweenManager.To(function() return v end, function(x) v = x end, 10, 1):SetEase(Ease.Linear):SetDelay(0.5)
    )");
    Run(8, 0.125f);  // the delay, then half of the tween
    EXPECT_NEAR(Num("v"), 5.0f, 1e-4f);
    // The rewind writes 0 through the setter at once, without waiting for a step.
    EXPECT_TRUE(Bool("rawequal(t:Restart(), t) and v == 0"));
    Run(4, 0.125f);  // in the delay again
    EXPECT_EQ(Num("v"), 0.0f);
    // Passing false skips the delay, so the same 0.5 s now reaches the middle.
    lua.DoString("t:Restart(false)");
    Run(4, 0.125f);
    EXPECT_NEAR(Num("v"), 5.0f, 1e-4f);

    // A setter failing while rewinding ends that tween, and the error reaches the script.
    lua.DoString(R"(
        w, broken = 0, false
        bad = TweenManager.To(function() return w end, function(x) if broken then error("setter broke") end w = x end, 1, 1)
    )");
    // Two frames start the tween, so that Restart has a value to write back through the setter.
    Run(2, 0.125f);
    lua.DoString("broken = true");
    EXPECT_NE(ErrorOf(lua, "bad:Restart()").find("setter broke"), std::string::npos);
    EXPECT_FALSE(Bool("bad:IsActive()"));
    // t has used 0.75 s of its 1 s by now, so it is active unless the other tween's failure
    // touched it.
    EXPECT_TRUE(Bool("t:IsActive()"));
}
