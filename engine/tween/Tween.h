#pragma once
// Tweens: values moved over time by a getter and a setter, delayed calls and sequences.
// Created through TweenManager (TweenManager::Get().To(...)) and controlled through a
// Tween handle. A handle stays valid after its tween ended: IsActive() turns false and
// every control call becomes a no-op.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/EnumTable.h"
#include "engine/tween/Ease.h"

namespace engine {

#define ENGINE_LOOP_TYPE_VALUES(x) x(Restart, = 0) x(Yoyo, = 1) x(Incremental, = 2)
ENGINE_ENUM(LoopType, ENGINE_LOOP_TYPE_VALUES);
// Every kind is stepped by TweenManager::Step (the headless driver has one step per frame),
// except Manual, which only TweenManager::ManualUpdate moves.
#define ENGINE_UPDATE_TYPE_VALUES(x) x(Normal, = 0) x(Late, = 1) x(Fixed, = 2) x(Manual, = 3)
ENGINE_ENUM(UpdateType, ENGINE_UPDATE_TYPE_VALUES);

namespace detail {

class SequenceCore;

// The shared state of one tween. Owned by the manager while running and by every handle.
class TweenCore {
public:
    virtual ~TweenCore() = default;

    // Fields are ordered by use: what every step reads comes first, so that stepping a tween
    // touches few cache lines.

    // State.
    bool active = true;
    bool playing = true;
    bool started = false;
    bool complete = false;
    bool releasePending = false;
    bool quiet = false;     // while completing: a sequence's own callbacks are skipped
    bool silenced = false;  // OnKill and OnComplete are not called any more
    // Whether any of link, hostLink, customEase and onUpdate may be set, so that a step of a
    // tween without them reads none of them (see RefreshHooks).
    bool hooked = false;
    int busy = 0;           // > 0 while its own code or callbacks run
    SequenceCore* parent = nullptr;  // set while nested in a sequence
    float delayElapsed = 0.0f;
    float loopTime = 0.0f;  // position inside the current loop
    int completedLoops = 0;
    unsigned restarts = 0;  // counts Restart calls, so a step can tell it was restarted

    // Settings.
    float duration = 0.0f;
    float delay = 0.0f;
    Ease ease = Ease::Unset;
    float overshoot = kDefaultOvershoot;
    float period = 0.0f;
    UpdateType updateType = UpdateType::Normal;
    bool unscaled = false;
    bool relative = false;
    LoopType loopType = LoopType::Restart;
    int loops = 1;  // -1: forever
    std::function<bool()> link;
    // Set by a host that owns the callbacks (a script state): false once the host is gone,
    // and the tween is killed as by `link`, without calling into it.
    std::function<bool()> hostLink;
    std::function<float(float)> customEase;
    std::function<void()> onUpdate;
    // After assigning link, hostLink, customEase or onUpdate directly.
    void RefreshHooks() { hooked = link || hostLink || customEase || onUpdate; }
    std::function<void()> onStart, onStepComplete, onComplete, onKill;
    const void* target = nullptr;
    std::string id;

    // One frame of time for a top-level tween.
    void Advance(float dt);
    // Jump to the end: final values, OnComplete (once), then killed. A sequence's own
    // callbacks run only withCallbacks.
    void CompleteNow(bool withCallbacks = false);
    // Stop; with `complete` the end state is applied first. Runs OnKill once.
    void KillNow(bool complete);
    // Back to the start of the first loop and playing; the delay runs again when asked.
    void Restart(bool includeDelay);
    // Frees the callbacks once nothing of this tween is running any more.
    void MaybeRelease() {
        if (busy == 0 && releasePending) ReleaseNow();
    }

    // Killed, or restarted since `seenRestarts` was taken.
    bool Interrupted(unsigned seenRestarts) const { return !active || restarts != seenRestarts; }
    int TotalLoops() const { return loops < 0 ? -1 : (loops == 0 ? 1 : loops); }
    // Delay plus all loops; infinite when looping forever.
    float FullDuration() const;
    float EasedProgress(float linear) const {
        if (hooked && customEase) return CustomProgress(linear);
        return engine::Evaluate(ease == Ease::Unset ? kDefaultEase : ease, linear, overshoot, period);
    }

    // Start-of-play work (capture start values); called once when the delay has run out.
    virtual void Begin() {}
    // Shows the tween at `position` seconds into loop number `loopIndex`.
    virtual void Evaluate(float position, int loopIndex) = 0;
    // Called between loops: Incremental shifts the values, Restart rewinds a sequence.
    virtual void NextLoop() {}
    // Puts the values back where the first loop began (only called once started).
    virtual void RewindValues() {}
    virtual void ReleaseClosures();
    virtual void KillChildren() {}

    // Runs a callback of this tween, tolerating a kill from inside it.
    void Call(const std::function<void()>& f);
    // Begins play (start values, OnStart) if it has not begun.
    void StartIfNeeded() {
        if (!started) Start();
    }
    // Mutes OnKill and OnComplete here and in every child, for a kill nobody may observe.
    // The callbacks are freed with the others, once none of them runs (Clear may come from
    // inside one).
    virtual void Silence() { silenced = true; }

protected:
    void Finish();

private:
    void Start();
    void ReleaseNow();
    float CustomProgress(float linear) const;
};

// Unclamped interpolation, so Back and Elastic can swing past the ends.
template <class T>
T LerpValue(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}

template <class T>
class Tweener final : public TweenCore {
public:
    T startValue{};
    T endValue{};
    T changeValue{};
    std::function<void(T)> setter;
    std::function<T()> getter;
    T firstStart{};
    T firstEnd{};

    void Begin() override {
        startValue = getter ? getter() : T{};
        if (relative) endValue = startValue + endValue;
        changeValue = endValue - startValue;
        firstStart = startValue;
        firstEnd = endValue;
    }
    void Evaluate(float position, int loopIndex) override {
        float linear = duration > 0.0f ? position / duration : 1.0f;
        if (loopType == LoopType::Yoyo && (loopIndex % 2) == 1) linear = 1.0f - linear;
        if (setter) setter(LerpValue(startValue, endValue, EasedProgress(linear)));
    }
    void NextLoop() override {
        if (loopType != LoopType::Incremental) return;
        startValue = startValue + changeValue;
        endValue = endValue + changeValue;
    }
    // The values taken at the start, not read again: Incremental loops start over from them.
    void RewindValues() override {
        startValue = firstStart;
        endValue = firstEnd;
        changeValue = endValue - startValue;
        if (setter) setter(startValue);
    }
    void ReleaseClosures() override {
        TweenCore::ReleaseClosures();
        getter = nullptr;
        setter = nullptr;
    }
};

// A pause that ends with its OnComplete (DelayedCall) or fills time in a sequence.
class IntervalCore final : public TweenCore {
public:
    void Evaluate(float, int) override {}
};

class SequenceCore final : public TweenCore {
public:
    struct Item {
        float at = 0.0f;
        std::shared_ptr<TweenCore> tween;  // null for a callback
        std::function<void()> callback;
        float lastLocal = -1.0f;           // child time last shown; -1 before it started
    };
    std::vector<Item> items;
    float lastPosition = -1.0f;
    float lastAppendAt = 0.0f;  // start of the most recent Append/Insert, for Join

    // Adds a child at `at`; false (and a warning) when the child cannot be nested.
    bool Add(float at, const std::shared_ptr<TweenCore>& child);
    void AddCallback(float at, std::function<void()> callback);
    void Evaluate(float position, int loopIndex) override;
    void NextLoop() override;
    void RewindValues() override;
    void ReleaseClosures() override;
    void KillChildren() override;
    void Silence() override;

private:
    void ShowChild(Item& item, float sequenceTime, bool backwards);
};

}  // namespace detail

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    // False once killed or completed (or for an empty handle).
    bool IsActive() const { return core_ && core_->active; }
    // Active and not paused.
    bool IsPlaying() const { return IsActive() && core_->playing; }
    bool IsComplete() const { return core_ && core_->complete; }
    explicit operator bool() const { return IsActive(); }

    // Settings return the handle so they chain: tm.To(...).SetEase(Ease::Linear).SetDelay(1).
    Tween& SetEase(Ease ease);
    Tween& SetEase(Ease ease, float overshoot);
    Tween& SetEase(Ease ease, float amplitude, float period);
    // Any curve from [0,1] to eased progress (an AnimationCurve, say).
    Tween& SetEase(std::function<float(float)> curve);
    Tween& SetDelay(float seconds);
    // true: moved by unscaled time (ignores the time scale).
    Tween& SetUpdate(bool ignoreTimeScale);
    Tween& SetUpdate(UpdateType type, bool ignoreTimeScale = false);
    // loops: number of plays, -1 forever (0 and 1 both play once).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    Tween& SetId(std::string id);
    Tween& SetTarget(const void* target);
    // The tween is killed (without completing) on the first step where `alive` says false.
    Tween& SetLink(std::function<bool()> alive);
    Tween& OnStart(std::function<void()> f);
    Tween& OnUpdate(std::function<void()> f);
    Tween& OnStepComplete(std::function<void()> f);
    Tween& OnComplete(std::function<void()> f);
    Tween& OnKill(std::function<void()> f);

    // Stops the tween. With complete = true the end value is applied and OnComplete runs
    // first. OnKill runs in both cases. No effect on an inactive tween.
    void Kill(bool complete = false);
    // Jumps to the end (the end of the current loop for a tween looping forever), runs
    // OnComplete and ends the tween. A sequence's inserted callbacks run only withCallbacks.
    void Complete(bool withCallbacks = false);
    void Pause();
    void Play();
    void TogglePause();
    // Back to the start values (those taken when it first began; OnStart does not run again)
    // and playing from the first loop, after the delay again unless includeDelay is false.
    // No effect on an inactive tween: a completed tween has ended.
    void Restart(bool includeDelay = true);

    // One loop, without delay.
    float Duration(bool includeLoops = true) const;
    // Seconds played, without delay, across loops.
    float Elapsed() const;
    int CompletedLoops() const { return core_ ? core_->completedLoops : 0; }
    float Delay() const { return core_ ? core_->delay : 0.0f; }
    const std::string& Id() const;
    const void* Target() const { return core_ ? core_->target : nullptr; }

    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }
    friend bool operator==(const Tween& a, const Tween& b) { return a.core_ == b.core_; }

protected:
    std::shared_ptr<detail::TweenCore> core_;
};

// Tweens and callbacks laid out on one time line. A tween added to a sequence is played by
// the sequence only; build the sequence before its first step (later additions are refused).
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::SequenceCore> core) : Tween(core) {}

    // At the current end.
    Sequence& Append(const Tween& t);
    // At the start of the most recently appended or inserted tween.
    Sequence& Join(const Tween& t);
    // At `atPosition` seconds.
    Sequence& Insert(float atPosition, const Tween& t);
    Sequence& Prepend(const Tween& t);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atPosition, std::function<void()> callback);

private:
    detail::SequenceCore* seq() const;
    bool Editable(const char* what) const;
};

}  // namespace engine
