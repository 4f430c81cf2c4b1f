/*
 * Plays tweens step by step and gives callers handles to control them. Advance moves a top-level
 * tween through its delay and loops, while a tween nested in a sequence is skipped there and
 * placed by the sequence through ShowChild. Completing and killing both end in KillNow, after
 * which the core stays inactive. Callbacks and setters can kill or restart the tween that runs
 * them, so the stepping code holds a BusyScope, tests active or the restarts counter after calling
 * out, and frees the callbacks once the busy count is back at zero. A Sequence has to be laid out
 * before it starts, because its editing methods refuse a started or killed core.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log/Debug.h"

namespace engine {

namespace detail {

namespace {

// Marks a tween as running its own code, so a kill from inside a callback frees the
// callbacks only after they returned.
class BusyScope {
public:
    explicit BusyScope(TweenCore* t) : t_(t) { ++t_->busy; }
    ~BusyScope() {
        --t_->busy;
        // Scopes nest, so only the outermost one finds busy at zero and releases. This touches the
        // core, which therefore has to outlive the scope.
        t_->MaybeRelease();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TweenCore* t_;
};

}  // namespace

// Delay 1, duration 2 and 3 loops give 1 + 2 * 3 = 7 seconds; the delay is counted once, not per
// loop.
float TweenCore::FullDuration() const {
    int total = TotalLoops();
    if (total < 0) return std::numeric_limits<float>::infinity();
    return delay + duration * static_cast<float>(total);
}

// The ends are pinned, so a custom curve that misses 0 or 1 still starts and finishes on the exact
// values.
float TweenCore::CustomProgress(float linear) const {
    if (linear <= 0.0f) return 0.0f;
    if (linear >= 1.0f) return 1.0f;
    return customEase(linear);
}

void TweenCore::Call(const std::function<void()>& f) {
    if (!f) return;
    BusyScope scope(this);
    f();
}

void TweenCore::ReleaseNow() {
    releasePending = false;
    ReleaseClosures();
}

// hooked can drop to false here because the four functions it stands for are all empty now.
void TweenCore::ReleaseClosures() {
    link = nullptr;
    hostLink = nullptr;
    customEase = nullptr;
    onStart = onUpdate = onStepComplete = onComplete = onKill = nullptr;
    hooked = false;
}

void TweenCore::Start() {
    started = true;
    // CompleteNow can start a tween in the middle of its delay; marking the delay as spent keeps a
    // later step from waiting for the rest of it.
    delayElapsed = delay;
    // The start values are captured before OnStart runs, so changes made by that callback do not
    // alter them.
    Begin();
    Call(onStart);
}

void TweenCore::Finish() {
    // Set before the callback, so that a Complete call from inside OnComplete returns at once
    // instead of finishing a second time.
    complete = true;
    if (!silenced) Call(onComplete);
    KillNow(false);
}

void TweenCore::Advance(float dt) {
    if (!active || !playing || parent) return;
    BusyScope scope(this);
    // A callback or setter may restart the tween: the rest of this step is then dropped.
    const unsigned seen = restarts;
    if (hooked) {
        // The host is asked before link, because a kill through link still runs OnKill, which may
        // belong to the host.
        if (hostLink && !hostLink()) {
            Silence();  // nothing of the host may be called any more
            KillNow(false);
            return;
        }
        if (link && !link()) {
            KillNow(false);
            return;
        }
    }
    if (dt < 0.0f) dt = 0.0f;
    if (delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed < delay) return;
        // Time beyond the delay goes into play: with delay 0.5, 0.4 elapsed and a step of 0.3, the
        // first loop receives 0.2.
        dt = delayElapsed - delay;
        delayElapsed = delay;
    }
    StartIfNeeded();
    if (Interrupted(seen)) return;

    const int total = TotalLoops();
    if (duration <= 0.0f) {
        // Nothing to play over time: all loops end at once (forever would never end).
        int last = total < 0 ? completedLoops : total - 1;
        while (completedLoops < last) {
            ++completedLoops;
            NextLoop();
        }
        // A Tweener without duration takes any position as its end. With Yoyo an odd last loop, as
        // with 2 loops, therefore lands on the start value.
        Evaluate(0.0f, last);
        if (Interrupted(seen)) return;
        completedLoops = last + 1;
        Call(onUpdate);
        if (!Interrupted(seen)) Finish();
        return;
    }

    loopTime += dt;
    // One long step can cross several loops, and each is shown at its end before the next begins.
    // With duration 1, loopTime 0.75 and a step of 1.5, the time is 2.25: two loops end and the
    // third is shown at 0.25, if there are that many.
    while (loopTime >= duration) {
        bool lastLoop = total >= 0 && completedLoops + 1 >= total;
        Evaluate(duration, completedLoops);
        if (Interrupted(seen)) return;
        ++completedLoops;
        if (lastLoop) {
            loopTime = duration;
            Call(onUpdate);
            if (!Interrupted(seen)) Finish();
            return;
        }
        Call(onStepComplete);
        if (Interrupted(seen)) return;
        loopTime -= duration;
        // The loop has to be shifted or rewound before the remaining time is shown, or the next
        // Evaluate would use the values of the loop that just ended.
        NextLoop();
        if (Interrupted(seen)) return;
    }
    Evaluate(loopTime, completedLoops);
    if (Interrupted(seen)) return;
    if (hooked) Call(onUpdate);
}

// Skipped loops still get their NextLoop, so that Incremental shifts add up: a tween from 0 to 10
// with 3 loops, completed in its first, is shifted twice and ends on the range 20 to 30. A tween
// looping forever ends with its current loop.
void TweenCore::CompleteNow(bool withCallbacks) {
    if (!active || complete) return;
    BusyScope scope(this);
    StartIfNeeded();
    if (!active) return;
    const int total = TotalLoops();
    int last = total < 0 ? completedLoops : total - 1;
    while (completedLoops < last) {
        ++completedLoops;
        NextLoop();
    }
    quiet = !withCallbacks;
    Evaluate(duration, last);
    quiet = false;
    if (!active) return;
    completedLoops = last + 1;
    loopTime = duration;
    Call(onUpdate);
    if (active) Finish();
}

void TweenCore::KillNow(bool completeFirst) {
    if (!active) return;
    BusyScope scope(this);
    if (completeFirst && !complete) {
        CompleteNow();  // ends in a kill of its own
        if (!active) return;
    }
    // Cleared before the children and OnKill run, so a nested kill returns at the first line and
    // OnKill runs once.
    active = false;
    playing = false;
    KillChildren();
    if (!silenced) Call(onKill);
    // Freeing is only requested here. It happens when the outermost BusyScope ends, which may be
    // further up the stack if the kill came from a callback.
    releasePending = true;
}

void TweenCore::Restart(bool includeDelay) {
    if (!active) return;
    BusyScope scope(this);
    if (started) {
        RewindValues();  // a setter may kill the tween
        if (!active) return;
    }
    // Tells a step still running further up the stack that its local state is stale. started stays
    // true, so neither Begin nor OnStart runs again.
    ++restarts;
    completedLoops = 0;
    loopTime = 0.0f;
    complete = false;
    delayElapsed = includeDelay ? 0.0f : delay;
    playing = true;
}

// ---- sequences ----

bool SequenceCore::Add(float at, const std::shared_ptr<TweenCore>& child) {
    // Takes shared ownership of the child and keeps items sorted by start time. The end of the
    // sequence moves out if the child ends later, and never moves in.
    if (!child || child.get() == this) return false;
    if (!child->active || child->started || child->parent) {
        Debug::LogWarning("Sequence: a tween that is killed, already playing or in another Sequence cannot be added");
        return false;
    }
    if (child->loops < 0) {
        Debug::LogWarning("Sequence: infinite loops are not allowed inside a Sequence; the tween plays once");
        // A finite loop count keeps FullDuration finite; an infinite child would make the sequence
        // itself infinitely long.
        child->loops = 1;
    }
    child->parent = this;
    Item item;
    item.at = std::max(0.0f, at);
    item.tween = child;
    // upper_bound puts the new entry behind those with the same time, so entries at equal times
    // play forward in the order they were added.
    auto pos = std::upper_bound(items.begin(), items.end(), item.at, [](float t, const Item& i) { return t < i.at; });
    items.insert(pos, std::move(item));
    duration = std::max(duration, std::max(0.0f, at) + child->FullDuration());
    return true;
}

void SequenceCore::AddCallback(float at, std::function<void()> callback) {
    if (!callback) return;
    Item item;
    item.at = std::max(0.0f, at);
    item.callback = std::move(callback);
    auto pos = std::upper_bound(items.begin(), items.end(), item.at, [](float t, const Item& i) { return t < i.at; });
    items.insert(pos, std::move(item));
    duration = std::max(duration, item.at);
}

// Places one child for a given sequence time. A child at 1 with delay 0.5, duration 2 and 2 loops
// is 4.5 long; at sequence time 4 its local time is 3, of which 2.5 is play, so it shows its
// second loop at 0.5.
void SequenceCore::ShowChild(Item& item, float sequenceTime, bool backwards) {
    TweenCore& c = *item.tween;
    if (!c.active) return;
    if (sequenceTime < item.at && item.lastLocal < 0.0f) return;  // not reached yet
    float full = c.FullDuration();
    float local = std::clamp(sequenceTime - item.at, 0.0f, full);
    // Past its end the local time stays clamped to the full length, so a finished child is not
    // shown again and its callbacks do not repeat on later steps.
    if (local == item.lastLocal) return;
    item.lastLocal = local;
    float inner = local - c.delay;
    if (inner < 0.0f) {
        if (!c.started) return;  // still in its delay
        inner = 0.0f;
    }
    BusyScope scope(&c);
    c.StartIfNeeded();
    if (!c.active || !active) return;
    const int total = c.TotalLoops();
    int loopIndex = total - 1;
    float pos = 0.0f;
    if (c.duration > 0.0f) {
        // At the exact end the division gives one loop too many: 4 seconds of play at duration 2
        // is index 2. The cap to index 1 makes pos 2, the end of the last loop.
        loopIndex = std::min(static_cast<int>(inner / c.duration), total - 1);
        pos = std::min(inner - static_cast<float>(loopIndex) * c.duration, c.duration);
    }
    if (!backwards) {
        while (c.completedLoops < loopIndex) {
            ++c.completedLoops;
            c.NextLoop();
        }
    }
    c.completedLoops = loopIndex;
    c.loopTime = pos;
    // Passed down so that a nested sequence also skips its own callbacks while the outer one is
    // being completed.
    c.quiet = quiet;
    c.Evaluate(pos, loopIndex);
    c.quiet = false;
    if (!c.active || !active) return;
    c.Call(c.onUpdate);
    bool atEnd = local >= full;
    if (atEnd && !c.complete) {
        // A child that reaches its end is marked complete but not killed, since the sequence may
        // play it again. The flag is cleared when the child is shown before its end, so OnComplete
        // runs once for each arrival there.
        c.complete = true;
        if (!c.silenced) c.Call(c.onComplete);
    } else if (!atEnd) {
        c.complete = false;
    }
}

void SequenceCore::Evaluate(float position, int loopIndex) {
    float t = position;
    // The odd loops of a Yoyo run back: with duration 3, position 1 of the second loop shows time
    // 2.
    if (loopType == LoopType::Yoyo && (loopIndex % 2) == 1) t = duration - position;
    bool backwards = t < lastPosition;
    float from = lastPosition;
    // Stored before any child runs. A callback that restarts the sequence sets lastPosition to -1,
    // and a later store would overwrite that.
    lastPosition = t;
    const unsigned seen = restarts;  // a child's callback may restart this sequence
    // Children can kill this sequence from their callbacks; iterate by index over a stable list.
    if (!backwards) {
        for (std::size_t i = 0; i < items.size() && !Interrupted(seen); ++i) {
            Item& item = items[i];
            if (item.tween) {
                ShowChild(item, t, false);
            } else if (from < item.at && item.at <= t && !quiet) {
                auto callback = item.callback;  // the list may be cleared by a kill inside it
                Call(callback);
            }
        }
    } else {
        // Running back goes from the latest entry to the earliest, so where children share a
        // target the earliest one writes last.
        for (std::size_t i = items.size(); i-- > 0 && !Interrupted(seen);) {
            Item& item = items[i];
            if (item.tween) {
                ShowChild(item, t, true);
            } else if (t <= item.at && item.at < from && !quiet) {
                auto callback = item.callback;
                Call(callback);
            }
        }
    }
}

void SequenceCore::NextLoop() {
    // A Yoyo turns around where it is, so the children and lastPosition have to stay as they are.
    if (loopType == LoopType::Yoyo) return;
    // Restart (and Incremental, which sequences treat as Restart): rewind every child that
    // played, latest first, so the earliest start values win; callbacks fire again next loop.
    for (std::size_t i = items.size(); i-- > 0 && active;) {
        Item& item = items[i];
        if (item.tween && item.lastLocal >= 0.0f) ShowChild(item, item.at, true);
    }
    lastPosition = -1.0f;
}

void SequenceCore::RewindValues() {
    // Latest first, so that the earliest start values win where children share a target;
    // every child and callback is reached again as on a first play.
    for (std::size_t i = items.size(); i-- > 0 && active;) {
        Item& item = items[i];
        if (!item.tween || item.lastLocal < 0.0f) continue;
        TweenCore& c = *item.tween;
        // Marks the child as not reached, so ShowChild leaves it alone until the sequence time
        // gets to its start again.
        item.lastLocal = -1.0f;
        c.completedLoops = 0;
        c.loopTime = 0.0f;
        c.complete = false;
        if (c.started && c.active) {
            BusyScope scope(&c);
            c.RewindValues();
        }
    }
    lastPosition = -1.0f;
}

void SequenceCore::ReleaseClosures() {
    TweenCore::ReleaseClosures();
    for (Item& item : items) item.callback = nullptr;
}

// Entry callbacks are dropped at once here, even when one of them is running; Evaluate calls a
// copy for that reason.
void SequenceCore::Silence() {
    TweenCore::Silence();
    for (Item& item : items) {
        item.callback = nullptr;
        if (item.tween) item.tween->Silence();
    }
}

void SequenceCore::KillChildren() {
    for (Item& item : items) {
        if (!item.tween) continue;
        // parent is a raw pointer and a handle can keep the child longer than the sequence, so the
        // link is cut before the sequence can go away.
        item.tween->parent = nullptr;
        item.tween->KillNow(false);
    }
}

}  // namespace detail

// ---- handles ----

namespace {
const std::string kNoId;

// Returns true when the call must be refused. The core must not be null; callers test IsActive
// first.
bool Nested(const std::shared_ptr<detail::TweenCore>& core, const char* what) {
    if (!core->parent) return false;
    Debug::LogWarning(std::string("Tween.") + what + ": a tween inside a Sequence is controlled by the Sequence");
    return true;
}
}  // namespace

Tween& Tween::SetEase(Ease ease) {
    if (core_) {
        core_->ease = ease;
        // A custom curve would win over the named ease in EasedProgress, so it is removed.
        core_->customEase = nullptr;
        core_->RefreshHooks();
    }
    return *this;
}
Tween& Tween::SetEase(Ease ease, float overshoot) {
    SetEase(ease);
    if (core_) core_->overshoot = overshoot;
    return *this;
}
Tween& Tween::SetEase(Ease ease, float amplitude, float period) {
    // The amplitude is stored in the overshoot field, which both overloads share.
    SetEase(ease, amplitude);
    if (core_) core_->period = period;
    return *this;
}
// An empty function removes the custom curve, and the named ease applies again.
Tween& Tween::SetEase(std::function<float(float)> curve) {
    if (core_) {
        core_->customEase = std::move(curve);
        core_->RefreshHooks();
    }
    return *this;
}
// Ignored once the tween has started, because the delay is already spent by then.
Tween& Tween::SetDelay(float seconds) {
    if (core_ && !core_->started) core_->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    if (core_) core_->unscaled = ignoreTimeScale;
    return *this;
}
Tween& Tween::SetUpdate(UpdateType type, bool ignoreTimeScale) {
    if (core_) {
        core_->updateType = type;
        core_->unscaled = ignoreTimeScale;
    }
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (core_ && !core_->started) {
        core_->loops = loops < 0 ? -1 : loops;
        core_->loopType = type;
    }
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    if (core_ && !core_->started) core_->relative = relative;
    return *this;
}
Tween& Tween::SetId(std::string id) {
    if (core_) core_->id = std::move(id);
    return *this;
}
Tween& Tween::SetTarget(const void* target) {
    if (core_) core_->target = target;
    return *this;
}
Tween& Tween::SetLink(std::function<bool()> alive) {
    // A killed core gets no further release, so a function stored now would keep its captures
    // until the core itself is destroyed. The On... setters test active as well.
    if (core_ && core_->active) {
        core_->link = std::move(alive);
        core_->RefreshHooks();
    }
    return *this;
}
Tween& Tween::OnStart(std::function<void()> f) {
    if (core_ && core_->active) core_->onStart = std::move(f);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> f) {
    if (core_ && core_->active) {
        core_->onUpdate = std::move(f);
        core_->RefreshHooks();
    }
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> f) {
    if (core_ && core_->active) core_->onStepComplete = std::move(f);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> f) {
    if (core_ && core_->active) core_->onComplete = std::move(f);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> f) {
    if (core_ && core_->active) core_->onKill = std::move(f);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!IsActive() || Nested(core_, "Kill")) return;
    auto keep = core_;  // the callbacks may drop the last other owner
    keep->KillNow(complete);
}
void Tween::Complete(bool withCallbacks) {
    if (!IsActive() || Nested(core_, "Complete")) return;
    auto keep = core_;
    keep->CompleteNow(withCallbacks);
}
void Tween::Restart(bool includeDelay) {
    if (!IsActive() || Nested(core_, "Restart")) return;
    auto keep = core_;
    keep->Restart(includeDelay);
}
void Tween::Pause() {
    if (IsActive() && !Nested(core_, "Pause")) core_->playing = false;
}
void Tween::Play() {
    if (IsActive() && !Nested(core_, "Play")) core_->playing = true;
}
void Tween::TogglePause() {
    if (IsActive() && !Nested(core_, "TogglePause")) core_->playing = !core_->playing;
}

float Tween::Duration(bool includeLoops) const {
    if (!core_) return 0.0f;
    if (!includeLoops) return core_->duration;
    int total = core_->TotalLoops();
    return total < 0 ? std::numeric_limits<float>::infinity() : core_->duration * static_cast<float>(total);
}
float Tween::Elapsed() const {
    if (!core_) return 0.0f;
    // When complete, completedLoops already includes the last loop and loopTime still holds a full
    // duration; adding it would count that loop twice. Three loops of 2 seconds give 6.
    return core_->duration * static_cast<float>(core_->completedLoops) +
           (core_->complete ? 0.0f : core_->loopTime);
}
const std::string& Tween::Id() const { return core_ ? core_->id : kNoId; }

// The cast holds because a Sequence takes its core as a SequenceCore. The result is null for an
// empty handle, so callers go through Editable first.
detail::SequenceCore* Sequence::seq() const { return static_cast<detail::SequenceCore*>(core_.get()); }

bool Sequence::Editable(const char* what) const {
    if (!core_) return false;
    if (!core_->active || core_->started) {
        Debug::LogWarning(std::string("Sequence.") + what + ": a Sequence cannot change once it started or was killed");
        return false;
    }
    return true;
}

Sequence& Sequence::Append(const Tween& t) {
    if (!Editable("Append")) return *this;
    // Read before Add, which moves the end. After a 2 second tween at 0, the next one starts at 2,
    // and a Join then lands at 2 as well.
    float at = seq()->duration;
    if (seq()->Add(at, t.core())) seq()->lastAppendAt = at;
    return *this;
}
Sequence& Sequence::Join(const Tween& t) {
    if (!Editable("Join")) return *this;
    // lastAppendAt is left alone, so several joins in a row share one start.
    seq()->Add(seq()->lastAppendAt, t.core());
    return *this;
}
Sequence& Sequence::Insert(float atPosition, const Tween& t) {
    if (!Editable("Insert")) return *this;
    // Clamped as in Add, so that a following Join gets the time at which the tween was really
    // placed.
    if (seq()->Add(atPosition, t.core())) seq()->lastAppendAt = std::max(0.0f, atPosition);
    return *this;
}
Sequence& Sequence::Prepend(const Tween& t) {
    // Infinite loops are refused here, before Add could reduce them to one play, because the shift
    // below would be infinite.
    if (!Editable("Prepend") || !t.core() || t.core()->loops < 0) {
        if (t.core() && t.core()->loops < 0) Debug::LogWarning("Sequence: infinite loops are not allowed inside a Sequence");
        return *this;
    }
    float shift = t.core()->FullDuration();
    // Shift a copy first so a refused child leaves the time line untouched.
    auto saved = seq()->items;
    float savedDuration = seq()->duration;
    // Shifting first makes room at 0. Entries at 0 and 2 in a 3 second sequence, with a prepended
    // tween of delay 0.5 and duration 1, move to 1.5 and 3.5, and the end moves to 4.5.
    for (auto& item : seq()->items) item.at += shift;
    seq()->duration += shift;
    if (!seq()->Add(0.0f, t.core())) {
        seq()->items = std::move(saved);
        seq()->duration = savedDuration;
    } else {
        seq()->lastAppendAt = 0.0f;
    }
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // The gap has no entry of its own; a longer duration is enough to move later appends and to
    // hold the end back.
    if (Editable("AppendInterval")) seq()->duration += std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    if (!Editable("PrependInterval")) return *this;
    float s = std::max(0.0f, seconds);
    // Equal shifts keep the entries sorted, so no new sort is needed.
    for (auto& item : seq()->items) item.at += s;
    seq()->duration += s;
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // Placed at the current end, which still fires when nothing follows, because the range tested
    // in Evaluate includes its end.
    if (Editable("AppendCallback")) seq()->AddCallback(seq()->duration, std::move(callback));
    return *this;
}
Sequence& Sequence::InsertCallback(float atPosition, std::function<void()> callback) {
    if (Editable("InsertCallback")) seq()->AddCallback(atPosition, std::move(callback));
    return *this;
}

}  // namespace engine
