/*
 * Checks the named pools of ObjectPoolManager. A pool clones its template and lends the clones out
 * as shared wrappers, whose _go refers to the real object. A released wrapper waits in
 * availableObjStack while its object hangs under one root shared by all pools, and a later Get
 * takes it from there. A wrapper can outlive its object, so the tests look at which wrapper comes
 * back, whether its _go is alive and where the object is parented.
 */
#include "resources/SceneObjectPool.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Debug.h"

#include <gtest/gtest.h>

using engine::GameObject;
using engine::LogLevel;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

class SceneObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectPoolManager::ResetInstance();
        bullet = GameObject::Create("Bullet");
        spark = GameObject::Create("Spark");
    }
    void TearDown() override {
        ObjectPoolManager::ResetInstance();
        engine::Lifecycle::DestroyAll(true);
        engine::SceneManager::Reset();
    }

    // The wrapper and its object are tested first, so a wrapper whose object has died counts as
    // not being under the root and is never followed.
    static bool UnderSharedRoot(const PoolSceneObjectPtr& p) {
        Transform* root = ObjectPoolManager::GetInstance()->PoolRoot();
        return p && p->_go && p->_go->transform()->IsChildOf(root);
    }

    ObjectPoolManager& manager() { return *ObjectPoolManager::GetInstance(); }

    Ref<GameObject> bullet;
    Ref<GameObject> spark;
};

} // namespace

TEST_F(SceneObjectPoolTest, LastReleasedIsHandedOutFirst) {
    manager().CreatePool("bullets", bullet);
    PoolSceneObjectPtr a = manager().Get("bullets");
    PoolSceneObjectPtr b = manager().Get("bullets");
    ASSERT_TRUE(a && b && a->_go && b->_go);
    // Nothing has been released yet, so the second Get must make another clone instead of sharing
    // the first.
    EXPECT_NE(a->_go, b->_go);
    // Releasing a and then b puts b on top, so b comes out first. Comparing the pointers shows
    // that the wrapper itself is reused, not a new one around the same object.
    manager().Release("bullets", a);
    manager().Release("bullets", b);
    EXPECT_TRUE(UnderSharedRoot(a));
    EXPECT_TRUE(UnderSharedRoot(b));
    EXPECT_EQ(manager().Get("bullets"), b);
    EXPECT_EQ(manager().Get("bullets"), a);
}

TEST_F(SceneObjectPoolTest, ReleaseKeepsWorldPositionAndTakingWithAPositionMovesOnlyIdleObjects) {
    auto pool = manager().CreatePool("bullets", bullet);
    PoolSceneObjectPtr a = pool->NextAvailableObject(Vector3{9, 9, 9});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->_go->transform()->position(), bullet->transform()->position()); // new: not moved
    a->_go->transform()->SetPosition(Vector3{1, 2, 3});
    manager().Release("bullets", a);
    EXPECT_EQ(a->_go->transform()->position(), (Vector3{1, 2, 3}));
    // The pool now has an idle object, so the same call that ignored its position above moves the
    // object this time.
    PoolSceneObjectPtr again = pool->NextAvailableObject(Vector3{4, 5, 6});
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->_go->transform()->position(), (Vector3{4, 5, 6}));
}

TEST_F(SceneObjectPoolTest, SetCapacityFillsThePoolAndRunsTheCreateCall) {
    auto pool = manager().CreatePool("sparks", spark);
    int created = 0;
    // The call must be set before SetCapacity, because the objects are created inside that
    // function. The counter is captured by reference and outlives the calls made here.
    pool->onCreateCall = Callback<PoolSceneObjectPtr>([&](PoolSceneObjectPtr p) {
        EXPECT_TRUE(p && p->_go);
        ++created;
    });
    pool->SetCapacity(3, 100);
    EXPECT_EQ(pool->poolSize, 3);
    EXPECT_EQ(created, 3);
    ASSERT_EQ(pool->availableObjStack.size(), 3u);
    for (const auto& p : pool->availableObjStack) EXPECT_TRUE(UnderSharedRoot(p));
    // Three objects are idle, so this Get takes one of them and the count stays at 3.
    manager().Get("sparks");
    EXPECT_EQ(created, 3);
}

TEST_F(SceneObjectPoolTest, CreatePoolTwiceReplacesWithoutDestroying) {
    auto first = manager().CreatePool("fx", bullet);
    // Taking one object and giving it back leaves the first pool with an idle object before its
    // name is taken over.
    PoolSceneObjectPtr idle = manager().Get("fx");
    manager().Release("fx", idle);
    auto second = manager().CreatePool("fx", spark);
    EXPECT_NE(first, second);
    EXPECT_EQ(manager().GetPool("fx"), second);
    EXPECT_TRUE(second->availableObjStack.empty());
    // Ordinary destruction waits for the end of the frame. Without this step an object already
    // marked for destruction would still look alive below.
    engine::Lifecycle::RunEndOfFrame();
    EXPECT_TRUE(UnderSharedRoot(idle)); // the first pool's idle object stays under the root
    PoolSceneObjectPtr fresh = manager().Get("fx");
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, idle);
    // The name of the clone shows that the second pool's template was used.
    EXPECT_EQ(fresh->_go->name(), "Spark(Clone)");
}

TEST_F(SceneObjectPoolTest, DestroyPoolLeavesOtherPoolsObjectsAlone) {
    manager().CreatePool("bullets", bullet);
    manager().CreatePool("sparks", spark);
    PoolSceneObjectPtr b = manager().Get("bullets");
    PoolSceneObjectPtr s = manager().Get("sparks");
    manager().Release("bullets", b);
    manager().Release("sparks", s);
    Transform* sharedRoot = manager().PoolRoot();

    // Idle objects of both pools hang under the same root, so destroying one pool must remove its
    // own objects only and leave the root in place.
    manager().DestroyPool("bullets");
    engine::Lifecycle::RunEndOfFrame();
    // The test still holds the wrapper, so b is not null; only the object behind it is gone, and
    // _go tests false.
    EXPECT_FALSE(b->_go);
    EXPECT_EQ(manager().GetPool("bullets"), nullptr);
    EXPECT_EQ(manager().PoolRoot(), sharedRoot);
    // The surviving pool hands out its own idle object, alive.
    PoolSceneObjectPtr again = manager().Get("sparks");
    EXPECT_EQ(again, s);
    ASSERT_TRUE(again->_go);
    manager().DestroyPool("no such pool");
}

TEST_F(SceneObjectPoolTest, IdleObjectsDestroyedElsewhereAreNeverHandedOut) {
    auto pool = manager().CreatePool("bullets", bullet);
    PoolSceneObjectPtr a = manager().Get("bullets");
    PoolSceneObjectPtr b = manager().Get("bullets");
    manager().Release("bullets", a);
    manager().Release("bullets", b);
    // Someone destroys the whole shared root with both idle objects.
    engine::Object::DestroyImmediate(manager().PoolRoot()->gameObject());
    // DestroyImmediate has taken effect, so both wrappers on the stack refer to dead objects. Get
    // discards them and makes a new clone, which is why the stack is empty afterwards although
    // nothing usable was taken from it.
    PoolSceneObjectPtr next = manager().Get("bullets");
    ASSERT_TRUE(next && next->_go);
    EXPECT_NE(next, a);
    EXPECT_NE(next, b);
    EXPECT_TRUE(pool->availableObjStack.empty());
    // Releasing makes a new root for the pool.
    manager().Release("bullets", next);
    EXPECT_TRUE(UnderSharedRoot(next));
}

TEST_F(SceneObjectPoolTest, FailuresLogAndGiveNull) {
    // A pool without a template can be created; the failure shows only when Get tries to make an
    // object.
    manager().CreatePool("empty", Ref<GameObject>());
    PoolSceneObjectPtr handedOut = nullptr;
    manager().CreatePool("bullets", bullet);
    handedOut = manager().Get("bullets");
    // Destroys the object while it is lent out. The wrapper serves as the argument for the unknown
    // pool and again for the release at the end.
    engine::Object::DestroyImmediate(handedOut->_go.get());

    struct Case {
        const char* name;
        std::function<PoolSceneObjectPtr()> act;
        LogLevel level;
        const char* text;
    } cases[] = {
        {"unknown pool on Get", [&] { return manager().Get("nope"); }, LogLevel::Error,
         "Invalid pool name specified: nope"},
        {"unknown pool on Release",
         [&] {
             // Release gives no result, so the case returns a null wrapper to fit the comparison
             // that all cases share.
             manager().Release("nope", handedOut);
             return PoolSceneObjectPtr();
         },
         LogLevel::Warning, "No pool available with name: nope"},
        {"template that cannot be instantiated", [&] { return manager().Get("empty"); }, LogLevel::Warning,
         "No object available in pool. Consider setting fixedSize to false.: empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The actions are stored as functions and run only after this capture begins, so the count
        // of one record covers that single call and not the setup above.
        engine::ScopedLogCapture log;
        EXPECT_EQ(c.act(), nullptr);
        EXPECT_TRUE(log->Contains(c.level, c.text));
        EXPECT_EQ(log->Records().size(), 1u);
    }
    // A wrapper whose object died while handed out is dropped on release.
    manager().Release("bullets", handedOut);
    // Kept on the stack, the wrapper would stand for an object that no longer exists.
    EXPECT_TRUE(manager().GetPool("bullets")->availableObjStack.empty());
}

TEST_F(SceneObjectPoolTest, SharedRootIsMadeOnceAndSurvivesSceneChanges) {
    Transform* root = manager().PoolRoot();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->gameObject()->name(), "ObjectPool");
    // With the root at the origin and at scale one, an idle object's local position and size equal
    // its world values, as long as the root is not rotated.
    EXPECT_EQ(root->localPosition(), Vector3::zero());
    EXPECT_EQ(root->localScale(), Vector3::one());
    // Belonging to this scene is what lets the root, and the idle objects below it, outlast a
    // scene change.
    EXPECT_EQ(root->gameObject()->scene(), engine::SceneManager::GetDontDestroyOnLoadScene());
    EXPECT_EQ(manager().PoolRoot(), root);
}
