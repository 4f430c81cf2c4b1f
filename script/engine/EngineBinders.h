#pragma once
// The engine types scripts use, one binder per engine module, each beside its module under
// script/engine/<module>/. BindEngine (EngineBindings.cpp) runs them in the order listed here;
// a module that joins the engine adds its folder, one declaration and one line there.
#include <lua.hpp>

namespace script {

// engine/core: Object (Destroy, Instantiate, ...), Component, Behaviour, GameObject,
// Transform and the Space enumeration.
void BindCoreObjects(lua_State* L);
// engine/input: Input's statics (keys, mouse buttons, axes, touches).
void BindInput(lua_State* L);
// engine/time: Time's statics; FrameSchedule.Stages() (names, order keys and mean costs).
void BindTime(lua_State* L);
// engine/platform: Application, Screen, SystemInfo and their enumerations.
void BindPlatform(lua_State* L);
// engine/log: Debug.Log, LogWarning and LogError.
void BindDebug(lua_State* L);
// engine/tween: the Tween and Sequence handles, TweenManager's statics, the Ease, LoopType and
// UpdateType enumerations, the Transform shortcuts (DOMove, ...) and the interface ones
// (DOAnchorPos, DOSizeDelta, DOColor, DOFade, DOFillAmount).
void BindTweens(lua_State* L);
// engine/ui: RectTransform, Canvas, Graphic, Image, Text, Selectable and Button as class
// tables (so `go:GetComponent(Image)` works), their methods beyond the described members,
// their enumerations, and the click event (`button.onClick`).
void BindUI(lua_State* L);
// engine/assets: AssetBundle and its load operations, AssetBundleManifest, Material and
// Texture2D.
void BindAssets(lua_State* L);
// engine/timeline: PlayableDirector's playback methods (Play, Pause, Resume, Stop, Evaluate,
// RebuildGraph) beside its described members, TimelineAsset, and the PlayState,
// DirectorWrapMode and DirectorUpdateMode enumerations.
void BindTimeline(lua_State* L);
// engine/audio: AudioClip, AudioSource (Play, Stop, Pause, UnPause, PlayOneShot), the
// AudioListener's volume and pause, and the AudioRolloffMode enumeration.
void BindAudio(lua_State* L);
// engine/render: MaterialPropertyBlock, the renderers (Renderer, MeshRenderer,
// SkinnedMeshRenderer, SpriteRenderer, SpriteMask, LineRenderer, ParticleSystemRenderer),
// MeshFilter, Mesh, SortingLayer and their enumerations. Registered by the engine module as
// the binder "engine-render" (app/framework/FrameworkSetup.cpp).
void BindRender(lua_State* L);

// The "engine-world" binder: the world services (physics, navigation).
void BindEngineWorld(lua_State* L);
// engine/physics: colliders, Rigidbody, Physics and Physics2D queries, Ray, Bounds, ForceMode.
void BindPhysics(lua_State* L);
// engine/nav: NavMesh queries, NavMeshPath, NavMeshAgent, NavMeshObstacle, NavMeshSurface and
// the area enumerations.
void BindNavigation(lua_State* L);

}  // namespace script
