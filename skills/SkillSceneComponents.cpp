#include "skills/SkillSceneComponents.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"

using engine::TypeInfo;

const TypeInfo& RoleSkeleton::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<RoleSkeleton, engine::Component>("RoleSkeleton")
                                      .Field("rootBone", &RoleSkeleton::rootBone)
                                      .Field("leftHand", &RoleSkeleton::leftHand)
                                      .Field("rightHand", &RoleSkeleton::rightHand)
                                      .Field("hurt", &RoleSkeleton::hurt)
                                      .Field("back", &RoleSkeleton::back)
                                      .Field("head", &RoleSkeleton::head)
                                      .Field("weapon1", &RoleSkeleton::weapon1)
                                      .Field("wepaon2", &RoleSkeleton::wepaon2)
                                      .Field("controllers", &RoleSkeleton::controllers)
                                      .Field("aimRoot", &RoleSkeleton::aimRoot);
    return type;
}

engine::Transform* RoleSkeleton::GetBone(LocaltionType localtoinType) const {
    if (localtoinType == LocaltionType::Original) return rootBone.get();
    return transform();
}

engine::RuntimeAnimatorController* RoleSkeleton::GetController(int index) const {
    if (index < 0 || index >= static_cast<int>(controllers.size())) return nullptr;
    return controllers[static_cast<std::size_t>(index)].get();
}

const TypeInfo& CustomCurveCfg::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<CustomCurveCfg, engine::Component>("CustomCurveCfg").Field("curves", &CustomCurveCfg::curves);
    return type;
}

const engine::AnimationCurve* CustomCurveCfg::GetCurve(int index) const {
    if (index < 0 || index >= static_cast<int>(curves.size())) return nullptr;
    return &curves[static_cast<std::size_t>(index)];
}

void RegisterSkillTypes() {
    RoleSkeleton::StaticType();
    CustomCurveCfg::StaticType();
}
