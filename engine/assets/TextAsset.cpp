#include "engine/assets/TextAsset.h"

#include "engine/core/TypeInfo.h"

namespace engine {

const TypeInfo& TextAsset::StaticType() {
    static const TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = TypeInfo::Build<TextAsset, Object>("TextAsset");
        b
         .ReadOnlyProperty("text", [](const TextAsset& t) { return t.text(); });
        return std::move(b).Done();
    }();
    return type;
}

} // namespace engine
