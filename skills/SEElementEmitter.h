#pragma once
// Fires its OnHit children as volleys at points spread around the source (random or evenly
// spread angles and distances), or, with the skill's bullet features, as extra volleys and as
// straight and slanted lanes. Emitters have no components of their own.
#include <memory>

#include "skills/SkillElements.h"

// A bullet-feature group's level: how many of its three bits are set (0-3).
int BulletFeatureLevel(int flags, BulletFeature group);

class SEElementEmitter : public SEBase {
public:
    // The most children one volley plays (a lane counts as one).
    static constexpr int kMaxVolleyElements = 1024;
    // Straight lanes stand this far apart, slanted lanes step sideways by it.
    static constexpr float kLaneSpacing = 0.25f;

    SEElementEmitter(Skill* owner, std::shared_ptr<EBaseDefine> define);
    bool Play(LocationPtr source) override;
    void ActiveComponents(const EBaseDefine&) override {}
    void FixedStep() override;

    void UpdateTime(double time);
    void Emitter();

    const ElementEmitterDefine& _define;
    LocationPtr source;
    LocationPtr target;  // declared by the format, not used
    engine::Vector3 euler{};
    double nextLaunchTime = 0;
    int emitterTimes = 0;
    int emitterCount = 0;
    engine::Vector3 normalizeForward{0, 0, 1};
    int bulletFeature = 0;
    int maxEmitterTimes = 1;

private:
    bool Room();
    void WarnCap();
    void EmitPoint(int index);
    void EmitLanes();
    void EmitLane(const engine::Vector3& at, const engine::Quaternion& yaw, const engine::Vector3& aim);

    int playedInVolley_ = 0;
    bool warnedCap_ = false;
};
