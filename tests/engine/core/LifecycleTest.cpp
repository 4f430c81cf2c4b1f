/*
 * Records the order of component callbacks while objects are created, run through frames, switched
 * off and on, and destroyed. Recorder components append their calls to a shared list, and
 * TakeCalls returns that list and empties it, so each check sees just what happened since the
 * previous one. FrameDriver::RunFrame advances the engine by one frame. A very large fixed delta
 * time is set where FixedUpdate would only add noise to the expected lists.
 */
#include <stdexcept>

#include "TestComponents.h"
#include "engine/core/Lifecycle.h"
#include "engine/log/Debug.h"

namespace enginetest {

using Lifecycles = Frame;
using Strings = std::vector<std::string>;

TEST_F(Lifecycles, OrderFromCreationThroughFramesToDestruction) {
    Ref<GameObject> go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(TakeCalls(), (Strings{"A.Awake", "A.OnEnable"})) << "Awake and OnEnable at once";
    Time::SetFixedDeltaTime(1.0f / 60.0f);  // one fixed step per frame at 60 fps
    FrameDriver::RunFrame();
    EXPECT_EQ(TakeCalls(), (Strings{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
    FrameDriver::RunFrame();
    EXPECT_EQ(TakeCalls(), (Strings{"A.FixedUpdate", "A.Update", "A.LateUpdate"})) << "Start runs once";
    // Destroy only queues the object. It still gets a full round of frame calls in the next frame,
    // and OnDisable and OnDestroy follow after LateUpdate.
    Object::Destroy(go);
    EXPECT_TRUE(go) << "Destroy waits for the end of the frame";
    EXPECT_TRUE(TakeCalls().empty());
    FrameDriver::RunFrame();
    EXPECT_EQ(TakeCalls(), (Strings{"A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_FALSE(go);
}

TEST_F(Lifecycles, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
    Ref<GameObject> host = GameObject::Create("Host");
    auto* r = host->AddComponent<Recorder>();
    Ref<GameObject> late;
    r->onUpdate = [&](Recorder& self) {
        // The callback runs on each Update of Host, so without this guard the second frame would
        // create another object.
        if (late) return;
        late = GameObject::Create("Late");
        late->AddComponent<Recorder>();
        (void)self;
    };
    Time::SetFixedDeltaTime(10.0f);  // no fixed steps in these frames
    FrameDriver::RunFrame();
    // Late wakes inside Host's Update, so its Awake and OnEnable fall between Host.Update and
    // Host.LateUpdate. It joins the frame phases only in the next frame, and therefore misses even
    // this frame's LateUpdate.
    EXPECT_EQ(TakeCalls(), (Strings{"Host.Awake", "Host.OnEnable", "Host.Start", "Host.Update", "Late.Awake",
                                    "Late.OnEnable", "Host.LateUpdate"}));
    FrameDriver::RunFrame();
    EXPECT_EQ(TakeCalls(), (Strings{"Late.Start", "Host.Update", "Late.Update", "Host.LateUpdate", "Late.LateUpdate"}));
}

TEST_F(Lifecycles, DeactivationDisablesAndReactivationEnablesWithoutSecondAwake) {
    Ref<GameObject> parent = GameObject::Create("P");
    Ref<GameObject> child = GameObject::Create("C", parent->transform());
    child->AddComponent<Recorder>();
    TakeCalls();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // A parent's state changes activeInHierarchy of its children and leaves their own flag alone,
    // which is why reactivating the parent is enough to bring C back.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(TakeCalls(), (Strings{"C.OnDisable"}));
    Time::SetFixedDeltaTime(10.0f);
    FrameDriver::RunFrame();
    EXPECT_TRUE(TakeCalls().empty()) << "inactive objects get no frame calls, not even Start";
    parent->SetActive(true);
    EXPECT_EQ(TakeCalls(), (Strings{"C.OnEnable"}));
    FrameDriver::RunFrame();
    // Start had never run, because no frame passed while C was active. It stays pending through
    // the inactive time and comes before the first Update.
    EXPECT_EQ(TakeCalls(), (Strings{"C.Start", "C.Update", "C.LateUpdate"}));
}

TEST_F(Lifecycles, ComponentOnInactiveObjectAwakesOnFirstActivation) {
    Ref<GameObject> go = GameObject::Create("I");
    // The object must be inactive before the component is added; on an active object AddComponent
    // would run Awake at once.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    EXPECT_TRUE(TakeCalls().empty());
    r->SetEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(TakeCalls(), (Strings{"I.Awake"})) << "Awake runs even when the component is disabled";
    // OnEnable needs both an active object and an enabled component, so it comes only now,
    // separately from Awake.
    r->SetEnabled(true);
    EXPECT_EQ(TakeCalls(), (Strings{"I.OnEnable"}));
    EXPECT_TRUE(r->isActiveAndEnabled());
}

TEST_F(Lifecycles, DestroyImmediateAndDestroyOfComponentsAndChildren) {
    Ref<GameObject> root = GameObject::Create("R");
    Ref<GameObject> kid = GameObject::Create("K", root->transform());
    kid->AddComponent<Recorder>();
    root->AddComponent<Recorder>();
    TakeCalls();
    Ref<Counter> counter(root->AddComponent<Counter>());
    Object::Destroy(counter);
    EXPECT_TRUE(counter);
    FrameDriver::RunFrame();
    EXPECT_FALSE(counter) << "a destroyed component is gone after the frame";
    EXPECT_TRUE(root);
    // The frame above also recorded Start and Update calls for R and K, which would spoil the list
    // checked below.
    TakeCalls();
    Object::DestroyImmediate(root);
    EXPECT_FALSE(root);
    EXPECT_FALSE(kid) << "children go with their parent";
    // OnDisable goes through the whole tree, parent first, before the first OnDestroy. K can
    // therefore still reach R while it is being disabled.
    EXPECT_EQ(TakeCalls(), (Strings{"R.OnDisable", "K.OnDisable", "R.OnDestroy", "K.OnDestroy"}));
    EXPECT_EQ(Lifecycle::ObjectCount(), 0u);
}

TEST_F(Lifecycles, DestroyDelayCountsScaledTime) {
    Ref<GameObject> go = GameObject::Create("D");
    Object::Destroy(go, 0.5f);
    // At 10 frames per second a frame is worth 0.1 s, so the 0.5 s delay runs out in the fifth
    // frame. The limit of 100 in the loop keeps a failure from hanging the test.
    FrameDriver::SetTargetFrameRate(10);
    int frames = 0;
    while (go && frames < 100) {
        FrameDriver::RunFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 5);
}

TEST_F(Lifecycles, DestroyTransformIsRefused) {
    ScopedLogCapture log;
    Ref<GameObject> go = GameObject::Create("T");
    // An object must keep its Transform, so the deferred and the immediate form are both refused
    // with one error each. The frame run afterwards shows that nothing was left in the queue.
    Object::Destroy(go->transform());
    Object::DestroyImmediate(go->transform());
    FrameDriver::RunFrame();
    EXPECT_TRUE(go);
    EXPECT_NE(go->transform(), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Error), 2u);
}

TEST_F(Lifecycles, ExceptionInOneUpdateIsLoggedAndOthersStillRun) {
    ScopedLogCapture log;
    Ref<GameObject> a = GameObject::Create("A");
    // A is created before B, so the exception is thrown while B's Update is still to come. A
    // itself is not switched off by it: its LateUpdate is expected in the same frame.
    a->AddComponent<Recorder>()->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    Ref<GameObject> b = GameObject::Create("B");
    b->AddComponent<Recorder>();
    TakeCalls();
    Time::SetFixedDeltaTime(10.0f);
    FrameDriver::RunFrame();
    auto calls = TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "B.Update"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "A.LateUpdate"), calls.end());
    EXPECT_TRUE(log->Contains(LogLevel::Exception, "boom"));
}

TEST_F(Lifecycles, OnlyComponentsOverridingAPhaseAreVisited) {
    Ref<GameObject> go = GameObject::Create("Phases");
    go->AddComponent<Counter>();
    go->AddComponent<Holder>();
    // Counter overrides Update and Holder overrides no phase, so two components give a count of
    // one. Deactivating the object below takes Counter off the list again.
    EXPECT_EQ(Lifecycle::RunningCount(FramePhase::Update), 1u);
    EXPECT_EQ(Lifecycle::RunningCount(FramePhase::LateUpdate), 0u);
    EXPECT_EQ(Lifecycle::RunningCount(FramePhase::FixedUpdate), 0u);
    go->SetActive(false);
    EXPECT_EQ(Lifecycle::RunningCount(FramePhase::Update), 0u);
}

TEST_F(Lifecycles, ShutdownCallsOnApplicationQuitThenDestroysEverything) {
    Ref<GameObject> a = GameObject::Create("A");
    a->AddComponent<Recorder>();
    // A now lives outside the ordinary scenes, so Shutdown has to reach both places.
    Object::DontDestroyOnLoad(a);
    Ref<GameObject> b = GameObject::Create("B");
    b->AddComponent<Recorder>();
    TakeCalls();
    FrameDriver::Shutdown();
    // Both objects hear OnApplicationQuit before either is torn down. After that each object is
    // disabled and destroyed in turn, unlike a tree under DestroyImmediate, where the OnDisable
    // calls all come first.
    EXPECT_EQ(TakeCalls(), (Strings{"A.OnApplicationQuit", "B.OnApplicationQuit", "A.OnDisable", "A.OnDestroy",
                                    "B.OnDisable", "B.OnDestroy"}));
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

} // namespace enginetest
