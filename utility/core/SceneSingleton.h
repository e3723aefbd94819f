#pragma once
// SceneSingleton<T>: a component of which one instance is wanted. `Instance()` returns the one
// in the loaded scenes, or creates one on a new object that survives scene loads.
//
//   class GlobalTimer : public SceneSingleton<GlobalTimer> { ... };
//   GlobalTimer::Instance()->...
#include <mutex>
#include <string>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "utility/core/TypeName.h"

namespace QuokilGames {

namespace detail {
// The shared find-or-create step of SceneSingleton<T> and CoroutineManager. `find` lists the
// active objects of the type, `create` adds the component to a fresh object.
template <class T>
T* FindOrCreateSingleton(platform::Ref<T>& instance) {
    using namespace platform;
    std::vector<T*> found = FindObjectsOfType<T>();
    if (!found.empty()) {
        instance = found.front();
        if (found.size() == 1) {
            Debug::Log("[Singleton] " + DescribeComponent(found.front()) + " was created");
        } else {
            Debug::LogError("[Singleton] " + FullTypeName<T>() + " already has " +
                            std::to_string(found.size()) + " in the scene");
        }
        return instance.get();
    }
    T* created = nullptr;
    {
        // Awake runs when the scope closes, after `instance` is set, so an Awake that reaches
        // Instance() again finds this object instead of making a second one.
        ConstructionScope scope;
        GameObject* go = GameObject::Create("Singleton_" + FullTypeName<T>());
        created = go->AddComponent<T>();
        instance = created;
        DontDestroyOnLoad(go);
    }
    // Made on first use by design (AdsManager only hosts its timed sequences): a note for the
    // developer, not a warning for the player.
    Debug::Log("[Singleton] Use Lazy Initialization\n'" + DescribeComponent(created) +
               "' was created with DontDestroyOnLoad.");
    return instance.get();
}
}  // namespace detail

template <class T>
class SceneSingleton : public platform::Component {
  public:
    // The one instance, found or created on demand. The pointer is valid for the frame; keep a
    // Ref<T> to hold it longer.
    static T* Instance() {
        if (T* present = instance.get()) return present;
        std::lock_guard<std::recursive_mutex> guard(lockObj);
        if (T* present = instance.get()) return present;
        return detail::FindOrCreateSingleton<T>(instance);
    }

  protected:
    static inline platform::Ref<T> instance;
    // Recursive: building the instance may reach Instance() again on the same thread.
    static inline std::recursive_mutex lockObj;
};

}  // namespace QuokilGames
