#pragma once
// The scene's entry component: starts the framework once and is the only framework component
// the engine calls every frame. The first one that starts is the live one; later copies (say,
// in a scene loaded afterwards) stay inert.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

class GameMain : public engine::Behaviour {
    ENGINE_OBJECT(GameMain, engine::Behaviour)

    // Assets come from asset bundles under the storage root. Forced true on a device.
    bool useReleaseResource = false;
    // Editor only: when not empty, replaces the version root at start-up.
    std::string versionRoot;
    // Copied into LuaConst.useReleaseLua. Forced true on a device.
    bool useReleaseLua = false;
    // For the scripts; the framework does not read them.
    bool delayMsg = false;
    bool forceNotch = false;
    bool enableHotUpdate = false;

    // The live instance, or null before its start (and once it is destroyed).
    static GameMain* Get();

    // The second half of start-up: device flags, the canvases, then GameManager.Start().
    void InitGame();
    // An ordinary method for scripts (not the engine's destruction callback).
    void OnDestory();

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // True while this is the live instance.
    bool IsLive() const;

private:
    static engine::Ref<GameMain>& Live();
};
