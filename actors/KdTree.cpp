/*
 * Keeps points and transforms in two parallel vectors and answers nearest queries through a
 * nanoflann index that reads the points straight from the tree object. Adding or clearing just
 * marks the index dirty, and the next valid query rebuilds it. Entries whose object is gone are
 * dropped while the search runs, so a dead unit nearby does not hide a live one farther away.
 */
#include "actors/KdTree.h"

#include <cmath>
#include <limits>

#include <nanoflann.hpp>

struct KdTree::Index {
    using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, KdTree>, KdTree, 2, std::uint32_t>;
    // The index refers to the tree's points and does not copy them, so it must be rebuilt after
    // they change. A leaf holds up to 10 points.
    explicit Index(const KdTree& tree) : tree(2, tree, nanoflann::KDTreeSingleIndexAdaptorParams(10)) {}
    Tree tree;
};

namespace {

// Keeps the single best live entry: smallest squared distance, then smallest index (the first
// added). The bound handed to the search is a hair above the best so that equal distances
// are still offered and the index decides.
class NearestLive {
public:
    NearestLive(float boundSq, const std::vector<engine::Ref<engine::Transform>>& transforms)
        : bound_(boundSq), transforms_(transforms) {}
    void init() {}
    std::size_t size() const { return found_ ? 1 : 0; }
    bool full() const { return found_; }
    bool addPoint(float dist, std::uint32_t index) {
        if (dist > bound_) return true;
        if (found_ && (dist > best_ || (dist == best_ && index > bestIndex_))) return true;
        if (!transforms_[index]) return true;  // its object is gone
        found_ = true;
        best_ = dist;
        bestIndex_ = index;
        bound_ = dist;
        return true;
    }
    float worstDist() const { return std::nextafter(bound_, std::numeric_limits<float>::infinity()); }
    bool found() const { return found_; }
    std::uint32_t index() const { return bestIndex_; }

private:
    float bound_;
    const std::vector<engine::Ref<engine::Transform>>& transforms_;
    bool found_ = false;
    float best_ = 0.0f;
    std::uint32_t bestIndex_ = 0;
};

} // namespace

KdTree::KdTree() = default;
// Defined here because destroying index_ needs the complete Index type.
KdTree::~KdTree() = default;

void KdTree::Add(engine::Vector2 point, engine::Transform* transform) {
    points_.push_back(point);
    transforms_.emplace_back(transform);
    dirty_ = true;
}

void KdTree::Clear() {
    points_.clear();
    transforms_.clear();
    dirty_ = true;
}

engine::Transform* KdTree::Nearest(engine::Vector2 point, float radius) const {
    // The negated comparison also rejects a NaN radius.
    if (points_.empty() || !(radius >= 0.0f) || !std::isfinite(point.x) || !std::isfinite(point.y)) return nullptr;
    if (dirty_ || !index_) {
        index_ = std::make_unique<Index>(*this);
        index_->tree.buildIndex();
        dirty_ = false;
    }
    // Distances are squared throughout the search: radius 3 gives a bound of 9, and a point
    // exactly 3 away is still accepted.
    NearestLive result(radius * radius, transforms_);
    const float query[2] = {point.x, point.y};
    index_->tree.findNeighbors(result, query, nanoflann::SearchParams());
    return result.found() ? transforms_[result.index()].get() : nullptr;
}
