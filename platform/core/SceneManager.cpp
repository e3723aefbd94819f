/*
 * Keeps a registry of scenes and switches between them, at once or through a queue. LoadSceneAsync
 * queues an operation, and EndOfFrame, installed in the engine by Hook, works on the front one
 * alone: it raises progress to 0.9 and on a later frame calls Activate. LoadSceneNow calls
 * Activate directly and bypasses the queue. Everything lives in the one State behind S().
 */
#include "platform/core/SceneManager.h"

#include <deque>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"

namespace platform {

namespace {
struct Entry {
    std::string name;
    int buildIndex;
    SceneManager::Builder builder;
};
struct State {
    std::vector<Entry> registry;
    std::deque<std::shared_ptr<AsyncOperation>> loads;
    Scene active;
    // ResetState leaves this counter alone, so scenes loaded after a reset do not reuse earlier
    // handles.
    int nextHandle = 1;
    std::vector<std::string> history;
    std::vector<std::function<void(const Scene&)>> listeners;
    bool hooked = false;
};
State& S() {
    static State s;
    return s;
}
// A scene "loads" over three frames before it may activate, so loading screens have a
// progress to show.
constexpr float kProgressPerFrame = 0.3f;

// The result points into the registry vector, so it must not be kept across Register or
// ClearRegistry.
const Entry* FindByName(const std::string& n) {
    for (auto& e : S().registry)
        if (e.name == n) return &e;
    return nullptr;
}
const Entry* FindByIndex(int i) {
    for (auto& e : S().registry)
        if (e.buildIndex == i) return &e;
    return nullptr;
}

void Hook() {
    if (S().hooked) return;
    S().hooked = true;
    Engine::Instance().endOfFrameSceneStep = [] { SceneManager::EndOfFrame(); };
}

void Activate(const Entry& e) {
    Engine& engine = Engine::Instance();
    // The old scene's objects go first. The new scene is then made active before its builder runs,
    // so GetActiveScene already returns it there.
    if (S().active.IsValid()) engine.DestroySceneObjects(S().active.handle);
    Scene scene{S().nextHandle++, e.name, e.buildIndex};
    S().active = scene;
    engine.SetActiveSceneHandle(scene.handle);
    S().history.push_back(e.name);
    {
        // The inner block closes the scope before the listeners run, so they are told about a
        // scene whose construction is finished.
        ConstructionScope scope;
        if (e.builder) e.builder();
    }
    for (auto& fn : S().listeners) fn(scene);
}
}  // namespace

// Keeps both names and build indices unique, which the two lookups depend on. With ("Menu", 0)
// registered, the same pair again only replaces the builder, while ("Menu", 1) and ("Game", 0) are
// refused.
bool SceneManager::Register(std::string name, int buildIndex, Builder builder) {
    Hook();
    for (auto& e : S().registry) {
        if (e.name == name && e.buildIndex == buildIndex) {
            e.builder = std::move(builder);
            return true;
        }
        if (e.name == name || e.buildIndex == buildIndex) {
            Debug::LogError(
                "Scene '" + name + "' (build index " + std::to_string(buildIndex) +
                ") is not registered: " + (e.name == name ? "that name" : "that build index") +
                " is already the scene '" + e.name + "' (build index " +
                std::to_string(e.buildIndex) + ")");
            return false;
        }
    }
    S().registry.push_back({std::move(name), buildIndex, std::move(builder)});
    return true;
}

bool SceneManager::Has(const std::string& name) {
    return FindByName(name) != nullptr;
}

// Scenes with a negative build index are left out of the count, though they can still be loaded by
// name.
int SceneManager::sceneCountInBuildSettings() {
    int n = 0;
    for (auto& e : S().registry) n += e.buildIndex >= 0 ? 1 : 0;
    return n;
}

// Returns -1 for an unknown name, which a scene registered with index -1 returns too; Has tells
// them apart.
int SceneManager::BuildIndexOf(const std::string& name) {
    const Entry* e = FindByName(name);
    return e ? e->buildIndex : -1;
}

std::vector<std::string> SceneManager::RegisteredNames() {
    std::vector<std::string> names;
    for (auto& e : S().registry) names.push_back(e.name);
    return names;
}

std::string SceneManager::NameOf(int buildIndex) {
    const Entry* e = FindByIndex(buildIndex);
    return e ? e->name : std::string();
}

// Does not return null: an unknown index yields an operation that is already done and never
// queued, so code waiting on it carries on.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    Hook();
    auto op = std::make_shared<AsyncOperation>();
    if (!FindByIndex(buildIndex)) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) +
                        " couldn't be loaded because it has not been added to the build settings");
        op->done_ = true;
        op->progress_ = 1.0f;
        return op;
    }
    op->buildIndex = buildIndex;
    S().loads.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    const Entry* e = FindByName(name);
    if (!e) {
        Debug::LogError("Scene '" + name +
                        "' couldn't be loaded because it has not been added to the build settings");
        auto op = std::make_shared<AsyncOperation>();
        op->done_ = true;
        op->progress_ = 1.0f;
        return op;
    }
    return LoadSceneAsync(e->buildIndex);
}

// Skips the progress frames by starting at 0.9, yet still activates from EndOfFrame and waits
// behind loads queued earlier. A failed operation keeps its progress of 1.
void SceneManager::LoadScene(const std::string& name) {
    auto op = LoadSceneAsync(name);
    op->progress_ = op->done_ ? op->progress_ : 0.9f;
}

void SceneManager::LoadScene(int buildIndex) {
    auto op = LoadSceneAsync(buildIndex);
    op->progress_ = op->done_ ? op->progress_ : 0.9f;
}

// Replaces the scene inside this call, so the current scene's objects are destroyed before it
// returns. Queued loads remain and can still replace it later. An unknown index returns false
// without logging.
bool SceneManager::LoadSceneNow(int buildIndex) {
    Hook();
    const Entry* e = FindByIndex(buildIndex);
    if (!e) return false;
    Activate(*e);
    return true;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    const Entry* e = FindByName(name);
    return e && LoadSceneNow(e->buildIndex);
}

Scene SceneManager::GetActiveScene() {
    return S().active;
}
const std::vector<std::string>& SceneManager::history() {
    return S().history;
}

void SceneManager::AddSceneLoadedListener(std::function<void(const Scene&)> fn) {
    S().listeners.push_back(std::move(fn));
}

void SceneManager::EndOfFrame() {
    auto& loads = S().loads;
    if (loads.empty()) return;
    // A copy of the shared pointer, so the operation outlives its removal from the queue below.
    auto op = loads.front();
    if (op->progress_ < 0.9f) {
        if (op->prepare) {
            // prepare returns the finished share of the work: 0.5 shows as 0.45, while 0.999 would
            // be 0.8991 and is held at 0.8946.
            const float done = op->prepare();
            // At most 99 % until the work is all done: 0.9 is what "ready" reads as.
            op->progress_ = done >= 1.0f ? 0.9f : std::min(std::max(0.0f, done) * 0.9f, 0.8946f);
        } else {
            // From 0 the frames give 0.3, 0.6 and 0.9, and the fourth activates. The min pins the
            // last step to exactly 0.9f, the value tested above.
            op->progress_ = std::min(0.9f, op->progress_ + kProgressPerFrame);
        }
        return;  // activation waits for the frame after loading finished
    }
    // A held operation stays at the front, so every load behind it waits as well.
    if (!op->allowSceneActivation) return;
    // Removed before Activate, because the scene's builder may itself queue or cancel loads.
    loads.pop_front();
    // The scene is looked up again by index; if the registry was cleared meanwhile, the operation
    // completes without switching scenes.
    if (const Entry* e = FindByIndex(op->buildIndex)) Activate(*e);
    op->progress_ = 1.0f;
    op->done_ = true;
}

// Holders keep their operations, but these no longer advance and are not marked done.
void SceneManager::CancelPendingLoads() {
    S().loads.clear();
}

// The registry, the handle counter and the engine hook survive, so scenes can be loaded again
// without registering them. Objects of the active scene are not destroyed here.
void SceneManager::ResetState() {
    S().loads.clear();
    S().active = {};
    S().history.clear();
    S().listeners.clear();
}

void SceneManager::ClearRegistry() {
    S().registry.clear();
}

}  // namespace platform
