#pragma once
// Locations: where an element is. Elements keep locations, not transforms, so a point, an
// actor, a bone of an actor or a list of actors are used the same way, and a location whose
// actor is gone still answers (neutral values, or the placement recorded when it was made).
#include <memory>
#include <string>
#include <vector>

#include "core/LocaltionType.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class ILocation : public std::enable_shared_from_this<ILocation> {
public:
    virtual ~ILocation() = default;
    virtual engine::Vector3 GetPosition() const { return engine::Vector3{}; }
    virtual engine::Quaternion GetRotation() const { return engine::Quaternion::identity(); }
    virtual int GetCount() const { return 1; }
    virtual std::shared_ptr<ILocation> GetSubLocation(int idx);
    virtual std::shared_ptr<ILocation> GetBoneLocaltion(LocaltionType nodeType);
    virtual std::shared_ptr<ILocation> GetBoneLocaltion(const std::string& boneName);
    virtual void SyncTransform(engine::Transform* trans, bool attach);
    virtual void SyncTransform(engine::Transform* trans, bool attach, LocaltionType nodeType);
    virtual void SetOffset(const engine::Vector3& offset);
    virtual engine::Vector3 TransformPoint(const engine::Vector3& offset) const { return GetPosition() + offset; }
    virtual engine::Vector3 TransformVector(const engine::Vector3& vector) const { return vector; }
    virtual engine::Transform* GetTransform() const { return nullptr; }
};

class PointLocation : public ILocation {
public:
    explicit PointLocation(const engine::Vector3& p, const engine::Quaternion& r = engine::Quaternion::identity())
        : position(p), rotation(r) {}
    engine::Vector3 GetPosition() const override { return position; }
    engine::Quaternion GetRotation() const override { return rotation; }
    void SyncTransform(engine::Transform* trans, bool attach) override;
    void SetOffset(const engine::Vector3& offset) override { position = position + offset; }

    engine::Vector3 position;
    engine::Quaternion rotation;
};

class TransformLocation : public ILocation {
public:
    explicit TransformLocation(engine::Transform* trans);
    engine::Vector3 GetPosition() const override;
    engine::Quaternion GetRotation() const override;
    std::shared_ptr<ILocation> GetBoneLocaltion(LocaltionType nodeType) override;
    std::shared_ptr<ILocation> GetBoneLocaltion(const std::string& boneName) override;
    void SyncTransform(engine::Transform* trans, bool attach) override;
    void SyncTransform(engine::Transform* trans, bool attach, LocaltionType nodeType) override;
    engine::Vector3 TransformPoint(const engine::Vector3& offset) const override;
    engine::Vector3 TransformVector(const engine::Vector3& vector) const override;
    engine::Transform* GetTransform() const override { return _tansform.get(); }

    engine::Ref<engine::Transform> _tansform;
    engine::Vector3 position;
    engine::Quaternion rotation;
};

// A list of actors. Position, rotation and bones come from the first entry whose transform
// still lives (the base values when none does); count and entries cover the whole list.
class TransformListLocation : public ILocation {
public:
    explicit TransformListLocation(const std::vector<engine::Transform*>& transforms);
    engine::Vector3 GetPosition() const override;
    engine::Quaternion GetRotation() const override;
    int GetCount() const override { return static_cast<int>(list.size()); }
    std::shared_ptr<ILocation> GetSubLocation(int idx) override;
    std::shared_ptr<ILocation> GetBoneLocaltion(LocaltionType nodeType) override;
    std::shared_ptr<ILocation> GetBoneLocaltion(const std::string& boneName) override;
    engine::Transform* GetTransform() const override;

    std::vector<std::shared_ptr<TransformLocation>> list;

private:
    const TransformLocation* FirstLive() const;
};

// The two ends of something that runs from one actor to another (a bullet's flight, a line):
// from `source` to `target` when `fromSource`, else the other way; each end's bone, or the
// end itself when it has no such bone.
struct DirectedEnds {
    std::shared_ptr<ILocation> root, sourceBone, targetBone;
};
DirectedEnds ResolveEnds(std::shared_ptr<ILocation> source, std::shared_ptr<ILocation> target, bool fromSource,
                         LocaltionType sourceBone, LocaltionType targetBone);
