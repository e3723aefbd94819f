#pragma once
// Scenes registered by name with a build index, built by a builder function when activated.
// Loading is asynchronous in the engine convention: the operation's progress climbs to 0.9
// over a few frames and stops there while activation is held back; once allowed, the
// previous scene's objects are destroyed (persistent ones survive) and the new scene is built
// at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Scene {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    bool IsValid() const { return handle != 0; }
    bool operator==(const Scene& o) const { return handle == o.handle; }
};

class AsyncOperation {
  public:
    bool allowSceneActivation = true;
    // Work the load must do before its scene may activate (assets a loading screen brings in),
    // one step at the end of each frame, returning the fraction of it done (1 when finished).
    // The progress then follows that work instead of the usual few frames' climb.
    std::function<float()> prepare;
    float progress() const { return progress_; }
    bool isDone() const { return done_; }

  private:
    friend class SceneManager;
    float progress_ = 0.0f;
    bool done_ = false;
    int buildIndex = -1;
};

class SceneManager {
  public:
    using Builder = std::function<void()>;
    // Adds a scene. A name or a build index that another scene already holds is refused with
    // an error naming both (a second scene at a taken index would quietly never be reached, or
    // load in place of the first); registering the same name at the same index again replaces
    // its builder. Returns whether the scene is registered.
    static bool Register(std::string name, int buildIndex, Builder builder);
    static bool Has(const std::string& name);
    static int sceneCountInBuildSettings();
    static int BuildIndexOf(const std::string& name);
    static std::string NameOf(int buildIndex);
    // Every registered scene's name, in registration order.
    static std::vector<std::string> RegisteredNames();

    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads at the end of the current frame.
    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    // Builds the scene at once (start-up, tests). Returns false for an unknown scene.
    static bool LoadSceneNow(int buildIndex);
    static bool LoadSceneNow(const std::string& name);

    static Scene GetActiveScene();
    // Names of every scene activated since start, in order (for --stats).
    static const std::vector<std::string>& history();
    // Called after a scene has been built and activated.
    static void AddSceneLoadedListener(std::function<void(const Scene&)> fn);

    // Advances pending loads; the engine calls it at the end of each frame.
    static void EndOfFrame();
    // Drops every background load not yet activated (a scene restarting the boot chain), so
    // a held load left behind cannot block the loads queued after it.
    static void CancelPendingLoads();
    static void ResetState();
    // Clears the registry too (tests that register their own scenes).
    static void ClearRegistry();
};

}  // namespace platform
