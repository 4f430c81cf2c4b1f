/*
 * Publishes GameHelper's static utility functions and the LocaltionType enumeration to Lua, in one
 * call to BindGameHelperUtility. Functions with a single signature are registered by address,
 * while lambdas stand in where an overload must be picked or a result adapted. Registration is all
 * that happens here: the helpers themselves run later, when a script calls them through the table.
 */
#include "core/GameHelperUtilityBindings.h"

#include "core/GameHelper.h"
#include "core/LocaltionType.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "script/Binding.h"

// The operations core/ defines; the folders above add theirs to the same table (see
// core/GameHelper.h).
void BindGameHelperUtility(lua_State* L) {
    using G = GameHelper;
    using Str = const std::string&;
    using engine::Transform;
    using engine::Vector3;
    script::Enum<LocaltionType>(L, "LocaltionType");

    // GetBone is registered twice because the C++ function is overloaded: its bare address would
    // not say which form is meant, so one lambda fixes the int form and the other the string form.
    // A further overload needs a lambda of its own in the same way.
    script::Class<GameHelper>(L, "GameHelper")
        .StaticMethod("LoadGOFromResource", &G::LoadGOFromResource)
        .StaticMethod("DestoryAllChild", &G::DestoryAllChild)
        .StaticMethod("GetBone", [](Transform* root, int type) { return G::GetBone(root, type); })
        .StaticMethod("GetBone", [](Transform* root, Str boneName) { return G::GetBone(root, boneName); })
        .StaticMethod("AngelToVector", &G::AngelToVector)
        .StaticMethod("VectorToAngle", &G::VectorToAngle)
        .StaticMethod("SignedAngle", &G::SignedAngle)
        .StaticMethod("MagnitudeXZ", &G::MagnitudeXZ)
        .StaticMethod("SqrMagnitudeXZ", &G::SqrMagnitudeXZ)
        .StaticMethod("MultiplyPoint3x4", &G::MultiplyPoint3x4)
        .StaticMethod("IsFileExists", &G::IsFileExists)
        .StaticMethod("GetFiles", &G::GetFiles)
        .StaticMethod("GetMD5", [](Str input) { return G::GetMD5(input); })
        .StaticMethod("JsonParse", &G::JsonParse)
        .StaticMethod("GetStringList", &G::GetStringList)
        .StaticMethod("GetStrList", &G::GetStrList)
        .StaticMethod("GetNetworkReachability", &G::GetNetworkReachability)
        .StaticMethod("GetDeviceUniqueID", &G::GetDeviceUniqueID)
        .StaticMethod("GetIP", &G::GetIP)
        .StaticMethod("IsSystem64", &G::IsSystem64)
        .StaticMethod("GetPlatform", &G::GetPlatform)
        .StaticMethod("UseReleaseResource", &G::UseReleaseResource)
        .StaticMethod("BeginSample", &G::BeginSample)
        .StaticMethod("EndSample", &G::EndSample)
        .StaticMethod("ClearConsole", &G::ClearConsole)
        .StaticMethod("AddButtonCallback", &G::AddButtonCallback)
        .StaticMethod("ResetListener", &G::ResetListener)
        // The counting tween, or nil when there is no text to count in.
        .StaticMethod("DONumber",
                      [](engine::Text* text, int startValue, int endValue, float duration) -> std::optional<engine::Tween> {
                          engine::Tween t = G::DONumber(text, startValue, endValue, duration);
                          // The decision rests on the returned tween, not on the text argument: a
                          // tween without a core becomes an empty optional, so a script has to
                          // test the result before it chains calls on it.
                          if (!t.core()) return std::nullopt;
                          return t;
                      })
        .StaticMethod("ReplaceSpace", &G::ReplaceSpace)
        .StaticMethod("GetScrollWheelAxis", &G::GetScrollWheelAxis);
}
