/*
 * Holds the slower paths of the block: the heap list behind the inline values, the typed reads,
 * and the name forms, which look up an id and forward to the id forms. Put calls Append only after
 * Find has missed, and that keeps each id in the block once.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include "engine/assets/Shader.h"

namespace engine {

// Needs overflow_ to be set; Find checks that before calling.
const MaterialPropertyBlock::Entry* MaterialPropertyBlock::FindOverflow(int id) const {
    for (const Entry& e : *overflow_)
        if (e.id == id) return &e;
    return nullptr;
}

void MaterialPropertyBlock::CopyOverflow(const MaterialPropertyBlock& other) {
    if (this == &other) return;
    // Copies the list itself, so two blocks never share heap values.
    if (other.overflow_) overflow_ = std::make_unique<std::vector<Entry>>(*other.overflow_);
    else overflow_.reset();
}

MaterialPropertyBlock::Entry* MaterialPropertyBlock::Append(int id) {
    // The heap is used from the fifth distinct id on.
    if (count_ < kInline) {
        Entry& e = inline_[count_++];
        e.id = id;
        return &e;
    }
    if (!overflow_) overflow_ = std::make_unique<std::vector<Entry>>();
    // The kind and zeros are placeholders that Put overwrites at once. The returned pointer holds
    // only until the list grows again.
    overflow_->push_back({id, Kind::Float, {0, 0, 0, 0}});
    return &overflow_->back();
}

float MaterialPropertyBlock::GetFloat(int id) const {
    const Entry* e = Find(id);
    return e && e->kind == Kind::Float ? e->v[0] : 0.0f;
}

Vector4 MaterialPropertyBlock::GetVector(int id) const {
    const Entry* e = Find(id);
    if (!e || e->kind == Kind::Float) return {};
    return {e->v[0], e->v[1], e->v[2], e->v[3]};
}

Color MaterialPropertyBlock::GetColor(int id) const {
    const Entry* e = Find(id);
    if (!e || e->kind == Kind::Float) return {0, 0, 0, 0};
    return {e->v[0], e->v[1], e->v[2], e->v[3]};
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
