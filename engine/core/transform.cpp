/*
 * Stores position, rotation and scale relative to the parent and derives the world matrix and
 * rotation from them on demand. World-space setters convert their argument and end in the local
 * setters, which mark the subtree dirty and tell its observers. The next world read recomputes
 * through the parents and clears the flag, which arms the next notice. Sibling order is simply the
 * order of the owning vector, and reparenting hands that ownership over through World::Detach and
 * World::Adopt.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

void Transform::MarkDirty() {
    // Descendants of a dirty node are dirty already, and their watchers were told when they became so.
    if (dirty_) return;
    // The early return holds because Recompute reads the parent first: cleaning a node cleans its
    // ancestors too, so a clean node does not sit below a dirty one.
    dirty_ = true;
    for (auto* o : observers_) o->TransformChanged(*this);
    for (auto& c : children_) c->transform_.MarkDirty();
}

void Transform::AddObserver(TransformObserver& o) {
    // Adding the same observer twice keeps one entry, so it is not told twice of one change.
    if (std::find(observers_.begin(), observers_.end(), &o) == observers_.end()) observers_.push_back(&o);
    LocalToWorld();
}

void Transform::RemoveObserver(TransformObserver& o) { std::erase(observers_, &o); }

void Transform::NotifyObservers(bool withDescendants) {
    for (auto* o : observers_) o->TransformChanged(*this);
    if (withDescendants)
        for (auto& c : children_) c->transform_.NotifyObservers(true);
}

void Transform::Recompute() const {
    // Scale applies first, then rotation, then translation, so scaling follows the entity's own
    // axes.
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    if (parent_) {
        // Both parent reads refresh a dirty ancestor first, so the chain is rebuilt from the top
        // down. Rotation is multiplied up separately because it cannot be read straight out of a
        // matrix that also carries scale.
        world_ = parent_->LocalToWorld() * local;
        worldRotation_ = parent_->Rotation() * localRotation_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

const Mat4& Transform::LocalToWorld() const {
    if (dirty_) Recompute();
    return world_;
}

Mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& r) {
    localRotation_ = glm::normalize(r);
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkDirty();
}
Vec3 Transform::LocalEulerAngles() const { return Math::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(const Vec3& d) { SetLocalRotation(Math::Euler(d)); }

Vec3 Transform::Position() const { return Vec3(LocalToWorld()[3]); }
Quat Transform::Rotation() const {
    if (dirty_) Recompute();
    return worldRotation_;
}
// Multiplies scales axis by axis and ignores rotation between levels. Under a parent scaled
// (2,1,1), a child turned 90 degrees about z reports x = 2, although it is the child's y axis that
// is stretched.
Vec3 Transform::LossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPosition(const Vec3& p) {
    if (parent_) SetLocalPosition(Vec3(parent_->WorldToLocal() * Vec4(p, 1.0f)));
    else SetLocalPosition(p);
}
void Transform::SetRotation(const Quat& r) {
    // World rotation is parent * local, so the parent's inverse on the left leaves the local part.
    if (parent_) SetLocalRotation(glm::inverse(parent_->Rotation()) * r);
    else SetLocalRotation(r);
}
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    SetPosition(p);
    SetRotation(r);
}
Vec3 Transform::EulerAngles() const { return Math::EulerAngles(Rotation()); }
void Transform::SetEulerAngles(const Vec3& d) { SetRotation(Math::Euler(d)); }

Vec3 Transform::Forward() const { return Rotation() * Math::Forward; }
Vec3 Transform::Right() const { return Rotation() * Math::Right; }
Vec3 Transform::Up() const { return Rotation() * Math::Up; }
void Transform::SetForward(const Vec3& f) { SetRotation(Math::LookRotation(f, Math::Up)); }

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(LocalToWorld() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(WorldToLocal() * Vec4(p, 1.0f)); }
Vec3 Transform::TransformDirection(const Vec3& d) const { return Rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(LocalToWorld() * Vec4(v, 0.0f)); }

void Transform::Translate(const Vec3& delta, Space space) {
    // Self turns delta by the rotation alone, so the distance moved does not depend on scale.
    if (space == Space::Self) SetPosition(Position() + TransformDirection(delta));
    else SetPosition(Position() + delta);
}

void Transform::Rotate(const Vec3& euler, Space space) {
    Quat q = Math::Euler(euler);
    // Multiplying on the right turns about the entity's own axes, on the left about the world's.
    if (space == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * Rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = Math::AngleAxis(degrees, axis);
    // At (3,0,0), turning 180 degrees about y around (1,0,0), the offset (2,0,0) becomes (-2,0,0)
    // and the position (-1,0,0).
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - Position();
    // Closer than 1e-6 units there is no usable direction, so the rotation stays.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(Math::LookRotation(d, up));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// An index out of range throws std::out_of_range.
Transform& Transform::GetChild(std::size_t i) const { return children_.at(i)->transform_; }

// Searches the owning list, so the cost grows with the number of siblings. An entity without a
// list also gives 0.
int Transform::GetSiblingIndex() const {
    if (parent_) {
        for (std::size_t i = 0; i < parent_->children_.size(); ++i)
            if (parent_->children_[i].get() == entity_) return int(i);
        return 0;
    }
    Scene* scene = entity_->GetScene();
    if (!scene) return 0;
    for (std::size_t i = 0; i < scene->roots_.size(); ++i)
        if (scene->roots_[i].get() == entity_) return int(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    std::vector<std::unique_ptr<Entity>>* list = nullptr;
    if (parent_) list = &parent_->children_;
    else if (Scene* scene = entity_->GetScene()) list = &scene->roots_;
    if (!list || list->empty()) return;
    int from = GetSiblingIndex();
    // The index counts positions after the removal: in A B C D, moving A to 2 gives B C A D. The
    // upper limit, size - 1, is then exactly the end of the shortened list.
    index = std::clamp(index, 0, int(list->size()) - 1);
    auto item = std::move((*list)[from]);
    list->erase(list->begin() + from);
    list->insert(list->begin() + index, std::move(item));
}

// The clamp in SetSiblingIndex turns this huge index into the last one.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Starts at this transform, so it counts as its own child; SetParent thereby refuses
// self-parenting too.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Takes the first child of each name and does not backtrack: if only the second of two children
// named A holds B, "A/B" gives null. Empty parts are skipped, so "/A//B" equals "A/B", and an
// empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (auto& c : t->children_)
            if (c->Name() == name) {
                next = &c->transform_;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("cannot make \"" + entity_->Name() + "\" a child of its own descendant");
        return;
    }
    World* world = World::Current();
    if (!world) return;
    // Read before Detach and Adopt change the parent these values are derived from.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    Scene* targetScene = parent ? parent->entity_->GetScene() : entity_->GetScene();
    auto owned = world->Detach(*entity_);
    if (!owned) return;
    world->Adopt(std::move(owned), parent ? parent->entity_ : nullptr, targetScene);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 parentScale = parent ? parent->LossyScale() : Vec3{1, 1, 1};
        // A world scale of 6 under a parent scale of 2 becomes a local 3. An axis the parent
        // scales to zero cannot be divided, so it takes the old world value.
        SetLocalScale(Vec3{parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                           parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                           parentScale.z != 0 ? scale.z / parentScale.z : scale.z});
    }
    MarkDirty();
    NotifyObservers();  // the parent itself changed, even where the placement did not
}

}  // namespace engine
