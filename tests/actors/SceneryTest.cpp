// Scenery components: nav data registration, the box obstacle agents path around while it is
// shown, birds that take off once in view, clouds that fade once off the screen.
#include "actors/Scenery.h"
#include "engine/core/Object.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "tests/actors/ActorsFixture.h"

using namespace actorstest;
using engine::Vector3;

namespace {

// Only the bird and cloud tests call TopCamera; the nav mesh tests measure paths and never ask
// what is in view.
class SceneryTest : public ActorsTest {
protected:
    // A camera straight above the origin seeing 10 x 10 units around it.
    void TopCamera() {
        // The tag is set along with the name so that the camera can be found as the main one.
        // orthographicSize is half the height of the view, so 5 shows z from -5 to 5. The pitch of
        // 90 degrees turns the view straight down, and because the projection is orthographic the
        // height of 20 does not change the scale.
        camGO = engine::GameObject::Create("Main Camera");
        camGO->SetTag("MainCamera");
        auto* cam = camGO->AddComponent<engine::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 5;
        camGO->transform()->SetPosition({0, 20, 0});
        camGO->transform()->SetEulerAngles({90, 0, 0});
    }
    // Sums the straight pieces between the path's corners. A failed search gives -1, which no real
    // length can equal, so it fails the comparisons below instead of passing as a short path. With
    // fewer than two corners the loop does not run and the length is 0.
    static float PathLength(Vector3 a, Vector3 b) {
        engine::NavMeshPath path;
        if (!engine::NavMesh::CalculatePath(a, b, 1, &path)) return -1;
        float len = 0;
        for (std::size_t i = 1; i < path.corners.size(); ++i) len += (path.corners[i] - path.corners[i - 1]).magnitude();
        return len;
    }
    engine::Ref<engine::GameObject> camGO;
};

}  // namespace

TEST_F(SceneryTest, NavDataRegisterWithoutAPathLeavesTheSurfaceAlone) {
    LoadNavMesh();
    engine::GameObject* surfaceGO = engine::GameObject::Find("Surface");
    ASSERT_NE(surfaceGO, nullptr);
    auto* surface = surfaceGO->GetComponent<engine::NavMeshSurface>();
    // The pointer is compared, not the contents, so even replacing the data with an equal copy
    // would be noticed.
    const engine::Object* before = surface->navMeshData().object.get();
    auto* reg = surfaceGO->AddComponent<NavmeshDataRegister>();
    EXPECT_TRUE(reg->navmeshAssetPath.empty());
    EXPECT_EQ(surface->navMeshData().object.get(), before);
    // No surface on the object: nothing to do either.
    engine::GameObject::Create("bare")->AddComponent<NavmeshDataRegister>();
    EXPECT_TRUE(log->errors.empty());
}

TEST_F(SceneryTest, AgentsPathAroundTheBoxOnlyWhileItIsShown) {
    LoadNavMesh();
    engine::Ref<engine::GameObject> box = engine::GameObject::Create("Box");
    box->transform()->SetPosition({4.5f, 0, 10});
    auto* obstacle = box->AddComponent<NavMeshBoxObstacle>();
    // Centred on x 4.5 and z 10, this box covers x 0.5 to 8.5 and z 9.5 to 10.5, so it lies across
    // the straight line from a to b.
    obstacle->Set({8, 2, 1});
    ASSERT_TRUE(obstacle->m_navMeshObstacle);
    EXPECT_EQ(obstacle->m_navMeshObstacle->shape, static_cast<int>(engine::NavMeshObstacleShape::Box));
    EXPECT_TRUE(obstacle->m_navMeshObstacle->size == (Vector3{8, 2, 1}));
    const Vector3 a{4.5f, 0.2f, 6}, b{4.5f, 0.2f, 14};
    // Steps run after each change of the obstacle and before the path is measured, so that the
    // mesh has been updated by then.
    Steps(2);
    const float around = PathLength(a, b);
    obstacle->Hide();
    EXPECT_FALSE(box->activeSelf());
    Steps(2);
    // With the box hidden the way is the plain distance from z 6 to z 14, which is 8. Round a box
    // with exactly these sides it would be about 5.3 + 1 + 5.3 = 11.6, so the margin of 0.5 below
    // is a loose one.
    const float straight = PathLength(a, b);
    EXPECT_NEAR(straight, 8.0f, 0.05f);
    EXPECT_GT(around, straight + 0.5f) << "round the box while it was shown";
    obstacle->Show();
    Steps(2);
    EXPECT_NEAR(PathLength(a, b), around, 0.05f);
    // A second Set must change the obstacle that is already there; one left behind at the old size
    // would go on blocking the wider strip.
    obstacle->Set({1, 2, 1});
    EXPECT_TRUE(obstacle->m_navMeshObstacle->size == (Vector3{1, 2, 1})) << "the same obstacle resized";
}

TEST_F(SceneryTest, BirdsTakeOffOnceWhenTheyComeIntoTheCentreOfTheView) {
    TopCamera();
    engine::Ref<engine::GameObject> flock = engine::GameObject::Create("Birds");
    flock->transform()->SetPosition({0, 0, 0});
    auto* ps = flock->AddComponent<engine::ParticleSystem>();
    // With automatic play off and the system stopped, a playing system can only be the
    // controller's doing.
    ps->main.playOnAwake = false;
    ps->Stop();
    auto* birds = flock->AddComponent<BirdController>();
    Steps(1);
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // The rectangle is the middle quarter of the screen on both axes, from 3/8 to 5/8. Its corner
    // is worked out in whole numbers and its width in floats: a screen 1366 wide gives 4098 / 8 =
    // 512 for x, but 341.5 for the width.
    EXPECT_EQ(birds->_screenRect.x, static_cast<float>(w * 3 / 8));
    EXPECT_EQ(birds->_screenRect.y, static_cast<float>(h * 3 / 8));
    EXPECT_EQ(birds->_screenRect.width, w / 4.0f);
    EXPECT_TRUE(birds->isHasPlay) << "in the centre at the first frame";
    EXPECT_TRUE(ps->isPlaying());
    // Leaving the centre and coming back must not start the birds again, so the flock is stopped
    // by hand, moved out for one step and then returned.
    ps->Stop();
    flock->transform()->SetPosition({4.5f, 0, 4.5f});
    Steps(1);
    flock->transform()->SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_FALSE(ps->isPlaying()) << "played once only";

    // A second flock is needed because the first one has already used up its single take-off. At
    // 4.5 it is inside the view, which reaches 5 along z, but well outside the middle quarter,
    // which reaches 1.25.
    engine::Ref<engine::GameObject> late = engine::GameObject::Create("LateBirds");
    late->transform()->SetPosition({4.5f, 0, 4.5f});
    auto* lps = late->AddComponent<engine::ParticleSystem>();
    lps->main.playOnAwake = false;
    lps->Stop();
    auto* lateBirds = late->AddComponent<BirdController>();
    Steps(2);
    EXPECT_FALSE(lateBirds->isHasPlay) << "near the edge of the view: not yet";
}

TEST_F(SceneryTest, CloudsOffTheScreenFadeWithinFadeTime) {
    TopCamera();
    engine::Ref<engine::GameObject> sky = engine::GameObject::Create("Clouds");
    auto* ps = sky->AddComponent<engine::ParticleSystem>();
    ps->main.playOnAwake = false;
    // In world space the particle positions set below are scene positions, whatever the transform
    // of the system. The zero start speed and the Stop keep the system from adding or moving
    // particles of its own.
    ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    ps->main.startSpeed = engine::MinMaxCurve{0.0f};
    ps->main.maxParticles = 8;
    ps->Stop();
    auto* clouds = sky->AddComponent<CloudController>();
    Steps(1);
    engine::Particle in, outLong, outShort;
    in.position = {0, 0, 0};
    in.remainingLifetime = in.startLifetime = 5;
    outLong.position = {500, 0, 0};
    outLong.remainingLifetime = outLong.startLifetime = 5;
    outShort.position = {-500, 0, 0};
    outShort.remainingLifetime = outShort.startLifetime = 1;
    const engine::Particle set[] = {in, outLong, outShort};
    ps->SetParticles(set);
    // Update is called by hand rather than through a step, so no simulated time passes and the
    // lifetimes can be compared exactly.
    clouds->Update();
    // The array has room for maxParticles, while the returned count covers just the three that
    // were set. They come back in the order they were given.
    std::vector<engine::Particle> now(8);
    ASSERT_EQ(ps->GetParticles(now), 3);
    EXPECT_EQ(now[0].remainingLifetime, 5.0f) << "on the screen: untouched";
    EXPECT_EQ(now[1].remainingLifetime, clouds->fadeTime) << "off the screen: fades";
    EXPECT_EQ(now[2].remainingLifetime, 1.0f) << "already below fadeTime: left alone";
    EXPECT_GE(clouds->particles.size(), 8u) << "the buffer holds the system's maximum";
}
