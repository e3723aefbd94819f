#include "game/boot/Loading.h"

#include <algorithm>
#include <cmath>

#include "game/gameplay/ScenePreloader.h"
#include "game/general/AssetHolder.h"
#include "game/general/SceneTable.h"
#include "game/progression/ServiceHelper.h"
#include "game/progression/TrophyManager.h"
#include "game/visual/GameQualitySetting.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace game {

using namespace platform;

int Loading::LoadingPercent(float progress) {
    const float value = progress * 100.0f / 0.9f;
    // Banker's rounding is what the default floating-point mode gives nearbyint.
    const float rounded = std::nearbyint(value);
    if (!(rounded < 100.0f)) return 100;  // also catches NaN from a broken operation
    return std::max(0, static_cast<int>(rounded));
}

std::string Loading::LoadingText(float progress) {
    const int n = LoadingPercent(progress);
    if (n == 100) return kReadyText;
    return AssetHolder::GetTextValue(kLoadingTextId) + std::to_string(n) + "%";
}

void Loading::Awake() {
    Screen::sleepTimeout = SleepTimeout::NeverSleep;
    // Fire and forget: the result only reaches the log and the boot never waits for it.
    ServiceHelper::TrySilentSignIn();
    firstTime = true;
    if (!text) text = GetComponent<TextMesh>();
    Application::targetFrameRate = 40;
    QualitySettings::vSyncCount = 0;
    Time::timeScale = 1.0f;
    GameQualitySetting::RefreshResolution();
    TrophyManager::Initialize();
    if (mask) mask->SetEnabled(true);
}

void Loading::Start() {
    StartCoroutine(LoadLogo());
}

Routine Loading::LoadLogo() {
    ScenePreloader::LoadScene(kLogoScene, false);
    if (ScenePreloader::async && loadWork) ScenePreloader::async->prepare = loadWork;
    if (fade) fade->Play();
    co_await NextFrame();
    if (mask) mask->SetEnabled(false);
    if (ScenePreloader::async) ScenePreloader::async->allowSceneActivation = true;
}

void Loading::Update() {
    const float progress = ScenePreloader::async ? ScenePreloader::async->progress() : 0.0f;
    if (text) text->text = LoadingText(progress);

    // Debug aid: restart the boot chain. The logo load this scene started is still queued
    // (and may still be held); dropping it keeps it from standing in front of the new chain.
    if (Input::GetKeyDown(KeyCode::Z)) {
        SceneManager::CancelPendingLoads();
        ScenePreloader::async.reset();
        SceneManager::LoadScene(std::string(kLoadingScene.name));
    }
}

}  // namespace game
