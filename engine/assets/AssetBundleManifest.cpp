/*
 * Parses a JSON list of bundles into a map from bundle name to direct dependencies and answers
 * queries from that map. Until LoadJson succeeds, each query returns an empty list. Indirect
 * dependencies are walked afresh on each call, not stored.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <deque>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/TypeInfo.h"

namespace engine {

const TypeInfo& AssetBundleManifest::StaticType() {
    static const TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = TypeInfo::Build<AssetBundleManifest, Object>("AssetBundleManifest");
        return std::move(b).Done();
    }();
    return type;
}

bool AssetBundleManifest::LoadJson(const std::string& text, std::string* error) {
    // With exceptions off, bad syntax yields a discarded value, which the check below rejects.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    auto fail = [&] {
        if (error) *error = "malformed bundle manifest";
        return false;
    };
    if (j.is_discarded() || !j.is_object() || !j.contains("bundles") || !j["bundles"].is_array()) return fail();
    std::map<std::string, std::vector<std::string>> direct;
    for (const auto& b : j["bundles"]) {
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) return fail();
        // Creates the entry even without dependencies, so the bundle is still listed; a repeated
        // name appends to the same list.
        auto& deps = direct[b["name"].get<std::string>()];
        if (b.contains("dependencies")) {
            if (!b["dependencies"].is_array()) return fail();
            for (const auto& d : b["dependencies"]) {
                if (!d.is_string()) return fail();
                deps.push_back(d.get<std::string>());
            }
        }
    }
    // Assigned only after the whole text passed, so a failed load keeps the previous contents.
    direct_ = std::move(direct);
    return true;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (const auto& [name, _] : direct_) out.push_back(name);
    return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundle) const {
    auto it = direct_.find(bundle);
    return it == direct_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
    std::vector<std::string> out;
    // Seeding with the bundle itself keeps it out of the result when a cycle leads back: if a
    // needs b and c, and b needs d and a, the result is b, c, d.
    std::set<std::string> seen{bundle};
    std::deque<std::string> todo{bundle};
    while (!todo.empty()) {
        std::string next = todo.front();
        todo.pop_front();
        for (const auto& d : GetDirectDependencies(next)) {
            if (!seen.insert(d).second) continue;
            out.push_back(d);
            todo.push_back(d);
        }
    }
    return out;
}

} // namespace engine
