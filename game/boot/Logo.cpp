#include "game/boot/Logo.h"

#include <algorithm>

#include "game/gameplay/ScenePreloader.h"
#include "game/general/AssetHolder.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/GameQualitySetting.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/tween/Ease.h"

namespace game {

using namespace platform;

namespace {
bool SoundEffectsMuted() {
    if (Sfx::player) return Sfx::player->isMuteSFX();
    // The player may not exist yet; its switch lives in the store all the same.
    return PlayerPrefs::GetInt(Sfx::PP_MuteKey, 0) == 1;
}
}  // namespace

float Logo::LogoScale(float screenRatioAdjust) {
    return std::min(screenRatioAdjust * 0.15f, 0.3f);
}

float Logo::ZoomSize(float p) const {
    // The curve is only defined up to 1: the last frame's progress may pass it.
    const float a = Mathf::Clamp01(EaseEvaluate(Ease::OutCirc, std::min(p, 1.0f)));
    return startOrthographic + (endOrthographic - startOrthographic) * a;
}

void Logo::Start() {
    if (!cam) cam = GetComponent<Camera>();
    ScenePreloader::LoadScene(kTitleScene, false);
    titleLoad_ = ScenePreloader::async;
    StartCoroutine(LogoSequence());
    Time::timeScale = 1.0f;
}

Routine Logo::LogoSequence() {
    if (fadeIn) fadeIn->Play();
    float p = 0.0f;
    bool soundStarted = false;
    while (p < 1.0f) {
        p += Time::deltaTime / kZoomSeconds;
        if (cam) cam->orthographicSize = ZoomSize(p);
        if (!soundStarted && p > kSoundAt) {
            soundStarted = true;
            if (developer && !SoundEffectsMuted()) developer->Play();
        }
        co_await NextFrame();
    }
    co_await WaitForSeconds(kHoldSeconds);
    if (fadeOut) fadeOut->Play();
    co_await WaitForSeconds(kFadeOutSeconds);

    // Only the components: their objects stay inactive until the title wakes them, so no
    // music plays before the title screen.
    if (Music::player) Music::player->SetEnabled(true);
    if (Sfx::player) Sfx::player->SetEnabled(true);
    if (ColorChanger* cc = ColorChanger::instance()) cc->SetEnabled(true);
    if (titleLoad_) titleLoad_->allowSceneActivation = true;
    CameraRectFixedByBanner::SetRect(0);
    finished_ = true;
}

void Logo::Update() {
    if (!lomo) return;
    const float s = LogoScale(AssetHolder::screenRatioAdjust());
    lomo->transform()->SetLocalScale({s, s, s});
}

}  // namespace game
