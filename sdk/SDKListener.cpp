/*
 * Turns a text message that names its method into a call of one script hook, and reports back
 * whether the name was known.
 */
#include "sdk/SDKListener.h"

#include "core/GameHelper.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"

const engine::TypeInfo& SDKListener::StaticType() {
    static const engine::TypeInfo& type = engine::TypeInfo::Build<SDKListener, engine::Behaviour>("SDKListener");
    return type;
}

void SDKListener::SDKCallBack(const std::string& json) {
    engine::Debug::Log("SDKCallBack");
    engine::Debug::Log(json);
    GameHelper::CallLuaFunction("SDKModel.OnSDKCall", json);
}

bool SDKListener::ReceiveMessage(const std::string& method, const std::string& text) {
    // An unknown name returns false with nothing logged or called.
    if (method != "SDKCallBack") return false;
    SDKCallBack(text);
    return true;
}
