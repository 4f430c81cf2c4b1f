#pragma once
// A shader name and typed properties (".mat" JSON). Textures are asset references.
#include <map>
#include <string>
#include <variant>

#include "engine/core/Object.h"
#include "engine/core/Value.h"
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"

namespace engine {

class Texture2D;

class Material : public Object {
    ENGINE_OBJECT(Material, Object)

    Material() = default;
    explicit Material(std::string shader) : shader_(std::move(shader)) {}
    // A copy with the same shader and properties (renderers' instanced materials).
    explicit Material(const Material& other);

    const std::string& shader() const noexcept { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }

    using Property = std::variant<double, Color, Vector4, AssetRef>;
    bool HasProperty(const std::string& name) const { return properties_.count(name) != 0; }
    const std::map<std::string, Property>& properties() const noexcept { return properties_; }

    // Missing or differently typed properties read as 0, clear, zero and null.
    float GetFloat(const std::string& name) const;
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    Color GetColor(const std::string& name) const;
    Vector4 GetVector(const std::string& name) const;
    Object* GetTexture(const std::string& name) const;
    const AssetRef* GetTextureRef(const std::string& name) const;

    void SetFloat(const std::string& name, float value) { properties_[name] = double{value}; }
    void SetInt(const std::string& name, int value) { properties_[name] = double(value); }
    void SetColor(const std::string& name, const Color& value) { properties_[name] = value; }
    void SetVector(const std::string& name, const Vector4& value) { properties_[name] = value; }
    void SetTexture(const std::string& name, Object* texture);
    void SetTextureRef(const std::string& name, AssetRef ref) { properties_[name] = std::move(ref); }

    // Reads {"shader": "...", "properties": {"_Color": {"color": [r,g,b,a]}, "_MainTex":
    // {"texture": "Assets/..."}, "_Glossiness": {"float": 0.5}, "_Offset": {"vector": [x,y,z,w]}}}.
    bool LoadJson(const std::string& text, std::string* error);

private:
    std::string shader_;
    std::map<std::string, Property> properties_;
};

} // namespace engine
