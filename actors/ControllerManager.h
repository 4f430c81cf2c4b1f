#pragma once
// The registry of simple units by id. Once per fixed step it has the RVOManager rebuild its
// target trees from the registered units, then steps every unit in registration order. One
// per world (GetInstance); main thread only.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "actors/BaseController.h"
#include "engine/core/Callback.h"
#include "engine/math/Rect.h"

class ControllerManager {
public:
    static ControllerManager* GetInstance();

    // Units in registration order; a replaced id keeps its slot. Removing while the step
    // runs leaves a hole that the step skips and closes at its end.
    struct Entry {
        std::string id;
        std::shared_ptr<BaseController> role;
    };
    const std::vector<Entry>& roleDict() const { return entries_; }
    // The units of roleDict in its order (the list the step and the trees use).
    const std::vector<std::shared_ptr<BaseController>>& values() const { return values_; }
    // Position of the step in progress in values, -1 outside the step.
    int iter() const { return iter_; }

    // Joins FixedStep to the fixed-step chain (once), then InitValues.
    void Init();
    void InitValues();
    void FixedStep();
    // A second unit under an id replaces the first, after the warning "Already has a role named:<id>".
    void Add(const std::string& id, std::shared_ptr<BaseController> role);
    BaseController* Find(const std::string& id, bool includeAgent = false) const;
    std::shared_ptr<BaseController> FindShared(const std::string& id) const;
    BaseController* TransformToController(const engine::Transform* t) const;
    std::shared_ptr<BaseController> TransformToControllerShared(const engine::Transform* t) const;
    void Remove(const std::string& id);
    // Leaves the fixed-step chain; the units stay.
    void Destroy();
    // Ground rectangle (x, z) of the live units; (0, 0, 0, 0) without any.
    engine::Rect CalculateBounds() const;
    engine::Vector3 CalculateBoundsCenter() const;

    ~ControllerManager();

private:
    void Compact();
    std::vector<Entry> entries_;
    std::vector<std::shared_ptr<BaseController>> values_;
    std::unordered_map<std::string, std::size_t> index_;
    int iter_ = -1;
    bool holes_ = false;
    bool joined_ = false;
    engine::CallbackKey key_ = engine::CallbackKey::Unique();
};
