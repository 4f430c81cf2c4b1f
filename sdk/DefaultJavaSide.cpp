#include "sdk/DefaultJavaSide.h"

#include "engine/log/Debug.h"
#include "engine/platform/Application.h"
#include "engine/platform/JavaBridge.h"
#include "sdk/MobrixMobile.h"
#include "sdk/SDKInterface.h"

#include <filesystem>
#include <string_view>
#include <system_error>

using engine::JavaException;
using engine::JavaValue;

std::string ExpansionFileFolder() {
    constexpr std::string_view kFileScheme = "file://";
    std::string packaged = engine::Application::streamingAssetsPath();
    if (packaged.starts_with(kFileScheme)) packaged.erase(0, kFileScheme.size());
    return packaged;
}

namespace {

// Exactly one argument of the Java type the method declares, or the error a JNI call with a
// wrong signature would raise.
template <class T>
const T& OneArgument(const std::vector<JavaValue>& args, const char* method, const char* javaType) {
    if (args.size() != 1 || !std::holds_alternative<T>(args[0]))
        throw JavaException(std::string("java.lang.NoSuchMethodError: no static method \"") + method + "(" +
                            javaType + ")\" matching the given arguments");
    return std::get<T>(args[0]);
}

std::shared_ptr<engine::JavaObject> MakeActivity() {
    auto activity = std::make_shared<engine::JavaObject>("org.pennacrest.engine.HeadlessActivity");
    for (const char* name : {"login", "logout", "switchAccount", "addGameEvent"}) {
        activity->SetMethod(name, [](const std::vector<JavaValue>&) { return JavaValue{}; });
    }
    activity->SetMethod("IsInitSuccess", [](const std::vector<JavaValue>&) { return JavaValue{true}; });
    activity->SetMethod("getSDKInfo", [](const std::vector<JavaValue>&) { return JavaValue{std::string("{}")}; });
    activity->SetMethod("getIMEI", [](const std::vector<JavaValue>&) { return JavaValue{std::string()}; });
    // Expansion files ship inside the packaged content folder in a headless install, so a game
    // folder works unchanged. The answer is a folder, not a URL: on Android the packaged
    // content path is a "file://" URL, and the storage roots put "file://" in front of this.
    activity->SetMethod("getObbPath", [](const std::vector<JavaValue>&) {
        return JavaValue{ExpansionFileFolder()};
    });
    return activity;
}

} // namespace

void InstallDefaultJavaSide(const std::string& dataRoot) {
    namespace fs = std::filesystem;
    engine::JavaBridge::RegisterStaticField(engine::kJavaPlayerClass, "currentActivity", MakeActivity());

    const std::string tool = std::string(SDKInterface::kJavaPackage) + "PermissionTool";
    engine::JavaBridge::RegisterStaticField(tool, "sCurrentActivity");
    engine::JavaBridge::RegisterStaticMethod(tool, "CreateSDCardDir", [dataRoot](const std::vector<JavaValue>& args) {
        const std::string& name = OneArgument<std::string>(args, "CreateSDCardDir", "String");
        // One folder name, never a path: the answer must stay under the data root.
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
            return JavaValue{std::string()};
        const fs::path dir = fs::path(dataRoot) / name;
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec || !fs::is_directory(dir, ec)) return JavaValue{std::string()};
        return JavaValue{fs::absolute(dir, ec).generic_string() + "/"};
    });
    engine::JavaBridge::RegisterStaticMethod(tool, "RestartGame", [](const std::vector<JavaValue>& args) {
        const std::int32_t code = OneArgument<std::int32_t>(args, "RestartGame", "int");
        engine::Debug::Log("PermissionTool.RestartGame(" + std::to_string(code) + "): quitting the headless run");
        engine::Application::Quit();
        return JavaValue{};
    });

    // The advertising and services SDK: every call answered neutrally, nothing sent back.
    for (const mobrix::JavaCall& c : mobrix::AllJavaCalls())
        engine::JavaBridge::RegisterStaticMethod(c.className, c.method,
                                                 [](const std::vector<JavaValue>&) { return JavaValue{}; });
    engine::JavaBridge::RegisterStaticMethod(mobrix::kAdManager, "hasRewardedVideo",
                                             [](const std::vector<JavaValue>&) { return JavaValue{false}; });
    auto games = std::make_shared<engine::JavaObject>(mobrix::kGoogleGame);
    games->SetMethod("loginSilently", [](const std::vector<JavaValue>&) { return JavaValue{}; });
    engine::JavaBridge::RegisterStaticMethod(mobrix::kGoogleGame, "getInstance",
                                             [games](const std::vector<JavaValue>&) { return JavaValue{games}; });
}
