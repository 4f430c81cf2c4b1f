/*
 * Defines the enumerations of skill data from one value list each. A list macro takes another
 * macro as its argument, so the same entries feed the type declaration, the table in namespace
 * engine and nothing has to be typed twice. ForEachSkillEnum then hands each type to a binder with
 * its name. A new enumeration needs its list, its declaration, its table and a line in
 * ForEachSkillEnum.
 */
#pragma once
// The enumerations of skill data files, each described once. Files store the integers, so the
// values are part of the format; the spellings are the ones the game's scripts and data use.
// EffectComponent and BulletFeature are flag sets (ints in the records).
#include "engine/log/EnumTable.h"

// Each entry passes a name and its initializer as two arguments, so x(Bullet, = 2) can become
// Bullet = 2. The numbers are written out so that reordering entries can't change what stored
// files mean.
#define SKILL_SKILL_ELEM_TYPE_VALUES(x) x(Bind, = 0) x(Collide, = 1) x(Bullet, = 2) x(Audio, = 3) x(Move, = 4) x(Animation, = 5) x(Misc, = 6) x(LineRenderer, = 7) x(Event, = 8) x(AreaDrawer, = 9) x(ElementEmitter, = 10)
ENGINE_ENUM_DECLARE(SkillElemType, SKILL_SKILL_ELEM_TYPE_VALUES);
// SEBase::OnHit and SEBase::OnDestroy each start the children marked with their own value; None is
// passed over by both.
#define SKILL_BORN_TYPE_VALUES(x) x(None, = 0) x(OnHit, = 1) x(OnDestroy, = 2)
ENGINE_ENUM_DECLARE(BornType, SKILL_BORN_TYPE_VALUES);
// None is 100, not 0, so a zeroed field means Target.
#define SKILL_TARGET_TYPE_VALUES(x) x(Target, = 0) x(Sponsor, = 1) x(None, = 100)
ENGINE_ENUM_DECLARE(TargetType, SKILL_TARGET_TYPE_VALUES);
// Values start at 1, so zero matches no name.
#define SKILL_EFFECT_TARGET_VALUES(x) x(Enermy, = 1) x(Friendly, = 2) x(Self, = 3) x(Self_pet, = 4) x(Teammate, = 5) x(Teammate_Pet, = 6) x(Self_baby, = 7) x(Master, = 8)
ENGINE_ENUM_DECLARE(EffectTarget, SKILL_EFFECT_TARGET_VALUES);
// Friendly is 1 here but 2 in EffectTarget, so the two must not be cast into each other. All
// equals Friendly and Enemy combined: 1 | 2 = 3.
#define SKILL_TARGET_SELECTOIN_VALUES(x) x(None, = 0) x(Friendly, = 1) x(Enemy, = 2) x(All, = 3)
ENGINE_ENUM_DECLARE(TargetSelectoin, SKILL_TARGET_SELECTOIN_VALUES);
// Rect, Circle and Sector have the same numbers in the two shape lists below, but Collider exists
// only here.
#define SKILL_COLLIDE_SHAPE_VALUES(x) x(Rect, = 0) x(Circle, = 1) x(Sector, = 2) x(Collider, = 3)
ENGINE_ENUM_DECLARE(CollideShape, SKILL_COLLIDE_SHAPE_VALUES);
#define SKILL_WARNING_SHAPE_VALUES(x) x(Rect, = 0) x(Circle, = 1) x(Sector, = 2)
ENGINE_ENUM_DECLARE(WarningShape, SKILL_WARNING_SHAPE_VALUES);
#define SKILL_RANDOM_EMITTER_SHAPE_VALUES(x) x(Rect, = 0) x(Circle, = 1) x(Sector, = 2)
ENGINE_ENUM_DECLARE(RandomEmitterShape, SKILL_RANDOM_EMITTER_SHAPE_VALUES);
#define SKILL_MOVE_OFFSET_VALUES(x) x(MoveToTarget, = 0) x(BlinkToTarget, = 1) x(MoveBack, = 2) x(BlinkBack, = 3)
ENGINE_ENUM_DECLARE(MoveOffset, SKILL_MOVE_OFFSET_VALUES);
#define SKILL_MISC_TYPE_VALUES(x) x(CameraShake, = 0) x(CameraFocus, = 1)
ENGINE_ENUM_DECLARE(MiscType, SKILL_MISC_TYPE_VALUES);
#define SKILL_SKILL_EVENT_TYPE_VALUES(x) x(HideRenderer, = 0) x(LookAtTarget, = 1) x(SpriteMove, = 2) x(BakeMesh, = 3)
ENGINE_ENUM_DECLARE(SkillEventType, SKILL_SKILL_EVENT_TYPE_VALUES);
#define SKILL_LINE_ROLL_TYPE_VALUES(x) x(PingPong, = 0) x(Forward, = 1)
ENGINE_ENUM_DECLARE(LineRollType, SKILL_LINE_ROLL_TYPE_VALUES);
// The skill triggers sit at their number plus 4, so skill3 is 7. Since roll holds 13, a further
// trigger has to start at 14.
#define SKILL_ANIMATION_TRIGGER_NAME_VALUES(x) x(none, = 0) x(attack1, = 1) x(attack2, = 2) x(attack3, = 3) x(attack4, = 4) x(skill1, = 5) x(skill2, = 6) x(skill3, = 7) x(skill4, = 8) x(skill5, = 9) x(skill6, = 10) x(skill7, = 11) x(skill8, = 12) x(roll, = 13)
ENGINE_ENUM_DECLARE(AnimationTriggerName, SKILL_ANIMATION_TRIGGER_NAME_VALUES);
// These are not the EffectComponent bits: Audio is 16 here and 8 there, Effect 2 here and 4 there.
#define SKILL_S_C_TYPE_VALUES(x) x(None, = 0) x(Effect, = 2) x(Audio, = 16)
ENGINE_ENUM_DECLARE(SCType, SKILL_S_C_TYPE_VALUES);
// Values combine by bit: Effect with Audio is 4 | 8 = 12.
#define SKILL_EFFECT_COMPONENT_VALUES(x) x(Trans, = 1) x(Effect, = 4) x(Audio, = 8)
ENGINE_ENUM_DECLARE(EffectComponent, SKILL_EFFECT_COMPONENT_VALUES);
// Each flag has a hex digit of its own (0x1, 0x10, 0x100), so Repeat with Slant is 257.
#define SKILL_BULLET_FEATURE_VALUES(x) x(Repeat, = 1) x(Forward, = 16) x(Slant, = 256)
ENGINE_ENUM_DECLARE(BulletFeature, SKILL_BULLET_FEATURE_VALUES);
#define SKILL_TARGET_MODE_VALUES(x) x(Noraml, = 0) x(Link, = 1)
ENGINE_ENUM_DECLARE(TargetMode, SKILL_TARGET_MODE_VALUES);

namespace engine {
// The tables reuse the lists above, which is why the list macros must still be defined at this
// point.
ENGINE_ENUM_TABLE(SkillElemType, SKILL_SKILL_ELEM_TYPE_VALUES);
ENGINE_ENUM_TABLE(BornType, SKILL_BORN_TYPE_VALUES);
ENGINE_ENUM_TABLE(TargetType, SKILL_TARGET_TYPE_VALUES);
ENGINE_ENUM_TABLE(EffectTarget, SKILL_EFFECT_TARGET_VALUES);
ENGINE_ENUM_TABLE(TargetSelectoin, SKILL_TARGET_SELECTOIN_VALUES);
ENGINE_ENUM_TABLE(CollideShape, SKILL_COLLIDE_SHAPE_VALUES);
ENGINE_ENUM_TABLE(WarningShape, SKILL_WARNING_SHAPE_VALUES);
ENGINE_ENUM_TABLE(RandomEmitterShape, SKILL_RANDOM_EMITTER_SHAPE_VALUES);
ENGINE_ENUM_TABLE(MoveOffset, SKILL_MOVE_OFFSET_VALUES);
ENGINE_ENUM_TABLE(MiscType, SKILL_MISC_TYPE_VALUES);
ENGINE_ENUM_TABLE(SkillEventType, SKILL_SKILL_EVENT_TYPE_VALUES);
ENGINE_ENUM_TABLE(LineRollType, SKILL_LINE_ROLL_TYPE_VALUES);
ENGINE_ENUM_TABLE(AnimationTriggerName, SKILL_ANIMATION_TRIGGER_NAME_VALUES);
ENGINE_ENUM_TABLE(SCType, SKILL_S_C_TYPE_VALUES);
ENGINE_ENUM_TABLE(EffectComponent, SKILL_EFFECT_COMPONENT_VALUES);
ENGINE_ENUM_TABLE(BulletFeature, SKILL_BULLET_FEATURE_VALUES);
ENGINE_ENUM_TABLE(TargetMode, SKILL_TARGET_MODE_VALUES);
}  // namespace engine

// Every enumeration above, for binders: f.template operator()<E>("Name").
template <class F>
void ForEachSkillEnum(F&& f) {
    // The word template is needed because the type of f is a template parameter; without it the <
    // would parse as less-than. An enumeration left out here still compiles, but binders never see
    // it.
    f.template operator()<SkillElemType>("SkillElemType");
    f.template operator()<BornType>("BornType");
    f.template operator()<TargetType>("TargetType");
    f.template operator()<EffectTarget>("EffectTarget");
    f.template operator()<TargetSelectoin>("TargetSelectoin");
    f.template operator()<CollideShape>("CollideShape");
    f.template operator()<WarningShape>("WarningShape");
    f.template operator()<RandomEmitterShape>("RandomEmitterShape");
    f.template operator()<MoveOffset>("MoveOffset");
    f.template operator()<MiscType>("MiscType");
    f.template operator()<SkillEventType>("SkillEventType");
    f.template operator()<LineRollType>("LineRollType");
    f.template operator()<AnimationTriggerName>("AnimationTriggerName");
    f.template operator()<SCType>("SCType");
    f.template operator()<EffectComponent>("EffectComponent");
    f.template operator()<BulletFeature>("BulletFeature");
    f.template operator()<TargetMode>("TargetMode");
}
