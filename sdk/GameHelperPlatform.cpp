// GameHelper's operations that go through the platform bridge (core/, where GameHelper lives,
// is built before sdk/).
#include "core/GameHelper.h"
#include "engine/log/Debug.h"
#include "sdk/SDKInterface.h"

using engine::Debug;

void GameHelper::StopGame() {
    Debug::Log("android try restart game");
    SDKInterface::GetInstance()->CallStatic<void>("PermissionTool", "RestartGame", 200);
    Debug::Log("android try restart game over");
}

