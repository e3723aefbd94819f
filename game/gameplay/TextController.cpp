/*
 * Draws the run's score and celebrates a new best. Start reads the stored best and prepares the
 * crown and highlight; Update polls LevelDesign::score and animates the text whenever it changes.
 * CheckHighScore is separate from Update: its caller decides when the score is compared, and it
 * celebrates at most once for each TextController unless `isHighScore` is cleared.
 */
#include "game/gameplay/TextController.h"

#include <cmath>

#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/music/Sfx.h"
#include "game/progression/TrophyHintBridge.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/tween/Ease.h"

namespace game {

using namespace platform;

void TextController::Start() {
    script = this;
    text = GetComponent<TextMesh>();
    // Read once here, so CheckHighScore measures against the best as it stood at Start, even if
    // the store is written later.
    topScore = PlayerPrefs::GetInt("Score", 0);
    if (GameObject* c = Instantiate(Resources::Load("Prefabs/Crown"))) {
        c->SetActive(false);
        crown = c;
    }
    if (GameObject* h = Instantiate(Resources::Load("Prefabs/HighLightPar")))
        highLightPar = h->GetComponent<ParticleSystem>();
}

void TextController::Update() {
    TextMesh* t = text;
    if (!t) return;
    currentScore = LevelDesign::score;
    // Any change restarts the animation, a drop in score as well as a gain. The text goes back to
    // the origin, from where it climbs towards y = 7.
    if (currentScore != lastPoint) {
        lastPoint = currentScore;
        param = 1.0f;
        transform()->SetPosition({0, 0, 0});
    }
    const float k = Mathf::ApproachFactor(0.83f, Time::deltaTime * Time::timeScale);
    Vector3 p = transform()->position();
    transform()->SetPosition(p + (Vector3(0, 7, 0) - p) * k);

    // White fades to the material's colour over a short stretch of the climb: at y = 0 the value
    // is about 4, clamped to 1 (white), it leaves 1 near y = 0.56 and reaches 0 at y = 0.75.
    const float a = Mathf::Clamp01((transform()->position().y - 0.75f) * 15.0f / -2.8f);
    Color rest = material ? material->GetColor("_Color") : Color::white();
    rest.a = 1.0f;
    t->color = Color::Lerp(rest, Color::white(), a);
    t->text = currentScore < 0 ? std::string(" ") : std::to_string(currentScore);

    // Falls from 1 to 0 in half a real second, so slow motion does not stretch the pop.
    param = std::max(param - 2.0f * Time::realDeltaTime(), 0.0f);
    t->characterSize =
        param > 0.0f ? 0.05f + (0.4f - 0.05f) * EaseEvaluate(Ease::InBack, param, -0.17f) : 0.05f;
}

void TextController::CheckHighScore() {
    // Equalling the best is not enough; the score must pass it.
    if (isHighScore || topScore >= LevelDesign::score) return;
    PlayerPerformer* perf = PlayerBehavior::performer;
    if (crown && perf) {
        crown->transform()->SetParent(perf->transform(), false);
        crown->transform()->SetLocalPosition({0, 0.5f, 0});
        crown->transform()->SetLocalRotation(Quaternion::Euler(270, 0, 0));
        crown->SetActive(true);
    }
    if (highLightPar && perf) {
        highLightPar->transform()->SetParent(perf->transform(), false);
        highLightPar->transform()->SetLocalPosition({0, 0, 0});
        highLightPar->Play();
    }
    // Set even when the crown or the performer was absent, so later calls do not try again.
    isHighScore = true;
    if (PlayerBehavior* p = PlayerBehavior::instance; p && p->highScorePar) {
        p->highScorePar->transform()->SetPosition({0, 4.25f, -5});
        p->highScorePar->Play();
    }
    TrophyHintBridge::Play("HighScore");
    if (perf && !perf->newRecord.empty() && Sfx::player) {
        const Clip& c = perf->newRecord[static_cast<size_t>(
            Random::Range(0, static_cast<int>(perf->newRecord.size())))];
        if (c) Sfx::player->PlayVoice(c);
    }
}

}  // namespace game
