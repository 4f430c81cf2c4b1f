/*
 * Exposes the cutscene store, its controller, the camera component and the object finder to the
 * Lua state, along with the enums that go with them. Scripts get a chosen set of methods and
 * callback fields; the store's binding records and caption table are not among them.
 */
#include "timeline/TimelineBindings.h"

#include "script/Binding.h"
#include "timeline/TimelineController.h"
#include "timeline/TimelineStore.h"

void BindTimelineFramework(lua_State* L) {
    script::Enum<ObjectBindType>(L, "ObjectBindType");
    // runTimeSavePath() returns a reference to one shared string. The getter's lambda returns a
    // copy of it, while the setter assigns through the reference, so a script's change reaches
    // every later caller.
    script::Class<TimelineStore>(L, "TimelineStore")
        .Method("GetDirector", &TimelineStore::GetDirector)
        .Method("GetCGString", &TimelineStore::GetCGString)
        .Method("ReadCGString", &TimelineStore::ReadCGString)
        .StaticMethod("UseReleaseResource", &TimelineStore::UseReleaseResource)
        .StaticProperty(
            "runTimeSavePath", [] { return TimelineStore::runTimeSavePath(); },
            [](std::string path) { TimelineStore::runTimeSavePath() = std::move(path); });
    script::Enum<TimelineStore::ReplaceObjectType>(L, "TimelineStore.ReplaceObjectType");
    script::Enum<TimelineStore::RefereceValueType>(L, "TimelineStore.RefereceValueType");
    // The creation, per-frame and destruction steps are callable, as scripts of a component
    // engine expect; the engine runs them itself in any case.
    script::Class<TimelineController>(L, "TimelineController")
        .Method("Skip", &TimelineController::Skip)
        .Method("Awake", &TimelineController::Awake)
        .Method("Update", &TimelineController::Update)
        .Method("OnDestroy", &TimelineController::OnDestroy)
        .Field("pauseCall", &TimelineController::pauseCall)
        .Field("finishCall", &TimelineController::finishCall)
        .Field("skipCall", &TimelineController::skipCall);
    script::Class<TimelineCamera>(L, "TimelineCamera");
    // Scripts can build a finder themselves: construct it, set finderType and targetName, then
    // call Find, which reads both at that moment.
    script::Class<ObjectFinder>(L, "ObjectFinder")
        .Constructor<>()
        .Field("finderType", &ObjectFinder::finderType)
        .Field("targetName", &ObjectFinder::targetName)
        .Method("Find", &ObjectFinder::Find);
}
