/*
 * Steers a crowd of discs in the plane so that they avoid each other and fixed obstacle edges. In
 * each DoStep an agent gathers its neighbours from two trees, turns each into a half-plane of
 * permitted velocities, and takes the permitted velocity closest to its preferred one. Agent ids
 * and obstacle numbers are indexes into the shared agents_ and obstacles_ vectors. Defaults must
 * be set before AddAgent, which copies them, and ProcessObstacles must run after AddObstacle,
 * because the queries see only edges that are in the tree. Throughout, a Line permits the
 * velocities to the left of its direction.
 */
#include "actors/rvo/RVOSimulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/World.h"
#include "engine/log/Debug.h"

namespace rvo {
namespace {

// The largest number of agents in a leaf of the agent tree; a node holding 11 is split.
constexpr int kMaxLeafSize = 10;
// Shorter edges are dropped when an obstacle is added: their direction is noise.
constexpr float kMinEdgeSq = 1e-12f;

Vec2 FromEngine(engine::Vector2 v) { return {v.x, v.y}; }
engine::Vector2 ToEngine(const Vec2& v) { return {v.x, v.y}; }
bool Finite(float f) { return std::isfinite(f); }

using Line = RVOSimulator::Line;

// Unit directions of the two tangents from the origin to the disc of `radius` around `rel`
// (|rel|² = distSq, leg = its tangent length): left and right as seen from the origin.
Vec2 LeftLeg(const Vec2& rel, float leg, float radius, float distSq) {
    // For rel (5, 0) and radius 3 the leg is 4 and distSq 25, giving (20, 15) / 25 = (0.8, 0.6);
    // RightLeg gives (0.8, -0.6). Dividing by distSq is what makes the result unit length, so leg
    // has to match the other arguments.
    return Vec2(rel.x * leg - rel.y * radius, rel.x * radius + rel.y * leg) / distSq;
}
Vec2 RightLeg(const Vec2& rel, float leg, float radius, float distSq) {
    return Vec2(rel.x * leg + rel.y * radius, -rel.x * radius + rel.y * leg) / distSq;
}

// Solves the program on line `lineNo` alone, bounded by the speed circle and lines before it.
bool LinearProgram1(const std::vector<Line>& lines, std::size_t lineNo, float radius, const Vec2& optVelocity,
                    bool directionOpt, Vec2& result) {
    // Points on the line are written as point + t * direction with a unit direction, and the
    // permitted part is the interval from tLeft to tRight. It starts as the chord inside the speed
    // circle: point (0, 3), direction (1, 0) and radius 5 give a discriminant of 16, so t runs
    // from -4 to 4.
    const Line& line = lines[lineNo];
    const float dotProduct = line.point * line.direction;
    const float discriminant = Sqr(dotProduct) + Sqr(radius) - AbsSq(line.point);
    if (discriminant < 0.0f) return false;  // the speed circle lies wholly outside this line
    const float sqrtDiscriminant = std::sqrt(discriminant);
    float tLeft = -dotProduct - sqrtDiscriminant;
    float tRight = -dotProduct + sqrtDiscriminant;
    for (std::size_t i = 0; i < lineNo; ++i) {
        const float denominator = Det(line.direction, lines[i].direction);
        const float numerator = Det(lines[i].direction, line.point - lines[i].point);
        if (std::fabs(denominator) <= kEpsilon) {
            if (numerator < 0.0f) return false;  // parallel and wholly outside line i
            continue;
        }
        // The t at which this line crosses line i. The sign of the denominator tells which side of
        // the crossing line i permits: with this line along +x and line i along +y, the permitted
        // side is towards smaller x, so the crossing caps tRight.
        const float t = numerator / denominator;
        if (denominator >= 0.0f)
            tRight = std::min(tRight, t);
        else
            tLeft = std::max(tLeft, t);
        // An empty interval means no velocity satisfies this line together with the earlier ones.
        // result is written only after the loop, so it is untouched on failure.
        if (tLeft > tRight) return false;
    }
    // With directionOpt the goal is to get as far as possible along optVelocity, so the answer is
    // an end of the interval. Otherwise the goal is the point nearest to optVelocity, which is its
    // projection clamped to the interval.
    if (directionOpt) {
        result = optVelocity * line.direction > 0.0f ? line.point + tRight * line.direction
                                                     : line.point + tLeft * line.direction;
    } else {
        const float t = line.direction * (optVelocity - line.point);
        if (t < tLeft)
            result = line.point + tLeft * line.direction;
        else if (t > tRight)
            result = line.point + tRight * line.direction;
        else
            result = line.point + t * line.direction;
    }
    return true;
}

} // namespace

std::size_t LinearProgram2(const std::vector<Line>& lines, float radius, const Vec2& optVelocity, bool directionOpt,
                           Vec2& result) {
    // The start is the best velocity with only the speed circle in force. A preferred (6, 8) with
    // radius 5 is scaled down to (3, 4), keeping its direction.
    if (directionOpt)
        result = optVelocity * radius;  // optVelocity is a unit direction here
    else if (AbsSq(optVelocity) > Sqr(radius))
        result = Normalize(optVelocity, Vec2()) * radius;
    else
        result = optVelocity;
    // Lines are added one at a time. If the current result already satisfies line i it remains the
    // best; if not, the new best lies on line i itself, so the one-dimensional solver is enough.
    // On failure the index of the offending line is returned, with result still fitting the lines
    // before it; a return of lines.size() means success.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (Det(lines[i].direction, lines[i].point - result) > 0.0f) {
            const Vec2 kept = result;
            if (!LinearProgram1(lines, i, radius, optVelocity, directionOpt, result)) {
                result = kept;
                return i;
            }
        }
    }
    return lines.size();
}

void LinearProgram3(const std::vector<Line>& lines, std::size_t numObstLines, std::size_t beginLine, float radius,
                    Vec2& result) {
    // Runs when the lines cannot all be met, and looks for the velocity whose worst violation of
    // the agent lines is smallest. distance holds the depth of the worst violation so far; lines
    // violated no deeper than that need no work.
    float distance = 0.0f;
    std::vector<Line> projLines;
    for (std::size_t i = beginLine; i < lines.size(); ++i) {
        if (Det(lines[i].direction, lines[i].point - result) <= distance) continue;
        // The first numObstLines lines are carried over unchanged, so walls are not softened in
        // favour of other agents. This depends on the caller placing obstacle lines first.
        projLines.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(numObstLines));
        for (std::size_t j = numObstLines; j < i; ++j) {
            // The new line separates the velocities that violate line i at least as deeply as line
            // j from the rest. Keeping to its permitted side makes i the worse of the two, so
            // reducing the violation of i reduces the maximum.
            Line line;
            const float determinant = Det(lines[i].direction, lines[j].direction);
            if (std::fabs(determinant) <= kEpsilon) {
                // Parallel lines facing the same way have no place where their violations balance,
                // so no line is made for the pair. For opposite ones it is midway: if i demands y
                // >= 2 and j demands y <= 0, the made line is y <= 1, and the result ends up 1
                // short of both.
                if (lines[i].direction * lines[j].direction > 0.0f) continue;  // same direction
                line.point = 0.5f * (lines[i].point + lines[j].point);
            } else {
                line.point = lines[i].point +
                             (Det(lines[j].direction, lines[i].point - lines[j].point) / determinant) * lines[i].direction;
            }
            // The difference of the two unit directions runs along their bisector, with the
            // permitted side where j is violated no more than i.
            line.direction = Normalize(lines[j].direction - lines[i].direction, lines[j].direction);
            projLines.push_back(line);
        }
        const Vec2 kept = result;
        // Optimises towards the left normal of line i, which is the straight way into its
        // permitted side.
        if (LinearProgram2(projLines, radius, Vec2(-lines[i].direction.y, lines[i].direction.x), true, result) <
            projLines.size()) {
            // Only rounding can make this fail: the result is inside the region by construction.
            result = kept;
        }
        distance = Det(lines[i].direction, lines[i].point - result);
    }
}

RVOSimulator* RVOSimulator::GetInstance() { return &engine::World::Current().Get<RVOSimulator>(); }

void RVOSimulator::SetAgentDefaults(float neighborDist, int maxNeighbors, float timeHorizon, float timeHorizonObst,
                                    float radius, float maxSpeed, engine::Vector2 velocity) {
    // The values are accepted or refused as a whole. Both time horizons must be above zero because
    // the line builders divide by them; zero neighbours, radius or speed is allowed. Agents added
    // earlier keep the values they were given.
    if (!Finite(neighborDist) || !Finite(timeHorizon) || !Finite(timeHorizonObst) || !Finite(radius) ||
        !Finite(maxSpeed) || !Finite(velocity.x) || !Finite(velocity.y) || neighborDist < 0.0f || maxNeighbors < 0 ||
        timeHorizon <= 0.0f || timeHorizonObst <= 0.0f || radius < 0.0f || maxSpeed < 0.0f) {
        engine::Debug::LogError(fmt::format(
            "RVOSimulator.SetAgentDefaults: invalid defaults ({}, {}, {}, {}, {}, {}); kept the previous ones",
            neighborDist, maxNeighbors, timeHorizon, timeHorizonObst, radius, maxSpeed));
        return;
    }
    defaults_ = Defaults{neighborDist, maxNeighbors, timeHorizon, timeHorizonObst, radius, maxSpeed, FromEngine(velocity)};
}

void RVOSimulator::SetTimeStep(float timeStep) {
    // Zero and negative steps are stored without a message; DoStep then returns without moving
    // anything.
    if (!Finite(timeStep)) {
        engine::Debug::LogError("RVOSimulator.SetTimeStep: the time step is not a finite number");
        return;
    }
    timeStep_ = timeStep;
}

void RVOSimulator::Clear() {
    // Defaults and time step survive a clear. The root has to go back to -1 because an obstacle
    // query would otherwise index into the emptied tree. Agent ids start from 0 again, so ids held
    // from before no longer mean the same agents.
    agents_.clear();
    obstacles_.clear();
    agentOrder_.clear();
    agentTree_.clear();
    obstacleTree_.clear();
    obstacleRoot_ = -1;
    globalTime_ = 0.0f;
}

int RVOSimulator::AddAgent(engine::Vector2 position) {
    if (!Finite(position.x) || !Finite(position.y)) {
        engine::Debug::LogError("RVOSimulator.AddAgent: the position is not finite; no agent added");
        return -1;
    }
    Agent a;
    // The id is the agent's position in the vector. Agents are not removed one by one here, so an
    // id stays good until Clear.
    a.id = static_cast<int>(agents_.size());
    a.position = FromEngine(position);
    a.velocity = defaults_.velocity;
    a.neighborDist = defaults_.neighborDist;
    a.maxNeighbors = defaults_.maxNeighbors;
    a.timeHorizon = defaults_.timeHorizon;
    a.timeHorizonObst = defaults_.timeHorizonObst;
    a.radius = defaults_.radius;
    a.maxSpeed = defaults_.maxSpeed;
    agents_.push_back(std::move(a));
    return agents_.back().id;
}

int RVOSimulator::AddObstacle(const std::vector<engine::Vector2>& input) {
    // The vertices form a closed ring, and each stored entry stands for both a vertex and the edge
    // to the next one. Edges block from their right side: listed counter-clockwise the ring keeps
    // agents out, listed clockwise it keeps them in. Returns the index of the first vertex, or -1
    // when the input is refused, in which case nothing has been stored.
    std::vector<Vec2> vertices;
    for (const engine::Vector2& v : input) {
        if (!Finite(v.x) || !Finite(v.y)) {
            engine::Debug::LogError("RVOSimulator.AddObstacle: a vertex is not finite; obstacle ignored");
            return -1;
        }
        const Vec2 p = FromEngine(v);
        // Compared with the last vertex kept, not the last one read, so a run of tiny steps cannot
        // add up unnoticed. The limit corresponds to a length of 0.000001. The loop below does the
        // same where the ring closes, for input that repeats its first vertex at the end.
        if (!vertices.empty() && AbsSq(p - vertices.back()) < kMinEdgeSq) continue;
        vertices.push_back(p);
    }
    while (vertices.size() > 1 && AbsSq(vertices.front() - vertices.back()) < kMinEdgeSq) vertices.pop_back();
    if (vertices.size() < 2) {
        engine::Debug::LogError(fmt::format(
            "RVOSimulator.AddObstacle: an obstacle needs at least 2 distinct vertices, got {}; obstacle ignored",
            vertices.size()));
        return -1;
    }
    const int first = static_cast<int>(obstacles_.size());
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        Obstacle o;
        o.point = vertices[i];
        const int self = static_cast<int>(obstacles_.size());
        if (i != 0) {
            o.prev = self - 1;
            // The predecessor was stored before this vertex had an index, so its forward link is
            // filled in now; the link across the ends waits for the last vertex.
            obstacles_[static_cast<std::size_t>(self - 1)].next = self;
        }
        const Vec2& after = vertices[i == n - 1 ? 0 : i + 1];
        o.unitDir = Normalize(after - vertices[i], Vec2(1.0f, 0.0f));
        // A left turn or a straight line counts as convex: for (0, 0), (1, 0), (1, 1) the middle
        // vertex turns left. Two vertices make a wall with an edge in each direction, and both
        // ends count as convex so that agents can pass around them.
        o.isConvex = n == 2 || LeftOf(vertices[i == 0 ? n - 1 : i - 1], vertices[i], after) >= 0.0f;
        obstacles_.push_back(o);
        if (i == n - 1) {
            obstacles_.back().next = first;
            obstacles_[static_cast<std::size_t>(first)].prev = self;
        }
    }
    return first;
}

void RVOSimulator::ProcessObstacles() {
    // The tree is rebuilt from all stored edges. Building may cut edges and append the pieces to
    // obstacles_; existing indexes stay valid, and a later call starts from the pieces already
    // cut.
    obstacleTree_.clear();
    std::vector<int> all(obstacles_.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    obstacleRoot_ = BuildObstacleNode(all);
}

int RVOSimulator::BuildObstacleNode(const std::vector<int>& list) {
    if (list.empty()) return -1;
    // The splitting edge is the one that leaves the larger side smallest (then the smaller side).
    std::size_t optimalSplit = 0;
    std::size_t minLeft = list.size();
    std::size_t minRight = list.size();
    // Compares the larger side first and the smaller side second, with equal counted as worse. A
    // split of 5 and 3 is worse than 4 and 4, and among equally good edges the first one found is
    // kept.
    auto worse = [](std::size_t l, std::size_t r, std::size_t bl, std::size_t br) {
        return std::make_pair(std::max(l, r), std::min(l, r)) >= std::make_pair(std::max(bl, br), std::min(bl, br));
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::size_t leftSize = 0;
        std::size_t rightSize = 0;
        const Obstacle& i1 = obstacles_[static_cast<std::size_t>(list[i])];
        const Obstacle& i2 = obstacles_[static_cast<std::size_t>(i1.next)];
        for (std::size_t j = 0; j < list.size(); ++j) {
            if (i == j) continue;
            const Obstacle& j1 = obstacles_[static_cast<std::size_t>(list[j])];
            const Obstacle& j2 = obstacles_[static_cast<std::size_t>(j1.next)];
            const float l1 = LeftOf(i1.point, i2.point, j1.point);
            const float l2 = LeftOf(i1.point, i2.point, j2.point);
            // Endpoints within kEpsilon of the splitting line count as being on it, so an edge
            // that merely touches the line is not cut. An edge lying along the line goes left,
            // because left is tested first. The second pass must use the same tests or the counts
            // would not match the lists.
            if (l1 >= -kEpsilon && l2 >= -kEpsilon)
                ++leftSize;
            else if (l1 <= kEpsilon && l2 <= kEpsilon)
                ++rightSize;
            else {
                ++leftSize;
                ++rightSize;
            }
            // The counts can only grow, so a candidate that is already no better can be dropped
            // early; the check after the loop then refuses it as well.
            if (worse(leftSize, rightSize, minLeft, minRight)) break;
        }
        if (!worse(leftSize, rightSize, minLeft, minRight)) {
            minLeft = leftSize;
            minRight = rightSize;
            optimalSplit = i;
        }
    }
    std::vector<int> leftList;
    std::vector<int> rightList;
    const int splitter = list[optimalSplit];
    for (std::size_t j = 0; j < list.size(); ++j) {
        if (j == optimalSplit) continue;
        // Points are copied rather than referenced, since a cut below appends to obstacles_ and
        // may move its storage.
        const Vec2 i1 = obstacles_[static_cast<std::size_t>(splitter)].point;
        const Vec2 i2 = obstacles_[static_cast<std::size_t>(obstacles_[static_cast<std::size_t>(splitter)].next)].point;
        const int j1 = list[j];
        const int j2 = obstacles_[static_cast<std::size_t>(j1)].next;
        const Vec2 p1 = obstacles_[static_cast<std::size_t>(j1)].point;
        const Vec2 p2 = obstacles_[static_cast<std::size_t>(j2)].point;
        const float l1 = LeftOf(i1, i2, p1);
        const float l2 = LeftOf(i1, i2, p2);
        if (l1 >= -kEpsilon && l2 >= -kEpsilon) {
            leftList.push_back(j1);
        } else if (l1 <= kEpsilon && l2 <= kEpsilon) {
            rightList.push_back(j1);
        } else {
            // The edge crosses the splitting line: cut it in two at the crossing.
            const float t = Det(i2 - i1, p1 - i1) / Det(i2 - i1, p1 - p2);
            // For a splitting line along the x axis and an edge from (0, 2) to (0, -2), t is 2 / 4
            // = 0.5 and the cut lands on (0, 0).
            Obstacle cut;
            cut.point = p1 + t * (p2 - p1);
            cut.prev = j1;
            cut.next = j2;
            // The cut lies on a straight edge, which counts as convex just as in AddObstacle. The
            // direction is taken over from the whole edge, so both pieces share exactly the same
            // one.
            cut.isConvex = true;
            cut.unitDir = obstacles_[static_cast<std::size_t>(j1)].unitDir;
            const int made = static_cast<int>(obstacles_.size());
            obstacles_.push_back(cut);
            // The old entry keeps its index and now ends at the cut; the new entry covers the
            // rest. Both neighbours must be relinked, as an edge's end is found through next.
            obstacles_[static_cast<std::size_t>(j1)].next = made;
            obstacles_[static_cast<std::size_t>(j2)].prev = made;
            // The sign of l1 tells which side the first piece starts on, and the second piece goes
            // to the other list.
            if (l1 > 0.0f) {
                leftList.push_back(j1);
                rightList.push_back(made);
            } else {
                rightList.push_back(j1);
                leftList.push_back(made);
            }
        }
    }
    const int node = static_cast<int>(obstacleTree_.size());
    // The slot is taken before the children are built, and they are filled in by index afterwards,
    // because the recursion appends to obstacleTree_ and a reference into it could go stale.
    obstacleTree_.push_back(ObstacleNode{splitter, -1, -1});
    const int left = BuildObstacleNode(leftList);
    const int right = BuildObstacleNode(rightList);
    obstacleTree_[static_cast<std::size_t>(node)].left = left;
    obstacleTree_[static_cast<std::size_t>(node)].right = right;
    return node;
}

void RVOSimulator::QueryObstacles(Agent& agent, float rangeSq, int node) const {
    if (node < 0) return;
    const ObstacleNode& n = obstacleTree_[static_cast<std::size_t>(node)];
    const Obstacle& o1 = obstacles_[static_cast<std::size_t>(n.obstacle)];
    const Obstacle& o2 = obstacles_[static_cast<std::size_t>(o1.next)];
    const float agentLeftOfLine = LeftOf(o1.point, o2.point, agent.position);
    // The side the agent stands on is searched first, so that at equal distance edges on its own
    // side come earlier in the list.
    QueryObstacles(agent, rangeSq, agentLeftOfLine >= 0.0f ? n.left : n.right);
    // LeftOf is the distance to the line times the edge's length: a value of 8 for an edge of
    // length 4 gives 64 / 16 = 4, a distance of 2. If the line itself is out of range, so are this
    // edge and everything beyond it, and the other subtree is skipped.
    const float distSqLine = Sqr(agentLeftOfLine) / AbsSq(o2.point - o1.point);
    if (distSqLine < rangeSq) {
        if (agentLeftOfLine < 0.0f) {
            // Only the edge's outer side blocks; sorted by distance, ties in the order found.
            const float distSq = DistSqPointSegment(o1.point, o2.point, agent.position);
            if (distSq < rangeSq) {
                auto& list = agent.obstacleNeighbors;
                list.emplace_back(distSq, n.obstacle);
                std::size_t i = list.size() - 1;
                while (i != 0 && distSq < list[i - 1].first) {
                    list[i] = list[i - 1];
                    --i;
                }
                list[i] = {distSq, n.obstacle};
            }
        }
        QueryObstacles(agent, rangeSq, agentLeftOfLine >= 0.0f ? n.right : n.left);
    }
}

void RVOSimulator::BuildAgentTree() {
    // Rebuilt in every step because the agents have moved. Only agentOrder_ is rearranged; agents_
    // keeps its order, since ids are indexes into it.
    agentOrder_.resize(agents_.size());
    for (std::size_t i = 0; i < agents_.size(); ++i) agentOrder_[i] = static_cast<int>(i);
    agentTree_.clear();
    if (!agents_.empty()) {
        // Each leaf holds at least one agent, so there are fewer than twice as many nodes as
        // agents.
        agentTree_.reserve(2 * agents_.size());
        BuildAgentNode(0, static_cast<int>(agents_.size()));
    }
}

int RVOSimulator::BuildAgentNode(int begin, int end) {
    const int index = static_cast<int>(agentTree_.size());
    // Reserves the node's index ahead of its children. The contents are gathered in the local n
    // and stored at the end, since the recursive calls may move the vector's storage.
    agentTree_.push_back(AgentNode{});
    AgentNode n;
    n.begin = begin;
    n.end = end;
    const Vec2& first = agents_[static_cast<std::size_t>(agentOrder_[static_cast<std::size_t>(begin)])].position;
    n.minX = n.maxX = first.x;
    n.minY = n.maxY = first.y;
    for (int i = begin + 1; i < end; ++i) {
        const Vec2& p = agents_[static_cast<std::size_t>(agentOrder_[static_cast<std::size_t>(i)])].position;
        n.minX = std::min(n.minX, p.x);
        n.maxX = std::max(n.maxX, p.x);
        n.minY = std::min(n.minY, p.y);
        n.maxY = std::max(n.maxY, p.y);
    }
    if (end - begin > kMaxLeafSize) {
        // Splits across the longer side of the bounding box, at its middle rather than at the
        // median, so the halves may differ in size.
        const bool vertical = n.maxX - n.minX > n.maxY - n.minY;
        const float split = 0.5f * (vertical ? n.maxX + n.minX : n.maxY + n.minY);
        auto coord = [&](int slot) {
            const Vec2& p = agents_[static_cast<std::size_t>(agentOrder_[static_cast<std::size_t>(slot)])].position;
            return vertical ? p.x : p.y;
        };
        int left = begin;
        int right = end;
        // Partitions the slots in place, with smaller coordinates in front. With a split at 4.5,
        // the coordinates 1, 5, 2, 8 become 1, 2, 5, 8 and left stops at slot 2, where the second
        // half begins.
        while (left < right) {
            while (left < right && coord(left) < split) ++left;
            while (right > left && coord(right - 1) >= split) --right;
            if (left < right) {
                std::swap(agentOrder_[static_cast<std::size_t>(left)], agentOrder_[static_cast<std::size_t>(right - 1)]);
                ++left;
                --right;
            }
        }
        if (left == begin) ++left;  // every point on the split: keep both halves non-empty
        n.left = BuildAgentNode(begin, left);
        n.right = BuildAgentNode(left, end);
    }
    agentTree_[static_cast<std::size_t>(index)] = n;
    return index;
}

void RVOSimulator::InsertAgentNeighbor(Agent& agent, int other, float& rangeSq) const {
    if (other == agent.id) return;
    const float distSq = AbsSq(agent.position - agents_[static_cast<std::size_t>(other)].position);
    // rangeSq starts as the neighbour distance and shrinks once the list is full, so this test
    // also turns away agents farther than the ones already held.
    if (distSq >= rangeSq) return;
    auto& list = agent.agentNeighbors;
    // In a full list the last entry, the farthest, is overwritten instead. With a limit of 2 and
    // squared distances 1 and 9 held, a newcomer at 4 leaves 1 and 4, and the range drops to 4.
    // The limit must be above zero, which ComputeNeighbors checks before it starts the query.
    if (list.size() < static_cast<std::size_t>(agent.maxNeighbors)) list.emplace_back(distSq, other);
    std::size_t i = list.size() - 1;
    while (i != 0 && distSq < list[i - 1].first) {
        list[i] = list[i - 1];
        --i;
    }
    list[i] = {distSq, other};
    if (list.size() == static_cast<std::size_t>(agent.maxNeighbors)) rangeSq = list.back().first;
}

void RVOSimulator::QueryAgents(Agent& agent, float& rangeSq, int node) const {
    const AgentNode& n = agentTree_[static_cast<std::size_t>(node)];
    if (n.left < 0) {
        for (int i = n.begin; i < n.end; ++i) InsertAgentNeighbor(agent, agentOrder_[static_cast<std::size_t>(i)], rangeSq);
        return;
    }
    auto boxDistSq = [&](const AgentNode& b) {
        const Vec2& p = agent.position;
        // Squared distance from the agent to the box, zero inside it. On each axis at most one of
        // the two terms is positive: for x = 2 and a box from 5 to 8 the x part is 9.
        return Sqr(std::max(0.0f, b.minX - p.x)) + Sqr(std::max(0.0f, p.x - b.maxX)) +
               Sqr(std::max(0.0f, b.minY - p.y)) + Sqr(std::max(0.0f, p.y - b.maxY));
    };
    const float dl = boxDistSq(agentTree_[static_cast<std::size_t>(n.left)]);
    const float dr = boxDistSq(agentTree_[static_cast<std::size_t>(n.right)]);
    const int nearer = dl < dr ? n.left : n.right;
    const int farther = dl < dr ? n.right : n.left;
    const float dn = std::min(dl, dr);
    const float df = std::max(dl, dr);
    // Visiting the nearer box first tends to fill the list with close agents early. rangeSq is a
    // reference, so the second test sees the range as shrunk by the first visit and can often skip
    // the farther box.
    if (dn < rangeSq) {
        QueryAgents(agent, rangeSq, nearer);
        if (df < rangeSq) QueryAgents(agent, rangeSq, farther);
    }
}

void RVOSimulator::ComputeNeighbors(Agent& agent) const {
    agent.obstacleNeighbors.clear();
    // The farthest an agent can touch an edge within its obstacle horizon: at speed 3, horizon 2
    // and radius 0.5 this is 6.5. A root of -1 yields no obstacle neighbours.
    QueryObstacles(agent, Sqr(agent.timeHorizonObst * agent.maxSpeed + agent.radius), obstacleRoot_);
    agent.agentNeighbors.clear();
    if (agent.maxNeighbors > 0 && !agentTree_.empty()) {
        float rangeSq = Sqr(agent.neighborDist);
        QueryAgents(agent, rangeSq, 0);
    }
}

void RVOSimulator::ObstacleLines(Agent& agent) const {
    const float invTimeHorizonObst = 1.0f / agent.timeHorizonObst;
    const float radius = agent.radius;
    std::vector<Line>& lines = agent.lines;
    for (const auto& [distSq, index] : agent.obstacleNeighbors) {
        (void)distSq;
        const Obstacle* obstacle1 = &obstacles_[static_cast<std::size_t>(index)];
        const Obstacle* obstacle2 = &obstacles_[static_cast<std::size_t>(obstacle1->next)];
        const Vec2 relativePosition1 = obstacle1->point - agent.position;
        const Vec2 relativePosition2 = obstacle2->point - agent.position;

        // Skip an edge whose obstacle is already kept out by the lines made so far.
        bool alreadyCovered = false;
        for (const Line& l : lines) {
            // Edge endpoints are scaled into velocity space, and both have to lie at least the
            // scaled radius deep in the forbidden side of one line. Taking the nearest edges first
            // is what lets near walls make those behind them redundant.
            if (Det(invTimeHorizonObst * relativePosition1 - l.point, l.direction) - invTimeHorizonObst * radius >= -kEpsilon &&
                Det(invTimeHorizonObst * relativePosition2 - l.point, l.direction) - invTimeHorizonObst * radius >= -kEpsilon) {
                alreadyCovered = true;
                break;
            }
        }
        if (alreadyCovered) continue;

        const float distSq1 = AbsSq(relativePosition1);
        const float distSq2 = AbsSq(relativePosition2);
        const float radiusSq = Sqr(radius);
        const Vec2 obstacleVector = obstacle2->point - obstacle1->point;
        // s tells where along the edge the agent's projection falls, 0 at the first vertex and 1
        // at the second. For an edge from (0, 0) to (4, 0) and an agent at (1, -2), s is 0.25 and
        // distSqLine is 4.
        const float s = (-relativePosition1 * obstacleVector) / AbsSq(obstacleVector);
        const float distSqLine = AbsSq(-relativePosition1 - s * obstacleVector);
        // Outward normal of the edge: the way out when the agent stands right on it.
        const Vec2 outward(obstacle1->unitDir.y, -obstacle1->unitDir.x);

        Line line;
        if (s < 0.0f && distSq1 <= radiusSq) {
            // Touching the first vertex (ignored when it is not convex).
            if (obstacle1->isConvex) {
                line.point = Vec2();
                // The line runs through zero velocity with its permitted side facing away from the
                // vertex, so the agent may slide past or back off but not come closer. The edge's
                // direction takes over when the agent stands exactly on the vertex and no
                // direction can be computed.
                line.direction = Normalize(Vec2(-relativePosition1.y, relativePosition1.x), -obstacle1->unitDir);
                lines.push_back(line);
            }
            continue;
        }
        if (s > 1.0f && distSq2 <= radiusSq) {
            // Touching the second vertex; its own edge handles it unless it is convex and faces us.
            if (obstacle2->isConvex && Det(relativePosition2, obstacle2->unitDir) >= 0.0f) {
                line.point = Vec2();
                line.direction = Normalize(Vec2(-relativePosition2.y, relativePosition2.x), -obstacle1->unitDir);
                lines.push_back(line);
            }
            continue;
        }
        if (s >= 0.0f && s < 1.0f && distSqLine <= radiusSq) {
            // Touching the edge itself.
            line.point = Vec2();
            // Reversed, because the outer side is to the right of the edge while a line permits
            // what is to its left.
            line.direction = -obstacle1->unitDir;
            lines.push_back(line);
            continue;
        }

        // No collision: the legs of the obstacle's velocity obstacle. Seen obliquely, both legs
        // come from one vertex; at a non-convex vertex the leg extends the cut-off line.
        Vec2 leftLegDirection;
        Vec2 rightLegDirection;
        if (s < 0.0f && distSqLine <= radiusSq) {
            if (!obstacle1->isConvex) continue;
            // The agent is nearly in line with the edge, so the near vertex hides the rest. Making
            // both pointers equal turns the edge into a single point, which sameVertex picks up
            // further down. The square root is of a positive number here, as the touching case has
            // already left the loop.
            obstacle2 = obstacle1;
            const float leg1 = std::sqrt(distSq1 - radiusSq);
            leftLegDirection = LeftLeg(relativePosition1, leg1, radius, distSq1);
            rightLegDirection = RightLeg(relativePosition1, leg1, radius, distSq1);
        } else if (s > 1.0f && distSqLine <= radiusSq) {
            if (!obstacle2->isConvex) continue;
            obstacle1 = obstacle2;
            const float leg2 = std::sqrt(distSq2 - radiusSq);
            leftLegDirection = LeftLeg(relativePosition2, leg2, radius, distSq2);
            rightLegDirection = RightLeg(relativePosition2, leg2, radius, distSq2);
        } else {
            // Seen from the outer side the first vertex is on the left and the second on the
            // right, so each supplies the leg on its own side.
            if (obstacle1->isConvex) {
                const float leg1 = std::sqrt(distSq1 - radiusSq);
                leftLegDirection = LeftLeg(relativePosition1, leg1, radius, distSq1);
            } else {
                leftLegDirection = -obstacle1->unitDir;
            }
            if (obstacle2->isConvex) {
                const float leg2 = std::sqrt(distSq2 - radiusSq);
                rightLegDirection = RightLeg(relativePosition2, leg2, radius, distSq2);
            } else {
                rightLegDirection = obstacle1->unitDir;
            }
        }

        // A leg pointing into the neighbouring edge is replaced by that edge's direction; a
        // velocity projected onto such a foreign leg adds no line.
        const Obstacle& leftNeighbor = obstacles_[static_cast<std::size_t>(obstacle1->prev)];
        bool isLeftLegForeign = false;
        bool isRightLegForeign = false;
        // The test asks whether the way back along the previous edge lies to the left of the leg.
        // The flag is needed later, when it is known which boundary the velocity is closest to.
        if (obstacle1->isConvex && Det(leftLegDirection, -leftNeighbor.unitDir) >= 0.0f) {
            leftLegDirection = -leftNeighbor.unitDir;
            isLeftLegForeign = true;
        }
        if (obstacle2->isConvex && Det(rightLegDirection, obstacle2->unitDir) <= 0.0f) {
            rightLegDirection = obstacle2->unitDir;
            isRightLegForeign = true;
        }

        // The velocities that would bring the agent's centre to each vertex exactly at the
        // horizon: a vertex 6 away with a horizon of 2 gives a speed of 3.
        const Vec2 leftCutoff = invTimeHorizonObst * (obstacle1->point - agent.position);
        const Vec2 rightCutoff = invTimeHorizonObst * (obstacle2->point - agent.position);
        const Vec2 cutoffVec = rightCutoff - leftCutoff;
        const bool sameVertex = obstacle1 == obstacle2;
        const Vec2& velocity = agent.velocity;
        // With a single vertex cutoffVec is zero and the division would be meaningless. The value
        // 0.5 keeps the tests for t below 0 and above 1 from applying.
        const float t = sameVertex ? 0.5f : ((velocity - leftCutoff) * cutoffVec) / AbsSq(cutoffVec);
        const float tLeft = (velocity - leftCutoff) * leftLegDirection;
        const float tRight = (velocity - rightCutoff) * rightLegDirection;

        if ((t < 0.0f && tLeft < 0.0f) || (sameVertex && tLeft < 0.0f && tRight < 0.0f)) {
            // The velocity is nearest to the rounded end of the cut-off. With leftCutoff (0, 3),
            // radius 1, horizon 2 and zero velocity, unitW is (0, -1) and the line passes through
            // (0, 2.5), permitting anything below it.
            const Vec2 unitW = Normalize(velocity - leftCutoff, outward);
            line.direction = Vec2(unitW.y, -unitW.x);
            line.point = leftCutoff + radius * invTimeHorizonObst * unitW;
            lines.push_back(line);
            continue;
        }
        if (t > 1.0f && tRight < 0.0f) {
            const Vec2 unitW = Normalize(velocity - rightCutoff, outward);
            line.direction = Vec2(unitW.y, -unitW.x);
            line.point = rightCutoff + radius * invTimeHorizonObst * unitW;
            lines.push_back(line);
            continue;
        }

        constexpr float inf = std::numeric_limits<float>::infinity();
        // Infinity rules out a boundary onto which the velocity does not project. The nearest of
        // the three remaining parts supplies the line, and the cut-off wins ties.
        const float distSqCutoff =
            (t < 0.0f || t > 1.0f || sameVertex) ? inf : AbsSq(velocity - (leftCutoff + t * cutoffVec));
        const float distSqLeft = tLeft < 0.0f ? inf : AbsSq(velocity - (leftCutoff + tLeft * leftLegDirection));
        const float distSqRight = tRight < 0.0f ? inf : AbsSq(velocity - (rightCutoff + tRight * rightLegDirection));

        if (distSqCutoff <= distSqLeft && distSqCutoff <= distSqRight) {
            line.direction = -obstacle1->unitDir;
            // The boundary is moved outwards by the scaled radius, along the line's left normal.
            // The agent takes on the whole avoidance here, as a wall does not give way; AgentLines
            // asks for only half.
            line.point = leftCutoff + radius * invTimeHorizonObst * Vec2(-line.direction.y, line.direction.x);
            lines.push_back(line);
            continue;
        }
        if (distSqLeft <= distSqRight) {
            if (isLeftLegForeign) continue;
            line.direction = leftLegDirection;
            line.point = leftCutoff + radius * invTimeHorizonObst * Vec2(-line.direction.y, line.direction.x);
            lines.push_back(line);
            continue;
        }
        if (isRightLegForeign) continue;
        // The right leg is reversed so that the outside of the cone falls on the permitted left
        // side.
        line.direction = -rightLegDirection;
        line.point = rightCutoff + radius * invTimeHorizonObst * Vec2(-line.direction.y, line.direction.x);
        lines.push_back(line);
    }
}

void RVOSimulator::AgentLines(Agent& agent) const {
    const float invTimeHorizon = 1.0f / agent.timeHorizon;
    for (const auto& [neighborDistSq, index] : agent.agentNeighbors) {
        (void)neighborDistSq;
        const Agent& other = agents_[static_cast<std::size_t>(index)];
        const Vec2 relativePosition = other.position - agent.position;
        const Vec2 relativeVelocity = agent.velocity - other.velocity;
        const float distSq = AbsSq(relativePosition);
        const float combinedRadius = agent.radius + other.radius;
        const float combinedRadiusSq = Sqr(combinedRadius);
        Line line;
        Vec2 u;
        if (distSq > combinedRadiusSq) {
            // w runs from the centre of the cut-off circle to the relative velocity. In both
            // branches u becomes the smallest change that brings the relative velocity onto the
            // boundary of the colliding ones.
            const Vec2 w = relativeVelocity - invTimeHorizon * relativePosition;
            const float wLengthSq = AbsSq(w);
            const float dotProduct1 = w * relativePosition;
            if (dotProduct1 < 0.0f && Sqr(dotProduct1) > combinedRadiusSq * wLengthSq) {
                // Onto the cut-off circle.
                const float wLength = std::sqrt(wLengthSq);
                const Vec2 unitW = w / wLength;
                line.direction = Vec2(unitW.y, -unitW.x);
                // Two agents 10 apart with combined radius 2, horizon 2 and closing speed 4.5: the
                // circle has centre 5 and radius 1, w has length 0.5, and u slows the approach by
                // 0.5. At a speed of 4 they just touch after 2 seconds. If the relative velocity
                // is already outside, the factor turns negative and the line leaves room to spare.
                u = (combinedRadius * invTimeHorizon - wLength) * unitW;
            } else {
                // Onto the nearer leg.
                const float leg = std::sqrt(distSq - combinedRadiusSq);
                // The sign tells on which side of the line of centres w lies. The right leg is
                // negated to keep the outside of the cone on the left.
                line.direction = Det(relativePosition, w) > 0.0f ? LeftLeg(relativePosition, leg, combinedRadius, distSq)
                                                                 : -RightLeg(relativePosition, leg, combinedRadius, distSq);
                const float dotProduct2 = relativeVelocity * line.direction;
                u = dotProduct2 * line.direction - relativeVelocity;
            }
        } else {
            // Already overlapping: get apart within this one step.
            const float invTimeStep = 1.0f / timeStep_;
            // The same construction with the time step in place of the horizon. For centres 1
            // apart, combined radius 2, step 0.5 and no relative motion, u has length 4 - 2 = 2;
            // each agent backs off at speed 1, and after the step they are 2 apart. The division
            // relies on DoStep refusing steps that are not positive.
            const Vec2 w = relativeVelocity - invTimeStep * relativePosition;
            const float wLength = Abs(w);
            Vec2 unitW;
            if (wLength > 0.0f) {
                unitW = w / wLength;
            } else if (distSq > 0.0f) {
                // A zero w means the centres would coincide at the end of the step, so it gives no
                // direction; the agent is pushed straight away from the other instead.
                unitW = -relativePosition / std::sqrt(distSq);
            } else {
                // Same spot, same velocity: part along x, the lower id towards +x.
                unitW = agent.id < other.id ? Vec2(1.0f, 0.0f) : Vec2(-1.0f, 0.0f);
            }
            line.direction = Vec2(unitW.y, -unitW.x);
            u = (combinedRadius * invTimeStep - wLength) * unitW;
        }
        // Each agent makes half of the change and counts on the other for the rest. This adds up
        // because both sides work from the same old positions and velocities.
        line.point = agent.velocity + 0.5f * u;
        agent.lines.push_back(line);
    }
}

void RVOSimulator::ComputeNewVelocity(Agent& agent) const {
    agent.lines.clear();
    // Obstacle lines have to come first and be counted before the agent lines are added, since
    // LinearProgram3 treats that leading group as the ones that must not give way.
    ObstacleLines(agent);
    const std::size_t numObstLines = agent.lines.size();
    AgentLines(agent);
    // Looks for the velocity closest to the preferred one. If the lines contradict each other, the
    // index of the failing line tells LinearProgram3 where to continue, starting from the partial
    // result.
    const std::size_t lineFail = LinearProgram2(agent.lines, agent.maxSpeed, agent.prefVelocity, false, agent.newVelocity);
    if (lineFail < agent.lines.size())
        LinearProgram3(agent.lines, numObstLines, lineFail, agent.maxSpeed, agent.newVelocity);
}

void RVOSimulator::DoStep() {
    if (!(timeStep_ > 0.0f)) return;
    BuildAgentTree();
    // This pass only writes newVelocity and the agent's own working lists. Positions and
    // velocities must stay as they were until every agent is solved, or the outcome would depend
    // on the order of the agents and the shared halves would not match.
    for (Agent& a : agents_) {
        ComputeNeighbors(a);
        ComputeNewVelocity(a);
    }
    for (Agent& a : agents_) {
        // A solver result that is not finite (only from inputs at the edge of float range)
        // stops the agent instead of carrying NaN into every neighbour.
        if (!rvo::Finite(a.newVelocity)) a.newVelocity = Vec2();
        a.velocity = a.newVelocity;
        // The position advances with the velocity just chosen, not the previous one: from x = 1 at
        // speed 2 with a step of 0.1 the agent reaches 1.2.
        a.position += a.velocity * timeStep_;
    }
    globalTime_ += timeStep_;
}

bool RVOSimulator::Valid(int id, const char* op) const {
    // op is the name of the calling method, used in the message. After a failure the getters
    // return zeros and the setters change nothing.
    if (id >= 0 && id < GetNumAgents()) return true;
    engine::Debug::LogError(fmt::format("RVOSimulator.{}: no agent {} (agents 0..{})", op, id, GetNumAgents() - 1));
    return false;
}

engine::Vector2 RVOSimulator::GetAgentPosition(int id) const {
    return Valid(id, "GetAgentPosition") ? ToEngine(agents_[static_cast<std::size_t>(id)].position) : engine::Vector2{};
}
engine::Vector2 RVOSimulator::GetAgentVelocity(int id) const {
    return Valid(id, "GetAgentVelocity") ? ToEngine(agents_[static_cast<std::size_t>(id)].velocity) : engine::Vector2{};
}
engine::Vector2 RVOSimulator::GetAgentPrefVelocity(int id) const {
    return Valid(id, "GetAgentPrefVelocity") ? ToEngine(agents_[static_cast<std::size_t>(id)].prefVelocity)
                                             : engine::Vector2{};
}
float RVOSimulator::GetAgentRadius(int id) const {
    return Valid(id, "GetAgentRadius") ? agents_[static_cast<std::size_t>(id)].radius : 0.0f;
}
float RVOSimulator::GetAgentMaxSpeed(int id) const {
    return Valid(id, "GetAgentMaxSpeed") ? agents_[static_cast<std::size_t>(id)].maxSpeed : 0.0f;
}

namespace {
bool CheckVector(engine::Vector2 v, const char* op) {
    if (std::isfinite(v.x) && std::isfinite(v.y)) return true;
    engine::Debug::LogError(fmt::format("RVOSimulator.{}: the vector is not finite; nothing changed", op));
    return false;
}
bool CheckScalar(float f, const char* op) {
    // Zero passes; negative numbers, NaN and infinity do not.
    if (std::isfinite(f) && f >= 0.0f) return true;
    engine::Debug::LogError(fmt::format("RVOSimulator.{}: {} is not a finite number >= 0; nothing changed", op, f));
    return false;
}
} // namespace

void RVOSimulator::SetAgentPosition(int id, engine::Vector2 position) {
    // The id is checked first, so a bad id logs one message even if the vector is bad too. The
    // agent is placed directly, without regard to obstacles or others; the next DoStep builds its
    // tree from the new position.
    if (Valid(id, "SetAgentPosition") && CheckVector(position, "SetAgentPosition"))
        agents_[static_cast<std::size_t>(id)].position = FromEngine(position);
}
void RVOSimulator::SetAgentVelocity(int id, engine::Vector2 velocity) {
    // Affects the avoidance lines of the next step only, as DoStep then replaces it with the
    // solver's choice.
    if (Valid(id, "SetAgentVelocity") && CheckVector(velocity, "SetAgentVelocity"))
        agents_[static_cast<std::size_t>(id)].velocity = FromEngine(velocity);
}
void RVOSimulator::SetAgentPrefVelocity(int id, engine::Vector2 velocity) {
    // The velocity the solver aims for. DoStep does not change it, so it stays in force until it
    // is set again.
    if (Valid(id, "SetAgentPrefVelocity") && CheckVector(velocity, "SetAgentPrefVelocity"))
        agents_[static_cast<std::size_t>(id)].prefVelocity = FromEngine(velocity);
}
void RVOSimulator::SetAgentRadius(int id, float radius) {
    if (Valid(id, "SetAgentRadius") && CheckScalar(radius, "SetAgentRadius"))
        agents_[static_cast<std::size_t>(id)].radius = radius;
}
void RVOSimulator::SetAgentMaxSpeed(int id, float maxSpeed) {
    if (Valid(id, "SetAgentMaxSpeed") && CheckScalar(maxSpeed, "SetAgentMaxSpeed"))
        agents_[static_cast<std::size_t>(id)].maxSpeed = maxSpeed;
}

std::vector<int> RVOSimulator::GetAgentNeighbors(int id) const {
    std::vector<int> out;
    if (!Valid(id, "GetAgentNeighbors")) return out;
    // Nearest first, as found in the last DoStep that ran. The list is empty before the first step
    // and does not follow positions set since.
    for (const auto& n : agents_[static_cast<std::size_t>(id)].agentNeighbors) out.push_back(n.second);
    return out;
}

} // namespace rvo
