// Hit shapes and bullet sweeps on fixed-seed random scenes, cross-checked against plain
// geometry: a sphere unit is hit by a circle when the centres are within the two radii, by a
// rectangle when its centre is within its radius of the box, by a swept capsule when within
// both radii of the segment it covers (both points, swept on by the move), and by a bullet when within its radius of the box grown
// along the flight (the swept box as a box stretched over the path). Units too close to an
// edge for float rounding to decide are left out of the comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "skills/SEBullet.h"
#include "skills/SECollider.h"
#include "tests/skills/SkillTestSupport.h"

using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using namespace skilltest;

namespace {

constexpr float kMargin = 0.02f;

struct Sphere {
    std::string name;
    Vector3 at;
    float r;
};

// Distance from p to the box of half extents h centred at the origin (p in the box's frame).
float BoxDistance(const Vector3& p, const Vector3& h) {
    const float dx = std::max(std::fabs(p.x) - h.x, 0.0f);
    const float dy = std::max(std::fabs(p.y) - h.y, 0.0f);
    const float dz = std::max(std::fabs(p.z) - h.z, 0.0f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float SegmentDistance(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    const float t = len2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return Vector3::Distance(p, a + ab * t);
}

class SkillHitOracleTest : public SkillWorldTest {
protected:
    void SetUp() override {
        SkillWorldTest::SetUp();
        engine::RegisterPhysicsTypes();
        caster_ = Actor("Caster");
    }
    void Scene(unsigned seed) {
        for (const auto& go : objects_) engine::Object::DestroyImmediate(go.get());
        objects_.clear();
        units_.clear();
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(-10, 10), radius(0.3f, 0.8f);
        for (int i = 0; i < 60; ++i) {
            Sphere s{"U" + std::to_string(i), {pos(rng), 0, pos(rng)}, radius(rng)};
            Ref<engine::GameObject> go = Actor(s.name.c_str(), s.at);
            go->SetLayer(13);
            go->AddComponent<engine::SphereCollider>()->SetRadius(s.r);
            units_.push_back(s);
            objects_.push_back(go);
        }
    }
    std::shared_ptr<Skill> Cast(std::shared_ptr<EBaseDefine> def, Transform* target = nullptr) {
        hits_.clear();
        return Played(Data({std::move(def)}), [&](Skill& s) {
            s.SetSource(caster_->transform());
            if (target) s.SetTarget(target);
            s.layer = 12;
            s.onHitCall = Callback<Transform*, Vector3>([this](Transform* t, Vector3) { hits_.insert(t->gameObject()->name()); });
        });
    }
    // Compares the hits with the oracle's distance per unit (inside when <= 0).
    void Compare(const std::function<float(const Sphere&)>& gap, const std::string& what) {
        int decided = 0;
        for (const Sphere& u : units_) {
            const float g = gap(u);
            if (std::fabs(g) < kMargin) continue;
            ++decided;
            EXPECT_EQ(hits_.count(u.name) == 1, g < 0) << what << ": " << u.name << " gap " << g;
        }
        EXPECT_GT(decided, 50) << what;
    }

    Ref<engine::GameObject> caster_;
    std::vector<Sphere> units_;
    std::vector<Ref<engine::GameObject>> objects_;
    std::set<std::string> hits_;
};

TEST_F(SkillHitOracleTest, ShapesAndSweepsAgreeWithGeometryOnRandomScenes) {
    int hitsSeen = 0;
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Scene(seed);
        std::mt19937 rng(seed * 7919u);
        std::uniform_real_distribution<float> pos(-8, 8), size(0.5f, 3.5f), yaw(0, 360);
        for (int i = 0; i < 15; ++i) {
            const Vector3 c{pos(rng), 0, pos(rng)};
            const float r = size(rng), w = size(rng), turn = yaw(rng);
            caster_->transform()->SetPositionAndRotation(c, Quaternion::Euler(0, turn, 0));
            // Circle.
            Cast(Def<ColliderDefine>([&](ColliderDefine& d) {
                d.colliderShape = CollideShape::Circle;
                d.radiu = r;
            }));
            hitsSeen += static_cast<int>(hits_.size());
            Compare([&](const Sphere& u) { return Vector3::Distance(u.at, c) - (r + u.r); }, "circle");
            // Rectangle of half extents (r, 1, w), turned with the caster.
            Cast(Def<ColliderDefine>([&](ColliderDefine& d) {
                d.colliderShape = CollideShape::Rect;
                d.radiu = r;
                d.radiu2 = w;
            }));
            hitsSeen += static_cast<int>(hits_.size());
            const Quaternion inv = Quaternion::Inverse(Quaternion::Euler(0, turn, 0));
            Compare([&](const Sphere& u) { return BoxDistance(inv * (u.at - c), {r, 1, w}) - u.r; }, "rect");
            // Capsule swept from c to the next point in one step.
            const Vector3 to{pos(rng), 0, pos(rng)};
            auto capsule = Cast(Def<ColliderDefine>([&](ColliderDefine& d) {
                d.colliderShape = CollideShape::Collider;
                d.radiu = 0.6;
                d.maxCount = -1;
            }));
            caster_->transform()->SetPosition(to);
            Step();
            hitsSeen += static_cast<int>(hits_.size());
            // The capsule spans both points and is swept on by the move itself, so it reaches one
            // move past the current position.
            Compare([&](const Sphere& u) { return SegmentDistance(u.at, c, to + (to - c)) - (0.6f + u.r); }, "capsule");
            capsule->Stop(true);
            Step();
        }
        // Bullets: a box of half extents h flying from its pulled-back start to the target.
        for (int i = 0; i < 10; ++i) {
            const Vector3 from{pos(rng), 0, pos(rng)}, target{pos(rng), 0, pos(rng)};
            caster_->transform()->SetPositionAndRotation(from, Quaternion::identity());
            Ref<engine::GameObject> aim = Actor("Aim", target);
            const Vector3 h{0.2f, 0.2f, 0.4f};
            auto s = Cast(Def<BulletDefine>([&](BulletDefine& d) {
                d.colliderSize = h;
                d.speedStart = 20;
            }),
                          aim->transform());
            Step(200);
            EXPECT_EQ(SkillManager::GetInstance()->FlyingBulletCount(), 0);
            hitsSeen += static_cast<int>(hits_.size());
            const Vector3 dir = (target - from).normalized();
            const Vector3 start = from - dir * SEBullet::kPullBack;
            const float length = Vector3::Distance(start, target);
            const Quaternion face = Quaternion::Inverse(Quaternion::LookRotation(dir, Vector3::up()));
            Compare(
                [&](const Sphere& u) {
                    // In the flight's frame the swept box spans z from -h.z to length + h.z.
                    Vector3 p = face * (u.at - start);
                    p.z -= length / 2;
                    return BoxDistance(p, {h.x, h.y, h.z + length / 2}) - u.r;
                },
                "bullet");
            engine::Object::DestroyImmediate(aim.get());
        }
    }
    EXPECT_GT(hitsSeen, 100) << "the scenes are dense enough to hit";
}

}  // namespace
