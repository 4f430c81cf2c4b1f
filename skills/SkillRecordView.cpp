/*
 * Hands shared C++ skill records to Lua as userdata, each holding a shared pointer that keeps its
 * record alive and a ViewKind that tells the record's type. The push functions set up the
 * metatable and the cache, then PushView returns the cached userdata for the record's address or
 * makes one. Index finds a field by name in the record's field list and pushes its value; for
 * child records that leads back to the push functions. The To functions go the other way, from a
 * Lua value to the shared pointer.
 */
#include "skills/SkillRecordView.h"

#include <string>

#include "engine/log/EnumTable.h"
#include "script/RecordValues.h"
#include "script/Stack.h"
#include "skills/SkillFields.h"

namespace {

constexpr const char* kMeta = "pennacrest.SkillRecordView";
// Registry table: record address -> its live view (weak values, so views die with Lua's use).
constexpr const char* kCache = "pennacrest.SkillRecordViews";

enum class ViewKind { Data, Define, Component };

// The pointer's type is erased, so kind must match what was pushed. A define or component is
// stored as its base, EBaseDefine or SCDataBase, and must be cast back to that same base, not
// straight to a derived type.
struct View {
    std::shared_ptr<const void> keep;
    ViewKind kind;
};

// Used for display only, in tostring and in the read-only error. Audio has no name of its own here
// and shows as the base.
const char* DefineClassName(const EBaseDefine& d) {
    switch (d.eType) {
    case SkillElemType::Bind: return "EffectDefine";
    case SkillElemType::Collide: return "ColliderDefine";
    case SkillElemType::Bullet: return "BulletDefine";
    case SkillElemType::Move: return "MoveDefine";
    case SkillElemType::Animation: return "AnimationDefine";
    case SkillElemType::Misc: return "MiscDefine";
    case SkillElemType::LineRenderer: return "LineCasterDefine";
    case SkillElemType::Event: return "EventDefine";
    case SkillElemType::AreaDrawer: return "AreaDrawerDefine";
    case SkillElemType::ElementEmitter: return "ElementEmitterDefine";
    case SkillElemType::Audio: break;
    }
    return "EBaseDefine";
}

const char* ComponentClassName(const SCDataBase& c) {
    if (dynamic_cast<const SCDataEffect*>(&c)) return "SCDataEffect";
    if (dynamic_cast<const SCDataAudio*>(&c)) return "SCDataAudio";
    if (dynamic_cast<const SCDataLineRender*>(&c)) return "SCDataLineRender";
    return "SCDataBase";
}

// Leaves exactly one value on the Lua stack: nil for a null record, else its view. PushViews and
// Index count on that.
void PushView(lua_State* L, std::shared_ptr<const void> keep, ViewKind kind) {
    if (!keep) {
        lua_pushnil(L);
        return;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kCache);
    lua_pushlightuserdata(L, const_cast<void*>(keep.get()));
    lua_rawget(L, -2);
    // Found: only the cache table beneath is removed. A cached address cannot belong to a newer
    // record, because the view found there still keeps its own record alive.
    if (!lua_isnil(L, -1)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    void* mem = lua_newuserdata(L, sizeof(View));
    // Lua hands out raw memory, so the View is constructed in place. This comes before the
    // metatable is set, since from then on __gc will run the destructor.
    new (mem) View{keep, kind};
    luaL_getmetatable(L, kMeta);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<void*>(keep.get()));
    lua_pushvalue(L, -2);
    // The stack holds cache, view, address, view, so the cache is at -4. The rawset takes the top
    // two, and the remove below drops the cache from under the view that is returned.
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

// Converters go over as plain tables with type and JsonObj, copied on each read, so a script that
// changes one does not touch the record. C++ entry 0 becomes Lua index 1.
template <class Converter>
void PushConverters(lua_State* L, const std::vector<Converter>& list) {
    lua_createtable(L, static_cast<int>(list.size()), 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        lua_createtable(L, 0, 2);
        lua_pushinteger(L, static_cast<lua_Integer>(list[i].type));
        lua_setfield(L, -2, "type");
        lua_pushlstring(L, list[i].JsonObj.data(), list[i].JsonObj.size());
        lua_setfield(L, -2, "JsonObj");
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

// A fresh array of the records' views.
template <class T>
void PushViews(lua_State* L, const std::vector<std::shared_ptr<T>>& items, void (*push)(lua_State*, const std::shared_ptr<const T>&)) {
    lua_createtable(L, static_cast<int>(items.size()), 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each push adds one value, which rawseti takes off again. A null item becomes nil at its
        // index and leaves a gap in the array.
        push(L, items[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

// Returns true with one value pushed, or false with nothing pushed when the name is unknown. A new
// SkillFieldKind needs its own case: without one this would return true with nothing pushed, and
// Index would return whatever was on top of the stack.
template <class Root>
bool PushField(lua_State* L, const Root& record, const SkillFieldList<Root>& list, const char* name) {
    const SkillField<Root>* f = list.Find(name);
    if (!f) return false;
    switch (f->kind) {
    case SkillFieldKind::Bool: lua_pushboolean(L, f->template Get<bool>(record)); break;
    case SkillFieldKind::Int:
    case SkillFieldKind::Enum: lua_pushinteger(L, f->template Get<int>(record)); break;
    case SkillFieldKind::Double: lua_pushnumber(L, f->template Get<double>(record)); break;
    case SkillFieldKind::String: script::Stack<std::string>::Push(L, f->template Get<std::string>(record)); break;
    case SkillFieldKind::Vector2: script::Stack<engine::Vector2>::Push(L, f->template Get<engine::Vector2>(record)); break;
    case SkillFieldKind::Vector3: script::Stack<engine::Vector3>::Push(L, f->template Get<engine::Vector3>(record)); break;
    case SkillFieldKind::Quaternion:
        script::Stack<engine::Quaternion>::Push(L, f->template Get<engine::Quaternion>(record));
        break;
    case SkillFieldKind::Curve: {
        const auto& curve = f->template Get<engine::AnimationCurve>(record);
        if (curve.keys().empty()) lua_pushnil(L);  // a curve the file left out
        else script::Stack<engine::AnimationCurve>::Push(L, curve);
        break;
    }
    case SkillFieldKind::DefineConverters: PushConverters(L, f->template Get<std::vector<EffectBaseConverter>>(record)); break;
    case SkillFieldKind::ComponentConverters: PushConverters(L, f->template Get<std::vector<SCDataConverter>>(record)); break;
    case SkillFieldKind::ComponentDatas:
        PushViews(L, f->template Get<std::vector<std::shared_ptr<SCDataBase>>>(record), &PushSkillComponentView);
        break;
    case SkillFieldKind::Defines:
        PushViews(L, f->template Get<std::vector<std::shared_ptr<EBaseDefine>>>(record), &PushSkillDefineView);
        break;
    }
    return true;
}

// Raises a Lua error, and so does not return, when the first argument is not a view.
View& CheckView(lua_State* L) { return *static_cast<View*>(luaL_checkudata(L, 1, kMeta)); }

const char* ClassName(const View& v) {
    switch (v.kind) {
    case ViewKind::Data: return "SkillData";
    case ViewKind::Define: return DefineClassName(*static_cast<const EBaseDefine*>(v.keep.get()));
    case ViewKind::Component: return ComponentClassName(*static_cast<const SCDataBase*>(v.keep.get()));
    }
    return "?";
}

int Index(lua_State* L) {
    const View& v = CheckView(L);
    const char* name = luaL_checkstring(L, 2);
    bool found = false;
    switch (v.kind) {
    case ViewKind::Data: {
        const auto& d = *static_cast<const SkillData*>(v.keep.get());
        found = PushField(L, d, SkillData::Fields(), name);
        break;
    }
    case ViewKind::Define: {
        const auto& d = *static_cast<const EBaseDefine*>(v.keep.get());
        // The record itself supplies the field list here, while SkillData has one static list for
        // all its records.
        found = PushField(L, d, d.fields(), name);
        break;
    }
    case ViewKind::Component: {
        const auto& c = *static_cast<const SCDataBase*>(v.keep.get());
        found = PushField(L, c, c.fields(), name);
        break;
    }
    }
    if (!found) lua_pushnil(L);  // a field of another kind: nil, as for a missing table key
    return 1;
}

// Lua calls this for every assignment to a view, since userdata has no raw fields. luaL_error does
// not return; the return only suits the signature.
int NewIndex(lua_State* L) {
    const View& v = CheckView(L);
    return luaL_error(L, "%s.%s is read-only: skill data is shared by every instance of the skill", ClassName(v),
                      luaL_checkstring(L, 2));
}

int ToString(lua_State* L) {
    const View& v = CheckView(L);
    lua_pushfstring(L, "%s: %p", ClassName(v), v.keep.get());
    return 1;
}

// Only destroys the View, which gives up its share of the record; Lua frees the memory block
// itself.
int Gc(lua_State* L) {
    static_cast<View*>(luaL_checkudata(L, 1, kMeta))->~View();
    return 0;
}

// Called before every push, so it must be cheap and repeatable. luaL_newmetatable leaves the
// metatable on the stack whether it is new or not, hence the pop after the block.
void EnsureMeta(lua_State* L) {
    if (luaL_newmetatable(L, kMeta)) {
        lua_pushcfunction(L, &Index);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &NewIndex);
        lua_setfield(L, -2, "__newindex");
        lua_pushcfunction(L, &ToString);
        lua_setfield(L, -2, "__tostring");
        lua_pushcfunction(L, &Gc);
        lua_setfield(L, -2, "__gc");
        // Makes getmetatable in a script return this string instead of the table that holds __gc.
        // The C API ignores it, so ToView still sees the real metatable.
        lua_pushliteral(L, "SkillRecordView");
        lua_setfield(L, -2, "__metatable");
    }
    lua_pop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, kCache);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_setfield(L, LUA_REGISTRYINDEX, kCache);
    } else {
        lua_pop(L, 1);
    }
}

}  // namespace

void PushSkillDataView(lua_State* L, const std::shared_ptr<const SkillData>& data) {
    EnsureMeta(L);
    PushView(L, data, ViewKind::Data);
}
void PushSkillDefineView(lua_State* L, const std::shared_ptr<const EBaseDefine>& define) {
    EnsureMeta(L);
    PushView(L, define, ViewKind::Define);
}
void PushSkillComponentView(lua_State* L, const std::shared_ptr<const SCDataBase>& component) {
    EnsureMeta(L);
    PushView(L, component, ViewKind::Component);
}

namespace {
// Tests for a view without raising an error, unlike CheckView. When there is no metatable nothing
// has been pushed, so the early return leaves the stack as it was.
const View* ToView(lua_State* L, int idx) {
    if (!lua_isuserdata(L, idx) || !lua_getmetatable(L, idx)) return nullptr;
    luaL_getmetatable(L, kMeta);
    const bool same = lua_rawequal(L, -1, -2);
    // Restores the stack before idx is used again, so that a negative index still means the same
    // value.
    lua_pop(L, 2);
    return same ? static_cast<const View*>(lua_touserdata(L, idx)) : nullptr;
}
}  // namespace

// All views share one metatable, so kind is tested before the cast. The result shares ownership:
// the record stays valid even if Lua collects the view.
std::shared_ptr<const SkillData> ToSkillDataView(lua_State* L, int idx) {
    const View* v = ToView(L, idx);
    if (!v || v->kind != ViewKind::Data) return nullptr;
    return std::static_pointer_cast<const SkillData>(v->keep);
}

std::shared_ptr<const EBaseDefine> ToSkillDefineView(lua_State* L, int idx) {
    const View* v = ToView(L, idx);
    if (!v || v->kind != ViewKind::Define) return nullptr;
    return std::static_pointer_cast<const EBaseDefine>(v->keep);
}
