#pragma once
// GameHelper's animation operations. Scripts reach them on the one GameHelper table
// (GameHelper.GetAnimationLength, GameHelper.PlayAnimation).
#include <string>

struct lua_State;

namespace engine {
class Animation;
class Animator;
class Behaviour;
}

class GameHelperAnimation {
public:
    // Length in seconds of the first clip of the animator's controller with that name; 0 when
    // none (or without an animator or controller).
    static float GetAnimationLength(engine::Animator* animator, const std::string& name);
    // Length of the controller's clip at `index` (in order of first use); 0 when out of range.
    static float GetAnimationLength(engine::Animator* animator, int index);
    // Plays the clip. With useTimeScale, or at a time scale of exactly 1, that is all; otherwise a
    // routine on the GameMain component drives the clip in real time after every LateUpdate
    // (looping clips start again at their end, others stop the routine there), so the clip runs
    // while game time is paused or slowed. The routine ends with GameMain. Without a GameMain
    // the clip plays in game time.
    static void PlayAnimation(engine::Animation* animation, const std::string& clipName, bool useTimeScale);
    // The same with the routine on `owner` (GameMain for scripts; null plays in game time).
    static void PlayAnimationOn(engine::Behaviour* owner, engine::Animation* animation, const std::string& clipName,
                                bool useTimeScale);
};

// Adds the operations above to the GameHelper table.
void BindGameHelperAnimation(lua_State* L);
