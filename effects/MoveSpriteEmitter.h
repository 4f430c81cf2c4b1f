#pragma once
// Bursts of flying objects (coins, gems, stars): `count` instances of a resource path,
// instantiated asynchronously, scattered around a source point, then flown to a target and
// destroyed there. Three routes: world object -> screen element drawn in the world
// (EmitterW2UIInWorld, under the "WorldSpaceCanvas" object's canvas), world object -> screen
// element on the front canvas (EmitterW2UIInUI), screen element -> screen element on the front
// canvas (EmitterUI2UI). One instance per world, made on first use; it steps its flights in the
// game manager's fixed-step chain and leaves it once released and every burst has landed.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/MoveSprite.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Canvas.h"

class MoveSpriteEmitter {
public:
    // Scene paths of the two screen canvases and the name of the world one.
    static constexpr const char* kCanvasPath = "UI/Canvas";
    static constexpr const char* kForwardCanvasPath = "UI/CanvasForward";
    static constexpr const char* kWorldCanvasName = "WorldSpaceCanvas";
    // Objects one burst may ask for: a mistyped count would queue loads until memory runs out.
    static constexpr int kMaxBurst = 1024;

    // One burst.
    struct SpriteGroup {
        int group = 0;
        bool needRemove = false;
        std::vector<std::shared_ptr<MoveSprite>> sprites;
        // Instances asked of the loader and not yet come back (arrived or failed).
        int pending = 0;
    };

    // What a burst needs, in the routes' parameter order.
    struct Burst {
        engine::Ref<engine::Transform> sourceTrans;
        bool randomSource = false;
        engine::Ref<engine::Transform> targetTrans;
        std::string path;
        int count = 0;
        std::string stateName;
        engine::AnimationCurve curveOut;
        engine::AnimationCurve curveMove;
        float _timeOut = 0.0f;
        float _timeMove = 0.0f;
        float _xRange = 0.0f;
        float _yRange = 0.0f;
        bool isRandomRotate = false;
        int randomType = 0;
        int sortingOrder = 0;
    };
    enum class Route { W2UIInWorld, W2UIInUI, UI2UI };

    // The world's instance: made on first use, joining the game manager's fixed-step chain
    // and finding the canvases. A released instance is forgotten once its bursts have landed.
    static std::shared_ptr<MoveSpriteEmitter> GetInstance();
    // The current instance, or null; never makes one.
    static std::shared_ptr<MoveSpriteEmitter> instance();
    // Drops the world's instance and its chain entry at once (hosts, tests).
    static void ResetInstance();

    MoveSpriteEmitter();
    ~MoveSpriteEmitter();
    MoveSpriteEmitter(const MoveSpriteEmitter&) = delete;
    MoveSpriteEmitter& operator=(const MoveSpriteEmitter&) = delete;

    // The instance stays until its last burst has landed, then leaves the chain.
    void Release() { waitForRelease = true; }

    // Each returns the burst's group number, or 0 when nothing was started: count <= 0 or an
    // empty path (silently), more than kMaxBurst objects, a missing source or target, canvas or
    // main camera, or (loading from bundles) a path the resource map does not know (warning).
    int EmitterW2UIInWorld(engine::Transform* sourceTrans, bool randomSource, engine::Transform* targetTrans,
                           const std::string& path, int count, const std::string& stateName,
                           const engine::AnimationCurve& curveOut, const engine::AnimationCurve& curveMove, float _timeOut,
                           float _timeMove, float _xRange, float _yRange, bool isRandomRotate, int randomType, int sortingOrder);
    int EmitterW2UIInUI(engine::Transform* sourceTrans, bool randomSource, engine::Transform* targetTrans,
                        const std::string& path, int count, const std::string& stateName,
                        const engine::AnimationCurve& curveOut, const engine::AnimationCurve& curveMove, float _timeOut,
                        float _timeMove, float _xRange, float _yRange, bool isRandomRotate, int randomType, int sortingOrder);
    int EmitterUI2UI(engine::Transform* sourceTrans, bool randomSource, engine::Transform* targetTrans,
                     const std::string& path, int count, const std::string& stateName,
                     const engine::AnimationCurve& curveOut, const engine::AnimationCurve& curveMove, float _timeOut,
                     float _timeMove, float _xRange, float _yRange, bool isRandomRotate, int randomType, int sortingOrder);
    int Emit(Route route, const Burst& burst);

    // World point -> local point of the front canvas (zero without a front canvas or a main camera).
    engine::Vector2 World2UI(const engine::Transform* worldTrans);
    engine::Vector2 World2UI(const engine::Vector3& worldPos);
    // A point of the main canvas -> the world point the main camera sees there, at depth
    // |main camera z - pos.z|; `pos` itself without a main camera.
    engine::Vector3 UI2World(const engine::Vector3& pos);

    // The scatter offset of one object: randomType 1 a box of half-sizes (_xRange, _yRange),
    // else one of four bands of the ring between half-sizes _xRange and _yRange.
    static engine::Vector2 ScatterOffset(int randomType, float _xRange, float _yRange);

    // What the loader hands back for burst `group` (null: the load failed). A removed group's
    // late instance is destroyed.
    void OnInstanceArrived(int group, Route route, const Burst& burst, const engine::Vector3& source,
                           const engine::Vector3& target, engine::GameObject* go);
    // Starts one object's flight: the scatter (with randomSource), then, after a delay that
    // ignores the time scale, the final move.
    void Launch(const std::shared_ptr<MoveSprite>& sprite, Route route, const Burst& burst, const engine::Vector3& source,
                const engine::Vector3& target);
    // One fixed step of every flight (last group first, last sprite first).
    void Step(float dt);
    // Released and nothing left in flight.
    bool finished() const { return waitForRelease && spriteGroup.empty(); }

    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Canvas> forwardCanvas;
    engine::Ref<engine::Canvas> _worldCanvas;
    std::vector<SpriteGroup> spriteGroup;
    bool waitForRelease = false;
    // Objects that started flying, and those whose final move reached its target.
    int launchedCount = 0;
    int landedCount = 0;

private:
    // The routes' parameters, in their order, as one burst.
    template <class... Rest>
    int EmitRoute(Route route, engine::Transform* sourceTrans, bool randomSource, engine::Transform* targetTrans, Rest&&... rest) {
        return Emit(route, Burst{engine::Ref<engine::Transform>(sourceTrans), randomSource, engine::Ref<engine::Transform>(targetTrans),
                                 std::forward<Rest>(rest)...});
    }
    // Finds the canvases that are missing (destroyed ones are looked up again).
    void FindCanvases(bool world);
    SpriteGroup* FindGroup(int group);
    void JoinChain();
    void LeaveChain();
    bool joined_ = false;
    int nextGroup_ = 0;  // never reused, so a late instance cannot join a newer burst
};
