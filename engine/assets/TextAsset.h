#pragma once
// Text or raw bytes from a bundle (".txt", ".json", ".bytes").
#include <string>

#include "engine/core/Object.h"

namespace engine {

class TextAsset : public Object {
    ENGINE_OBJECT(TextAsset, Object)

    TextAsset() = default;
    explicit TextAsset(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& text() const noexcept { return bytes_; }
    const std::string& bytes() const noexcept { return bytes_; }

private:
    std::string bytes_;
};

} // namespace engine
