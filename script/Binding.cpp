// The object side of the binding layer: userdata boxes, class metatables, overload sets,
// engine objects and their described members.
#include "script/Binding.h"
#include "script/ComponentType.h"
#include "script/RecordValues.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Value.h"
#include "script/Runtime.h"

namespace script::detail {

// Registry keys: their addresses matter, not their values. A light userdata key made from a
// distinct object's address cannot clash with string keys or with another of these.
const char kStateLinkKey = 0;
const char kOwnerKey = 0;
const char kPointerCacheKey = 0;
const char kEngineCacheKey = 0;
const char kClassMakerKey = 0;
const char kGcMetaKey = 0;
const char kEqKey = 0;
// One key per built-in value type, told apart by the element's address.
const char kValueMetaKeys[kValueTypeCount] = {};

// Raw read that pushes one value, nil when the key was never set. The cast only satisfies the Lua
// signature; nothing is written through the pointer.
void PushRegistry(lua_State* L, const void* key) {
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}
// Takes the value from the top of the stack and pops it. The insert turns value, key into key,
// value, the order lua_rawset expects.
void SetRegistry(lua_State* L, const void* key) {
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

namespace {

// Builds the __index/__newindex closures of classes. In Lua so that LuaJIT can trace
// through member lookups; the members themselves are C functions.
constexpr const char kClassMaker[] = R"lua(
local rawget, rawset, error, tostring = rawget, rawset, error, tostring
local M = {}
function M.instance(methods, getters, setters, name, meta)
  local function index(self, k)
    local m = methods[k]
    if m ~= nil then return m end
    local g = getters[k]
    if g ~= nil then return g(self) end
    -- Statics and class constants read through an instance: the class table, then its
    -- bases' (obj:GetInstance(), obj.MaxLevel).
    local mt = meta
    repeat
      local cls = rawget(mt, ".class")
      if cls ~= nil then
        local v = cls[k]
        if v ~= nil then return v end
      end
      mt = rawget(mt, ".basemeta")
    until mt == nil
    return nil
  end
  local function newindex(self, k, v)
    local s = setters[k]
    if s ~= nil then s(self, v) return end
    if getters[k] ~= nil then
      error("property '" .. tostring(k) .. "' of " .. name .. " is read-only", 2)
    end
    error("no property '" .. tostring(k) .. "' in " .. name, 2)
  end
  return index, newindex
end
function M.static(statics, methods, sgetters, ssetters, name)
  local function index(t, k)
    local g = sgetters[k]
    if g ~= nil then return g() end
    local s = statics[k]
    if s ~= nil then return s end
    return methods[k]
  end
  local function newindex(t, k, v)
    local s = ssetters[k]
    if s ~= nil then s(v) return end
    if sgetters[k] ~= nil then
      error("property '" .. tostring(k) .. "' of " .. name .. " is read-only", 2)
    end
    rawset(t, k, v)
  end
  return index, newindex
end
return M
)lua";

// Hidden fields of a class metatable.
constexpr const char* kMethods = ".methods";
constexpr const char* kGetters = ".getters";
constexpr const char* kSetters = ".setters";
constexpr const char* kStatics = ".statics";
constexpr const char* kSGetters = ".sgetters";
constexpr const char* kSSetters = ".ssetters";
// Maps a function name to a flat array of matcher and function pairs, which AddFunction extends
// and Dispatch walks.
constexpr const char* kOverloads = ".overloads";
constexpr const char* kSOverloads = ".soverloads";
// This name and ".basemeta" are also written out in the Lua text of kClassMaker, so a change has
// to be made in both places.
constexpr const char* kClassTable = ".class";
constexpr const char* kBaseMeta = ".basemeta";
constexpr const char* kInfo = ".info";
// Hidden fields of a class table's metatable.
constexpr const char* kClassName = ".name";
// Holds the engine type description as light userdata, read back by ClassTableInfo.
constexpr const char* kEngineType = ".type";

// Compiles the Lua chunk on first use in a state and keeps its result in the registry. Either way
// one table is left on the stack.
void PushClassMaker(lua_State* L) {
    PushRegistry(L, &kClassMakerKey);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    // The length leaves out the literal's closing zero byte. The "=" prefix makes Lua show the
    // chunk name as it stands in error messages.
    if (luaL_loadbuffer(L, kClassMaker, sizeof(kClassMaker) - 1, "=classmaker") != 0) lua_error(L);
    lua_call(L, 0, 1);
    // SetRegistry consumes one copy, so the other stays for the caller.
    lua_pushvalue(L, -1);
    SetRegistry(L, &kClassMakerKey);
}

// Lua frees the userdata's memory but knows nothing of C++ destructors, so they are called here;
// for a shared box this releases the object it holds. Pointer and Shared boxes are both PtrBox,
// which is why one test on the kind is enough.
int BoxGc(lua_State* L) {
    BoxHeader* box = ToBox(L, 1);
    if (!box) return 0;
    if (box->kind == BoxKind::Engine)
        static_cast<EngineBox*>(box)->~EngineBox();
    else
        static_cast<PtrBox*>(box)->~PtrBox();
    // Wipes the mark written at creation, so the dead memory no longer looks like a live box.
    box->magic = 0;
    return 0;
}

// The boxes must be of the same family: two engine boxes compare handles, two pointer boxes
// compare addresses whatever their classes. A mixed pair, or an operand that is not a box, is
// unequal.
int BoxEq(lua_State* L) {
    BoxHeader* a = ToBox(L, 1);
    BoxHeader* b = ToBox(L, 2);
    bool same = false;
    if (a && b && a->kind == BoxKind::Engine && b->kind == BoxKind::Engine) {
        auto* ea = static_cast<EngineBox*>(a);
        auto* eb = static_cast<EngineBox*>(b);
        // Two destroyed objects both read as null to scripts, so here they are equal (C++
        // Refs keep their identity instead, for hash sets; null is asked separately there).
        same = ea->handle == eb->handle || (!EngineObjectOf(a) && !EngineObjectOf(b));
    } else if (a && b && a->kind != BoxKind::Engine && b->kind != BoxKind::Engine) {
        same = static_cast<PtrBox*>(a)->ptr == static_cast<PtrBox*>(b)->ptr;
    }
    lua_pushboolean(L, same);
    return 1;
}

int BoxToString(lua_State* L) {
    BoxHeader* box = ToBox(L, 1);
    if (!box) {
        lua_pushstring(L, "userdata");
        return 1;
    }
    // An object named Cube of type GameObject prints as "Cube (GameObject)"; a destroyed one
    // prints as "null", matching what IsNull tells scripts.
    if (box->kind == BoxKind::Engine) {
        engine::Object* o = EngineObjectOf(box);
        if (!o)
            lua_pushstring(L, "null");
        else
            lua_pushfstring(L, "%s (%s)", o->name().c_str(), o->GetTypeInfo().name().c_str());
        return 1;
    }
    // A plain C++ object has no name to show, so its class and address are printed.
    lua_pushfstring(L, "%s: %p", ClassName(*box->cls), static_cast<PtrBox*>(box)->ptr);
    return 1;
}

// Table on top gets a metatable whose __index falls back to `base` (a table).
void ChainTable(lua_State* L, int table, int base) {
    // Both indices must be absolute, because the table pushed here would shift relative ones.
    // Nothing is copied: members added to the base later are found too, and a base with its own
    // chain continues the search.
    lua_newtable(L);
    lua_pushvalue(L, base);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, table);
}

// Pushes the dotted global path, creating plain tables on the way. With `leaf` false the
// last component is left out and its name returned through `last`.
void PushPath(lua_State* L, const std::string& path, bool leaf, std::string* last) {
    // For "A.B.C", leaf true leaves table A.B.C on the stack; leaf false leaves A.B and returns
    // "C" through last.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    while (true) {
        std::size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        bool isLast = dot == std::string::npos;
        if (isLast && !leaf) {
            if (last) *last = part;
            return;
        }
        lua_getfield(L, -1, part.c_str());
        // A missing component, or one holding something other than a table, is replaced with a new
        // table in its parent.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, part.c_str());
        }
        // Drops the parent, so the walk keeps a single table on the stack however long the path
        // is.
        lua_remove(L, -2);
        if (isLast) return;
        start = dot + 1;
    }
}

// --- engine objects -------------------------------------------------------------------

}  // namespace

// Converts the Lua value at idx to the kind the member asks for. False means the type does not
// fit, and out is then left untouched; the caller words the error. Lists recurse through their
// element shape and records go to ReadRecord.
bool ReadValue(lua_State* L, int idx, const engine::MemberShape& shape, engine::Value& out) {
    using K = engine::ValueKind;
    // Made absolute because reading list elements pushes values: with five values on the stack, -1
    // becomes 5 and keeps naming the same one.
    idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
    switch (shape.kind) {
        case K::Nil: out = engine::Value(); return true;
        case K::Bool:
            if (lua_type(L, idx) != LUA_TBOOLEAN) return false;
            out = engine::Value(lua_toboolean(L, idx) != 0);
            return true;
        case K::Int:
            if (!Stack<std::int64_t>::Is(L, idx)) return false;
            out = engine::Value(NumberTo<std::int64_t>(lua_tonumber(L, idx)));
            return true;
        case K::Double:
            // Tests the exact type, so a numeric string such as "3" is refused for a number
            // member.
            if (lua_type(L, idx) != LUA_TNUMBER) return false;
            out = engine::Value(static_cast<double>(lua_tonumber(L, idx)));
            return true;
        case K::String:
            // lua_isstring is also true for numbers, so a number is accepted for a string member.
            if (!lua_isstring(L, idx)) return false;
            out = engine::Value(Stack<std::string>::Get(L, idx));
            return true;
        case K::Vector2: if (!Stack<engine::Vector2>::Is(L, idx)) return false; out = engine::Value(Stack<engine::Vector2>::Get(L, idx)); return true;
        case K::Vector3: if (!Stack<engine::Vector3>::Is(L, idx)) return false; out = engine::Value(Stack<engine::Vector3>::Get(L, idx)); return true;
        case K::Vector4: if (!Stack<engine::Vector4>::Is(L, idx)) return false; out = engine::Value(Stack<engine::Vector4>::Get(L, idx)); return true;
        case K::Quaternion: if (!Stack<engine::Quaternion>::Is(L, idx)) return false; out = engine::Value(Stack<engine::Quaternion>::Get(L, idx)); return true;
        case K::Color: if (!Stack<engine::Color>::Is(L, idx)) return false; out = engine::Value(Stack<engine::Color>::Get(L, idx)); return true;
        case K::Rect: if (!Stack<engine::Rect>::Is(L, idx)) return false; out = engine::Value(Stack<engine::Rect>::Get(L, idx)); return true;
        case K::Object: {
            // Convert reports a wrong type separately from a null result, so null can be stored in
            // the member while an unrelated value is refused.
            bool wrong = false;
            engine::Object* o = Stack<engine::Object*>::Convert(L, idx, wrong);
            if (wrong) return false;
            out = engine::Value(engine::Ref<engine::Object>(o));
            return true;
        }
        // An asset member takes three forms: nil clears it, a string is kept as a path with no
        // object, and an engine object is kept with an empty path.
        case K::Asset: {
            if (lua_isnoneornil(L, idx)) {
                out = engine::Value(engine::AssetRef{});
                return true;
            }
            if (lua_type(L, idx) == LUA_TSTRING) {
                out = engine::Value(engine::AssetRef{Stack<std::string>::Get(L, idx), {}});
                return true;
            }
            bool wrong = false;
            engine::Object* o = Stack<engine::Object*>::Convert(L, idx, wrong);
            if (wrong) return false;
            out = engine::Value(engine::AssetRef{std::string(), engine::Ref<engine::Object>(o)});
            return true;
        }
        case K::List: {
            if (!lua_istable(L, idx)) return false;
            // Every nesting level keeps values on the Lua stack, so space is requested per level
            // and excessive depth becomes a Lua error.
            luaL_checkstack(L, 2, "list nested too deep");
            engine::Value::List list;
            engine::MemberShape element = shape.Element();
            // A list with no stated element kind is read as strings. Left as Nil, the Nil case
            // would accept each element and store an empty value.
            if (element.kind == K::Nil) element.kind = K::String;
            const std::size_t n = lua_objlen(L, idx);
            for (std::size_t i = 1; i <= n; ++i) {
                lua_rawgeti(L, idx, static_cast<int>(i));
                engine::Value e;
                bool ok = ReadValue(L, -1, element, e);
                // Popped before the result is tested, so a refused element leaves the stack
                // balanced.
                lua_pop(L, 1);
                if (!ok) return false;
                list.push_back(std::move(e));
            }
            out = engine::Value(std::move(list));
            return true;
        }
        case K::Record: return shape.recordType() && ReadRecord(L, idx, *shape.recordType(), out);
    }
    return false;
}

// The reverse of ReadValue: pushes one Lua value for any kind, building tables for lists by
// recursion.
void PushValue(lua_State* L, const engine::Value& v) {
    using K = engine::ValueKind;
    switch (v.kind()) {
        case K::Nil: lua_pushnil(L); return;
        case K::Bool: lua_pushboolean(L, v.AsBool()); return;
        // Lua numbers here are doubles, so integers are exact up to 2^53; 9007199254740993 would
        // arrive as 9007199254740992.
        case K::Int: lua_pushnumber(L, static_cast<lua_Number>(v.AsInt())); return;
        case K::Double: lua_pushnumber(L, v.AsNumber()); return;
        case K::String: Stack<std::string>::Push(L, v.AsString()); return;
        case K::Vector2: Stack<engine::Vector2>::Push(L, v.As<engine::Vector2>()); return;
        case K::Vector3: Stack<engine::Vector3>::Push(L, v.As<engine::Vector3>()); return;
        case K::Vector4: Stack<engine::Vector4>::Push(L, v.As<engine::Vector4>()); return;
        case K::Quaternion: Stack<engine::Quaternion>::Push(L, v.As<engine::Quaternion>()); return;
        case K::Color: Stack<engine::Color>::Push(L, v.As<engine::Color>()); return;
        case K::Rect: Stack<engine::Rect>::Push(L, v.As<engine::Rect>()); return;
        case K::Object: PushEngineObject(L, v.AsObject().get()); return;
        case K::Asset: {
            // The resolved asset when there is one, else its resource path.
            const engine::AssetRef& a = v.AsAsset();
            if (a.object)
                PushEngineObject(L, a.object.get());
            else if (!a.path.empty())
                Stack<std::string>::Push(L, a.path);
            else
                lua_pushnil(L);
            return;
        }
        case K::List: {
            luaL_checkstack(L, 3, "list nested too deep");
            const auto& list = v.AsList();
            lua_createtable(L, static_cast<int>(list.size()), 0);
            for (std::size_t i = 0; i < list.size(); ++i) {
                PushValue(L, list[i]);
                // Lua arrays start at 1, so C++ element 0 goes into slot 1.
                lua_rawseti(L, -2, static_cast<int>(i + 1));
            }
            return;
        }
        case K::Record: PushRecord(L, v.AsRecord()); return;
    }
    lua_pushnil(L);
}

namespace {

// Resolves argument 1 to a live engine object or raises a Lua error, so the returned pointer is
// not null. A destroyed object and a wrong kind of self get different messages.
engine::Object* EngineSelf(lua_State* L, const engine::MemberInfo& m) {
    BoxHeader* box = ToBox(L, 1);
    engine::Object* o = box && box->kind == BoxKind::Engine ? EngineObjectOf(box) : nullptr;
    if (!o) {
        if (box && box->kind == BoxKind::Engine)
            luaL_error(L, "cannot read or write '%s': the %s has been destroyed", m.name.c_str(), ClassName(*box->cls));
        luaL_error(L, "'%s' needs an object (use obj.%s)", m.name.c_str(), m.name.c_str());
    }
    return o;
}

// One C function serves the getters of all described members; the closure's upvalue says which
// member. That pointer stays valid because type descriptions live as long as the process.
int MemberGet(lua_State* L) {
    const auto& m = *static_cast<const engine::MemberInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    engine::Object* o = EngineSelf(L, m);
    return Protect(L, [&] {
        // A member marked scriptView is handed out as a view tied to its object instead of being
        // converted to a value.
        if (m.scriptView) PushRecordView(L, *o, m);
        else PushValue(L, m.get(*o));
        return 1;
    });
}

int MemberSet(lua_State* L) {
    const auto& m = *static_cast<const engine::MemberInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    engine::Object* o = EngineSelf(L, m);
    engine::Value v;
    // Tested before any conversion, so assigning to a view reports that it is read-only whatever
    // the type of the value.
    if (m.scriptView) return luaL_error(L, "'%s' of %s is a read-only view", m.name.c_str(), o->GetTypeInfo().name().c_str());
    if (!ReadValue(L, 2, m, v))
        return luaL_error(L, "bad value for '%s' of %s (%s expected, got %s)", m.name.c_str(),
                          o->GetTypeInfo().name().c_str(), std::string(engine::ValueKindName(m.kind)).c_str(),
                          luaL_typename(L, 2));
    // A setter that refuses a well-typed value (a mesh's out-of-range triangles) throws with
    // its reason; that becomes the Lua error.
    bool accepted = false;
    Protect(L, [&] {
        accepted = m.set(*o, v);
        return 0;
    });
    // The setter can also refuse by returning false; that is reported in the same words as a type
    // mismatch, once Protect has returned.
    if (!accepted)
        return luaL_error(L, "bad value for '%s' of %s (%s expected, got %s)", m.name.c_str(),
                          o->GetTypeInfo().name().c_str(), std::string(engine::ValueKindName(m.kind)).c_str(),
                          luaL_typename(L, 2));
    return 0;
}

// Class records of engine types without a C++ binding, made from their descriptions.
std::mutex gEngineClassMutex;
// Shared by all Lua states in the process, hence the mutex. OpenClass enters bound types here and
// EngineClassInfo adds the rest on demand.
std::unordered_map<const engine::TypeInfo*, ClassInfo*> gEngineClasses;
// A deque keeps existing elements in place as it grows; boxes and the map hold pointers to these
// records.
std::deque<ClassInfo> gAutoClasses;

// Finds the record for a type, making one when no binding has supplied it. The lock covers both
// lookup and insertion, so two states asking at once share a single record.
ClassInfo& EngineClassInfo(const engine::TypeInfo& type) {
    std::lock_guard<std::mutex> lock(gEngineClassMutex);
    auto it = gEngineClasses.find(&type);
    if (it != gEngineClasses.end()) return *it->second;
    ClassInfo& info = gAutoClasses.emplace_back();
    info.name = type.name().c_str();  // descriptions live as long as the process
    info.engineObject = true;
    gEngineClasses.emplace(&type, &info);
    return info;
}

// The metatable for engine objects of this type, made from the description (and the
// base's) the first time it is needed.
void PushEngineMeta(lua_State* L, const engine::TypeInfo& type) {
    // Metatables of engine types are stored in the registry under the address of their
    // description.
    PushRegistry(L, &type);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    // No global table for a type that binding code never named: a script's own global of
    // the same name stays untouched.
    ClassInfo& info = EngineClassInfo(type);
    OpenClass(L, info, nullptr, &type);
    // OpenClass stores the metatable but leaves nothing on the stack, so it is fetched again for
    // the caller.
    PushRegistry(L, &type);
}

}  // namespace

// --- boxes ----------------------------------------------------------------------------

const char* ClassName(const ClassInfo& cls) { return cls.name && *cls.name ? cls.name : "object"; }

// Class names live for the process: classes are bound once per state, states come and go.
static const char* Intern(const char* name) {
    // Equal names return the same pointer. The deque never moves its strings, so pointers given
    // out earlier stay valid as names are added.
    static std::mutex mutex;
    static std::deque<std::string> names;
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& n : names)
        if (n == name) return n.c_str();
    return names.emplace_back(name).c_str();
}

// Role marks: upvalue 3 of a named closure is the address of one of these.
static const char kRoleMarks[4] = {};

void PushNamedClosure(lua_State* L, lua_CFunction f, int upvalues, const ClassInfo& info, const char* member,
                      FnRole role) {
    // A function without an upvalue of its own gets nil in slot 1, so the name is at upvalue 2 and
    // the role at upvalue 3 in both cases. With upvalues equal to 1, the caller must already have
    // pushed that value.
    if (upvalues == 0) lua_pushnil(L);
    lua_pushfstring(L, "%s.%s", ClassName(info), member);
    lua_pushlightuserdata(L, const_cast<char*>(&kRoleMarks[static_cast<int>(role)]));
    lua_pushcclosure(L, f, 3);
}

// The name and role of the running bound function, when it is one.
// (Into a buffer: the Lua error that follows unwinds past this frame.)
static bool RunningFunction(lua_State* L, char (&name)[160], FnRole& role) {
    lua_Debug ar;
    // Level 0 is the function now running, and "f" pushes it on the stack for inspection.
    if (!lua_getstack(L, 0, &ar) || !lua_getinfo(L, "f", &ar)) return false;
    const int fn = lua_gettop(L);
    bool found = false;
    if (lua_iscfunction(L, fn) && lua_getupvalue(L, fn, 2) && lua_getupvalue(L, fn, 3)) {
        const void* mark = lua_touserdata(L, -1);
        // Another C function may also have three upvalues, so the third must point into kRoleMarks
        // before the name is believed.
        if (lua_type(L, -2) == LUA_TSTRING && mark >= kRoleMarks && mark < kRoleMarks + 4) {
            std::snprintf(name, sizeof name, "%s", lua_tostring(L, -2));
            // The role is the offset within the array: a mark at kRoleMarks + 2 gives role value
            // 2.
            role = static_cast<FnRole>(static_cast<const char*>(mark) - kRoleMarks);
            found = true;
        }
    }
    // Drops the function and any upvalues fetched, whichever test failed.
    lua_settop(L, fn - 1);
    return found;
}

// Words an argument error from the name and role stored in the running closure. Setters, self and
// ordinary arguments get their own messages, and control does not return to the caller.
void ArgError(lua_State* L, int idx, const char* expected, const char* got) {
    // Fixed first because RunningFunction and the message code push values: with three arguments,
    // -1 becomes 3.
    if (idx < 0) idx = lua_gettop(L) + idx + 1;
    char name[160];
    FnRole role = FnRole::Static;
    if (!RunningFunction(L, name, role)) {
        // Not called from a bound function (a raw C function of its own): Lua's usual text.
        luaL_argerror(L, idx, lua_pushfstring(L, "%s expected, got %s", expected, got));
        std::abort();  // luaL_argerror does not return
    }
    const bool hasSelf = role != FnRole::Static;
    // The name is split at its last dot, so a dotted class name stays whole: "UI.Panel.width" is
    // reported as 'width' of UI.Panel.
    if (role == FnRole::Setter && idx == lua_gettop(L)) {
        // The new value of a property is the setter's last argument.
        if (char* member = std::strrchr(name, '.')) {
            *member = '\0';
            luaL_error(L, "bad value for '%s' of %s (%s expected, got %s)", member + 1, name, expected, got);
        }
    }
    if (hasSelf && idx == 1) luaL_error(L, "bad self for '%s' (%s expected, got %s)", name, expected, got);
    // Self occupies stack index 1 in a method call, so index 2 is what the script wrote as
    // argument #1. Static functions have no such shift.
    luaL_error(L, "bad argument #%d to '%s' (%s expected, got %s)", hasSelf ? idx - 1 : idx, name, expected,
               got);
    std::abort();
}

void ArgTypeError(lua_State* L, int idx, const char* expected) { ArgError(L, idx, expected, luaL_typename(L, idx)); }

void IntegerRangeError(lua_State* L, int idx, long double min, long double max) {
    char expected[96];
    char got[48];
    std::snprintf(expected, sizeof expected, "integer from %.0Lf to %.0Lf", min, max);
    // Seventeen significant digits tell any two doubles apart, so a value just outside the range
    // is not printed as the limit itself.
    std::snprintf(got, sizeof got, "%.17g", static_cast<double>(lua_tonumber(L, idx)));
    ArgError(L, idx, expected, got);
}

// For an argument that gave no object: a box of engine kind means its object has gone, and
// anything else is an ordinary type mismatch naming the expected class.
void NullObjectError(lua_State* L, int idx, const ClassInfo& cls) {
    if (BoxHeader* box = ToBox(L, idx); box && box->kind == BoxKind::Engine)
        luaL_error(L, "the %s has been destroyed", ClassName(*box->cls));
    ArgTypeError(L, idx, ClassName(cls));
}

// Two causes are told apart: the object no longer exists, or the method was called with something
// else as self, typically '.' written instead of ':'.
void SelfError(lua_State* L, const ClassInfo& cls, bool destroyed) {
    if (destroyed) luaL_error(L, "the %s has been destroyed", ClassName(cls));
    luaL_error(L, "%s method called on %s (call it with ':' on an object)", ClassName(cls), luaL_typename(L, 1));
    std::abort();
}

// A metatable for a class that was never bound in this state: the object can be passed
// around but has no members.
static void EnsureMeta(lua_State* L, const ClassInfo& cls) {
    PushRegistry(L, &cls);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    // With neither a name nor an engine type, OpenClass does not modify the record, so the cast
    // writes to nothing. A later binding that supplies the name completes this same metatable.
    OpenClass(L, const_cast<ClassInfo&>(cls), nullptr, nullptr);
    PushRegistry(L, &cls);
}

// Pushes a new box for `ptr` with its class's metatable and enters it in the pointer cache at
// stack index `cache`.
static void NewPtrBox(lua_State* L, int cache, const ClassInfo& cls, void* ptr, BoxKind kind,
                      std::shared_ptr<void> hold) {
    // Constructed in memory owned by Lua, so BoxGc must end its life. Fields are filled before the
    // metatable is attached, so the finalizer never meets a half-built box.
    auto* box = new (lua_newuserdata(L, sizeof(PtrBox))) PtrBox{};
    box->magic = kBoxMagic;
    box->kind = kind;
    box->cls = &cls;
    box->ptr = ptr;
    box->hold = std::move(hold);
    EnsureMeta(L, cls);
    lua_setmetatable(L, -2);
    // Entered under the object's address. The cache holds its values weakly, so this entry does
    // not keep the box alive.
    lua_pushlightuserdata(L, ptr);
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
}

// Pushes a box that does not own ptr; the C++ side must keep the object alive while scripts use
// it. The cached box for the address is reused when its class fits.
void PushPointer(lua_State* L, const ClassInfo& cls, void* ptr) {
    PushRegistry(L, &kPointerCacheKey);
    const int cache = lua_gettop(L);
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, cache);
    // An equal address is not enough, since an object and its first member share one. The cached
    // box is reused when casting it to the requested class gives this pointer; otherwise a new box
    // takes over the entry.
    if (BoxHeader* b = ToBox(L, -1); b && b->kind != BoxKind::Engine &&
                                     CastTo(static_cast<PtrBox*>(b)->ptr, b->cls, &cls) == ptr) {
        lua_remove(L, cache);
        return;
    }
    lua_pop(L, 1);
    NewPtrBox(L, cache, cls, ptr, BoxKind::Pointer, nullptr);
    lua_remove(L, cache);
}

void PushShared(lua_State* L, const ClassInfo& cls, std::shared_ptr<void> object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    void* ptr = object.get();
    PushRegistry(L, &kPointerCacheKey);
    const int cache = lua_gettop(L);
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, cache);
    // Stricter than PushPointer: the class record must be the very same one before a cached box is
    // reused.
    if (BoxHeader* b = ToBox(L, -1); b && b->kind != BoxKind::Engine && b->cls == &cls) {
        auto* pb = static_cast<PtrBox*>(b);
        // A box first pushed without ownership takes the shared pointer now, so userdata scripts
        // already hold starts keeping the object alive and keeps its identity.
        if (!pb->hold) {
            pb->hold = std::move(object);
            pb->kind = BoxKind::Shared;
        }
        lua_remove(L, cache);
        return;
    }
    lua_pop(L, 1);
    NewPtrBox(L, cache, cls, ptr, BoxKind::Shared, std::move(object));
    lua_remove(L, cache);
}

void PushEngineObject(lua_State* L, engine::Object* object) {
    // An object no longer in the registry is pushed as nil, so scripts do not receive a new box
    // for something already destroyed.
    if (!object || !engine::ObjectRegistry::Resolve(object->handle())) {
        lua_pushnil(L);
        return;
    }
    const int id = object->GetInstanceID();
    PushRegistry(L, &kEngineCacheKey);
    const int cache = lua_gettop(L);
    lua_rawgeti(L, cache, id);
    // The instance id finds the slot, but the handle decides: a box left there by a different
    // object does not match and is replaced.
    if (BoxHeader* b = ToBox(L, -1); b && b->kind == BoxKind::Engine &&
                                     static_cast<EngineBox*>(b)->handle == object->handle()) {
        lua_remove(L, cache);
        return;
    }
    lua_pop(L, 1);
    const engine::TypeInfo& type = object->GetTypeInfo();
    auto* box = new (lua_newuserdata(L, sizeof(EngineBox))) EngineBox{};
    box->magic = kBoxMagic;
    box->kind = BoxKind::Engine;
    box->cls = &EngineClassInfo(type);
    // The box keeps the handle rather than the pointer, so each use resolves the object again and
    // notices its destruction.
    box->handle = object->handle();
    box->instanceId = id;
    PushEngineMeta(L, type);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawseti(L, cache, id);
    lua_remove(L, cache);
}

// Allocates userdata holding a small header and then size bytes of payload, and returns the
// payload's address. The memory is raw: the caller constructs the value there, and destroy must be
// the matching destructor.
void* NewGcBox(lua_State* L, std::size_t size, void (*destroy)(void*)) {
    using Header = GcBoxHeader;
    constexpr std::size_t offset = offsetof(Header, data);
    void* p = lua_newuserdata(L, offset + size);
    static_cast<Header*>(p)->destroy = destroy;
    PushRegistry(L, &kGcMetaKey);
    // One metatable serves all these boxes in a state, whatever their payload; what differs is the
    // destroy pointer in each header.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushcfunction(L, [](lua_State* S) -> int {
            auto* h = static_cast<Header*>(lua_touserdata(S, 1));
            if (h && h->destroy) {
                h->destroy(reinterpret_cast<unsigned char*>(h) + offset);
                // Cleared after the call, so running the finalizer again does nothing.
                h->destroy = nullptr;
            }
            return 0;
        });
        lua_setfield(L, -2, "__gc");
        lua_pushvalue(L, -1);
        SetRegistry(L, &kGcMetaKey);
    }
    lua_setmetatable(L, -2);
    return static_cast<unsigned char*>(p) + offset;
}

// Must run on a state before any object is pushed: the push functions index the caches made here
// without checking that they exist, and new class metatables copy the shared equality function.
void InstallObjectSupport(lua_State* L) {
    // Weak-valued caches: the same object gives the same userdata while Lua holds it, so
    // identity (==, table keys) works without any lookup on the C++ side.
    for (const void* key : {static_cast<const void*>(&kPointerCacheKey), static_cast<const void*>(&kEngineCacheKey)}) {
        lua_newtable(L);
        lua_newtable(L);
        lua_pushstring(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        SetRegistry(L, key);
    }
    // Lua 5.1 calls __eq only when both operands' metatables hold the same function. Storing one
    // closure for all classes makes boxes of different classes comparable.
    lua_pushcfunction(L, &BoxEq);
    SetRegistry(L, &kEqKey);

    lua_pushcfunction(L, [](lua_State* S) -> int {
        bool null = true;
        if (!lua_isnoneornil(S, 1)) {
            BoxHeader* box = ToBox(S, 1);
            // Nil and destroyed engine objects count as null. Plain C++ boxes and ordinary values,
            // false and 0 included, do not.
            null = box && box->kind == BoxKind::Engine && !EngineObjectOf(box);
        }
        lua_pushboolean(S, null);
        return 1;
    });
    lua_setglobal(L, "IsNull");
}

// --- classes --------------------------------------------------------------------------

// A new class metatable: the member tables, the metamethods and the lookup closures.
static void PushNewClassMeta(lua_State* L, ClassInfo& info) {
    lua_newtable(L);
    const int meta = lua_gettop(L);
    // All member tables exist from the start, so later code can index them without testing for
    // nil.
    for (const char* field : {kMethods, kGetters, kSetters, kStatics, kSGetters, kSSetters, kOverloads, kSOverloads}) {
        lua_newtable(L);
        lua_setfield(L, meta, field);
    }
    lua_pushlightuserdata(L, &info);
    lua_setfield(L, meta, kInfo);
    const std::string display = ClassName(info);
    lua_pushstring(L, display.c_str());
    lua_setfield(L, meta, "__name");
    lua_pushcfunction(L, &BoxGc);
    lua_setfield(L, meta, "__gc");
    PushRegistry(L, &kEqKey);
    lua_setfield(L, meta, "__eq");
    lua_pushcfunction(L, &BoxToString);
    lua_setfield(L, meta, "__tostring");

    PushClassMaker(L);
    lua_getfield(L, -1, "instance");
    lua_getfield(L, meta, kMethods);
    lua_getfield(L, meta, kGetters);
    lua_getfield(L, meta, kSetters);
    lua_pushstring(L, display.c_str());
    // The metatable itself is passed so that the Lua lookup can reach its class table and base
    // when a member is read, even if those are set after this call.
    lua_pushvalue(L, meta);
    lua_call(L, 5, 2);
    // The maker returns index, then newindex, so newindex is on top and is stored first.
    lua_setfield(L, meta, "__newindex");
    lua_setfield(L, meta, "__index");
    lua_pop(L, 1);  // maker
}

// Makes the member tables of the metatable at `meta` answer from `baseMeta`'s as well.
static void ChainMembers(lua_State* L, int meta, int baseMeta, std::initializer_list<const char*> fields) {
    // Records the base for the Lua lookup, which follows it to find statics read through an
    // instance.
    lua_pushvalue(L, baseMeta);
    lua_setfield(L, meta, kBaseMeta);
    // Each pair of tables is linked rather than copied, so a derived entry hides the base's and a
    // member added to the base later still shows.
    for (const char* field : fields) {
        lua_getfield(L, meta, field);
        lua_getfield(L, baseMeta, field);
        ChainTable(L, lua_gettop(L) - 1, lua_gettop(L));
        lua_pop(L, 2);
    }
}

// Engine types answer their base's members and expose every described member.
static void AddEngineMembers(lua_State* L, int meta, ClassInfo& info, const engine::TypeInfo& type) {
    if (const engine::TypeInfo* base = type.base()) {
        // Recurses through OpenClass up to a type without a base, so the ancestors' metatables are
        // ready before this one is linked.
        PushEngineMeta(L, *base);
        ChainMembers(L, meta, lua_gettop(L), {kMethods, kGetters, kSetters, kStatics});
        lua_pop(L, 1);
        // Taken after the recursive call, which locks the same non-recursive mutex itself.
        std::lock_guard<std::mutex> lock(gEngineClassMutex);
        auto it = gEngineClasses.find(base);
        info.base = it != gEngineClasses.end() ? it->second : nullptr;
    }
    lua_getfield(L, meta, kGetters);
    lua_getfield(L, meta, kSetters);
    for (const engine::MemberInfo& m : type.members()) {
        lua_pushlightuserdata(L, const_cast<engine::MemberInfo*>(&m));
        lua_pushcclosure(L, &MemberGet, 1);
        lua_setfield(L, -3, m.name.c_str());
        // Without a setter, an assignment finds the getter alone and raises the "is read-only"
        // error.
        if (!m.readOnly) {
            lua_pushlightuserdata(L, const_cast<engine::MemberInfo*>(&m));
            lua_pushcclosure(L, &MemberSet, 1);
            lua_setfield(L, -2, m.name.c_str());
        }
    }
    lua_pop(L, 2);
}

// The global class table of the metatable at `meta` (its statics, and what the class stands
// for, so that scripts can pass the class itself where a type is asked for:
// go:GetComponent(Transform)).
static void OpenClassTable(lua_State* L, int meta, const char* name, const engine::TypeInfo* type) {
    std::string last;
    PushPath(L, name, false, &last);
    const int parent = lua_gettop(L);
    lua_getfield(L, parent, last.c_str());
    // A table already at this path is kept: if "A.B" was bound first, A exists as a plain table
    // and becomes a class here without losing B.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, parent, last.c_str());
    }
    const int cls = lua_gettop(L);
    lua_newtable(L);  // the class table's metatable
    PushClassMaker(L);
    lua_getfield(L, -1, "static");
    lua_getfield(L, meta, kStatics);
    lua_getfield(L, meta, kMethods);
    lua_getfield(L, meta, kSGetters);
    lua_getfield(L, meta, kSSetters);
    lua_pushstring(L, name);
    lua_call(L, 5, 2);
    // The metatable lies below the maker and the two returned closures, at -4; once newindex is
    // popped it is at -3.
    lua_setfield(L, -4, "__newindex");
    lua_setfield(L, -3, "__index");
    lua_pop(L, 1);  // maker
    lua_pushstring(L, name);
    lua_setfield(L, -2, kClassName);
    if (type) {
        lua_pushlightuserdata(L, const_cast<engine::TypeInfo*>(type));
        lua_setfield(L, -2, kEngineType);
    }
    lua_setmetatable(L, cls);
    lua_pushvalue(L, cls);
    // Lets instances reach the statics, and tells OpenClass that the global table has been made.
    lua_setfield(L, meta, kClassTable);
    lua_pop(L, 2);  // class table, parent
}

// Creates the class metatable once per state and adds its global table once a name is known.
// Repeated calls reuse what exists, so a class pushed before it was bound can be completed later.
// Nothing is left on the stack.
void OpenClass(lua_State* L, ClassInfo& info, const char* name, const void* engineType) {
    // Engine classes are keyed by type description, others by their record; the Push functions use
    // the same keys.
    const void* key = engineType ? engineType : static_cast<const void*>(&info);
    const auto* type = static_cast<const engine::TypeInfo*>(engineType);
    if (engineType) {
        info.engineObject = true;
        std::lock_guard<std::mutex> lock(gEngineClassMutex);
        gEngineClasses[type] = &info;
    }
    // The name is copied into process-long storage, so the caller's string need not outlive the
    // call.
    if (name && *name && (!info.name || std::strcmp(info.name, name) != 0)) info.name = Intern(name);

    PushRegistry(L, key);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        PushNewClassMeta(L, info);
        lua_pushvalue(L, -1);
        // Stored before the members are added, so a lookup of this class in the meantime finds the
        // metatable instead of building another.
        SetRegistry(L, key);
        if (type) AddEngineMembers(L, lua_gettop(L), info, *type);
    }
    const int meta = lua_gettop(L);

    // The global class table, once the class has a name.
    lua_getfield(L, meta, kClassTable);
    // Tested apart from the metatable's existence, because a metatable made on demand has no
    // global table yet.
    const bool hasTable = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!hasTable && name && *name) OpenClassTable(L, meta, name, type);
    lua_pop(L, 1);  // meta
}

static void PushClassMeta(lua_State* L, const ClassInfo& info) {
    // Engine classes are keyed by their type description.
    {
        std::lock_guard<std::mutex> lock(gEngineClassMutex);
        // Searched by record because callers have the ClassInfo and not the type. A record that is
        // not listed belongs to a plain C++ class, whose metatable is made if needed.
        for (const auto& [type, ci] : gEngineClasses) {
            if (ci == &info) {
                PushRegistry(L, type);
                return;
            }
        }
    }
    EnsureMeta(L, info);
}

// Tries the overloads in the order they were registered and calls the first that accepts the
// arguments, so a broad signature added early hides later ones.
static int Dispatch(lua_State* L) {
    // upvalue 1: {match1, impl1, match2, impl2, ...}; upvalue 2: the name
    const int n = static_cast<int>(lua_objlen(L, lua_upvalueindex(1)));
    for (int i = 1; i < n; i += 2) {
        lua_rawgeti(L, lua_upvalueindex(1), i);
        auto match = reinterpret_cast<bool (*)(lua_State*, int)>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        // A null matcher accepts any arguments.
        if (match && !match(L, 1)) continue;
        const int nargs = lua_gettop(L);
        lua_rawgeti(L, lua_upvalueindex(1), i + 1);
        // Moves the function beneath its arguments, as lua_call requires. The call consumes them
        // all, so what remains on the stack is exactly the results.
        lua_insert(L, 1);
        lua_call(L, nargs, LUA_MULTRET);
        return lua_gettop(L);
    }
    // No overload matched: the actual argument types are listed, for example "(userdata, string)".
    std::string types;
    for (int i = 1; i <= lua_gettop(L); ++i) {
        if (i > 1) types += ", ";
        types += luaL_typename(L, i);
    }
    return luaL_error(L, "no overload of '%s' takes (%s)", lua_tostring(L, lua_upvalueindex(2)), types.c_str());
}

// Registers the function on top of the stack under name and pops it. A repeated name becomes an
// overload set instead of replacing the earlier function.
void AddFunction(lua_State* L, const ClassInfo& info, bool isStatic, const char* name,
                 bool (*match)(lua_State*, int)) {
    const int fn = lua_gettop(L);
    PushClassMeta(L, info);
    const int meta = fn + 1;
    // The overload tables are not linked to the base's, so a derived function hides the base
    // functions of that name rather than joining their set.
    lua_getfield(L, meta, isStatic ? kSOverloads : kOverloads);
    const int overloads = lua_gettop(L);

    lua_getfield(L, overloads, name);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        // The first function is published directly, with no dispatcher in between. Its pair is
        // still recorded, in case a second one follows.
        lua_createtable(L, 2, 0);
        lua_pushlightuserdata(L, reinterpret_cast<void*>(match));
        lua_rawseti(L, -2, 1);
        lua_pushvalue(L, fn);
        lua_rawseti(L, -2, 2);
        lua_setfield(L, overloads, name);
        lua_pushvalue(L, fn);
    } else {
        const int set = lua_gettop(L);
        // One recorded pair gives length 2, so the next goes to slots 3 and 4. A null matcher is
        // stored as light userdata, which is not nil, so the length stays correct.
        const int n = static_cast<int>(lua_objlen(L, set));
        lua_pushlightuserdata(L, reinterpret_cast<void*>(match));
        lua_rawseti(L, set, n + 1);
        lua_pushvalue(L, fn);
        lua_rawseti(L, set, n + 2);
        lua_pushstring(L, name);
        // Takes the set and the name as upvalues. The set is shared, so a dispatcher that a script
        // saved earlier also sees overloads added afterwards.
        lua_pushcclosure(L, &Dispatch, 2);
    }
    const int entry = lua_gettop(L);  // the function, or the overload dispatcher
    lua_getfield(L, meta, isStatic ? kStatics : kMethods);
    lua_pushvalue(L, entry);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
    if (isStatic) {
        // Statics are also plain fields of the class table so that T.F() is a raw lookup.
        lua_getfield(L, meta, kClassTable);
        if (lua_istable(L, -1)) {
            lua_pushstring(L, name);
            lua_pushvalue(L, entry);
            // Written raw because an ordinary assignment would run the class table's __newindex.
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, fn - 1);
}

// Expects the getter and above it the setter, or nil, on the stack, and pops both. Registering the
// name again replaces the earlier property.
void AddProperty(lua_State* L, const ClassInfo& info, bool isStatic, const char* name) {
    const int setter = lua_gettop(L);
    const int getter = setter - 1;
    PushClassMeta(L, info);
    const int meta = lua_gettop(L);
    lua_getfield(L, meta, isStatic ? kSGetters : kGetters);
    lua_pushvalue(L, getter);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
    lua_getfield(L, meta, isStatic ? kSSetters : kSetters);
    lua_pushvalue(L, setter);  // nil removes a setter: read-only
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
    lua_settop(L, getter - 1);
}

void SetBase(lua_State* L, ClassInfo& info, const ClassInfo& base) {
    if (info.engineObject) return;  // engine classes chain through their descriptions
    info.base = &base;
    PushClassMeta(L, info);
    const int meta = lua_gettop(L);
    // Creates the base's metatable if it has not been bound yet. Binding it later fills that same
    // table, so its members become visible through this link.
    PushClassMeta(L, base);
    // Unlike the engine chain, static getters and setters are linked as well.
    ChainMembers(L, meta, lua_gettop(L), {kMethods, kGetters, kSetters, kStatics, kSGetters, kSSetters});
    lua_pop(L, 2);
}

// Tells whether the value at idx is a class table made by this layer and optionally returns its
// name and engine type. For a class that is not an engine type the result is true with *type null.
bool ClassTableInfo(lua_State* L, int idx, const engine::TypeInfo** type, std::string* name) {
    if (type) *type = nullptr;
    if (!lua_istable(L, idx) || !lua_getmetatable(L, idx)) return false;
    lua_pushstring(L, kClassName);
    // Raw reads keep a metatable that has its own __index from answering for the hidden fields.
    lua_rawget(L, -2);
    const bool isClass = lua_type(L, -1) == LUA_TSTRING;
    if (isClass && name) *name = lua_tostring(L, -1);
    lua_pop(L, 1);
    if (isClass && type) {
        lua_pushstring(L, kEngineType);
        lua_rawget(L, -2);
        const auto* t = static_cast<const engine::TypeInfo*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        // Only descriptions the binding layer itself registered: a copied field cannot make an
        // arbitrary pointer into a type.
        if (t) {
            std::lock_guard<std::mutex> lock(gEngineClassMutex);
            if (gEngineClasses.count(t)) *type = t;
        }
    }
    lua_pop(L, 1);  // metatable
    return isClass;
}

}  // namespace script::detail

namespace script {

void PushNamespace(lua_State* L, const char* dottedName) { detail::PushPath(L, dottedName, true, nullptr); }

// Fills the table at the dotted path with the named constants, keeping entries already there. The
// values become Lua numbers, so scripts compare them as plain numbers.
void Enum(lua_State* L, const char* name, std::initializer_list<std::pair<const char*, long long>> values) {
    PushNamespace(L, name);
    for (const auto& [key, value] : values) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        lua_setfield(L, -2, key);
    }
    lua_pop(L, 1);
}

}  // namespace script
