#pragma once
// The scripts' utility facade, and the framework's way of calling a script function by its
// dotted global name ("Network.OnConnected", or a plain global "CreateCGOjbect").
//
// Scripts see one GameHelper table; each operation is declared and defined in the folder that
// provides it, and that folder's binder adds it to the table:
//   core/GameHelper.h                script calls, GC, scene objects, geometry, files, device, text
//   core/GameHelperAnimation.h       GetAnimationLength, PlayAnimation
//   core/GameHelperRender.h          rendering order and colour, camera conversions
//   core/GameHelperWorld.h           GetHitPos, RacastNavMesh, Raycast, SamplePosition, CalculatePath
//   resources/GameHelperResources.h  AddDestoryCall
//   update/GameHelperFiles.h         the enciphered files and user-data strings, their key settings
//   sdk/GameHelperPlatform.h         StopGame
#include "core/LuaClient.h"
#include "script/LuaFunction.h"
#include "script/LuaState.h"

#include <istream>
#include <string>
#include <string_view>

// Interface types the utility operations take.
namespace engine {
class Button;
class Text;
class Tween;
}

class GameHelper {
public:
    // Calls the named script function and ignores its results. Without a main script state this
    // logs "Can not find luaState to call function<name>" and does nothing; a missing function is
    // skipped after the binding layer's own log line; a script error raises script::LuaError.
    template <class T1>
    static void CallLuaFunction(std::string_view funcName, const T1& a1) { CallImpl(funcName, a1); }
    template <class T1, class T2>
    static void CallLuaFunction(std::string_view funcName, const T1& a1, const T2& a2) {
        CallImpl(funcName, a1, a2);
    }
    template <class T1, class T2, class T3>
    static void CallLuaFunction(std::string_view funcName, const T1& a1, const T2& a2, const T3& a3) {
        CallImpl(funcName, a1, a2, a3);
    }
    template <class T1, class T2, class T3, class T4>
    static void CallLuaFunction(std::string_view funcName, const T1& a1, const T2& a2, const T3& a3,
                                const T4& a4) {
        CallImpl(funcName, a1, a2, a3, a4);
    }

    // Calls the named script function and returns its first result converted to R; R{} (null for
    // objects) when there is no state or no such function.
    template <class R, class T1>
    static R InvokeLuaFunction(std::string_view funcName, const T1& a1) {
        return InvokeImpl<R>(funcName, a1);
    }
    template <class R, class T1, class T2>
    static R InvokeLuaFunction(std::string_view funcName, const T1& a1, const T2& a2) {
        return InvokeImpl<R>(funcName, a1, a2);
    }

    // Full collection of the script heap, then of the framework's own heap, then drops the
    // delegate bindings whose script functions are gone.
    static void GameGC();

    // The main state, or null after logging "Can not find luaState to call function<name>".
    static script::LuaState* MainStateFor(std::string_view funcName);

    // Scene objects and events.
    // A new instance of a template shipped with the application (not a bundle), or null.
    static engine::Ref<engine::GameObject> LoadGOFromResource(const std::string& resName);
    // Adds `callback` to the click listeners of the button at path `childName` under `root`.
    static void AddButtonCallback(engine::Transform* root, const std::string& childName,
                                  const engine::Callback<>& callback);
    // Replaces every click listener of the button by `callback`; a null button does nothing.
    static void ResetListener(engine::Button* button, const engine::Callback<>& callback);
    // Collects the direct children first, then destroys each at once.
    static void DestoryAllChild(engine::Transform* trans);
    // LocaltionType values up to 100 give `root`; above, GetBone with the value's name.
    static engine::Transform* GetBone(engine::Transform* root, int localtionType);
    // The child at path `boneName`, or `root` itself when there is none; null for a null root.
    static engine::Transform* GetBone(engine::Transform* root, const std::string& boneName);

    // Geometry.
    static engine::Vector3 AngelToVector(float angel);
    static float VectorToAngle(const engine::Vector3& vector);
    static float SignedAngle(const engine::Vector3& a, const engine::Vector3& b);
    static float MagnitudeXZ(const engine::Vector3& v);
    static float SqrMagnitudeXZ(const engine::Vector3& v);
    // `vt` from world space into the local space of `tf`.
    static engine::Vector3 MultiplyPoint3x4(engine::Transform* tf, const engine::Vector3& vt);

    // Files, data and device.
    static bool IsFileExists(const std::string& path);
    // Matching files (full paths, by name) as a new table keyed 0 .. n-1; an invalid table
    // (nil) for an empty or missing folder, no match, or no main script state.
    static script::LuaTable GetFiles(const std::string& path, const std::string& searchPattern);
    // 32 lower-case hexadecimal digits.
    static std::string GetMD5(const std::string& input);
    // Of the stream's content from its current position to its end; "" when reading fails
    // before the end (a digest of part of the content would pass for the whole).
    static std::string GetMD5(std::istream& stream);
    // The members of the new JSON object that differ from the old, as compact JSON (one line,
    // members in the order of the texts; "" when the texts are equal). Throws std::invalid_argument when a text is not a JSON object.
    static std::string JsonParse(const std::string& oldtext, const std::string& context);
    static std::vector<std::string> GetStringList() { return {}; }
    static std::vector<std::string> GetStrList() { return {}; }
    static int GetNetworkReachability();
    static std::string GetDeviceUniqueID();
    static std::optional<std::string> GetIP();
    static bool IsSystem64() { return sizeof(void*) == 8; }
    static int GetPlatform() { return 1; }
    static bool UseReleaseResource();
    static void BeginSample(const std::string&) {}
    static void EndSample() {}
    static void ClearConsole() {}

    // Interface text.
    // Shows startValue at once, then startValue + trunc(endValue * t) as t runs 0 -> 1 over
    // `duration` seconds; returns the tween.
    static engine::Tween DONumber(engine::Text* text, int startValue, int endValue, float duration);
    // Every U+0020 becomes U+00A0, so the text component does not wrap there.
    static std::string ReplaceSpace(const std::string& str);
    static float GetScrollWheelAxis();

private:
    template <class... A>
    static void CallImpl(std::string_view funcName, const A&... args) {
        script::LuaState* state = MainStateFor(funcName);
        if (!state) return;
        script::LuaFunction fn = state->GetFunction(funcName);
        if (!fn) return;
        fn.Call(args...);
    }
    template <class R, class... A>
    static R InvokeImpl(std::string_view funcName, const A&... args) {
        script::LuaState* state = MainStateFor(funcName);
        if (!state) return R{};
        script::LuaFunction fn = state->GetFunction(funcName);
        if (!fn) return R{};
        return fn.template Invoke<R>(args...);
    }
};
