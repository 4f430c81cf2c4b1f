/*
 * Turns a scroll view into pages and moves it to one of them. CollectPages must run first, as
 * Start does, because it counts the pages and works out their positions; ToLeft, ToRight and
 * SetCurrentPageIndex then just choose a target, and Glide moves the view towards it from Update.
 * The drag handlers share isDrag with Glide, which stands still while it is set. A long enough
 * drag reports its direction through scrollDelegate and doesn't change the page itself.
 */
#include "ui/UICenterOnChild.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/log/Debug.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;

namespace UIExpand {

const TypeInfo& UICenterOnChild::StaticType() {
    // The local static is built on the first call and reused afterwards. The three fields listed
    // are the authored settings; page state and scrollDelegate stay out.
    static const TypeInfo& type = TypeInfo::Build<UICenterOnChild, Behaviour>("UIExpand.UICenterOnChild")
                                      .Field("scrollSpeed", &UICenterOnChild::scrollSpeed)
                                      .Field("scrollDistance", &UICenterOnChild::scrollDistance)
                                      .Field("UIGrid", &UICenterOnChild::UIGrid);
    return type;
}

// Can be called again when the grid's children change: the lists are rebuilt from scratch, while
// currentPage and the target are kept.
void UICenterOnChild::CollectPages() {
    if (!scrollRect) scrollRect = Ref<ScrollRect>(GetComponent<ScrollRect>());
    items.clear();
    if (Transform* grid = UIGrid.get()) {
        for (int i = 0, n = grid->childCount(); i < n; ++i) {
            Transform* child = grid->GetChild(i);
            if (!child->gameObject()->activeInHierarchy()) continue;
            // Each child counts once, since a repeated entry would add a page and shift the
            // positions of the others.
            if (std::find(items.begin(), items.end(), Ref<Transform>(child)) == items.end()) items.emplace_back(child);
        }
    }
    pageCount = static_cast<int>(items.size());
    // Positions are spread evenly over 0 to 1: three pages get 0, 0.5 and 1. Without pages the
    // array is empty, and the page methods return before they index it.
    pageArray.assign(items.size(), 0.0f);
    // One page has nowhere to go but 0 (the spread would divide by zero).
    for (int i = 1; i < pageCount; ++i) pageArray[static_cast<std::size_t>(i)] = static_cast<float>(i) / static_cast<float>(pageCount - 1);
}

void UICenterOnChild::Update() { Glide(Time::deltaTime()); }

void UICenterOnChild::Glide(float deltaTime) {
    ScrollRect* view = scrollRect.get();
    if (isDrag || !view) return;
    // A fraction of the remaining way, so the glide slows as it arrives. With scrollSpeed 10 and a
    // frame of 0.02 s, t is 0.2: from 0 towards 1 the view goes to 0.2, then 0.36.
    const float t = scrollSpeed * deltaTime;
    if (view->horizontal())
        view->SetHorizontalNormalizedPosition(Mathf::Lerp(view->horizontalNormalizedPosition(), targetPagePosition, t));
    else if (view->vertical())
        view->SetVerticalNormalizedPosition(Mathf::Lerp(view->verticalNormalizedPosition(), targetPagePosition, t));
}

void UICenterOnChild::OnBeginDrag(PointerEventData&) {
    isDrag = true;
    ScrollRect* view = scrollRect.get();
    if (!view) return;
    startPos = view->horizontalNormalizedPosition();
    if (RectTransform* content = view->content().get()) contentStartPos = content->anchoredPosition();
}

void UICenterOnChild::OnDrag(PointerEventData&) {
    ScrollRect* view = scrollRect.get();
    // The view is disabled once a drag has turned the page, so this also ends the handling of
    // further moves until OnEndDrag enables it.
    if (!view || !view->enabled()) return;
    RectTransform* content = view->content().get();
    if (!content) return;
    const float moved = content->anchoredPosition().x - contentStartPos.x;
    if (std::fabs(moved) < scrollDistance) return;
    // Pins the content at exactly scrollDistance from its start. With a distance of 50, a move of
    // -60 is cut to -50 and reported below as isRight = true.
    content->SetAnchoredPosition({contentStartPos.x + (moved < 0.0f ? -scrollDistance : scrollDistance), contentStartPos.y});
    view->SetEnabled(false);  // the rest of this drag moves nothing
    // Cleared before the drag ends so that Glide can start at the next Update with the finger
    // still down.
    isDrag = false;
    const bool isRight = moved <= 0.0f;
    if (scrollDelegate.empty())
        Debug::Log("回调代理为空");
    else
        scrollDelegate.Invoke(isRight);
}

void UICenterOnChild::OnEndDrag(PointerEventData&) {
    if (ScrollRect* view = scrollRect.get()) view->SetEnabled(true);
    // A drag too short to turn the page lets the view glide back to it.
    isDrag = false;
}

void UICenterOnChild::ToLeft() {
    // currentPage equal to pageCount is let through, as after a recollect that lost one page: the
    // decrement lands on the last page.
    if (currentPage < 1 || currentPage > pageCount) return;
    --currentPage;
    targetPagePosition = pageArray[static_cast<std::size_t>(currentPage)];
}

void UICenterOnChild::ToRight() {
    // Stays put on the last page; with no pages the limit is -1, so page 0 is refused too.
    if (currentPage < 0 || currentPage >= pageCount - 1) return;
    ++currentPage;
    targetPagePosition = pageArray[static_cast<std::size_t>(currentPage)];
}

void UICenterOnChild::SetCurrentPageIndex(int index) {
    if (index < 0 || index >= pageCount) {
        Debug::LogWarning("UIExpand.UICenterOnChild.SetCurrentPageIndex: no page " + std::to_string(index) + " of " +
                          std::to_string(pageCount));
        return;
    }
    currentPage = index;
    targetPagePosition = pageArray[static_cast<std::size_t>(index)];
}

}  // namespace UIExpand
