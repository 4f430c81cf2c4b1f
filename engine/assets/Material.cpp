/*
 * Keeps a material's state as a shader name plus maps of named values, and resolves the name to a
 * Shader object only when asked. The typed getters look a name up, check which kind of value it
 * holds and fall back to a default, so a read adds no entry. Main texture scale and offset are
 * views on one ordinary vector property. LoadJson swaps in a new shader name and property map, but
 * only after the entire text has passed its checks.
 */
#include "engine/assets/Material.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Shader.h"
#include "engine/core/TypeInfo.h"

namespace engine {

// The lambda runs once, on the first call, and the static reference keeps its result for later
// calls.
const TypeInfo& Material::StaticType() {
    static const TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = TypeInfo::Build<Material, Object>("Material");
        b
         .Property("shader", [](const Material& m) { return Ref<Shader>(m.shaderObject()); },
                   [](Material& m, Ref<Shader> s) { m.SetShaderObject(s.get()); })
         .Property("mainTexture", [](const Material& m) { return Ref<Object>(m.mainTexture()); },
                   [](Material& m, Ref<Object> t) { m.SetMainTexture(t.get()); })
         .NotSerialized()
         .Property("mainTextureScale", &Material::mainTextureScale, &Material::SetMainTextureScale)
         .NotSerialized()
         .Property("mainTextureOffset", &Material::mainTextureOffset, &Material::SetMainTextureOffset)
         .NotSerialized();
        return std::move(b).Done();
    }();
    return type;
}

// The base is default-constructed rather than copied, so the name has to be carried over by hand.
Material::Material(const Material& other)
    : Object(), shader_(other.shader_), properties_(other.properties_), vectorArrays_(other.vectorArrays_) {
    SetName(other.name());
}

Shader* Material::shaderObject() const { return Shader::FindOrStandIn(shader_); }

void Material::SetShaderObject(Shader* shader) {
    if (shader) shader_ = shader->name();
}

Vector2 Material::mainTextureScale() const {
    // An unset scale has to read as 1; GetVector alone would give 0.
    if (!HasProperty("_MainTex_ST")) return {1, 1};
    const Vector4 st = GetVector("_MainTex_ST");
    return {st.x, st.y};
}

void Material::SetMainTextureScale(Vector2 scale) {
    // Scale and offset share one vector, so the offset is read first and written back. Scale (2,
    // 2) on a new material stores (2, 2, 0, 0).
    const Vector2 offset = mainTextureOffset();
    SetVector("_MainTex_ST", {scale.x, scale.y, offset.x, offset.y});
}

Vector2 Material::mainTextureOffset() const {
    const Vector4 st = GetVector("_MainTex_ST");
    return {st.z, st.w};
}

void Material::SetMainTextureOffset(Vector2 offset) {
    // Offset (0.5, 0) on a new material stores (1, 1, 0.5, 0), as mainTextureScale supplies 1 for
    // the unset scale.
    const Vector2 scale = mainTextureScale();
    SetVector("_MainTex_ST", {scale.x, scale.y, offset.x, offset.y});
}

void Material::SetColorArray(const std::string& name, const std::vector<Color>& colors) {
    // Creates the slot list if the name is new. An empty colour list therefore leaves an empty
    // array stored, which reads back just like one never set.
    std::vector<Vector4>& slots = vectorArrays_[name];
    slots.clear();
    slots.reserve(colors.size());
    for (const Color& c : colors) slots.push_back({c.r, c.g, c.b, c.a});
}

std::vector<Vector4> Material::GetVectorArray(const std::string& name) const {
    auto it = vectorArrays_.find(name);
    return it == vectorArrays_.end() ? std::vector<Vector4>{} : it->second;
}

std::vector<Color> Material::GetColorArray(const std::string& name) const {
    std::vector<Color> out;
    auto it = vectorArrays_.find(name);
    if (it == vectorArrays_.end()) return out;
    out.reserve(it->second.size());
    for (const Vector4& v : it->second) out.push_back({v.x, v.y, v.z, v.w});
    return out;
}

float Material::GetFloat(const std::string& name) const {
    auto it = properties_.find(name);
    if (it == properties_.end() || !std::holds_alternative<double>(it->second)) return 0.0f;
    return static_cast<float>(std::get<double>(it->second));
}

Color Material::GetColor(const std::string& name) const {
    auto it = properties_.find(name);
    // The match is exact: a property stored as a Vector4 reads as clear here, although GetVector
    // does accept a Color.
    if (it == properties_.end() || !std::holds_alternative<Color>(it->second)) return Color{0, 0, 0, 0};
    return std::get<Color>(it->second);
}

Vector4 Material::GetVector(const std::string& name) const {
    auto it = properties_.find(name);
    if (it == properties_.end()) return {};
    if (std::holds_alternative<Vector4>(it->second)) return std::get<Vector4>(it->second);
    if (std::holds_alternative<Color>(it->second)) {
        const Color& c = std::get<Color>(it->second);
        return {c.r, c.g, c.b, c.a};
    }
    return {};
}

// The pointer leads into properties_, so don't keep it across a LoadJson, which replaces the map.
// Setting the same name again changes or destroys what it points to.
const AssetRef* Material::GetTextureRef(const std::string& name) const {
    auto it = properties_.find(name);
    if (it == properties_.end() || !std::holds_alternative<AssetRef>(it->second)) return nullptr;
    return &std::get<AssetRef>(it->second);
}

Object* Material::GetTexture(const std::string& name) const {
    const AssetRef* ref = GetTextureRef(name);
    // A texture read by LoadJson has only its path filled in there, so a property can exist and
    // still give null here until its object is set.
    return ref ? ref->object.get() : nullptr;
}

void Material::SetTexture(const std::string& name, Object* texture) {
    // Starting from a fresh AssetRef drops any path the property had. A null texture still leaves
    // the property present, so HasProperty stays true.
    AssetRef ref;
    ref.object = Ref<Object>(texture);
    properties_[name] = std::move(ref);
}

bool Material::LoadJson(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // With the last argument false, a syntax error gives a discarded value instead of an
    // exception.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("malformed material JSON");
    if (!j.contains("shader") || !j["shader"].is_string()) return fail("a material needs a \"shader\" name");
    // Properties gather here first, so a failure halfway leaves the material as it was.
    std::map<std::string, Property> props;
    if (j.contains("properties")) {
        if (!j["properties"].is_object()) return fail("\"properties\" must be an object");
        for (const auto& [name, p] : j["properties"].items()) {
            auto numbers = [&](const nlohmann::json& a, std::size_t n, float* out) {
                if (!a.is_array() || a.size() != n) return false;
                for (std::size_t i = 0; i < n; ++i) {
                    if (!a[i].is_number()) return false;
                    out[i] = a[i].get<float>();
                }
                return true;
            };
            // Exactly one key is allowed, so the order of the type tests below can't decide
            // between two values.
            if (!p.is_object() || p.size() != 1) return fail("property " + name + ": expected one of float, color, vector, texture");
            float v[4];
            if (p.contains("float") && p["float"].is_number()) {
                props[name] = p["float"].get<double>();
            } else if (p.contains("color") && numbers(p["color"], 4, v)) {
                props[name] = Color{v[0], v[1], v[2], v[3]};
            } else if (p.contains("vector") && numbers(p["vector"], 4, v)) {
                props[name] = Vector4{v[0], v[1], v[2], v[3]};
            } else if (p.contains("texture") && (p["texture"].is_string() || p["texture"].is_null())) {
                AssetRef ref;
                // A JSON null keeps the property, with an empty path.
                if (p["texture"].is_string()) ref.path = p["texture"].get<std::string>();
                props[name] = std::move(ref);
            } else {
                return fail("property " + name + ": expected one of float, color, vector, texture");
            }
        }
    }
    // Nothing can be refused from here on. Arrays in vectorArrays_ and the object's name are not
    // touched by a load.
    shader_ = j["shader"].get<std::string>();
    properties_ = std::move(props);
    return true;
}

} // namespace engine
