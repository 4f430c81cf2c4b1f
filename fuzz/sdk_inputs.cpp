// Fuzzes what the SDK road reads from outside: the settings asset (AdManagerSettings.json), the
// text of the Java side's "hasRewardedVideo" message and a scripted side's scenario file. The
// first byte picks the input; any text gives values, an empty map or a refusal naming the
// entry, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/log/Debug.h"
#include "sdk/MobrixMobile.h"
#include "sdk/MobrixMobileManger.h"
#include "sdk/SDKInterface.h"
#include "sdk/ScriptedSdkSide.h"

namespace {

void CheckSettings(const std::string& text) {
    const MobrixMobileContent c = MobrixMobileContent::Parse(text);
    // The advertising units always make one JSON object with the three lists.
    const nlohmann::json units = nlohmann::json::parse(c.AdUnitsJson(), nullptr, false);
    if (!units.is_object() || units.size() != 3) std::abort();
    if (units["bannerIds"].size() != c.bannerIds.size()) std::abort();
}

void CheckHasRewardedVideo(const std::string& text) {
    MobrixMobileManger* hub = MobrixMobileManger::Instance();
    if (!hub) std::abort();
    std::string heard;
    SDKInterface* sdk = SDKInterface::GetInstance();
    sdk->sdkCallBackDelegate = [&heard](const std::string& name, const std::string& json) { heard = name + json; };
    std::size_t entries = 0;
    const engine::CallbackKey key = engine::CallbackKey::Unique();
    hub->MhasRewardedVideoEvent.Add(
        [&](const std::map<std::string, std::string>& data) {
            entries = data.size();
            sdk->MXSDKHasRewardedVideoAdResponseEvent(data);
        },
        key);
    if (!hub->ReceiveMessage("hasRewardedVideo", text)) std::abort();
    hub->MhasRewardedVideoEvent.Remove(key);
    sdk->sdkCallBackDelegate = nullptr;
    const std::string expected =
        std::string("MXSDKHasRewardedVideoAd") + (entries ? "{\"able\": \"1\"}" : "{\"able\": \"0\"}");
    if (heard != expected) std::abort();
}

void CheckScenario(const std::string& text) {
    std::string error;
    const auto answers = ScriptedSdkSide::ParseScenario(text, &error);
    if (!answers) {
        // A refusal names where it is: the whole file, the list or one entry.
        if (error.rfind("scenario", 0) != 0 && error.rfind("answers", 0) != 0) std::abort();
        return;
    }
    for (const SdkAnswer& a : *answers) {
        if (a.className.empty() || a.method.empty() || a.call < 0) std::abort();
        for (const SdkReply& r : a.replies)
            if (r.frames < 1 || r.frames > 100000 || r.object.empty()) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    RegisterSdkTypes();
    MobrixMobileBase::InitManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        CheckSettings(text);
        break;
    case 1:
        CheckHasRewardedVideo(text);
        break;
    default:
        CheckScenario(text);
        break;
    }
    return 0;
}
