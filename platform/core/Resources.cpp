/*
 * Keeps one process-wide map from path to Prefab and turns its entries into game objects. The
 * Instantiate overloads all go through Make, which builds, parents and places the copy in that
 * order. A bad path or a null template is logged and comes back as null.
 */
#include "platform/core/Resources.h"

#include <map>
#include <memory>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"

namespace platform {

namespace {
std::map<std::string, std::unique_ptr<Prefab>>& Registry() {
    static std::map<std::string, std::unique_ptr<Prefab>> r;
    return r;
}

GameObject* Make(const Prefab* prefab, Transform* parent, const Vector3* pos,
                 const Quaternion* rot) {
    if (!prefab) {
        Debug::LogError("The object you want to instantiate is null.");
        return nullptr;
    }
    // Lives until the return, so it also covers parenting and placement, and components wake on a
    // copy that is already in position.
    ConstructionScope scope;
    GameObject* go = GameObject::Create(prefab->name() + "(Clone)");
    prefab->Build(*go);
    // The parent comes first: position and rotation are world values, and attaching afterwards
    // with false would reinterpret them as local ones.
    if (parent) go->transform()->SetParent(parent, false);
    if (pos) go->transform()->SetPosition(*pos);
    if (rot) go->transform()->SetRotation(*rot);
    return go;
}
}  // namespace

void Resources::Register(const std::string& path, Prefab::Builder builder, std::string name) {
    if (name.empty()) {
        // "Prefabs/Plat" gives "Plat"; a path without a slash is used whole.
        size_t slash = path.rfind('/');
        name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    // Registering a path again frees the earlier Prefab, so pointers from Load must not be kept
    // across it. Other entries stay where they are.
    Registry()[path] = std::make_unique<Prefab>(path, std::move(name), std::move(builder));
}

const Prefab* Resources::Load(const std::string& path) {
    auto it = Registry().find(path);
    if (it == Registry().end()) {
        Debug::LogError("Resources.Load: nothing at \"" + path + "\"");
        return nullptr;
    }
    return it->second.get();
}

bool Resources::Has(const std::string& path) {
    return Registry().count(path) != 0;
}

std::vector<std::string> Resources::RegisteredPaths() {
    std::vector<std::string> paths;
    for (auto& [path, prefab] : Registry()) paths.push_back(path);
    return paths;
}

GameObject* Instantiate(const Prefab* prefab) {
    return Make(prefab, nullptr, nullptr, nullptr);
}
GameObject* Instantiate(const Prefab* prefab, Transform* parent) {
    return Make(prefab, parent, nullptr, nullptr);
}
GameObject* Instantiate(const Prefab* prefab, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    return Make(prefab, parent, &position, &rotation);
}

}  // namespace platform
