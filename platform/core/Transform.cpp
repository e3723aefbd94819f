/*
 * Converts between local and world placement and edits the parent-child tree. Writes store local
 * values and call Changed, which marks cached matrices stale down the tree; a matrix is rebuilt
 * when next asked for. World rotation and scale have no cache and are worked out along the parent
 * chain on each call.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace platform {

const Matrix4x4& Transform::World() const {
    // Asking the parent first leaves its matrix fresh before this one is, which is what lets
    // Changed stop at a transform already stale.
    if (worldDirty_) {
        const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? parent_->World() * local : local;
        worldDirty_ = false;
        inverseDirty_ = true;
    }
    return world_;
}

const Matrix4x4& Transform::WorldInverse() const {
    // World must run before the flag is tested, since rebuilding the matrix is what sets
    // inverseDirty_.
    const Matrix4x4& w = World();
    if (inverseDirty_) {
        worldInverse_ = w.inverse();
        inverseDirty_ = false;
    }
    return worldInverse_;
}

void Transform::MarkStale() {
    worldDirty_ = true;
    for (Transform* c : children_) c->Changed();
}

Vector3 Transform::position() const {
    return parent_ ? parent_->World().MultiplyPoint3x4(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->WorldInverse().MultiplyPoint3x4(p) : p;
    Changed();
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion q) {
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    Changed();
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::Translate(Vector3 d, Space space) {
    // The step is turned but not scaled, so its length is in world units even under a scaled
    // parent.
    if (space == Space::Self) d = rotation() * d;
    SetPosition(position() + d);
}

void Transform::Rotate(Vector3 e, Space space) {
    Quaternion q = Quaternion::Euler(e);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the other branch multiplies
        // on the left, about the world's.
        localRotation_ = (localRotation_ * q).normalized();
        Changed();
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    // Read before relinking, as these getters follow parent_.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    Changed();
    GameObject::LayoutChanged();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis keeps the
        // world figure instead of dividing.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        Changed();
    }
    gameObject_->OnParentChanged();
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first match is final: a later sibling of the same name is not tried if the rest of
        // the path fails. An empty path returns this transform.
        for (Transform* c : t->children_)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& c = parent_->children_;
    std::erase(c, this);
    // With this one taken out, size() is the last slot: among three siblings, 1 << 30 becomes 2.
    index = std::clamp(index, 0, static_cast<int>(c.size()));
    c.insert(c.begin() + index, this);
}

void Transform::DetachChildren() {
    // SetParent erases from children_, so the loop needs its own copy.
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr, true);
}

}  // namespace platform
