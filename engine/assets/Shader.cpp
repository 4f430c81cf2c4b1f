#include "engine/assets/Shader.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundle.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

namespace engine {

const TypeInfo& Shader::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<Shader, Object>("Shader");
    return type;
}

// The library may be absent, in which case there is no entry to remove.
Shader::~Shader() {
    if (ShaderLibrary* lib = World::Current().Find<ShaderLibrary>()) lib->Forget(this);
}

// The built-in shader goes in first, so a bundle's shader of the same name is found before it.
ShaderLibrary::ShaderLibrary() {
    auto ui = std::make_unique<Shader>("UI/Default");
    loaded_.push_back(Ref<Shader>(ui.get()));
    owned_.push_back(std::move(ui));
}

void ShaderLibrary::Add(Shader* shader) { loaded_.push_back(Ref<Shader>(shader)); }

void ShaderLibrary::Forget(Shader* shader) {
    // Also sweeps out references that have already gone null.
    std::erase_if(loaded_, [&](const Ref<Shader>& s) { return !s || s.get() == shader; });
}

Shader* ShaderLibrary::Find(const std::string& name) const {
    // The newest load of a name wins, as a reloaded bundle's shader should.
    for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it)
        if (*it && (*it)->name() == name) return it->get();
    return nullptr;
}

Shader* ShaderLibrary::StandIn(const std::string& name) {
    auto it = standIns_.find(name);
    if (it != standIns_.end() && it->second) return it->second.get();
    auto s = std::make_unique<Shader>(name);
    Shader* raw = s.get();
    owned_.push_back(std::move(s));
    standIns_[name] = Ref<Shader>(raw);
    return raw;
}

int ShaderLibrary::PropertyToID(const std::string& name) {
    // Ids start at 1 and follow the order of first use. The id is names_.size() + 1 before the
    // push, so id 3 is names_[2]. emplace leaves a known name's id unchanged.
    auto [it, added] = ids_.emplace(name, static_cast<int>(names_.size()) + 1);
    if (added) names_.push_back(name);
    return it->second;
}

std::string ShaderLibrary::IDToName(int id) const {
    // Ids never handed out, including 0 and negatives, give an empty string.
    if (id < 1 || static_cast<std::size_t>(id) > names_.size()) return {};
    return names_[static_cast<std::size_t>(id) - 1];
}

Shader* Shader::Find(const std::string& name) { return World::Current().Get<ShaderLibrary>().Find(name); }

Shader* Shader::FindOrStandIn(const std::string& name) {
    ShaderLibrary& lib = World::Current().Get<ShaderLibrary>();
    if (Shader* s = lib.Find(name)) return s;
    return lib.StandIn(name);
}

int Shader::PropertyToID(const std::string& name) { return World::Current().Get<ShaderLibrary>().PropertyToID(name); }

std::string Shader::IDToName(int id) { return World::Current().Get<ShaderLibrary>().IDToName(id); }

void Shader::SetGlobalFloat(const std::string& name, float value) {
    World::Current().Get<ShaderLibrary>().globals()[name] = value;
}

float Shader::GetGlobalFloat(const std::string& name) {
    auto& g = World::Current().Get<ShaderLibrary>().globals();
    auto it = g.find(name);
    return it == g.end() ? 0.0f : it->second;
}

// Only the name is taken from the JSON; other keys are ignored. Errors give the path and the place
// in the document.
std::unique_ptr<Shader> Shader::Parse(const std::string& text, const std::string& path, std::string& error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path + ": $: expected a JSON object";
        return nullptr;
    }
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        error = path + ": $.name: expected a non-empty string";
        return nullptr;
    }
    return std::make_unique<Shader>(j["name"].get<std::string>());
}

void RegisterShaderKind() {
    static bool done = false;
    if (done) return;
    done = true;
    // The callback looks up the world when it runs, not at registration, so each shader joins the
    // library of the world current at that moment.
    RegisterParsedAssetKind<Shader>("Shader", ".shader", &Shader::Parse,
                                    [](Shader& s) { World::Current().Get<ShaderLibrary>().Add(&s); });
}

} // namespace engine
