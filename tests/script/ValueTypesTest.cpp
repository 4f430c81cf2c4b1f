/*
 * Checks the math values scripts work with: vectors, colours, rectangles and quaternions. Values
 * enter Lua through Stack<T>::Push followed by lua_setglobal, or are built there by New, and come
 * back through Eval<T>, which evaluates an expression and converts its result. The tests cover
 * copying against sharing, a table of arithmetic results, agreement with the engine's own
 * quaternions, and conversion in both directions. Each test creates its own LuaState, so globals
 * do not carry over from one to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "script/Binding.h"
#include "script/LuaState.h"
#include "tests/script/ScriptTest.h"

using engine::Color;
using engine::Quaternion;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using script::LuaState;
using script::Stack;
using script::testing::Eval;

namespace {
// Stands for a bound C++ class with value fields. The defaults differ from what the script assigns
// later, so a write that did nothing would show.
struct Holder {
    Vector3 position{1, 2, 3};
    Color tint{1, 0, 0, 1};
};
}  // namespace

TEST(ValueTypes, PassedByValue) {
    LuaState lua;
    Holder h;
    script::Class<Holder>(lua.L(), "Holder").Field("position", &Holder::position).Field("tint", &Holder::tint);
    // Pushes a pointer, so the script's h refers to this local object and assignments to its
    // fields can be checked directly in C++.
    Stack<Holder*>::Push(lua.L(), &h);
    lua_setglobal(lua.L(), "h");
    lua.DoString(R"(
        local p = h.position
        p.x = 100              -- a copy: h is unchanged
        a = Vector3.New(1, 2, 3)
        b = a                  -- same table
        c = a:Clone()
        c.y = 50
        z = Vector3.zero
        z.x = 9                -- the constant is a fresh copy each time
    )");
    EXPECT_FLOAT_EQ(h.position.x, 1.0f);
    // b is the same table as a, while c is a clone, so c.y = 50 leaves a.y at 2.
    EXPECT_FLOAT_EQ(Eval<float>(lua, "a.y"), 2.0f);
    EXPECT_FLOAT_EQ(Eval<float>(lua, "Vector3.zero.x"), 0.0f);
    // Assigning a whole value does reach the C++ object, unlike p.x = 100 on a copy. The tint goes
    // from red to green, so both g and r have to change.
    lua.DoString("h.position = Vector3.New(4, 5, 6) h.tint = Color.green");
    EXPECT_FLOAT_EQ(h.position.z, 6.0f);
    EXPECT_FLOAT_EQ(h.tint.g, 1.0f);
    EXPECT_FLOAT_EQ(h.tint.r, 0.0f);
}

TEST(ValueTypes, ArithmeticAndHelpers) {
    LuaState lua;
    // Each expression must yield a number, hence "and 1 or 0" after Contains. Some rows pin edge
    // rules: Lerp with t = 2 stops at 10 instead of running on to 20, and a Rect from 0 with width
    // 10 does not contain x = 10. Others pin the axes: right cross up is +z, and a 90 degree turn
    // about y carries forward onto +x.
    struct Case {
        const char* expr;
        double expected;
    } cases[] = {
        {"(Vector3.New(1, 2, 3) + Vector3.New(1, 1, 1)).z", 4},
        {"(Vector3.New(1, 2, 3) - Vector3.one).x", 0},
        {"(Vector3.New(1, 2, 3) * 2).y", 4},
        {"(2 * Vector3.New(1, 2, 3)).z", 6},
        {"(Vector3.New(2, 4, 6) / 2).y", 2},
        {"(-Vector3.New(1, 2, 3)).x", -1},
        {"Vector3.Distance(Vector3.zero, Vector3.New(3, 4, 0))", 5},
        {"Vector3.Dot(Vector3.right, Vector3.up)", 0},
        {"Vector3.Cross(Vector3.right, Vector3.up).z", 1},
        {"Vector3.Lerp(Vector3.zero, Vector3.New(10, 0, 0), 0.25).x", 2.5},
        {"Vector3.Lerp(Vector3.zero, Vector3.New(10, 0, 0), 2).x", 10},
        {"Vector3.New(3, 4, 0).magnitude", 5},
        {"Vector3.New(0, 0, 5).normalized.z", 1},
        {"Vector3.Normalize(Vector3.New(0, 2, 0)).y", 1},
        {"Vector3.Angle(Vector3.right, Vector3.up)", 90},
        {"Vector2.New(3, 4).magnitude", 5},
        {"(Vector2.New(1, 2) + Vector2.one).y", 3},
        {"Vector4.Dot(Vector4.New(1, 2, 3, 4), Vector4.one)", 10},
        {"Color.Lerp(Color.black, Color.white, 0.5).g", 0.5},
        {"(Color.white * 0.5).b", 0.5},
        {"Rect.New(1, 2, 10, 20).xMax", 11},
        {"Rect.New(0, 0, 10, 10):Contains(Vector2.New(5, 5)) and 1 or 0", 1},
        {"Rect.New(0, 0, 10, 10):Contains(Vector2.New(10, 5)) and 1 or 0", 0},
        {"Quaternion.Angle(Quaternion.identity, Quaternion.Euler(0, 90, 0))", 90},
        {"(Quaternion.Euler(0, 90, 0) * Vector3.forward).x", 1},
        {"Quaternion.Euler(30, 60, 90).eulerAngles.y", 60},
        {"Quaternion.LookRotation(Vector3.right).eulerAngles.y", 90},
    };
    for (const Case& c : cases) EXPECT_NEAR(Eval<double>(lua, c.expr), c.expected, 1e-5) << c.expr;
    // A difference of 0.0000001 still counts as equal and 0.1 does not, so == must not compare the
    // written numbers exactly.
    EXPECT_TRUE(Eval<bool>(lua, "Vector3.New(1, 2, 3) == Vector3.New(1, 2, 3.0000001)"));
    EXPECT_FALSE(Eval<bool>(lua, "Vector3.New(1, 2, 3) == Vector3.New(1, 2, 3.1)"));
    EXPECT_EQ(Eval<std::string>(lua, "tostring(Vector3.New(1, 2.5, -3))"), "(1.00, 2.50, -3.00)");
    EXPECT_EQ(Eval<std::string>(lua, "tostring(Color.red)"), "RGBA(1.000, 0.000, 0.000, 1.000)");
}

// The scripts' rotations must agree with the engine's own.
TEST(ValueTypes, QuaternionsMatchTheEngine) {
    LuaState lua;
    // Covers no rotation, mixed axes, negative angles, an x angle close to 90 and one beyond it.
    // The same rotation can be written with different angles, so the checks below compare
    // rotations and not angle triples.
    const Vector3 angles[] = {{0, 0, 0}, {30, 60, 90}, {-45, 10, 170}, {89, 0, 0}, {0, 270, 45}, {120, -30, 10}};
    const Vector3 v{0.3f, -1.2f, 2.0f};
    for (const Vector3& e : angles) {
        Stack<Vector3>::Push(lua.L(), e);
        lua_setglobal(lua.L(), "e");
        Stack<Vector3>::Push(lua.L(), v);
        lua_setglobal(lua.L(), "v");
        Quaternion q = Eval<Quaternion>(lua, "Quaternion.Euler(e.x, e.y, e.z)");
        Quaternion expected = Quaternion::Euler(e.x, e.y, e.z);
        // q and -q are the same rotation, so the sign of the dot product is dropped; for unit
        // quaternions 1 then means equal.
        EXPECT_NEAR(std::fabs(Quaternion::Dot(q, expected)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
        // Euler gets the whole vector here and three numbers above, so both call forms are
        // exercised.
        Vector3 rotated = Eval<Vector3>(lua, "Quaternion.Euler(e) * v");
        Vector3 want = expected * v;
        EXPECT_NEAR(rotated.x, want.x, 1e-4f);
        EXPECT_NEAR(rotated.y, want.y, 1e-4f);
        EXPECT_NEAR(rotated.z, want.z, 1e-4f);
        // eulerAngles gives back an equivalent rotation.
        Quaternion back = Eval<Quaternion>(lua, "Quaternion.Euler(Quaternion.Euler(e).eulerAngles)");
        EXPECT_NEAR(std::fabs(Quaternion::Dot(back, expected)), 1.0f, 1e-4f);
        // LookRotation has to turn +z towards v. Forward has length 1 and a rotation keeps length,
        // so the result is compared with v normalized.
        Vector3 look = Eval<Vector3>(lua, "Quaternion.LookRotation(v) * Vector3.forward");
        Vector3 dir = v.normalized();
        EXPECT_NEAR(look.x, dir.x, 1e-4f);
        EXPECT_NEAR(look.z, dir.z, 1e-4f);
    }
    // Forward parallel to up has no unique answer: both sides take the shortest turn from +z.
    for (const Vector3& f : {Vector3{0, 1, 0}, Vector3{0, -2, 0}}) {
        Stack<Vector3>::Push(lua.L(), f);
        lua_setglobal(lua.L(), "f");
        Quaternion q = Eval<Quaternion>(lua, "Quaternion.LookRotation(f, Vector3.up)");
        Quaternion expected = Quaternion::LookRotation(f, Vector3{0, 1, 0});
        // The second direction has length 2, so both sides must also agree on input that is not a
        // unit vector.
        EXPECT_NEAR(std::fabs(Quaternion::Dot(q, expected)), 1.0f, 1e-5f) << f.y;
    }
}

TEST(ValueTypes, CppValuesRoundTrip) {
    LuaState lua;
    lua_State* L = lua.L();
    Stack<Vector3>::Push(L, Vector3{1, 2, 3});
    // Runs while the pushed vector is still on the Lua stack. lua_setglobal then pops the top
    // entry, which is the vector only if Eval left the stack as it found it; a magnitude of sqrt(1
    // + 4 + 9) confirms that.
    EXPECT_EQ(std::string(Eval<std::string>(lua, "'x'")), "x");
    lua_setglobal(L, "pushed");
    EXPECT_FLOAT_EQ(Eval<float>(lua, "pushed.magnitude"), std::sqrt(14.0f));
    Rect r = Eval<Rect>(lua, "Rect.New(1, 2, 3, 4)");
    EXPECT_FLOAT_EQ(r.width, 3);
    EXPECT_FLOAT_EQ(r.height, 4);
    Vector2 v2 = Eval<Vector2>(lua, "{x = 7, y = 8}");  // plain tables convert too
    EXPECT_FLOAT_EQ(v2.y, 8);
    Color c = Eval<Color>(lua, "Color.New(0.1, 0.2, 0.3)");
    // Color.New was given three components, so alpha falls back to 1.
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    Quaternion id = Eval<Quaternion>(lua, "Quaternion.identity");
    EXPECT_FLOAT_EQ(id.w, 1.0f);
}
