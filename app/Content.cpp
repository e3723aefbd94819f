#include "app/Content.h"

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"

namespace app {

void RegisterContent() {
    // The game's own scenes register here as they are built; until then a small empty scene
    // keeps the runner honest.
    platform::SceneManager::Register("Empty", 0, [] { platform::GameObject::Create("Main Camera")->tag = "MainCamera"; });
}

}  // namespace app
