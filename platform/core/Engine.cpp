/*
 * Runs the frame and moves components through waking, enabling, starting, disabling and
 * destruction. Step sets the clocks, runs the fixed steps, then walks per-hook lists of
 * components, and deletes queued objects near the end. Components enter and leave those lists
 * through Enable and Disable, which do nothing when live_ already has the wanted value. Because
 * hooks may disable or destroy components while a list is walked, entries are nulled first and
 * compacted later. BeginConstruction and EndConstruction hold back waking until a group of objects
 * is complete.
 */
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Debug.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/WallClock.h"

namespace platform {

Engine& Engine::Instance() {
    static Engine engine;
    return engine;
}

void Engine::AddSystem(EngineSystem* s) {
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}

void Engine::RemoveSystem(EngineSystem* s) {
    std::erase(systems_, s);
}

// ---------------------------------------------------------------- frame

void Engine::Step(double unscaledDt) {
    ++frame_;
    Time::frameCount = static_cast<int>(frame_);
    Scheduler::SetFrame(frame_);

    if (unscaledDt < 0) unscaledDt = 0;
    WallClock::BeginFrame(frame_, unscaledDt);
    // The cap and the scale touch scaled time only: a 0.5 s frame with a cap of 0.25 and a scale
    // of 0.5 moves the unscaled clock by 0.5 and the scaled one by 0.125. A negative scale counts
    // as 0.
    double capped = std::min<double>(unscaledDt, Time::maximumDeltaTime);
    double scale = std::max(0.0f, Time::timeScale);
    Time::unscaledDeltaTime = static_cast<float>(unscaledDt);
    Time::unscaledTimeAsDouble += unscaledDt;
    Time::unscaledTime = static_cast<float>(Time::unscaledTimeAsDouble);
    Time::realtimeSinceStartup = Time::unscaledTime;
    const double scaledDt = capped * scale;
    Time::timeAsDouble += scaledDt;
    Time::time = static_cast<float>(Time::timeAsDouble);
    Time::deltaTime = static_cast<float>(scaledDt);
    // Four parts old value to one part new: after 0.02, a frame of 0.07 gives 0.016 + 0.014 =
    // 0.03.
    Time::smoothDeltaTime = Time::smoothDeltaTime * 0.8f + Time::deltaTime * 0.2f;

    Input::BeginFrame();
    for (EngineSystem* s : systems_) s->OnBeginFrame();
    ProcessStarts();

    // Physics steps: as many as the scaled time of this frame asks. The step length is read
    // each time because game code may change it from a FixedUpdate.
    fixedAccumulator_ += scaledDt;
    int steps = 0;
    // With steps of 0.02, a scaled frame of 0.05 runs two and leaves 0.01 for the next frame. The
    // 1e-9 keeps rounding from delaying a step that is due, and a step length of 0 or less runs
    // none.
    while (Time::fixedDeltaTime > 0.0f && fixedAccumulator_ + 1e-9 >= Time::fixedDeltaTime) {
        const float step = Time::fixedDeltaTime;
        fixedAccumulator_ -= step;
        Time::fixedTime += step;
        // At scale 0.5, a step of 0.02 spans 0.04 real seconds.
        Time::fixedUnscaledDeltaTime = scale > 0 ? static_cast<float>(step / scale) : step;
        Time::deltaTime = step;
        Time::inFixedTimeStep = true;
        RunList(kFixedUpdate, [](Component* c) { c->FixedUpdate(); });
        for (EngineSystem* s : systems_) s->OnFixedStep(step);
        Scheduler::ResumeFixed(frame_);
        Time::inFixedTimeStep = false;
        if (++steps >= 200) {  // a tiny step after a long frame: drop the backlog
            fixedAccumulator_ = 0.0;
            break;
        }
    }
    Time::deltaTime = static_cast<float>(scaledDt);

    ProcessStarts();
    RunList(kUpdate, [](Component* c) { c->Update(); });
    Scheduler::ResumeAll(frame_);
    RunList(kLateUpdate, [](Component* c) { c->LateUpdate(); });
    for (EngineSystem* s : systems_) s->OnAfterLateUpdate();
    for (EngineSystem* s : systems_) s->OnRender();

    // Runs after LateUpdate and OnRender, so objects queued by Destroy earlier in the frame still
    // exist during both.
    ProcessDestroyQueue();
    if (endOfFrameSceneStep) endOfFrameSceneStep();
    for (EngineSystem* s : systems_) s->OnEndOfFrame();

    if (objectsDirty_) {
        // DestroyNow only empties slots, so loops by index stay valid; the gaps close here, and
        // objectIndex_ must follow because DestroyNow finds the slot through it.
        std::erase_if(objects_, [](const auto& p) { return !p; });
        for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->objectIndex_ = i;
        objectsDirty_ = false;
    }
}

void Engine::RunList(int id, void (*fn)(Component*)) {
    HookList& l = lists_[id];
    if (l.unsorted) {
        // Only between passes: a pass walks the list by index.
        std::erase(l.items, nullptr);
        std::stable_sort(l.items.begin(), l.items.end(),
                         [](const Component* a, const Component* b) {
                             return a->executionOrder_ < b->executionOrder_;
                         });
        for (size_t i = 0; i < l.items.size(); ++i)
            l.items[i]->listIndex_[id] = static_cast<int>(i);
        l.unsorted = l.dirty = false;
    }
    const size_t n = l.items.size();  // components registered during the pass wait a frame
    for (size_t i = 0; i < n; ++i) {
        Component* c = l.items[i];
        if (c && c->started_) fn(c);
    }
    if (l.dirty) Compact(l, id);
}

void Engine::Compact(HookList& l, int id) {
    std::erase(l.items, nullptr);
    for (size_t i = 0; i < l.items.size(); ++i) l.items[i]->listIndex_[id] = static_cast<int>(i);
    l.dirty = false;
}

void Engine::ProcessStarts() {
    // Starts may enable further components; those start in the same pass.
    for (int guard = 0; guard < 64 && !pendingStart_.empty(); ++guard) {
        // Swapped out so that a Start which enables other components appends to a fresh list,
        // taken in the next round; after 64 rounds the rest waits for the next call.
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            // A component disabled before its start is dropped here, and Enable queues it again
            // later. One toggled off and on is queued twice, and started_ stops the second entry.
            if (!c->live_ || c->started_) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

// ---------------------------------------------------------------- activation

void Engine::Register(Component* c) {
    // Must list the bits in the order of ListId, since the same id picks the bit and the list.
    static constexpr uint32_t kBits[kListCount] = {hook::Update, hook::LateUpdate,
                                                   hook::FixedUpdate};
    for (int id = 0; id < kListCount; ++id) {
        if (!(c->hooks_ & kBits[id]) || c->listIndex_[id] >= 0) continue;
        HookList& l = lists_[id];
        // Comparing with the last remaining entry is enough: in a sorted list it has the highest
        // order. If 10 joins behind 50, the next RunList sorts.
        for (auto it = l.items.rbegin(); it != l.items.rend(); ++it)
            if (*it) {
                if ((*it)->executionOrder_ > c->executionOrder_) l.unsorted = true;
                break;
            }
        c->listIndex_[id] = static_cast<int>(l.items.size());
        l.items.push_back(c);
    }
}

void Engine::Unregister(Component* c) {
    for (int id = 0; id < kListCount; ++id) {
        int i = c->listIndex_[id];
        if (i < 0) continue;
        // Nulled, not erased: RunList may be walking this list, and erasing would shift the other
        // components' indices.
        lists_[id].items[static_cast<size_t>(i)] = nullptr;
        lists_[id].dirty = true;
        c->listIndex_[id] = -1;
    }
}

void Engine::Wake(Component* c) {
    if (c->awoken_) return;
    c->awoken_ = true;
    // Awake may destroy its own component, so the check after it goes through a Ref and not the
    // raw pointer.
    Ref<Component> self(c);
    c->Awake();
    if (!self || c->destroying_) return;
    if (c->enabled_ && c->gameObject_->activeInHierarchy()) Enable(c);
}

// Sets the flag and registers before OnEnable, so a component that disables itself in the hook is
// taken out of the lists again. Start is only queued; until started_ is set, RunList passes the
// component over.
void Engine::Enable(Component* c) {
    if (c->live_) return;
    c->live_ = true;
    Register(c);
    if (!c->started_) pendingStart_.push_back(c);
    c->OnEnable();
}

// Sequences go on running after this; only the callers that deactivate or destroy also call
// StopAll.
void Engine::Disable(Component* c) {
    if (!c->live_) return;
    c->live_ = false;
    Unregister(c);
    c->OnDisable();
}

void Engine::ComponentAdded(Component* c) {
    if (constructionDepth_ > 0) {
        c->constructing_ = true;
        constructing_.push_back(Ref<Component>(c));
        return;
    }
    if (c->gameObject_->activeInHierarchy()) Wake(c);
}

void Engine::ComponentEnabledChanged(Component* c) {
    if (!c->awoken_ || c->constructing_ || c->destroying_) return;
    if (c->enabled_ && c->gameObject_->activeInHierarchy())
        Enable(c);
    else if (!c->enabled_)
        Disable(c);
}

void Engine::RefreshActive(GameObject* go) {
    Transform* p = go->transform_.parent();
    SetActiveRecursive(go, p ? p->gameObject()->activeInHierarchy() : true);
}

void Engine::SetActiveRecursive(GameObject* go, bool parentActive) {
    const bool now = parentActive && go->activeSelf_;
    // An unchanged value ends the descent: the children's state depends on it and on their own
    // flags only.
    if (now == go->activeInHierarchyCache_) return;
    go->activeInHierarchyCache_ = now;
    Ref<GameObject> self(go);
    // Index loops: hooks may add components to this object.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->constructing_ || c->destroying_) continue;
        if (now) {
            if (!c->awoken_)
                Wake(c);
            else if (c->enabled_)
                Enable(c);
        } else {
            Disable(c);
            Scheduler::StopAll(c);
        }
        if (!self || go->activeInHierarchyCache_ != now) return;  // a hook changed it again
    }
    auto children = go->transform_.children();
    for (Transform* t : children) SetActiveRecursive(t->gameObject(), now);
}

void Engine::BeginConstruction() {
    ++constructionDepth_;
}

void Engine::EndConstruction() {
    // Only the outermost scope goes on: from depth 2 the count drops to 1 and nothing wakes. A
    // call without an open scope does nothing.
    if (constructionDepth_ == 0 || --constructionDepth_ > 0) return;
    std::vector<Ref<Component>> list;
    list.swap(constructing_);
    // The flags are cleared before the first Awake, as that hook may activate a later component in
    // the list, which constructing_ would block. The awoken_ test below then skips it.
    for (auto& r : list)
        if (Component* c = r.get()) c->constructing_ = false;
    for (auto& r : list) {
        Component* c = r.get();
        if (!c || c->destroying_ || c->awoken_) continue;
        if (c->gameObject_->activeInHierarchy()) Wake(c);
    }
}

// ---------------------------------------------------------------- creation, destruction

GameObject* Engine::CreateObject(std::string name) {
    auto* go = new GameObject(std::move(name));
    go->sceneHandle_ = activeScene_;
    go->objectIndex_ = objects_.size();
    objects_.emplace_back(go);
    return go;
}

size_t Engine::objectCount() const {
    size_t n = 0;
    for (auto& o : objects_) n += o ? 1 : 0;
    return n;
}

void Engine::Destroy(GameObject* go, float delay) {
    if (!go) return;
    if (delay > 0.0f) {
        // Due in scaled time: at 4.0 with a delay of 1.5 this falls at 5.5. Until then the object
        // is not marked as pending.
        destroyQueue_.push_back({Ref<GameObject>(go), {}, Time::timeAsDouble + delay});
        return;
    }
    if (go->pendingDestroy_) return;
    // Marks the whole subtree, so FindObjectOfType skips it from now on, but queues only the top,
    // since DestroyNow takes the children along.
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->pendingDestroy_ = true;
        for (Transform* t : g->transform_.children()) stack.push_back(t->gameObject());
    }
    destroyQueue_.push_back({Ref<GameObject>(go), {}, 0.0});
}

void Engine::Destroy(Component* c) {
    if (!c) return;
    destroyQueue_.push_back({{}, Ref<Component>(c), 0.0});
}

void Engine::DestroyImmediate(GameObject* go) {
    if (go) DestroyNow(go);
}

void Engine::ProcessDestroyQueue() {
    for (int guard = 0; guard < 16 && !destroyQueue_.empty(); ++guard) {
        std::vector<PendingDestroy> ready, later;
        for (auto& p : destroyQueue_) (p.atTime <= Time::timeAsDouble ? ready : later).push_back(p);
        // Delayed entries go back first, so whatever OnDestroy queues joins them and is looked at
        // in the next round; the guard ends a chain after 16 rounds.
        destroyQueue_.swap(later);
        if (ready.empty()) break;
        for (auto& p : ready) {
            if (GameObject* go = p.go.get())
                DestroyNow(go);
            else if (Component* c = p.component.get())
                DestroyComponentNow(c);
        }
    }
}

void Engine::DestroyComponentNow(Component* c) {
    if (c->destroying_) return;
    c->destroying_ = true;
    GameObject::LayoutChanged();
    Disable(c);
    Scheduler::StopAll(c);
    if (c->awoken_) c->OnDestroy();
    std::erase(pendingStart_, c);
    GameObject* go = c->gameObject_;
    std::erase_if(go->components_, [c](const auto& p) { return p.get() == c; });
}

void Engine::DestroyNow(GameObject* go) {
    if (go->destroying_) return;
    // Children go first, then the object itself.
    auto children = go->transform_.children();
    for (Transform* t : children) DestroyNow(t->gameObject());
    go->destroying_ = true;
    go->pendingDestroy_ = true;
    GameObject::LayoutChanged();
    // Two passes, so that the siblings have been disabled before the first OnDestroy runs.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        Disable(c);
        Scheduler::StopAll(c);
    }
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        c->destroying_ = true;
        if (c->awoken_) c->OnDestroy();
        Scheduler::StopAll(c);  // OnDestroy may have started one
        std::erase(pendingStart_, c);
    }
    if (Transform* p = go->transform_.parent_) std::erase(p->children_, &go->transform_);
    go->transform_.parent_ = nullptr;
    // Children still here, such as ones a hook attached meanwhile, become roots; otherwise they
    // would point to a freed parent.
    for (Transform* t : go->transform_.children_) {
        t->parent_ = nullptr;
        t->Changed();
    }
    go->transform_.children_.clear();
    GameObject::LayoutChanged();
    size_t idx = go->objectIndex_;
    if (idx < objects_.size() && objects_[idx].get() == go) {
        objects_[idx].reset();
        objectsDirty_ = true;
    }
}

void Engine::SetSceneRecursive(GameObject* go, int scene) {
    go->sceneHandle_ = scene;
    for (Transform* t : go->transform_.children()) SetSceneRecursive(t->gameObject(), scene);
}

void Engine::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // Starts at the root: marking a child keeps the entire tree it belongs to.
    SetSceneRecursive(go->transform_.root()->gameObject(), kPersistentScene);
}

void Engine::DestroySceneObjects(int sceneHandle) {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        // Roots only, since DestroyNow takes the children along whatever scene handle they carry.
        if (go && go->sceneHandle_ == sceneHandle && !go->transform_.parent()) DestroyNow(go);
    }
    std::erase_if(destroyQueue_, [](const PendingDestroy& p) { return !p.go && !p.component; });
}

// ---------------------------------------------------------------- focus, reset

void Engine::SetFocus(bool hasFocus) {
    Notify(hook::ApplicationFocus, &Component::OnApplicationFocus, hasFocus);
}

void Engine::SetPause(bool paused) {
    Notify(hook::ApplicationPause, &Component::OnApplicationPause, paused);
}

void Engine::Notify(uint32_t hookBit, void (Component::*method)(bool), bool value) {
    // By index, sizes read afresh: a notice may add objects and components.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (!go) continue;
        for (size_t k = 0; k < go->components_.size(); ++k) {
            Component* c = go->components_[k].get();
            // Tests live_ and not started_, so a component still waiting for its Start is told
            // too.
            if (c->live_ && (c->hooks_ & hookBit)) (c->*method)(value);
        }
    }
}

void Engine::Reset() {
    for (EngineSystem* s : systems_) s->OnShutdown();
    for (size_t i = 0; i < objects_.size(); ++i)
        if (GameObject* go = objects_[i].get(); go && !go->transform_.parent()) DestroyNow(go);
    objects_.clear();
    objectsDirty_ = false;
    // Must come after the objects: DestroyNow stops owned sequences while their components exist,
    // whereas Finish would here lower a count in a freed one.
    Scheduler::Clear();
    for (auto& l : lists_) {
        l.items.clear();
        l.dirty = l.unsorted = false;
    }
    pendingStart_.clear();
    constructing_.clear();
    constructionDepth_ = 0;
    destroyQueue_.clear();
    frame_ = 0;
    fixedAccumulator_ = 0.0;
    activeScene_ = 0;
    Time::deltaTime = Time::unscaledDeltaTime = Time::time = Time::unscaledTime = 0.0f;
    Time::fixedTime = Time::realtimeSinceStartup = Time::smoothDeltaTime = 0.0f;
    Time::timeAsDouble = Time::unscaledTimeAsDouble = 0.0;
    Time::timeScale = 1.0f;
    Time::fixedDeltaTime = Time::fixedUnscaledDeltaTime = 0.02f;
    Time::maximumDeltaTime = 1.0f / 3.0f;
    Time::frameCount = 0;
    Random::InitState(0);
    Input::Reset();
    SceneManager::ResetState();
    WallClock::Reset();
}

}  // namespace platform
