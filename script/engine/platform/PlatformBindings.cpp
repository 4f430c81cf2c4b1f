// Application, Screen and SystemInfo as scripts see them, with their enumerations.
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SystemInfo.h"
#include "script/Binding.h"
#include "script/engine/EngineBinders.h"

namespace script {

// Publishes the running application, the screen and the device's details to Lua as classes of
// static members, with no constructor bound. Getters are passed by address, so binding itself
// reads no engine value. A property can be assigned where a setter stands beside its getter and is
// read-only otherwise. The enumerations need to reach scripts too, because properties such as
// platform and sleepTimeout are compared with or set from their names.
void BindPlatform(lua_State* L) {
    using engine::Application;
    using engine::RuntimePlatform;
    Enum<RuntimePlatform>(L, "RuntimePlatform");
    Enum<engine::NetworkReachability>(L, "NetworkReachability");
    // Only targetFrameRate and runInBackground carry setters here. Quit has two overloads told
    // apart by argument count: Quit() ends with exit code 0, Quit(3) passes 3 on.
    Class<Application>(L, "Application")
        .StaticProperty("platform", &Application::platform)
        .StaticProperty("isEditor", &Application::isEditor)
        .StaticProperty("isPlaying", &Application::isPlaying)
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
    // Width, height and fullScreen have no setter; scripts change them together through
    // SetResolution, whose longer overload adds a refresh rate.
    Class<Screen>(L, "Screen")
        .StaticProperty("width", &Screen::width)
        .StaticProperty("height", &Screen::height)
        .StaticProperty("fullScreen", &Screen::fullScreen)
        .StaticProperty("dpi", &Screen::dpi)
        .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout)
        .StaticMethod("SetResolution", [](int w, int h, bool fullscreen) { Screen::SetResolution(w, h, fullscreen); })
        .StaticMethod("SetResolution",
                      [](int w, int h, bool fullscreen, int rate) { Screen::SetResolution(w, h, fullscreen, rate); });
    // This list is written out by hand, unlike the enumerations bound by type above, so a new
    // constant reaches scripts only once it is added here.
    Enum(L, "SleepTimeout", {{"NeverSleep", engine::SleepTimeout::NeverSleep}, {"SystemSetting", engine::SleepTimeout::SystemSetting}});

    using engine::SystemInfo;
    Class<SystemInfo>(L, "SystemInfo")
        .StaticProperty("deviceUniqueIdentifier", &SystemInfo::deviceUniqueIdentifier)
        .StaticProperty("deviceModel", &SystemInfo::deviceModel)
        .StaticProperty("deviceName", &SystemInfo::deviceName)
        .StaticProperty("operatingSystem", &SystemInfo::operatingSystem)
        .StaticProperty("processorCount", &SystemInfo::processorCount)
        .StaticProperty("systemMemorySize", &SystemInfo::systemMemorySize);
}

}  // namespace script
