/*
 * Runs one large Lua script that passes sixteen odd values to bound functions, methods and
 * properties in many combinations. Each attempt goes through pcall, so an error is counted and the
 * loops go on. The script only counts; the C++ side then checks the totals and that the state
 * still works. A crash needs no check of its own, as it would end the test process.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Debug.h"
#include "script/Bindings.h"
#include "script/LuaState.h"
#include "tests/script/ScriptTest.h"

using script::LuaState;
using script::testing::Eval;

// Every bound engine function, called with wrong, missing and destroyed arguments, gives a
// Lua error or a neutral result: never a crash.
TEST(BadInput, EngineFunctionsSurviveJunkArguments) {
    engine::SceneManager::Reset();
    engine::ScopedLogCapture log;  // unknown component names and the like are logged
    LuaState lua;
    // The script reads the class tables as globals, so they must be bound before it runs.
    script::BindEngine(lua.L());
    // The junk list starts with nil, and a Lua table with holes has no dependable length, so its
    // size is fixed as n = 16. The third argument is junk[(i + j) % n + 1], which stays within 1
    // to 16: i = 2 and j = 4 give 7, the string 'x'. Methods are found by walking up the __index
    // chain, and seen keeps an overridden name from being tried twice. Functions in skip are left
    // out because some of them, such as the destroying ones, would end or upset the rest of the
    // run.
    lua.DoString(R"(
        live = GameObject.New('Live')
        local dead = GameObject.New('Dead')
        local deadT = dead.transform
        Object.DestroyImmediate(dead)
        local junk = {nil, 0, -1, 1e300, 0/0, '', 'x', true, {}, function() end, Vector3.New(1, 2, 3),
                      live, live.transform, deadT, dead, coroutine.create(function() end)}
        local n = 16
        calls, errors = 0, 0
        local function try(f, ...)
          calls = calls + 1
          local ok = pcall(f, ...)
          if not ok then errors = errors + 1 end
        end
        local skip = {Quit = true, DestroyImmediate = true, Destroy = true, DontDestroyOnLoad = true,
                      SetActive = true, SetResolution = true}
        for _, name in ipairs({'GameObject', 'Transform', 'Component', 'Behaviour', 'Object', 'Input', 'Time',
                               'Application', 'Screen', 'SystemInfo', 'Debug'}) do
          local cls = _G[name]
          for k, f in pairs(cls) do
            if type(f) == 'function' and not skip[k] then
              try(f)
              for i = 1, n do
                try(f, junk[i])
                for j = 1, n, 3 do try(f, junk[i], junk[j]) try(f, junk[i], junk[j], junk[(i + j) % n + 1]) end
              end
            end
          end
        end
        for _, obj in ipairs({live, live.transform}) do
          local methods = getmetatable(obj)['.methods']
          local seen = {}
          local t = methods
          while t do
            for k, f in pairs(t) do
              if not seen[k] and not skip[k] then
                seen[k] = true
                for i = 1, n do
                  try(f, obj, junk[i])
                  try(f, junk[i], junk[i])
                  for j = 1, n, 4 do try(f, obj, junk[i], junk[j]) end
                end
              end
            end
            local mt = getmetatable(t)
            t = mt and mt.__index
          end
        end
        -- properties: writes of every junk value to every member of a live transform
        for _, key in ipairs({'position', 'localPosition', 'rotation', 'localScale', 'eulerAngles', 'parent',
                              'name', 'tag', 'layer', 'activeSelf', 'forward'}) do
          for i = 1, n do
            try(function() live.transform[key] = junk[i] end)
            try(function() live[key] = junk[i] end)
            try(function() deadT[key] = junk[i] end)
          end
        end
    )");
    // A lower bound catches loops that found little to call. The property writes alone give 11 *
    // 16 * 3 = 528 attempts, so passing 1000 needs the function and method loops too.
    EXPECT_GT(Eval<int>(lua, "calls"), 1000);
    // Many bad arguments must be turned into Lua errors that pcall can catch, not silently
    // accepted.
    EXPECT_GT(Eval<int>(lua, "errors"), 100);
    // The state still works afterwards.
    EXPECT_FALSE(Eval<bool>(lua, "IsNull(live)"));
    // The position may have been overwritten with a junk value, so only its type can be relied on,
    // not its number.
    EXPECT_EQ(Eval<std::string>(lua, "type(live.transform.position.x)"), "number");
    // Uses new vectors, so earlier writes do not matter: (1, 2, 3) plus (1, 1, 1) is (2, 3, 4),
    // which also shows that Vector3.one kept its value.
    EXPECT_TRUE(Eval<bool>(lua, "Vector3.New(1, 2, 3) + Vector3.one == Vector3.New(2, 3, 4)"));
    engine::SceneManager::Reset();
}
