#pragma once
// A grid of quads laid on the ground, one integer pair per cell (row by row: index = row x
// countX + column). Scripts build it (Create, then SetProperty and CreateMesh); a cell whose
// second value is -2 is hidden (drawn fully transparent). With genCollider a flat box covers it.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

class GridMeshRenderer : public engine::Behaviour {
    ENGINE_OBJECT(GridMeshRenderer, engine::Behaviour)
public:
    // The second value of a hidden cell.
    static constexpr int kHiddenCell = -2;

    int countX = 0;
    int countZ = 0;
    // Cell size along x and z; y is the grid's height above its object.
    engine::Vector3 spacing;
    bool genCollider = false;
    std::vector<engine::Vector2Int> gridProperty;
    engine::Ref<engine::MeshFilter> filter;
    engine::Ref<engine::Mesh> mesh;

    // Takes or adds the component on `go` and runs Init; null without an object.
    static GridMeshRenderer* Create(engine::GameObject* go, const engine::Vector3& size, const engine::Vector3& spacing,
                                    std::vector<engine::Vector2Int> property);
    // size.x by size.z cells with one entry each: centres the grid on the parent, lifted 0.005,
    // and builds the mesh. Any other count (or a size that is not two whole numbers of cells
    // at least 0) logs "city size wrong!!<x>*<z>!=<entries>" and changes nothing (false).
    bool Init(const engine::Vector3& size, const engine::Vector3& spacing, std::vector<engine::Vector2Int> property);
    // countX x countZ cells of (0, 0) with the current spacing.
    void DefaultInit();
    // The cell's pair (index below the cell count; others are ignored). The mesh follows at
    // the next CreateMesh.
    void SetProperty(int index, int propX, int propY);
    // Rebuilds the mesh (four vertices and two triangles a cell) and, with genCollider, the box.
    void CreateMesh();

    // A copy takes the cells (not a described member) and builds its own mesh from them.
    void OnClone(const engine::Component& original, const engine::CloneContext& context) override;
};
