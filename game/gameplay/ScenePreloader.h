#pragma once
// The scene loader every screen uses: loads in the background, activation held back until the
// caller allows it.
#include <memory>
#include <string>

#include "game/general/SceneTable.h"

namespace platform {
class AsyncOperation;
}

namespace game {

class ScenePreloader {
  public:
    static inline std::shared_ptr<platform::AsyncOperation> async;
    static void LoadScene(const std::string& sceneName, bool isAutoLoad);
    static void LoadScene(int sceneNo, bool isAutoLoad);
    // A scene of the scene table, by its name.
    static void LoadScene(const SceneRow& scene, bool isAutoLoad) {
        LoadScene(std::string(scene.name), isAutoLoad);
    }
};

}  // namespace game
