/*
 * Answers where an element is, for a fixed point, an actor's transform or a list of actors. The
 * base class gives neutral answers, and each kind overrides what it can do better.
 * TransformLocation reads its transform anew on each call and falls back to the placement recorded
 * at construction once the transform is gone. TransformListLocation passes questions on to its
 * first live entry, and ResolveEnds uses the bone lookups to settle both ends of a directed
 * element.
 */
#include "skills/SkillLocation.h"
#include <utility>

#include "core/GameHelper.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// A location without parts is its own sub-location for whatever index, and its own bone.
// shared_from_this needs the location to be owned by a shared_ptr already.
std::shared_ptr<ILocation> ILocation::GetSubLocation(int) { return shared_from_this(); }
std::shared_ptr<ILocation> ILocation::GetBoneLocaltion(LocaltionType) { return shared_from_this(); }
std::shared_ptr<ILocation> ILocation::GetBoneLocaltion(const std::string&) { return shared_from_this(); }
void ILocation::SyncTransform(Transform*, bool) {}
void ILocation::SyncTransform(Transform*, bool, LocaltionType) {}
void ILocation::SetOffset(const Vector3&) {}

// A point has no transform to be a parent, so the attach flag is ignored and the placement is
// copied once.
void PointLocation::SyncTransform(Transform* trans, bool) {
    if (trans) trans->SetPositionAndRotation(position, rotation);
}

// Recorded here and not refreshed as the actor moves: the fallback is where the actor was when the
// location was made, or the origin when trans is null.
TransformLocation::TransformLocation(Transform* trans) : _tansform(trans) {
    position = trans ? trans->position() : Vector3{};
    rotation = trans ? trans->rotation() : Quaternion::identity();
}

Vector3 TransformLocation::GetPosition() const {
    const Transform* t = _tansform.get();
    return t ? t->position() : position;
}

Quaternion TransformLocation::GetRotation() const {
    const Transform* t = _tansform.get();
    return t ? t->rotation() : rotation;
}

// A bone comes back as a new location that follows the bone itself; Original, or an actor that is
// gone, gives this location again.
std::shared_ptr<ILocation> TransformLocation::GetBoneLocaltion(LocaltionType nodeType) {
    Transform* t = _tansform.get();
    if (nodeType == LocaltionType::Original || !t) return shared_from_this();
    return std::make_shared<TransformLocation>(GameHelper::GetBone(t, static_cast<int>(nodeType)));
}

std::shared_ptr<ILocation> TransformLocation::GetBoneLocaltion(const std::string& boneName) {
    Transform* t = _tansform.get();
    if (!t || boneName.empty()) return shared_from_this();
    return std::make_shared<TransformLocation>(GameHelper::GetBone(t, boneName));
}

void TransformLocation::SyncTransform(Transform* trans, bool attach) {
    Transform* t = _tansform.get();
    if (!trans || !t) return;
    if (attach) trans->SetParent(t, true);
    else trans->SetPositionAndRotation(t->position(), t->rotation());
}

void TransformLocation::SyncTransform(Transform* trans, bool attach, LocaltionType nodeType) {
    Transform* t = _tansform.get();
    if (!trans || !t) return;
    Transform* bone = GameHelper::GetBone(t, static_cast<int>(nodeType));
    if (attach) trans->SetParent(bone, false);
    else trans->SetPositionAndRotation(bone->position(), bone->rotation());
}

// Without the actor the offset is added neither rotated nor scaled: recorded position (1,0,0) and
// offset (0,2,0) give (1,2,0).
Vector3 TransformLocation::TransformPoint(const Vector3& offset) const {
    const Transform* t = _tansform.get();
    return t ? t->TransformPoint(offset) : position + offset;
}

Vector3 TransformLocation::TransformVector(const Vector3& vector) const {
    const Transform* t = _tansform.get();
    return t ? t->TransformVector(vector) : vector;
}

TransformListLocation::TransformListLocation(const std::vector<Transform*>& transforms) {
    list.reserve(transforms.size());
    for (Transform* t : transforms) list.push_back(std::make_shared<TransformLocation>(t));
}

const TransformLocation* TransformListLocation::FirstLive() const {
    for (const auto& l : list)
        if (l->_tansform) return l.get();
    return nullptr;
}

Vector3 TransformListLocation::GetPosition() const {
    const TransformLocation* l = FirstLive();
    return l ? l->GetPosition() : ILocation::GetPosition();
}

Quaternion TransformListLocation::GetRotation() const {
    const TransformLocation* l = FirstLive();
    return l ? l->GetRotation() : ILocation::GetRotation();
}

// Unlike the base, an index outside the list gives null: with three entries, -1 and 3 do. An entry
// whose actor is gone is still returned.
std::shared_ptr<ILocation> TransformListLocation::GetSubLocation(int idx) {
    if (idx < 0 || idx >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(idx)];
}

std::shared_ptr<ILocation> TransformListLocation::GetBoneLocaltion(LocaltionType nodeType) {
    const TransformLocation* l = FirstLive();
    return l ? const_cast<TransformLocation*>(l)->GetBoneLocaltion(nodeType) : shared_from_this();
}

std::shared_ptr<ILocation> TransformListLocation::GetBoneLocaltion(const std::string& boneName) {
    const TransformLocation* l = FirstLive();
    return l ? const_cast<TransformLocation*>(l)->GetBoneLocaltion(boneName) : shared_from_this();
}

Transform* TransformListLocation::GetTransform() const { return list.empty() ? nullptr : list.front()->GetTransform(); }

// The bones belong to the ends after the swap: with fromSource false, sourceBone is looked up on
// the location passed as target, which also becomes root. Both locations must be non-null, as they
// are used unchecked.
DirectedEnds ResolveEnds(std::shared_ptr<ILocation> source, std::shared_ptr<ILocation> target, bool fromSource,
                         LocaltionType sourceBone, LocaltionType targetBone) {
    if (!fromSource) std::swap(source, target);
    DirectedEnds ends{source, source->GetBoneLocaltion(sourceBone), target->GetBoneLocaltion(targetBone)};
    if (!ends.sourceBone) ends.sourceBone = source;
    if (!ends.targetBone) ends.targetBone = target;
    return ends;
}
