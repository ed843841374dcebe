#pragma once
// Placement of an entity in its hierarchy. A parent owns its child entities; the world matrix is
// cached and recomputed lazily after a change to the entity or any ancestor.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Entity;
class Transform;

enum class Space { World, Self };

// Told when a transform's world placement may have changed (it or an ancestor moved, turned,
// scaled or was reparented) or its entity changed layer. Systems that cache what follows from a
// placement (render bounds, physics objects) watch with it instead of comparing every frame.
// One notice covers every change until someone reads the world placement again, so a watcher reads
// LocalToWorld() (or Position()...) when it handles a notice, later: during the notice the
// hierarchy is half marked, so TransformChanged only records that it has work to do.
class TransformObserver {
public:
    virtual void TransformChanged(Transform& t) = 0;

protected:
    ~TransformObserver() = default;
};

class Transform {
public:
    explicit Transform(Entity& owner) : entity_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Entity& GetEntity() const { return *entity_; }

    // Local placement (relative to the parent).
    const Vec3& LocalPosition() const { return localPosition_; }
    const Quat& LocalRotation() const { return localRotation_; }
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& r);
    void SetLocalScale(const Vec3& s);
    Vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& degrees);

    // World placement.
    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    void SetPositionAndRotation(const Vec3& p, const Quat& r);
    Vec3 EulerAngles() const;
    void SetEulerAngles(const Vec3& degrees);

    Vec3 Forward() const;
    Vec3 Right() const;
    Vec3 Up() const;
    void SetForward(const Vec3& forward);

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const;   // rotation only
    Vec3 InverseTransformDirection(const Vec3& d) const;
    Vec3 TransformVector(const Vec3& v) const;      // rotation and scale

    void Translate(const Vec3& delta, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& worldTarget, const Vec3& up = Math::Up);

    // Hierarchy. Reparenting moves ownership of the entity to the new parent (or to the scene's
    // roots for nullptr). With worldPositionStays the world placement is kept.
    Transform* Parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    std::size_t ChildCount() const { return children_.size(); }
    Transform& GetChild(std::size_t i) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    bool IsChildOf(const Transform& other) const;
    // Path of names below this transform, "A/B/C".
    Transform* Find(std::string_view path) const;

    // Watchers of this transform; a watcher must stop watching before it or the transform goes.
    // Reads the world placement, so the next change notifies.
    void AddObserver(TransformObserver& o);
    void RemoveObserver(TransformObserver& o);
    // Tells the watchers of this transform (and of its descendants) of a change they cannot see in
    // the placement: a new parent, a layer.
    void NotifyObservers(bool withDescendants = true);

private:
    friend class Entity;
    friend class Scene;
    friend class World;
    friend struct EntityBuilder;
    void MarkDirty();
    void Recompute() const;

    Entity* entity_;
    Transform* parent_ = nullptr;
    std::vector<std::unique_ptr<Entity>> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 world_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    std::vector<TransformObserver*> observers_;
};

}  // namespace engine
