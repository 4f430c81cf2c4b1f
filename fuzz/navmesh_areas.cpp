// Fuzzes the bake's area rules: any text gives rules within their limits or errors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/nav/NavMeshBake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> errors;
    engine::NavMeshAreaRules r =
        engine::ReadAreaRules(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", errors);
    if (errors.empty()) {
        if (!(r.settings.cellSize > 0) || r.settings.tileSize < 8 || r.settings.tileSize > 255) std::abort();
        for (float c : r.costs)
            if (!(c >= 1.0f)) std::abort();
    }
    (void)r.AreaOf("Wall1");
    return 0;
}
