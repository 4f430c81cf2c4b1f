/*
 * Simulates particle systems on the CPU, from timed emission to the death of each particle.
 * ParticleWorld holds the enabled systems and, once a frame, hands the running ones their time
 * step; a system then ages its particles before it emits new ones. Two fields carry the life
 * cycle: state_ and emitting_. Playing with emitting_ false means the system is only letting its
 * last particles play out, after which Advance sets it to Stopped. All random draws of a system
 * come from its own rng_, seeded when it starts from Stopped, so a fixed seed replays the same
 * effect.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
// Shorter cycles would emit their bursts every frame for nothing.
constexpr double kMinDuration = 0.05;
// A rate that adds up to a whole particle within rounding still gives it.
constexpr double kRateSlack = 1e-6;
} // namespace

// The record is built on the first call and kept in a function-local static, so later calls return
// the same one. The other StaticRecord methods below work the same way.
const RecordInfo& MinMaxCurve::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<MinMaxCurve>("MinMaxCurve")
                                     .Field("mode", &MinMaxCurve::mode)
                                     .Field("constant", &MinMaxCurve::constant)
                                     .Field("constantMin", &MinMaxCurve::constantMin)
                                     .Field("constantMax", &MinMaxCurve::constantMax);
    return r;
}

const RecordInfo& MinMaxGradient::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<MinMaxGradient>("MinMaxGradient")
                                     .Field("mode", &MinMaxGradient::mode)
                                     .Field("color", &MinMaxGradient::color)
                                     .Field("colorMin", &MinMaxGradient::colorMin)
                                     .Field("colorMax", &MinMaxGradient::colorMax);
    return r;
}

// Registered as "Burst", which differs from the C++ type name; lookups by name must use the
// registered one.
const RecordInfo& ParticleBurst::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<ParticleBurst>("Burst")
                                     .Field("time", &ParticleBurst::time)
                                     .Field("count", &ParticleBurst::count)
                                     .Field("cycleCount", &ParticleBurst::cycleCount)
                                     .Field("repeatInterval", &ParticleBurst::repeatInterval);
    return r;
}

const RecordInfo& ParticleMainModule::StaticRecord() {
    using M = ParticleMainModule;
    static const RecordInfo& r = RecordInfo::Build<M>("MainModule")
                                     .Field("duration", &M::duration)
                                     .Field("loop", &M::loop)
                                     .Field("startDelay", &M::startDelay)
                                     .Field("startLifetime", &M::startLifetime)
                                     .Field("startSpeed", &M::startSpeed)
                                     .Field("startSize", &M::startSize)
                                     .Field("startColor", &M::startColor)
                                     .Field("gravityModifier", &M::gravityModifier)
                                     .Field("simulationSpace", &M::simulationSpace)
                                     .Field("simulationSpeed", &M::simulationSpeed)
                                     .Field("useUnscaledTime", &M::useUnscaledTime)
                                     .Field("playOnAwake", &M::playOnAwake)
                                     .Field("maxParticles", &M::maxParticles);
    return r;
}

const RecordInfo& ParticleEmissionModule::StaticRecord() {
    using M = ParticleEmissionModule;
    static const RecordInfo& r = RecordInfo::Build<M>("EmissionModule")
                                     .Field("enabled", &M::enabled)
                                     .Field("rateOverTime", &M::rateOverTime)
                                     .Field("bursts", &M::bursts);
    return r;
}

const RecordInfo& ParticleShapeModule::StaticRecord() {
    using M = ParticleShapeModule;
    static const RecordInfo& r = RecordInfo::Build<M>("ShapeModule")
                                     .Field("enabled", &M::enabled)
                                     .Field("shapeType", &M::shapeType)
                                     .Field("radius", &M::radius)
                                     .Field("angle", &M::angle)
                                     .Field("radiusThickness", &M::radiusThickness)
                                     .Field("scale", &M::scale);
    return r;
}

const RecordInfo& Particle::StaticRecord() {
    static const RecordInfo& r = RecordInfo::Build<Particle>("Particle")
                                     .Field("position", &Particle::position)
                                     .Field("velocity", &Particle::velocity)
                                     .Field("remainingLifetime", &Particle::remainingLifetime)
                                     .Field("startLifetime", &Particle::startLifetime)
                                     .Field("startSize", &Particle::startSize)
                                     .Field("startColor", &Particle::startColor)
                                     .Field("randomSeed", &Particle::randomSeed);
    return r;
}

// The playback values are exposed read-only, except `time`, whose writes go through SetTime and
// are clamped there.
const TypeInfo& ParticleSystem::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<ParticleSystem, Component>("ParticleSystem")
                                      .Field("main", &ParticleSystem::main)
                                      .Field("emission", &ParticleSystem::emission)
                                      .Field("shape", &ParticleSystem::shape)
                                      .Field("useAutoRandomSeed", &ParticleSystem::useAutoRandomSeed)
                                      .Field("randomSeed", &ParticleSystem::randomSeed)
                                      .ReadOnlyProperty("isPlaying", &ParticleSystem::isPlaying)
                                      .ReadOnlyProperty("isPaused", &ParticleSystem::isPaused)
                                      .ReadOnlyProperty("isStopped", &ParticleSystem::isStopped)
                                      .ReadOnlyProperty("isEmitting", &ParticleSystem::isEmitting)
                                      .ReadOnlyProperty("particleCount", &ParticleSystem::particleCount)
                                      .Property("time", &ParticleSystem::time, &ParticleSystem::SetTime)
                                      .NotSerialized();
    return type;
}

// ----- state -----

template <class F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
    // Without a game object there is no hierarchy to search, so the call falls back to this system
    // alone.
    if (!withChildren || !gameObject()) {
        f(*this);
        return;
    }
    // Includes inactive ones: a stopped or cleared child stays so when it is shown again.
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        // Hidden systems do not run; they start when shown (playOnAwake) or played then.
        if (ps.gameObject() && !ps.gameObject()->activeInHierarchy()) return;
        ps.PlayOne();
    });
}

// Starts, resumes or does nothing, depending on state_ and emitting_. It acts on this system alone
// and does not check whether the object is active; Play does that before calling.
void ParticleSystem::PlayOne() {
    // Already emitting: a repeated Play must not rewind the cycle.
    if (state_ == State::Playing && emitting_) return;
    // Resuming keeps time_, the remaining delay and the rate carry, so emission goes on where it
    // was paused.
    if (state_ == State::Paused && emitting_) {
        state_ = State::Playing;
        return;
    }
    // From the start of a cycle; a system stopped while particles live keeps them.
    const bool fresh = state_ == State::Stopped;
    state_ = State::Playing;
    emitting_ = true;
    time_ = 0.0;
    delayLeft_ = std::max(0.0f, main.startDelay);
    rateCarry_ = 0.0;
    // Only a start from Stopped reseeds. A system restarted while old particles live continues its
    // sequence, so it does not repeat the draws that made them.
    if (fresh)
        rng_.InitState(static_cast<std::int32_t>(useAutoRandomSeed ? Random::Global().NextUInt() : randomSeed));
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForTree(withChildren, [behavior](ParticleSystem& ps) { ps.StopOne(behavior); });
}

// With particles left, state_ stays as it is and only emission ends; Advance makes the change to
// Stopped later. Clearing empties the list first, so the system is Stopped at once.
void ParticleSystem::StopOne(ParticleSystemStopBehavior behavior) {
    emitting_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.clear();
    // The live particles play out; a paused system keeps them frozen until played or cleared.
    if (particles_.empty()) state_ = State::Stopped;
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        // A stopped system must not become Paused, or the time step and PlayOne would take it for
        // one that had started.
        if (ps.state_ == State::Playing) ps.state_ = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        ps.particles_.clear();
        // An emitting system carries on with an empty list, but one that was only playing out has
        // nothing left to wait for.
        if (ps.state_ == State::Playing && !ps.emitting_) ps.state_ = State::Stopped;
    });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    // An emitting system counts as alive even with no particles yet, for instance during its start
    // delay or while paused.
    auto alive = [](const ParticleSystem& ps) { return !ps.particles_.empty() || (ps.state_ != State::Stopped && ps.emitting_); };
    if (!withChildren || !gameObject()) return alive(*this);
    // Inactive children are left out here, unlike in ForTree.
    for (const ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(false))
        if (alive(*ps)) return true;
    return false;
}

// Moves only the clock of the cycle: particles stay where they are and the bursts passed over are
// not fired. With a duration of 5, setting 7 gives 5, and a value that is not finite gives 0.
void ParticleSystem::SetTime(float t) {
    const double d = std::max(static_cast<double>(main.duration), kMinDuration);
    time_ = std::clamp(static_cast<double>(std::isfinite(t) ? t : 0.0f), 0.0, d);
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // An idle system is seeded here as PlayOne would do it. Later calls find it no longer Stopped
    // and continue the same sequence, so two Emits in a row give different particles.
    if (state_ == State::Stopped && particles_.empty())
        rng_.InitState(static_cast<std::int32_t>(useAutoRandomSeed ? Random::Global().NextUInt() : randomSeed));
    Spawn(count);
    // Emitted particles live their lives even when the system was not playing.
    if (state_ == State::Stopped) {
        state_ = State::Playing;
        emitting_ = false;
    }
}

// Jumps ahead by `t` seconds of the effect's own time and leaves the system paused there, so the
// frame step does not move it on until Play. It steps inactive children as well, since it calls
// PlayOne directly.
void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    ForTree(withChildren, [&](ParticleSystem& ps) {
        if (restart) {
            // Clearing first brings the system to Stopped, which makes PlayOne reseed; with a
            // fixed seed each restart then gives the same picture.
            ps.StopOne(ParticleSystemStopBehavior::StopEmittingAndClear);
            ps.PlayOne();
        } else if (ps.state_ != State::Playing) {
            ps.PlayOne();
        }
        if (ps.state_ == State::Paused) ps.state_ = State::Playing;
        // Advance multiplies by simulationSpeed, so it is divided out here: t = 1 at speed 2
        // passes 0.5 and moves the effect by 1 second. The lower limit avoids a division by zero.
        ps.Advance(std::max(0.0f, t) / std::max(ps.main.simulationSpeed, 1e-6f));
        // A system whose last particle died in the step is Stopped already and stays so.
        if (ps.state_ == State::Playing) ps.state_ = State::Paused;
    });
}

// ----- particles -----

int ParticleSystem::GetParticles(std::span<Particle> out) const {
    // Copies as many as fit; entries of `out` past the returned count are left untouched.
    const std::size_t n = std::min(out.size(), particles_.size());
    std::copy_n(particles_.begin(), n, out.begin());
    return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> in, int size) {
    // A negative size means the whole span. The maxParticles limit is applied to the input before
    // dead entries are dropped, so fewer than the limit may remain.
    std::size_t n = size < 0 ? in.size() : std::min(in.size(), static_cast<std::size_t>(size));
    n = std::min(n, static_cast<std::size_t>(std::max(main.maxParticles, 0)));
    particles_.clear();
    for (std::size_t i = 0; i < n; ++i)
        if (in[i].remainingLifetime > 0.0f) particles_.push_back(in[i]);
    if (particles_.empty() && state_ == State::Playing && !emitting_) state_ = State::Stopped;
    if (!particles_.empty() && state_ == State::Stopped) {
        // Particles handed to a stopped system play out, as emitted ones would.
        state_ = State::Playing;
        emitting_ = false;
    }
}

// Particles are stored in the space they are simulated in; only Local ones need the transform, and
// they follow it as it moves.
Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World || !transform()) return p.position;
    return transform()->TransformPoint(p.position);
}

// Draws one particle from `rng`: shape first, then lifetime, size, colour, seed and speed. The
// order is part of the result, since moving or adding a draw changes what every fixed seed
// produces.
void ParticleSystem::EmitOne(RandomGenerator& rng) {
    const ParticleShapeModule& s = shape;
    Vector3 pos{};
    // Without a shape, particles start at the origin and head along local +z.
    Vector3 dir{0.0f, 0.0f, 1.0f};
    const float radius = std::max(0.0f, s.radius);
    const float thick = std::clamp(s.radiusThickness, 0.0f, 1.0f);
    // A point of the disc of `radius` (uniform over the ring the thickness leaves).
    auto discPoint = [&](Vector2& unit, float& fraction) {
        const float a = rng.Range(0.0f, 2.0f * Mathf::PI);
        const float inner = 1.0f - thick;
        // The square root spreads points evenly by area; without it they would crowd the centre.
        // At full thickness a draw of 0.25 lands at half the radius, and at thickness 0 the
        // fraction is always 1, the rim.
        fraction = std::sqrt(inner * inner + (1.0f - inner * inner) * rng.value());
        unit = {std::cos(a), std::sin(a)};
    };
    if (s.enabled) {
        switch (s.shapeType) {
            case ParticleSystemShapeType::Sphere:
            case ParticleSystemShapeType::Hemisphere: {
                dir = rng.onUnitSphere();
                // Mirroring the lower half keeps the spread even and needs no second draw.
                if (s.shapeType == ParticleSystemShapeType::Hemisphere) dir.z = std::abs(dir.z);
                const float inner = 1.0f - thick;
                const float inner3 = inner * inner * inner;
                // The cube root does for volume what discPoint's square root does for area: at
                // full thickness a draw of 0.125 gives half the radius.
                pos = dir * (radius * std::cbrt(inner3 + (1.0f - inner3) * rng.value()));
                break;
            }
            case ParticleSystemShapeType::Cone: {
                Vector2 unit;
                float f = 0.0f;
                discPoint(unit, f);
                pos = Vector3{unit.x, unit.y, 0.0f} * (radius * f);
                // The further out, the more the direction leans outwards, up to `angle`.
                const float tilt = std::clamp(s.angle, 0.0f, 90.0f) * Mathf::Deg2Rad * f;
                // With an angle of 30, a point halfway out leans 15 degrees and the centre goes
                // straight along +z. The vector has length 1, so the start speed is not altered.
                dir = Vector3{unit.x * std::sin(tilt), unit.y * std::sin(tilt), std::cos(tilt)};
                break;
            }
            case ParticleSystemShapeType::Circle: {
                Vector2 unit;
                float f = 0.0f;
                discPoint(unit, f);
                pos = Vector3{unit.x, unit.y, 0.0f} * (radius * f);
                dir = Vector3{unit.x, unit.y, 0.0f};
                break;
            }
            case ParticleSystemShapeType::Box:
                // `scale` is the full edge length, centred on the origin; the direction stays +z.
                // Braces evaluate left to right, which fixes the order of the three draws.
                pos = Vector3{(rng.value() - 0.5f) * s.scale.x, (rng.value() - 0.5f) * s.scale.y,
                              (rng.value() - 0.5f) * s.scale.z};
                break;
        }
    }
    Particle p;
    // A negative lifetime becomes 0, and such a particle is dropped at the end.
    p.startLifetime = std::max(0.0f, main.startLifetime.Evaluate(rng.value()));
    p.remainingLifetime = p.startLifetime;
    p.startSize = main.startSize.Evaluate(rng.value());
    p.startColor = main.startColor.Evaluate(rng.value());
    p.randomSeed = rng.NextUInt();
    const float speed = main.startSpeed.Evaluate(rng.value());
    p.position = pos;
    p.velocity = dir * speed;
    // World particles take the transform once, at birth, so moving the object later leaves them
    // behind.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World && transform()) {
        p.position = transform()->TransformPoint(pos);
        p.velocity = transform()->TransformDirection(p.velocity);
    }
    // A particle without life is never seen.
    if (p.remainingLifetime > 0.0f) particles_.push_back(p);
}

// Emits up to the maxParticles limit and drops the excess: at a limit of 100 with 95 live, a
// request for 10 makes 5. If the limit was lowered below the live count, room is negative and the
// loop does not run.
void ParticleSystem::Spawn(int count) {
    const int room = std::max(main.maxParticles, 0) - particleCount();
    for (int i = 0, n = std::min(count, room); i < n; ++i) EmitOne(rng_);
}

// Emits what falls due between two moments of one cycle. Advance calls it with adjoining windows,
// and since the end is excluded, a burst on the border fires in just one of them.
void ParticleSystem::Emission(double from, double to) {
    if (!emission.enabled || !(to > from)) return;
    // Bursts whose moments fall in [from, to).
    for (const ParticleBurst& b : emission.bursts) {
        const double bt = b.time;
        const double every = b.repeatInterval > 0.0f ? b.repeatInterval : 0.0;
        long long lo = 0, hi = 1;  // cycles k with from <= bt + k * every < to
        if (every > 0.0) {
            // Example: a burst at 0.5 repeating every 1 over [1, 3) gives lo = 1 and hi = 3, so it
            // fires at 1.5 and 2.5. The 1e-9 keeps a quotient a hair above a whole number from
            // being rounded up to the next cycle.
            lo = std::max(0LL, static_cast<long long>(std::ceil((from - bt) / every - 1e-9)));
            hi = std::max(0LL, static_cast<long long>(std::ceil((to - bt) / every - 1e-9)));
            // A cycleCount of 0 or less sets no limit on the repeats.
            if (b.cycleCount > 0) hi = std::min(hi, static_cast<long long>(b.cycleCount));
        } else if (!(bt >= from && bt < to)) {
            hi = 0;
        }
        for (long long k = lo; k < hi; ++k) Spawn(b.count);
    }
    // Fractions carry over between calls: a rate of 10 over 0.25 seconds adds 2.5, so 2 are
    // spawned and 0.5 waits; the next such step reaches 3. The rate is drawn once per call, also
    // when it is constant.
    rateCarry_ += std::max(0.0f, emission.rateOverTime.Evaluate(rng_.value())) * (to - from);
    const double whole = std::floor(rateCarry_ + kRateSlack);
    if (whole > 0.0) {
        // The slack can round up to a particle slightly larger than the carry, which would
        // otherwise leave a tiny negative rest.
        rateCarry_ = std::max(0.0, rateCarry_ - whole);
        // Capped before the cast, as a huge rate would not fit an int.
        Spawn(static_cast<int>(std::min(whole, 1e6)));
    }
}

// Moves the system by `dt` seconds, scaled by simulationSpeed. Existing particles are handled
// before emission, so a new one keeps its full lifetime and starting point until the next step.
void ParticleSystem::Advance(double dt) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (state_ == State::Paused || !(dt > 0.0)) return;
    const double step = dt * std::max(0.0f, main.simulationSpeed);
    if (!(step > 0.0)) return;

    // The live particles age, fall and move.
    Vector3 g{};
    if (main.gravityModifier != 0.0f) {
        const PhysicsWorld* physics = World::Current().Find<PhysicsWorld>();
        // This is the velocity gained over the whole step, not an acceleration: with the fallback
        // gravity, modifier 1 and a step of 0.1 it is -0.981 along y.
        g = (physics ? physics->gravity : Vector3{0.0f, -9.81f, 0.0f}) * (main.gravityModifier * static_cast<float>(step));
        // Local particles store velocities in local axes, so world gravity has to be turned into
        // them first.
        if (main.simulationSpace == ParticleSystemSimulationSpace::Local && transform())
            g = transform()->InverseTransformDirection(g);
    }
    const float fstep = static_cast<float>(step);
    std::erase_if(particles_, [&](Particle& p) {
        p.remainingLifetime -= fstep;
        if (p.remainingLifetime <= 0.0f) return true;
        // Velocity is updated before position, so gravity already acts on this step's move.
        p.velocity = p.velocity + g;
        p.position = p.position + p.velocity * fstep;
        return false;
    });

    if (state_ == State::Playing && emitting_) {
        double left = step;
        // The delay uses up its share of the step and emission gets the rest: 0.3 of delay in a
        // step of 0.5 leaves 0.2. Looping does not bring the delay back.
        if (delayLeft_ > 0.0) {
            const double wait = std::min(delayLeft_, left);
            delayLeft_ -= wait;
            left -= wait;
        }
        // The lower limit also guarantees that the loop ends: with a duration of 0, `left` would
        // never shrink.
        const double duration = std::max(static_cast<double>(main.duration), kMinDuration);
        // A step may cross several cycles. With duration 1, time_ 0.8 and left 0.5, it emits over
        // [0.8, 1), wraps, then emits over [0, 0.3).
        while (left > 0.0) {
            const double end = time_ + left;
            if (end < duration) {
                Emission(time_, end);
                time_ = end;
                break;
            }
            Emission(time_, duration);
            left = end - duration;
            if (!main.loop) {
                // A one-shot system rests at its end time and only plays out its particles from
                // here.
                time_ = duration;
                emitting_ = false;
                break;
            }
            time_ = 0.0;
        }
    }
    // A system that no longer emits is stopped once its last particle died.
    if (state_ == State::Playing && !emitting_ && particles_.empty()) state_ = State::Stopped;
}

// ----- lifecycle -----

void ParticleSystem::Awake() {
    // Adds the renderer only where none exists, so one configured beforehand is kept.
    if (gameObject() && !gameObject()->GetComponent<ParticleSystemRenderer>())
        gameObject()->AddComponent<ParticleSystemRenderer>();
}

// Starts this system alone, whatever its children are set to.
void ParticleSystem::OnEnable() {
    ParticleWorld::Get().Add(this);
    if (main.playOnAwake) PlayOne();
}

void ParticleSystem::OnDisable() {
    if (ParticleWorld* w = World::Current().Find<ParticleWorld>()) w->Remove(this);
    // Hiding a system ends its effect; showing it again starts over.
    StopOne(ParticleSystemStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::OnClone(const Component& original, const CloneContext& context) {
    (void)original;
    (void)context;
    // The modules are copied; a copy starts stopped, without particles (playOnAwake starts it).
    state_ = State::Stopped;
    // The clock, delay, rate carry and generator can stay as they are, because PlayOne sets them
    // all when it starts from Stopped.
    emitting_ = false;
    particles_.clear();
}

// ----- the world's systems -----

ParticleWorld::ParticleWorld() {
    // The frame step is shared, so a further ParticleWorld must not add it again, or systems would
    // advance twice a frame. The callback captures nothing and looks up the current world at each
    // run.
    if (!FrameSchedule::Has("particles"))
        FrameSchedule::Add("particles", stage::Particles, [] {
            if (ParticleWorld* w = World::Current().Find<ParticleWorld>()) w->Advance(Time::deltaTime(), Time::unscaledDeltaTime());
        });
}

ParticleWorld& ParticleWorld::Get() { return World::Current().Get<ParticleWorld>(); }

// A system listed twice would be advanced twice a frame, so a repeated Add does nothing.
void ParticleWorld::Add(ParticleSystem* ps) {
    if (std::find(systems_.begin(), systems_.end(), Ref<ParticleSystem>(ps)) == systems_.end()) systems_.emplace_back(ps);
}

void ParticleWorld::Remove(ParticleSystem* ps) { std::erase(systems_, Ref<ParticleSystem>(ps)); }

void ParticleWorld::Advance(double scaled, double unscaled) {
    // A snapshot: a system's owner may be destroyed or enabled meanwhile.
    const std::vector<Ref<ParticleSystem>> running = systems_;
    // A Ref whose system is gone tests false, and isRunning is read just before each step, so a
    // change made earlier in the pass counts. Systems added meanwhile wait for the next frame.
    for (const Ref<ParticleSystem>& ps : running)
        if (ps && ps->isRunning()) ps->Advance(ps->main.useUnscaledTime ? unscaled : scaled);
    // Drops entries whose system went away without calling Remove.
    std::erase_if(systems_, [](const Ref<ParticleSystem>& ps) { return !ps; });
}

// Calling StaticType builds the type information ahead of its first use; repeated calls return
// early.
void RegisterParticleTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    ParticleSystem::StaticType();
}

} // namespace engine
