#pragma once
// Shaders are names here: nothing is compiled. Shader.Find knows the built-in "UI/Default" and
// every ".shader" asset ({"name": "Custom/Unit"}) loaded so far; a material whose shader name is
// unknown keeps a named stand-in so scripts still read `material.shader.name`.
//
// Property ids (Shader.PropertyToID) and the global shader values belong to the world: the
// same name gives the same id within a world, ids start at 1, and 0 is never an id.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Shader : public Object {
    ENGINE_OBJECT(Shader, Object)

    Shader() = default;
    explicit Shader(std::string name) { SetName(std::move(name)); }

    // A built-in or loaded shader by name; null when there is none.
    static Shader* Find(const std::string& name);
    // Find, else a stand-in of that name (kept by the world, not found by Find).
    static Shader* FindOrStandIn(const std::string& name);

    static int PropertyToID(const std::string& name);
    // The name of an id from PropertyToID; empty for ids never handed out.
    static std::string IDToName(int id);

    static void SetGlobalFloat(const std::string& name, float value);
    static void SetGlobalFloat(int id, float value) { SetGlobalFloat(IDToName(id), value); }
    // 0 when never set.
    static float GetGlobalFloat(const std::string& name);
    static float GetGlobalFloat(int id) { return GetGlobalFloat(IDToName(id)); }

    // {"name": "..."}; null with `error` naming the file and the JSON path.
    static std::unique_ptr<Shader> Parse(const std::string& text, const std::string& path, std::string& error);

    ~Shader() override;
};

// The world's shaders, property ids and globals (World::Get<ShaderLibrary>()).
class ShaderLibrary {
public:
    ShaderLibrary();
    // Loaded shaders add themselves on load; a destroyed one is forgotten.
    void Add(Shader* shader);
    void Forget(Shader* shader);

    Shader* Find(const std::string& name) const;
    Shader* StandIn(const std::string& name);
    int PropertyToID(const std::string& name);
    std::string IDToName(int id) const;
    std::map<std::string, float>& globals() { return globals_; }

private:
    std::vector<Ref<Shader>> loaded_;
    std::vector<std::unique_ptr<Shader>> owned_;  // built-ins and stand-ins
    std::map<std::string, Ref<Shader>> standIns_;
    std::map<std::string, int> ids_;
    std::vector<std::string> names_;  // id - 1 -> name
    std::map<std::string, float> globals_;
};

// The ".shader" asset kind and its loader. Idempotent.
void RegisterShaderKind();

} // namespace engine
