#pragma once
// The interface's event system: which object is selected (the one keyboard input goes to),
// and the pointer: each frame the current system raycasts the pointer (mouse button 0 or the
// first touch) against the graphics of the screen-space canvases and dispatches presses and
// clicks.
// The first enabled EventSystem is `current`; a scene without one has no current system and
// nothing is selected.
#include <vector>

#include "engine/math/Vector2.h"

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

class Graphic;

// One graphic under a screen point.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Vector2 screenPosition;
    int sortingOrder = 0;  // the render order of the graphic's canvas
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

    // Graphics with raycastTarget on, enabled, on active objects under screen-space canvases,
    // that contain `screenPosition` (pixels, origin bottom-left), topmost first.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;

    // What a press of the pointer at `screenPosition` does: the Selectable at or above the
    // topmost hit is pressed and, when interactable, selected; pressing anywhere else (or on a
    // non-interactable Selectable) clears the selection.
    void PointerDown(Vector2 screenPosition);
    // Releasing over the object that was pressed clicks it: a Button runs its Press, an
    // InputField takes the focus. Released elsewhere, nothing is clicked.
    void PointerUp(Vector2 screenPosition);
    // The object the pointer went down on and has not yet come up (null when none).
    GameObject* pressedGameObject() const { return pressed_.get(); }

    void OnEnable() override;
    void OnDisable() override;
    // The current system reads the pointer from Input: a press, then a release, of this frame,
    // of mouse button 0, then of the first touch (a cancelled touch clicks nothing).
    void Update() override;

private:
    GameObject* PointerTarget(Vector2 screenPosition) const;

    Ref<GameObject> selected_;
    Ref<GameObject> pressed_;
    int touchFinger_ = -1;  // the finger pressing, or -1
    int seenFinger_ = -1;   // the first finger in the previous update, or -1
    bool selecting_ = false;
};

}  // namespace engine
