#pragma once
// UIExpand.UICenterOnChild: snaps a paged scroll view to its pages. A drag farther than
// scrollDistance stops the view and asks the script (scrollDelegate) which way to turn; the
// script answers with ToLeft or ToRight, and the view glides to that page.
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class ScrollRect;
class Transform;
}  // namespace engine

namespace UIExpand {

class UICenterOnChild : public engine::Behaviour,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
    ENGINE_OBJECT(UICenterOnChild, engine::Behaviour)

    // isRight: the content was pulled left (towards the next page).
    using ScrollCall = engine::Callback<bool>;

    float scrollSpeed = 10.0f;
    float scrollDistance = 50.0f;
    engine::Ref<engine::Transform> UIGrid;
    ScrollCall scrollDelegate;

    engine::Ref<engine::ScrollRect> scrollRect;
    std::vector<float> pageArray;
    float targetPagePosition = 0.0f;
    bool isDrag = false;
    int pageCount = 0;
    int currentPage = 0;
    int scrollDirection = 0;
    std::vector<engine::Ref<engine::Transform>> items;
    float startPos = 0.0f;
    engine::Vector2 contentStartPos;

    // The active children of UIGrid become the pages; page i sits at i / (pageCount - 1), a
    // single page at 0.
    void CollectPages();

    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;
    void ToLeft();
    void ToRight();
    int GetCurrentPageIndex() const { return currentPage; }
    int GetScrollDirection() const { return scrollDirection; }
    // An index outside the pages is refused with a warning.
    void SetCurrentPageIndex(int index);
    int GetTotalPages() const { return pageCount; }

    // Glides the view towards the target page by scrollSpeed x frame time.
    void Glide(float deltaTime);

    void Start() override { CollectPages(); }
    void Update() override;
    void OnDestroy() override { scrollDelegate.Clear(); }
};

}  // namespace UIExpand
