#include "actors/ActorsBindings.h"

#include "actors/AnimController.h"
#include "actors/BaseController.h"
#include "actors/ControllerManager.h"
#include "actors/KdTree.h"
#include "actors/RVOManager.h"
#include "actors/rvo/RVOSimulator.h"
#include "script/RecordValues.h"
#include "script/engine/physics/PhysicsValues.h"

#include <map>
#include "script/Binding.h"

void BindRVOSimulator(lua_State* L) {
    using engine::Vector2;
    script::Class<RVOSimulator>(L, "RVOSimulator")
        .StaticMethod("GetInstance", &RVOSimulator::GetInstance)
        .Method("SetAgentDefaults", &RVOSimulator::SetAgentDefaults)
        .Method("SetAgentDefaults",
                [](RVOSimulator& s, float neighborDist, int maxNeighbors, float timeHorizon, float timeHorizonObst,
                   float radius, float maxSpeed) {
                    s.SetAgentDefaults(neighborDist, maxNeighbors, timeHorizon, timeHorizonObst, radius, maxSpeed, Vector2{});
                })
        .Method("SetTimeStep", &RVOSimulator::SetTimeStep)
        .Method("GetTimeStep", &RVOSimulator::GetTimeStep)
        .Method("GetGlobalTime", &RVOSimulator::GetGlobalTime)
        .Method("DoStep", &RVOSimulator::DoStep)
        .Method("Clear", &RVOSimulator::Clear)
        .Method("AddAgent", &RVOSimulator::AddAgent)
        .Method("AddObstacle", &RVOSimulator::AddObstacle)
        .Method("ProcessObstacles", &RVOSimulator::ProcessObstacles)
        .Method("GetNumAgents", &RVOSimulator::GetNumAgents)
        .Method("GetAgentPosition", &RVOSimulator::GetAgentPosition)
        .Method("SetAgentPosition", &RVOSimulator::SetAgentPosition)
        .Method("GetAgentVelocity", &RVOSimulator::GetAgentVelocity)
        .Method("SetAgentVelocity", &RVOSimulator::SetAgentVelocity)
        .Method("GetAgentPrefVelocity", &RVOSimulator::GetAgentPrefVelocity)
        .Method("SetAgentPrefVelocity", &RVOSimulator::SetAgentPrefVelocity)
        .Method("GetAgentRadius", &RVOSimulator::GetAgentRadius)
        .Method("SetAgentRadius", &RVOSimulator::SetAgentRadius)
        .Method("GetAgentMaxSpeed", &RVOSimulator::GetAgentMaxSpeed)
        .Method("SetAgentMaxSpeed", &RVOSimulator::SetAgentMaxSpeed)
        .Method("GetAgentNeighbors", &RVOSimulator::GetAgentNeighbors);
}

namespace {

using engine::Quaternion;
using engine::Vector3;
using Unit = std::shared_ptr<BaseController>;
using Str = const std::string&;

std::map<std::string, Unit> RoleDict(const ControllerManager& m) {
    std::map<std::string, Unit> out;
    for (const auto& e : m.roleDict())
        if (e.role) out.emplace(e.id, e.role);
    return out;
}

void BindAnimControllers(lua_State* L) {
    script::Class<AnimController>(L, "AnimController").Method("PlayAnimation", &AnimController::PlayAnimation);
    script::Class<AnimMapController>(L, "AnimMapController")
        .Base<AnimController>()
        .Method("PlayAnimation", &AnimMapController::PlayAnimation)
        .Method("InitRenderer", &AnimMapController::InitRenderer)
        .Field("meshRenderer", &AnimMapController::meshRenderer)
        .Field("animDataList", &AnimMapController::animDataList)
        .StaticProperty("prop", [] { return AnimMapController::prop; });
}

void BindBaseController(lua_State* L) {
    using B = BaseController;
    using MS = B::MoveState;
    script::Class<B>(L, "BaseController")
        .Constructor<>()
        .StaticField("angularSpeed", &B::angularSpeed)
        .Field("_go", &B::_go)
        .Field("_transform", &B::_transform)
        .Field("_anim", &B::_anim)
        .Field("_resNode", &B::_resNode)
        .Field("_cc", &B::_cc)
        .Field("_navAgent", &B::_navAgent)
        .Field("animMoveSpeed", &B::animMoveSpeed)
        .Field("defaultMoveSpeed", &B::defaultMoveSpeed)
        .Field("currentMoveSpeed", &B::currentMoveSpeed)
        .Field("rotState", &B::rotState)
        .Field("moveState", &B::moveState)
        .Field("targetRotation", &B::targetRotation)
        .Field("moveAmount", &B::moveAmount)
        .Field("curMove", &B::curMove)
        .Field("curAnimName", &B::curAnimName)
        .Field("curAnimLen", &B::curAnimLen)
        .Field("isBaseAnim", &B::isBaseAnim)
        .Field("radius", &B::radius)
        .Field("selectable", &B::selectable)
        .Method("SetSceneObject", &B::SetSceneObject)
        .Method("AddCollider", &B::AddCollider)
        .Method("AddNavAgent", &B::AddNavAgent)
        .Method("Destroy", &B::Destroy)
        .Method("CreateShadow", &B::CreateShadow)
        .Method("Update", &B::Update)
        .Method("UpdateMove", &B::UpdateMove)
        .Method("UpdateAnimation", &B::UpdateAnimation)
        .Method("UpdateRotation", &B::UpdateRotation)
        .Method("UpdateDirectMove", &B::UpdateDirectMove)
        .Method("UpdateUncontrolDirectMove", &B::UpdateUncontrolDirectMove)
        .Method("UpdateKinematicMove", &B::UpdateKinematicMove)
        .Method("UpdatePathfinding", &B::UpdatePathfinding)
        .Method("UpdatePathFinding", &B::UpdatePathFinding)
        .Method("SetMoveSpeed", &B::SetMoveSpeed)
        .Method("SetMoveSpeedScale", &B::SetMoveSpeedScale)
        .Method("SetMoveState", &B::SetMoveState)
        .Method("MoveBy", [](B& b, Vector3 o) { b.MoveBy(o); })
        .Method("MoveBy", [](B& b, Vector3 o, RotationType r, float speed) { b.MoveBy(o, r, speed); })
        .Method("MoveBy", [](B& b, Vector3 o, float speed, bool lookForward) { b.MoveBy(o, speed, lookForward); })
        .Method("UncontrollMoveBy", &B::UncontrollMoveBy)
        .Method("MoveTo", [](B& b, Vector3 p) { b.MoveTo(p); })
        .Method("MoveTo", [](B& b, Vector3 p, RotationType r) { b.MoveTo(p, r); })
        .Method("PathFinding", [](B& b, Vector3 p) { return b.PathFinding(p); })
        .Method("PathFinding", [](B& b, Vector3 p, float scale) { return b.PathFinding(p, scale); })
        .Method("KinematicMove", &B::KinematicMove)
        .Method("FlyTo", &B::FlyTo)
        .Method("StopMove", &B::StopMove)
        .Method("PlayAnimation", &B::PlayAnimation)
        .Method("IsPlayingAnimation", &B::IsPlayingAnimation)
        .Method("LookAtDir", &B::LookAtDir)
        .Method("LookAtPoint", &B::LookAtPoint)
        .Method("SmoothLookAt", &B::SmoothLookAt)
        .Method("SetRotation", &B::SetRotation)
        .Method("SetRotationLock", &B::SetRotationLock)
        .Method("IsMoving", &B::IsMoving)
        .Method("IsStandIdle", &B::IsStandIdle)
        .Method("TryMove", &B::TryMove)
        .Method("CanMove", &B::CanMove)
        .Method("GetPosition", &B::GetPosition)
        .Method("GetRotation", &B::GetRotation)
        .Method("SetPosition", &B::SetPosition);
    script::Enum(L, "BaseController.MoveState",
                 {{"None", 0}, {"Direction", 1}, {"PointMove", 2}, {"UncontrolDirection", 3}, {"PathFinding", 4},
                  {"Fly", 5}, {"KinematicMove", 6}});
    (void)sizeof(MS);
}

void BindManagers(lua_State* L) {
    using M = ControllerManager;
    script::Class<M>(L, "ControllerManager")
        .StaticMethod("GetInstance", &M::GetInstance)
        .Property("roleDict", &RoleDict)
        .Property("values", [](const M& m) { return m.values(); })
        .Property("iter", &M::iter)
        .Method("Init", &M::Init)
        .Method("InitValues", &M::InitValues)
        .Method("FixedStep", &M::FixedStep)
        .Method("Add", [](M& m, Str id, Unit role) { m.Add(id, std::move(role)); })
        .Method("Find", [](const M& m, Str id) { return m.FindShared(id); })
        .Method("Find", [](const M& m, Str id, bool) { return m.FindShared(id); })
        .Method("TransformToController", [](const M& m, engine::Transform* t) { return m.TransformToControllerShared(t); })
        .Method("Remove", &M::Remove)
        .Method("Destroy", &M::Destroy)
        .Method("CalculateBounds", &M::CalculateBounds)
        .Method("CalculateBoundsCenter", &M::CalculateBoundsCenter);

    using R = RVOManager;
    script::Class<R>(L, "RVOManager")
        .StaticMethod("GetInstance", &R::GetInstance)
        .StaticProperty(
            "kdTreePlayer", [] { return R::kdTreePlayer(); }, [](std::shared_ptr<KdTree> t) { R::kdTreePlayer() = std::move(t); })
        .StaticProperty(
            "kdTreeEnemy", [] { return R::kdTreeEnemy(); }, [](std::shared_ptr<KdTree> t) { R::kdTreeEnemy() = std::move(t); })
        .StaticMethod("SearchNearestAgent", &R::SearchNearestAgent)
        .Field("colBounds", &R::colBounds)
        .Method("Init", &R::Init)
        .Method("Update", &R::Update)
        .Method("RebuildTree", &R::RebuildTree)
        .Method("BuildSceneCollider", &R::BuildSceneCollider)
        .Method("AddRvoBounds", &R::AddRvoBounds)
        .Method("CreateBoundsCollider", &R::CreateBoundsCollider)
        .Method("AddColliderBounds", &R::AddColliderBounds)
        .Method("GetColliderClosestPoint", &R::GetColliderClosestPoint)
        .Method("Destroy", &R::Destroy);
}

}  // namespace

void BindActors(lua_State* L) {
    script::Enum(L, "RotationType", {{"None", 0}, {"Immediate", 1}, {"Smooth", 2}});
    script::Enum(L, "RotationState", {{"None", 0}, {"Smooth", 1}, {"Lock", 2}});
    script::Class<KdTree>(L, "KdTree")
        .Constructor<>()
        .Method("Add", &KdTree::Add)
        .Property("Count", &KdTree::Count)
        .Method("Nearest", &KdTree::Nearest);
    BindAnimControllers(L);
    BindBaseController(L);
    BindManagers(L);
}
