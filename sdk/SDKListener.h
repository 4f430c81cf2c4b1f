#pragma once
// Receives the messages the Android side sends to a named scene object and passes them to the
// script hook "SDKModel.OnSDKCall". The scripts or the scene put it on an object of their
// choosing; the framework does not create one.
#include "engine/core/Component.h"

#include <string>

class SDKListener : public engine::Behaviour {
    ENGINE_OBJECT(SDKListener, engine::Behaviour)

    // Logs "SDKCallBack" and the text, then calls "SDKModel.OnSDKCall" with it.
    void SDKCallBack(const std::string& json);
    bool ReceiveMessage(const std::string& method, const std::string& text) override;
};
