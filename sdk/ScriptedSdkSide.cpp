/*
 * Stands in for the Java classes the SDK wrappers call: a call arriving through the bridge is
 * recorded, matched against a scenario and answered at once, and the match's replies go back later
 * as bridge messages. Install puts the double behind the bridge, Answer does the recording and
 * matching, and a single step task sends the queued replies as their frames come near. The
 * closures registered with the bridge keep the double alive, while the world and the task hold
 * only weak pointers. ParseScenario and LoadScenario turn JSON text into the answers Install
 * takes.
 */
#include "sdk/ScriptedSdkSide.h"

#include "engine/core/World.h"
#include "engine/time/FrameDriver.h"
#include "engine/time/Time.h"
#include "sdk/DefaultJavaSide.h"
#include "sdk/MobrixMobile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using engine::JavaValue;

namespace {

// Weak, so the world's entry can tell that the double is gone without keeping it alive itself.
struct InstalledSide {
    std::weak_ptr<ScriptedSdkSide> side;
};

std::optional<JavaValue> JsonToJava(const nlohmann::json& j) {
    if (j.is_null()) return JavaValue{};
    if (j.is_boolean()) return JavaValue{j.get<bool>()};
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v >= INT32_MIN && v <= INT32_MAX) return JavaValue{static_cast<std::int32_t>(v)};
        return JavaValue{v};
    }
    if (j.is_number()) return JavaValue{j.get<double>()};
    if (j.is_string()) return JavaValue{j.get<std::string>()};
    return std::nullopt;
}

} // namespace

std::shared_ptr<ScriptedSdkSide> ScriptedSdkSide::Install(std::vector<SdkAnswer> scenario, const std::string& dataRoot) {
    InstallDefaultJavaSide(dataRoot);
    auto side = std::make_shared<ScriptedSdkSide>(std::move(scenario));
    side->self_ = side;
    std::weak_ptr<ScriptedSdkSide> weak = side;
    for (const mobrix::JavaCall& c : mobrix::AllJavaCalls()) {
        const std::string cls = c.className, method = c.method;
        // The strong capture of side keeps the double alive in the bridge after Install's caller
        // drops its pointer.
        engine::JavaBridge::RegisterStaticMethod(cls, method, [side, cls, method](const std::vector<JavaValue>& args) {
            return side->Answer(cls, method, args);
        });
    }
    // Google Play games: the manager's instance answers through the double too.
    auto instance = std::make_shared<engine::JavaObject>(mobrix::kGoogleGame);
    for (const char* m : {"loginSilently", "revokeAccess", "setLoginConfig", "saveGame", "loadGame",
                          "showLeaderboard", "submitScore"}) {
        const std::string method = m;
        instance->SetMethod(method, [weak, method](const std::vector<JavaValue>& args) {
            auto s = weak.lock();
            return s ? s->Answer(mobrix::kGoogleGame, method, args) : JavaValue{};
        });
    }
    // A scenario entry for getInstance can still schedule replies, but its result is dropped: the
    // caller gets this instance.
    engine::JavaBridge::RegisterStaticMethod(mobrix::kGoogleGame, "getInstance",
                                             [side, instance](const std::vector<JavaValue>& args) {
                                                 side->Answer(mobrix::kGoogleGame, "getInstance", args);
                                                 return JavaValue{instance};
                                             });
    engine::World::Current().Get<InstalledSide>().side = side;
    return side;
}

std::shared_ptr<ScriptedSdkSide> ScriptedSdkSide::Installed() {
    auto* installed = engine::World::Current().Find<InstalledSide>();
    return installed ? installed->side.lock() : nullptr;
}

JavaValue ScriptedSdkSide::Answer(const std::string& className, const std::string& method,
                                  const std::vector<JavaValue>& args) {
    calls_.push_back(SdkCallRecord{className, method, args, engine::Time::frameCount()});
    int nth = 0;
    // The call is already recorded, so it counts itself: the first gives nth 1, the second 2.
    for (const SdkCallRecord& r : calls_)
        if (r.className == className && r.method == method) ++nth;
    JavaValue result;
    if (method == "hasRewardedVideo") result = false;
    // The first matching entry wins, so one for call 2 has to stand before one with call 0 for the
    // same method. A match replaces the result even if its entry set none.
    for (const SdkAnswer& a : scenario_) {
        if (a.className != className || a.method != method || (a.call != 0 && a.call != nth)) continue;
        result = a.result;
        const int now = engine::Time::frameCount();
        // A call in frame 10 with frames 3 is due in frame 13; max lifts a 0 from a scenario built
        // in code to 1.
        for (const SdkReply& r : a.replies) pending_.push_back(Pending{now + std::max(1, r.frames), r});
        break;
    }
    if (!pending_.empty() && !task_) {
        std::weak_ptr<ScriptedSdkSide> weak = self_;
        task_ = engine::FrameDriver::StartStepTask([weak] {
            auto s = weak.lock();
            if (!s) return false;
            // One frame ahead: the step in frame 12 hands over what is due in 13.
            s->SendDue(engine::Time::frameCount() + 1);
            // Clearing task_ ends this task and lets a later Answer start a new one; while it is
            // set, new replies just join the queue.
            if (s->pending_.empty()) s->task_ = 0;
            return s->task_ != 0;
        });
        // A reply due in the very next frame goes now: the step task first runs in this frame
        // at the earliest, and not at all when the call came from inside a step task.
        SendDue(engine::Time::frameCount() + 1);
    }
    return result;
}

// Hands due replies over in queue order and keeps the rest in the same order.
void ScriptedSdkSide::SendDue(int nextFrame) {
    std::vector<Pending> keep;
    for (Pending& p : pending_) {
        if (p.dueFrame <= nextFrame)
            engine::JavaBridge::SendMessage(p.reply.object, p.reply.method, p.reply.text);
        else
            keep.push_back(std::move(p));
    }
    pending_.swap(keep);
}

std::vector<SdkCallRecord> ScriptedSdkSide::CallsTo(const std::string& className, const std::string& method) const {
    std::vector<SdkCallRecord> out;
    for (const SdkCallRecord& r : calls_)
        if (r.className == className && r.method == method) out.push_back(r);
    return out;
}

// Stops at the first bad entry, so a caller gets the whole list or none; error is written only on
// failure and may be null.
std::optional<std::vector<SdkAnswer>> ScriptedSdkSide::ParseScenario(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& where, const std::string& what) -> std::optional<std::vector<SdkAnswer>> {
        if (error) *error = where + ": " + what;
        return std::nullopt;
    };
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("scenario", "not JSON");
    if (!j.is_object() || !j.contains("answers") || !j["answers"].is_array())
        return fail("answers", "missing or not a list");
    std::vector<SdkAnswer> answers;
    for (std::size_t i = 0; i < j["answers"].size(); ++i) {
        const nlohmann::json& e = j["answers"][i];
        const std::string at = "answers[" + std::to_string(i) + "]";
        if (!e.is_object()) return fail(at, "not an object");
        SdkAnswer a;
        for (const char* key : {"class", "method"}) {
            if (!e.contains(key) || !e[key].is_string() || e[key].get<std::string>().empty())
                return fail(at + "." + key, "missing or not a text");
        }
        a.className = e["class"].get<std::string>();
        a.method = e["method"].get<std::string>();
        if (e.contains("call")) {
            // Checked as 64 bits before the narrowing below, so 4294967297 is refused rather than
            // cut to 1.
            if (!e["call"].is_number_integer() || e["call"].get<std::int64_t>() < 0 ||
                e["call"].get<std::int64_t>() > INT32_MAX)
                return fail(at + ".call", "not a whole number from 0");
            a.call = e["call"].get<int>();
        }
        if (e.contains("result")) {
            auto v = JsonToJava(e["result"]);
            if (!v) return fail(at + ".result", "not null, a boolean, a number or a text");
            a.result = *v;
        }
        if (e.contains("replies")) {
            if (!e["replies"].is_array()) return fail(at + ".replies", "not a list");
            for (std::size_t k = 0; k < e["replies"].size(); ++k) {
                const nlohmann::json& r = e["replies"][k];
                const std::string rat = at + ".replies[" + std::to_string(k) + "]";
                if (!r.is_object()) return fail(rat, "not an object");
                SdkReply reply;
                if (!r.contains("frames") || !r["frames"].is_number_integer() || r["frames"].get<std::int64_t>() < 1 ||
                    r["frames"].get<std::int64_t>() > 100000)
                    return fail(rat + ".frames", "missing or not a whole number from 1 to 100000");
                reply.frames = r["frames"].get<int>();
                // Method and text may be empty; the object may not, as tested below.
                for (const char* key : {"object", "method", "text"})
                    if (!r.contains(key) || !r[key].is_string()) return fail(rat + "." + key, "missing or not a text");
                reply.object = r["object"].get<std::string>();
                reply.method = r["method"].get<std::string>();
                reply.text = r["text"].get<std::string>();
                if (reply.object.empty()) return fail(rat + ".object", "empty");
                a.replies.push_back(std::move(reply));
            }
        }
        answers.push_back(std::move(a));
    }
    return answers;
}

std::optional<std::vector<SdkAnswer>> ScriptedSdkSide::LoadScenario(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto answers = ParseScenario(text.str(), error);
    // Puts the path in front, as in "a.json: answers[1].call: not a whole number from 0".
    if (!answers && error) *error = path + ": " + *error;
    return answers;
}
