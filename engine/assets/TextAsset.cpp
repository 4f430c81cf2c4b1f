#include "engine/assets/TextAsset.h"

#include "engine/core/TypeInfo.h"

namespace engine {

const TypeInfo& TextAsset::StaticType() {
    static const TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = TypeInfo::Build<TextAsset, Object>("TextAsset");
        b
         .ReadOnlyProperty("text", [](const TextAsset& t) { return t.text(); })
         // Raw bytes reach scripts as a byte string, nothing decoded or cut at a zero byte.
         .ReadOnlyProperty("bytes", [](const TextAsset& t) { return t.bytes(); });
        return std::move(b).Done();
    }();
    return type;
}

} // namespace engine
