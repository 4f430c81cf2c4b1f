/*
 * Turns physics trigger events into callbacks that carry the other object, and applies a fixed
 * sorting order to a building. TriggerArea records each collider that enters, and when its shape
 * is replaced it moves those records to a list of owed Exits. That list is emptied at the next
 * fixed step or trigger event, whichever comes first, before the event itself is reported.
 */
#include "map/TriggerArea.h"

#include <algorithm>

#include "core/GameHelperRender.h"
#include "engine/core/TypeInfo.h"
#include "map/MapInformation.h"
#include "map/UIMapDisplay.h"

using engine::TypeInfo;

const TypeInfo& TriggerArea::StaticType() {
    static const TypeInfo& type = TypeInfo::Build<TriggerArea, engine::Behaviour>("TriggerArea");
    return type;
}

const TypeInfo& BuildingLayer::StaticType() {
    static const TypeInfo& type =
        TypeInfo::Build<BuildingLayer, engine::Behaviour>("BuildingLayer").Field("sortingOrder", &BuildingLayer::sortingOrder);
    return type;
}

// The first StaticType call builds each type; later calls return the same one.
void RegisterMapTypes() {
    MapInformation::StaticType();
    UIMapDisplay::StaticType();
    TriggerArea::StaticType();
    BuildingLayer::StaticType();
}

void TriggerArea::DropShape() {
    if (m_collider) engine::Object::DestroyImmediate(m_collider.get());
    m_collider = nullptr;
    // Appended, not assigned, so Exits still owed from an earlier shape survive a second change
    // before the flush.
    owedExits_.insert(owedExits_.end(), inside_.begin(), inside_.end());
    inside_.clear();
}

void TriggerArea::FlushExits() {
    if (owedExits_.empty()) return;
    // The list is moved out first because a handler may set a new shape, which appends to
    // owedExits_ and would disturb the loop.
    auto owed = std::move(owedExits_);
    owedExits_.clear();
    for (const auto& c : owed)
        if (!onExitDelegate.empty()) onExitDelegate(c ? c->gameObject() : nullptr);
}

void TriggerArea::FixedUpdate() { FlushExits(); }

void TriggerArea::SetTriggerBox(float width, float length, float height) {
    DropShape();
    auto* box = gameObject()->AddComponent<engine::BoxCollider>();
    // The size is in x, y, z order, unlike the parameters: SetTriggerBox(2, 6, 3) makes a box of
    // (2, 3, 6).
    box->SetSize({width, height, length});
    box->SetIsTrigger(true);
    m_collider = box;
}

void TriggerArea::SetTriggerSphere(float radius) {
    DropShape();
    auto* sphere = gameObject()->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(radius);
    sphere->SetIsTrigger(true);
    m_collider = sphere;
}

void TriggerArea::SetColliderEnable(bool enable) {
    if (m_collider) m_collider->SetEnabled(enable);
}

namespace {
engine::GameObject* ObjectOf(engine::Collider* c) { return c ? c->gameObject() : nullptr; }
} // namespace

void TriggerArea::OnTriggerEnter(engine::Collider* other) {
    // Owed Exits go first, so a collider that was in the old shape is reported as leaving before
    // it enters the new one.
    FlushExits();
    // Recorded before the callback, so a handler that replaces the shape still leaves an Exit owed
    // for this collider.
    inside_.emplace_back(other);
    if (!onEnterDelegate.empty()) onEnterDelegate(ObjectOf(other));
}
void TriggerArea::OnTriggerStay(engine::Collider* other) {
    FlushExits();
    if (!onStayDelegate.empty()) onStayDelegate(ObjectOf(other));
}
void TriggerArea::OnTriggerExit(engine::Collider* other) {
    FlushExits();
    // A destroyed collider arrives as null: its entry is the one whose collider is gone.
    auto it = std::find_if(inside_.begin(), inside_.end(),
                           [other](const engine::Ref<engine::Collider>& c) { return other ? c.get() == other : !c; });
    // Erased before the callback, or a handler that replaces the shape would cause a second Exit
    // for the same collider.
    if (it != inside_.end()) inside_.erase(it);
    if (!onExitDelegate.empty()) onExitDelegate(ObjectOf(other));
}

void BuildingLayer::Awake() { GameHelperRender::SetRenderSortingOrder(gameObject(), sortingOrder); }
