/*
 * Exposes the crowd simulator, the unit and role controllers, the camera, the managers and the
 * kd-tree to Lua by registering C++ members under string names. BindRVOSimulator and BindActors
 * are the two entry points; BindActors registers the shared enums and KdTree first, then calls the
 * helpers in the unnamed namespace. Where a call needs an overload picked, an argument filled in
 * or a result converted, a small lambda stands between script and C++. The strings are the names
 * scripts look up, so renaming a C++ member leaves its Lua name unchanged, while changing a string
 * breaks the scripts that use it.
 */
#include "actors/ActorsBindings.h"

#include "actors/BaseController.h"
#include "actors/CameraController.h"
#include "actors/ControllerManager.h"
#include "actors/KdTree.h"
#include "actors/RVOManager.h"
#include "actors/RoleController.h"
#include "actors/Scenery.h"
#include "actors/rvo/RVOSimulator.h"
#include "script/RecordValues.h"
#include "script/engine/physics/PhysicsValues.h"

#include <map>
#include <optional>
#include "script/Binding.h"

// Kept apart from BindActors because ActorsModule lists it as a binder of its own. No constructor
// is registered, so scripts obtain the simulator through GetInstance and call the remaining
// methods on that object.
void BindRVOSimulator(lua_State* L) {
    using engine::Vector2;
    // SetAgentDefaults is registered twice under one name: once as the member itself and once as a
    // six-argument lambda. A member pointer carries no default arguments, so a call that leaves
    // out the last value needs an entry of its own.
    script::Class<RVOSimulator>(L, "RVOSimulator")
        .StaticMethod("GetInstance", &RVOSimulator::GetInstance)
        .Method("SetAgentDefaults", &RVOSimulator::SetAgentDefaults)
        .Method("SetAgentDefaults",
                [](RVOSimulator& s, float neighborDist, int maxNeighbors, float timeHorizon, float timeHorizonObst,
                   float radius, float maxSpeed) {
                    // The short form passes a default-constructed Vector2 as the seventh argument;
                    // a script that wants another value there must use the long form.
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

// Builds the id-to-role map behind the roleDict property. Each read makes a new map, so adding or
// erasing entries in it leaves the manager unchanged, while the roles themselves are shared.
// emplace keeps the first entry for a repeated id: "a" with r1, "b" with null, then "a" with r2
// gives just "a" with r1.
std::map<std::string, Unit> RoleDict(const ControllerManager& m) {
    std::map<std::string, Unit> out;
    // Entries without a role are left out, so a script walking the map meets no null controller.
    for (const auto& e : m.roleDict())
        if (e.role) out.emplace(e.id, e.role);
    return out;
}

// MoveBy, MoveTo and PathFinding go through lambdas with spelled-out parameters: the address of an
// overloaded name is ambiguous, and default arguments are filled in only at a C++ call. The two
// three-argument MoveBy forms have the same count, so only the argument types tell them apart:
// rotation type and speed, or speed and boolean.
void BindBaseController(lua_State* L) {
    using B = BaseController;
    using MS = B::MoveState;
    // Field entries reach the member directly, without the work a method does: SetMoveSpeed also
    // updates currentMoveSpeed and the nav agent, which touching defaultMoveSpeed alone does not.
    // UpdatePathfinding and UpdatePathFinding are two methods whose names differ only in case. The
    // first, which UpdateMove calls, watches the agent's stopped flag; the second measures the
    // distance to the target and stops the unit within 0.01.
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
    // These numbers are written out by hand and nothing here compares them with the C++ enum, so a
    // value added to or moved in B::MoveState has to be repeated in this table.
    script::Enum(L, "BaseController.MoveState",
                 {{"None", 0}, {"Direction", 1}, {"PointMove", 2}, {"UncontrolDirection", 3}, {"PathFinding", 4},
                  {"Fly", 5}, {"KinematicMove", 6}});
    (void)sizeof(MS);
}

// RoleController is registered without naming BaseController as a base, so members that both
// classes offer are listed again against R. A method added to one controller's binding does not
// appear on the other.
void BindRoleController(lua_State* L) {
    using R = RoleController;
    // tempMaterials and rendererList are given a getter and no setter. Their lambdas return by
    // value, so a script that assigns a new list to either name has no path here to replace the
    // controller's own member.
    script::Class<R>(L, "RoleController")
        .Constructor<>()
        .StaticField("anim_moveSpeed", &R::anim_moveSpeed)
        .StaticField("anim_idleToRun", &R::anim_idleToRun)
        .StaticField("anim_fighting", &R::anim_fighting)
        .StaticField("anim_IdleRun", &R::anim_IdleRun)
        .StaticField("anim_amuse", &R::anim_amuse)
        .StaticField("blendChangePerFrame", &R::blendChangePerFrame)
        .StaticField("angularSpeed", &R::angularSpeed)
        .StaticProperty("tempMaterials", [] { return R::tempMaterials; })
        .Field("autoAmuseTime", &R::autoAmuseTime)
        .Field("_go", &R::_go)
        .Field("_trans", &R::_trans)
        .Field("_animator", &R::_animator)
        .Field("_navAgent", &R::_navAgent)
        .Field("_resNode", &R::_resNode)
        .Field("_rigidBody", &R::_rigidBody)
        .Field("_material", &R::_material)
        .Property("rendererList", [](const R& r) { return r.rendererList; })
        .Field("fightingState", &R::fightingState)
        .Field("rendererEnable", &R::rendererEnable)
        .Field("animMoveSpeed", &R::animMoveSpeed)
        .Field("defaultMoveSpeed", &R::defaultMoveSpeed)
        .Field("currentMoveSpeed", &R::currentMoveSpeed)
        .Field("idleRunBlend", &R::idleRunBlend)
        .Field("rotState", &R::rotState)
        .Field("moveState", &R::moveState)
        .Field("targetRotation", &R::targetRotation)
        .Field("moveAmount", &R::moveAmount)
        .Field("curMove", &R::curMove)
        .Field("onHitNavMeshCall", &R::onHitNavMeshCall)
        .Method("SetSceneObject", &R::SetSceneObject)
        .Method("AddRigidBody", &R::AddRigidBody)
        .Method("AddNavAgent", &R::AddNavAgent)
        .Method("EnableNavAgent", &R::EnableNavAgent)
        .Method("EnableRigidbody", &R::EnableRigidbody)
        .Method("DisableNavAgent", &R::DisableNavAgent)
        .Method("CheckIsOnNavmesh", &R::CheckIsOnNavmesh)
        .Method("IsRoleOnNavMesh", &R::IsRoleOnNavMesh)
        .Method("Destroy", &R::Destroy)
        .Method("CreateShadow", &R::CreateShadow)
        .Method("AddAttachRenderer", &R::AddAttachRenderer)
        .Method("FixedStep", &R::FixedStep)
        .Method("UpdateMove", &R::UpdateMove)
        .Method("UpdateRotation", &R::UpdateRotation)
        .Method("UpdateAnimator", &R::UpdateAnimator)
        .Method("UpdatePointMove", &R::UpdatePointMove)
        .Method("UpdateDirectMove", &R::UpdateDirectMove)
        .Method("UpdateUncontrolDirectMove", &R::UpdateUncontrolDirectMove)
        .Method("UpdatePathFinding", &R::UpdatePathFinding)
        .Method("MoveTo", [](R& r, Vector3 p) { r.MoveTo(p); })
        .Method("MoveTo", [](R& r, Vector3 p, RotationType t) { r.MoveTo(p, t); })
        .Method("MoveBy", [](R& r, Vector3 o) { r.MoveBy(o); })
        .Method("MoveBy", [](R& r, Vector3 o, RotationType t, float speed) { r.MoveBy(o, t, speed); })
        .Method("MoveBy", [](R& r, Vector3 o, float speed, bool lookForward) { r.MoveBy(o, speed, lookForward); })
        .Method("TouchMove", &R::TouchMove)
        .Method("UncontrollMoveBy", &R::UncontrollMoveBy)
        .Method("PathFinding", [](R& r, Vector3 p) { return r.PathFinding(p); })
        .Method("PathFinding", [](R& r, Vector3 p, float scale) { return r.PathFinding(p, scale); })
        .Method("StopMove", &R::StopMove)
        .Method("SetMoveSpeed", &R::SetMoveSpeed)
        .Method("SetMoveSpeedScale", &R::SetMoveSpeedScale)
        .Method("LookAtDir", &R::LookAtDir)
        .Method("LookAtPoint", &R::LookAtPoint)
        .Method("SmoothLookAt", &R::SmoothLookAt)
        .Method("SetRotation", &R::SetRotation)
        .Method("SetRotationLock", &R::SetRotationLock)
        .Method("SetFightState", &R::SetFightState)
        .Method("IsPlayingAnimation", &R::IsPlayingAnimation)
        .Method("ForceAnimation", &R::ForceAnimation)
        .Method("SetAnimationFreeze", &R::SetAnimationFreeze)
        .Method("SetRendererEnable", &R::SetRendererEnable)
        .Method("ChangeShader", &R::ChangeShader)
        .Method("GetCurrentMaterials", &R::GetCurrentMaterials)
        .Method("DoMaterialColorAnimation", &R::DoMaterialColorAnimation)
        .Method("DoMaterialValueAnimation", &R::DoMaterialValueAnimation)
        .Method("CompleteMaterailTweenImme", &R::CompleteMaterailTweenImme)
        .Method("ChangeMaterial", &R::ChangeMaterial)
        .Method("RevertOriginalMaterials", &R::RevertOriginalMaterials)
        .Method("IsMoving", &R::IsMoving)
        .Method("IsStandIdle", &R::IsStandIdle)
        .Method("IsTouchMoving", &R::IsTouchMoving)
        .Method("TryMove", &R::TryMove)
        .Method("CanMove", &R::CanMove)
        .Method("GetPosition", &R::GetPosition)
        .Method("GetRotation", &R::GetRotation)
        .Method("SetPosition", &R::SetPosition)
        .Method("GetNavAgentTarget", &R::GetNavAgentTarget)
        .Method("GetNavAgentPathPoints",
                [](const R& r) -> std::optional<std::vector<Vector3>> {
                    // The C++ call returns a pointer to a vector. Copying the points into the
                    // result means the script's list does not depend on how long that vector lives
                    // or when it is next changed.
                    const std::vector<Vector3>* p = r.GetNavAgentPathPoints();
                    // No path and an empty path stay distinct: a null pointer becomes an empty
                    // optional, while a vector with zero points is returned as a present, empty
                    // list.
                    if (!p) return std::nullopt;
                    return *p;
                })
        .Method("GetNavPathLength", &R::GetNavPathLength)
        .Method("GetPointsNavPathLength", &R::GetPointsNavPathLength);
    // Value 5 is TouchMove here but Fly in BaseController.MoveState, and 6 exists only there, so a
    // state number from one controller must not be looked up in the other's table.
    script::Enum(L, "RoleController.MoveState",
                 {{"None", 0}, {"Direction", 1}, {"PointMove", 2}, {"UncontrolDirection", 3}, {"PathFinding", 4}, {"TouchMove", 5}});
}

// Registers the camera controller with the parameter, shake and depth texture types around it,
// plus a few scenery components. The controller's wrappers take parameters as shared pointers, so
// script and camera can hold the same object.
void BindCamera(lua_State* L) {
    script::Enum(L, "CameraMod", {{"Free", 0}, {"TopDown", 1}, {"FocusTarget", 2}, {"LookAtPoint", 3}});
    using P = CameraParameter;
    // Of the classes bound in this function, this is the one with a constructor: scripts build a
    // parameter, fill its fields and hand it to the controller.
    script::Class<P>(L, "CameraParameter")
        .Constructor<>()
        .Field("distance", &P::distance)
        .Field("fov", &P::fov)
        .Field("heightOffset", &P::heightOffset)
        .Field("eulerAngle", &P::eulerAngle)
        .Field("positionDamp", &P::positionDamp)
        .Field("rotationDamp", &P::rotationDamp)
        .Field("topDown", &P::topDown)
        .Field("replaceYRotation", &P::replaceYRotation)
        .Field("times", &P::times)
        .Field("priority", &P::priority)
        .Field("lookAt", &P::lookAt)
        .Field("lookAtPoint", &P::lookAtPoint)
        .Method("ResetToDefault", &P::ResetToDefault)
        .Method("CopyFrom", &P::CopyFrom);
    // Scripts do not construct this; they get it from the controller's shakeInfo property. The
    // tweener has a getter and no setter.
    script::Class<CameraShakeInfo>(L, "CameraShakeInfo")
        .Field("priority", &CameraShakeInfo::priority)
        .Field("power", &CameraShakeInfo::power)
        .Property("tweener", [](const CameraShakeInfo& s) { return s.tweener; });
    script::Class<CameraDepthTexture>(L, "CameraDepthTexture")
        .Method("EnableDetpth", &CameraDepthTexture::EnableDetpth)
        .Method("DisableDetpth", &CameraDepthTexture::DisableDetpth);
    // Scenery components scripts may reach (scene files add them).
    script::Class<NavmeshDataRegister>(L, "NavmeshDataRegister").Field("navmeshAssetPath", &NavmeshDataRegister::navmeshAssetPath);
    script::Class<NavMeshBoxObstacle>(L, "NavMeshBoxObstacle")
        .Field("m_navMeshObstacle", &NavMeshBoxObstacle::m_navMeshObstacle)
        .Method("Set", &NavMeshBoxObstacle::Set)
        .Method("Show", &NavMeshBoxObstacle::Show)
        .Method("Hide", &NavMeshBoxObstacle::Hide);
    script::Class<BirdController>(L, "BirdController").Field("isHasPlay", &BirdController::isHasPlay);
    script::Class<CloudController>(L, "CloudController").Field("fadeTime", &CloudController::fadeTime);
    using C = CameraController;
    using Param = std::shared_ptr<P>;
    // shakeInfo returns the address of the controller's member, so changes to its power or
    // priority reach the live camera, whereas states is returned by value. Writing updateEnable
    // goes through SetUpdateEnable instead of setting the flag directly, so both script spellings
    // do the same work. The short overloads supply the missing last argument: SetTarget(t) passes
    // false, StopAction() passes false, and DoShake with power, time and priority passes 0 as the
    // fourth value.
    script::Class<C>(L, "CameraController")
        .StaticMethod("GetInstance", &C::GetInstance)
        .Property("shakeInfo", [](C& c) { return &c.shakeInfo; })
        .Property("states", [](const C& c) { return c.states; })
        .Field("_camTrans", &C::_camTrans)
        .Field("_cam", &C::_cam)
        .Field("_cameraGO", &C::_cameraGO)
        .Field("camaraMod", &C::camaraMod)
        .Field("_lookPoint", &C::_lookPoint)
        .Field("_newPoint", &C::_newPoint)
        .Field("defaultParam", &C::defaultParam)
        .Field("currentParam", &C::currentParam)
        .Field("animationFrom", &C::animationFrom)
        .Field("animationTo", &C::animationTo)
        .Field("animationHoldTime", &C::animationHoldTime)
        .Field("animationTime", &C::animationTime)
        .Field("currentMoveSpeed", &C::currentMoveSpeed)
        .Field("currentAngleSpeedX", &C::currentAngleSpeedX)
        .Field("currentAngleSpeedY", &C::currentAngleSpeedY)
        .Field("minDist", &C::minDist)
        .Field("minXRot", &C::minXRot)
        .Field("distanceLerp", &C::distanceLerp)
        .Field("lookAtDamping", &C::lookAtDamping)
        .Field("_target", &C::_target)
        .Field("forceTarget", &C::forceTarget)
        .Property("updateEnable", [](const C& c) { return c.updateEnable; }, [](C& c, bool on) { c.SetUpdateEnable(on); })
        .Method("Setup", &C::Setup)
        .Method("SetUpdateEnable", &C::SetUpdateEnable)
        .Method("SetCameraActive", &C::SetCameraActive)
        .Method("SetCameraEnabled", &C::SetCameraEnabled)
        .Method("ChangeFov", &C::ChangeFov)
        .Method("SetRotateY", &C::SetRotateY)
        .Method("SetRotateX", &C::SetRotateX)
        .Method("ChangeRotateY", &C::ChangeRotateY)
        .Method("ChangeRotateX", &C::ChangeRotateX)
        .Method("ChangeLookAt", &C::ChangeLookAt)
        .Method("SetDistanceLerp", &C::SetDistanceLerp)
        .Method("SetCurrentDistance", &C::SetCurrentDistance)
        .Method("GetCurrentDistance", &C::GetCurrentDistance)
        .Method("SetHeightOffset", &C::SetHeightOffset)
        .Method("ReplaceCurrentParam", [](C& c, Param p) { c.ReplaceCurrentParam(std::move(p)); })
        .Method("LookAtDefault", &C::LookAtDefault)
        .Method("LookAtParameter", &C::LookAtParameter)
        .Method("SetParameterVec", &C::SetParameterVec)
        .Method("SetTarget", &C::SetTarget)
        .Method("SetTarget", [](C& c, engine::Transform* t) { c.SetTarget(t, false); })
        .Method("RemoveTarget", &C::RemoveTarget)
        .Method("DoShake", &C::DoShake)
        .Method("DoShake", [](C& c, engine::Vector2 power, float time, float priority) { c.DoShake(power, time, priority, 0); })
        .Method("DoAction", &C::DoAction)
        .Method("DoActionHold", &C::DoActionHold)
        .Method("StopAction", &C::StopAction)
        .Method("StopAction", [](C& c) { c.StopAction(false); })
        .Method("AddCameraAnimation", [](C& c, Param p) { c.AddCameraAnimation(std::move(p)); })
        .Method("RemoveCameraAnimation", [](C& c, Param p) { c.RemoveCameraAnimation(p); })
        .Method("SetReplaceParamRef", [](C& c, Param p, bool add) { c.SetReplaceParamRef(std::move(p), add); })
        .Method("UpdateCamaraAnimation", &C::UpdateCamaraAnimation)
        .Method("AnimationToNextParam", &C::AnimationToNextParam)
        .Method("FixedStep", &C::FixedStep);
}

// Registers the two managers that ActorsModule initialises at start-up. Neither gets a constructor
// here; scripts reach both through GetInstance.
void BindManagers(lua_State* L) {
    using M = ControllerManager;
    // Units cross this boundary as shared pointers: Add takes one and moves it into the manager,
    // and both lookups use the Shared variants. The boolean in the second Find form is accepted
    // and ignored, so Find(id, true) and Find(id, false) give the same result as Find(id). Reading
    // roleDict repeatedly in a loop rebuilds the map each time, so fetch it once.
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
    // kdTreePlayer() and kdTreeEnemy() return references to the stored trees, which is why the
    // setters can assign to a call. A script that sets either property replaces the tree for all
    // users of RVOManager, not just for itself.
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

// Registers the types that the controllers and managers use in their signatures, then the classes
// themselves. RotationType is an argument of MoveBy and MoveTo on both controllers, and
// RVOManager's two tree properties carry a KdTree.
void BindActors(lua_State* L) {
    // None is a real choice, not a missing value: BaseController's MoveBy and MoveTo skip
    // LookAtDir for it, so the unit moves without changing where it faces.
    script::Enum(L, "RotationType", {{"None", 0}, {"Immediate", 1}, {"Smooth", 2}});
    // With Lock (2), BaseController::PathFinding sets the nav agent's angular speed to 0, so the
    // agent does not turn the unit along its path.
    script::Enum(L, "RotationState", {{"None", 0}, {"Smooth", 1}, {"Lock", 2}});
    // The constructor lets scripts build and fill a tree of their own, then install it through
    // RVOManager.kdTreePlayer or kdTreeEnemy. Count is read as a property, without parentheses.
    script::Class<KdTree>(L, "KdTree")
        .Constructor<>()
        .Method("Add", &KdTree::Add)
        .Property("Count", &KdTree::Count)
        .Method("Nearest", &KdTree::Nearest);
    BindBaseController(L);
    BindRoleController(L);
    BindCamera(L);
    BindManagers(L);
}
