#pragma once
// The tween manager: creates tweens and moves every running one once per frame.
// Main thread only. The frame driver calls Step(deltaTime, unscaledDeltaTime) once per
// frame; tweens set to ignore the time scale move by the unscaled delta.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"

namespace engine {

class TweenManager {
public:
    static TweenManager& Get();

    // Moves every playing tween. Tweens created by callbacks during the step first move in
    // the next step; tweens killed during it stop at once.
    void Step(float deltaTime, float unscaledDeltaTime);
    // Moves the tweens set to UpdateType::Manual.
    void ManualUpdate(float deltaTime, float unscaledDeltaTime);

    // A tween from the getter's value (read when the tween starts, after its delay) to
    // endValue over `duration` seconds, written through the setter every step.
    Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration);
    Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue, float duration);
    Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue, float duration);
    Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue, float duration);
    // Calls `callback` after `delay` seconds, by default of unscaled time (so it fires while
    // the game is paused with a time scale of 0).
    Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);
    Sequence CreateSequence();

    // Kill / complete / pause / play the running top-level tweens with this target or id;
    // each returns how many tweens it touched.
    int KillByTarget(const void* target, bool complete = false);
    int KillById(std::string_view id, bool complete = false);
    int KillAll(bool complete = false);
    // DOKill style: every tween of `target` (the same as KillByTarget). Ids go to KillById.
    int KillAll(const void* target, bool complete = false) { return KillByTarget(target, complete); }
    int CompleteByTarget(const void* target);
    int PauseByTarget(const void* target);
    int PlayByTarget(const void* target);
    bool IsTweening(const void* target) const;
    std::vector<Tween> TweensByTarget(const void* target) const;
    int TotalActiveTweens() const;
    int TotalPlayingTweens() const;

    // Drops every tween without running any callback (between tests, on restart).
    void Clear();

private:
    TweenManager() = default;
    template <class T, class G, class S>
    Tween MakeTweener(G getter, S setter, T endValue, float duration);
    void Register(const std::shared_ptr<detail::TweenCore>& core);
    void StepKind(bool manual, float deltaTime, float unscaledDeltaTime);
    template <class Pred, class Op>
    int ForEachTopLevel(Pred pred, Op op);
    void Compact();

    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
    std::vector<std::shared_ptr<detail::TweenCore>> parked_;  // cleared while stepping
    bool stepping_ = false;
    bool clearedInStep_ = false;
};

}  // namespace engine
