/*
 * Passes value records to scripts in two forms: a plain table copied field by field, or a
 * read-only userdata view that fetches each field from the live record when asked. A view keeps a
 * reference to the owner object and works out the record's address afresh on every field read, so
 * a destroyed owner becomes a Lua error. Views are shared through a weak cache in the registry,
 * which, like their metatable, is built on first use.
 */
#include "script/RecordValues.h"

#include <new>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"

namespace script::detail {

void PushRegistry(lua_State* L, const void* key);
void SetRegistry(lua_State* L, const void* key);

namespace {

// Only the addresses of these two objects serve as registry keys; their equal values do not
// matter.
const char kViewMetaKey = 0;
const char kViewCacheKey = 0;

// The member description is borrowed, so it must outlive every view made from it.
struct ViewBox {
    engine::Ref<engine::Object> owner;
    const engine::MemberInfo* member;
};
static_assert(std::is_trivially_destructible_v<ViewBox>, "views are collected without a finaliser");

// The live record, or a Lua error when its owner is gone.
const void* ViewedRecord(lua_State* L, const ViewBox& view) {
    engine::Object* o = view.owner.get();
    if (!o) luaL_error(L, "cannot read '%s': its object has been destroyed", view.member->name.c_str());
    return view.member->address(*o);
}

int ViewIndex(lua_State* L) {
    auto* view = static_cast<ViewBox*>(lua_touserdata(L, 1));
    const engine::RecordInfo* type = view->member->recordType();
    // Non-string keys and unknown names read as nil, decided before the owner is resolved, so they
    // raise no error even after its destruction.
    if (!type || lua_type(L, 2) != LUA_TSTRING) return 0;
    int i = type->IndexOf(lua_tostring(L, 2));
    if (i < 0) return 0;
    const void* record = ViewedRecord(L, *view);
    PushValue(L, type->fields()[static_cast<std::size_t>(i)].get(record));
    return 1;
}

int ViewNewIndex(lua_State* L) {
    auto* view = static_cast<ViewBox*>(lua_touserdata(L, 1));
    return luaL_error(L, "'%s' is a read-only view: field '%s' cannot be set", view->member->name.c_str(),
                      luaL_optstring(L, 2, "?"));
}

int ViewToString(lua_State* L) {
    auto* view = static_cast<ViewBox*>(lua_touserdata(L, 1));
    const engine::RecordInfo* type = view->member->recordType();
    lua_pushfstring(L, "%s view", type ? type->name().c_str() : "record");
    return 1;
}

void PushViewMeta(lua_State* L) {
    PushRegistry(L, &kViewMetaKey);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 4);
    lua_pushcfunction(L, &ViewIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &ViewNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, &ViewToString);
    lua_setfield(L, -2, "__tostring");
    // With this field set, getmetatable gives scripts false instead of the metatable all views
    // share.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    // SetRegistry pops its value, so a copy is stored and the original stays for the caller.
    lua_pushvalue(L, -1);
    SetRegistry(L, &kViewMetaKey);
}

// Weak-valued: a view lives while a script holds it, and is the same object meanwhile.
void PushViewCache(lua_State* L) {
    PushRegistry(L, &kViewCacheKey);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    SetRegistry(L, &kViewCacheKey);
}

}  // namespace

void PushRecord(lua_State* L, const engine::Value::Record& record) {
    luaL_checkstack(L, 3, "record nested too deep");
    lua_createtable(L, 0, static_cast<int>(record.fields.size()));
    // Field names come from the type; without one the result is an empty table.
    if (!record.type) return;
    const auto& fields = record.type->fields();
    for (std::size_t i = 0; i < record.fields.size() && i < fields.size(); ++i) {
        PushValue(L, record.fields[i]);
        lua_setfield(L, -2, fields[i].name.c_str());
    }
}

bool ReadRecord(lua_State* L, int idx, const engine::RecordInfo& type, engine::Value& out) {
    // Made absolute because the pushes below shift relative indices: with 5 values on the stack,
    // -1 becomes 5.
    idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
    if (!lua_istable(L, idx)) return false;
    luaL_checkstack(L, 3, "record nested too deep");
    // Every key must name a field: a misspelt field is refused rather than dropped.
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        // Drops the value but leaves the key, which lua_next needs to continue. The type test
        // precedes lua_tostring, which would convert a number key in place and confuse the
        // traversal.
        lua_pop(L, 1);
        if (lua_type(L, -1) != LUA_TSTRING || type.IndexOf(lua_tostring(L, -1)) < 0) {
            lua_pop(L, 1);
            return false;
        }
    }
    engine::Value::Record record = type.Default();
    const auto& fields = type.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        lua_getfield(L, idx, fields[i].name.c_str());
        bool ok = lua_isnil(L, -1) || ReadValue(L, -1, fields[i], record.fields[i]);
        lua_pop(L, 1);
        if (!ok) return false;
    }
    // Assigned only after every field has converted, so a failed read leaves out untouched.
    out = engine::Value(std::move(record));
    return true;
}

void PushRecordView(lua_State* L, engine::Object& owner, const engine::MemberInfo& member) {
    PushViewCache(L);
    // The member's address in the key keeps two view members of one object apart.
    lua_pushfstring(L, "%d:%p", owner.GetInstanceID(), static_cast<const void*>(&member));
    lua_pushvalue(L, -1);
    lua_rawget(L, -3);
    if (!lua_isnil(L, -1)) {
        // The cached view takes the cache table's slot; popping the key then leaves just the view.
        lua_replace(L, -3);
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    void* mem = lua_newuserdata(L, sizeof(ViewBox));
    new (mem) ViewBox{engine::Ref<engine::Object>(&owner), &member};
    PushViewMeta(L);
    lua_setmetatable(L, -2);
    // cache, key, view -> cache[key] = view, leave the view
    lua_pushvalue(L, -1);
    // Gives view, cache, key, view; the rawset consumes the top two and the pop removes the cache.
    lua_insert(L, -4);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace script::detail
