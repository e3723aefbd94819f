#pragma once
// GameObject: a named node of the scene with a tag, a layer, an active flag, a Transform and
// components. Objects are owned by the engine; code keeps Ref<GameObject> across frames.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

struct Scene;

namespace detail {
// dynamic_cast<T*> of a component, remembered per class: a component's class never changes,
// so whether it is a T, and where its T part sits, is worked out once per class (and thread)
// instead of by a walk through the class tree at every lookup.
template <class T>
T* CastComponent(Component* c) {
    constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    struct Entry {
        const std::type_info* type;
        std::ptrdiff_t offset;  // from the component to its T part, or kNotA
    };
    static thread_local Entry cache[8] = {};
    const std::type_info* type = &typeid(*c);
    Entry& e = cache[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 7];
    if (e.type != type) {
        T* t = dynamic_cast<T*>(c);
        e.type = type;
        e.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotA;
        return t;
    }
    if (e.offset == kNotA) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset);
}
}  // namespace detail

// Named layers 0..31. The engine's built-in names occupy 0..5; content names the rest.
class LayerMask {
  public:
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    static void SetLayerName(int layer, std::string name);
};

class GameObject : public Object {
  public:
    // A new empty object, a root of the active scene.
    static GameObject* Create(std::string name = "GameObject");

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    std::string tag = "Untagged";
    int layer = 0;
    bool CompareTag(std::string_view t) const { return tag == t; }

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    int sceneHandle() const { return sceneHandle_; }
    bool isPendingDestroy() const { return pendingDestroy_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        raw->hooks_ = Component::HooksOf<T>();
        raw->executionOrder_ = Component::ExecutionOrderOf<T>();
        Attach(std::move(c));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = detail::CastComponent<T>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = detail::CastComponent<T>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    // Depth first, this object included. Inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g;
             g = g->transform_.parent() ? g->transform_.parent()->gameObject() : nullptr)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Changes whenever any object gains or loses a component or changes parent: what a search
    // through the hierarchy found (GetComponentInParent, say) holds until then.
    static uint64_t layoutVersion() { return layoutVersion_; }
    static void LayoutChanged() { ++layoutVersion_; }

    // Queries over the loaded scenes (active objects only, in creation order).
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static GameObject* FindGameObjectWithTag(std::string_view tag) { return FindWithTag(tag); }
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    ~GameObject() override;

  private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    void OnParentChanged();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = detail::CastComponent<T>(c.get()); t && !c->destroying_) out.push_back(t);
        for (Transform* child : transform_.children())
            child->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    static inline uint64_t layoutVersion_ = 0;
    std::string name_;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchyCache_ = true;
    bool pendingDestroy_ = false;
    bool destroying_ = false;
    int sceneHandle_ = 0;
    size_t objectIndex_ = 0;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace platform
