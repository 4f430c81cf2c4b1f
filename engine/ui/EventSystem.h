#pragma once
// The interface's event system: which object is selected (the one keyboard input goes to).
// The first enabled EventSystem is `current`; a scene without one has no current system and
// nothing is selected.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

// Components that want to hear when their object gains or loses the selection.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
};

class EventSystem : public Behaviour {
    ENGINE_OBJECT(EventSystem, Behaviour)

    // The first enabled event system (null when none is enabled).
    static EventSystem* current();
    // Makes `system` current (it must be enabled; others stay enabled behind it).
    static void SetCurrent(EventSystem* system);

    // Null when nothing is selected or the selected object has been destroyed.
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the old object (its ISelectHandler components hear OnDeselect), then selects
    // `selected` (OnSelect). Selecting the selected object again does nothing. A call made by
    // a handler while a selection change runs is refused with a warning: the change under
    // way decides.
    void SetSelectedGameObject(GameObject* selected);
    bool alreadySelecting() const noexcept { return selecting_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

}  // namespace engine
