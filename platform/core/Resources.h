#pragma once
// Object templates by resource path ("Prefabs/Plat"). A template is a builder that fills a
// fresh root object; Instantiate runs it inside a construction scope, so the copy's
// components wake only once the whole copy exists.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace platform {

class Prefab {
  public:
    using Builder = std::function<void(GameObject& root)>;
    Prefab(std::string path, std::string name, Builder b)
        : path_(std::move(path)), name_(std::move(name)), build_(std::move(b)) {}
    const std::string& path() const { return path_; }
    const std::string& name() const { return name_; }
    void Build(GameObject& root) const {
        if (build_) build_(root);
    }

  private:
    std::string path_, name_;
    Builder build_;
};

class Resources {
  public:
    // The template's root is named after the last path segment unless a name is given.
    static void Register(const std::string& path, Prefab::Builder builder, std::string name = {});
    // The template at `path`, or null with a logged error.
    static const Prefab* Load(const std::string& path);
    static bool Has(const std::string& path);
    // Every registered template's path, sorted.
    static std::vector<std::string> RegisteredPaths();
};

// Copies keep the template's own placement; the overloads with a position and rotation set
// them in world space; a parent is kept with the template's local placement.
GameObject* Instantiate(const Prefab* prefab);
GameObject* Instantiate(const Prefab* prefab, Transform* parent);
GameObject* Instantiate(const Prefab* prefab, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

}  // namespace platform
