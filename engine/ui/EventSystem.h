#pragma once
// The interface's event system: which object is selected (the one keyboard input goes to),
// and the pointer: each frame the current system raycasts the pointer (the mouse with button
// 0, or the first touch) against the graphics of the screen-space canvases and sends the
// pointer events: exit and enter as the topmost hit changes, down, the potential drag, begin
// drag once the pointer is pixelDragThreshold away from the press, drag while it moves, then
// up, click (not after a drag), drop and end drag; the wheel scrolls what is under the pointer.
// The first enabled EventSystem is `current`; a scene without one has no current system and
// nothing is selected.
#include <vector>

#include "engine/math/Vector2.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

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
    // A hit also passes the canvas's raycaster and the raycast filters above the graphic.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    // Whether the pointer (as last processed) is over an interface object.
    bool IsPointerOverGameObject() const;

    // Pixels the pointer moves from its press before a drag begins (at least 0).
    int pixelDragThreshold() const noexcept { return pixelDragThreshold_; }
    void SetPixelDragThreshold(int px) { pixelDragThreshold_ = px < 0 ? 0 : px; }
    // The pointer's current event data (position, press, drag, hovered objects).
    const PointerEventData& pointerEventData() const noexcept { return pointer_; }

    // What a press of the pointer at `screenPosition` does: the Selectable at or above the
    // topmost hit is selected when interactable; pressing anywhere else (or on a
    // non-interactable Selectable) clears the selection. Then the nearest down handler at or
    // above the hit hears the press (else the nearest click handler is the one pressed).
    void PointerDown(Vector2 screenPosition);
    // The pointer moved to `screenPosition`: enter and exit, the drag.
    void PointerMove(Vector2 screenPosition);
    // Releasing over the object that was pressed clicks it (a Button runs its Press, an
    // InputField takes the focus) unless a drag began. Released elsewhere, nothing is clicked.
    void PointerUp(Vector2 screenPosition);
    // Wheel movement over what is under the pointer.
    void PointerScroll(Vector2 delta);
    // The object the pointer went down on and has not yet come up (null when none).
    GameObject* pressedGameObject() const { return pointer_.pointerPress.get(); }

    void OnEnable() override;
    void OnDisable() override;
    // The current system reads the pointer from Input: a press, then a release, of this frame,
    // of mouse button 0, then of the first touch (a cancelled touch clicks nothing).
    void Update() override;

private:
    GameObject* PointerTarget(Vector2 screenPosition) const;
    // Moves the pointer record to `screenPosition` and raycasts there; the object hit.
    GameObject* Locate(Vector2 screenPosition);
    void EnterAndExit(GameObject* over);
    void Drag();

    PointerEventData pointer_;
    bool pointerHeld_ = false;
    int pixelDragThreshold_ = 10;
    Ref<GameObject> selected_;
    int touchFinger_ = -1;  // the finger pressing, or -1
    int seenFinger_ = -1;   // the first finger in the previous update, or -1
    bool selecting_ = false;
};

}  // namespace engine
