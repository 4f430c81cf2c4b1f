/*
 * Checks the identity rules of Ref, the type information behind components, and the basic
 * properties of an object. A Ref reads as null once its object is destroyed, but it keeps its
 * handle, so equality and hashing still tell one dead Ref from another and from an empty one. Type
 * lookups by name lead to member descriptions, through which values are read and written with a
 * check of their kind. Operations that are refused leave the old value in place or return null,
 * and several of them log an error.
 */
#include <unordered_set>

#include "TestComponents.h"
#include "engine/core/Lifecycle.h"
#include "engine/log/Debug.h"

namespace enginetest {

using ObjectRefs = Frame;

TEST_F(ObjectRefs, RefTurnsNullWhenTheObjectIsDestroyedAndSlotReuseDoesNotRevive) {
    Ref<GameObject> a = GameObject::Create("A");
    // A component has a Ref of its own, separate from its object's, and both must turn null
    // together.
    Ref<Transform> at(a->transform());
    int id = a->GetInstanceID();
    ASSERT_TRUE(a);
    Object::DestroyImmediate(a);
    EXPECT_FALSE(a);
    EXPECT_TRUE(a == nullptr);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_FALSE(at) << "the transform went with its object";
    // New objects reuse the freed slots under a new generation.
    Ref<GameObject> b = GameObject::Create("B");
    Ref<GameObject> c = GameObject::Create("C");
    EXPECT_FALSE(a);
    // Instance ids are not handed out again with the slot, so an id kept from a dead object does
    // not match its successor.
    EXPECT_NE(b->GetInstanceID(), id);
    EXPECT_NE(c->GetInstanceID(), id);
    EXPECT_TRUE(a != b && a != c);
}

TEST_F(ObjectRefs, EqualityConversionCastAndHash) {
    Ref<GameObject> go = GameObject::Create("Go");
    Counter* counter = go->AddComponent<Counter>();
    Ref<Counter> rc(counter);
    Ref<Component> base = rc;  // Ref<Base> from Ref<Derived>
    Ref<Object> obj = base;
    EXPECT_TRUE(base == rc);
    EXPECT_TRUE(obj == rc);
    // RefCast goes by the object's actual type and not by the type of the Ref, so the Counter is
    // recovered from a Ref<Object>.
    EXPECT_EQ(RefCast<Counter>(obj).get(), counter);
    EXPECT_FALSE(RefCast<Transform>(obj)) << "a checked cast to the wrong type is empty";
    EXPECT_FALSE(RefCast<Counter>(Ref<Object>(go.get())));

    std::unordered_set<Ref<Object>> set{obj, Ref<Object>(go.get())};
    EXPECT_EQ(set.size(), 2u);
    // The key is built afresh from the raw pointer, while the entry came through two conversions.
    // It is found because hash and equality follow the object and not the route by which the Ref
    // was made.
    EXPECT_EQ(set.count(Ref<Object>(counter)), 1u);

    Ref<Counter> empty;
    EXPECT_TRUE(empty == nullptr);
    Object::DestroyImmediate(rc);
    EXPECT_TRUE(rc == nullptr) << "a destroyed object's Ref is null";
    EXPECT_FALSE(rc == empty) << "but keeps its identity: it is not the empty Ref";
    EXPECT_TRUE(go) << "destroying a component keeps its object";
    EXPECT_EQ(go->GetComponent<Counter>(), nullptr);
}

TEST_F(ObjectRefs, DeadRefsKeepTheirIdentityInHashSets) {
    Ref<GameObject> a = GameObject::Create("A");
    Ref<GameObject> b = GameObject::Create("B");
    const Ref<GameObject> empty;
    // The Refs go in while a and b are alive and are looked up after both have died. If death
    // changed a Ref's hash or equality, the set could no longer find its own entries.
    std::unordered_set<Ref<GameObject>> set{a, b, empty};
    Object::DestroyImmediate(a);
    Object::DestroyImmediate(b);
    // Both dead: null, yet each is only itself, as the hash says.
    struct Case {
        const char* what;
        Ref<GameObject> x, y;
        bool equal;
    };
    // The copy of a is rebuilt from its handle because get() returns null for a dead object, and a
    // Ref made from that null would be empty.
    for (const Case& c : {Case{"dead a, a copy of a", a, Ref<GameObject>::FromHandle(a.handle()), true},
                          Case{"dead a, dead b", a, b, false}, Case{"dead a, empty", a, empty, false},
                          Case{"empty, empty", empty, Ref<GameObject>(), true}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.x == c.y, c.equal);
        EXPECT_EQ(c.y == c.x, c.equal);
        // Equal Refs must have equal hashes; unequal ones may collide, so nothing is demanded of
        // them.
        if (c.equal) {
            EXPECT_EQ(std::hash<Ref<GameObject>>{}(c.x), std::hash<Ref<GameObject>>{}(c.y));
        }
    }
    EXPECT_TRUE(a == nullptr && b == nullptr && empty == nullptr);
    // Dead a, dead b and the empty Ref remain three separate keys, although all three compare
    // equal to nullptr.
    EXPECT_EQ(set.size(), 3u);
    for (const auto& key : {a, b, empty}) EXPECT_EQ(set.count(key), 1u);
    EXPECT_EQ(set.erase(a), 1u);
    EXPECT_EQ(set.count(b), 1u) << "erasing one dead key leaves the other";
    EXPECT_EQ(set.count(empty), 1u);
    // A new object in a's slot is not a.
    Ref<GameObject> c = GameObject::Create("C");
    EXPECT_FALSE(c == a);
    EXPECT_EQ(set.count(c), 0u);
}

TEST_F(ObjectRefs, ComponentNameAndTagAreTheObjects) {
    Ref<GameObject> go = GameObject::Create("Hero");
    go->SetTag("Player");
    auto* c = go->AddComponent<Counter>();
    EXPECT_EQ(c->name(), "Hero");
    EXPECT_TRUE(c->CompareTag("Player"));
    // Components hold no name of their own: the call writes through to the object, so other
    // components on it would see the new name too.
    c->SetName("Renamed");
    EXPECT_EQ(go->name(), "Renamed");
    EXPECT_EQ(c->gameObject(), go.get());
    EXPECT_EQ(c->transform(), go->transform());
}

TEST_F(ObjectRefs, LayerOutsideRangeIsRefusedWithAnError) {
    ScopedLogCapture log;
    Ref<GameObject> go = GameObject::Create("L");
    go->SetLayer(12);
    go->SetLayer(32);
    go->SetLayer(-1);
    // Both values outside the range are dropped without clamping, so the earlier 12 stands, and
    // each of the two calls logs one error.
    EXPECT_EQ(go->layer(), 12);
    EXPECT_EQ(log->Count(LogLevel::Error), 2u);
}

TEST_F(ObjectRefs, TypeInfoDescribesMembersAndRegistryFindsByName) {
    const TypeInfo* holder = TypeRegistry::Find("Holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->IsA(Behaviour::StaticType()));
    EXPECT_TRUE(holder->IsA(Object::StaticType()));
    EXPECT_FALSE(holder->IsA(Transform::StaticType()));
    ASSERT_NE(holder->FindMember("enabled"), nullptr) << "base members are found";
    const MemberInfo* target = holder->FindMember("target");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->kind, ValueKind::Object);
    EXPECT_EQ(target->objectType(), &GameObject::StaticType());
    EXPECT_EQ(holder->FindMember("anchor")->objectType(), &Transform::StaticType());
    EXPECT_EQ(holder->FindMember("group")->elementKind, ValueKind::Object);
    EXPECT_EQ(holder->FindMember("sprite")->assetType, "Sprite");
    // This member can be read through its description, as done further down, but is marked as not
    // to be saved.
    EXPECT_FALSE(holder->FindMember("scaled")->serialized);
    EXPECT_EQ(holder->FindMember("nope"), nullptr);
    EXPECT_EQ(TypeRegistry::Find("Transform"), &Transform::StaticType());
    EXPECT_EQ(TypeRegistry::Find("NoSuchType"), nullptr);

    // Phases come from what the class overrides.
    EXPECT_EQ(Counter::StaticType().phases(), PhaseBit(FramePhase::Update));
    EXPECT_EQ(Holder::StaticType().phases(), 0u);
    // Recorder receives FixedUpdate, Update and LateUpdate, and 7 has three bits set, one for each
    // of them.
    EXPECT_EQ(Recorder::StaticType().phases(), 7u);

    Ref<GameObject> go = GameObject::Create("H");
    auto* h = go->AddComponent<Holder>();
    const MemberInfo* speed = holder->FindMember("speed");
    EXPECT_TRUE(speed->set(*h, Value(4)));  // integers are accepted for numbers
    EXPECT_FLOAT_EQ(h->speed, 4.0f);
    EXPECT_FALSE(speed->set(*h, Value("fast"))) << "wrong kind is refused";
    // A refused set must not touch the member, so the 4 from the accepted call is still there.
    EXPECT_FLOAT_EQ(h->speed, 4.0f);
    EXPECT_EQ(holder->FindMember("scaled")->get(*h).AsNumber(), 8.0);
    // A floating-point value is accepted for an integer member when it is whole: 2.0 is stored as
    // 2, while 2.5 is refused and not rounded.
    EXPECT_TRUE(holder->FindMember("count")->set(*h, Value(2.0)));
    EXPECT_FALSE(holder->FindMember("count")->set(*h, Value(2.5))) << "fractions are not integers";
    EXPECT_EQ(h->count, 2);
}

TEST_F(ObjectRefs, AddComponentByNameAndUnknownTypes) {
    ScopedLogCapture log;
    Ref<GameObject> go = GameObject::Create("N");
    EXPECT_NE(go->AddComponent("Counter"), nullptr);
    EXPECT_NE(go->GetComponent("Counter"), nullptr);
    EXPECT_NE(go->GetComponent("Behaviour"), nullptr) << "lookup by a base type name";
    EXPECT_EQ(go->AddComponent("Missing"), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Cannot add component \"Missing\" to \"N\": no such type."));
    EXPECT_EQ(go->AddComponent("Behaviour"), nullptr) << "abstract-by-use base types are refused";
    // GameObject has type information but is not a component type, so being known by name is not
    // enough to be added.
    EXPECT_EQ(go->AddComponent("GameObject"), nullptr);
}

} // namespace enginetest
