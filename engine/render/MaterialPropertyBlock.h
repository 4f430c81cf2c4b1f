#pragma once
// Per-renderer overrides of material values without making material copies. Keys are
// property ids (Shader.PropertyToID); the name forms look the id up. A read of a value never
// set gives zero (clear for colours).
#include <string>
#include <unordered_map>
#include <variant>

#include "engine/math/Color.h"
#include "engine/math/Vector4.h"

namespace engine {

class MaterialPropertyBlock {
public:
    void SetFloat(int id, float v) { values_[id] = v; }
    void SetVector(int id, const Vector4& v) { values_[id] = v; }
    void SetColor(int id, const Color& v) { values_[id] = v; }
    float GetFloat(int id) const;
    Vector4 GetVector(int id) const;
    Color GetColor(int id) const;

    void SetFloat(const std::string& name, float v);
    void SetVector(const std::string& name, const Vector4& v);
    void SetColor(const std::string& name, const Color& v);
    float GetFloat(const std::string& name) const;
    Vector4 GetVector(const std::string& name) const;
    Color GetColor(const std::string& name) const;

    bool isEmpty() const noexcept { return values_.empty(); }
    void Clear() { values_.clear(); }
    bool Has(int id) const { return values_.count(id) != 0; }

private:
    using Value = std::variant<float, Vector4, Color>;
    std::unordered_map<int, Value> values_;
};

} // namespace engine
