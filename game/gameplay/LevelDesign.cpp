#include "game/gameplay/LevelDesign.h"

#include <cmath>

#include "game/gameplay/GameController.h"
#include "game/gameplay/Plat.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/TextController.h"
#include "game/gameplay/Tuning.h"
#include "game/music/Sfx.h"
#include "game/progression/TrophyManager.h"
#include "game/ui/PlayOverlays.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/InvertController.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/tween/Ease.h"

namespace game {

using namespace platform;

namespace {
float CameraFactor() {
    Camera* cam = Camera::main();
    return std::sqrt((cam ? cam->orthographicSize : 4.0f) * 0.25f);
}
}  // namespace

float LevelDesign::DifficultyAfterLanding(int s, float current) {
    if (s <= 149) return 0.85f + 0.005f * static_cast<float>(s);
    if (s <= 200) return current;
    return 1.6f + 0.9f * Mathf::Clamp01(1.0f - std::pow(0.99f, static_cast<float>(s - 200)));
}

Vector2 LevelDesign::GravityFor(float d) {
    return {0.0f, -10.0f * std::sqrt(d)};
}

void LevelDesign::Awake() {
    script = this;
}

void LevelDesign::OnDestroy() {
    if (script == this) script = nullptr;
}

void LevelDesign::Start() {
    StartCoroutine("comboSystem", comboSystem());
    invert = GetComponentInChildren<InvertController>(true);
    // A scene built without these would play on with no climax inversion or combo bar and no
    // sign of why; say so as the level loads.
    if (!invert)
        Debug::LogError("LevelDesign '" + name() +
                        "': no colour inverter among its children; the combo's climax will not "
                        "invert the colours");
    if (!comboBar || !comboBarLerp)
        Debug::LogError("LevelDesign '" + name() +
                        "': no combo bar sprites; the combo's climax will show no bar");
    Physics2D::gravity = GravityFor(DifficultyTimeScale);
    comboBoost = 0;
}

void LevelDesign::AddScore() {
    ++score;
    if (TextController::script) TextController::script->CheckHighScore();
    if (ColorChanger* cc = ColorChanger::instance()) cc->colorAngleTo += cc->v;
    if (hotspotCount == 0)
        TrophyManager::SetDataValue(TrophyManager::DataType::WithOutBoost, score);
    TrophyManager::SetDataValue(TrophyManager::DataType::ScoreInOneGame, score);
    if (score % 100 == 0) {
        PlayerBehavior* p = PlayerBehavior::instance;
        const int i = score / 100 - 1;
        if (p && i < static_cast<int>(p->scoreVoice.size())) {
            if (Sfx::player && p->scoreVoice[static_cast<size_t>(i)])
                Sfx::player->PlayVoice(p->scoreVoice[static_cast<size_t>(i)]);
            if (p->highScorePar) {
                p->highScorePar->transform()->SetPosition({0.0f, 4.25f, -5.0f});
                p->highScorePar->Play();
            }
        }
    }
    TrophyManager::AddDataValue(TrophyManager::DataType::TotalScores, 1);
}

void LevelDesign::OnJumpNewPlat() {
    if (Plat* p = ThisPlat) {
        if (!p->isStomped) AddScore();
        p->isStomped = true;
    }
    StartCoroutine(TweenUP());
    DifficultyTimeScale = DifficultyAfterLanding(score, DifficultyTimeScale);
    Physics2D::gravity = GravityFor(DifficultyTimeScale);
}

Routine LevelDesign::TweenUP() {
    Transform* root = GameController::ScrollRoot();
    Plat* target = ThisPlat;
    if (!root || !target) co_return;
    from = {0.0f, root->position().y, 0.0f};
    to = {0.0f, target->transform()->position().y - 1.0f, 0.0f};
    delta = {0.0f, from.y - to.y, 0.0f};
    TweenUpProgress = 0.0f;
    if (isTweening) co_return;  // the running settle reads the new target from the fields
    isTweening = true;
    do {
        TweenUpProgress += 0.5f * Time::deltaTime;
        float e = EaseEvaluate(Ease::OutQuart, TweenUpProgress);
        if (Transform* r = GameController::ScrollRoot())
            r->SetPosition({0.0f, from.y + (delta.y - from.y) * e, 0.0f});
        co_await NextFrame();
    } while (TweenUpProgress < 1.0f);
    if (Transform* r = GameController::ScrollRoot()) r->SetPosition({0.0f, delta.y, 0.0f});
    isTweening = false;
}

Routine LevelDesign::ShowTutorial() {
    co_await WaitForSeconds(1.0f);
    TutorialButton::ShowTutorial();
}

Routine LevelDesign::comboSystem() {
    co_await NextFrame();  // the end of the first frame
    player = PlayerBehavior::instance;
    performer = PlayerBehavior::performer;
    if (PlayerPrefs::GetInt("Score", 0) == 0) co_await ShowTutorial();

    for (;;) {
        ShowComboBar(false);
        co_await WaitForHotSpot();
        StartCombo();
        co_await Hang();
        co_await Climax();
        EndClimax();
        co_await Hover();
        Physics2D::gravity = GravityFor(DifficultyTimeScale);
        co_await NextFrame();
        co_await NextFrame();
    }
}

// Idle until a caught hot spot arms the combo.
Routine LevelDesign::WaitForHotSpot() {
    while (!comboEffectPlaying) {
        if (comboTime <= 0.0f) {
            comboTime = 0.0f;
        } else if (comboTime >= 1.0f) {
            if (player) {
                player->isInAir = true;
                player->isStomped = true;
            }
            if (GameController* gc = GameController::script) gc->OnBeat = true;
            comboEffectPlaying = true;
        }
        co_await NextFrame();
    }
}

// The avatar stops where it is, weightless, and the run counts the hot spot.
void LevelDesign::StartCombo() {
    PlayerBehavior* p = player;
    GameController* gc = GameController::script;
    if (p) {
        p->isInAir = false;
        p->isStomped = false;
        p->slowMotion = false;
    }
    if (PlayerPerformer* perf = PlayerBehavior::performer)
        perf->transform()->SetRotation(Quaternion::identity());
    if (gc) {
        gc->OnBeat = false;
        if (gc->speedLine) gc->speedLine->gameObject()->SetActive(false);
    }
    CountHotSpot();
    LastPlat = nullptr;
    Physics2D::gravity = {0.0f, 0.0f};
    comboTime = 0.99f;
    noAir = true;
}

void LevelDesign::CountHotSpot() {
    hotspotCount += 1;
    TrophyManager::AddDataValue(TrophyManager::DataType::TotalHotSpots, 1);
    if (hotspotCount > TrophyManager::GetDataValue(TrophyManager::DataType::HotSpotsInOneGame))
        TrophyManager::SetDataValue(TrophyManager::DataType::HotSpotsInOneGame, hotspotCount);
}

// The avatar hangs for 0.75 s of real play time.
Routine LevelDesign::Hang() {
    float w = 0.75f;
    for (;;) {
        if (PlayerController::Playable) {
            w -= Time::realDeltaTime();
            if (player && player->rigidbodyComponent) player->rigidbodyComponent->velocity = {0, 0};
            co_await NextFrame();
            if (w <= 0.0f) break;
        } else {
            w = 0.0f;
            co_await NextFrame();
        }
    }
}

// The climax: the playfield races some twenty platforms down under the avatar, which leaves
// the playfield, passes through the platforms and swings up to the middle of the view.
Routine LevelDesign::Climax() {
    PlayerBehavior* p = player;
    Transform* root = GameController::ScrollRoot();
    if (p) p->transform()->SetParent(nullptr);
    noAir = false;
    if (p) {
        p->isInAir = true;
        if (p->colliderComponent) p->colliderComponent->SetEnabled(false);
    }
    comboTime = 1.0f;
    const Vector3 r0 = root ? root->position() : Vector3();
    const Vector3 a0 = p ? p->transform()->position() : Vector3();
    if (p && p->climaxPar) p->climaxPar->Play();
    PlayerPerformer* perf = PlayerBehavior::performer;
    if (perf && perf->climaxHintVoice && Sfx::player)
        Sfx::player->PlayVoice(perf->climaxHintVoice, 1.0f);
    co_await WaitForSeconds(0.3f);

    ShowComboBar(true);
    if (perf && perf->comboHighVoice && Sfx::player)
        Sfx::player->PlayVoice(perf->comboHighVoice, 1.0f);
    // The race ends with the platforms where they stood, a whole number of spacings down.
    constexpr float spacing = LevelTuning::kPlatformSpacing;
    const float L =
        std::floor((r0.y - LevelTuning::kComboPlatforms * spacing) / spacing) * spacing - spacing -
        r0.y;
    float prog = 0.0f;
    while (comboTime > 0.0f) {
        DrawRacingBar();
        prog += 0.3f * Time::deltaTime;
        comboTime = 1.0f - prog;
        RaceFrame(prog, r0, a0, L);
        co_await NextFrame();
    }
}

// Through the race the colours stay inverted and the bar stands as tall as the view, as wide
// as the time left.
void LevelDesign::DrawRacingBar() {
    const float e = CameraFactor();
    if (invert) invert->InvertRate = 1.0f;
    ColorChanger* cc = ColorChanger::instance();
    if (cc && comboBarLerp) comboBarLerp->color = cc->colorB;
    if (cc && comboBar) comboBar->color = cc->colorC;
    PlaceComboBar(-492.0f, 3000.0f, e);
    EaseComboBarTrail(Time::deltaTime, e);
}

// One frame of the race at `progress` (0 to 1): the playfield eased down by `drop` from where
// it stood, the avatar held by no physics, eased from where it stood to the middle of the
// view, its body spinning faster as the race runs.
void LevelDesign::RaceFrame(float progress, Vector3 r0, Vector3 a0, float drop) {
    if (player && player->rigidbodyComponent) player->rigidbodyComponent->velocity = {0, 0};
    const float s = EaseEvaluate(Ease::InOutSine, progress);
    if (Transform* r = GameController::ScrollRoot()) r->SetPosition({r0.x, r0.y + drop * s, r0.z});
    if (PlayerPerformer* pf = PlayerBehavior::performer) {
        Vector3 eul = pf->transform()->eulerAngles();
        eul.z += s * 720.0f * Time::deltaTime;
        pf->transform()->SetEulerAngles(eul);
    }
    if (player) {
        const float ob = EaseEvaluate(Ease::OutBack, progress);
        const float iob = EaseEvaluate(Ease::InOutBack, progress);
        player->transform()->SetPosition(
            {a0.x + (0.0f - a0.x) * ob, a0.y + (7.5f - a0.y) * iob, a0.z + (-1.0f - a0.z) * ob});
    }
}

// The avatar joins the playfield again, solid, in the air, free to stomp.
void LevelDesign::EndClimax() {
    if (PlayerBehavior* p = player) {
        p->transform()->SetParent(GameController::ScrollRoot());
        if (p->colliderComponent) p->colliderComponent->SetEnabled(true);
        if (p->climaxPar) p->climaxPar->Stop();
        p->isInAir = true;
        p->isStomped = false;
        if (p->climaxEnd) p->climaxEnd->Play();
    }
    if (GameController* g = GameController::script) g->OnBeat = false;
    comboEffectPlaying = false;
}

// Weightless until the player acts or half a second passes.
Routine LevelDesign::Hover() {
    float h = 0.5f;
    for (;;) {
        if (!PlayerController::Playable) {
            co_await NextFrame();
            continue;
        }
        const float m = CameraFactor();
        h -= Time::deltaTime;
        Physics2D::gravity = {0.0f, 0.0f};
        PlaceComboBar(8.0f, 0.6f, m);
        EaseComboBarTrail(Time::realDeltaTime(), m);
        co_await NextFrame();
        GameController* g = GameController::script;
        if (h <= 0.0f || (g && g->OnBeat)) break;
    }
}

void LevelDesign::ShowComboBar(bool shown) {
    if (comboBar) comboBar->gameObject()->SetActive(shown);
    if (comboBarLerp) comboBarLerp->gameObject()->SetActive(shown);
}

// The bar at height `y`, `height` tall and as wide as the combo time left, in units of a view
// of orthographic size 4 (`viewFactor` grows them with the view).
void LevelDesign::PlaceComboBar(float y, float height, float viewFactor) {
    if (!comboBar) return;
    const float m = viewFactor;
    comboBar->transform()->SetPosition({0.0f, y * m, 10.0f * m});
    comboBar->transform()->SetLocalScale({comboTime * 7.0f * m, height * m, m});
}

// The trail eases to the bar's size and stays low behind it.
void LevelDesign::EaseComboBarTrail(float dt, float viewFactor) {
    if (!comboBarLerp || !comboBar) return;
    const float m = viewFactor;
    const float k = Mathf::ApproachFactor(0.93f, dt);
    Vector3 s = comboBarLerp->transform()->localScale();
    comboBarLerp->transform()->SetLocalScale(s + (comboBar->transform()->localScale() - s) * k);
    comboBarLerp->transform()->SetPosition({0.0f, -492.0f * m, 10.0f * m});
}

}  // namespace game
