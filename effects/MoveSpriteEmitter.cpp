/*
 * Turns a request for a burst into loaded objects that fly and are destroyed on landing. Emit
 * checks the request, converts source and target into the local space of the canvas the objects
 * will hang under, opens a group and asks the loader for each instance. OnInstanceArrived wraps a
 * loaded object in a sprite, and Launch starts its scatter and queues the final move. The
 * fixed-step chain then drives Step, which advances the sprites and drops groups that are done.
 * Groups are found by number, since loads come back later and the group may be gone by then.
 */
#include "effects/MoveSpriteEmitter.h"

#include <cmath>

#include "core/GameHelperRender.h"
#include "core/GameManager.h"
#include "core/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "resources/ResourceHelper.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// The world's emitter.
struct EmitterSlot {
    std::shared_ptr<MoveSpriteEmitter> instance;
};

EmitterSlot& Slot() { return engine::World::Current().Get<EmitterSlot>(); }

engine::Canvas* CanvasAt(const char* path) {
    engine::GameObject* go = engine::GameObject::Find(path);
    return go ? go->GetComponent<engine::Canvas>() : nullptr;
}

const engine::Camera* ViewCamera(const engine::Canvas* c) {
    return c ? dynamic_cast<const engine::Camera*>(c->viewCamera()) : nullptr;
}

// The chain entry's identity: one per emitter.
engine::CallbackKey ChainKey(const MoveSpriteEmitter* e) { return engine::CallbackKey{e, 0x5e}; }

// The fixed-step entry: steps the world's instance and forgets it once released and empty.
void FixedStep() {
    EmitterSlot& slot = Slot();
    // This copy keeps the emitter alive through Step even if something run by Step resets the
    // slot; the comparison below then leaves a newer instance alone.
    std::shared_ptr<MoveSpriteEmitter> e = slot.instance;
    if (!e) return;
    e->Step(engine::Time::fixedDeltaTime());
    if (e->finished() && slot.instance == e) MoveSpriteEmitter::ResetInstance();
}

}  // namespace

std::shared_ptr<MoveSpriteEmitter> MoveSpriteEmitter::GetInstance() {
    EmitterSlot& slot = Slot();
    if (!slot.instance) {
        slot.instance = std::make_shared<MoveSpriteEmitter>();
        slot.instance->FindCanvases(false);
    }
    // Done on each call, not just on creation, so the entry is put back when the game manager has
    // been replaced.
    slot.instance->JoinChain();
    return slot.instance;
}

std::shared_ptr<MoveSpriteEmitter> MoveSpriteEmitter::instance() {
    auto* slot = engine::World::Current().Find<EmitterSlot>();
    return slot ? slot->instance : nullptr;
}

void MoveSpriteEmitter::ResetInstance() {
    auto* slot = engine::World::Current().Find<EmitterSlot>();
    if (!slot || !slot->instance) return;
    // Callers may still hold the emitter, so its destructor cannot be relied on to take the entry
    // out now.
    slot->instance->LeaveChain();
    slot->instance.reset();
}

MoveSpriteEmitter::MoveSpriteEmitter() = default;

MoveSpriteEmitter::~MoveSpriteEmitter() { LeaveChain(); }

void MoveSpriteEmitter::JoinChain() {
    // Taken out first: a game manager made again since (hosts, tests) has an empty chain, and
    // the entry must be there once.
    GameManager* gm = GameManager::GetInstance();
    gm->fixedStepDelegate.Remove(ChainKey(this));
    // The callback looks the emitter up in the slot when it runs; the pointer in the key only
    // identifies the entry.
    gm->AddFixedStepDelegate(Callback<>([] { FixedStep(); }, ChainKey(this)));
    joined_ = true;
}

void MoveSpriteEmitter::LeaveChain() {
    // Asks for the manager only when one exists, and joined_ makes a second call, such as the
    // destructor's after ResetInstance, do nothing.
    if (joined_ && Singleton<GameManager>::HasInstance()) GameManager::GetInstance()->fixedStepDelegate.Remove(ChainKey(this));
    joined_ = false;
}

void MoveSpriteEmitter::FindCanvases(bool world) {
    if (!canvas) canvas = engine::Ref<engine::Canvas>(CanvasAt(kCanvasPath));
    if (!forwardCanvas) forwardCanvas = engine::Ref<engine::Canvas>(CanvasAt(kForwardCanvasPath));
    if (world && !_worldCanvas) _worldCanvas = engine::Ref<engine::Canvas>(CanvasAt(kWorldCanvasName));
}

// The result points into a vector, so it is good only until a group is added or erased.
MoveSpriteEmitter::SpriteGroup* MoveSpriteEmitter::FindGroup(int group) {
    for (SpriteGroup& g : spriteGroup)
        if (g.group == group) return &g;
    return nullptr;
}

int MoveSpriteEmitter::EmitterW2UIInWorld(engine::Transform* sourceTrans, bool randomSource, engine::Transform* targetTrans,
                                          const std::string& path, int count, const std::string& stateName,
                                          const engine::AnimationCurve& curveOut, const engine::AnimationCurve& curveMove,
                                          float _timeOut, float _timeMove, float _xRange, float _yRange, bool isRandomRotate,
                                          int randomType, int sortingOrder) {
    // EmitRoute fills Burst by position, so the arguments must keep the order of its fields;
    // swapping two floats would still compile.
    return EmitRoute(Route::W2UIInWorld, sourceTrans, randomSource, targetTrans, path, count, stateName, curveOut, curveMove,
                     _timeOut, _timeMove, _xRange, _yRange, isRandomRotate, randomType, sortingOrder);
}

int MoveSpriteEmitter::EmitterW2UIInUI(engine::Transform* sourceTrans, bool randomSource, engine::Transform* targetTrans,
                                       const std::string& path, int count, const std::string& stateName,
                                       const engine::AnimationCurve& curveOut, const engine::AnimationCurve& curveMove,
                                       float _timeOut, float _timeMove, float _xRange, float _yRange, bool isRandomRotate,
                                       int randomType, int sortingOrder) {
    return EmitRoute(Route::W2UIInUI, sourceTrans, randomSource, targetTrans, path, count, stateName, curveOut, curveMove,
                     _timeOut, _timeMove, _xRange, _yRange, isRandomRotate, randomType, sortingOrder);
}

int MoveSpriteEmitter::EmitterUI2UI(engine::Transform* sourceTrans, bool randomSource, engine::Transform* targetTrans,
                                    const std::string& path, int count, const std::string& stateName,
                                    const engine::AnimationCurve& curveOut, const engine::AnimationCurve& curveMove,
                                    float _timeOut, float _timeMove, float _xRange, float _yRange, bool isRandomRotate,
                                    int randomType, int sortingOrder) {
    return EmitRoute(Route::UI2UI, sourceTrans, randomSource, targetTrans, path, count, stateName, curveOut, curveMove,
                     _timeOut, _timeMove, _xRange, _yRange, isRandomRotate, randomType, sortingOrder);
}

int MoveSpriteEmitter::Emit(Route route, const Burst& burst) {
    if (burst.count <= 0 || burst.path.empty()) return 0;
    auto refuse = [&](const std::string& why) {
        engine::Debug::LogWarning("MoveSpriteEmitter: burst of \"" + burst.path + "\" refused: " + why);
        return 0;
    };
    if (burst.count > kMaxBurst)
        return refuse(std::to_string(burst.count) + " objects; a burst takes at most " + std::to_string(kMaxBurst));
    // The load callbacks take their weak pointer from instance() and the fixed step drives only
    // that instance, so a burst on another emitter would never move.
    if (instance().get() != this) return refuse("this emitter was released; take MoveSpriteEmitter.GetInstance() again");
    if (!burst.sourceTrans) return refuse("no source");
    if (!burst.targetTrans) return refuse("no target");
    const bool world = route == Route::W2UIInWorld;
    FindCanvases(world);
    if (!canvas) return refuse(std::string("no canvas at \"") + kCanvasPath + "\"");
    if (world && !_worldCanvas) return refuse(std::string("no canvas on \"") + kWorldCanvasName + "\"");
    if (!world && !forwardCanvas) return refuse(std::string("no canvas at \"") + kForwardCanvasPath + "\"");
    if (!engine::Camera::main()) return refuse("no main camera");
    // The loader never calls back for a path its resource map does not know: such a burst would
    // never land, and Release would wait for it for ever.
    ResourceHelper* loader = ResourceHelper::GetInstance();
    if (loader->UseReleaseResource() && !loader->resourceMap.contains(burst.path))
        return refuse("not in the resource map");

    Vector3 source, target;
    switch (route) {
        case Route::W2UIInWorld: {
            const engine::Transform* parent = _worldCanvas->transform();
            source = parent->InverseTransformPoint(burst.sourceTrans->position());
            // The followed element decides while flying; this is where it points now.
            Vector3 ground = burst.targetTrans->position();
            // The result may be ignored: on failure ground keeps the element's own position set
            // above.
            MoveSpriteWorld::GroundPointUnder(canvas.get(), burst.targetTrans.get(), ground);
            target = parent->InverseTransformPoint(ground);
            break;
        }
        case Route::W2UIInUI: {
            const Vector2 s = World2UI(burst.sourceTrans.get());
            // The target is an element of the main canvas, so it goes through the world point the
            // main camera sees there before it is placed on the front canvas; the source is a
            // world object and needs one conversion.
            const Vector2 t = World2UI(UI2World(burst.targetTrans->position()));
            source = {s.x, s.y, 0.0f};
            target = {t.x, t.y, 0.0f};
            break;
        }
        case Route::UI2UI: {
            const Vector2 s = World2UI(UI2World(burst.sourceTrans->position()));
            const Vector2 t = World2UI(UI2World(burst.targetTrans->position()));
            source = {s.x, s.y, 0.0f};
            target = {t.x, t.y, 0.0f};
            break;
        }
    }

    // Counted up after the last refusal, so numbers start at 1 and 0 stays free to mean that
    // nothing was started.
    const int group = ++nextGroup_;
    SpriteGroup g;
    g.group = group;
    // The group is stored with its full count before the first request, so a load that comes back
    // at once finds it, and Step does not take it for an empty group.
    g.pending = burst.count;
    spriteGroup.push_back(std::move(g));
    // Waiting loads do not keep the emitter alive; if it is gone when one comes back, the callback
    // destroys the object, which would otherwise be left without an owner.
    std::weak_ptr<MoveSpriteEmitter> self = instance();
    auto shared = std::make_shared<const Burst>(burst);
    for (int i = 0; i < burst.count; ++i)
        loader->LoadSceneObjectAsync(
            burst.path, true, Callback<engine::GameObject*>([self, group, route, shared, source, target](engine::GameObject* go) {
                if (auto e = self.lock())
                    e->OnInstanceArrived(group, route, *shared, source, target, go);
                else if (go)
                    engine::Object::Destroy(go);
            }));
    return group;
}

void MoveSpriteEmitter::OnInstanceArrived(int group, Route route, const Burst& burst, const Vector3& source,
                                          const Vector3& target, engine::GameObject* go) {
    SpriteGroup* g = FindGroup(group);
    // Counted before the null check, so failed loads also bring pending down: 5 requests with 2
    // failures end at 0 with 3 sprites.
    if (g && g->pending > 0) --g->pending;
    if (!go) return;  // a failed load; Step drops a group left with nothing to wait for
    if (!g) {
        // Its burst has already landed.
        engine::Object::Destroy(go);
        return;
    }
    const bool world = route == Route::W2UIInWorld;
    FindCanvases(world);
    engine::Canvas* parent = world ? _worldCanvas.get() : forwardCanvas.get();
    if (!parent) {
        engine::Debug::LogWarning("MoveSpriteEmitter: the canvas of burst " + std::to_string(group) + " is gone; \"" +
                                  burst.path + "\" dropped");
        engine::Object::Destroy(go);
        return;
    }
    std::shared_ptr<MoveSprite> sprite;
    if (world)
        sprite = std::make_shared<MoveSpriteWorld>(go, parent->transform(), source, burst.stateName, burst.isRandomRotate,
                                                   burst.sortingOrder, canvas.get());
    else
        sprite = std::make_shared<MoveSpriteUI>(go, parent->transform(), source, burst.stateName, burst.isRandomRotate,
                                                burst.sortingOrder);
    // The group holds the lasting reference; Launch's delayed call has only a weak one.
    g->sprites.push_back(sprite);
    ++launchedCount;
    Launch(sprite, route, burst, source, target);
}

Vector2 MoveSpriteEmitter::ScatterOffset(int randomType, float x, float y) {
    using engine::Random;
    if (randomType == 1) return {Random::Range(-x, x), Random::Range(-y, y)};
    // With x = 50 and y = 100, right and left span 50 to 100 sideways and the full -100 to 100 in
    // height, while top and bottom keep to -50 to 50 sideways, so the bands fill the ring without
    // overlap. This needs x no larger than y.
    switch (Random::Range(0, 4)) {
        case 0: return {Random::Range(x, y), Random::Range(-y, y)};    // right
        case 1: return {Random::Range(-y, -x), Random::Range(-y, y)};  // left
        case 2: return {Random::Range(-x, x), Random::Range(x, y)};    // top
        default: return {Random::Range(-x, x), Random::Range(-y, -x)}; // bottom
    }
}

void MoveSpriteEmitter::Launch(const std::shared_ptr<MoveSprite>& sprite, Route route, const Burst& burst,
                               const Vector3& source, const Vector3& target) {
    const Vector2 off = ScatterOffset(burst.randomType, burst._xRange, burst._yRange);
    float wait = 0.0f;
    if (burst.randomSource) {
        sprite->MoveTo(nullptr, source + Vector3{off.x, off.y, 0.0f}, burst.curveOut, burst._timeOut, false);
        // The 0.1 s margin leaves the scatter time to end: with _timeOut 0.4 the final move is due
        // at 0.5. MoveTo reads the start position when it runs, so the flight goes on from
        // wherever the object is then.
        wait = burst._timeOut + 0.1f;
    }
    std::weak_ptr<MoveSprite> weak = sprite;
    // Empty for the UI routes, which makes MoveTo keep the fixed target.
    engine::Ref<engine::Transform> follow = route == Route::W2UIInWorld ? burst.targetTrans : engine::Ref<engine::Transform>();
    engine::TweenManager::Get().DelayedCall(
        wait,
        [weak, follow, target, curve = burst.curveMove, time = burst._timeMove] {
            if (auto s = weak.lock()) s->MoveTo(follow.get(), target, curve, time, true);
        },
        /*ignoreTimeScale=*/true);
}

void MoveSpriteEmitter::Step(float dt) {
    // Walked from the back, so erasing sprite 2 of 5 moves only sprites already stepped. Groups
    // are only marked here and erased after the loop, which keeps g valid.
    for (std::size_t gi = spriteGroup.size(); gi-- > 0;) {
        SpriteGroup& g = spriteGroup[gi];
        for (std::size_t si = g.sprites.size(); si-- > 0;) {
            if (g.sprites[si]->Step(dt)) continue;
            // A sprite also ends when its object is destroyed by something else; that one is
            // removed without counting as landed.
            if (g.sprites[si]->arrived()) ++landedCount;
            g.sprites.erase(g.sprites.begin() + static_cast<std::ptrdiff_t>(si));
            // This ends the group even with loads pending: if 2 of 3 objects land before the third
            // is loaded, the group goes and OnInstanceArrived destroys the third.
            if (g.sprites.empty()) g.needRemove = true;
        }
        // Every load came back and none flew (failed loads): nothing will ever land.
        if (g.sprites.empty() && g.pending == 0) g.needRemove = true;
    }
    std::erase_if(spriteGroup, [](const SpriteGroup& g) { return g.needRemove; });
}

Vector2 MoveSpriteEmitter::World2UI(const engine::Transform* worldTrans) {
    return worldTrans ? World2UI(worldTrans->position()) : Vector2{};
}

Vector2 MoveSpriteEmitter::World2UI(const Vector3& worldPos) {
    FindCanvases(false);
    if (!forwardCanvas) return {};
    return GameHelperRender::TranslatePointFromWorldToUI(const_cast<engine::Camera*>(ViewCamera(forwardCanvas.get())),
                                                         engine::Camera::main(), forwardCanvas->transform(), worldPos);
}

Vector3 MoveSpriteEmitter::UI2World(const Vector3& pos) {
    FindCanvases(false);
    const engine::Camera* main = engine::Camera::main();
    if (!main) return pos;
    const engine::Camera* uiCamera = ViewCamera(canvas.get());
    const Vector3 screen = uiCamera ? uiCamera->WorldToScreenPoint(pos) : Vector3{pos.x, pos.y, 0.0f};
    // ScreenToWorldPoint takes the depth as z: a main camera at z -10 and a point at z 5 give 15.
    return main->ScreenToWorldPoint({screen.x, screen.y, std::fabs(main->transform()->position().z - pos.z)});
}
