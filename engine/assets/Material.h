#pragma once
// A shader name and typed properties (".mat" JSON). Textures are asset references.
// Properties are named; scripts may also use ids from Shader.PropertyToID.
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Value.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"

namespace engine {

class Texture2D;
class Shader;

class Material : public Object {
    ENGINE_OBJECT(Material, Object)

    Material() = default;
    explicit Material(std::string shader) : shader_(std::move(shader)) {}
    // A copy with the same shader and properties (renderers' instanced materials).
    explicit Material(const Material& other);

    const std::string& shader() const noexcept { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }
    // The shader by its name: a built-in or loaded one, else a named stand-in.
    Shader* shaderObject() const;
    // A null shader keeps the current one.
    void SetShaderObject(Shader* shader);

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

    // "_MainTex", and its scale and offset ("_MainTex_ST": x, y scale; z, w offset).
    Object* mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(Object* texture) { SetTexture("_MainTex", texture); }
    Vector2 mainTextureScale() const;
    void SetMainTextureScale(Vector2 scale);
    Vector2 mainTextureOffset() const;
    void SetMainTextureOffset(Vector2 offset);

    // Arrays of four floats a slot. Colour and vector arrays share their names, as shaders see
    // both as float4 arrays: a colour array reads back as vectors (r, g, b, a) and the other way.
    void SetVectorArray(const std::string& name, std::vector<Vector4> values) { vectorArrays_[name] = std::move(values); }
    void SetColorArray(const std::string& name, const std::vector<Color>& colors);
    // Empty when never set.
    std::vector<Vector4> GetVectorArray(const std::string& name) const;
    std::vector<Color> GetColorArray(const std::string& name) const;

    // Reads {"shader": "...", "properties": {"_Color": {"color": [r,g,b,a]}, "_MainTex":
    // {"texture": "Assets/..."}, "_Glossiness": {"float": 0.5}, "_Offset": {"vector": [x,y,z,w]}}}.
    bool LoadJson(const std::string& text, std::string* error);

private:
    std::string shader_;
    std::map<std::string, Property> properties_;
    std::map<std::string, std::vector<Vector4>> vectorArrays_;
};

} // namespace engine
