#pragma once
// Placement of a game object in its parent's space: local position, rotation (quaternion) and
// scale, with world-space views computed through the parent chain. The world matrix (and its
// inverse) is kept until this transform or one above it changes: most objects do not move in
// a frame, and every world position read would otherwise multiply the whole chain again.
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GameObject;

enum class Space { World, Self };

class Transform {
  public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return gameObject_; }

    // local
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        Changed();
    }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q.normalized();
        Changed();
    }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) {
        localRotation_ = Quaternion::Euler(e);
        Changed();
    }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        Changed();
    }

    // world
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    Matrix4x4 localToWorldMatrix() const { return World(); }
    Matrix4x4 worldToLocalMatrix() const { return WorldInverse(); }
    Vector3 TransformPoint(Vector3 p) const { return World().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return WorldInverse().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const {
        return Quaternion::Inverse(rotation()) * d;
    }

    void Translate(Vector3 d, Space space = Space::Self);
    void Rotate(Vector3 eulerDeg, Space space = Space::Self);
    void Rotate(float x, float y, float z, Space space = Space::Self) { Rotate({x, y, z}, space); }

    // hierarchy
    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world placement (the local values are recomputed);
    // false keeps the local values, so the object moves with its new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    // Direct child by name, or a slash-separated path of names.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void DetachChildren();

    // A stamp of the world placement: it changes whenever this transform or one above it
    // changes (or the chain of parents does) and stays put otherwise, so whatever is derived
    // from the world matrix can be kept until the stamp moves. Stamps come from one clock
    // that only goes forward, so a stamp seen once never comes back.
    uint64_t worldStamp() const {
        uint64_t s = stamp_;
        for (const Transform* t = parent_; t; t = t->parent_) s = s > t->stamp_ ? s : t->stamp_;
        return s;
    }

  private:
    friend class GameObject;
    friend class Engine;
    const Matrix4x4& World() const;
    const Matrix4x4& WorldInverse() const;
    // After any change of the local values or of the parent. A transform whose world matrix
    // is stale has every one below it stale too (a matrix is only made after its parent's),
    // so one already stale has nothing below it left to mark.
    void Changed() {
        stamp_ = ++clock_;
        if (!worldDirty_) MarkStale();
    }
    static inline uint64_t clock_ = 0;
    uint64_t stamp_ = ++clock_;
    void MarkStale();

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    mutable Matrix4x4 world_;
    mutable Matrix4x4 worldInverse_;
    mutable bool worldDirty_ = true;
    mutable bool inverseDirty_ = true;
};

}  // namespace platform
