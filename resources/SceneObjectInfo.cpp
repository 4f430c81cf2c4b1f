/*
 * Describes the component's authored fields to the engine's type system, under the names by which
 * they are read.
 */
#include "resources/SceneObjectInfo.h"

#include "engine/core/TypeInfo.h"

const engine::TypeInfo& SceneObjectInfo::StaticType() {
    // The description is built on the first call and shared afterwards; a new authored member
    // needs its own Field entry here.
    static const engine::TypeInfo& type = []() -> const engine::TypeInfo& {
        auto b = engine::TypeInfo::Build<SceneObjectInfo, engine::Component>("SceneObjectInfo");
        b.Field("size", &SceneObjectInfo::size)
            .Field("baseScale", &SceneObjectInfo::baseScale)
            .Field("lodScale", &SceneObjectInfo::lodScale)
            .Field("assetPath", &SceneObjectInfo::assetPath)
            .Field("buildingType", &SceneObjectInfo::buildingType)
            .Field("lodType", &SceneObjectInfo::lodType)
            .Field("id", &SceneObjectInfo::id);
        return std::move(b).Done();
    }();
    return type;
}
