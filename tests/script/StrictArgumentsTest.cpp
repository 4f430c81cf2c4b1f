// What a declared parameter type accepts from a script, and the one error text for what it
// refuses; overloads are chosen only through conversions that would be accepted.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "script/Binding.h"
#include "script/LuaRef.h"
#include "tests/script/ScriptTest.h"

using script::testing::ErrorOf;
using script::testing::Eval;

namespace {

// A small class for the tests, with one field and one method, so errors for properties and for
// methods can be told from those of static functions.
struct Probe {
    int level = 0;
    // The unsigned parameter means a negative index has to be refused at the call: converted
    // silently, -3 would arrive as 4294967293.
    std::string Index(std::uint32_t i) const { return "index " + std::to_string(i); }
};

// Cuts each component to an integer, so a vector of 1, 2, 3 reads "1,2,3" without the decimals
// that to_string gives a float.
std::string Text(engine::Vector3 v) {
    return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y)) + "," +
           std::to_string(static_cast<int>(v.z));
}

// Each static method echoes its argument as text, so a case can compare what actually arrived.
// Color returns only the alpha, which shows that Color.New(1, 0, 0) supplies an alpha of 1 while a
// plain table without `a` is refused. The order of the Pick overloads matters: 2 suits both int
// and double and goes to int, registered first, while 4294967297 does not fit an int and falls
// through to double.
void BindProbe(lua_State* L) {
    script::Class<Probe>(L, "Probe")
        .Constructor<>()
        .StaticMethod("Int32", [](std::int32_t v) { return std::to_string(v); })
        .StaticMethod("UInt8", [](std::uint8_t v) { return std::to_string(v); })
        .StaticMethod("UInt32", [](std::uint32_t v) { return std::to_string(v); })
        .StaticMethod("Int64", [](std::int64_t v) { return std::to_string(v); })
        .StaticMethod("Double", [](double v) { return std::to_string(v); })
        .StaticMethod("Bool", [](bool v) { return std::string(v ? "true" : "false"); })
        .StaticMethod("Vec3", [](engine::Vector3 v) { return Text(v); })
        .StaticMethod("Color", [](engine::Color c) { return std::to_string(static_cast<int>(c.a)); })
        .StaticMethod("String", [](std::string s) { return s; })
        // Any value: here, and only here, Lua truthiness decides.
        .StaticMethod("Any", [](script::LuaRef r) { return std::string(r.As<bool>() ? "truthy" : "falsy"); })
        .StaticMethod("Pick", [](int) { return std::string("int"); })
        .StaticMethod("Pick", [](double) { return std::string("double"); })
        .StaticMethod("Pick", [](bool) { return std::string("bool"); })
        .StaticMethod("Pick", [](engine::Vector3 v) { return "vector " + Text(v); })
        .Method("Index", &Probe::Index)
        .Field("level", &Probe::level);
}

class StrictArguments : public script::testing::EngineScriptTest {
protected:
    // Binds the probe after the engine classes and before the script that calls Probe.New, which
    // needs the class to exist.
    void SetUp() override {
        EngineScriptTest::SetUp();
        BindProbe(lua.L());
        // These globals are shared by all the cases. `t` gets one child named 'c', so
        // t:GetChild(0) has something to return.
        lua.DoString("p = Probe.New() go = GameObject.New('g') t = go.transform GameObject.New('c').transform:SetParent(t)");
    }
};

// One table drives the whole test. Accepted calls are compared by the text of their result and
// refused ones by part of their error.
TEST_F(StrictArguments, EachDeclaredTypeAcceptsItsValuesAndNamesWhatItRefuses) {
    // Exactly one of `accepted` and `error` is set in a case, and a null `accepted` selects the
    // refusal branch.
    struct Case {
        const char* call;
        const char* accepted;  // the value that arrived, or nullptr when refused
        const char* error;     // the error text when refused
    };
    // The numbers sit at the edges of each type. 4294967297 is 2^32 + 1, which would wrap to 1 if
    // cut to 32 bits, so it must be refused rather than passed on. For Int64, -2^63 is the
    // smallest value and fits, while 2^63 is one past the largest. Argument numbers leave out
    // self, but the overload message lists it, which is why LookAt reports (userdata, table).
    const std::vector<Case> cases = {
        {"Probe.Int32(-2147483648)", "-2147483648", nullptr},
        {"Probe.Int32(2147483647)", "2147483647", nullptr},
        {"Probe.Int32(4294967297)", nullptr,
         "bad argument #1 to 'Probe.Int32' (integer from -2147483648 to 2147483647 expected, got 4294967297)"},
        {"Probe.Int32(1.5)", nullptr,
         "bad argument #1 to 'Probe.Int32' (integer from -2147483648 to 2147483647 expected, got 1.5)"},
        {"Probe.Int32(math.huge)", nullptr, "got inf)"},
        {"Probe.Int32('5')", nullptr, "bad argument #1 to 'Probe.Int32' (number expected, got string)"},
        {"Probe.UInt8(255)", "255", nullptr},
        {"Probe.UInt8(256)", nullptr, "(integer from 0 to 255 expected, got 256)"},
        {"Probe.UInt8(-1)", nullptr, "(integer from 0 to 255 expected, got -1)"},
        {"Probe.UInt32(4294967295)", "4294967295", nullptr},
        {"Probe.UInt32(4294967296)", nullptr, "(integer from 0 to 4294967295 expected, got 4294967296)"},
        {"Probe.Int64(2^53)", "9007199254740992", nullptr},
        {"Probe.Int64(-2^63)", "-9223372036854775808", nullptr},
        {"Probe.Int64(2^63)", nullptr, "expected, got 9.2233720368547758e+18)"},
        {"Probe.Double(1.5)", "1.500000", nullptr},
        {"Probe.Double(nil)", nullptr, "bad argument #1 to 'Probe.Double' (number expected, got nil)"},
        {"Probe.Bool(false)", "false", nullptr},
        {"Probe.Bool('no')", nullptr, "bad argument #1 to 'Probe.Bool' (boolean expected, got string)"},
        {"Probe.Bool(0)", nullptr, "(boolean expected, got number)"},
        {"Probe.Bool(nil)", nullptr, "(boolean expected, got nil)"},
        {"Probe.Vec3(Vector3.New(1, 2, 3))", "1,2,3", nullptr},
        {"Probe.Vec3({x = 4, y = 5, z = 6})", "4,5,6", nullptr},
        {"Probe.Vec3({hello = 'world'})", nullptr,
         "bad argument #1 to 'Probe.Vec3' (Vector3 expected, got table without a number 'x')"},
        {"Probe.Vec3(Vector2.New(1, 2))", nullptr, "(Vector3 expected, got table without a number 'z')"},
        {"Probe.Vec3({x = 1, y = '2', z = 3})", nullptr, "(Vector3 expected, got table without a number 'y')"},
        {"Probe.Vec3(7)", nullptr, "(Vector3 expected, got number)"},
        {"Probe.Color(Color.New(1, 0, 0))", "1", nullptr},
        {"Probe.Color({r = 1, g = 0, b = 0})", nullptr, "(Color expected, got table without a number 'a')"},
        {"Probe.String('abc')", "abc", nullptr},
        {"Probe.String(12)", "12", nullptr},
        {"Probe.String(true)", nullptr, "bad argument #1 to 'Probe.String' (string expected, got boolean)"},
        {"Probe.Any('no')", "truthy", nullptr},
        {"Probe.Any(0)", "truthy", nullptr},
        {"Probe.Any(false)", "falsy", nullptr},
        {"Probe.Any(nil)", "falsy", nullptr},
        // Overloads: the first whose every conversion would be accepted.
        {"Probe.Pick(2)", "int", nullptr},
        {"Probe.Pick(4294967297)", "double", nullptr},
        {"Probe.Pick(true)", "bool", nullptr},
        {"Probe.Pick({x = 1, y = 2, z = 3})", "vector 1,2,3", nullptr},
        {"Probe.Pick({hello = 'world'})", nullptr, "no overload of 'Pick' takes (table)"},
        {"Probe.Pick('yes')", nullptr, "no overload of 'Pick' takes (string)"},
        // Methods count their arguments after self; a property names itself.
        {"p:Index(3)", "index 3", nullptr},
        {"p:Index(-3)", nullptr, "bad argument #1 to 'Probe.Index' (integer from 0 to 4294967295 expected, got -3)"},
        {"p.level = 2.5", nullptr, "bad value for 'level' of Probe (integer from -2147483648 to 2147483647 expected, got 2.5)"},
        // The engine's own bindings.
        {"t:GetChild(0).name", "c", nullptr},
        {"t:GetChild(4294967297)", nullptr,
         "bad argument #1 to 'Transform.GetChild' (integer from -2147483648 to 2147483647 expected, got 4294967297)"},
        {"go:SetActive('no')", nullptr, "bad argument #1 to 'GameObject.SetActive' (boolean expected, got string)"},
        {"t.position = {hello = 'world'}", nullptr,
         "bad value for 'position' of Transform (Vector3 expected, got table without a number 'x')"},
        {"t:LookAt({hello = 'world'})", nullptr, "no overload of 'LookAt' takes (userdata, table)"},
        {"Time.timeScale = '2'", nullptr, "bad value for 'timeScale' of Time (number expected, got string)"},
        {"TweenManager.To(function() return 0 end, function() end, {hello = 'world'}, 1)", nullptr,
         "bad argument #3 to 'TweenManager.To' (Vector3 expected, got table without a number 'x')"},
    };
    for (const Case& c : cases) {
        if (c.accepted) {
            // The result goes into a global because a local would be gone when the chunk ends.
            // tostring brings numbers and strings to one form for the comparison.
            const std::string code = std::string("__r = tostring(") + c.call + ")";
            // If the call raised, `__r` would still hold the previous case's result, so this check
            // has to stand beside the next one.
            EXPECT_EQ(ErrorOf(lua, code), "") << c.call;
            EXPECT_EQ(Eval<std::string>(lua, "__r"), c.accepted) << c.call;
        } else {
            // Run as a bare statement, not inside tostring, because some refused cases are
            // assignments such as `p.level = 2.5`, which are not expressions.
            const std::string err = ErrorOf(lua, c.call);
            // A substring is enough, so a case may give only the telling part, such as "got inf)".
            // When nothing was raised the text is empty and the search fails.
            EXPECT_NE(err.find(c.error), std::string::npos) << c.call << " -> " << err;
        }
    }
    // Nothing refused reached the objects.
    EXPECT_TRUE(Eval<bool>(lua, "go.activeSelf"));
    // The refused 2.5 was neither stored nor cut to 2; the field keeps its initial 0.
    EXPECT_EQ(Eval<int>(lua, "p.level"), 0);
}

}  // namespace
