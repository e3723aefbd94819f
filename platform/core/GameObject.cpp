/*
 * Keeps the table of 32 layer names and carries out the object operations that involve the engine:
 * creation, activation, attaching components, reparenting and lookups. A change is made on the
 * object first and then reported to the engine singleton. Lookups walk the engine's object list in
 * order, passing over empty slots, inactive objects and those awaiting destruction.
 */
#include "platform/core/GameObject.h"

#include <array>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"

namespace platform {

namespace {
// Built on first use, so it is ready even when another static initialiser asks for a layer. Slots
// left empty count as unnamed.
std::array<std::string, 32>& LayerNames() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    auto& names = LayerNames();
    // Skipping unnamed slots makes an empty name give -1 instead of the first free slot. If two
    // layers share a name, the lower number wins.
    for (int i = 0; i < 32; ++i)
        if (!names[i].empty() && names[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    return layer >= 0 && layer < 32 ? LayerNames()[layer] : std::string();
}

// Unknown names add no bit: Default and UI give 1 | 32 = 33, with or without a misspelt third
// name.
uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
    return m;
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) LayerNames()[layer] = std::move(name);
}

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    return Engine::Instance().CreateObject(std::move(name));
}

bool GameObject::activeInHierarchy() const {
    return activeInHierarchyCache_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Engine::Instance().RefreshActive(this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner is set before the engine hears of the component, because the component's own
    // lookups go through gameObject_.
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    LayoutChanged();
    Engine::Instance().ComponentAdded(raw);
}

void GameObject::OnParentChanged() {
    // A child lives in its parent's scene; an unparented object stays where it was.
    if (Transform* p = transform_.parent()) {
        int scene = p->gameObject()->sceneHandle_;
        // The whole subtree follows its root into the new scene; an explicit stack avoids deep
        // recursion.
        std::vector<GameObject*> stack{this};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->sceneHandle_ = scene;
            for (Transform* t : g->transform_.children()) stack.push_back(t->gameObject());
        }
    }
    Engine::Instance().RefreshActive(this);
}

GameObject* GameObject::Find(std::string_view name) {
    for (auto& go : Engine::Instance().objects())
        if (go && !go->pendingDestroy_ && go->activeInHierarchy() && go->name_ == name)
            return go.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (auto& go : Engine::Instance().objects())
        if (go && !go->pendingDestroy_ && go->activeInHierarchy() && go->tag == tag)
            return go.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (auto& go : Engine::Instance().objects())
        if (go && !go->pendingDestroy_ && go->activeInHierarchy() && go->tag == tag)
            out.push_back(go.get());
    return out;
}

}  // namespace platform
