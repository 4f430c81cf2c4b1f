// Instantiate's deep copy: structure first, then every serialized member through the type
// descriptions (object references into the copied tree retargeted, inside lists and value
// records too), then the OnClone hooks.
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

namespace engine {

namespace {

struct Pair {
    Component* original;
    Component* copy;
};

GameObject* CopyStructure(GameObject* original, Transform* parent, CloneContext& ctx, std::vector<Pair>& pairs) {
    GameObject* copy = Lifecycle::NewObject(original->name(), &original->transform()->GetTypeInfo());
    copy->SetTag(original->tag());
    copy->SetLayer(original->layer());
    // Keep the copy inactive-for-lifecycle until it is placed; activeSelf is only a flag here.
    if (!original->activeSelf()) copy->SetActive(false);
    ctx.Add(original, copy);
    if (parent) {
        Transform* t = copy->transform();
        t->SetParent(parent, false);
    }
    pairs.push_back({original->transform(), copy->transform()});
    ctx.Add(original->transform(), copy->transform());
    for (std::size_t i = 1; i < original->componentCount(); ++i) {
        Component* oc = original->GetComponentAtIndex(i);
        const TypeInfo& type = oc->GetTypeInfo();
        if (!type.factory()) {
            Debug::LogError("Instantiate: component \"" + type.name() + "\" of \"" + original->name() +
                            "\" cannot be created and is left out of the copy.");
            continue;
        }
        Component* cc = copy->AddComponent(type);
        if (!cc) continue;
        ctx.Add(oc, cc);
        pairs.push_back({oc, cc});
    }
    Transform* ot = original->transform();
    for (int i = 0; i < ot->childCount(); ++i)
        CopyStructure(ot->GetChild(i)->gameObject(), copy->transform(), ctx, pairs);
    return copy;
}

// In place: the value is the getter's fresh copy.
void Retarget(Value& v, const CloneContext& ctx) {
    switch (v.kind()) {
        case ValueKind::Object: v = Value(Ref<Object>(ctx.Map(v.AsObject().get()))); break;
        case ValueKind::List:
            for (Value& e : v.AsList()) Retarget(e, ctx);
            break;
        case ValueKind::Record:
            for (Value& f : v.AsRecord().fields) Retarget(f, ctx);
            break;
        default: break;
    }
}

} // namespace

Ref<GameObject> Lifecycle::CloneTree(GameObject* original, CloneContext* map) {
    CloneContext ctx;
    std::vector<Pair> pairs;
    GameObject* copy = CopyStructure(original, nullptr, ctx, pairs);
    for (const Pair& p : pairs) {
        for (const TypeInfo* t : p.original->GetTypeInfo().chain())
            for (const MemberInfo& m : t->members()) {
                if (!m.serialized || m.readOnly || !m.get || !m.set) continue;
                // Data members copy directly; the rest (properties, refused values) through a Value.
                if (m.clone && m.clone(*p.original, *p.copy, ctx)) continue;
                Value v = m.get(*p.original);
                Retarget(v, ctx);
                if (!m.set(*p.copy, v))
                    Debug::LogWarning("Instantiate: member \"" + m.name + "\" of \"" + p.original->GetTypeInfo().name() +
                                      "\" was not copied.");
            }
    }
    for (const Pair& p : pairs) p.copy->OnClone(*p.original, ctx);
    copy->SetName(original->name() + "(Clone)");
    if (map) *map = std::move(ctx);
    return Ref<GameObject>(copy);
}

} // namespace engine
