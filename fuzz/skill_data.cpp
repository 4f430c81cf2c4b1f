// Fuzzes the skill file reader: any text loads or fails with one line; what loads writes its
// stored form, and that form reads back and writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log/Debug.h"
#include "skills/SkillData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto skill = SkillData::Parse(text, error);
    if (!skill) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const std::string stored = skill->ToText();
    auto back = SkillData::Parse(stored, error);
    if (!back || back->ToText() != stored) std::abort();
    return 0;
}
