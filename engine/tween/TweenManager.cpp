/*
 * Keeps one list of tween cores and moves them when told to. The creating methods build a core,
 * append it through Register and return a handle to it; Step and ManualUpdate share StepKind,
 * which advances the cores of one update kind. Ended cores stay in the list until Compact drops
 * them, so the bulk operations and queries test active and parent for themselves. While stepping_
 * is set nothing may be erased from tweens_, and Clear parks the cores it takes out.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <exception>

#include "engine/log/Debug.h"

namespace engine {

TweenManager& TweenManager::Get() {
    static TweenManager manager;
    return manager;
}

// Safe to reach from a callback during a step: StepKind indexes the vector afresh on each turn, so
// a reallocation here does not upset its walk.
void TweenManager::Register(const std::shared_ptr<detail::TweenCore>& core) { tweens_.push_back(core); }

// The getter is only stored, not called, so the start value is not fixed here.
template <class T, class G, class S>
Tween TweenManager::MakeTweener(G getter, S setter, T endValue, float duration) {
    auto core = std::make_shared<detail::Tweener<T>>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    core->endValue = endValue;
    // A negative duration becomes 0. So does NaN, because the comparison inside std::max fails and
    // its first argument is returned.
    core->duration = std::max(0.0f, duration);
    Register(core);
    return Tween(core);
}

// MakeTweener is private and defined in this source file, so these overloads are the only way in;
// a new value type needs its own.
Tween TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration) {
    return MakeTweener<float>(std::move(getter), std::move(setter), endValue, duration);
}
Tween TweenManager::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue,
                       float duration) {
    return MakeTweener<Vector2>(std::move(getter), std::move(setter), endValue, duration);
}
Tween TweenManager::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue,
                       float duration) {
    return MakeTweener<Vector3>(std::move(getter), std::move(setter), endValue, duration);
}
Tween TweenManager::To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue, float duration) {
    return MakeTweener<Color>(std::move(getter), std::move(setter), endValue, duration);
}

// An interval core with the callback as its onComplete. It sits in the same list as the tweens, so
// KillAll and Clear reach it too.
Tween TweenManager::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    auto core = std::make_shared<detail::IntervalCore>();
    core->duration = std::max(0.0f, delay);
    core->onComplete = std::move(callback);
    core->unscaled = ignoreTimeScale;
    Register(core);
    return Tween(core);
}

// The sequence itself is a top-level entry. A core whose parent is set is no longer advanced from
// this list, and Compact removes it.
Sequence TweenManager::CreateSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    Register(core);
    return Sequence(core);
}

void TweenManager::Step(float deltaTime, float unscaledDeltaTime) { StepKind(false, deltaTime, unscaledDeltaTime); }

void TweenManager::ManualUpdate(float deltaTime, float unscaledDeltaTime) {
    StepKind(true, deltaTime, unscaledDeltaTime);
}

void TweenManager::StepKind(bool manual, float deltaTime, float unscaledDeltaTime) {
    // A nested walk would advance tweens twice, and its Compact would shift entries under the
    // outer loop's index.
    if (stepping_) {
        Debug::LogWarning("TweenManager.Step: called again while stepping; ignored");
        return;
    }
    stepping_ = true;
    clearedInStep_ = false;
    // Only the tweens there when the step began move: those created by callbacks are
    // appended behind `count` and wait for the next step. Nothing leaves tweens_ while
    // stepping except through Clear, which ends the walk.
    const std::size_t count = tweens_.size();
    bool ended = false;
    for (std::size_t i = 0; i < count && !clearedInStep_; ++i) {
        // A plain pointer to the core, not a reference to the list entry: a callback that creates
        // tweens may reallocate the vector, while the core stays where it is.
        detail::TweenCore* t = tweens_[i].get();
        // Tested before the update kind, so an ended manual tween is also dropped by an ordinary
        // step, and the other way round.
        if (!t->active || t->parent) {
            ended = true;
            continue;
        }
        if ((t->updateType == UpdateType::Manual) != manual) continue;
        try {
            // With a time scale of 0 a frame may bring deltaTime 0 and unscaledDeltaTime 0.016: an
            // unscaled tween moves on by 0.016, the others stand still.
            t->Advance(t->unscaled ? unscaledDeltaTime : deltaTime);
        } catch (const std::exception& e) {
            // A failing setter or callback ends its own tween, not the frame.
            Debug::LogException(e);
            t->KillNow(false);
        } catch (...) {
            Debug::LogException("TweenManager.Step: unknown exception in a tween callback");
            t->KillNow(false);
        }
        // Dropped after the walk. A tween ended by another one's callback is seen (and
        // dropped) in the next step.
        if (!t->active) ended = true;
    }
    // Reset before parked_ lets go of its cores, so whatever their destruction sets off finds the
    // manager no longer stepping.
    stepping_ = false;
    parked_.clear();
    // Dropping ended tweens walks the whole list: only when something ended.
    if (ended || clearedInStep_) Compact();
}

// erase_if keeps the order of the entries that stay, so tweens go on moving in the order they were
// registered.
void TweenManager::Compact() {
    std::erase_if(tweens_, [](const std::shared_ptr<detail::TweenCore>& t) { return !t->active || t->parent; });
}

// Works on a copy of the list, so op may run callbacks that create, kill or clear tweens, and the
// copied pointers keep the cores alive. The state is tested again just before each op: if three
// tweens match and the first op ends the second, the result is 2.
template <class Pred, class Op>
int TweenManager::ForEachTopLevel(Pred pred, Op op) {
    std::vector<std::shared_ptr<detail::TweenCore>> snapshot = tweens_;
    int n = 0;
    for (const auto& t : snapshot) {
        if (!t->active || t->parent || !pred(*t)) continue;
        op(t);
        ++n;
    }
    // During a step the list is left alone; StepKind compacts it once its walk is over.
    if (!stepping_) Compact();
    return n;
}

// Compares addresses only; a null target matches the tweens whose target is null.
int TweenManager::KillByTarget(const void* target, bool complete) {
    return ForEachTopLevel([target](const detail::TweenCore& t) { return t.target == target; },
                           [complete](const auto& t) { t->KillNow(complete); });
}
int TweenManager::KillById(std::string_view id, bool complete) {
    return ForEachTopLevel([id](const detail::TweenCore& t) { return t.id == id; },
                           [complete](const auto& t) { t->KillNow(complete); });
}
int TweenManager::KillAll(bool complete) {
    return ForEachTopLevel([](const detail::TweenCore&) { return true; },
                           [complete](const auto& t) { t->KillNow(complete); });
}
int TweenManager::CompleteByTarget(const void* target) {
    return ForEachTopLevel([target](const detail::TweenCore& t) { return t.target == target; },
                           [](const auto& t) { t->CompleteNow(); });
}
// Tweens already paused are left out of the count: with three on the target and one paused, this
// returns 2.
int TweenManager::PauseByTarget(const void* target) {
    return ForEachTopLevel([target](const detail::TweenCore& t) { return t.target == target && t.playing; },
                           [](const auto& t) { t->playing = false; });
}
int TweenManager::PlayByTarget(const void* target) {
    return ForEachTopLevel([target](const detail::TweenCore& t) { return t.target == target && !t.playing; },
                           [](const auto& t) { t->playing = true; });
}

// A paused tween does not count here, though TweensByTarget still returns it.
bool TweenManager::IsTweening(const void* target) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [target](const auto& t) { return t->active && !t->parent && t->playing && t->target == target; });
}

std::vector<Tween> TweenManager::TweensByTarget(const void* target) const {
    std::vector<Tween> out;
    for (const auto& t : tweens_)
        if (t->active && !t->parent && t->target == target) out.emplace_back(t);
    return out;
}

int TweenManager::TotalActiveTweens() const {
    return static_cast<int>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->active && !t->parent; }));
}

int TweenManager::TotalPlayingTweens() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                          [](const auto& t) { return t->active && !t->parent && t->playing; }));
}

// The list is emptied before the first kill, so code reached from there sees none of the old
// tweens, and a tween it registers survives.
void TweenManager::Clear() {
    auto all = std::move(tweens_);
    tweens_.clear();
    // Cleared from a callback during a step: keep the cores until the step is over.
    if (stepping_) {
        // StepKind still holds a plain pointer to the running core, and the local list dies with
        // this call. The flag also stops the walk, whose count was taken from the old list: with 5
        // entries then and 0 now, the next index would be out of range.
        parked_.insert(parked_.end(), all.begin(), all.end());
        clearedInStep_ = true;
    }
    for (const auto& t : all) {
        // Silently: no OnKill, no OnComplete.
        t->Silence();
        t->KillNow(false);
    }
}

}  // namespace engine
