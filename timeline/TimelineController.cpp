#include "timeline/TimelineController.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "skills/Skill.h"

const engine::TypeInfo& TimelineController::StaticType() {
    // Ahead of every other Update, so that the frame after a skip or the director's end is
    // the one that ends the cutscene, whatever else runs.
    static const engine::TypeInfo& t = engine::TypeInfo::Build<TimelineController, engine::Behaviour>("TimelineController")
                                           .Field("_director", &TimelineController::_director)
                                           .NotSerialized()
                                           .Field("finish", &TimelineController::finish)
                                           .NotSerialized()
                                           .ExecutionOrder(-100);
    return t;
}

void TimelineController::Awake() {
    _director = engine::Ref<engine::PlayableDirector>(GetComponent<engine::PlayableDirector>());
    if (engine::GameObject* go = engine::GameObject::Find(kSkipButtonPath)) {
        if (auto* button = go->GetComponent<engine::Button>()) {
            skipButton_ = engine::Ref<engine::Button>(button);
            engine::Ref<TimelineController> self(this);
            button->onClick().AddListener(
                [self] {
                    if (self) self->Skip();
                },
                skipKey_);
        }
        if (auto* rect = dynamic_cast<engine::RectTransform*>(go->transform())) rect->SetAnchoredPosition({0.0f, 0.0f});
    }
    Skill::areaDrawerEnable() = false;
}

void TimelineController::Update() {
    engine::PlayableDirector* d = _director.get();
    if (finish || !d) return;
    if (d->state() != engine::PlayState::Playing || d->time() >= d->duration()) {
        finish = true;
        engine::Object::Destroy(gameObject());
    }
}

void TimelineController::Skip() {
    engine::PlayableDirector* d = _director.get();
    if (!d) return;
    engine::Ref<TimelineController> self(this);
    d->Stop();
    if (!self) return;  // the director's stop listeners may have ended the cutscene already
    if (skipCall) skipCall.Invoke();
}

void TimelineController::OnDestroy() {
    // The button outlives the cutscene: a click after this must not reach a dead controller,
    // and each cutscene would otherwise add one more listener.
    if (skipButton_) skipButton_->onClick().RemoveListener(skipKey_);
    skipButton_ = {};
    Skill::areaDrawerEnable() = true;
    if (finishCall) finishCall.Invoke();
}
