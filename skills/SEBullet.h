#pragma once
// The projectile element: flies from a bone of one actor toward a bone of another (or a fixed
// range along that line), optionally arcing, turning and homing, sweeps a box along each
// step's path and reports each object it touches once, stops at scene walls, and plays its
// OnDestroy children where it ends. The skill manager steps it, so it outlives its skill.
#include <memory>
#include <unordered_set>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "skills/SkillElements.h"

class SEBullet : public SEBase {
public:
    // More flying bullets than this in one world and Play refuses (nested OnHit bullets
    // multiply per hit).
    static constexpr int kMaxFlyingBullets = 5000;
    // The start is moved this far back along the flight line, so a target touching the
    // muzzle is still swept.
    static constexpr float kPullBack = 0.3f;
    // Smallest half-extent of the swept box.
    static constexpr float kMinHalfExtent = 0.001f;

    SEBullet(Skill* owner, std::shared_ptr<EBaseDefine> define);

    bool Play(LocationPtr source, LocationPtr target) override;
    engine::Vector3 GetPosition() const override { return position; }
    engine::Quaternion GetRotation() const override { return rotation; }
    void OnRendererLoaded(engine::Transform* _trans) override;
    void Stop(bool imme) override;
    void FixedStep() override;
    // Its swept box and a short trail behind it.
    void DrawGizmos() override;

    // Lays out the flight line; false when it is not finite.
    bool Run();
    void SetTransform();
    void UpdateTimeMode();
    void UpdateDistanceMode();
    void PlayHit(engine::Transform* targetTrans);
    bool IsNewHit(engine::Transform* t);
    // Lets go of the skill once the bullet is over (the manager calls it as it drops the
    // bullet), so a bullet kept by its parent element does not keep its skill alive.
    void ReleaseOwner() { ownerHold_.reset(); }

    LocationPtr _sourceRoot;
    LocationPtr _sourceBone;
    LocationPtr _targetBone;
    const BulletDefine& _define;
    float maxDisatance = 0;  // declared by the format, not used
    double curSpeed = 0;
    float delay = 0;  // declared by the format, not used
    bool callDestroyFunc = false;
    engine::Vector3 startPoint{};
    engine::Vector3 targetPoint{};
    engine::Vector3 newPosition{};
    engine::Vector3 position{};
    engine::Quaternion rotation = engine::Quaternion::identity();
    double targetDistance = 0;
    double curDistance = 0;
    double runningDelay = 0;
    double trackPercent = 0;
    bool hit = false;
    std::unique_ptr<std::unordered_set<int>> hitList;
    engine::Ref<engine::Transform> _rendererRoot;

private:
    engine::Vector3 AimPoint() const;
    engine::Vector3 BonePlacement() const;
    double FlightStep() const;
    bool Finite() const;
    void Abort(const char* why);

    // Hit and destroy children are played through the skill, which may already be over and
    // dropped by everyone else while this bullet flies on.
    std::shared_ptr<Skill> ownerHold_;
};
