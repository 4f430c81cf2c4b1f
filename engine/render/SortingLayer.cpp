/*
 * Each world holds its own list of layers, filled from the settings file when something first asks
 * for it or replaced outright by SetLayers. Lookups go through one accessor that does this
 * loading. A layer's position in the list is its draw order, while its id is only a stable key, so
 * the two must not be mixed up.
 */
#include "engine/render/SortingLayer.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/log/Debug.h"
#include "engine/platform/Application.h"

namespace engine {

namespace {

struct SortingLayers {
    bool loaded = false;
    std::vector<SortingLayer::Layer> list;
};

// Inserted at the front, so with only "Background" listed, "Default" draws first and "Background"
// gets draw value 1.
void EnsureDefault(std::vector<SortingLayer::Layer>& list) {
    if (std::none_of(list.begin(), list.end(), [](const auto& l) { return l.id == 0; }))
        list.insert(list.begin(), {"Default", 0});
}

std::vector<SortingLayer::Layer>& Layers() {
    SortingLayers& s = World::Current().Get<SortingLayers>();
    if (!s.loaded) {
        // Set before reading, so a broken file is reported once for the world and not on each
        // lookup.
        s.loaded = true;
        const std::string path = Application::dataPath() + "/Settings/SortingLayers.json";
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            std::string error;
            if (!SortingLayer::Parse(text.str(), path, s.list, error)) {
                Debug::LogError(error);
                s.list.clear();
            }
        }
        EnsureDefault(s.list);
    }
    return s.list;
}

} // namespace

// Collects into a local list and moves it to `out` at the very end, so a failure leaves `out` as
// it was.
bool SortingLayer::Parse(const std::string& text, const std::string& path, std::vector<Layer>& out, std::string& error) {
    auto fail = [&](const std::string& where, const std::string& why) {
        error = path + ": " + where + ": " + why;
        return false;
    };
    // The last argument turns exceptions off; bad JSON comes back as a discarded value instead.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("$", "expected a JSON object");
    if (!j.contains("layers") || !j["layers"].is_array()) return fail("$.layers", "expected an array");
    std::vector<Layer> list;
    for (std::size_t i = 0; i < j["layers"].size(); ++i) {
        const auto& e = j["layers"][i];
        const std::string at = "$.layers[" + std::to_string(i) + "]";
        if (!e.is_object()) return fail(at, "expected an object");
        if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
            return fail(at + ".name", "expected a non-empty string");
        // Read as 64 bits before the range test, so 2147483648 is refused rather than wrapped into
        // an int.
        if (!e.contains("id") || !e["id"].is_number_integer() || e["id"].get<long long>() < 0 ||
            e["id"].get<long long>() > 0x7fffffff)
            return fail(at + ".id", "expected a non-negative integer");
        Layer l{e["name"].get<std::string>(), e["id"].get<int>()};
        for (const Layer& o : list) {
            if (o.name == l.name) return fail(at + ".name", "duplicate layer name \"" + l.name + "\"");
            if (o.id == l.id) return fail(at + ".id", "duplicate layer id " + std::to_string(l.id));
        }
        // Holds in both directions: "Default" with id 3 and "Ground" with id 0 are both refused.
        if ((l.id == 0) != (l.name == "Default")) return fail(at, "id 0 is the \"Default\" layer");
        list.push_back(std::move(l));
    }
    out = std::move(list);
    return true;
}

void SortingLayer::SetLayers(std::vector<Layer> layers) {
    SortingLayers& s = World::Current().Get<SortingLayers>();
    // Marks the list as loaded, so a later lookup does not replace it with the file's.
    s.loaded = true;
    s.list = std::move(layers);
    EnsureDefault(s.list);
}

int SortingLayer::NameToID(const std::string& name) {
    for (const Layer& l : Layers())
        if (l.name == name) return l.id;
    Debug::LogWarning("SortingLayer: unknown sorting layer \"" + name + "\"");
    return 0;
}

std::string SortingLayer::IDToName(int id) {
    for (const Layer& l : Layers())
        if (l.id == id) return l.name;
    return {};
}

bool SortingLayer::IsValid(int id) { return GetLayerValueFromID(id) >= 0; }

// For a list of "Background" (id 1) then "Default" (id 0), id 0 gives 1 and id 1 gives 0.
int SortingLayer::GetLayerValueFromID(int id) {
    const auto& list = Layers();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return static_cast<int>(i);
    return -1;
}

std::vector<SortingLayer::Layer> SortingLayer::layers() { return Layers(); }

} // namespace engine
