// Transform overloads that share an argument count and differ only in what a number means.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "tests/script/ScriptTest.h"

using script::LuaState;
using script::testing::Eval;

namespace {

class TransformOverloads : public script::testing::EngineScriptTest {};

}  // namespace

// Rotate with two arguments takes a Vector3 plus a second value that is either degrees about that
// axis or a Space, so the table holds both kinds next to the one-, three- and four-argument forms.
// A small whole number is still an angle: (Vector3.up, 2) must give y = 2.
TEST_F(TransformOverloads, RotateTellsAnglesFromSpaces) {
    struct Case {
        const char* call;  // on a fresh object t
        float x, y, z;     // expected world Euler angles (rounded)
    };
    const std::vector<Case> cases = {
        {"t:Rotate(Vector3.up, 90)", 0, 90, 0},
        {"t:Rotate(Vector3.up, 45.5)", 0, 45.5f, 0},
        {"t:Rotate(Vector3.up, -30)", 0, 330, 0},
        {"t:Rotate(Vector3.up, 2)", 0, 2, 0},
        {"t:Rotate(Vector3.New(0, 90, 0), Space.World)", 0, 90, 0},
        {"t:Rotate(Vector3.New(0, 90, 0), Space.Self)", 0, 90, 0},
        {"t:Rotate(Vector3.New(0, 90, 0))", 0, 90, 0},
        {"t:Rotate(Vector3.up, 90, Space.World)", 0, 90, 0},
        {"t:Rotate(0, 90, 0)", 0, 90, 0},
        {"t:Rotate(0, 90, 0, Space.World)", 0, 90, 0},
    };
    for (const Case& c : cases) {
        // A new object per case keeps the turns from adding up, so the expected angles are
        // absolute.
        lua.DoString(std::string("t = GameObject.New('R').transform ") + c.call);
        const std::string e = "t.eulerAngles";
        // Rounds to a tenth of a degree, then folds into 0 to 360: 359.97 becomes 360.0 and then
        // 0, so an angle just under a full turn passes as zero.
        auto round = [&](const char* f) { return Eval<float>(lua, "math.floor(" + e + "." + f + " * 10 + 0.5) / 10 % 360"); };
        EXPECT_FLOAT_EQ(round("x"), c.x) << c.call;
        EXPECT_FLOAT_EQ(round("y"), c.y) << c.call;
        EXPECT_FLOAT_EQ(round("z"), c.z) << c.call;
    }
    // World and Self differ once the object's own axes are turned.
    lua.DoString(R"(
        w = GameObject.New('W').transform  w.eulerAngles = Vector3.New(90, 0, 0)
        s = GameObject.New('S').transform  s.eulerAngles = Vector3.New(90, 0, 0)
        w:Rotate(Vector3.New(0, 0, 90), Space.World)
        s:Rotate(Vector3.New(0, 0, 90), Space.Self)
    )");
    EXPECT_FALSE(Eval<bool>(lua, "w.rotation == s.rotation"));
    // A World turn multiplies on the left of the present rotation, a Self turn on the right.
    EXPECT_TRUE(Eval<bool>(lua, "w.rotation == Quaternion.Euler(0, 0, 90) * Quaternion.Euler(90, 0, 0)"));
    EXPECT_TRUE(Eval<bool>(lua, "s.rotation == Quaternion.Euler(90, 0, 0) * Quaternion.Euler(0, 0, 90)"));
}
