#include "app/Autoplay.h"

#include <cmath>

#include "game/gameplay/GameController.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/Plat.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/PlayerController.h"
#include "game/general/AssetHolder.h"
#include "game/music/Music.h"
#include "game/title/SongSwitcher.h"
#include "game/title/TitleCam.h"
#include "game/ui/ContinueButton.h"
#include "game/ui/GamePlayPauseFilter.h"
#include "game/ui/TutorialBackButton.h"
#include "game/ui/UIManager.h"
#include "platform/core/Application.h"
#include "platform/core/Input.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace app {

using namespace platform;
using namespace game;

namespace {
constexpr float kTwoPi = 6.28318530718f;

// The nearest active platform clearly above the avatar (the one it jumps to) or below it (the
// one it falls onto).
Plat* Nearest(const PlayerBehavior& p, bool above) {
    AssetHolder* holder = AssetHolder::instance;
    if (!holder) return nullptr;
    const float y = p.transform()->position().y;
    Plat* best = nullptr;
    float bestGap = 0.0f;
    for (auto& r : holder->plats) {
        Plat* plat = r;
        if (!plat || !plat->gameObject()->activeInHierarchy()) continue;
        const float gap =
            above ? plat->transform()->position().y - y : y - plat->transform()->position().y;
        if (gap > (above ? 1.0f : 0.3f) && (!best || gap < bestGap)) {
            best = plat;
            bestGap = gap;
        }
    }
    return best;
}
Plat* TargetAbove(const PlayerBehavior& p) {
    return Nearest(p, true);
}
Plat* TargetBelow(const PlayerBehavior& p) {
    return Nearest(p, false);
}

// Where the avatar should come down on `plat`: its hot spot when one is waiting, else its
// centre; and how far off it may be.
void AimOn(const Plat& plat, float& offset, float& tolerance) {
    offset = 0.0f;
    tolerance = std::max(plat.transform()->lossyScale().x * 0.5f - 0.15f, 0.1f);
    if (HotSpot* hs = plat.hotSpotScript; hs && hs->available()) {
        offset = hs->transform()->position().x - plat.transform()->position().x;
        tolerance = 0.22f;
    }
}

// The platform's x after `seconds` of game time at normal speed (its sine phase runs at
// D / period cycles per second), relative to its current centre line.
float PredictX(const Plat& plat, float scaledSeconds, float timeScale) {
    const RigidbodySineBehavior* sin = plat.sin;
    if (!sin || !sin->IsEnabled()) return plat.transform()->position().x;
    const float d = LevelDesign::DifficultyTimeScale;
    const float l = 5.0f / d + (1.0f - 5.0f / d) * std::min(std::sqrt(timeScale), 1.0f);
    const float phase = sin->progress + scaledSeconds * d * l / std::max(sin->period, 0.01f);
    const float now = sin->magnitude * std::sin(kTwoPi * sin->progress);
    const float centre = plat.transform()->position().x - now;
    return centre + sin->magnitude * std::sin(kTwoPi * phase);
}
}  // namespace

void Autoplay::PressSpace() {
    if (spaceDown_) return;
    Input::KeyDown(KeyCode::Space);
    spaceDown_ = true;
}

void Autoplay::ReleaseSpace() {
    if (!spaceDown_) return;
    Input::KeyUp(KeyCode::Space);
    spaceDown_ = false;
}

void Autoplay::Tap(Vector3 world) {
    Camera* cam = UIManager::uiCamera ? UIManager::uiCamera.get() : Camera::main();
    if (!cam) return;
    Vector3 s = cam->WorldToScreenPoint(world);
    TapScreen({s.x, s.y});
}

void Autoplay::TapScreen(Vector2 at) {
    Input::PointerDown(at);
    tapAt_ = at;
    tapPending_ = true;
    cooldown_ = 12;
}

// The title, as a player would use it: close a page that opened by itself, pick the newest
// song that is open, and tap in the start band.
bool Autoplay::HandleTitle() {
    TitleCam* title = TitleCam::instance;
    if (!title || !title->isInputable || title->isStart) return true;
    if (cooldown_ > 0) return true;
    if (UIManager::currentLayer != 0) {
        // The back key closes any of the title's other pages.
        Input::KeyDown(KeyCode::Escape);
        keyUpPending_ = KeyCode::Escape;
        cooldown_ = 12;
        return true;
    }
    Music* music = Music::player;
    if (!music) return true;
    int newest = 1;
    for (int q = 1; q <= 9; ++q)
        if (!SongSwitcher::IsSongLocked(q)) newest = q;
    if (music->que != newest && newest < static_cast<int>(SongSwitcher::dot.size())) {
        if (SpriteRenderer* dot = SongSwitcher::dot[static_cast<size_t>(newest)]) {
            Tap(dot->transform()->position());
            return true;
        }
    }
    TapScreen(
        {static_cast<float>(Screen::width) * 0.5f, static_cast<float>(Screen::height) * 0.35f});
    cooldown_ = 40;
    return true;
}

// Buttons a player would press on the play screen's overlays.
bool Autoplay::HandleScreens() {
    if (SceneManager::GetActiveScene().name == "Title") return HandleTitle();
    if (UIManager::currentState != UIType::Play || UIManager::currentLayer == 0) return false;
    if (cooldown_ > 0) return true;
    const int layer = UIManager::currentLayer;
    if (layer == 4) {  // the tutorial page: back to the game
        if (auto* b = FindObjectOfType<TutorialBackButton>()) Tap(b->transform()->position());
    } else if (layer == 2) {  // the continue offer: take the free continue
        for (ContinueButton* b : FindObjectsOfType<ContinueButton>())
            if (b->isContinue) Tap(b->transform()->position());
    } else if (layer == 1) {  // paused (focus came back): resume
        if (GamePlayPauseFilter* f = GamePlayPauseFilter::instance) Tap(f->transform()->position());
    }
    return true;
}

void Autoplay::OnAfterLateUpdate() {
    if (tapPending_) {
        Input::PointerUp(tapAt_);
        tapPending_ = false;
    }
    if (keyUpPending_) {
        Input::KeyUp(*keyUpPending_);
        keyUpPending_.reset();
    }
    if (cooldown_ > 0) --cooldown_;
    if (HandleScreens()) return;

    PlayerBehavior* p = PlayerBehavior::instance;
    LevelDesign* level = LevelDesign::script;
    if (!p || !p->gameObject()->activeInHierarchy() || !GameController::script ||
        !PlayerController::Playable) {
        ReleaseSpace();
        phase_ = Phase::Idle;
        return;
    }
    if (level && level->comboEffectPlaying) {
        ReleaseSpace();
        phase_ = Phase::Idle;
        return;
    }
    Rigidbody2D* rb = p->rigidbodyComponent;
    const Vector3 pos = p->transform()->position();
    const float vy = rb ? rb->velocity.y : 0.0f;

    if (!p->isInAir && !p->isStomped) {
        // Resting: jump when the platform above will pass overhead during the stomp that
        // follows the climb.
        ReleaseSpace();
        phase_ = Phase::Idle;
        ++restFrames_;
        Plat* above = TargetAbove(*p);
        if (!above || restFrames_ < 3) return;
        const float g = std::fabs(Physics2D::gravity.y);
        const float climb = g > 0 ? std::sqrt(10.0f / g) : 1.0f;  // seconds to the apex
        float offset, tol;
        AimOn(*above, offset, tol);
        // The avatar rides its platform until it jumps, keeps that platform's sideways speed
        // during the climb, and the walls stop it. Try the jump moments of the next second
        // and take the one that puts the platform above closest overhead after the apex.
        Plat* under = LevelDesign::ThisPlat ? LevelDesign::ThisPlat.get() : TargetBelow(*p);
        const float d = LevelDesign::DifficultyTimeScale;
        const float maxWait = std::clamp((pos.y - 1.35f) / (0.6f * d), 0.0f, 1.5f);
        // The avatar keeps its place while it rests (it slides on platforms) and jumps
        // straight up.
        auto errAt = [&](float wait) {
            const float landX =
                Mathf::Clamp(pos.x + (rb ? rb->velocity.x : 0.0f) * (wait + climb), -2.0f, 2.0f);
            return std::fabs(PredictX(*above, wait + climb + 0.06f, 1.0f) + offset - landX);
        };
        const float errNow = errAt(0.0f);
        float best = errNow;
        for (float w = 0.025f; w <= maxWait; w += 0.025f) best = std::min(best, errAt(w));
        const bool good = errNow <= best + 0.03f && errNow < tol;
        // About to slide off the edge of its platform (or already slipping): go now.
        bool slipping = vy < -0.5f;
        if (under) {
            const float half = under->transform()->lossyScale().x * 0.5f;
            slipping =
                slipping || std::fabs(pos.x - under->transform()->position().x) > half - 0.05f;
        }
        const bool late = maxWait <= 0.0f || restFrames_ > 200 || slipping;
        if (good || late) {
            PressSpace();
            phase_ = Phase::Rising;
            restFrames_ = 0;
        }
        return;
    }
    restFrames_ = 0;

    if (!p->isStomped) {
        // Rising or falling free: once above the next platform, stomp as soon as a dive would
        // land on it; otherwise stomp at the apex (or at once when already falling) and wait
        // in the slow motion.
        ReleaseSpace();
        Plat* below = TargetBelow(*p);
        if (below && below != LevelDesign::ThisPlat.get()) {
            float offset, tol;
            AimOn(*below, offset, tol);
            const float height = pos.y - below->transform()->position().y - 0.5f;
            if (height > 0.3f) {
                const float x = below->transform()->position().x + offset;
                const float then = PredictX(*below, height / 50.0f, Time::timeScale) + offset;
                if (std::fabs(x - pos.x) < tol * 0.35f && std::fabs(then - pos.x) < tol * 0.35f) {
                    PressSpace();
                    phase_ = Phase::Holding;
                    holdReal_ = 0.0f;
                    return;
                }
            }
        }
        if (vy <= 0.3f) {
            PressSpace();
            phase_ = Phase::Holding;
            holdReal_ = 0.0f;
        }
        return;
    }

    if (p->slowMotion && spaceDown_) {
        // Holding a stomp: let go when the dive will land on the target.
        holdReal_ += Time::realDeltaTime();
        Plat* below = TargetBelow(*p);
        if (!below) {
            ReleaseSpace();
            return;
        }
        float offset, tol;
        AimOn(*below, offset, tol);
        const float fall = std::max(pos.y - below->transform()->position().y - 0.5f, 0.0f) / 50.0f;
        // Both where the platform is now and where it will be when the dive arrives must be
        // under the avatar.
        const float now = below->transform()->position().x + offset;
        const float then = PredictX(*below, fall, Time::timeScale) + offset;
        if ((std::fabs(now - pos.x) < tol && std::fabs(then - pos.x) < tol * 0.9f) ||
            holdReal_ > 0.92f)
            ReleaseSpace();
        return;
    }
    ReleaseSpace();
}

}  // namespace app
