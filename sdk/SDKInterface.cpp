#include "sdk/SDKInterface.h"

#include "engine/log/Debug.h"
#include "engine/platform/Application.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using engine::Debug;
using engine::JavaBridge;
using engine::JavaValue;

namespace {

std::unique_ptr<SDKInterface>& Held() {
    static std::unique_ptr<SDKInterface> instance;
    return instance;
}

SDKInterface::AnalyticsSender& Sender() {
    static SDKInterface::AnalyticsSender sender;
    return sender;
}

std::string BlanksToUnderscores(std::string key) {
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

} // namespace

SDKInterface* SDKInterface::GetInstance() {
    auto& held = Held();
    if (!held) {
        switch (engine::Application::platform()) {
        case engine::RuntimePlatform::Android:
            held = std::make_unique<SDKInterfaceAndriod>();
            break;
        case engine::RuntimePlatform::IPhonePlayer:
            held = std::make_unique<SDKInterfaceIOS>();
            break;
        default:
            held = std::make_unique<SDKInterfacePC>();
            break;
        }
    }
    return held.get();
}

bool SDKInterface::Running() { return Held() == nullptr; }

void SDKInterface::ResetInstance() { Held().reset(); }

namespace {
std::string& Clipboard() {
    static std::string text;
    return text;
}
} // namespace

// A headless process has no system clipboard: the text is kept for whoever reads it back.
void SDKInterface::CopyString(const std::string& str) { Clipboard() = str; }

std::string SDKInterface::ClipboardText() { return Clipboard(); }

void SDKInterface::CustomEvent(const std::string& key) {
    Debug::Log("不带参数自定义事件  = ");
    Debug::Log(key);
    CustomEvent(key, std::string(), std::string());
}

void SDKInterface::CustomEvent(const std::string& key, const std::string& lableKey, const std::string& lableVaule) {
    const std::string name = BlanksToUnderscores(key);
    auto& sender = Sender();
    if (!sender) return;
    if (!lableKey.empty() && !lableVaule.empty()) {
        const Labels labels{{lableKey, lableVaule}};
        sender(name, &labels);
    } else {
        sender(name, nullptr);
    }
}

void SDKInterface::SetAnalyticsSender(AnalyticsSender sender) { Sender() = std::move(sender); }

void SDKInterface::Init() {
    // The advertising and services SDK is initialised and its responses subscribed here once
    // that road exists; the variants run their own part first.
}

void SDKInterface::SDKCall(const std::string&, const std::string&) {}

JavaValue SDKInterface::SDKCallValue(const std::string&, const std::string&) { return {}; }

JavaValue SDKInterface::CallStaticValue(const std::string&, const std::string&, const std::vector<JavaValue>&) {
    return {};
}

std::string SDKInterface::GetApplicationMation(const std::string&, const std::string&) { return std::string(); }

std::string SDKInterface::GetPermission(const std::string& permission) {
    const std::string json = nlohmann::json{{"permission", permission}}.dump();
    std::string r = GetApplicationMation("GetPermission", json);
    Debug::Log("当前权限信息" + r);
    return r;
}

std::int64_t SDKInterface::GetDiskFreeSpace(const std::string&) { return 50000000000000LL; }

// Android

std::shared_ptr<engine::JavaObject> SDKInterfaceAndriod::CurrentActivity() {
    if (!_activity) {
        try {
            _activity =
                JavaBridge::GetStatic<std::shared_ptr<engine::JavaObject>>(engine::kJavaPlayerClass, "currentActivity");
        } catch (const engine::JavaException&) {
            // No player class: the activity cannot be obtained, and the generic calls do nothing.
        }
    }
    return _activity;
}

void SDKInterfaceAndriod::Init() {
    JavaBridge::SetStatic(std::string(kJavaPackage) + "PermissionTool", "sCurrentActivity", CurrentActivity());
    SDKInterface::Init();
}

void SDKInterfaceAndriod::SDKCall(const std::string& funcName, const std::string& json) {
    if (auto activity = CurrentActivity()) activity->Call(funcName, {json});
}

JavaValue SDKInterfaceAndriod::SDKCallValue(const std::string& funcName, const std::string& json) {
    if (auto activity = CurrentActivity()) return activity->Call(funcName, {json});
    return {};
}

JavaValue SDKInterfaceAndriod::CallStaticValue(const std::string& className, const std::string& funcName,
                                               const std::vector<JavaValue>& args) {
    const std::string n = kJavaPackage + className;
    Debug::Log(n);
    return JavaBridge::CallStatic(n, funcName, args);
}

// iOS

void SDKInterfaceIOS::Init() { SDKInterface::Init(); }

void SDKInterfaceIOS::SDKCall(const std::string& funcName, const std::string& json) {
    Debug::LogError("对接ios|" + funcName + "|" + json);
}

JavaValue SDKInterfaceIOS::SDKCallValue(const std::string& funcName, const std::string& json) {
    Debug::LogError("返回ios|" + funcName + "|" + json);
    return {};
}
