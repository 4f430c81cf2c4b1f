// Each engine enumeration has one description; its names, its parsing and the table
// scripts see all come from it.
#include <gtest/gtest.h>

#include <string>

#include "engine/log/EnumTable.h"
#include "engine/core/Transform.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/Application.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/script/ScriptTest.h"

using script::testing::Eval;

namespace {

// Adds one templated check to the engine script fixture, so that every enumeration goes through
// the same comparison of its C++ description with its Lua table.
class EnumTables : public script::testing::EngineScriptTest {
protected:
    // The script table at `path` holds exactly the described values (no more, no fewer);
    // every name parses back to its value and every value names itself.
    template <class E>
    void ExpectScriptTableMatches(const std::string& path) {
        int described = 0;
        for (const engine::EnumValue<E>& v : engine::EnumTable<E>::kValues) {
            ++described;
            const std::string name(v.name);
            // Path and name are joined into a Lua expression: "Ease" and "OutQuad" are evaluated
            // as Ease.OutQuad. Nested tables work too, because the path may itself contain a dot.
            EXPECT_EQ(Eval<long long>(lua, path + "." + name), static_cast<long long>(v.value)) << path << "." << name;
            EXPECT_EQ(engine::ParseEnum<E>(name), v.value) << name;
            // Two names sharing one value would fail here, since a value can be turned back into
            // only one of them.
            EXPECT_EQ(engine::EnumName(v.value), v.name);
        }
        // The loop above cannot notice extra keys in the script table. Counting its entries with
        // pairs and comparing with the number described does.
        EXPECT_EQ(Eval<int>(lua, "(function() local n = 0 for _ in pairs(" + path + ") do n = n + 1 end return n end)()"),
                  described)
            << path;
    }
};

TEST_F(EnumTables, ScriptTablesNamesAndParsingComeFromOneDescription) {
    ExpectScriptTableMatches<engine::Space>("Space");
    ExpectScriptTableMatches<engine::RuntimePlatform>("RuntimePlatform");
    ExpectScriptTableMatches<engine::NetworkReachability>("NetworkReachability");
    ExpectScriptTableMatches<engine::Ease>("Ease");
    ExpectScriptTableMatches<engine::LoopType>("LoopType");
    ExpectScriptTableMatches<engine::UpdateType>("UpdateType");
    ExpectScriptTableMatches<engine::RenderMode>("RenderMode");
    ExpectScriptTableMatches<engine::TextAnchor>("TextAnchor");
    ExpectScriptTableMatches<engine::FontStyle>("FontStyle");
    ExpectScriptTableMatches<engine::HorizontalWrapMode>("HorizontalWrapMode");
    ExpectScriptTableMatches<engine::VerticalWrapMode>("VerticalWrapMode");
    // This enumeration is nested in a class, so its script table is a field of the Image table.
    ExpectScriptTableMatches<engine::Image::Type>("Image.Type");
    ExpectScriptTableMatches<engine::Image::FillMethod>("Image.FillMethod");
    ExpectScriptTableMatches<engine::RectTransform::Axis>("RectTransform.Axis");
    ExpectScriptTableMatches<engine::RectTransform::Edge>("RectTransform.Edge");

    // The values scripts and stored data rely on.
    struct Case {
        // The helper compares the tables with the description itself, so renumbering an enumerator
        // would pass there. Only the literal numbers listed here catch such a change.
        const char* expr;
        long long value;
    } cases[] = {
        {"Ease.OutQuad", 6},          {"Ease.InOutBounce", 31},        {"LoopType.Yoyo", 1},
        {"UpdateType.Manual", 3},     {"Space.Self", 1},               {"RuntimePlatform.Android", 11},
        {"RuntimePlatform.LinuxEditor", 16}, {"RenderMode.WorldSpace", 2}, {"RectTransform.Axis.Vertical", 1},
        {"RectTransform.Edge.Bottom", 3},    {"Image.Type.Filled", 3},  {"Image.FillMethod.Radial360", 4},
        {"TextAnchor.LowerRight", 8},        {"FontStyle.BoldAndItalic", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval<long long>(lua, c.expr), c.value) << c.expr;
}

TEST_F(EnumTables, EngineNamesAndParsingKeepTheirRules) {
    using engine::KeyCode;
    struct KeyCase {
        const char* name;
        // An empty optional means the name must be refused, not mapped to some fallback key.
        std::optional<KeyCode> key;
    } keys[] = {
        {"X", KeyCode::X},          {"x", KeyCode::X},           {"alpha3", KeyCode::Alpha3}, {"3", KeyCode::Alpha3},
        {"F15", KeyCode::F15},      {"F16", std::nullopt},       {"F01", std::nullopt},       {"None", std::nullopt},
        {"mouse 2", KeyCode::Mouse2}, {"[5]", KeyCode::Keypad5}, {"left shift", KeyCode::LeftShift},
        {"Escape", KeyCode::Escape}, {"", std::nullopt},         {"Nope", std::nullopt},
    };
    // The cases show that letter case is ignored ("alpha3"), a bare digit means the Alpha key, and
    // brackets mean the keypad. "F01" is refused for its leading zero, and "F16" although "F15" is
    // accepted.
    for (const KeyCase& c : keys) EXPECT_EQ(engine::ParseKeyCode(c.name), c.key) << c.name;
    EXPECT_EQ(engine::KeyCodeName(KeyCode::Alpha9), "Alpha9");
    EXPECT_EQ(engine::KeyCodeName(KeyCode::Mouse6), "Mouse6");
    // A number without a key is named "None", which ParseKeyCode refuses, so this name does not
    // convert back.
    EXPECT_EQ(engine::KeyCodeName(static_cast<KeyCode>(314)), "None");

    EXPECT_EQ(engine::EaseName(engine::Ease::InOutBounce), "InOutBounce");
    // 32 is one past InOutBounce, which is 31. Naming it gives a placeholder, while converting the
    // index gives an empty optional.
    EXPECT_EQ(engine::EaseName(static_cast<engine::Ease>(32)), "Unknown");
    EXPECT_EQ(engine::EaseFromIndex(32), std::nullopt);
    EXPECT_EQ(engine::EaseFromIndex(6), engine::Ease::OutQuad);
    // Platform numbers have gaps: 3 lies below Android's 11 and is still undescribed, so a plain
    // range check would not be enough.
    EXPECT_EQ(engine::RuntimePlatformName(static_cast<engine::RuntimePlatform>(3)), "Unknown");
    // "ios" is accepted as another name for IPhonePlayer, in addition to the described name.
    EXPECT_EQ(engine::ParseRuntimePlatform("ios"), engine::RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(engine::ParseRuntimePlatform("android"), engine::RuntimePlatform::Android);
    EXPECT_EQ(engine::EnumFromInt<engine::LoopType>(3), std::nullopt);
}

}  // namespace
