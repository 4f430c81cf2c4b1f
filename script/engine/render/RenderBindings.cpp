// The engine's rendering data as scripts see it: property blocks, renderers, meshes, sorting
// layers. Described members (materials, sortingOrder, vertices, ...) are properties already;
// this names the classes and adds the methods and enumerations.
#include <stdexcept>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "engine/assets/CreatedAssets.h"
#include "engine/assets/Shader.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/RectTransformUtility.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayer.h"
#include "engine/ui/RectTransform.h"
#include "script/Binding.h"
#include "script/engine/physics/PhysicsValues.h"
#include "script/engine/render/ParticleBindings.h"
#include "script/engine/EngineBinders.h"

namespace script {

namespace {

using engine::Mesh;

// Registers the engine's rendering types and publishes them to Lua: property blocks, renderers,
// meshes, cameras, rectangle helpers, debug shapes and sorting layers, with the particle systems
// bound last. Many methods forward straight to the engine; the lambdas choose an overload, fill in
// defaults, return out parameters as results or turn a refused call into an exception. Matrices
// cross over as flat lists of 16 numbers, written by Flat and read back by the bindposes setter,
// so both must use the same element order.
std::vector<float> Flat(const engine::Matrix4x4& m) {
    std::vector<float> out(16);
    for (int k = 0; k < 16; ++k) out[static_cast<std::size_t>(k)] = m[k];
    return out;
}

}  // namespace

void BindRender(lua_State* L) {
    // Comes before the classes below, which rely on the engine's descriptions for their plain
    // members and add just methods, statics and computed properties.
    engine::RegisterRenderTypes();
    using Str = const std::string&;
    using engine::Color;
    using engine::MaterialPropertyBlock;
    using engine::Vector4;
    Enum<engine::ShadowCastingMode>(L, "ShadowCastingMode");
    Enum<engine::ParticleSystemRenderMode>(L, "ParticleSystemRenderMode");

    // Ids first: a string parameter also takes a number.
    Class<MaterialPropertyBlock>(L, "MaterialPropertyBlock")
        .Constructor<>()
        .Method("SetFloat", [](MaterialPropertyBlock& b, int id, float v) { b.SetFloat(id, v); })
        .Method("SetFloat", [](MaterialPropertyBlock& b, Str name, float v) { b.SetFloat(name, v); })
        .Method("SetVector", [](MaterialPropertyBlock& b, int id, Vector4 v) { b.SetVector(id, v); })
        .Method("SetVector", [](MaterialPropertyBlock& b, Str name, Vector4 v) { b.SetVector(name, v); })
        .Method("SetColor", [](MaterialPropertyBlock& b, int id, Color v) { b.SetColor(id, v); })
        .Method("SetColor", [](MaterialPropertyBlock& b, Str name, Color v) { b.SetColor(name, v); })
        .Method("GetFloat", [](const MaterialPropertyBlock& b, int id) { return b.GetFloat(id); })
        .Method("GetFloat", [](const MaterialPropertyBlock& b, Str name) { return b.GetFloat(name); })
        .Method("GetVector", [](const MaterialPropertyBlock& b, int id) { return b.GetVector(id); })
        .Method("GetVector", [](const MaterialPropertyBlock& b, Str name) { return b.GetVector(name); })
        .Method("GetColor", [](const MaterialPropertyBlock& b, int id) { return b.GetColor(id); })
        .Method("GetColor", [](const MaterialPropertyBlock& b, Str name) { return b.GetColor(name); })
        .Method("Clear", &MaterialPropertyBlock::Clear)
        .Property("isEmpty", &MaterialPropertyBlock::isEmpty);

    using engine::Renderer;
    // GetPropertyBlock returns nothing: it works on the block the script passes in, so one block
    // can be reused for many renderers. The usual sequence is get, change, then set, because
    // changing the block afterwards is a separate step from handing it to the renderer.
    Class<Renderer>(L, "Renderer")
        .Method("GetPropertyBlock", [](const Renderer& r, MaterialPropertyBlock& b) { r.GetPropertyBlock(b); })
        .Method("SetPropertyBlock", [](Renderer& r, MaterialPropertyBlock* b) { r.SetPropertyBlock(b); });
    Class<engine::MeshRenderer>(L, "MeshRenderer");
    Class<engine::SkinnedMeshRenderer>(L, "SkinnedMeshRenderer")
        .Method("BakeMesh", [](const engine::SkinnedMeshRenderer& r, Mesh* out) {
            // The mesh is the caller's to supply, for example one from Mesh.New(). A null pointer
            // is stopped here, with a message naming the method, before the engine would be asked
            // to write into it.
            if (!out) throw std::invalid_argument("SkinnedMeshRenderer.BakeMesh: needs a mesh");
            r.BakeMesh(out);
        });
    Class<engine::SpriteRenderer>(L, "SpriteRenderer");
    Class<engine::SpriteMask>(L, "SpriteMask");
    using engine::LineRenderer;
    Class<LineRenderer>(L, "LineRenderer")
        .Method("SetPosition", [](LineRenderer& r, int index, engine::Vector3 p) {
            // The engine reports a refused index by returning false, which a script could easily
            // miss, so it becomes an error. If index 4 is refused on a line of four points, the
            // message shows index 4 beside positionCount 4.
            if (!r.SetPosition(index, p))
                throw std::out_of_range("LineRenderer.SetPosition: index " + std::to_string(index) +
                                        " out of bounds (positionCount " + std::to_string(r.positionCount()) + ")");
        })
        .Method("GetPosition", &LineRenderer::GetPosition);
    Class<engine::ParticleSystemRenderer>(L, "ParticleSystemRenderer");
    Class<engine::MeshFilter>(L, "MeshFilter");

    // New is a static method in place of a constructor because the mesh has to be owned on the
    // engine side: the unique_ptr is moved into CreatedAssets::Keep, and the script receives what
    // Keep returns.
    Class<Mesh>(L, "Mesh")
        .StaticMethod("New", [] { return engine::CreatedAssets::Keep(std::make_unique<Mesh>()); })
        .Method("Clear", &Mesh::Clear)
        // Bind poses as lists of 16 numbers, column-major.
        .Property("bindposes",
                  [](const Mesh& m) {
                      // Builds a new list of lists on each read, one inner list per pose. Editing
                      // it does not touch the mesh; the script has to assign the whole property
                      // again.
                      std::vector<std::vector<float>> out;
                      for (const auto& p : m.bindposes()) out.push_back(Flat(p));
                      return out;
                  },
                  [](Mesh& m, std::vector<std::vector<float>> list) {
                      // Poses are gathered in a separate vector and handed over only when all have
                      // passed, so one malformed entry leaves the mesh's present poses in place.
                      std::vector<engine::Matrix4x4> poses;
                      for (const auto& f : list) {
                          // Must precede the copy below, which reads elements 0 to 15 without a
                          // check. A pose of 12 numbers, such as a 3 by 4 matrix, is refused and
                          // not padded.
                          if (f.size() != 16) throw std::invalid_argument("Mesh.bindposes: each pose is 16 numbers");
                          engine::Matrix4x4 p;
                          // The exact reverse of Flat, so a list read from one mesh can be
                          // assigned to another unchanged. Being column-major, element k is row k
                          // % 4 of column k / 4: element 13 is row 1, column 3.
                          for (int k = 0; k < 16; ++k) p[k] = f[static_cast<std::size_t>(k)];
                          poses.push_back(p);
                      }
                      m.SetBindposes(std::move(poses));
                  });

    using engine::Camera;
    using engine::Vector2;
    using engine::Vector3;
    // The static properties are lambdas evaluated on access, so they follow cameras as they come
    // and go. allCamerasCount fetches the full list just to take its size; a script that needs
    // both should read allCameras once.
    Class<Camera>(L, "Camera")
        .StaticProperty("main", [] { return Camera::main(); })
        .StaticProperty("current", [] { return Camera::current(); })
        .StaticProperty("allCameras", [] { return Camera::allCameras(); })
        .StaticProperty("allCamerasCount", [] { return static_cast<int>(Camera::allCameras().size()); })
        .StaticMethod("SetupCurrent", [](Camera* c) { Camera::SetupCurrent(c); })
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
        .Method("ResetAspect", &Camera::ResetAspect)
        .Method("ScreenPointToRay", &Camera::ScreenPointToRay);

    using engine::RectTransform;
    using engine::RectTransformUtility;
    Class<RectTransformUtility>(L, "RectTransformUtility")
        .StaticMethod("WorldToScreenPoint",
                      [](Camera* c, Vector3 w) { return RectTransformUtility::WorldToScreenPoint(c, w); })
        // Out parameters come back as a second result: local ok, p = ...
        .StaticMethod("ScreenPointToLocalPointInRectangle",
                      [](RectTransform* rt, Vector2 s, Camera* c) {
                          Vector2 local;
                          // The point is returned whatever the outcome, so a script must test the
                          // first result before using the second.
                          const bool ok = RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, s, c, local);
                          return std::tuple<bool, Vector2>{ok, local};
                      })
        .StaticMethod("ScreenPointToWorldPointInRectangle",
                      [](RectTransform* rt, Vector2 s, Camera* c) {
                          Vector3 world;
                          // Same pattern as above, but the point is a Vector3 in world space.
                          const bool ok = RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, s, c, world);
                          return std::tuple<bool, Vector3>{ok, world};
                      })
        .StaticMethod("RectangleContainsScreenPoint",
                      [](RectTransform* rt, Vector2 s) { return RectTransformUtility::RectangleContainsScreenPoint(rt, s); })
        .StaticMethod("RectangleContainsScreenPoint", [](RectTransform* rt, Vector2 s, Camera* c) {
            return RectTransformUtility::RectangleContainsScreenPoint(rt, s, c);
        });

    // This frame's debug shapes; colours default to white, circles lie on the ground.
    using engine::DebugDraw;
    using OptColor = std::optional<Color>;
    // Omitted trailing arguments arrive as empty optionals and are filled in here. Circle(p, 2)
    // draws a white circle whose normal is up, in 32 segments of 11.25 degrees each; WireBox(c, s)
    // is white and unrotated. The colour comes before the other optional arguments in each
    // signature.
    Class<DebugDraw>(L, "DebugDraw")
        .StaticMethod("Line", [](Vector3 a, Vector3 b, OptColor c) { DebugDraw::Line(a, b, c.value_or(Color::white())); })
        .StaticMethod("WireBox",
                      [](Vector3 centre, Vector3 size, OptColor c, std::optional<engine::Quaternion> rotation) {
                          DebugDraw::WireBox(centre, size, c.value_or(Color::white()),
                                             rotation.value_or(engine::Quaternion::identity()));
                      })
        .StaticMethod("Circle",
                      [](Vector3 centre, float radius, OptColor c, std::optional<Vector3> normal, std::optional<int> segments) {
                          DebugDraw::Circle(centre, radius, c.value_or(Color::white()), normal.value_or(Vector3::up()),
                                            segments.value_or(32));
                      })
        .StaticProperty("segmentCount", [] { return static_cast<int>(DebugDraw::Segments().size()); })
        .StaticMethod("Clear", [] { DebugDraw::Clear(); });

    using engine::SortingLayer;
    // A layer's id and its sorting value are separate numbers: NameToID yields an id, and
    // GetLayerValueFromID turns that id into the value.
    Class<SortingLayer>(L, "SortingLayer")
        .StaticMethod("NameToID", [](Str name) { return SortingLayer::NameToID(name); })
        .StaticMethod("IDToName", [](int id) { return SortingLayer::IDToName(id); })
        .StaticMethod("IsValid", [](int id) { return SortingLayer::IsValid(id); })
        .StaticMethod("GetLayerValueFromID", [](int id) { return SortingLayer::GetLayerValueFromID(id); });
    // Completes the particle side, whose renderer class and render mode enumeration are already
    // bound above.
    BindParticles(L);
}

}  // namespace script
