/*
 * Sends PermissionTool.RestartGame the argument 200 through the shared SDKInterface, logging
 * before and after.
 */
#include "sdk/GameHelperPlatform.h"

#include "engine/log/Debug.h"
#include "sdk/SDKInterface.h"

using engine::Debug;

void GameHelperPlatform::StopGame() {
    Debug::Log("android try restart game");
    SDKInterface::GetInstance()->CallStatic<void>("PermissionTool", "RestartGame", 200);
    Debug::Log("android try restart game over");
}

