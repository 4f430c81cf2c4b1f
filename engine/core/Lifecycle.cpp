/*
 * Owns the game objects and decides when their components get lifecycle callbacks. Placing,
 * activating or destroying an object leads to RefreshComponent, which compares a component's
 * running flag with what it should be, fires Awake, OnEnable or OnDisable, and enters the
 * component in the per-phase lists or takes it out. RunPendingStarts then gives newly running
 * components their Start; RunPhase skips those without one, so Starts must run before a phase a
 * new component is to join. Destroy requests wait in a queue for RunEndOfFrame. Callbacks may
 * change the hierarchy, so loops work on snapshots of Refs and test them again. The shared State
 * has no lock.
 */
#include "engine/core/Lifecycle.h"

#include <algorithm>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/SceneData.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"

namespace engine {

// Keeps the order of the remaining roots; a pointer that is not in the list changes nothing.
void SceneData::RemoveRoot(GameObject* go) { roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end()); }

namespace {

struct Queued {
    Ref<Object> object;
    // Scaled time at which the object goes, or -1 for the next RunEndOfFrame.
    double due;
};

// The running components of one phase with one execution order, in the order they joined.
// A removed one leaves a hole (null) until the list is compacted outside any run.
struct Bucket {
    int order = 0;
    std::vector<Component*> list;
    // Null entries in `list`; the count must match them exactly, since RunningCount subtracts it
    // and Compact decides by it.
    std::size_t holes = 0;
};

struct State {
    // Sole owner of the game objects. The order carries no meaning: DeleteTree moves the last one
    // into a freed place, and storeIndex_ follows.
    std::vector<std::unique_ptr<GameObject>> objects;
    // Per phase, by ascending execution order. Buckets are never freed while the process runs,
    // so a run may hold one while callbacks add buckets of new orders.
    std::vector<std::unique_ptr<Bucket>> phases[kFramePhaseCount];
    // Depth of nested RunPhase calls. While it is above zero no list may be compacted, because a
    // run walks the lists by index.
    int iterating = 0;
    std::vector<Ref<Component>> pendingStart;
    std::vector<Queued> destroyQueue;
    double now = 0.0;
    bool inFrame = false;
};

State& S() {
    static State* state = new State();  // outlives static destructors that may still log or look
    return *state;
}

Bucket& BucketFor(int phase, int order) {
    auto& buckets = S().phases[phase];
    // Finds the first bucket whose order is not below the wanted one. With orders -10, 0 and 50,
    // asking for 20 lands on 50, and the new bucket goes in before it, which keeps the orders
    // ascending.
    auto at = std::lower_bound(buckets.begin(), buckets.end(), order,
                               [](const std::unique_ptr<Bucket>& b, int o) { return b->order < o; });
    if (at == buckets.end() || (*at)->order != order) {
        auto made = std::make_unique<Bucket>();
        made->order = order;
        at = buckets.insert(at, std::move(made));
    }
    return **at;
}

// A script error inside one callback must not stop the others.
template <class F>
void Guarded(Component* c, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogException("Unknown exception in a callback of \"" + c->name() + "\"");
    }
}

// The one walk of a subtree: parents before their children. `visit(g)` returns false to stop
// the walk; Walk then returns false too.
template <class F>
bool Walk(GameObject* g, F&& visit) {
    if (!visit(g)) return false;
    Transform* t = g->transform();
    // childCount() is read again on each step, so the walk follows the child list as it stands;
    // `visit` should not reorder it. Callers that run callbacks use Gather first.
    for (int i = 0; i < t->childCount(); ++i)
        if (!Walk(t->GetChild(i)->gameObject(), visit)) return false;
    return true;
}

// Snapshot of the subtree, parents first. The entries are Refs, so an object destroyed by a later
// callback reads as null instead of dangling.
std::vector<Ref<GameObject>> Gather(GameObject* root) {
    std::vector<Ref<GameObject>> out;
    Walk(root, [&](GameObject* g) {
        out.emplace_back(g);
        return true;
    });
    return out;
}

} // namespace

void Lifecycle::SetTime(double now) { S().now = now; }
double Lifecycle::Now() { return S().now; }
void Lifecycle::SetInFrame(bool inFrame) { S().inFrame = inFrame; }
bool Lifecycle::InFrame() { return S().inFrame; }
std::size_t Lifecycle::ObjectCount() { return S().objects.size(); }
std::size_t Lifecycle::PendingDestroyCount() { return S().destroyQueue.size(); }

std::size_t Lifecycle::RunningCount(FramePhase phase) {
    std::size_t n = 0;
    // A list of 10 entries with 3 holes counts as 7. Components still waiting for Start are
    // included, as they join the lists when enabled.
    for (const auto& b : S().phases[static_cast<int>(phase)]) n += b->list.size() - b->holes;
    return n;
}

// Builds the object with its Transform as component 0 and hands it to the store. The returned
// pointer is not owning; it stays valid when the store grows, because the store moves unique_ptrs
// and not the objects.
GameObject* Lifecycle::NewObject(std::string name, const TypeInfo* transformType) {
    State& s = S();
    std::unique_ptr<GameObject> go(new GameObject());
    go->SetName(std::move(name));
    std::unique_ptr<Component> t;
    // A Transform type without a factory falls through to a plain Transform without a message; the
    // error below is for types that are no Transform.
    if (transformType && transformType->IsTransform() && transformType->factory()) {
        std::unique_ptr<Object> made = transformType->Create();
        t.reset(static_cast<Transform*>(made.release()));
    } else {
        if (transformType && !transformType->IsTransform())
            Debug::LogError("\"" + transformType->name() + "\" is not a Transform type; a Transform is used.");
        t = std::make_unique<Transform>();
    }
    t->gameObject_ = go.get();
    t->typeCache_ = &t->GetTypeInfo();
    go->transform_ = static_cast<Transform*>(t.get());
    go->components_.push_back(std::move(t));
    // Taken before the push_back, so it equals the slot the object is about to get.
    go->storeIndex_ = s.objects.size();
    GameObject* raw = go.get();
    s.objects.push_back(std::move(go));
    return raw;
}

void Lifecycle::SetSceneOfTree(GameObject* go, SceneData* scene) {
    Walk(go, [scene](GameObject* g) {
        g->scene_ = scene;
        return true;
    });
}

void Lifecycle::PlaceRoot(GameObject* root, SceneData* scene) {
    if (!scene) scene = SceneManager::ActiveSceneData();
    // The scene must be set before RefreshActivation, which reads scene_ to decide whether
    // callbacks may run.
    SetSceneOfTree(root, scene);
    scene->AddRoot(root);
    RefreshActivation(root);
}

void Lifecycle::PlaceUnder(GameObject* go, Transform* parent) { PlaceUnder(go, parent, false); }

void Lifecycle::PlaceUnder(GameObject* go, Transform* parent, bool worldPositionStays) {
    Transform* t = go->transform_;
    // The before and after hooks must enclose the relinking. Scene and activation follow last, so
    // that callbacks already see the new parent and its scene.
    t->OnBeforeParentChange();
    t->LinkUnder(parent, parent->childCount());
    t->OnAfterParentChange(worldPositionStays);
    SetSceneOfTree(go, parent->gameObject()->scene_);
    RefreshActivation(go);
}

namespace {
// Says nothing about the object being active: an inactive object in a live scene passes too.
bool Live(const GameObject* go, SceneData* scene) { return scene && scene->live() && go; }

} // namespace

void Lifecycle::RefreshActivation(GameObject* go) {
    if (!go) return;
    Transform* parent = go->transform_->parent();
    const bool rootParentActive = parent ? parent->gameObject()->activeInHierarchy_ : true;
    // First settle every flag of the subtree (a parent's before its children's), then run
    // callbacks, so that a callback sees a consistent hierarchy.
    Walk(go, [&](GameObject* g) {
        // The parent of `go` lies outside the walk, so its flag was read beforehand. For the
        // others the parent was visited earlier and its flag is already new. A child with
        // activeSelf_ true under a parent just switched off thus becomes false.
        const bool parentActive = g == go ? rootParentActive : g->transform_->parent()->gameObject()->activeInHierarchy_;
        g->activeInHierarchy_ = g->activeSelf_ && parentActive;
        return true;
    });
    // Every component of the subtree is brought in line: objects whose flag did not change
    // may need a first Awake (placed into a live scene), or OnDisable (their scene unloads).
    if (!Live(go, go->scene_)) {
        const bool noneRunning = Walk(go, [](GameObject* g) {
            for (const auto& c : g->components_)
                if (c->running_) return false;
            return true;
        });
        if (noneRunning) return;  // templates and objects being built: flags only
    }
    // Callbacks may reparent or destroy objects, which would upset a walk over the live child
    // lists.
    const std::vector<Ref<GameObject>> all = Gather(go);
    for (const Ref<GameObject>& ref : all) {
        GameObject* g = ref.get();
        if (!g) continue;
        // Goes by index and reads the size again on each step, since a callback may add components
        // and make the vector reallocate.
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            RefreshComponent(c);
            if (!ref) break;  // destroyed by a callback
        }
    }
}

// Moves one component to the state its flags ask for. Calling it again without a change does
// nothing, so callers may run it over whole subtrees.
void Lifecycle::RefreshComponent(Component* c) {
    if (!c) return;
    GameObject* go = c->gameObject_;
    if (!go) return;
    // Tells after a callback whether the component still exists; `c` must not be touched once this
    // reads null.
    Ref<Component> self(c);
    bool live = Live(go, go->scene_);
    if (live && go->activeInHierarchy_ && !c->awoken_ && !c->destroying_) {
        // Set before the call, so that a refresh triggered from inside Awake does not run Awake a
        // second time.
        c->awoken_ = true;
        Guarded(c, [&] { c->Awake(); });
        if (!self) return;
    }
    // Worked out after Awake, because Awake may have disabled the component, deactivated its
    // object or started its destruction. In that case OnEnable is skipped.
    bool want = live && go->activeInHierarchy_ && c->awoken_ && !c->destroying_ && !go->destroying_ &&
                c->IsEnabledForLifecycle();
    if (want && !c->running_) {
        // Flag and registration come before OnEnable. If OnEnable disables the component, the
        // nested refresh finds it running and takes the OnDisable branch, so the two stay paired.
        c->running_ = true;
        Register(c);
        // startPending_ keeps a component that is switched off and on again before its Start from
        // entering the queue twice.
        if (!c->started_ && !c->startPending_) {
            c->startPending_ = true;
            S().pendingStart.push_back(self);
        }
        Guarded(c, [&] { c->OnEnable(); });
    } else if (!want && c->running_) {
        // Cleared first, so that a nested refresh from OnDisable does not call OnDisable again.
        c->running_ = false;
        Unregister(c);
        Guarded(c, [&] { c->OnDisable(); });
    }
}

// Appends the component to the list of each phase whose bit is set: a mask of binary 101 enters it
// in phases 0 and 2. It must not be registered already, or the old slot would be lost.
void Lifecycle::Register(Component* c) {
    std::uint32_t phases = c->UsedPhases();
    c->phases_ = phases;
    // Unregister looks up the bucket by this stored copy, so it must not change while the
    // component is registered.
    c->executionOrder_ = c->componentType().executionOrder();
    for (int p = 0; p < kFramePhaseCount; ++p) {
        if (!(phases & (1u << p))) continue;
        Bucket& b = BucketFor(p, c->executionOrder_);
        c->phaseSlot_[p] = static_cast<std::int32_t>(b.list.size());
        b.list.push_back(c);
    }
}

// Leaves holes instead of erasing, so that the slots of other components and the indexes of a
// current run stay correct.
void Lifecycle::Unregister(Component* c) {
    State& s = S();
    for (int p = 0; p < kFramePhaseCount; ++p) {
        std::int32_t slot = c->phaseSlot_[p];
        // -1 marks a phase the component is not listed in.
        if (slot < 0) continue;
        Bucket& b = BucketFor(p, c->executionOrder_);
        b.list[static_cast<std::size_t>(slot)] = nullptr;
        c->phaseSlot_[p] = -1;
        ++b.holes;
    }
    c->phases_ = 0;
    // Outside a run, lists with many holes are tidied at once. During a run the holes wait for
    // RunPhase or a later Unregister.
    if (s.iterating == 0)
        for (int p = 0; p < kFramePhaseCount; ++p) Compact(p, 64);
}

void Lifecycle::Compact(int p, std::size_t minHoles) {
    for (const auto& bucket : S().phases[p]) {
        Bucket& b = *bucket;
        if (b.holes == 0) continue;
        // With minHoles 64, 65 holes in 300 entries stay, since 260 is not above 300, while 65 in
        // 200 are closed. This spares rewriting a long list for a few holes.
        if (minHoles > 0 && (b.holes <= minHoles || b.holes * 4 <= b.list.size())) continue;
        std::size_t out = 0;
        for (std::size_t i = 0; i < b.list.size(); ++i) {
            Component* c = b.list[i];
            if (!c) continue;
            // Moves the live entries forward in their order and updates the slot with the move; a
            // stale slot would make Unregister clear another component's entry. `out` does not
            // pass `i`, so nothing unread is overwritten.
            c->phaseSlot_[p] = static_cast<std::int32_t>(out);
            b.list[out++] = c;
        }
        b.list.resize(out);
        b.holes = 0;
    }
}

// Gives waiting components their one Start. The bound of 64 rounds stops Starts that keep creating
// new components from hanging the frame; what is left stays queued for the next call.
void Lifecycle::RunPendingStarts() {
    State& s = S();
    // Starts may add components that need Start too; they get it in the same pass.
    for (int round = 0; round < 64 && !s.pendingStart.empty(); ++round) {
        std::vector<Ref<Component>> batch;
        // Swapped out first, because a Start may push to pendingStart while the batch is being
        // walked.
        batch.swap(s.pendingStart);
        for (const Ref<Component>& ref : batch) {
            Component* c = ref.get();
            if (!c) continue;
            // Cleared even when the component is no longer running, so that enabling it later
            // queues it again.
            c->startPending_ = false;
            if (c->running_ && !c->started_) {
                // Set before the call, so a Start that throws is not repeated.
                c->started_ = true;
                Guarded(c, [&] { c->Start(); });
            }
        }
    }
}

namespace {
template <FramePhase P>
void RunList(std::vector<Component*>& list, std::size_t n) {
    // Indexes the vector afresh on each step, because callbacks may append and make it reallocate.
    // It does not shrink meanwhile, as compaction waits for `iterating` to reach zero.
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Null is a component removed during or before this run. One without its Start is passed
        // over until RunPendingStarts has reached it.
        if (!c || !c->hasStarted()) continue;
        try {
            if constexpr (P == FramePhase::FixedUpdate) c->FixedUpdate();
            else if constexpr (P == FramePhase::Update) c->Update();
            else c->LateUpdate();
        } catch (const std::exception& e) {
            Debug::LogException(e);
        } catch (...) {
            Debug::LogException("Unknown exception in a callback");
        }
    }
}
} // namespace

// Runs one phase over its buckets. A component switched off and on during the run leaves a null in
// its old slot and is appended at the end: with 5 entries, slot 3 becomes null, the new slot is 5,
// and the run stops before it.
void Lifecycle::RunPhase(FramePhase phase) {
    State& s = S();
    int p = static_cast<int>(phase);
    ++s.iterating;
    // Lower execution orders first. Components added while the phase runs wait for the next
    // frame: each bucket runs what it held at the start, and buckets made meanwhile wait too.
    std::vector<std::pair<Bucket*, std::size_t>> plan;
    plan.reserve(s.phases[p].size());
    // Copies the bucket pointers, since a callback that adds a new order inserts into s.phases[p]
    // and would break an iteration over it.
    for (const auto& b : s.phases[p]) plan.emplace_back(b.get(), b->list.size());
    for (auto [bucket, n] : plan) {
        switch (phase) {
            case FramePhase::FixedUpdate: RunList<FramePhase::FixedUpdate>(bucket->list, n); break;
            case FramePhase::Update: RunList<FramePhase::Update>(bucket->list, n); break;
            case FramePhase::LateUpdate: RunList<FramePhase::LateUpdate>(bucket->list, n); break;
        }
    }
    --s.iterating;
    // The outermost run closes every hole of its own phase. Holes made in other phases wait for
    // their own run or for the threshold in Unregister.
    if (s.iterating == 0) Compact(p, 0);
}

// Held so that a callback may destroy others.
std::vector<Ref<Component>> Lifecycle::LiveComponents(bool (*keep)(const Component&)) {
    State& s = S();
    std::vector<Ref<Component>> out;
    for (const auto& go : s.objects) {
        // Inactive objects are included as long as their scene is live; `keep` does the finer
        // choice.
        if (!Live(go.get(), go->scene_)) continue;
        for (const auto& c : go->components_)
            if (keep(*c)) out.emplace_back(c.get());
    }
    return out;
}

void Lifecycle::RunApplicationQuit() {
    // Chosen by awoken and not by running, so disabled components hear of the quit too.
    const std::vector<Ref<Component>> all = LiveComponents([](const Component& c) { return c.hasAwoken(); });
    for (const Ref<Component>& ref : all)
        if (Component* c = ref.get()) Guarded(c, [&] { c->OnApplicationQuit(); });
}

// Records the request without touching the object. Queuing an object twice is harmless: once the
// first entry has destroyed it, the second one's Ref is empty and is skipped.
void Lifecycle::QueueDestroy(Object* object, float delay) {
    if (auto* c = dynamic_cast<Component*>(object); c && dynamic_cast<Transform*>(c)) {
        Debug::LogError("Destroying the transform component is not permitted. Destroy the GameObject instead.");
        return;
    }
    State& s = S();
    // At time 10 a delay of 2 gives 12. A zero or negative delay stores -1, which counts as due
    // whatever non-negative time is set.
    double due = s.now + std::max(0.0f, delay);
    s.destroyQueue.push_back(Queued{Ref<Object>(object), delay > 0.0f ? due : -1.0});
}

void Lifecycle::RunEndOfFrame() {
    State& s = S();
    if (s.destroyQueue.empty()) return;
    std::vector<Queued> queue;
    // Emptied before any callback runs, because OnDestroy may queue more objects while the loop
    // walks the old entries.
    queue.swap(s.destroyQueue);
    std::vector<Queued> later;
    for (Queued& q : queue) {
        if (!q.object) continue;
        // The small margin absorbs rounding in the time sum: an entry due at 12 goes when the
        // clock shows 11.9999999995.
        if (q.due > s.now + 1e-9) {
            later.push_back(std::move(q));
            continue;
        }
        DestroyImmediate(q.object.get());
    }
    // Destroy() calls made by OnDestroy above join the next frame's queue.
    later.insert(later.end(), std::make_move_iterator(s.destroyQueue.begin()),
                 std::make_move_iterator(s.destroyQueue.end()));
    s.destroyQueue.swap(later);
}

// Objects that are neither a GameObject nor a Component are ignored here; Object::DestroyImmediate
// sends those to their own hook.
void Lifecycle::DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyGameObjectNow(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            Debug::LogError("Destroying the transform component is not permitted. Destroy the GameObject instead.");
            return;
        }
        DestroyComponentNow(c);
    }
}

void Lifecycle::DestroyComponentNow(Component* c) {
    // Stops recursion when the component's OnDisable or OnDestroy destroys it again.
    if (c->destroying_) return;
    GameObject* go = c->gameObject_;
    Ref<Component> self(c);
    // Must precede the refresh: the flag makes the wanted state false, which brings OnDisable and
    // also rules out a late Awake.
    c->destroying_ = true;
    RefreshComponent(c);  // OnDisable
    if (!self) return;
    // A component that had no Awake gets no OnDestroy either.
    if (c->awoken_) Guarded(c, [&] { c->OnDestroy(); });
    if (!self || !go) return;
    auto& list = go->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            // Moved out so that the destructor runs after the list has been closed up, at the end
            // of this block.
            std::unique_ptr<Component> doomed = std::move(*it);
            list.erase(it);
            break;
        }
}

void Lifecycle::DestroyGameObjectNow(GameObject* go) {
    if (go->destroying_) return;
    Ref<GameObject> root(go);
    const std::vector<Ref<GameObject>> tree = Gather(go);
    // The whole tree is marked before the first callback. Destroying one of its objects from a
    // callback then returns at once, and none of its components can be enabled again.
    for (const auto& r : tree) r->destroying_ = true;
    // OnDisable of everything first, then OnDestroy, as the engines do.
    for (const auto& r : tree) {
        if (!r) continue;
        for (std::size_t i = 0; i < r->components_.size(); ++i) {
            Component* c = r->components_[i].get();
            c->destroying_ = true;
            RefreshComponent(c);
            if (!r) break;
        }
    }
    for (const auto& r : tree) {
        if (!r) continue;
        // A fresh snapshot per object, as OnDestroy may remove other components of the same
        // object.
        std::vector<Ref<Component>> comps;
        for (const auto& c : r->components_) comps.emplace_back(c.get());
        for (const auto& cr : comps)
            if (Component* c = cr.get(); c && c->awoken_) Guarded(c, [&] { c->OnDestroy(); });
    }
    if (!root) return;
    // DeleteTree clears links below the object it is given but not the one above, so the root is
    // detached here.
    root->transform_->Unlink();
    DeleteTree(root.get());
}

// Frees a subtree without running callbacks; DestroyGameObjectNow has run them by now.
void Lifecycle::DeleteTree(GameObject* go) {
    State& s = S();
    Transform* t = go->transform_;
    // Children first; each unlinks nothing (the whole tree goes).
    while (!t->children_.empty()) {
        Transform* child = t->children_.back();
        t->children_.pop_back();
        child->parent_ = nullptr;
        DeleteTree(child->gameObject());
    }
    for (const auto& c : go->components_) {
        // Catches components still registered at this point. Without it the phase lists would keep
        // pointers to freed components.
        if (c->running_) {
            c->running_ = false;
            Unregister(c.get());
        }
    }
    // Read after the children are gone, since deleting them may have moved this very object to
    // another slot.
    std::size_t index = go->storeIndex_;
    if (index < s.objects.size() && s.objects[index].get() == go) {
        std::unique_ptr<GameObject> doomed = std::move(s.objects[index]);
        if (index + 1 != s.objects.size()) {
            // Fills the gap with the last object instead of shifting the rest. Deleting index 1 of
            // 5 moves the object at 4 to 1 and sets its storeIndex_ to 1. `doomed` is destroyed
            // after the pop_back, when the store is consistent again.
            s.objects[index] = std::move(s.objects.back());
            s.objects[index]->storeIndex_ = index;
        }
        s.objects.pop_back();
    }
}

void Lifecycle::DestroyAll(bool includeTemplates) {
    State& s = S();
    // Collected first, because each deletion reorders s.objects. Children are left out as they go
    // with their root.
    std::vector<Ref<GameObject>> roots;
    for (const auto& go : s.objects) {
        if (go->transform_->parent()) continue;
        if (!includeTemplates && go->IsTemplate()) continue;
        roots.emplace_back(go.get());
    }
    for (const auto& r : roots)
        if (r) DestroyGameObjectNow(r.get());
    // When templates stay, the queues stay too; entries whose object is gone are skipped when
    // their turn comes.
    if (includeTemplates) {
        s.pendingStart.clear();
        s.destroyQueue.clear();
    }
}

} // namespace engine

namespace engine {

void Lifecycle::RunApplicationPause(bool paused) {
    const std::vector<Ref<Component>> running =
        LiveComponents([](const Component& c) { return c.isRunning(); });
    // Tested again, since an earlier handler may have disabled the component after the snapshot
    // was taken.
    for (const Ref<Component>& ref : running)
        if (Component* c = ref.get(); c && c->running_) Guarded(c, [&] { c->OnApplicationPause(paused); });
}

void Lifecycle::DeliverJavaMessages() {
    // A burst usually goes to one object: the last one found serves the next message to the same
    // name while it is still there, active and so named.
    std::string lastName;
    Ref<GameObject> last;
    std::vector<Ref<Component>> components;
    // One batch vector for every frame, traded with the queue (a handler that runs a frame
    // itself takes a fresh one).
    static std::vector<JavaBridge::Message> reused;
    static bool inUse = false;
    std::vector<JavaBridge::Message> fresh;
    // The outermost call uses the shared vector and keeps its capacity between frames. A nested
    // call must not, as the outer loop is still reading from it.
    std::vector<JavaBridge::Message>& batch = inUse ? fresh : reused;
    const bool outer = !inUse;
    inUse = true;
    // Resets the flag on leaving by exception too; otherwise later calls would be treated as
    // nested ones.
    struct Release {
        bool outer;
        ~Release() {
            if (outer) inUse = false;
        }
    } release{outer};
    JavaBridge::TakeMessages(batch);
    for (const JavaBridge::Message& m : batch) {
        GameObject* go = last.get();
        // The cached object must still answer to the name, as a handler may have renamed,
        // deactivated or destroyed it since the last message.
        if (!go || m.objectName != lastName || !go->activeInHierarchy() || go->name() != m.objectName) {
            go = GameObject::Find(m.objectName);
            last = Ref<GameObject>(go);
            lastName = m.objectName;
        }
        if (!go) {
            Debug::LogWarning("SendMessage: no object \"" + m.objectName + "\" for the message \"" + m.method + "\"");
            continue;
        }
        // Held so that a handler may destroy the others.
        components.clear();
        for (const auto& c : go->components_) components.emplace_back(c.get());
        bool handled = false;
        for (const Ref<Component>& ref : components) {
            Component* c = ref.get();
            if (!c) continue;
            // The call stands before the `||`, so later components still receive the message after
            // one has handled it.
            Guarded(c, [&] { handled = c->ReceiveMessage(m.method, m.text) || handled; });
        }
        if (!handled)
            Debug::LogWarning("SendMessage: no handler \"" + m.method + "\" on the object \"" + m.objectName + "\"");
    }
}

namespace {
// The platform layer raises pause changes; the object store is what reaches the components.
const bool kPauseWired = (Application::SetPauseHandler(&Lifecycle::RunApplicationPause), true);
} // namespace

} // namespace engine
