#pragma once
// Per-renderer overrides of material values without making material copies. Keys are
// property ids (Shader.PropertyToID); the name forms look the id up. A read of a value never
// set gives zero (clear for colours); a float is not read as a vector or colour, while
// vectors and colours read as each other.
//
// The first few values live inside the block, the rest on the heap: a crowd's animation
// switch (read the renderer's block, set one vector, write it back) copies a handful of
// bytes and allocates nothing.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector4.h"

namespace engine {

class MaterialPropertyBlock {
public:
    MaterialPropertyBlock() = default;
    MaterialPropertyBlock(const MaterialPropertyBlock& other) { *this = other; }
    [[gnu::always_inline]] MaterialPropertyBlock& operator=(const MaterialPropertyBlock& other) {
        CopyInline(other);
        if (overflow_ || other.overflow_) [[unlikely]] CopyOverflow(other);
        return *this;
    }
    MaterialPropertyBlock(MaterialPropertyBlock&& other) noexcept { *this = std::move(other); }
    MaterialPropertyBlock& operator=(MaterialPropertyBlock&& other) noexcept {
        CopyInline(other);
        if (this != &other) overflow_ = std::move(other.overflow_);
        return *this;
    }

    void SetFloat(int id, float v) { Put(id, Kind::Float, v, 0.0f, 0.0f, 0.0f); }
    void SetVector(int id, const Vector4& v) { Put(id, Kind::Vector, v.x, v.y, v.z, v.w); }
    void SetColor(int id, const Color& v) { Put(id, Kind::Color, v.r, v.g, v.b, v.a); }
    float GetFloat(int id) const;
    Vector4 GetVector(int id) const;
    Color GetColor(int id) const;

    void SetFloat(const std::string& name, float v);
    void SetVector(const std::string& name, const Vector4& v);
    void SetColor(const std::string& name, const Color& v);
    float GetFloat(const std::string& name) const;
    Vector4 GetVector(const std::string& name) const;
    Color GetColor(const std::string& name) const;

    bool isEmpty() const noexcept { return count_ == 0 && !overflow_; }
    void Clear() {
        count_ = 0;
        overflow_.reset();
    }
    bool Has(int id) const { return Find(id) != nullptr; }

private:
    enum class Kind : unsigned char { Float, Vector, Color };
    struct Entry {
        int id;
        Kind kind;
        float v[4];
    };
    static constexpr int kInline = 4;

    [[gnu::always_inline]] const Entry* Find(int id) const {
        for (int i = 0; i < count_; ++i)
            if (inline_[i].id == id) return &inline_[i];
        return overflow_ ? FindOverflow(id) : nullptr;
    }
    [[gnu::always_inline]] void Put(int id, Kind kind, float a, float b, float c, float d) {
        Entry* e = const_cast<Entry*>(Find(id));
        if (!e) e = Append(id);
        e->kind = kind;
        e->v[0] = a;
        e->v[1] = b;
        e->v[2] = c;
        e->v[3] = d;
    }
    // Only the values in use: the rest of the array is never read.
    [[gnu::always_inline]] void CopyInline(const MaterialPropertyBlock& other) {
        // Unrolled: a counted loop becomes a library call, which costs more than the copy.
        // Copying onto itself copies each value onto itself.
        static_assert(kInline == 4);
        count_ = other.count_;
        switch (count_) {
            case 4: inline_[3] = other.inline_[3]; [[fallthrough]];
            case 3: inline_[2] = other.inline_[2]; [[fallthrough]];
            case 2: inline_[1] = other.inline_[1]; [[fallthrough]];
            case 1: inline_[0] = other.inline_[0]; [[fallthrough]];
            default: break;
        }
    }
    const Entry* FindOverflow(int id) const;
    void CopyOverflow(const MaterialPropertyBlock& other);
    Entry* Append(int id);

    int count_ = 0;  // values held inline
    Entry inline_[kInline];
    std::unique_ptr<std::vector<Entry>> overflow_;  // values past the inline ones
};

} // namespace engine
