/*
 * Measures and arranges UI rectangles, either at once for one tree or later for the roots that
 * changes have queued. Marking climbs to the topmost connected group and stores that root in a
 * queue held by the current world; the layout stage drains it, and each root is measured and set
 * for widths, then for heights. Sizes are asked for through one element interface, with texts and
 * images wrapped in adapters, and competing answers are settled by priority. A counter in the same
 * queue keeps changes made during a rebuild from queueing more work.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <climits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/time/FrameSchedule.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// The world's layout roots waiting for a rebuild.
struct LayoutQueue {
    std::vector<Ref<RectTransform>> dirty;
    // Depth of running rebuilds, a count rather than a flag so that the end of a nested rebuild
    // does not clear the outer one's mark. While it is above 0, marking and draining the queue
    // both return at once.
    int rebuilding = 0;
};

LayoutQueue& Queue() { return World::Current().Get<LayoutQueue>(); }

bool Enabled(const Component& c) {
    const auto* b = dynamic_cast<const Behaviour*>(&c);
    return !b || b->isActiveAndEnabled();
}

// A text reports the size its generator lays it out at; it has no minimum.
class TextElement final : public ILayoutElement {
public:
    explicit TextElement(const Text& t) : text_(t) {}
    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override { return text_.preferredWidth(); }
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override { return text_.preferredHeight(); }

private:
    const Text& text_;
};

// A simple or filled image asks for its sprite's own size; sliced and tiled ones (whose
// sprites carry no borders here) ask for nothing more than 0.
class ImageElement final : public ILayoutElement {
public:
    explicit ImageElement(const Image& i) : image_(i) {}
    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override { return Preferred().x; }
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override { return Preferred().y; }

private:
    Vector2 Preferred() const {
        const Image::Type t = image_.type();
        return t == Image::Type::Simple || t == Image::Type::Filled ? image_.nativeSize() : Vector2{};
    }
    const Image& image_;
};

// Hands the enabled layout elements on the object to `f`. The text and image adapters live on the
// stack just for that one call, so `f` must not keep the reference.
template <class F>
void ForEachElement(const GameObject& go, F&& f) {
    for (std::size_t i = 0; i < go.componentCount(); ++i) {
        Component* c = go.GetComponentAtIndex(i);
        if (!c || !Enabled(*c)) continue;
        if (auto* e = dynamic_cast<ILayoutElement*>(c)) {
            f(*e);
        } else if (const auto* t = dynamic_cast<const Text*>(c)) {
            TextElement te(*t);
            f(static_cast<ILayoutElement&>(te));
        } else if (const auto* img = dynamic_cast<const Image*>(c)) {
            ImageElement ie(*img);
            f(static_cast<ILayoutElement&>(ie));
        }
    }
}

// The value of the element with the highest priority (the largest among equals); values below
// 0 have no say.
template <class Get>
float LayoutProperty(const RectTransform& rect, Get get, float fallback) {
    const GameObject* go = rect.gameObject();
    if (!go) return fallback;
    float value = fallback;
    int best = INT_MIN;
    ForEachElement(*go, [&](ILayoutElement& e) {
        const float v = get(e);
        // Written as a negated test so that NaN is turned away along with negative values.
        if (!(v >= 0.0f)) return;
        const int priority = e.layoutPriority();
        // With a text at priority 0 preferring 120 and an element at priority 1 asking for 40, the
        // result is 40; if that element answers -1 it is skipped above and the 120 stands.
        if (priority > best) {
            value = v;
            best = priority;
        } else if (priority == best && v > value) {
            value = v;
        }
    });
    return value;
}

template <class T>
std::vector<T*> Controllers(const GameObject& go) {
    std::vector<T*> out;
    for (std::size_t i = 0; i < go.componentCount(); ++i) {
        Component* c = go.GetComponentAtIndex(i);
        if (!c || !Enabled(*c)) continue;
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}

bool HasGroup(const RectTransform& rect) {
    return rect.gameObject() && !Controllers<ILayoutGroup>(*rect.gameObject()).empty();
}

bool HasController(const RectTransform& rect) {
    return rect.gameObject() && !Controllers<ILayoutController>(*rect.gameObject()).empty();
}

// Measuring: children of a group first (the group sums them), then the elements on the object.
void Calculate(RectTransform& rect, bool vertical) {
    const GameObject* go = rect.gameObject();
    if (!go || !go->activeInHierarchy()) return;
    if (HasGroup(rect))
        for (int i = 0; i < rect.childCount(); ++i)
            if (auto* child = dynamic_cast<RectTransform*>(rect.GetChild(i))) Calculate(*child, vertical);
    ForEachElement(*go, [&](ILayoutElement& e) {
        if (vertical)
            e.CalculateLayoutInputVertical();
        else
            e.CalculateLayoutInputHorizontal();
    });
}

// Setting: fitters size the object, then its groups place the children, then the children's
// own controllers run.
void Control(RectTransform& rect, bool vertical) {
    const GameObject* go = rect.gameObject();
    if (!go || !go->activeInHierarchy()) return;
    const std::vector<ILayoutController*> controllers = Controllers<ILayoutController>(*go);
    if (controllers.empty()) return;
    auto run = [&](ILayoutController* c) {
        if (vertical)
            c->SetLayoutVertical();
        else
            c->SetLayoutHorizontal();
    };
    // Two sweeps, because component order may put a group ahead of a fitter, and the group has to
    // read the rectangle the fitter has just sized.
    for (ILayoutController* c : controllers)
        if (dynamic_cast<ILayoutSelfController*>(c)) run(c);
    for (ILayoutController* c : controllers)
        if (!dynamic_cast<ILayoutSelfController*>(c)) run(c);
    for (int i = 0; i < rect.childCount(); ++i)
        if (auto* child = dynamic_cast<RectTransform*>(rect.GetChild(i))) Control(*child, vertical);
}

// Counts the transform itself, so a top-level one has depth 1 and null has 0.
int Depth(const Transform* t) {
    int d = 0;
    for (; t; t = t->parent()) ++d;
    return d;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return axis == 0 ? LayoutProperty(rect, [](ILayoutElement& e) { return e.minWidth(); }, 0.0f)
                     : LayoutProperty(rect, [](ILayoutElement& e) { return e.minHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    const float min = GetMinSize(rect, axis);
    const float preferred = axis == 0 ? LayoutProperty(rect, [](ILayoutElement& e) { return e.preferredWidth(); }, 0.0f)
                                      : LayoutProperty(rect, [](ILayoutElement& e) { return e.preferredHeight(); }, 0.0f);
    // A minimum of 50 with a preferred size of 30 gives 50, so callers can blend from minimum to
    // preferred without going backwards.
    return std::max(min, preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return axis == 0 ? LayoutProperty(rect, [](ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f)
                     : LayoutProperty(rect, [](ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
}

bool LayoutRebuilder::IsLayoutComponent(const Component& c) {
    return dynamic_cast<const ILayoutElement*>(&c) || dynamic_cast<const ILayoutController*>(&c) ||
           dynamic_cast<const ILayoutIgnorer*>(&c);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect) return;
    LayoutQueue& q = Queue();
    // The guard object lowers the count on every way out, an exception included; a count left
    // raised would make later marks vanish.
    ++q.rebuilding;
    struct Done {
        LayoutQueue& q;
        ~Done() { --q.rebuilding; }
    } done{q};
    // Each step reads what the one before wrote. Heights have to wait for the widths to be set,
    // because a flexible grid, for one, counts its rows from its width.
    Calculate(*rect, false);
    Control(*rect, false);
    Calculate(*rect, true);
    Control(*rect, true);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect || !rect->gameObject()) return;
    LayoutQueue& q = Queue();
    if (q.rebuilding) return;
    RectTransform* root = HasController(*rect) ? rect : nullptr;
    // For a text in group A inside group B under a plain panel, the walk goes to A, then B, and
    // stops at the panel even if another group lies above it, so B is queued. With neither a
    // controller on `rect` nor a group right above it there is no root, and nothing is queued.
    for (auto* p = dynamic_cast<RectTransform*>(rect->parent()); p && HasGroup(*p);
         p = dynamic_cast<RectTransform*>(p->parent()))
        root = p;
    if (!root) return;
    for (const Ref<RectTransform>& r : q.dirty)
        if (r.get() == root) return;
    q.dirty.push_back(Ref<RectTransform>(root));
    // Frames rebuild what changed once, after the scripts' late updates.
    if (!FrameSchedule::Has("layout")) FrameSchedule::Add("layout", stage::Layout, [] { RebuildDirty(); });
}

bool LayoutRebuilder::HasDirty() {
    const LayoutQueue* q = World::Current().Find<LayoutQueue>();
    return q && !q->dirty.empty();
}

void LayoutRebuilder::RebuildDirty() {
    LayoutQueue* q = World::Current().Find<LayoutQueue>();
    // A drain asked for during a rebuild leaves the list as it is for a later call.
    if (!q || q->dirty.empty() || q->rebuilding) return;
    std::vector<Ref<RectTransform>> roots;
    roots.swap(q->dirty);
    std::erase_if(roots, [](const Ref<RectTransform>& r) { return !r; });
    // Outer roots first: an inner root's rectangle may be sized by the outer rebuild.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Ref<RectTransform>& a, const Ref<RectTransform>& b) { return Depth(a.get()) < Depth(b.get()); });
    // Checked again because rebuilding an earlier root runs component code that may destroy a
    // later one.
    for (const Ref<RectTransform>& r : roots)
        if (r) ForceRebuildLayoutImmediate(r.get());
}

}  // namespace engine
