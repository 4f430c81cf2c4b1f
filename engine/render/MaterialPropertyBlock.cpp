#include "engine/render/MaterialPropertyBlock.h"

#include "engine/assets/Shader.h"

namespace engine {

float MaterialPropertyBlock::GetFloat(int id) const {
    auto it = values_.find(id);
    if (it == values_.end()) return 0.0f;
    if (const float* f = std::get_if<float>(&it->second)) return *f;
    return 0.0f;
}

Vector4 MaterialPropertyBlock::GetVector(int id) const {
    auto it = values_.find(id);
    if (it == values_.end()) return {};
    if (const Vector4* v = std::get_if<Vector4>(&it->second)) return *v;
    if (const Color* c = std::get_if<Color>(&it->second)) return {c->r, c->g, c->b, c->a};
    return {};
}

Color MaterialPropertyBlock::GetColor(int id) const {
    auto it = values_.find(id);
    if (it == values_.end()) return {0, 0, 0, 0};
    if (const Color* c = std::get_if<Color>(&it->second)) return *c;
    if (const Vector4* v = std::get_if<Vector4>(&it->second)) return {v->x, v->y, v->z, v->w};
    return {0, 0, 0, 0};
}

void MaterialPropertyBlock::SetFloat(const std::string& name, float v) { SetFloat(Shader::PropertyToID(name), v); }
void MaterialPropertyBlock::SetVector(const std::string& name, const Vector4& v) {
    SetVector(Shader::PropertyToID(name), v);
}
void MaterialPropertyBlock::SetColor(const std::string& name, const Color& v) { SetColor(Shader::PropertyToID(name), v); }
float MaterialPropertyBlock::GetFloat(const std::string& name) const { return GetFloat(Shader::PropertyToID(name)); }
Vector4 MaterialPropertyBlock::GetVector(const std::string& name) const { return GetVector(Shader::PropertyToID(name)); }
Color MaterialPropertyBlock::GetColor(const std::string& name) const { return GetColor(Shader::PropertyToID(name)); }

} // namespace engine
