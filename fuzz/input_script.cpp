// Fuzzes the scripted-input parsers behind --keys, --clicks and --drags (first byte picks
// which): any text is taken, or refused with a reason, without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/input/ScriptedInput.h"
#include "engine/log/Debug.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    engine::ScriptedInput input;
    std::string error;
    bool ok = false;
    switch (data[0] % 3) {
        case 0: ok = input.AddKeys(text, error); break;
        case 1: ok = input.AddClicks(text, error); break;
        default: ok = input.AddDrags(text, error); break;
    }
    if (!ok && error.empty()) std::abort();
    if (ok && !error.empty()) std::abort();
    return 0;
}
