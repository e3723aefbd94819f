#pragma once
// The engine: owns every game object, runs the frame, and hosts the services (physics,
// audio, rendering...) that plug into fixed points of the frame as EngineSystems.
//
// Frame order:
//   input -> pending Starts -> fixed steps (FixedUpdate, systems' OnFixedStep, sequences
//   waiting for the fixed step) as many as the accumulated scaled time asks -> pending Starts
//   -> Update -> sequences -> LateUpdate -> systems' OnAfterLateUpdate -> OnRender
//   -> deferred destruction -> scene activation -> systems' OnEndOfFrame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace platform {

class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void OnBeginFrame() {}
    virtual void OnFixedStep(float dt) {}
    virtual void OnAfterLateUpdate() {}
    virtual void OnRender() {}
    virtual void OnEndOfFrame() {}
    // Called before the objects of an unloading scene are destroyed and at shutdown.
    virtual void OnShutdown() {}
};

class Engine {
  public:
    static Engine& Instance();

    // One frame of `unscaledDt` real seconds.
    void Step(double unscaledDt);
    int64_t frame() const { return frame_; }

    void AddSystem(EngineSystem* s);
    void RemoveSystem(EngineSystem* s);

    // Destroys every object and sequence and resets time, scenes and the seeded random
    // source; used between tests and at shutdown. Systems stay registered.
    void Reset();

    // Focus and pause changes from the device layer reach OnApplicationFocus/Pause.
    void SetFocus(bool hasFocus);
    void SetPause(bool paused);

    // --- object life ---
    GameObject* CreateObject(std::string name);
    void Destroy(GameObject* go, float delaySeconds = 0.0f);
    void Destroy(Component* c);
    void DestroyImmediate(GameObject* go);
    void DontDestroyOnLoad(GameObject* go);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    size_t objectCount() const;

    // While a construction scope is open, new components are not woken; closing the outermost
    // scope wakes them all (Awake, then OnEnable, per component in the order they were added).
    void BeginConstruction();
    void EndConstruction();

    // Activation bookkeeping, called by GameObject/Component.
    void RefreshActive(GameObject* go);
    void ComponentAdded(Component* c);
    void ComponentEnabledChanged(Component* c);

    // Persistent scene handle (objects marked to survive scene loads).
    static constexpr int kPersistentScene = -1;
    int activeSceneHandle() const { return activeScene_; }
    void SetActiveSceneHandle(int h) { activeScene_ = h; }
    void DestroySceneObjects(int sceneHandle);

    // Hooks for the scene manager, run at the end of a frame.
    std::function<void()> endOfFrameSceneStep;

  private:
    Engine() = default;
    struct HookList {
        std::vector<Component*> items;
        bool dirty = false;
        bool unsorted = false;  // a component joined behind one of a later execution order
    };
    enum ListId { kUpdate, kLateUpdate, kFixedUpdate, kListCount };

    void Wake(Component* c);
    void Enable(Component* c);
    void Disable(Component* c);
    void Register(Component* c);
    void Unregister(Component* c);
    void Compact(HookList& l, int id);
    void RunList(int id, void (*fn)(Component*));
    void ProcessStarts();
    void ProcessDestroyQueue();
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void SetActiveRecursive(GameObject* go, bool parentActive);
    void SetSceneRecursive(GameObject* go, int scene);
    // Calls `method` with `value` on every live component that overrides the hook, object by
    // object in creation order.
    void Notify(uint32_t hookBit, void (Component::*method)(bool), bool value);

    std::vector<std::unique_ptr<GameObject>> objects_;
    bool objectsDirty_ = false;
    HookList lists_[kListCount];
    std::vector<Component*> pendingStart_;
    std::vector<Ref<Component>> constructing_;
    int constructionDepth_ = 0;
    struct PendingDestroy {
        Ref<GameObject> go;
        Ref<Component> component;
        double atTime = 0.0;
    };
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<EngineSystem*> systems_;
    int64_t frame_ = 0;
    double fixedAccumulator_ = 0.0;
    int activeScene_ = 0;

    friend class GameObject;
};

// Free functions in the style of the engine convention.
inline void Destroy(GameObject* go, float delay = 0.0f) {
    Engine::Instance().Destroy(go, delay);
}
inline void Destroy(Component* c) {
    Engine::Instance().Destroy(c);
}
inline void DontDestroyOnLoad(GameObject* go) {
    Engine::Instance().DontDestroyOnLoad(go);
}

// First active, enabled-or-not component of type T in the loaded scenes, in creation order.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (auto& go : Engine::Instance().objects())
        if (go && !go->isPendingDestroy() && (includeInactive || go->activeInHierarchy()))
            if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (auto& go : Engine::Instance().objects())
        if (go && !go->isPendingDestroy() && (includeInactive || go->activeInHierarchy()))
            for (T* t : go->GetComponents<T>()) out.push_back(t);
    return out;
}

// RAII form of a construction scope.
struct ConstructionScope {
    ConstructionScope() { Engine::Instance().BeginConstruction(); }
    ~ConstructionScope() { Engine::Instance().EndConstruction(); }
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;
};

}  // namespace platform
