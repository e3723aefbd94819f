#pragma once
// The scene loader every screen uses: loads in the background, activation held back until the
// caller allows it.
#include <memory>
#include <string>

namespace platform {
class AsyncOperation;
}

namespace game {

class ScenePreloader {
public:
    static inline std::shared_ptr<platform::AsyncOperation> async;
    static void LoadScene(const std::string& sceneName, bool isAutoLoad);
    static void LoadScene(int sceneNo, bool isAutoLoad);
};

}  // namespace game
