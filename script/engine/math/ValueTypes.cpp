// Vector2, Vector3, Vector4, Quaternion, Color and Rect for scripts: plain tables with a
// metatable, passed by value. Written in Lua so that script arithmetic never crosses into
// C (LuaJIT compiles it); C++ reads and writes the fields directly (Stack.h).
#include <lua.hpp>

#include "script/Runtime.h"
#include "script/Stack.h"

namespace script::detail {
namespace {

constexpr const char kValueTypes[] = R"lua(
local sqrt, abs, min, max, sin, cos, acos, asin, atan2, floor = math.sqrt, math.abs, math.min, math.max,
  math.sin, math.cos, math.acos, math.asin, math.atan2, math.floor
local setmetatable, rawget, type, format = setmetatable, rawget, type, string.format
local Deg2Rad, Rad2Deg = math.pi / 180, 180 / math.pi
local kEpsilon = 1e-5

local function clamp01(t) if t < 0 then return 0 elseif t > 1 then return 1 end return t end

-- A value class: the class table is the instances' metatable. `getters` are computed
-- fields (v.magnitude), `statics` computed class fields (Vector3.zero, a fresh copy each time).
local function class(name, getters, statics)
  local C = {}
  C.__name = name
  C.__index = function(t, k)
    local m = rawget(C, k)
    if m ~= nil then return m end
    local g = getters[k]
    if g ~= nil then return g(t) end
    return nil
  end
  setmetatable(C, {
    __index = function(_, k) local s = statics[k]; if s ~= nil then return s() end end,
    __call = function(_, ...) return C.New(...) end,
  })
  return C
end

---------------------------------------------------------------------------- Vector3
local v3get, v3static = {}, {}
local Vector3 = class("Vector3", v3get, v3static)
local function V3(x, y, z) return setmetatable({x = x, y = y, z = z}, Vector3) end
function Vector3.New(x, y, z) return V3(x or 0, y or 0, z or 0) end
function Vector3:Set(x, y, z) self.x, self.y, self.z = x or 0, y or 0, z or 0 return self end
function Vector3:Clone() return V3(self.x, self.y, self.z) end
function Vector3:Get() return self.x, self.y, self.z end
function Vector3.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function Vector3.Cross(a, b) return V3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x) end
function Vector3.SqrMagnitude(v) return v.x * v.x + v.y * v.y + v.z * v.z end
function Vector3.Magnitude(v) return sqrt(v.x * v.x + v.y * v.y + v.z * v.z) end
function Vector3.Distance(a, b)
  local x, y, z = a.x - b.x, a.y - b.y, a.z - b.z
  return sqrt(x * x + y * y + z * z)
end
-- A normalized copy (v:Normalize() and Vector3.Normalize(v) alike); SetNormalize works in place.
function Vector3.Normalize(v)
  local m = sqrt(v.x * v.x + v.y * v.y + v.z * v.z)
  if m > kEpsilon then return V3(v.x / m, v.y / m, v.z / m) end
  return V3(0, 0, 0)
end
function Vector3:SetNormalize()
  local n = Vector3.Normalize(self)
  self.x, self.y, self.z = n.x, n.y, n.z
  return self
end
function Vector3.LerpUnclamped(a, b, t) return V3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t) end
function Vector3.Lerp(a, b, t) return Vector3.LerpUnclamped(a, b, clamp01(t)) end
function Vector3.MoveTowards(current, target, maxDelta)
  local dx, dy, dz = target.x - current.x, target.y - current.y, target.z - current.z
  local sq = dx * dx + dy * dy + dz * dz
  if sq == 0 or (maxDelta >= 0 and sq <= maxDelta * maxDelta) then return V3(target.x, target.y, target.z) end
  local f = maxDelta / sqrt(sq)
  return V3(current.x + dx * f, current.y + dy * f, current.z + dz * f)
end
function Vector3.Angle(from, to)
  local d = sqrt(Vector3.SqrMagnitude(from) * Vector3.SqrMagnitude(to))
  if d < 1e-15 then return 0 end
  local c = Vector3.Dot(from, to) / d
  if c > 1 then c = 1 elseif c < -1 then c = -1 end
  return acos(c) * Rad2Deg
end
function Vector3.ClampMagnitude(v, maxLength)
  local sq = Vector3.SqrMagnitude(v)
  if sq > maxLength * maxLength then
    local f = maxLength / sqrt(sq)
    return V3(v.x * f, v.y * f, v.z * f)
  end
  return V3(v.x, v.y, v.z)
end
function Vector3.Scale(a, b) return V3(a.x * b.x, a.y * b.y, a.z * b.z) end
function Vector3.Max(a, b) return V3(max(a.x, b.x), max(a.y, b.y), max(a.z, b.z)) end
function Vector3.Min(a, b) return V3(min(a.x, b.x), min(a.y, b.y), min(a.z, b.z)) end
function Vector3.Project(v, n)
  local sq = Vector3.SqrMagnitude(n)
  if sq < 1e-15 then return V3(0, 0, 0) end
  local f = Vector3.Dot(v, n) / sq
  return V3(n.x * f, n.y * f, n.z * f)
end
function Vector3.ProjectOnPlane(v, n)
  local p = Vector3.Project(v, n)
  return V3(v.x - p.x, v.y - p.y, v.z - p.z)
end
function Vector3.Reflect(d, n)
  local f = -2 * Vector3.Dot(n, d)
  return V3(f * n.x + d.x, f * n.y + d.y, f * n.z + d.z)
end
function Vector3.Equals(a, b) return a == b end
Vector3.__add = function(a, b) return V3(a.x + b.x, a.y + b.y, a.z + b.z) end
Vector3.__sub = function(a, b) return V3(a.x - b.x, a.y - b.y, a.z - b.z) end
Vector3.__mul = function(a, b)
  if type(a) == "number" then return V3(b.x * a, b.y * a, b.z * a) end
  if type(b) == "number" then return V3(a.x * b, a.y * b, a.z * b) end
  return V3(a.x * b.x, a.y * b.y, a.z * b.z)
end
Vector3.__div = function(a, d) return V3(a.x / d, a.y / d, a.z / d) end
Vector3.__unm = function(a) return V3(-a.x, -a.y, -a.z) end
-- Approximate, as the engine's vectors compare.
Vector3.__eq = function(a, b)
  local x, y, z = a.x - b.x, a.y - b.y, a.z - b.z
  return x * x + y * y + z * z < 9.999999e-11
end
Vector3.__tostring = function(v) return format("(%.2f, %.2f, %.2f)", v.x, v.y, v.z) end
v3get.magnitude = Vector3.Magnitude
v3get.sqrMagnitude = Vector3.SqrMagnitude
v3get.normalized = Vector3.Normalize
v3static.zero = function() return V3(0, 0, 0) end
v3static.one = function() return V3(1, 1, 1) end
v3static.up = function() return V3(0, 1, 0) end
v3static.down = function() return V3(0, -1, 0) end
v3static.left = function() return V3(-1, 0, 0) end
v3static.right = function() return V3(1, 0, 0) end
v3static.forward = function() return V3(0, 0, 1) end
v3static.back = function() return V3(0, 0, -1) end

---------------------------------------------------------------------------- Vector2
local v2get, v2static = {}, {}
local Vector2 = class("Vector2", v2get, v2static)
local function V2(x, y) return setmetatable({x = x, y = y}, Vector2) end
function Vector2.New(x, y) return V2(x or 0, y or 0) end
function Vector2:Set(x, y) self.x, self.y = x or 0, y or 0 return self end
function Vector2:Clone() return V2(self.x, self.y) end
function Vector2:Get() return self.x, self.y end
function Vector2.Dot(a, b) return a.x * b.x + a.y * b.y end
function Vector2.SqrMagnitude(v) return v.x * v.x + v.y * v.y end
function Vector2.Magnitude(v) return sqrt(v.x * v.x + v.y * v.y) end
function Vector2.Distance(a, b) local x, y = a.x - b.x, a.y - b.y return sqrt(x * x + y * y) end
function Vector2.Normalize(v)
  local m = sqrt(v.x * v.x + v.y * v.y)
  if m > kEpsilon then return V2(v.x / m, v.y / m) end
  return V2(0, 0)
end
function Vector2:SetNormalize() local n = Vector2.Normalize(self) self.x, self.y = n.x, n.y return self end
function Vector2.LerpUnclamped(a, b, t) return V2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t) end
function Vector2.Lerp(a, b, t) return Vector2.LerpUnclamped(a, b, clamp01(t)) end
function Vector2.Angle(from, to)
  local d = sqrt(Vector2.SqrMagnitude(from) * Vector2.SqrMagnitude(to))
  if d < 1e-15 then return 0 end
  local c = Vector2.Dot(from, to) / d
  if c > 1 then c = 1 elseif c < -1 then c = -1 end
  return acos(c) * Rad2Deg
end
function Vector2.MoveTowards(current, target, maxDelta)
  local dx, dy = target.x - current.x, target.y - current.y
  local sq = dx * dx + dy * dy
  if sq == 0 or (maxDelta >= 0 and sq <= maxDelta * maxDelta) then return V2(target.x, target.y) end
  local f = maxDelta / sqrt(sq)
  return V2(current.x + dx * f, current.y + dy * f)
end
function Vector2.Scale(a, b) return V2(a.x * b.x, a.y * b.y) end
Vector2.__add = function(a, b) return V2(a.x + b.x, a.y + b.y) end
Vector2.__sub = function(a, b) return V2(a.x - b.x, a.y - b.y) end
Vector2.__mul = function(a, b)
  if type(a) == "number" then return V2(b.x * a, b.y * a) end
  if type(b) == "number" then return V2(a.x * b, a.y * b) end
  return V2(a.x * b.x, a.y * b.y)
end
Vector2.__div = function(a, d) return V2(a.x / d, a.y / d) end
Vector2.__unm = function(a) return V2(-a.x, -a.y) end
Vector2.__eq = function(a, b) local x, y = a.x - b.x, a.y - b.y return x * x + y * y < 9.999999e-11 end
Vector2.__tostring = function(v) return format("(%.2f, %.2f)", v.x, v.y) end
v2get.magnitude = Vector2.Magnitude
v2get.sqrMagnitude = Vector2.SqrMagnitude
v2get.normalized = Vector2.Normalize
v2static.zero = function() return V2(0, 0) end
v2static.one = function() return V2(1, 1) end
v2static.up = function() return V2(0, 1) end
v2static.down = function() return V2(0, -1) end
v2static.left = function() return V2(-1, 0) end
v2static.right = function() return V2(1, 0) end

---------------------------------------------------------------------------- Vector4
local v4get, v4static = {}, {}
local Vector4 = class("Vector4", v4get, v4static)
local function V4(x, y, z, w) return setmetatable({x = x, y = y, z = z, w = w}, Vector4) end
function Vector4.New(x, y, z, w) return V4(x or 0, y or 0, z or 0, w or 0) end
function Vector4:Set(x, y, z, w) self.x, self.y, self.z, self.w = x or 0, y or 0, z or 0, w or 0 return self end
function Vector4:Clone() return V4(self.x, self.y, self.z, self.w) end
function Vector4.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Vector4.SqrMagnitude(v) return Vector4.Dot(v, v) end
function Vector4.Magnitude(v) return sqrt(Vector4.Dot(v, v)) end
function Vector4.Distance(a, b) return Vector4.Magnitude(a - b) end
function Vector4.Normalize(v)
  local m = Vector4.Magnitude(v)
  if m > kEpsilon then return V4(v.x / m, v.y / m, v.z / m, v.w / m) end
  return V4(0, 0, 0, 0)
end
function Vector4.LerpUnclamped(a, b, t)
  return V4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
end
function Vector4.Lerp(a, b, t) return Vector4.LerpUnclamped(a, b, clamp01(t)) end
Vector4.__add = function(a, b) return V4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w) end
Vector4.__sub = function(a, b) return V4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w) end
Vector4.__mul = function(a, b)
  if type(a) == "number" then a, b = b, a end
  return V4(a.x * b, a.y * b, a.z * b, a.w * b)
end
Vector4.__div = function(a, d) return V4(a.x / d, a.y / d, a.z / d, a.w / d) end
Vector4.__unm = function(a) return V4(-a.x, -a.y, -a.z, -a.w) end
Vector4.__eq = function(a, b) return Vector4.SqrMagnitude(a - b) < 9.999999e-11 end
Vector4.__tostring = function(v) return format("(%.2f, %.2f, %.2f, %.2f)", v.x, v.y, v.z, v.w) end
v4get.magnitude = Vector4.Magnitude
v4get.sqrMagnitude = Vector4.SqrMagnitude
v4get.normalized = Vector4.Normalize
v4static.zero = function() return V4(0, 0, 0, 0) end
v4static.one = function() return V4(1, 1, 1, 1) end

---------------------------------------------------------------------------- Quaternion
local qget, qstatic = {}, {}
local Quaternion = class("Quaternion", qget, qstatic)
local function Q(x, y, z, w) return setmetatable({x = x, y = y, z = z, w = w}, Quaternion) end
function Quaternion.New(x, y, z, w) return Q(x or 0, y or 0, z or 0, w or 1) end
function Quaternion:Set(x, y, z, w) self.x, self.y, self.z, self.w = x or 0, y or 0, z or 0, w or 1 return self end
function Quaternion:Clone() return Q(self.x, self.y, self.z, self.w) end
local function qmul(a, b)
  return Q(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
           a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
           a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
           a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end
local function rotate(q, v)
  -- v' = v + w t + q.xyz x t, with t = 2 (q.xyz x v)
  local qx, qy, qz, qw = q.x, q.y, q.z, q.w
  local tx = 2 * (qy * v.z - qz * v.y)
  local ty = 2 * (qz * v.x - qx * v.z)
  local tz = 2 * (qx * v.y - qy * v.x)
  return V3(v.x + qw * tx + (qy * tz - qz * ty),
            v.y + qw * ty + (qz * tx - qx * tz),
            v.z + qw * tz + (qx * ty - qy * tx))
end
function Quaternion.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Quaternion.AngleAxis(angle, axis)
  local n = Vector3.Normalize(axis)
  local h = angle * Deg2Rad * 0.5
  local s = sin(h)
  return Q(n.x * s, n.y * s, n.z * s, cos(h))
end
-- Degrees, applied about z, then x, then y.
function Quaternion.Euler(x, y, z)
  if type(x) == "table" then x, y, z = x.x, x.y, x.z end
  local hx, hy, hz = x * Deg2Rad * 0.5, y * Deg2Rad * 0.5, z * Deg2Rad * 0.5
  local qx = Q(sin(hx), 0, 0, cos(hx))
  local qy = Q(0, sin(hy), 0, cos(hy))
  local qz = Q(0, 0, sin(hz), cos(hz))
  return qmul(qmul(qy, qx), qz)
end
local function repeat360(a)
  a = a - floor(a / 360) * 360
  if a >= 360 - 1e-4 then a = 0 end
  return a
end
function Quaternion.ToEulerAngles(q)
  local x, y, z, w = q.x, q.y, q.z, q.w
  local sx = 2 * (w * x - y * z)
  local ex, ey, ez
  if sx > 0.99999 or sx < -0.99999 then
    ex = (sx > 0 and 90 or -90)
    ey = atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z)) * Rad2Deg
    ez = 0
  else
    ex = asin(sx) * Rad2Deg
    ey = atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y)) * Rad2Deg
    ez = atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z)) * Rad2Deg
  end
  return V3(repeat360(ex), repeat360(ey), repeat360(ez))
end
function Quaternion.Inverse(q)
  local n = Quaternion.Dot(q, q)
  if n < 1e-12 then return Q(0, 0, 0, 1) end
  return Q(-q.x / n, -q.y / n, -q.z / n, q.w / n)
end
function Quaternion.Normalize(q)
  local m = sqrt(Quaternion.Dot(q, q))
  if m < 1e-12 then return Q(0, 0, 0, 1) end
  return Q(q.x / m, q.y / m, q.z / m, q.w / m)
end
function Quaternion:SetNormalize()
  local n = Quaternion.Normalize(self)
  self.x, self.y, self.z, self.w = n.x, n.y, n.z, n.w
  return self
end
function Quaternion.Angle(a, b)
  local d = abs(Quaternion.Dot(a, b))
  if d > 1 then d = 1 end
  if d > 1 - 1e-6 then return 0 end
  return acos(d) * 2 * Rad2Deg
end
function Quaternion.LerpUnclamped(a, b, t)
  local s = Quaternion.Dot(a, b) < 0 and -1 or 1
  return Quaternion.Normalize(Q(a.x + (b.x * s - a.x) * t, a.y + (b.y * s - a.y) * t,
                                a.z + (b.z * s - a.z) * t, a.w + (b.w * s - a.w) * t))
end
function Quaternion.Lerp(a, b, t) return Quaternion.LerpUnclamped(a, b, clamp01(t)) end
function Quaternion.SlerpUnclamped(a, b, t)
  local d = Quaternion.Dot(a, b)
  local bx, by, bz, bw = b.x, b.y, b.z, b.w
  if d < 0 then d, bx, by, bz, bw = -d, -bx, -by, -bz, -bw end
  if d > 0.9995 then return Quaternion.LerpUnclamped(a, Q(bx, by, bz, bw), t) end
  local theta = acos(d)
  local s = sin(theta)
  local wa, wb = sin((1 - t) * theta) / s, sin(t * theta) / s
  return Q(a.x * wa + bx * wb, a.y * wa + by * wb, a.z * wa + bz * wb, a.w * wa + bw * wb)
end
function Quaternion.Slerp(a, b, t) return Quaternion.SlerpUnclamped(a, b, clamp01(t)) end
function Quaternion.RotateTowards(from, to, maxDegrees)
  local angle = Quaternion.Angle(from, to)
  if angle == 0 then return Q(to.x, to.y, to.z, to.w) end
  return Quaternion.SlerpUnclamped(from, to, min(1, maxDegrees / angle))
end
local function fromBasis(m00, m01, m02, m10, m11, m12, m20, m21, m22)
  local trace = m00 + m11 + m22
  if trace > 0 then
    local s = sqrt(trace + 1) * 2
    return Q((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s)
  elseif m00 > m11 and m00 > m22 then
    local s = sqrt(1 + m00 - m11 - m22) * 2
    return Q(0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s)
  elseif m11 > m22 then
    local s = sqrt(1 + m11 - m00 - m22) * 2
    return Q((m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s)
  else
    local s = sqrt(1 + m22 - m00 - m11) * 2
    return Q((m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s)
  end
end
function Quaternion.LookRotation(forward, up)
  up = up or V3(0, 1, 0)
  local f = Vector3.Normalize(forward)
  if Vector3.SqrMagnitude(f) < 1e-12 then return Q(0, 0, 0, 1) end
  local r = Vector3.Cross(up, f)
  if Vector3.SqrMagnitude(r) < 1e-12 then
    -- up parallel to forward: the shortest turn from +z, as the engine does
    return Quaternion.FromToRotation(V3(0, 0, 1), f)
  end
  r = Vector3.Normalize(r)
  local u = Vector3.Cross(f, r)
  return fromBasis(r.x, u.x, f.x, r.y, u.y, f.y, r.z, u.z, f.z)
end
function Quaternion.FromToRotation(from, to)
  local a, b = Vector3.Normalize(from), Vector3.Normalize(to)
  local d = Vector3.Dot(a, b)
  if d > 1 - 1e-6 then return Q(0, 0, 0, 1) end
  if d < -1 + 1e-6 then
    local axis = Vector3.Cross(V3(1, 0, 0), a)
    if Vector3.SqrMagnitude(axis) < 1e-6 then axis = Vector3.Cross(V3(0, 1, 0), a) end
    return Quaternion.AngleAxis(180, axis)
  end
  local c = Vector3.Cross(a, b)
  return Quaternion.Normalize(Q(c.x, c.y, c.z, 1 + d))
end
Quaternion.__mul = function(a, b)
  if b.w == nil then return rotate(a, b) end
  return qmul(a, b)
end
Quaternion.__eq = function(a, b) return Quaternion.Dot(a, b) > 1 - 1e-6 end
Quaternion.__tostring = function(q) return format("(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w) end
qget.eulerAngles = Quaternion.ToEulerAngles
qget.normalized = Quaternion.Normalize
qstatic.identity = function() return Q(0, 0, 0, 1) end

---------------------------------------------------------------------------- Color
local cget, cstatic = {}, {}
local Color = class("Color", cget, cstatic)
local function C4(r, g, b, a) return setmetatable({r = r, g = g, b = b, a = a}, Color) end
function Color.New(r, g, b, a) return C4(r or 0, g or 0, b or 0, a or 1) end
function Color:Set(r, g, b, a) self.r, self.g, self.b, self.a = r or 0, g or 0, b or 0, a or 1 return self end
function Color:Clone() return C4(self.r, self.g, self.b, self.a) end
function Color.LerpUnclamped(x, y, t)
  return C4(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t)
end
function Color.Lerp(x, y, t) return Color.LerpUnclamped(x, y, clamp01(t)) end
Color.__add = function(x, y) return C4(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a) end
Color.__sub = function(x, y) return C4(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a) end
Color.__mul = function(x, y)
  if type(x) == "number" then x, y = y, x end
  if type(y) == "number" then return C4(x.r * y, x.g * y, x.b * y, x.a * y) end
  return C4(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a)
end
Color.__div = function(x, d) return C4(x.r / d, x.g / d, x.b / d, x.a / d) end
Color.__eq = function(x, y)
  return abs(x.r - y.r) < kEpsilon and abs(x.g - y.g) < kEpsilon and abs(x.b - y.b) < kEpsilon and abs(x.a - y.a) < kEpsilon
end
Color.__tostring = function(c) return format("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a) end
cget.grayscale = function(c) return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b end
local function constant(r, g, b, a) return function() return C4(r, g, b, a) end end
cstatic.white = constant(1, 1, 1, 1)
cstatic.black = constant(0, 0, 0, 1)
cstatic.red = constant(1, 0, 0, 1)
cstatic.green = constant(0, 1, 0, 1)
cstatic.blue = constant(0, 0, 1, 1)
cstatic.yellow = constant(1, 0.92156863, 0.015686275, 1)
cstatic.cyan = constant(0, 1, 1, 1)
cstatic.magenta = constant(1, 0, 1, 1)
cstatic.gray = constant(0.5, 0.5, 0.5, 1)
cstatic.grey = cstatic.gray
cstatic.clear = constant(0, 0, 0, 0)

---------------------------------------------------------------------------- Rect
local rget, rstatic = {}, {}
local Rect = class("Rect", rget, rstatic)
local function R(x, y, w, h) return setmetatable({x = x, y = y, width = w, height = h}, Rect) end
function Rect.New(x, y, w, h) return R(x or 0, y or 0, w or 0, h or 0) end
function Rect.MinMaxRect(xmin, ymin, xmax, ymax) return R(xmin, ymin, xmax - xmin, ymax - ymin) end
function Rect:Set(x, y, w, h) self.x, self.y, self.width, self.height = x or 0, y or 0, w or 0, h or 0 return self end
function Rect:Clone() return R(self.x, self.y, self.width, self.height) end
function Rect:Contains(p)
  local x0, x1 = min(self.x, self.x + self.width), max(self.x, self.x + self.width)
  local y0, y1 = min(self.y, self.y + self.height), max(self.y, self.y + self.height)
  return p.x >= x0 and p.x < x1 and p.y >= y0 and p.y < y1
end
function Rect:Overlaps(o)
  return o.x < self.x + self.width and o.x + o.width > self.x and o.y < self.y + self.height and o.y + o.height > self.y
end
Rect.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.width == b.width and a.height == b.height end
Rect.__tostring = function(r) return format("(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height) end
rget.xMin = function(r) return r.x end
rget.yMin = function(r) return r.y end
rget.xMax = function(r) return r.x + r.width end
rget.yMax = function(r) return r.y + r.height end
rget.center = function(r) return V2(r.x + r.width / 2, r.y + r.height / 2) end
rget.size = function(r) return V2(r.width, r.height) end
rget.position = function(r) return V2(r.x, r.y) end
rget.min = function(r) return V2(r.x, r.y) end
rget.max = function(r) return V2(r.x + r.width, r.y + r.height) end
rstatic.zero = function() return R(0, 0, 0, 0) end

---------------------------------------------------------------------------- Vector2Int
-- Integer pairs (grid cells, pairs in data files). New truncates towards zero, as a cast does.
local v2iget, v2istatic = {}, {}
local Vector2Int = class("Vector2Int", v2iget, v2istatic)
local function whole(n)
  n = n or 0
  if n >= 0 then return floor(n) end
  return -floor(-n)
end
local function V2I(x, y) return setmetatable({x = x, y = y}, Vector2Int) end
function Vector2Int.New(x, y) return V2I(whole(x), whole(y)) end
function Vector2Int:Set(x, y) self.x, self.y = whole(x), whole(y) return self end
function Vector2Int:Clone() return V2I(self.x, self.y) end
function Vector2Int:Get() return self.x, self.y end
Vector2Int.__add = function(a, b) return V2I(a.x + b.x, a.y + b.y) end
Vector2Int.__sub = function(a, b) return V2I(a.x - b.x, a.y - b.y) end
Vector2Int.__eq = function(a, b) return a.x == b.x and a.y == b.y end
Vector2Int.__tostring = function(v) return format("(%d, %d)", v.x, v.y) end
v2iget.magnitude = function(v) return sqrt(v.x * v.x + v.y * v.y) end
v2iget.sqrMagnitude = function(v) return v.x * v.x + v.y * v.y end
v2istatic.zero = function() return V2I(0, 0) end
v2istatic.one = function() return V2I(1, 1) end

_G.Vector2, _G.Vector3, _G.Vector4, _G.Quaternion, _G.Color, _G.Rect = Vector2, Vector3, Vector4, Quaternion, Color, Rect
_G.Vector2Int = Vector2Int
return Vector2, Vector3, Vector4, Quaternion, Color, Rect, Vector2Int
)lua";

}  // namespace

// Runs the Lua chunk once for a state, which sets the class globals and returns the same tables,
// then files those tables in the registry for C++. Call it before PushValueMeta, which reads those
// entries. A new type must be added at the same position in the chunk's return list and in
// ValueTypeId, or C++ would attach the wrong metatable. The registry keeps the original tables, so
// a script that reassigns the global Vector3 does not change what C++ uses.
void InstallValueTypes(lua_State* L) {
    // The length leaves out the literal's closing zero byte, which is not part of the Lua source.
    // The `=` makes Lua print the chunk name as it stands, so errors read `valuetypes:LINE:`
    // instead of quoting the source. On failure the message is on top of the stack, which is where
    // lua_error expects it.
    if (luaL_loadbuffer(L, kValueTypes, sizeof(kValueTypes) - 1, "=valuetypes") != 0) lua_error(L);
    // Lua trims or pads the results to kValueTypeCount, so a mismatch raises no error here: too
    // small a count drops the last classes, too large a one stores nil. The chunk returns seven,
    // with Vector2 first and Vector2Int last, so the loop below starts at index 6 with Vector2Int
    // and ends at 0 with Vector2. The call is unprotected, so an error in the chunk goes to the
    // caller's handler.
    lua_call(L, 0, kValueTypeCount);
    // Returned in ValueTypeId order; the last one is on top.
    for (int i = kValueTypeCount - 1; i >= 0; --i) SetRegistry(L, &kValueMetaKeys[i]);
}

// Pushes the class table, which doubles as the metatable of its instances, so a table that C++
// builds and gives this metatable has the same operators, methods and getters as one made by a
// script. `which` is a ValueTypeId, from 0 to kValueTypeCount - 1, and is not checked. The
// registry key is the address of the array element, not its content, so lookups must go through
// this same array.
void PushValueMeta(lua_State* L, int which) { PushRegistry(L, &kValueMetaKeys[which]); }

}  // namespace script::detail
