#pragma once
// A scripted Java side for the SDK's classes: it records every call (class, method, arguments)
// and answers from a scenario: per class and method (optionally only its n-th call) a result
// and replies that it later sends through JavaBridge::SendMessage, each `frames` frames after
// the call. Calls without an answer get the neutral one of the default side.
#include "engine/platform/JavaBridge.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SdkReply {
    int frames = 1;  // delivered in the frame `frames` after the call's frame
    std::string object;
    std::string method;
    std::string text;
};

struct SdkAnswer {
    std::string className;
    std::string method;
    int call = 0;  // 1 for the first call only, 2 for the second, ...; 0 for every call
    engine::JavaValue result;
    std::vector<SdkReply> replies;
};

struct SdkCallRecord {
    std::string className;
    std::string method;
    std::vector<engine::JavaValue> args;
    int frame = 0;
};

class ScriptedSdkSide {
public:
    explicit ScriptedSdkSide(std::vector<SdkAnswer> scenario) : scenario_(std::move(scenario)) {}

    // Installs the default Java side (InstallDefaultJavaSide), then this double for every
    // class and method the SDK wrappers call. The double stays installed until the bridge is
    // cleared; Installed() finds it meanwhile.
    static std::shared_ptr<ScriptedSdkSide> Install(std::vector<SdkAnswer> scenario, const std::string& dataRoot);
    static std::shared_ptr<ScriptedSdkSide> Installed();

    // {"answers": [{"class", "method", "call"?, "result"?, "replies"?: [{"frames", "object",
    // "method", "text"}]}]}. Null with `error` naming the bad entry ("answers[1].replies[0].frames").
    static std::optional<std::vector<SdkAnswer>> ParseScenario(const std::string& json, std::string* error);
    static std::optional<std::vector<SdkAnswer>> LoadScenario(const std::string& path, std::string* error);

    const std::vector<SdkCallRecord>& calls() const { return calls_; }
    std::vector<SdkCallRecord> CallsTo(const std::string& className, const std::string& method) const;
    std::size_t pendingReplies() const { return pending_.size(); }

    // Records the call and answers it (used by the installed methods).
    engine::JavaValue Answer(const std::string& className, const std::string& method,
                             const std::vector<engine::JavaValue>& args);

private:
    struct Pending {
        int dueFrame;
        SdkReply reply;
    };
    void SendDue(int nextFrame);
    std::vector<SdkAnswer> scenario_;
    std::vector<SdkCallRecord> calls_;
    std::vector<Pending> pending_;
    std::uint64_t task_ = 0;
    std::weak_ptr<ScriptedSdkSide> self_;
};
