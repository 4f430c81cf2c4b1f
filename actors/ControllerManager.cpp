/*
 * Keeps units in insertion order and steps them once per fixed step. Three containers describe the
 * same set: entries_ holds id and unit, values_ the units at the same positions, and index_ maps
 * an id to its position, so a change to one must be made in all. Removal during a step leaves an
 * empty slot that is closed up after the loop, which keeps positions valid while units run.
 */
#include "actors/ControllerManager.h"

#include <algorithm>
#include <limits>

#include "actors/RVOManager.h"
#include "core/GameManager.h"
#include "engine/core/World.h"
#include "engine/log/Debug.h"

ControllerManager* ControllerManager::GetInstance() { return &engine::World::Current().Get<ControllerManager>(); }

ControllerManager::~ControllerManager() { Destroy(); }

void ControllerManager::Init() {
    if (!joined_) {
        // Resolved at each call: the chain outlives any one world's registry.
        GameManager::GetInstance()->fixedStepDelegate.Add([] { ControllerManager::GetInstance()->FixedStep(); }, key_);
        joined_ = true;
    }
    InitValues();
}

void ControllerManager::InitValues() {
    values_.clear();
    for (const Entry& e : entries_) values_.push_back(e.role);
}

// Leaves the step chain only; registered units stay.
void ControllerManager::Destroy() {
    if (!joined_) return;
    GameManager::GetInstance()->fixedStepDelegate.Remove(key_);
    joined_ = false;
}

void ControllerManager::FixedStep() {
    // Done before the loop, so the trees are built before this step moves the units.
    RVOManager::GetInstance()->RebuildTree(values_);
    // Units added by a unit's step wait for the next step; removed ones are skipped.
    const int n = static_cast<int>(values_.size());
    for (iter_ = 0; iter_ < n; ++iter_) {
        // A copy: the unit may be removed (and released) by its own step.
        std::shared_ptr<BaseController> role = values_[static_cast<std::size_t>(iter_)];
        if (role) role->Update();
    }
    iter_ = -1;
    if (holes_) Compact();
}

void ControllerManager::Add(const std::string& id, std::shared_ptr<BaseController> role) {
    if (auto it = index_.find(id); it != index_.end()) {
        engine::Debug::LogWarning("Already has a role named:" + id);
        // The new unit takes over the old slot, so the order and index_ stay as they are.
        entries_[it->second].role = role;
        values_[it->second] = std::move(role);
        return;
    }
    index_.emplace(id, entries_.size());
    entries_.push_back({id, role});
    values_.push_back(std::move(role));
}

// The flag is ignored. The pointer does not own the unit; hold the result of FindShared to keep it
// alive past a removal.
BaseController* ControllerManager::Find(const std::string& id, bool) const { return FindShared(id).get(); }

std::shared_ptr<BaseController> ControllerManager::FindShared(const std::string& id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : entries_[it->second].role;
}

BaseController* ControllerManager::TransformToController(const engine::Transform* t) const {
    return TransformToControllerShared(t).get();
}

std::shared_ptr<BaseController> ControllerManager::TransformToControllerShared(const engine::Transform* t) const {
    // Units whose object is gone report a null transform, so a null argument would match one of
    // them.
    if (!t) return nullptr;
    for (const auto& role : values_)
        if (role && role->LiveTransform() == t) return role;
    return nullptr;
}

void ControllerManager::Remove(const std::string& id) {
    auto it = index_.find(id);
    if (it == index_.end()) return;
    const std::size_t at = it->second;
    index_.erase(it);
    entries_[at].role.reset();
    values_[at].reset();
    holes_ = true;
    // iter_ is below zero outside the step loop. Inside it, closing the gap would shift later
    // units and make the loop skip one.
    if (iter_ < 0) Compact();
}

// Moves the remaining units down in order: with A, a hole and C, C goes from 2 to 1 and its index_
// entry follows.
void ControllerManager::Compact() {
    std::size_t w = 0;
    for (std::size_t r = 0; r < entries_.size(); ++r) {
        if (!entries_[r].role) continue;
        if (w != r) {
            entries_[w] = std::move(entries_[r]);
            values_[w] = std::move(values_[r]);
        }
        index_[entries_[w].id] = w;
        ++w;
    }
    entries_.resize(w);
    values_.resize(w);
    holes_ = false;
}

// World x and z become the rectangle's x and y: units at (1, 0, 2) and (5, 0, 8) span 1 to 5 by 2
// to 8, with the center at (3, 0, 5).
engine::Rect ControllerManager::CalculateBounds() const {
    constexpr float kMax = std::numeric_limits<float>::max();
    float xMin = kMax, yMin = kMax, xMax = -kMax, yMax = -kMax;
    bool any = false;
    for (const auto& role : values_) {
        engine::Transform* t = role ? role->LiveTransform() : nullptr;
        if (!t) continue;
        const engine::Vector3 p = t->position();
        xMin = std::min(xMin, p.x);
        yMin = std::min(yMin, p.z);
        xMax = std::max(xMax, p.x);
        yMax = std::max(yMax, p.z);
        any = true;
    }
    if (!any) return engine::Rect{};
    return engine::Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

engine::Vector3 ControllerManager::CalculateBoundsCenter() const {
    const engine::Rect r = CalculateBounds();
    const engine::Vector2 c = r.center();
    return {c.x, 0.0f, c.y};
}
