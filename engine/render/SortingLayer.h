#pragma once
// Sorting layers: named draw groups with ids. The game folder lists them in
// "Settings/SortingLayers.json" ({"layers": [{"name": "Background", "id": 1}, ...]}, in draw
// order); "Default" has id 0 and is always there (first, unless the list places it). The
// list is read on first use in each world; without the file only "Default" exists.
#include <string>
#include <vector>

namespace engine {

class SortingLayer {
public:
    struct Layer {
        std::string name;
        int id = 0;
    };
    // 0 for an unknown name (with a warning naming it).
    static int NameToID(const std::string& name);
    // Empty for an unknown id.
    static std::string IDToName(int id);
    static bool IsValid(int id);
    // Draw order: the index in the list, -1 for an unknown id.
    static int GetLayerValueFromID(int id);
    static std::vector<Layer> layers();

    // Replaces the world's list (tests, tools); "Default" is added when missing.
    static void SetLayers(std::vector<Layer> layers);
    // Reads the list from `json`; false with `error` naming `path` and the JSON path.
    static bool Parse(const std::string& json, const std::string& path, std::vector<Layer>& out, std::string& error);
};

} // namespace engine
