#include "sdk/SdkBindings.h"

#include "core/GameHelper.h"
#include "script/Binding.h"
#include "sdk/GameHelperPlatform.h"
#include "sdk/SDKInterface.h"

#include <string>

void BindSdk(lua_State* L) {
    using S = SDKInterface;
    using Str = const std::string&;
    script::Class<SDKInterface>(L, "SDKInterface")
        .StaticMethod("GetInstance", &S::GetInstance)
        .StaticMethod("Running", &S::Running)
        .StaticMethod("CopyString", &S::CopyString)
        .StaticField("packageName", &S::packageName)
        .StaticMethod("CustomEvent", [](Str key) { S::CustomEvent(key); })
        .StaticMethod("CustomEvent", [](Str key, Str lableKey, Str lableVaule) { S::CustomEvent(key, lableKey, lableVaule); })
        .Method("Init", [](S& s) { s.Init(); })
        .Method("SDKCall", [](S& s, Str f, Str json) { s.SDKCall(f, json); })
        .Method("SDKCall_Bool", [](S& s, Str f, Str json) { return s.SDKCall_Bool(f, json); })
        .Method("SDKCall_Float", [](S& s, Str f, Str json) { return s.SDKCall_Float(f, json); })
        .Method("SDKCall_Int", [](S& s, Str f, Str json) { return s.SDKCall_Int(f, json); })
        .Method("SDKCall_String", [](S& s, Str f, Str json) { return s.SDKCall_String(f, json); })
        .Method("Login", [](S& s, Str json) { s.Login(json); })
        .Method("Logout", [](S& s, Str json) { s.Logout(json); })
        .Method("SwitchAccount", [](S& s, Str json) { s.SwitchAccount(json); })
        .Method("SendGameEvent", [](S& s, Str json) { s.SendGameEvent(json); })
        .Method("IsInitSuccess", [](S& s) { return s.IsInitSuccess(); })
        .Method("GetSDKInfo", [](S& s, Str json) { return s.GetSDKInfo(json); })
        .Method("GetIMEI", [](S& s, Str json) { return s.GetIMEI(json); })
        .Method("GetObbPath", [](S& s) { return s.GetObbPath(); })
        .Method("GetApplicationMation", [](S& s, Str f, Str json) { return s.GetApplicationMation(f, json); })
        .Method("GetPermission", [](S& s, Str permission) { return s.GetPermission(permission); })
        .Method("GetDiskFreeSpace", [](S& s, Str path) { return s.GetDiskFreeSpace(path); })
        // Listed among the instance operations too: sdk:Running() as well as SDKInterface.Running().
        .Method("Running", [](S&) { return S::Running(); });

    // GameHelper's operations of the platform bridge, on the one table.
    script::Class<GameHelper>(L, "GameHelper").StaticMethod("StopGame", &GameHelperPlatform::StopGame);
}
