/*
 * Converts rays, bounds and hit records between C++ values and Lua tables through Stack
 * specializations built on shared field helpers. Push fills a new table and, for Ray and Bounds,
 * attaches the global class table, so BindPhysics has to have defined those globals. In the other
 * direction Check asks Is, which looks for one telling field, and then lets Get copy the fields
 * out. Editing a table therefore doesn't change the C++ record it came from.
 */
#pragma once
// Ray, Bounds and the hit records as script values: Ray and Bounds are tables with the
// class tables of the same names as metatables (Ray.New(o, d), Bounds.New(c, size)); hit
// records are plain tables (point, normal, distance, collider, transform).
#include "engine/math/Bounds.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Ray.h"
#include "script/Stack.h"

namespace script {
namespace detail {
// Expects the value on top of the stack and leaves it there either way: lua_setmetatable pops the
// class table, and the other branch pops whatever the global held.
inline void SetMetaFromGlobal(lua_State* L, const char* cls) {
    lua_getglobal(L, cls);
    if (lua_istable(L, -1)) lua_setmetatable(L, -2);
    else lua_pop(L, 1);
}
// The table must be on top. Once Push has added the value the table sits at -2, and lua_setfield
// pops the value again.
template <class V>
void SetField(lua_State* L, const char* key, const V& v) {
    Stack<V>::Push(L, v);
    lua_setfield(L, -2, key);
}
template <class V>
V GetField(lua_State* L, int idx, const char* key) {
    lua_getfield(L, idx, key);
    V v = Stack<V>::Get(L, -1);
    lua_pop(L, 1);
    return v;
}
// The table test comes first because lua_getfield raises an error on, say, a number. The lookup
// honours __index, so an inherited or computed field counts too.
inline bool HasField(lua_State* L, int idx, const char* key) {
    if (!lua_istable(L, idx)) return false;
    lua_getfield(L, idx, key);
    bool has = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return has;
}
}  // namespace detail

template <>
struct Stack<engine::Ray> {
    static void Push(lua_State* L, const engine::Ray& r) {
        lua_createtable(L, 0, 2);
        detail::SetField(L, "origin", r.origin);
        detail::SetField(L, "direction", r.direction);
        detail::SetMetaFromGlobal(L, "Ray");
    }
    static engine::Ray Get(lua_State* L, int idx) {
        // Makes a relative index absolute: with 5 values on the stack, -1 becomes 5.
        // Pseudo-indices would come out wrong, so idx must be an ordinary stack slot.
        idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        engine::Ray r;
        r.origin = detail::GetField<engine::Vector3>(L, idx, "origin");
        // Kept as given: the queries refuse a NaN or zero direction themselves.
        engine::Vector3 d = detail::GetField<engine::Vector3>(L, idx, "direction");
        // (0, 0, 5) becomes (0, 0, 1). A zero vector fails the test, and so does a NaN, since
        // ordering comparisons with NaN are false.
        r.direction = d.sqrMagnitude() > 0 ? d.normalized() : d;
        // Only NaN differs from itself, so one NaN component is enough to keep the whole direction
        // as given.
        if (d.x != d.x || d.y != d.y || d.z != d.z) r.direction = d;
        return r;
    }
    static engine::Ray Check(lua_State* L, int idx) {
        if (!Is(L, idx)) detail::ArgTypeError(L, idx, "Ray");
        return Get(L, idx);
    }
    static bool Is(lua_State* L, int idx) { return detail::HasField(L, idx, "origin"); }
};

template <>
struct Stack<engine::Bounds> {
    static void Push(lua_State* L, const engine::Bounds& b) {
        // Only two fields are stored; size, min and max come from the metatable's getters.
        lua_createtable(L, 0, 2);
        detail::SetField(L, "center", b.center);
        detail::SetField(L, "extents", b.extents);
        detail::SetMetaFromGlobal(L, "Bounds");
    }
    static engine::Bounds Get(lua_State* L, int idx) {
        idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        engine::Bounds b;
        b.center = detail::GetField<engine::Vector3>(L, idx, "center");
        b.extents = detail::GetField<engine::Vector3>(L, idx, "extents");
        return b;
    }
    static engine::Bounds Check(lua_State* L, int idx) {
        if (!Is(L, idx)) detail::ArgTypeError(L, idx, "Bounds");
        return Get(L, idx);
    }
    static bool Is(lua_State* L, int idx) { return detail::HasField(L, idx, "extents"); }
};

template <>
struct Stack<engine::RaycastHit> {
    static void Push(lua_State* L, const engine::RaycastHit& h) {
        lua_createtable(L, 0, 5);
        detail::SetField(L, "point", h.point);
        detail::SetField(L, "normal", h.normal);
        detail::SetField(L, "distance", h.distance);
        detail::SetField<engine::Collider*>(L, "collider", h.collider);
        detail::SetField<engine::Transform*>(L, "transform", h.transform());
    }
    // A hit record a script hands back (to a C++ callback it calls): the same table.
    static engine::RaycastHit Get(lua_State* L, int idx) {
        idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        engine::RaycastHit h;
        // Anything but a table yields a default record here, while Check insists on a point field.
        if (!lua_istable(L, idx)) return h;
        h.point = detail::GetField<engine::Vector3>(L, idx, "point");
        h.normal = detail::GetField<engine::Vector3>(L, idx, "normal");
        h.distance = detail::GetField<float>(L, idx, "distance");
        h.collider = detail::GetField<engine::Collider*>(L, idx, "collider");
        return h;
    }
    static engine::RaycastHit Check(lua_State* L, int idx) {
        if (!Is(L, idx)) detail::ArgTypeError(L, idx, "RaycastHit");
        return Get(L, idx);
    }
    static bool Is(lua_State* L, int idx) { return detail::HasField(L, idx, "point"); }
};

// Has fraction on top of the 3D fields, and only Push, so these hits go to scripts but are not
// read back.
template <>
struct Stack<engine::RaycastHit2D> {
    static void Push(lua_State* L, const engine::RaycastHit2D& h) {
        lua_createtable(L, 0, 6);
        detail::SetField(L, "point", h.point);
        detail::SetField(L, "normal", h.normal);
        detail::SetField(L, "distance", h.distance);
        detail::SetField(L, "fraction", h.fraction);
        detail::SetField<engine::Collider*>(L, "collider", h.collider);
        detail::SetField<engine::Transform*>(L, "transform", h.transform());
    }
};

}  // namespace script
