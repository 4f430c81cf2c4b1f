// Physics as scripts see it: the collider and body classes, the queries of Physics and
// Physics2D (out parameters come back as extra results: `local ok, hit = Physics.Raycast(ray)`),
// and the Ray and Bounds value types.
#include <lua.hpp>

#include <tuple>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "script/Binding.h"
#include "script/engine/EngineBinders.h"
#include "script/engine/physics/PhysicsValues.h"

namespace script {
namespace {

using engine::Collider;
using engine::Physics;
using engine::Quaternion;
using engine::Ray;
using engine::RaycastHit;
using engine::Vector2;
using engine::Vector3;

// Lookup tries the class table first, then the getters, so size, min and max are computed from
// center and extents on every read. There is no __newindex: assigning b.size would store a plain
// field that hides the getter. Bounds.New with center (0,0,0) and size (2,4,6) has extents
// (1,2,3); encapsulating (3,0,0) gives min (-1,-2,-3) and max (3,2,3), hence extents (2,2,3) and
// center (1,0,0). New clones the origin or center, so later edits to the caller's vector don't
// move the value.
constexpr const char kRayBounds[] = R"lua(
local setmetatable, rawget = setmetatable, rawget
local function class(name, getters)
  local C = {__name = name}
  C.__index = function(t, k)
    local m = rawget(C, k)
    if m ~= nil then return m end
    local g = getters[k]
    if g ~= nil then return g(t) end
  end
  setmetatable(C, {__call = function(_, ...) return C.New(...) end})
  return C
end

Ray = class("Ray", {})
function Ray.New(origin, direction)
  return setmetatable({origin = origin:Clone(), direction = Vector3.Normalize(direction)}, Ray)
end
function Ray:GetPoint(distance) return self.origin + self.direction * distance end
Ray.__tostring = function(r) return "Ray(" .. tostring(r.origin) .. ", " .. tostring(r.direction) .. ")" end

Bounds = class("Bounds", {
  size = function(b) return b.extents * 2 end,
  min = function(b) return b.center - b.extents end,
  max = function(b) return b.center + b.extents end,
})
function Bounds.New(center, size)
  return setmetatable({center = center:Clone(), extents = size * 0.5}, Bounds)
end
function Bounds:SetMinMax(mn, mx)
  self.extents = (mx - mn) * 0.5
  self.center = mn + self.extents
end
function Bounds:Contains(p)
  local a, b = self.min, self.max
  return p.x >= a.x and p.x <= b.x and p.y >= a.y and p.y <= b.y and p.z >= a.z and p.z <= b.z
end
function Bounds:Encapsulate(p)
  if getmetatable(p) == Bounds then self:Encapsulate(p.min) self:Encapsulate(p.max) return end
  self:SetMinMax(Vector3.Min(self.min, p), Vector3.Max(self.max, p))
end
function Bounds:Expand(amount)
  if type(amount) == "number" then amount = Vector3.New(amount, amount, amount) end
  self.extents = self.extents + amount * 0.5
end
function Bounds:Intersects(o)
  local a, b, c, d = self.min, self.max, o.min, o.max
  return a.x <= d.x and b.x >= c.x and a.y <= d.y and b.y >= c.y and a.z <= d.z and b.z >= c.z
end
function Bounds:ClosestPoint(p) return Vector3.Min(Vector3.Max(p, self.min), self.max) end
Bounds.__tostring = function(b) return "Bounds(" .. tostring(b.center) .. ", " .. tostring(b.extents) .. ")" end
)lua";

using Hit = std::tuple<bool, std::optional<RaycastHit>>;
// A miss returns an empty optional, so a script can't mistake an unfilled record for a hit.
Hit Cast(const Ray& ray, float maxDistance, int mask) {
    RaycastHit hit;
    if (!Physics::Raycast(ray, &hit, maxDistance, mask)) return {false, std::nullopt};
    return {true, hit};
}
// Passes the direction on as the script gave it, whereas a Ray argument has had its direction
// normalized by Stack<engine::Ray>::Get.
Hit CastFrom(Vector3 origin, Vector3 direction, float maxDistance, int mask) {
    RaycastHit hit;
    if (!Physics::Raycast(origin, direction, &hit, maxDistance, mask)) return {false, std::nullopt};
    return {true, hit};
}
// These replace what the shorter Raycast overloads omit: Raycast(r, 10) runs as Cast(r, 10,
// kDefault), and Raycast(r) as Cast(r, kInf, kDefault).
constexpr float kInf = Physics::Infinity;
constexpr int kDefault = Physics::DefaultRaycastLayers;

void BindPhysicsClasses(lua_State* L) {
    // The numbers jump from 2 to 5. AddForce casts the script's integer straight to
    // engine::ForceMode, so they must equal the engine's enumerators.
    Enum(L, "ForceMode", {{"Force", 0}, {"Impulse", 1}, {"VelocityChange", 2}, {"Acceleration", 5}});
    // Bit flags, with the combined names being sums: FreezePosition is 2 + 4 + 8 = 14,
    // FreezeRotation is 16 + 32 + 64 = 112, and FreezeAll is 14 + 112 = 126.
    Enum(L, "RigidbodyConstraints",
         {{"None", 0}, {"FreezePositionX", 2}, {"FreezePositionY", 4}, {"FreezePositionZ", 8},
          {"FreezeRotationX", 16}, {"FreezeRotationY", 32}, {"FreezeRotationZ", 64}, {"FreezePosition", 14},
          {"FreezeRotation", 112}, {"FreezeAll", 126}});
    // A script gets bounds as a new Bounds table, so changing that table leaves the collider as it
    // was.
    Class<Collider>(L, "Collider")
        .Property("bounds", &Collider::bounds)
        .Property("attachedRigidbody", &Collider::attachedRigidbody);
    Class<engine::BoxCollider>(L, "BoxCollider");
    Class<engine::SphereCollider>(L, "SphereCollider");
    Class<engine::CapsuleCollider>(L, "CapsuleCollider");
    Class<engine::BoxCollider2D>(L, "BoxCollider2D");
    Class<engine::CircleCollider2D>(L, "CircleCollider2D");
    // The short AddForce passes no mode and leaves the choice to the engine. Lambdas spell out
    // both argument lists because default arguments are lost when a function is bound by pointer.
    Class<engine::Rigidbody>(L, "Rigidbody")
        .Method("AddForce", [](engine::Rigidbody& b, Vector3 f) { b.AddForce(f); })
        .Method("AddForce", [](engine::Rigidbody& b, Vector3 f, int mode) {
            b.AddForce(f, static_cast<engine::ForceMode>(mode));
        });
}

// Each argument count has its own overload. Forms of equal length, such as (Ray, float) and
// (Vector3, Vector3), differ only in their types, so a new overload must stay distinguishable that
// way. The overlap, box and capsule queries leave omitted arguments to the engine's own defaults.
void BindQueries(lua_State* L) {
    Class<Physics>(L, "Physics")
        .StaticField("IgnoreRaycastLayer", &Physics::IgnoreRaycastLayer)
        .StaticField("DefaultRaycastLayers", &Physics::DefaultRaycastLayers)
        .StaticField("AllLayers", &Physics::AllLayers)
        .StaticProperty("gravity", &Physics::gravity, &Physics::SetGravity)
        .StaticProperty("queriesHitTriggers", &Physics::queriesHitTriggers, &Physics::SetQueriesHitTriggers)
        .StaticProperty("queriesHitBackfaces", &Physics::queriesHitBackfaces, &Physics::SetQueriesHitBackfaces)
        .StaticMethod("Raycast", [](Ray r) { return Cast(r, kInf, kDefault); })
        .StaticMethod("Raycast", [](Ray r, float d) { return Cast(r, d, kDefault); })
        .StaticMethod("Raycast", [](Ray r, float d, int mask) { return Cast(r, d, mask); })
        .StaticMethod("Raycast", [](Vector3 o, Vector3 dir) { return CastFrom(o, dir, kInf, kDefault); })
        .StaticMethod("Raycast", [](Vector3 o, Vector3 dir, float d) { return CastFrom(o, dir, d, kDefault); })
        .StaticMethod("Raycast",
                      [](Vector3 o, Vector3 dir, float d, int mask) { return CastFrom(o, dir, d, mask); })
        .StaticMethod("OverlapSphere", [](Vector3 c, float r) { return Physics::OverlapSphere(c, r); })
        .StaticMethod("OverlapSphere", [](Vector3 c, float r, int mask) { return Physics::OverlapSphere(c, r, mask); })
        .StaticMethod("OverlapBox", [](Vector3 c, Vector3 h) { return Physics::OverlapBox(c, h); })
        .StaticMethod("OverlapBox", [](Vector3 c, Vector3 h, Quaternion q) { return Physics::OverlapBox(c, h, q); })
        .StaticMethod("OverlapBox",
                      [](Vector3 c, Vector3 h, Quaternion q, int mask) { return Physics::OverlapBox(c, h, q, mask); })
        .StaticMethod("BoxCastAll", [](Vector3 c, Vector3 h, Vector3 d) { return Physics::BoxCastAll(c, h, d); })
        .StaticMethod("BoxCastAll",
                      [](Vector3 c, Vector3 h, Vector3 d, Quaternion q) { return Physics::BoxCastAll(c, h, d, q); })
        .StaticMethod("BoxCastAll",
                      [](Vector3 c, Vector3 h, Vector3 d, Quaternion q, float m) {
                          // The rotation comes before the distance, so a script that wants to
                          // limit the distance must pass a rotation too.
                          return Physics::BoxCastAll(c, h, d, q, m);
                      })
        .StaticMethod("BoxCastAll",
                      [](Vector3 c, Vector3 h, Vector3 d, Quaternion q, float m, int mask) {
                          return Physics::BoxCastAll(c, h, d, q, m, mask);
                      })
        .StaticMethod("CapsuleCastAll",
                      [](Vector3 a, Vector3 b, float r, Vector3 d) { return Physics::CapsuleCastAll(a, b, r, d); })
        .StaticMethod("CapsuleCastAll",
                      [](Vector3 a, Vector3 b, float r, Vector3 d, float m) {
                          // No rotation is needed here, as the points a and b already fix how the
                          // capsule lies.
                          return Physics::CapsuleCastAll(a, b, r, d, m);
                      })
        .StaticMethod("CapsuleCastAll",
                      [](Vector3 a, Vector3 b, float r, Vector3 d, float m, int mask) {
                          return Physics::CapsuleCastAll(a, b, r, d, m, mask);
                      })
        .StaticMethod("SyncTransforms", &Physics::SyncTransforms);
    // Unlike the 3D Raycast, these return the engine's result as it is, with no leading boolean,
    // so scripts unpack the two differently.
    Class<engine::Physics2D>(L, "Physics2D")
        .StaticMethod("Raycast", [](Vector2 o, Vector2 d) { return engine::Physics2D::Raycast(o, d); })
        .StaticMethod("Raycast", [](Vector2 o, Vector2 d, float m) { return engine::Physics2D::Raycast(o, d, m); })
        .StaticMethod("Raycast",
                      [](Vector2 o, Vector2 d, float m, int mask) { return engine::Physics2D::Raycast(o, d, m, mask); });
}

}  // namespace

// The chunk runs first so that the Ray and Bounds globals exist before any such value is pushed;
// without them SetMetaFromGlobal would leave a bare table with no methods.
void BindPhysics(lua_State* L) {
    // The minus one drops the literal's closing NUL, which is not Lua source. The = makes error
    // messages show the chunk name as written. On failure the message is already on the stack,
    // where lua_error takes it.
    if (luaL_loadbuffer(L, kRayBounds, sizeof(kRayBounds) - 1, "=raybounds") != 0) lua_error(L);
    lua_call(L, 0, 0);
    BindPhysicsClasses(L);
    BindQueries(L);
}

}  // namespace script
