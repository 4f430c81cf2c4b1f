#pragma once
// Attachment point of an actor. Values above 100 name a child object of the actor by the
// value's name; values up to 100 mean the actor itself.
#include <string>

enum class LocaltionType : int {
    Hips = 0,
    Original = 100,
    Point_ChestBuff = 101,
    Point_Head = 102,
    Point_LeftHand = 103,
    Point_RightHand = 104,
    Point_WeaponLaunch_L = 105,
    Point_WeaponLaunch_R = 106,
    NumOfHumanBones = 107,
};

// The value's name ("Point_ChestBuff"), or its decimal digits when it names no value.
inline std::string LocaltionTypeName(int value) {
    switch (static_cast<LocaltionType>(value)) {
    case LocaltionType::Hips: return "Hips";
    case LocaltionType::Original: return "Original";
    case LocaltionType::Point_ChestBuff: return "Point_ChestBuff";
    case LocaltionType::Point_Head: return "Point_Head";
    case LocaltionType::Point_LeftHand: return "Point_LeftHand";
    case LocaltionType::Point_RightHand: return "Point_RightHand";
    case LocaltionType::Point_WeaponLaunch_L: return "Point_WeaponLaunch_L";
    case LocaltionType::Point_WeaponLaunch_R: return "Point_WeaponLaunch_R";
    case LocaltionType::NumOfHumanBones: return "NumOfHumanBones";
    }
    return std::to_string(value);
}
