// The script utility operations of GameHelper: scene objects, geometry, files, data, device.
// Those that need later folders live there: the enciphered file and user-data operations in
// update/AESUtil.cpp, StopGame in sdk/GameHelperPlatform.cpp.
#include "core/GameHelper.h"

#include "core/GameMain.h"
#include "core/LocaltionType.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/log/Debug.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/platform/Application.h"
#include "engine/platform/Hash.h"
#include "engine/platform/SystemInfo.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;
using engine::Debug;
using engine::Transform;
using engine::Vector3;

// Scene objects and events

engine::Ref<engine::GameObject> GameHelper::LoadGOFromResource(const std::string& resName) {
    engine::Ref<engine::GameObject> original = engine::Resources::Load(resName);
    if (!original) return nullptr;
    return engine::Object::Instantiate(original);
}

void GameHelper::DestoryAllChild(Transform* trans) {
    if (!trans) return;
    // Destroying at once shifts the remaining children: with three, removing index 0 moves the
    // second to index 0, and a loop by index would skip it.
    std::vector<engine::Ref<engine::GameObject>> children;
    children.reserve(static_cast<std::size_t>(trans->childCount()));
    for (int i = 0; i < trans->childCount(); ++i) children.emplace_back(trans->GetChild(i)->gameObject());
    // A reference can have become empty if destroying an earlier child also destroyed this one,
    // hence the test before each call.
    for (const auto& child : children)
        if (child) engine::Object::DestroyImmediate(child.get());
}

Transform* GameHelper::GetBone(Transform* root, int localtionType) {
    if (localtionType <= 100) return root;
    // A value above 100 whose bone is not found still ends at root, through the overload below.
    return GetBone(root, LocaltionTypeName(localtionType));
}

Transform* GameHelper::GetBone(Transform* root, const std::string& boneName) {
    if (!root) return nullptr;
    Transform* bone = root->Find(boneName);
    return bone ? bone : root;
}

// Geometry

Vector3 GameHelper::AngelToVector(float angel) {
    // The factor is pi / 180. The angle is measured from +z towards +x, so 0 gives (0, 0, 1) and
    // 90 gives about (1, 0, 0).
    const float theta = angel * 0.017453292f;
    return Vector3{std::sin(theta), 0.0f, std::cos(theta)};
}

float GameHelper::VectorToAngle(const Vector3& vector) { return Vector3::Angle(vector, Vector3::forward()); }

float GameHelper::SignedAngle(const Vector3& a, const Vector3& b) {
    // Works on x and y, not on the ground plane. The direction runs from b to a and is measured
    // against (-1, 0): a = (0, 0) and b = (1, 0) give d = (-1, 0) and an angle of 0.
    const engine::Vector2 d{a.x - b.x, a.y - b.y};
    return engine::Vector2::SignedAngle(d, engine::Vector2{-1.0f, 0.0f});
}

float GameHelper::MagnitudeXZ(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Saves the square root when only comparing, but the limit must then be squared too: (3, 9, 4)
// gives 25 here and 5 from MagnitudeXZ.
float GameHelper::SqrMagnitudeXZ(const Vector3& v) { return v.x * v.x + v.z * v.z; }

Vector3 GameHelper::MultiplyPoint3x4(Transform* tf, const Vector3& vt) {
    // Without a transform the point comes back unchanged, still in world space.
    if (!tf) return vt;
    return tf->worldToLocalMatrix().MultiplyPoint3x4(vt);
}

// Files, data and device

namespace {

// '*' any run of characters, '?' exactly one; everything else literally.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
    // starP is the last '*' seen and starN the place in the name up to which it has been
    // stretched. On a mismatch the star takes one more character and matching resumes behind it.
    // For "*.lua" and "a.b.lua", the first '.' fails at 'b', the star grows to "a.b", and ".lua"
    // then matches to the end.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Only stars may be left over, as they match an empty run. An empty pattern therefore matches
    // no file name.
    return p == pattern.size();
}

using ojson = nlohmann::ordered_json;

// JSON types as the game's JSON reader tells them apart: every integer is one type.
int JsonKind(const ojson& v) {
    // The parser stores 5 as unsigned and -5 as signed, and both count as integer here. 1.0
    // remains a float and so differs in kind from 1.
    switch (v.type()) {
    case ojson::value_t::number_integer:
    case ojson::value_t::number_unsigned: return static_cast<int>(ojson::value_t::number_integer);
    default: return static_cast<int>(v.type());
    }
}

// The replace handler substitutes invalid UTF-8 where dump would otherwise throw.
std::string Text(const ojson& v) { return v.dump(-1, ' ', false, ojson::error_handler_t::replace); }

// Old {"a":1,"b":{"x":1,"y":2}} and new {"b":{"x":1,"y":3},"c":4} give
// {"a":"null","b":{"y":3},"c":4}. Changed and removed members come first in the old order, then
// added ones in the new order.
ojson Difference(const ojson& o, const ojson& n) {
    ojson d = ojson::object();
    for (const auto& [key, oldValue] : o.items()) {
        auto it = n.find(key);
        if (it == n.end()) {
            // A removed member is marked with the string "null", while a member whose new value is
            // JSON null carries a real null.
            d[key] = "null";
            continue;
        }
        const ojson& newValue = *it;
        if (JsonKind(oldValue) != JsonKind(newValue)) {
            d[key] = newValue;
        } else if (oldValue.is_object()) {
            ojson sub = Difference(oldValue, newValue);
            // An empty sub-difference means the objects agree, so the member is left out
            // altogether.
            if (!sub.empty()) d[key] = std::move(sub);
        } else if (Text(oldValue) != Text(newValue)) {
            // Arrays are compared whole, by their text: one changed element brings in the entire
            // new array, and a different member order in an object inside it counts as a change.
            d[key] = newValue;
        }
    }
    for (const auto& [key, newValue] : n.items())
        if (!o.contains(key)) d[key] = newValue;
    return d;
}

ojson ParseObject(const std::string& text, const char* which) {
    // The false argument turns parser exceptions off, so bad text arrives as a discarded value and
    // callers see std::invalid_argument for both kinds of failure.
    ojson value = ojson::parse(text, nullptr, false);
    if (value.is_discarded()) throw std::invalid_argument(std::string("JsonParse: the ") + which + " text is not JSON");
    if (!value.is_object())
        throw std::invalid_argument(std::string("JsonParse: the ") + which + " text is not a JSON object");
    return value;
}

} // namespace

bool GameHelper::IsFileExists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // The error_code overload makes an inaccessible path answer false instead of throwing. Links
    // are followed, so a link to a regular file counts.
    return fs::is_regular_file(path, ec);
}

script::LuaTable GameHelper::GetFiles(const std::string& path, const std::string& searchPattern) {
    if (path.empty()) return {};
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return {};
    std::vector<std::string> names;
    // Advanced with increment(ec) because ++ would throw on a read error; here an error ends the
    // listing and the names gathered so far are kept.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (MatchesPattern(searchPattern, name)) names.push_back(std::move(name));
    }
    if (names.empty()) return {};
    // Asked for only once there are matches, so an empty result logs no warning about a missing
    // state. The name is empty because no script function is being called.
    script::LuaState* state = MainStateFor("");
    if (!state) return {};
    // Directory order is unspecified, so sorting makes the keys repeatable. The comparison is by
    // bytes, which puts "B.lua" before "a.lua".
    std::sort(names.begin(), names.end());
    // Avoids a doubled separator: "res" and "res/" both give "res/a.lua".
    const bool separated = path.back() == '/' || path.back() == '\\';
    script::LuaTable table = script::LuaTable::New(state->L());
    int key = 0;
    for (const std::string& name : names) table.Set(key++, separated ? path + name : path + "/" + name);
    return table;
}

std::string GameHelper::GetMD5(const std::string& input) { return engine::Md5Hex(input); }

std::string GameHelper::GetMD5(std::istream& stream) { return engine::Md5HexOfStream(stream); }

std::string GameHelper::JsonParse(const std::string& oldtext, const std::string& context) {
    // Equal texts return before parsing, so they are never checked for being JSON. Texts that
    // differ only in spacing go on to the comparison and give "{}", not "".
    if (oldtext == context) {
        Debug::Log("Same");
        return std::string();
    }
    const ojson o = ParseObject(oldtext, "old");
    const ojson n = ParseObject(context, "new");
    // One line, members in the texts' order: scripts compare and forward the text as it is.
    const std::string text = Difference(o, n).dump(-1, ' ', false, ojson::error_handler_t::replace);
    Debug::Log("Json Dif:" + text);
    return text;
}

int GameHelper::GetNetworkReachability() {
    if (engine::Application::isEditor()) return 2;
    return static_cast<int>(engine::Application::internetReachability());
}

std::string GameHelper::GetDeviceUniqueID() { return engine::SystemInfo::deviceUniqueIdentifier(); }

std::optional<std::string> GameHelper::GetIP() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> found;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test has to come before the
        // family is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found = text;
    }
    // The list is released on both outcomes; found holds its own copy of the text and stays valid.
    freeifaddrs(list);
    return found;
}

bool GameHelper::UseReleaseResource() {
    const GameMain* main = GameMain::Get();
    return main && main->useReleaseResource;
}

void GameHelper::AddButtonCallback(Transform* root, const std::string& childName, const engine::Callback<>& callback) {
    // A null root is reported with the same message as a missing child.
    Transform* child = root ? root->Find(childName) : nullptr;
    if (!child) {
        Debug::LogError("Can not find a child transform named:" + childName);
        return;
    }
    engine::Button* button = child->GetComponent<engine::Button>();
    if (!button) {
        Debug::LogError("The child transform has no button:" + childName);
        return;
    }
    // Listeners accumulate, so adding the same callback twice makes one click run it twice;
    // ResetListener replaces them instead.
    button->onClick().AddListener(callback);
}

void GameHelper::ResetListener(engine::Button* button, const engine::Callback<>& callback) {
    if (!button) return;
    // Must come before the add, or the new callback would be removed with the old ones.
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener(callback);
}

// Interface text

engine::Tween GameHelper::DONumber(engine::Text* text, int startValue, int endValue, float duration) {
    if (!text) return engine::Tween();
    text->SetText(std::to_string(startValue));
    engine::Ref<engine::Text> target(text);
    // Shared by the tween's getter and setter, which both outlive this call.
    auto t = std::make_shared<float>(0.0f);
    return engine::TweenManager::Get()
        .To([t] { return *t; },
            [t, target, startValue, endValue](float v) {
                *t = v;
                // endValue is the amount added, not the final figure: 10 and 50 show 35 at v = 0.5
                // and finish at 60. The cast cuts off the fraction so the label shows whole
                // numbers.
                if (engine::Text* label = target.get())
                    label->SetText(std::to_string(startValue + static_cast<int>(static_cast<float>(endValue) * v)));
            },
            1.0f, duration)
        .SetTarget(text)
        // A text destroyed while counting ends the tween instead of being written to.
        .SetLink([target] { return static_cast<bool>(target); });
}

std::string GameHelper::ReplaceSpace(const std::string& str) {
    std::string out;
    // Each space grows from one byte to two, so the extra quarter suffices without regrowth while
    // at most one byte in four is a space.
    out.reserve(str.size() + str.size() / 4);
    // Going byte by byte is sound for UTF-8, where the space byte does not occur inside a
    // multi-byte character.
    for (char c : str) {
        if (c == ' ')
            out += "\xC2\xA0";
        else
            out.push_back(c);
    }
    return out;
}

float GameHelper::GetScrollWheelAxis() { return engine::Input::GetAxis("Mouse ScrollWheel"); }
