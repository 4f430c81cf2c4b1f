// Fuzzes the map and level file readers: any text loads or fails with one line naming a
// path; what loads writes its stored form, and that form reads back to an equal record and
// writes the same bytes again. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/log/Debug.h"
#include "map/LevelData.h"
#include "map/MapConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetMinLevel(engine::LogLevel::Off);
    return 0;
}

namespace {

bool OneLine(const std::string& error) { return !error.empty() && error.find('\n') == std::string::npos; }

void Map(const std::string& text) {
    MapConfig config;
    std::string error;
    if (!MapConfig::Parse(text, config, error)) {
        if (!OneLine(error)) std::abort();
        return;
    }
    const std::string stored = config.Save();
    MapConfig back;
    if (!MapConfig::Parse(stored, back, error) || !(back == config) || back.Save() != stored) std::abort();
}

void Level(const std::string& text) {
    LevelData level;
    std::string error;
    std::vector<std::string> warnings;
    if (!LevelData::Parse(text, level, error, warnings)) {
        if (!OneLine(error)) std::abort();
        return;
    }
    (void)level.CheckError();
    const std::string stored = level.Save();
    LevelData back;
    warnings.clear();
    // Repairs happen once: the stored form needs none.
    if (!LevelData::Parse(stored, back, error, warnings) || !warnings.empty() || !(back == level) ||
        back.Save() != stored)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        Level(text);
    else
        Map(text);
    return 0;
}
