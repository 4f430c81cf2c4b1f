// Particle systems as scripts see them. The modules read as live views of the system
// (`ps.main.loop = false` changes the system, as scripters expect), curves take a number or a
// {mode, constant, constantMin, constantMax} table, colours a Color or a gradient table;
// particles and bursts are plain tables of their fields.
#include "script/engine/render/ParticleBindings.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "script/Binding.h"
#include "script/RecordValues.h"
#include "script/engine/render/ParticleValues.h"

namespace script {

namespace {

using engine::ParticleSystem;

// A live view of one module of a system; dies quietly with nothing to change once the
// system is destroyed (reads and writes then raise an error).
template <class M, M ParticleSystem::*Member>
struct ModuleView {
    using Module = M;
    // A Ref rather than a copy of the module: the view can outlive the system, and module() can
    // then tell that it is gone.
    engine::Ref<ParticleSystem> ps;
    // Every read and write of a view goes through here, so the check for a destroyed system sits
    // in one place. The method is const yet returns a mutable reference, because constness covers
    // the view and not the system it points to; that is what lets Set take a const view.
    M& module() const {
        if (!ps) throw std::runtime_error("the particle system of this module was destroyed");
        // Applies the member pointer chosen by the template argument, so MainView lands on
        // ps->main and ShapeView on ps->shape, with the same code for each.
        return (*ps).*Member;
    }
};
using MainView = ModuleView<engine::ParticleMainModule, &ParticleSystem::main>;
using EmissionView = ModuleView<engine::ParticleEmissionModule, &ParticleSystem::emission>;
using ShapeView = ModuleView<engine::ParticleShapeModule, &ParticleSystem::shape>;

template <class View, auto Field>
struct FieldOf {
    using M = std::remove_cvref_t<decltype(std::declval<typename View::Module&>().*Field)>;
    // Returns the field by value. For a curve the script therefore gets a separate table: changing
    // its constant leaves the system as it was until the table is assigned back to the property.
    static M Get(const View& v) { return v.module().*Field; }
    // The value arrives already converted to the field's type and replaces the whole field;
    // nothing is merged with the old one.
    static void Set(const View& v, M value) { v.module().*Field = std::move(value); }
};

// The field is a template argument, so each one gets its own plain pair of Get and Set functions
// and no captured state is needed. The name is passed separately and has to be kept in step with
// the field by hand.
template <class View, auto Field>
void AddField(Class<View>& c, const char* name) {
    c.Property(name, &FieldOf<View, Field>::Get, &FieldOf<View, Field>::Set);
}

// The *Multiplier members: the constant (or the upper constant) of a curve.
template <class View, auto Field>
struct MultiplierOf {
    static float Get(const View& v) { return (v.module().*Field).multiplier(); }
    // Changes the curve in place, where FieldOf::Set would replace it whole.
    static void Set(const View& v, float value) { (v.module().*Field).SetMultiplier(value); }
};

template <class View, auto Field>
void AddMultiplier(Class<View>& c, const char* name) {
    c.Property(name, &MultiplierOf<View, Field>::Get, &MultiplierOf<View, Field>::Set);
}

// Shared bounds check of GetBurst and SetBurst. The reference points into the module's vector, so
// it must be used at once: replacing or resizing the list invalidates it.
engine::ParticleBurst& BurstAt(const EmissionView& v, int index) {
    auto& list = v.module().bursts;
    // The size is cast to int so that a negative index is compared as negative. With two bursts, 0
    // and 1 pass while -1 and 2 throw; with an empty list every index throws.
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw std::out_of_range("EmissionModule: burst index " + std::to_string(index) + " out of range (burstCount " +
                                std::to_string(list.size()) + ")");
    return list[static_cast<std::size_t>(index)];
}

// A list argument of records, every element checked (a wrong field is an error, not a
// default record).
template <class T>
std::vector<T> CheckRecordList(lua_State* L, int idx, const char* member) {
    // Messages use idx - 1 because the object itself sits at stack index 1: the list at index 2 is
    // the script's argument #1. The index must be positive, since the pushes below would shift
    // what a negative one refers to.
    if (!lua_istable(L, idx))
        luaL_error(L, "bad argument #%d to '%s' (table expected, got %s)", idx - 1, member, luaL_typename(L, idx));
    std::vector<T> out;
    // Raw length and raw reads look at the table's own elements and bypass metamethods.
    const std::size_t n = lua_objlen(L, idx);
    out.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, static_cast<int>(i));
        // A fresh record for each element, so no field can carry over from the one before.
        T v{};
        if (!Stack<T>::Read(L, -1, v))
            luaL_error(L, "bad argument #%d to '%s' (element #%d is not a %s)", idx - 1, member, static_cast<int>(i),
                       T::StaticRecord().name().c_str());
        out.push_back(std::move(v));
        // Removes the element pushed by lua_rawgeti. Without this the Lua stack would grow by one
        // slot per element and a long list would overrun it.
        lua_pop(L, 1);
    }
    return out;
}

// Bound raw because it reads the Lua stack itself: the system at 1, the list at 2 and an optional
// size at 3. The list is converted in full before the system is touched, so a bad element leaves
// the particles unchanged.
int SetParticles(lua_State* L) {
    ParticleSystem* ps = Stack<ParticleSystem*>::Check(L, 1);
    std::vector<engine::Particle> list = CheckRecordList<engine::Particle>(L, 2, "ParticleSystem.SetParticles");
    // A missing or nil size becomes -1, which is handed to the engine as it is; any other value
    // must pass the int check.
    const int size = lua_isnoneornil(L, 3) ? -1 : Stack<int>::Check(L, 3);
    if (ps) ps->SetParticles(list, size);
    return 0;
}

int SetBursts(lua_State* L) {
    const EmissionView view = Stack<EmissionView>::Check(L, 1);
    std::vector<engine::ParticleBurst> list = CheckRecordList<engine::ParticleBurst>(L, 2, "EmissionModule.SetBursts");
    // Runs only after every element has been accepted, so a faulty list keeps the old bursts. The
    // new list replaces the old one entirely, and an empty table removes all bursts. module()
    // throws if the system was destroyed.
    view.module().bursts = std::move(list);
    return 0;
}

}  // namespace

void BindParticles(lua_State* L) {
    // Registers the engine's particle types before the enumerations and classes below refer to
    // them.
    engine::RegisterParticleTypes();
    using engine::ParticleSystemStopBehavior;
    Enum<ParticleSystemStopBehavior>(L, "ParticleSystemStopBehavior");
    Enum<engine::ParticleSystemSimulationSpace>(L, "ParticleSystemSimulationSpace");
    Enum<engine::ParticleSystemShapeType>(L, "ParticleSystemShapeType");
    Enum<engine::ParticleSystemCurveMode>(L, "ParticleSystemCurveMode");
    Enum<engine::ParticleSystemGradientMode>(L, "ParticleSystemGradientMode");

    using engine::ParticleMainModule;
    // The class binder is a named variable because AddField and AddMultiplier take it by non-const
    // reference, which a temporary could not bind to.
    Class<MainView> main(L, "ParticleSystemMainModule");
    AddField<MainView, &ParticleMainModule::duration>(main, "duration");
    AddField<MainView, &ParticleMainModule::loop>(main, "loop");
    AddField<MainView, &ParticleMainModule::startDelay>(main, "startDelay");
    AddField<MainView, &ParticleMainModule::startLifetime>(main, "startLifetime");
    // The same curve is exposed twice: startLifetime reads or replaces the whole curve, while this
    // name works on its multiplier as a single number. Both act on one field, so a write through
    // either shows in the other.
    AddMultiplier<MainView, &ParticleMainModule::startLifetime>(main, "startLifetimeMultiplier");
    AddField<MainView, &ParticleMainModule::startSpeed>(main, "startSpeed");
    AddMultiplier<MainView, &ParticleMainModule::startSpeed>(main, "startSpeedMultiplier");
    AddField<MainView, &ParticleMainModule::startSize>(main, "startSize");
    AddMultiplier<MainView, &ParticleMainModule::startSize>(main, "startSizeMultiplier");
    AddField<MainView, &ParticleMainModule::startColor>(main, "startColor");
    AddField<MainView, &ParticleMainModule::gravityModifier>(main, "gravityModifier");
    AddField<MainView, &ParticleMainModule::simulationSpace>(main, "simulationSpace");
    AddField<MainView, &ParticleMainModule::simulationSpeed>(main, "simulationSpeed");
    AddField<MainView, &ParticleMainModule::useUnscaledTime>(main, "useUnscaledTime");
    AddField<MainView, &ParticleMainModule::playOnAwake>(main, "playOnAwake");
    AddField<MainView, &ParticleMainModule::maxParticles>(main, "maxParticles");

    using engine::ParticleEmissionModule;
    using engine::ParticleBurst;
    Class<EmissionView> emission(L, "ParticleSystemEmissionModule");
    AddField<EmissionView, &ParticleEmissionModule::enabled>(emission, "enabled");
    AddField<EmissionView, &ParticleEmissionModule::rateOverTime>(emission, "rateOverTime");
    AddMultiplier<EmissionView, &ParticleEmissionModule::rateOverTime>(emission, "rateOverTimeMultiplier");
    // The count is computed from the list on each read and has no setter. GetBurst and GetBursts
    // return copies, so a script that edits a burst table must hand it back through SetBurst or
    // SetBursts. SetBurst replaces an existing entry and cannot append: with two bursts, index 2
    // is an error.
    emission.Property("burstCount", [](const EmissionView& v) { return static_cast<int>(v.module().bursts.size()); })
        // Indices from 0, as the engine's own API counts them.
        .Method("GetBurst", [](const EmissionView& v, int i) { return BurstAt(v, i); })
        .Method("SetBurst", [](const EmissionView& v, int i, ParticleBurst b) { BurstAt(v, i) = b; })
        .Method("GetBursts", [](const EmissionView& v) { return v.module().bursts; })
        .RawMethod("SetBursts", &SetBursts);

    using engine::ParticleShapeModule;
    Class<ShapeView> shape(L, "ParticleSystemShapeModule");
    AddField<ShapeView, &ParticleShapeModule::enabled>(shape, "enabled");
    AddField<ShapeView, &ParticleShapeModule::shapeType>(shape, "shapeType");
    AddField<ShapeView, &ParticleShapeModule::radius>(shape, "radius");
    AddField<ShapeView, &ParticleShapeModule::angle>(shape, "angle");
    AddField<ShapeView, &ParticleShapeModule::radiusThickness>(shape, "radiusThickness");
    AddField<ShapeView, &ParticleShapeModule::scale>(shape, "scale");

    using engine::Particle;
    using Stop = ParticleSystemStopBehavior;
    // Each read of main, emission or shape builds a small view around a Ref to this system, so a
    // script may keep it. The overloads differ in argument count, and the shorter ones leave the
    // omitted arguments to the engine instead of repeating its defaults here.
    Class<ParticleSystem>(L, "ParticleSystem")
        // Views in place of the described records (which files and copies use).
        .Property("main", [](ParticleSystem& ps) { return MainView{engine::Ref<ParticleSystem>(&ps)}; })
        .Property("emission", [](ParticleSystem& ps) { return EmissionView{engine::Ref<ParticleSystem>(&ps)}; })
        .Property("shape", [](ParticleSystem& ps) { return ShapeView{engine::Ref<ParticleSystem>(&ps)}; })
        .Method("Play", [](ParticleSystem& ps) { ps.Play(); })
        .Method("Play", [](ParticleSystem& ps, bool withChildren) { ps.Play(withChildren); })
        .Method("Stop", [](ParticleSystem& ps) { ps.Stop(); })
        .Method("Stop", [](ParticleSystem& ps, bool withChildren) { ps.Stop(withChildren); })
        .Method("Stop", [](ParticleSystem& ps, bool withChildren, Stop how) { ps.Stop(withChildren, how); })
        .Method("Pause", [](ParticleSystem& ps) { ps.Pause(); })
        .Method("Pause", [](ParticleSystem& ps, bool withChildren) { ps.Pause(withChildren); })
        .Method("Clear", [](ParticleSystem& ps) { ps.Clear(); })
        .Method("Clear", [](ParticleSystem& ps, bool withChildren) { ps.Clear(withChildren); })
        .Method("IsAlive", [](const ParticleSystem& ps) { return ps.IsAlive(); })
        .Method("IsAlive", [](const ParticleSystem& ps, bool withChildren) { return ps.IsAlive(withChildren); })
        .Method("Emit", [](ParticleSystem& ps, int count) { ps.Emit(count); })
        .Method("Simulate", [](ParticleSystem& ps, float t) { ps.Simulate(t); })
        .Method("Simulate", [](ParticleSystem& ps, float t, bool withChildren) { ps.Simulate(t, withChildren); })
        .Method("Simulate",
                [](ParticleSystem& ps, float t, bool withChildren, bool restart) { ps.Simulate(t, withChildren, restart); })
        // A list of particle tables (at most `max` of them); SetParticles takes such a list back.
        .Method("GetParticles", [](const ParticleSystem& ps) { return ps.particles(); })
        .Method("GetParticles",
                [](const ParticleSystem& ps, int max) {
                    // The clamp keeps a negative max from turning into a huge unsigned size and
                    // avoids entries beyond the live particles. With 3 particles, max 10 gives 3
                    // and max -5 gives 0, an empty list.
                    std::vector<Particle> out(static_cast<std::size_t>(std::clamp(max, 0, ps.particleCount())));
                    ps.GetParticles(out);
                    return out;
                })
        .RawMethod("SetParticles", &SetParticles);
}

}  // namespace script
