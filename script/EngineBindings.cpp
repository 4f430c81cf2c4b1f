// The engine types scripts use. Members described in the engine's type descriptions are
// exposed automatically (see Binding.cpp); the bindings here add methods, statics, and
// direct versions of hot properties (position, transform) that skip the generic Value path.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SystemInfo.h"
#include "engine/time/Time.h"
#include "script/Binding.h"
#include "script/Bindings.h"
#include "script/TweenBindings.h"
#include "script/UIBindings.h"
#include "script/ComponentType.h"

namespace script {
namespace {

using engine::Component;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// Debug.Log and friends take any value, as print does.
std::string ToText(lua_State* L, int idx) {
    // Goes through the global tostring rather than lua_tolstring alone, so tables, booleans, nil
    // and objects with __tostring all produce text. The index must be absolute: this push moves
    // the stack top, and a negative index would then name another value.
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, idx);
    // The call is unprotected, so an error raised inside a __tostring reaches the calling script.
    // The std::string is built after it, which means there is nothing to destroy when such an
    // error leaves this function.
    lua_call(L, 1, 1);
    std::size_t n = 0;
    // The result is null when tostring has returned something that is neither a string nor a
    // number; the text is then empty. The explicit length keeps embedded zero bytes.
    const char* s = lua_tolstring(L, -1, &n);
    std::string text = s ? std::string(s, n) : std::string();
    // Popped after the copy is made, because Lua may collect the string once it is off the stack.
    lua_pop(L, 1);
    return text;
}
// The log function is a template argument instead of an upvalue, so each instantiation is a plain
// lua_CFunction with nothing to carry. That is what RawStaticMethod takes, as it closes over no
// values.
template <void (*Write)(std::string_view)>
int LogFunction(lua_State* L) {
    // One value per call is written; further arguments are ignored, unlike print.
    Write(ToText(L, 1));
    return 0;
}

// A function pointer carries neither default arguments nor a choice between overloads, so the
// variants are spelled out as lambdas, one for each argument list. Destroy(o) and Destroy(o, 0.5)
// thus become two entries of one overload set, told apart by argument count.
void BindObject(lua_State* L) {
    Class<engine::Object>(L, "Object")
        .StaticMethod("Destroy", [](engine::Object* o) { engine::Object::Destroy(o); })
        .StaticMethod("Destroy", [](engine::Object* o, float delay) { engine::Object::Destroy(o, delay); })
        .StaticMethod("DestroyImmediate", [](engine::Object* o) { engine::Object::DestroyImmediate(o); })
        .StaticMethod("DontDestroyOnLoad", [](engine::Object* o) { engine::Object::DontDestroyOnLoad(o); })
        .StaticMethod("Instantiate",
                      [](GameObject* original) -> GameObject* {
                          // The script's plain pointer is wrapped in a Ref for the engine call and
                          // the result is unwrapped again. Both Refs are temporaries that end with
                          // this statement, so the script's pointer does not rest on a Ref held
                          // here.
                          return engine::Object::Instantiate(engine::Ref<GameObject>(original)).get();
                      })
        .StaticMethod("Instantiate",
                      [](Component* original) -> Component* {
                          // The one form that takes a component, and it returns the component of
                          // the copy rather than its object. The forms with a parent or a position
                          // accept a GameObject, so a script has to pass the component's
                          // gameObject to use them.
                          return engine::Object::Instantiate(engine::Ref<Component>(original)).get();
                      })
        .StaticMethod("Instantiate",
                      [](GameObject* original, Transform* parent) -> GameObject* {
                          // Leaves the world-space choice to the engine's default; the next
                          // overload lets the script make it.
                          return engine::Object::Instantiate(engine::Ref<GameObject>(original), parent).get();
                      })
        .StaticMethod("Instantiate",
                      [](GameObject* original, Transform* parent, bool worldSpace) -> GameObject* {
                          // Shares its count of three with the position and rotation form below.
                          // The second argument decides between them: a Transform selects this
                          // one, a Vector3 the other.
                          return engine::Object::Instantiate(engine::Ref<GameObject>(original), parent, worldSpace)
                              .get();
                      })
        .StaticMethod("Instantiate",
                      [](GameObject* original, Vector3 position, Quaternion rotation) -> GameObject* {
                          return engine::Object::Instantiate(engine::Ref<GameObject>(original), position, rotation)
                              .get();
                      })
        .StaticMethod("Instantiate",
                      [](GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) -> GameObject* {
                          // The parent comes last here but second in the forms without a position,
                          // so the argument order matters to overload matching.
                          return engine::Object::Instantiate(engine::Ref<GameObject>(original), position, rotation,
                                                             parent)
                              .get();
                      })
        .Property(
            "name", [](const engine::Object& o) -> const std::string& { return o.name(); },
            [](engine::Object& o, std::string name) { o.SetName(std::move(name)); })
        .Method("GetInstanceID", &engine::Object::GetInstanceID);
}

// New is bound as a static method because Class::Constructor refuses types derived from
// engine::Object. Without an argument the object is called "New Game Object". The component
// lookups take a ComponentType, so a script can pass either a class table or a name, as in
// go:GetComponent(Transform) or go:GetComponent("Transform").
void BindGameObject(lua_State* L) {
    // The transform property has no setter and is read-only for scripts; activity is changed
    // through the SetActive method, not by assignment.
    Class<GameObject>(L, "GameObject")
        .StaticMethod("Find", [](std::string_view name) { return GameObject::Find(name); })
        .StaticMethod("FindWithTag", [](std::string_view tag) { return GameObject::FindWithTag(tag); })
        .StaticMethod("FindGameObjectsWithTag",
                      [](std::string_view tag) { return GameObject::FindGameObjectsWithTag(tag); })
        .StaticMethod("New", []() { return GameObject::Create("New Game Object").get(); })
        .StaticMethod("New", [](std::string name) { return GameObject::Create(std::move(name)).get(); })
        .Property("transform", &GameObject::transform)
        .Method("SetActive", &GameObject::SetActive)
        .Method("CompareTag", [](const GameObject& go, std::string_view tag) { return go.CompareTag(tag); })
        .Method("AddComponent",
                [](GameObject& go, ComponentType t) -> Component* { return t ? go.AddComponent(*t.type) : nullptr; })
        .Method("GetComponent",
                [](const GameObject& go, ComponentType t) -> Component* {
                    // An empty type has already been reported while the argument was converted, so
                    // the method gives null without a second warning. The test must come before
                    // the dereference of t.type.
                    return t ? go.GetComponent(*t.type) : nullptr;
                })
        .Method("GetComponents",
                [](const GameObject& go, ComponentType t) {
                    // The list forms answer an empty type with an empty vector instead of null, so
                    // a script can loop over the result without testing it first. The vector is
                    // named explicitly to give both branches of the conditional the same type.
                    return t ? go.GetComponents(*t.type) : std::vector<Component*>{};
                })
        .Method("GetComponentInChildren",
                [](const GameObject& go, ComponentType t) -> Component* {
                    // The short form passes false for includeInactive, so a script that wants
                    // inactive objects searched has to use the two-argument form:
                    // go:GetComponentInChildren(t, true).
                    return t ? go.GetComponentInChildren(*t.type, false) : nullptr;
                })
        .Method("GetComponentInChildren",
                [](const GameObject& go, ComponentType t, bool includeInactive) -> Component* {
                    return t ? go.GetComponentInChildren(*t.type, includeInactive) : nullptr;
                })
        .Method("GetComponentsInChildren",
                [](const GameObject& go, ComponentType t) {
                    // Uses the same false default as the single-result lookup above, which keeps
                    // the two consistent when called with a type alone.
                    return t ? go.GetComponentsInChildren(*t.type, false) : std::vector<Component*>{};
                })
        .Method("GetComponentsInChildren",
                [](const GameObject& go, ComponentType t, bool includeInactive) {
                    return t ? go.GetComponentsInChildren(*t.type, includeInactive) : std::vector<Component*>{};
                })
        .Method("GetComponentInParent",
                [](const GameObject& go, ComponentType t) -> Component* {
                    // Unlike the child lookups, this passes no flag and so follows whatever
                    // default the engine function has.
                    return t ? go.GetComponentInParent(*t.type) : nullptr;
                })
        .Method("GetComponentInParent",
                [](const GameObject& go, ComponentType t, bool includeInactive) -> Component* {
                    return t ? go.GetComponentInParent(*t.type, includeInactive) : nullptr;
                });
}

// Repeats the lookups of GameObject so that scripts can call them on a component directly. Each
// one forwards to the owning object, so a lookup added or changed in BindGameObject needs the same
// change here to keep both sides alike.
void BindComponent(lua_State* L) {
    // Both gameObject and transform are bound without setters: a script can follow them but cannot
    // move a component to another object by assignment.
    Class<Component>(L, "Component")
        .Property("gameObject", &Component::gameObject)
        .Property("transform", &Component::transform)
        .Method("CompareTag", [](const Component& c, std::string_view tag) { return c.CompareTag(tag); })
        // The same lookups as the component's object offers.
        .Method("GetComponent",
                [](const Component& c, ComponentType t) -> Component* {
                    // The && binds tighter than the conditional, so both tests guard the
                    // dereferences: an empty type or a component without an object gives null. The
                    // type is tested first, which skips the object lookup when there is nothing to
                    // search for.
                    return t && c.gameObject() ? c.gameObject()->GetComponent(*t.type) : nullptr;
                })
        .Method("GetComponents",
                [](const Component& c, ComponentType t) {
                    // With no owning object the answer is an empty list, the same as for an
                    // unknown type, so the two cases look alike to the script.
                    return t && c.gameObject() ? c.gameObject()->GetComponents(*t.type) : std::vector<Component*>{};
                })
        .Method("GetComponentInChildren",
                [](const Component& c, ComponentType t) -> Component* {
                    return t && c.gameObject() ? c.gameObject()->GetComponentInChildren(*t.type, false) : nullptr;
                })
        .Method("GetComponentInChildren",
                [](const Component& c, ComponentType t, bool includeInactive) -> Component* {
                    // The script's flag goes through unchanged; the form without it passes false.
                    return t && c.gameObject() ? c.gameObject()->GetComponentInChildren(*t.type, includeInactive)
                                               : nullptr;
                })
        .Method("GetComponentsInChildren",
                [](const Component& c, ComponentType t) {
                    return t && c.gameObject() ? c.gameObject()->GetComponentsInChildren(*t.type, false)
                                               : std::vector<Component*>{};
                })
        .Method("GetComponentsInChildren",
                [](const Component& c, ComponentType t, bool includeInactive) {
                    return t && c.gameObject() ? c.gameObject()->GetComponentsInChildren(*t.type, includeInactive)
                                               : std::vector<Component*>{};
                })
        .Method("GetComponentInParent",
                [](const Component& c, ComponentType t) -> Component* {
                    // As on GameObject, the form without a flag leaves the treatment of inactive
                    // objects to the engine's default.
                    return t && c.gameObject() ? c.gameObject()->GetComponentInParent(*t.type) : nullptr;
                })
        .Method("GetComponentInParent",
                [](const Component& c, ComponentType t, bool includeInactive) -> Component* {
                    return t && c.gameObject() ? c.gameObject()->GetComponentInParent(*t.type, includeInactive)
                                               : nullptr;
                });
    // Bound apart from Component because enabled belongs to Behaviour; a plain component has no
    // such property from here.
    Class<engine::Behaviour>(L, "Behaviour").Property("enabled", &engine::Behaviour::enabled, &engine::Behaviour::SetEnabled);
}

// Where a method has several forms, they are told apart by count first and then by type.
// LookAt(target) and LookAt(point) both take one argument, a Transform or a Vector3. Translate(v,
// x) likewise separates a space number from a Transform to move relative to. A new overload must
// not accept the arguments of one registered before it, since the first match wins.
void BindTransform(lua_State* L) {
    // Scripts see these as plain numbers. They have to agree with engine::Space, because the
    // Rotate and Translate forms with a space argument convert the number back into that
    // enumeration.
    Enum(L, "Space", {{"World", 0}, {"Self", 1}});
    // Assigning parent does the same as SetParent with one argument: both pass true, so the object
    // keeps its world position under the new parent. Passing false to the two-argument form is the
    // way to opt out. The properties lossyScale, root and childCount have no setter.
    // TransformPoint, InverseTransformPoint and TransformDirection also accept three numbers,
    // while the other conversions take just what their engine function takes.
    Class<Transform>(L, "Transform")
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("lossyScale", &Transform::lossyScale)
        .Property("forward", &Transform::forward, &Transform::SetForward)
        .Property("right", &Transform::right, &Transform::SetRight)
        .Property("up", &Transform::up, &Transform::SetUp)
        .Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p, true); })
        .Property("root", &Transform::root)
        .Property("childCount", &Transform::childCount)
        .Method("SetParent", [](Transform& t, Transform* p) { t.SetParent(p, true); })
        .Method("SetParent", [](Transform& t, Transform* p, bool worldPositionStays) { t.SetParent(p, worldPositionStays); })
        .Method("Find", &Transform::Find)
        .Method("GetChild", &Transform::GetChild)
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("DetachChildren", &Transform::DetachChildren)
        .Method("IsChildOf", &Transform::IsChildOf)
        .Method("TransformPoint", &Transform::TransformPoint)
        .Method("TransformPoint", [](const Transform& t, float x, float y, float z) { return t.TransformPoint({x, y, z}); })
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .Method("InverseTransformPoint",
                [](const Transform& t, float x, float y, float z) { return t.InverseTransformPoint({x, y, z}); })
        .Method("TransformDirection", &Transform::TransformDirection)
        .Method("TransformDirection",
                [](const Transform& t, float x, float y, float z) { return t.TransformDirection({x, y, z}); })
        .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
        .Method("TransformVector", &Transform::TransformVector)
        .Method("InverseTransformVector", &Transform::InverseTransformVector)
        .Method("SetPositionAndRotation", &Transform::SetPositionAndRotation)
        .Method("LookAt", [](Transform& t, Transform* target) { t.LookAt(target); })
        .Method("LookAt", [](Transform& t, Vector3 p) { t.LookAt(p); })
        .Method("LookAt", [](Transform& t, Transform* target, Vector3 up) { t.LookAt(target, up); })
        .Method("LookAt", [](Transform& t, Vector3 p, Vector3 up) { t.LookAt(p, up); })
        .Method("Rotate", [](Transform& t, Vector3 e) { t.Rotate(e); })
        // Rotate(eulers, Space) and Rotate(axis, angle) both take (Vector3, number), and Space is
        // an integer for scripts: Space.World (0) and Space.Self (1) pick the first, any other
        // number is an angle (Rotate(Vector3.up, 90) turns by 90 degrees, not by 1).
        .Method("Rotate",
                [](Transform& t, Vector3 v, double n) {
                    // The number arrives as a double so that the comparison is exact: 0.5 matches
                    // neither value and is used as an angle, while 1 and 1.0 both mean Space.Self.
                    // In the first branch n is known to be a whole number, so the cast through int
                    // loses nothing. For a turn of exactly one degree a script can name the space
                    // as well, Rotate(axis, 1, Space.Self), which has three arguments and so
                    // avoids this choice.
                    if (n == static_cast<double>(engine::Space::World) || n == static_cast<double>(engine::Space::Self))
                        t.Rotate(v, static_cast<engine::Space>(static_cast<int>(n)));
                    else
                        t.Rotate(v, static_cast<float>(n));
                })
        .Method("Rotate", [](Transform& t, float x, float y, float z) { t.Rotate(x, y, z); })
        .Method("Rotate", [](Transform& t, Vector3 axis, float angle, engine::Space s) { t.Rotate(axis, angle, s); })
        .Method("Rotate", [](Transform& t, float x, float y, float z, engine::Space s) { t.Rotate(x, y, z, s); })
        .Method("RotateAround", &Transform::RotateAround)
        .Method("Translate", [](Transform& t, Vector3 v) { t.Translate(v); })
        .Method("Translate", [](Transform& t, Vector3 v, engine::Space s) { t.Translate(v, s); })
        .Method("Translate", [](Transform& t, Vector3 v, Transform* relativeTo) { t.Translate(v, relativeTo); })
        .Method("Translate", [](Transform& t, float x, float y, float z) { t.Translate({x, y, z}); })
        .Method("Translate", [](Transform& t, float x, float y, float z, engine::Space s) { t.Translate({x, y, z}, s); });
}

// The parameter types in the lambdas fix what scripts may pass: names for keys and axes, integers
// for mouse buttons.
void BindInput(lua_State* L) {
    // The properties are getters without setters. Each read calls the engine again, so a script
    // sees the current state and should keep a value in a local if it must not change between two
    // uses.
    Class<engine::Input>(L, "Input")
        .StaticMethod("GetKey", [](std::string_view name) { return engine::Input::GetKey(name); })
        .StaticMethod("GetKeyDown", [](std::string_view name) { return engine::Input::GetKeyDown(name); })
        .StaticMethod("GetKeyUp", [](std::string_view name) { return engine::Input::GetKeyUp(name); })
        .StaticMethod("GetMouseButton", [](int b) { return engine::Input::GetMouseButton(b); })
        .StaticMethod("GetMouseButtonDown", [](int b) { return engine::Input::GetMouseButtonDown(b); })
        .StaticMethod("GetMouseButtonUp", [](int b) { return engine::Input::GetMouseButtonUp(b); })
        .StaticMethod("GetAxis", [](std::string_view axis) { return engine::Input::GetAxis(axis); })
        .StaticMethod("GetAxisRaw", [](std::string_view axis) { return engine::Input::GetAxisRaw(axis); })
        .StaticProperty("mousePosition", [] { return engine::Input::mousePosition(); })
        .StaticProperty("mouseScrollDelta", [] { return engine::Input::mouseScrollDelta(); })
        .StaticProperty("anyKey", [] { return engine::Input::anyKey(); })
        .StaticProperty("anyKeyDown", [] { return engine::Input::anyKeyDown(); })
        .StaticProperty("touchCount", [] { return engine::Input::touchCount(); });
}

// Three properties can be assigned: fixedDeltaTime, maximumDeltaTime and timeScale. The others are
// measurements and are bound without a setter.
void BindTime(lua_State* L) {
    using engine::Time;
    // These getters are passed by address, without a lambda around them, so each name must stay a
    // single function: if one gained an overload, the address would be ambiguous and this would no
    // longer compile.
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

// Enumerations are registered next to the classes whose properties they are compared with, such as
// Application.platform with RuntimePlatform.
void BindPlatform(lua_State* L) {
    using engine::Application;
    using engine::RuntimePlatform;
    // The numbers are written out here, not read from engine::RuntimePlatform, and they have gaps:
    // 2 is followed by 7, and 8 by 11. They must stay equal to what Application.platform yields,
    // or comparisons in scripts silently stop matching. A platform added to the engine has to be
    // added here by hand.
    Enum(L, "RuntimePlatform",
         {{"OSXEditor", 0}, {"OSXPlayer", 1}, {"WindowsPlayer", 2}, {"WindowsEditor", 7}, {"IPhonePlayer", 8},
          {"Android", 11}, {"LinuxPlayer", 13}, {"LinuxEditor", 16}});
    // Also literal values, to be kept in step with what Application.internetReachability returns.
    Enum(L, "NetworkReachability",
         {{"NotReachable", 0}, {"ReachableViaCarrierDataNetwork", 1}, {"ReachableViaLocalAreaNetwork", 2}});
    // Of the properties, targetFrameRate and runInBackground can be written. Quit without an
    // argument ends with exit code 0; Quit(3) hands 3 to the engine.
    Class<Application>(L, "Application")
        .StaticProperty("platform", &Application::platform)
        .StaticProperty("isEditor", &Application::isEditor)
        .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
        .StaticProperty("persistentDataPath", &Application::persistentDataPath)
        .StaticProperty("streamingAssetsPath", &Application::streamingAssetsPath)
        .StaticProperty("dataPath", &Application::dataPath)
        .StaticProperty("temporaryCachePath", &Application::temporaryCachePath)
        .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate)
        .StaticProperty("runInBackground", &Application::runInBackground, &Application::SetRunInBackground)
        .StaticProperty("internetReachability", &Application::internetReachability)
        .StaticProperty("version", &Application::version)
        .StaticProperty("identifier", &Application::identifier)
        .StaticProperty("productName", &Application::productName)
        .StaticMethod("Quit", [] { Application::Quit(0); })
        .StaticMethod("Quit", [](int exitCode) { Application::Quit(exitCode); });

    using engine::Screen;
    // Size and full-screen state are read-only properties; a script changes them together through
    // SetResolution. Its two forms differ by count, three arguments or four with a refresh rate.
    // The one property that can be assigned is sleepTimeout.
    Class<Screen>(L, "Screen")
        .StaticProperty("width", &Screen::width)
        .StaticProperty("height", &Screen::height)
        .StaticProperty("fullScreen", &Screen::fullScreen)
        .StaticProperty("dpi", &Screen::dpi)
        .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout)
        .StaticMethod("SetResolution", [](int w, int h, bool fullscreen) { Screen::SetResolution(w, h, fullscreen); })
        .StaticMethod("SetResolution",
                      [](int w, int h, bool fullscreen, int rate) { Screen::SetResolution(w, h, fullscreen, rate); });
    // Taken from the engine's own constants, so a change there needs no edit here. A script uses
    // them in assignments such as Screen.sleepTimeout = SleepTimeout.NeverSleep.
    Enum(L, "SleepTimeout", {{"NeverSleep", engine::SleepTimeout::NeverSleep}, {"SystemSetting", engine::SleepTimeout::SystemSetting}});

    using engine::SystemInfo;
    // Facts about the device, all bound without a setter, so assignment from a script is not
    // offered.
    Class<SystemInfo>(L, "SystemInfo")
        .StaticProperty("deviceUniqueIdentifier", &SystemInfo::deviceUniqueIdentifier)
        .StaticProperty("deviceModel", &SystemInfo::deviceModel)
        .StaticProperty("deviceName", &SystemInfo::deviceName)
        .StaticProperty("operatingSystem", &SystemInfo::operatingSystem)
        .StaticProperty("processorCount", &SystemInfo::processorCount)
        .StaticProperty("systemMemorySize", &SystemInfo::systemMemorySize);
}

// Bound raw because a typed parameter would limit what can be logged. A raw function is registered
// with a null match, which accepts any arguments, so a further overload added after it under the
// same name would not be reached.
void BindDebug(lua_State* L) {
    Class<engine::Debug>(L, "Debug")
        .RawStaticMethod("Log", &LogFunction<&engine::Debug::Log>)
        .RawStaticMethod("LogWarning", &LogFunction<&engine::Debug::LogWarning>)
        .RawStaticMethod("LogError", &LogFunction<&engine::Debug::LogError>);
}

}  // namespace

// Runs as a single protected job in Bindings::ApplyAll. An exception from one of the steps
// therefore skips those after it, while the separately registered binders still get their turn.
void BindEngine(lua_State* L) {
    // Comes before the first Class, whose constructor hands T::StaticType() to OpenClass for
    // engine types. It is called again for each new script state, so it has to tolerate being
    // repeated.
    engine::RegisterCoreTypes();
    BindObject(L);
    BindComponent(L);
    BindGameObject(L);
    BindTransform(L);
    BindInput(L);
    BindTime(L);
    BindPlatform(L);
    BindDebug(L);
    // The tween and UI bindings live in their own headers and come last, when the tables for the
    // basic engine classes are already in place.
    BindTweens(L);
    BindUI(L);
}

}  // namespace script
