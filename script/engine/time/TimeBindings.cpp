// Time as scripts see it: statics only.
#include "engine/time/Time.h"
#include "script/Binding.h"
#include "script/engine/EngineBinders.h"

namespace script {

void BindTime(lua_State* L) {
    using engine::Time;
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
}

}  // namespace script
