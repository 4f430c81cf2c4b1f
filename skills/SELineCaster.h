#pragma once
// A line (chain, beam, tether) from a bone of one actor to a bone of another: its end grows
// toward the target, snaps on within 0.1 and then follows it; the vertex count grows with the
// length (never shrinks), an optional curve waves the middle, and the texture stretches and
// scrolls once linked.
#include <functional>
#include <memory>

#include "engine/assets/Material.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "skills/SkillElements.h"

class SELineCaster : public SEBase {
public:
    // The most vertices a line takes, whatever its length and spacing.
    static constexpr int kMaxVertices = 1024;
    // Within this distance of the target the growing end snaps on.
    static constexpr float kSnapDistance = 0.1f;

    SELineCaster(Skill* owner, std::shared_ptr<EBaseDefine> define);
    bool Play(LocationPtr source, LocationPtr target) override;
    void OnRendererLoaded(engine::Transform* trans) override;
    void FixedStep() override;

    // Unscaled seconds since start-up the wave runs on; tests put their own clock in.
    static std::function<double()>& RealClock();

    LocationPtr _sourceBone;
    LocationPtr _targetBone;
    LocationPtr _sourceRoot;
    const LineCasterDefine& _define;
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<engine::Material> lineMaterail;
    bool linked = false;
    bool isValid = true;
    int curSegments = 0;
    engine::Vector3 curPosition{};
    engine::Vector3 targetPoint{};
    engine::Vector3 sourcePoint{};
    engine::Vector3 rollCross{};

private:
    engine::Vector3 SourcePoint() const;
    engine::Vector3 TargetPoint() const;
    void Layout(float len);

    double perPointLength_ = 1;
    double perUVLength_ = 3;
};
