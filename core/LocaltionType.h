#pragma once
// Attachment point of an actor. Values above 100 name a child object of the actor by the
// value's name; values up to 100 mean the actor itself.
#include <string>

#include "engine/log/EnumTable.h"

#define CORE_LOCALTION_TYPE_VALUES(x)                                                                 \
    x(Hips, = 0) x(Original, = 100) x(Point_ChestBuff, = 101) x(Point_Head, = 102)                     \
        x(Point_LeftHand, = 103) x(Point_RightHand, = 104) x(Point_WeaponLaunch_L, = 105)              \
            x(Point_WeaponLaunch_R, = 106) x(NumOfHumanBones, = 107)
ENGINE_ENUM_DECLARE(LocaltionType, CORE_LOCALTION_TYPE_VALUES);
namespace engine {
ENGINE_ENUM_TABLE(::LocaltionType, CORE_LOCALTION_TYPE_VALUES);
}  // namespace engine

// The value's name ("Point_ChestBuff"), or its decimal digits when it names no value.
inline std::string LocaltionTypeName(int value) {
    std::string_view name = engine::EnumName(static_cast<LocaltionType>(value));
    return name.empty() ? std::to_string(value) : std::string(name);
}
