#pragma once
// The playback watch on a cutscene's root object. It runs ahead of other components' Update,
// so a Skip from a script, a click or a key ends the cutscene on the next frame: it wires the
// skip button, turns the skills' ground warnings off while the cutscene lives, destroys the
// root once the director has stopped or reached its end, and tells the scripts.
#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/ui/Button.h"

class TimelineController : public engine::Behaviour {
    ENGINE_OBJECT(TimelineController, engine::Behaviour)

    // Where the skip button is looked up when the cutscene is created.
    static constexpr const char* kSkipButtonPath = "Canvas(Clone)/SkipButton(Clone)";

    engine::Ref<engine::PlayableDirector> _director;
    bool finish = false;
    // Stored for the scripts; nothing calls it.
    engine::Callback<> pauseCall;
    engine::Callback<> finishCall;
    engine::Callback<> skipCall;

    // Stops the director and calls skipCall; the next frame ends the cutscene.
    void Skip();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The button whose click calls Skip (null when there was none).
    engine::Button* skipButton() const { return skipButton_.get(); }

private:
    engine::Ref<engine::Button> skipButton_;
    engine::CallbackKey skipKey_ = engine::CallbackKey::Unique();
};
