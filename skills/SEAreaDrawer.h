#pragma once
// A ground warning: an indicator object (rectangle, circle or sector) loaded at the anchor,
// its mesh built from the definition, and a "progress" child that fills over `life`; the
// indicator goes when its life is over or the element is stopped.
#include <array>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "skills/SkillElements.h"

class SEAreaDrawer : public SEBase {
public:
    SEAreaDrawer(Skill* owner, std::shared_ptr<EBaseDefine> define);
    ~SEAreaDrawer() override;
    bool Play(LocationPtr source, LocationPtr target) override;
    void Stop(bool imme) override;
    void FixedStep() override;

    // The indicator mesh of a definition; false (mesh untouched) for a shape without one or
    // a size that is not finite. y = 0.1 lifts it off the ground.
    static bool BuildMesh(const AreaDrawerDefine& define, engine::Mesh& mesh);

    // Indicator assets by WarningShape; the last two are empty.
    static const std::array<std::string, 5> shapeResource;

    const AreaDrawerDefine& _define;
    engine::Ref<engine::GameObject> _drawer;
    double elTime = 0;
    engine::Ref<engine::Transform> _progress;
    engine::Ref<engine::MeshFilter> _progressMF;

private:
    void DestroyDrawer();
    std::unique_ptr<engine::Mesh> mesh_;
};
