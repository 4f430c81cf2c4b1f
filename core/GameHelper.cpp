/*
 * Finds the main script state for calls by name, warning with the function's name when there is
 * none, and runs the script collector before giving free native memory back.
 */
#include "core/GameHelper.h"

#include "engine/log/Debug.h"

#include <malloc.h>
#include <string>
#include <thread>

namespace {
constexpr std::string_view kNoState = "Can not find luaState to call function";
}

script::LuaState* GameHelper::MainStateFor(std::string_view funcName) {
    script::LuaState* state = LuaClient::GetMainState();
    if (!state) {
        std::string text(kNoState);
        text.append(funcName);
        engine::Debug::LogWarning(text);
    }
    return state;
}

void GameHelper::GameGC() {
    script::LuaState* state = LuaClient::GetMainState();
    if (!state) {
        engine::Debug::LogWarning(kNoState);
        return;
    }
    state->FullGC();
    std::this_thread::yield();
    // The framework's own heap has no collector: give the allocator's free memory back instead.
    malloc_trim(0);
    std::this_thread::yield();
    // Comes after the full collection, which decides the script functions that are gone.
    state->RefreshDelegateMap();
}
