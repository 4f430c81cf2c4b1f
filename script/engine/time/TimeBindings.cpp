// Time as scripts see it (statics only), and the frame schedule's stages with their costs.
#include "engine/time/FrameSchedule.h"
#include "engine/time/Time.h"
#include "script/Binding.h"
#include "script/engine/EngineBinders.h"

namespace script {

namespace {

// FrameSchedule.Stages(): { {name =, order =, fixed =, runs =, meanMs =}, ... }, the fixed
// stages first, each list in run order.
int FrameScheduleStages(lua_State* L) {
    // Works on a list returned by value, so the loop below is unaffected if the schedule changes.
    // With no stages the script gets an empty table, not nil.
    const std::vector<engine::StageInfo> stages = engine::FrameSchedule::Stages();
    lua_createtable(L, static_cast<int>(stages.size()), 0);
    int i = 0;
    for (const engine::StageInfo& s : stages) {
        // Five hash slots are reserved for the five fields set below. Each push puts a value on
        // top of this table, hence index -2, and lua_setfield pops it again.
        lua_createtable(L, 0, 5);
        // Pushed with its length, so the name need not end in a null character.
        lua_pushlstring(L, s.name.data(), s.name.size());
        lua_setfield(L, -2, "name");
        lua_pushinteger(L, s.order);
        lua_setfield(L, -2, "order");
        lua_pushboolean(L, s.fixed);
        lua_setfield(L, -2, "fixed");
        // Sent as a floating-point number because lua_Integer can be narrower than the counter on
        // some platforms; a double is exact up to 2^53.
        lua_pushnumber(L, static_cast<lua_Number>(s.runs));
        lua_setfield(L, -2, "runs");
        // Seconds become milliseconds: a mean of 0.002 is reported as 2.
        lua_pushnumber(L, s.meanSeconds() * 1000.0);
        lua_setfield(L, -2, "meanMs");
        // The increment comes first so that entries start at 1, as Lua lists do. The call also
        // pops the stage's table, leaving the list on top to be returned.
        lua_rawseti(L, -2, ++i);
    }
    return 1;
}

} // namespace

void BindTime(lua_State* L) {
    using engine::Time;
    // fixedDeltaTime, maximumDeltaTime and timeScale have setters; the other properties are
    // read-only.
    Class<Time>(L, "Time")
        .StaticProperty("deltaTime", &Time::deltaTime)
        .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .StaticProperty("smoothDeltaTime", &Time::smoothDeltaTime)
        .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::SetFixedDeltaTime)
        .StaticProperty("fixedUnscaledDeltaTime", &Time::fixedUnscaledDeltaTime)
        .StaticProperty("maximumDeltaTime", &Time::maximumDeltaTime, &Time::SetMaximumDeltaTime)
        .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale)
        .StaticProperty("time", &Time::time)
        .StaticProperty("unscaledTime", &Time::unscaledTime)
        .StaticProperty("fixedTime", &Time::fixedTime)
        .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
        .StaticProperty("frameCount", &Time::frameCount)
        .StaticProperty("timeSinceLevelLoad", &Time::timeSinceLevelLoad)
        .StaticProperty("inFixedTimeStep", &Time::inFixedTimeStep);
    Class<engine::FrameSchedule>(L, "FrameSchedule").RawStaticMethod("Stages", &FrameScheduleStages);
}

}  // namespace script
