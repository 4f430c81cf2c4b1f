#pragma once
// Skill data: one SkillData per skill file, holding skill-wide timings and a tree of element
// definitions, shared read-only by every running instance of the skill.
//
// Each record declares its fields once (SkillFields.h); that list drives reading the file,
// writing it in declaration order and the read-only view scripts get. Files store the child
// definitions and components in their stored form ("converters": [{"type", "JsonObj"}], the
// JsonObj a JSON text of one record); the load hooks rebuild the typed lists from it and the
// save hooks rebuild it from them. Numbers are kept as double so scripts read the file's value.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/LocaltionType.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "skills/SkillEnums.h"

template <class Root>
struct SkillFieldList;

// Stored form of a definition or a component.
struct EffectBaseConverter {
    SkillElemType type = SkillElemType::Bind;
    std::string JsonObj;
};
struct SCDataConverter {
    SCType type = SCType::None;
    std::string JsonObj;
};

struct SCDataBase {
    virtual ~SCDataBase() = default;
    bool deleteWhenBreak = true;
    SCType eoType = SCType::None;
    static const SkillFieldList<SCDataBase>& Fields();
    virtual const SkillFieldList<SCDataBase>& fields() const { return Fields(); }
};
struct SCDataAudio : SCDataBase {
    SCDataAudio() { eoType = SCType::Audio; }
    std::string audioName;
    static const SkillFieldList<SCDataBase>& Fields();
    const SkillFieldList<SCDataBase>& fields() const override { return Fields(); }
};
struct SCDataEffect : SCDataBase {
    SCDataEffect() { eoType = SCType::Effect; }
    std::string assetPath;
    double maxLifeTime = 0;
    bool fadeOut = false;
    bool modifyRendereTag = false;
    static const SkillFieldList<SCDataBase>& Fields();
    const SkillFieldList<SCDataBase>& fields() const override { return Fields(); }
};
// Declared by the format; loading never creates one.
struct SCDataLineRender : SCDataBase {
    std::string assetPath;
    static const SkillFieldList<SCDataBase>& Fields();
    const SkillFieldList<SCDataBase>& fields() const override { return Fields(); }
};

struct EBaseDefine {
    virtual ~EBaseDefine() = default;
    BornType bornType = BornType::None;
    SkillElemType eType = SkillElemType::Bind;
    bool useParentLife = false;
    double delay = 0;
    std::vector<std::shared_ptr<EBaseDefine>> subDefine;
    std::vector<EffectBaseConverter> converters;
    engine::Vector3 editorPos{};

    static const SkillFieldList<EBaseDefine>& Fields();
    virtual const SkillFieldList<EBaseDefine>& fields() const { return Fields(); }
    // Element definitions (all kinds but Misc and Event) carry components.
    virtual bool IsElement() const { return false; }

    // The recursive halves of the save and load hooks: converters from definitions, and
    // definitions from converters (kinds without a record type are skipped with their subtree).
    static void SaveSubDefine(const std::vector<std::shared_ptr<EBaseDefine>>& defines,
                              std::vector<EffectBaseConverter>& converters);
    // False with `error` ("converters[2].JsonObj: ...") for a converter that does not parse.
    static bool LoadDefines(std::vector<std::shared_ptr<EBaseDefine>>& defines,
                            const std::vector<EffectBaseConverter>& converters, std::string& error);
    // The definition record for a kind, or null for a kind without one.
    static std::shared_ptr<EBaseDefine> Make(SkillElemType type);
};

struct ElementDefine : EBaseDefine {
    TargetType sourceType = TargetType::Sponsor;
    bool attach = false;
    int componentFlags = 0;
    int hitEffect = 0;
    EffectTarget effectTarget = EffectTarget::Enermy;
    std::vector<std::shared_ptr<SCDataBase>> compontentDatas;
    std::vector<SCDataConverter> scConverters;

    static const SkillFieldList<EBaseDefine>& Fields();
    const SkillFieldList<EBaseDefine>& fields() const override { return Fields(); }
    bool IsElement() const override { return true; }
    // Component hooks: scConverters from compontentDatas; compontentDatas from scConverters
    // (types 2 and 16 only), which is emptied afterwards.
    void OnBeforeSerialize();
    bool OnAfterDeserialize(std::string& error);
};

#define SKILL_DEFINE_FIELDS(Base)                                           \
    static const SkillFieldList<EBaseDefine>& Fields();                     \
    const SkillFieldList<EBaseDefine>& fields() const override { return Fields(); }

struct EffectDefine : ElementDefine {
    EffectDefine() { eType = SkillElemType::Bind; }
    std::string assetPath;
    std::string sourceBoneName;
    bool doTransform = false;
    engine::Vector3 offset{};
    engine::Quaternion rotation{0, 0, 0, 0};
    bool callHitCallback = false;
    engine::Vector3 scale{1, 1, 1};
    SKILL_DEFINE_FIELDS(ElementDefine)
};
struct ColliderDefine : ElementDefine {
    ColliderDefine() { eType = SkillElemType::Collide; }
    CollideShape colliderShape = CollideShape::Rect;
    TargetSelectoin targetSelectoin = TargetSelectoin::Enemy;
    int maxCount = 1;
    double time = 0;
    double radiu = 0;
    double radiu2 = 0;
    double angle = 0;
    double pauseAnimationTime = 0;
    bool collideImme = true;
    engine::Vector3 offset{};
    int maxHitCount = 0;
    bool genAreaDrawer = false;
    double drawerTimeOffset = 0;
    SKILL_DEFINE_FIELDS(ElementDefine)
};
struct BulletDefine : ElementDefine {
    BulletDefine() { eType = SkillElemType::Bullet; }
    bool timeMode = false;
    bool igroneSceneCollider = false;
    double time = 1;
    double speedStart = 10;
    double speedAdd = 0;
    double range = 0;
    double maxDegreesDelta = 10;
    double runningDelay = 0;
    LocaltionType sourceBone = LocaltionType::Original;
    bool useYCurve = false;
    engine::AnimationCurve yCuver;
    double yCuverHeight = 0;
    engine::Vector3 targetOffset{};
    engine::Vector3 colliderSize{0.1f, 0.1f, 0.5f};
    bool track = false;
    bool lookAtTarget = false;
    LocaltionType targetBone = LocaltionType::Original;
    TargetSelectoin targetSelectoin = TargetSelectoin::Enemy;
    engine::Vector3 offset{};
    SKILL_DEFINE_FIELDS(ElementDefine)
};
struct LineCasterDefine : ElementDefine {
    LineCasterDefine() { eType = SkillElemType::LineRenderer; }
    LocaltionType sourceBone = LocaltionType::Original;
    engine::Vector3 sourceOffset{};
    LocaltionType targetBone = LocaltionType::Original;
    engine::Vector3 targetOffset{};
    bool linkImme = false;
    double speedStart = 10;
    bool useRollCurve = false;
    engine::AnimationCurve rollCurve;
    double rollLimit = 0.5;
    double rollSpeed = 1;
    double perPointLength = 1;
    double perUVLength = 3;
    engine::Vector2 uvSpeed{};
    LineRollType rollType = LineRollType::PingPong;
    SKILL_DEFINE_FIELDS(ElementDefine)
};
struct ElementEmitterDefine : ElementDefine {
    ElementEmitterDefine() { eType = SkillElemType::ElementEmitter; }
    int emitterTimes = 1;
    int emitterCount = 1;
    double emitterInterval = 0;
    bool randomDeg = false;
    double minDeg = 0;
    double maxDeg = 0;
    bool randomDist = false;
    double minRadiu = 0.1;
    double maxRadiu = 10;
    bool resetDegPerEmitter = true;
    bool isLoop = false;
    engine::Vector3 offset{};
    SKILL_DEFINE_FIELDS(ElementDefine)
};
struct AreaDrawerDefine : ElementDefine {
    AreaDrawerDefine() { eType = SkillElemType::AreaDrawer; }
    WarningShape warnningShape = WarningShape::Rect;
    double life = 0;
    double radiu = 0;
    double radiu2 = 0;
    double angle = 0;
    engine::Vector3 offset{};
    SKILL_DEFINE_FIELDS(ElementDefine)
};
struct AnimationDefine : ElementDefine {
    AnimationDefine() { eType = SkillElemType::Animation; }
    AnimationTriggerName animationTriggerName = AnimationTriggerName::none;
    std::string animationName;
    double fadeTime = 0.05;
    double normalizeTime = 0;
    int layer = 0;
    SKILL_DEFINE_FIELDS(ElementDefine)
};
struct MoveDefine : ElementDefine {
    MoveDefine() { eType = SkillElemType::Move; }
    std::string animtionName;
    MoveOffset moveType = MoveOffset::MoveToTarget;
    engine::Vector3 offset{};
    double moveSpeed = 5;
    bool lookAtTarget = false;
    double moveDelay = 0;
    SKILL_DEFINE_FIELDS(ElementDefine)
};
struct MiscDefine : EBaseDefine {
    MiscDefine() { eType = SkillElemType::Misc; }
    MiscType miscType = MiscType::CameraShake;
    engine::Vector3 miscVector{};
    bool miscBool = false;
    double miscFloat = 0;
    double miscFloat2 = 0;
    double miscFloat3 = 0;
    int easy = 0;
    SKILL_DEFINE_FIELDS(EBaseDefine)
};
struct EventDefine : EBaseDefine {
    EventDefine() { eType = SkillElemType::Event; }
    SkillEventType eventType = SkillEventType::HideRenderer;
    TargetType targetType = TargetType::Target;
    LocaltionType boneParm = LocaltionType::Hips;
    engine::Vector3 positionParm{};
    std::string stringValue;
    double time = 0;
    bool boolValue = false;
    double floatValue = 0;
    double floatValue2 = 0;
    SKILL_DEFINE_FIELDS(EBaseDefine)
};
#undef SKILL_DEFINE_FIELDS

struct SkillData {
    std::string name;
    std::vector<std::shared_ptr<EBaseDefine>> defines;
    double freezeTimeMin = 0;
    double freezeTimeMax = 0;
    bool canMove = false;
    bool lookAtTarget = false;
    bool breakWhenLostTarget = false;
    double maxLifeTime = 0;
    bool autoHitAudio = false;
    double pauseMatchTime = -1;
    double guideTimeMin = 0;
    double guideTimeMax = 0;
    std::vector<EffectBaseConverter> converters;

    static const SkillFieldList<SkillData>& Fields();

    // The serializer's hooks: converters from definitions before saving, definitions from
    // converters after loading.
    void OnBeforeSerialize();
    bool OnAfterDeserialize(std::string& error);

    // The stored form of this record (defines and subDefine are never written), keys in
    // declaration order; rebuilds the converters first.
    nlohmann::ordered_json ToJson();
    std::string ToText();
    // Reads a whole skill file's text; null with `error` (key path and reason) when refused.
    static std::shared_ptr<SkillData> Parse(std::string_view text, std::string& error);
    // Reads the readable source form the authoring side writes: the same keys, but
    // "defines" holds the definitions as objects, each with its "children" and "components"
    // inline (a definition's kind is its "eType", a component's its "eoType"). ToText then
    // gives the stored form.
    static std::shared_ptr<SkillData> ParseReadable(std::string_view text, std::string& error);
};

// An authoring asset describing one effect; the skill runtime does not read it.
struct EffectData {
    bool attach = false;
    double maxLife = 0;
    std::string assetPath;
    std::string audioName;
    LocaltionType sourceLocaltion = LocaltionType::Original;
    engine::Vector3 offset{};
    engine::Quaternion rotation{0, 0, 0, 0};
    engine::Vector3 scale{1, 1, 1};
    bool isDecal = false;
    static const SkillFieldList<EffectData>& Fields();
};

// The loaded data of a skill by name, read from PathUtils::GetSkillDataPath at most once per
// world; null (after the error line and "Can not find skill data by name:NAME") when the file
// is missing or refused, and then nothing is cached, so the next call reads again.
std::shared_ptr<const SkillData> LoadSkillData(const std::string& skillName);
// Number of file reads LoadSkillData made in the current world (for reports and tests).
int SkillDataFileReads();
