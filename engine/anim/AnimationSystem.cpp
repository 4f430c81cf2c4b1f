/*
 * Keeps the players and routines of a world and runs them from two frame stages. The stage
 * callbacks capture nothing and look up the current world's system on each run, so one
 * installation serves whichever world is current. Both passes walk copies of the lists, because
 * the code they call may add or remove entries, and both drop entries whose object is gone.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
// Right after LateUpdate, before end-of-frame destruction.
constexpr int kRoutineStage = stage::LateUpdate + 50;

// Enabling a player twice must not make it tick twice a frame.
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T* item) {
    if (std::find(list.begin(), list.end(), Ref<T>(item)) == list.end()) list.emplace_back(item);
}
// Does nothing for an item that is not listed; the others keep their order.
template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), Ref<T>(item)), list.end());
}
} // namespace

AnimationSystem& AnimationSystem::Get() {
    EnsureStages();
    return World::Current().Get<AnimationSystem>();
}

void AnimationSystem::EnsureStages() {
    if (!FrameSchedule::Has("Animators"))
        FrameSchedule::Add("Animators", stage::Animators,
                           [] { World::Current().Get<AnimationSystem>().Advance(Time::deltaTime()); });
    if (!FrameSchedule::Has("AnimationRoutines"))
        FrameSchedule::Add("AnimationRoutines", kRoutineStage,
                           [] { World::Current().Get<AnimationSystem>().RunRoutines(Time::unscaledDeltaTime()); });
}

void AnimationSystem::Add(Animator* a) { AddOnce(animators_, a); }
void AnimationSystem::Remove(Animator* a) { RemoveFrom(animators_, a); }
void AnimationSystem::Add(Animation* a) { AddOnce(animations_, a); }
void AnimationSystem::Remove(Animation* a) { RemoveFrom(animations_, a); }

void AnimationSystem::Advance(double deltaTime) {
    // Snapshots: a player may enable or disable others while it poses.
    const std::vector<Ref<Animator>> animators = animators_;
    // Enabled state is checked at each player's turn, so one disabled earlier in this pass is
    // skipped.
    for (const Ref<Animator>& a : animators)
        if (a && a->isActiveAndEnabled()) a->Tick(deltaTime);
    // Copied after the animators ran, so an Animation enabled by one of them still ticks this
    // frame.
    const std::vector<Ref<Animation>> animations = animations_;
    for (const Ref<Animation>& a : animations)
        if (a && a->isActiveAndEnabled()) a->Tick(deltaTime);
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
    std::erase_if(animations_, [](const Ref<Animation>& a) { return !a; });
}

// Ids start at 1 and only go up, so an old id does not stop a newer routine.
std::uint64_t AnimationSystem::StartRoutine(Behaviour* owner, Routine routine) {
    EnsureStages();
    const std::uint64_t id = nextId_++;
    routines_.push_back(Entry{id, Ref<Behaviour>(owner), std::move(routine)});
    return id;
}

bool AnimationSystem::StopRoutine(std::uint64_t id) {
    const auto before = routines_.size();
    std::erase_if(routines_, [id](const Entry& e) { return e.id == id; });
    return routines_.size() != before;
}

void AnimationSystem::RunRoutines(double unscaledDeltaTime) {
    // Routines started meanwhile run from the next frame.
    const std::vector<Entry> running = routines_;
    for (const Entry& e : running) {
        if (!e.owner) {
            // Removed by id, since positions in routines_ may have shifted during the pass.
            StopRoutine(e.id);
            continue;
        }
        // A copy of a copy is called, so changes to state the callable holds by value are lost
        // after each frame. Progress has to be kept behind a pointer or reference.
        Routine run = e.run;
        if (!run(unscaledDeltaTime)) StopRoutine(e.id);
    }
}

} // namespace engine
