/*
 * Starts a background scene load after switching the UI to no page. The operation stays in the
 * shared `async`, through which a caller that passed false for isAutoLoad can allow activation
 * later.
 */
#include "game/gameplay/ScenePreloader.h"

#include "game/ui/UIManager.h"
#include "platform/core/SceneManager.h"

namespace game {

using namespace platform;

void ScenePreloader::LoadScene(const std::string& sceneName, bool isAutoLoad) {
    UIManager::SwitchUI(UIType::NONE_UI, 0);
    async = SceneManager::LoadSceneAsync(sceneName);
    async->allowSceneActivation = isAutoLoad;
}

void ScenePreloader::LoadScene(int sceneNo, bool isAutoLoad) {
    UIManager::SwitchUI(UIType::NONE_UI, 0);
    async = SceneManager::LoadSceneAsync(sceneNo);
    async->allowSceneActivation = isAutoLoad;
}

}  // namespace game
