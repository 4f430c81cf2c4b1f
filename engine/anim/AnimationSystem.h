#pragma once
// The animation players of the running world (a World service): every enabled Animator, then
// every enabled legacy Animation, advanced once a frame with the frame's scaled time in the
// schedule's Animators stage; and routines that run after LateUpdate for as long as their
// owner lives (GameHelper.PlayAnimation's real-time playback).
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Animation;
class Animator;
class Behaviour;

class AnimationSystem {
public:
    // Gets the frame's unscaled time; false ends the routine.
    using Routine = std::function<bool(double unscaledDeltaTime)>;

    // The current world's (installs the stages).
    static AnimationSystem& Get();
    void Add(Animator* animator);
    void Remove(Animator* animator);
    void Add(Animation* animation);
    void Remove(Animation* animation);
    // Animators in the order they were enabled, then legacy animations likewise.
    void Advance(double deltaTime);

    // A routine owned by `owner`: it stops with the owner's destruction.
    std::uint64_t StartRoutine(Behaviour* owner, Routine routine);
    bool StopRoutine(std::uint64_t id);
    void RunRoutines(double unscaledDeltaTime);
    std::size_t routineCount() const { return routines_.size(); }

    std::size_t animatorCount() const { return animators_.size(); }
    std::size_t animationCount() const { return animations_.size(); }
    // Installs the frame stages "Animators" and "AnimationRoutines" (idempotent).
    static void EnsureStages();

private:
    struct Entry {
        std::uint64_t id;
        Ref<Behaviour> owner;
        Routine run;
    };
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animation>> animations_;
    std::vector<Entry> routines_;
    std::uint64_t nextId_ = 1;
};

} // namespace engine
