#pragma once
// Two-dimensional tree of unit positions (ground x, z) → transform, for nearest-target
// queries. Points need not be unique. The index is built on the first query after an Add, so
// filling a tree and then querying it many times costs one build.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"

class KdTree {
public:
    KdTree();
    ~KdTree();
    KdTree(const KdTree&) = delete;
    KdTree& operator=(const KdTree&) = delete;

    void Add(engine::Vector2 point, engine::Transform* transform);
    int Count() const { return static_cast<int>(points_.size()); }
    // The nearest stored transform at distance d <= radius whose object still exists; equally
    // near ones go to the first added. Negative radius or an empty tree: none.
    engine::Transform* Nearest(engine::Vector2 point, float radius) const;
    // Empties the tree for reuse (keeps its storage).
    void Clear();

    // nanoflann's view of the points.
    std::size_t kdtree_get_point_count() const { return points_.size(); }
    float kdtree_get_pt(std::size_t i, std::size_t dim) const { return dim == 0 ? points_[i].x : points_[i].y; }
    template <class BBOX>
    bool kdtree_get_bbox(BBOX&) const {
        return false;
    }

private:
    struct Index;
    std::vector<engine::Vector2> points_;
    std::vector<engine::Ref<engine::Transform>> transforms_;
    mutable std::unique_ptr<Index> index_;
    mutable bool dirty_ = true;
};
