#include "game/autoplay/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/custom/CustomSongs.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/HotSpot.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/Plat.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/RigidbodySineBehavior.h"
#include "game/gameplay/Tuning.h"
#include "game/general/AssetHolder.h"
#include "game/music/Music.h"
#include "game/music/SongTable.h"
#include "game/title/SongSwitcher.h"
#include "game/title/TitleCam.h"
#include "game/ui/ContinueButton.h"
#include "game/ui/GamePlayPauseFilter.h"
#include "game/ui/TutorialBackButton.h"
#include "game/ui/TutorialButton.h"
#include "game/ui/UIManager.h"
#include "platform/core/Application.h"
#include "platform/core/Input.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

namespace {
// How far either side of the middle the avatar's centre can go before a wall stops it.
constexpr float kReach = LevelTuning::kWallInnerX - 0.5f * PlayerTuning::kBodySize;
// A hold is planned over this many real seconds and let go after a little more at the latest,
// before the stomp would dive by itself.
constexpr float kHoldPlan = 0.9f;
constexpr float kLongestHold = 0.92f;
static_assert(kLongestHold < PlayerTuning::kStompHoldSeconds,
              "the built-in player lets go before the stomp dives by itself");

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

// Sine cycles a platform runs through in `scaledSeconds` of game time at `timeScale` (its
// phase runs at D / period cycles per second at normal speed).
float Cycles(const Plat& plat, float scaledSeconds, float timeScale) {
    const RigidbodySineBehavior* sin = plat.sin;
    if (!sin || !sin->IsEnabled()) return 0.0f;
    const float d = LevelDesign::DifficultyTimeScale;
    return scaledSeconds * d * LevelTuning::SwingPace(d, timeScale) / std::max(sin->period, 0.01f);
}

// The platform's x once its phase has moved on by `cycles`, relative to its current centre
// line.
float XAfter(const Plat& plat, float cycles) {
    const RigidbodySineBehavior* sin = plat.sin;
    if (!sin || !sin->IsEnabled()) return plat.transform()->position().x;
    const float now = sin->OffsetAt(sin->progress);
    const float centre = plat.transform()->position().x - now;
    return centre + sin->OffsetAt(sin->progress + cycles);
}

// The platform's x after `scaledSeconds` of game time at `timeScale`.
float PredictX(const Plat& plat, float scaledSeconds, float timeScale) {
    return XAfter(plat, Cycles(plat, scaledSeconds, timeScale));
}

// How long (game seconds at normal speed) an avatar resting at `x` stays on `plat` from the
// moment its phase has moved on by `cycles`: the avatar keeps its place, the platform swings.
float Dwell(const Plat& plat, float cycles, float x, float limit) {
    const float half = plat.transform()->lossyScale().x * 0.5f - 0.05f;
    for (float t = 0.0f; t < limit; t += 0.025f)
        if (std::fabs(XAfter(plat, cycles + Cycles(plat, t, 1.0f)) - x) > half) return t;
    return limit;
}

// The best moment to let go of a stomp over `below`, `r` real seconds from now (at most
// `maxHold`): the dive lands on the aim point and leaves the longest stay on the platform.
// Returns false when no moment lands.
bool BestRelease(const Plat& below, float x, float height, float maxHold, float& bestR,
                 float& bestScore, float& nowScore) {
    float offset, tol;
    AimOn(below, offset, tol);
    const float half = below.transform()->lossyScale().x * 0.5f - 0.1f;
    const float fall = std::max(height, 0.0f) / PlayerTuning::kDiveSpeed;
    bool any = false;
    nowScore = -1.0f;
    bestScore = -1.0f;
    for (float r = 0.0f; r <= maxHold + 1e-4f; r += 0.05f) {
        const float c =
            Cycles(below, PlayerTuning::kStompTimeScale * r + fall, PlayerTuning::kStompTimeScale);
        const float landX = XAfter(below, c);
        if (std::fabs(landX + offset - x) > tol * 0.9f || std::fabs(landX - x) > half) continue;
        const float score = Dwell(below, c, x, 0.6f);
        if (r == 0.0f) nowScore = score;
        if (score > bestScore + 1e-3f) bestScore = score, bestR = r;
        any = true;
    }
    return any;
}

// The run is on and the avatar is the player's to move (a combo's race moves it by itself).
bool InPlay(const PlayerBehavior* p) {
    if (!p || !p->gameObject()->activeInHierarchy() || !GameController::script ||
        !PlayerController::Playable)
        return false;
    const LevelDesign* level = LevelDesign::script;
    return !(level && level->comboEffectPlaying);
}

Vector3 Position(const PlayerBehavior& p) {
    return p.transform()->position();
}
Vector2 Velocity(const PlayerBehavior& p) {
    return p.rigidbodyComponent ? p.rigidbodyComponent->velocity : Vector2();
}
float VerticalSpeed(const PlayerBehavior& p) {
    return p.rigidbodyComponent ? p.rigidbodyComponent->velocity.y : 0.0f;
}

// How far the avatar's feet are above the top of `plat`.
float HeightAbove(const PlayerBehavior& p, const Plat& plat) {
    return Position(p).y - plat.transform()->position().y - PlayerTuning::kRestHeight;
}

// How long a resting avatar can wait before it jumps: no longer than its platform stays under
// it, nor than the scroll leaves it above the bottom of the playfield.
float JumpWaitLimit(const PlayerBehavior& p, const Plat* under) {
    const Vector3 pos = Position(p);
    const float d = LevelDesign::DifficultyTimeScale;
    float maxWait = std::clamp((pos.y - 1.35f) / (LevelTuning::kScrollSpeed * d), 0.0f, 1.5f);
    if (under) maxWait = std::min(maxWait, Dwell(*under, 0.0f, pos.x, 1.5f) - 0.075f);
    return maxWait;
}

// Whether a jump now is as good as any of the next `maxWait` seconds: the avatar rides its
// platform until it jumps, keeps that platform's sideways speed during the climb, and the walls
// stop it; the best moment puts the platform above closest overhead after the apex.
bool JumpsBestNow(const PlayerBehavior& p, const Plat& above, float maxWait) {
    const Vector3 pos = Position(p);
    const float vx = Velocity(p).x;
    const float g = std::fabs(Physics2D::gravity.y);
    const float climb =
        g > 0 ? std::sqrt(2.0f * PlayerTuning::kJumpHeight / g) : 1.0f;  // seconds to the apex
    float offset, tol;
    AimOn(above, offset, tol);
    // The avatar keeps its place while it rests (it slides on platforms) and jumps straight up.
    auto errAt = [&](float wait) {
        const float landX = Mathf::Clamp(pos.x + vx * (wait + climb), -kReach, kReach);
        return std::fabs(PredictX(above, wait + climb + 0.06f, 1.0f) + offset - landX);
    };
    const float errNow = errAt(0.0f);
    float best = errNow;
    for (float w = 0.025f; w <= maxWait; w += 0.025f) best = std::min(best, errAt(w));
    return errNow <= best + 0.03f && errNow < tol;
}

// About to slide off the edge of its platform. (Its falling speed says nothing here: it rides
// the scroll down while the playfield settles.)
bool Slipping(const PlayerBehavior& p, const Plat* under) {
    if (!under) return false;
    const float half = under->transform()->lossyScale().x * 0.5f;
    return std::fabs(Position(p).x - under->transform()->position().x) > half - 0.05f;
}

// Whether to stomp now over `below`: a hold can land on it, or this is the last frame before
// the avatar passes it.
bool StompsOver(const PlayerBehavior& p, const Plat& below) {
    const float height = HeightAbove(p, below);
    const float vy = VerticalSpeed(p);
    const float g = std::fabs(Physics2D::gravity.y);
    const float dt = Time::deltaTime > 0 ? Time::deltaTime : 0.025f;
    const float drop = std::max(-vy, 0.0f) * dt + 0.5f * g * dt * dt;
    const bool lastChance = vy <= 0.3f && height - 2.0f * drop < 0.35f;
    float r = 0, best = -1, now = -1;
    const bool feasible =
        height > 0.3f && BestRelease(below, Position(p).x, height, 0.8f, r, best, now);
    return (feasible && (vy <= 0.3f || best >= 0.3f)) || lastChance;
}

// The player itself: what it last pressed and which part of a jump it is in.
class Bot final : public Autoplay {
  public:
    void OnAfterLateUpdate() override;

  private:
    void PressSpace();
    void ReleaseSpace();
    void Tap(platform::Vector3 worldPoint);
    void TapScreen(platform::Vector2 screenPoint);
    void LiftLastInput();
    bool HandleScreens();
    bool HandleTitle();
    void Rest(const PlayerBehavior& p);
    void Fly(const PlayerBehavior& p);
    void StartHold();
    void HoldStomp(const PlayerBehavior& p);

    bool spaceDown_ = false;
    bool tapPending_ = false;
    std::optional<platform::KeyCode> keyUpPending_;
    platform::Vector2 tapAt_;
    int restFrames_ = 0;
    float holdReal_ = 0.0f;
    int cooldown_ = 0;
};
}  // namespace

std::unique_ptr<Autoplay> Autoplay::Create() {
    return std::make_unique<Bot>();
}

void Bot::PressSpace() {
    if (spaceDown_) return;
    Input::KeyDown(KeyCode::Space);
    spaceDown_ = true;
}

void Bot::ReleaseSpace() {
    if (!spaceDown_) return;
    Input::KeyUp(KeyCode::Space);
    spaceDown_ = false;
}

void Bot::Tap(Vector3 world) {
    Camera* cam = UIManager::uiCamera ? UIManager::uiCamera.get() : Camera::main();
    if (!cam) return;
    Vector3 s = cam->WorldToScreenPoint(world);
    TapScreen({s.x, s.y});
}

void Bot::TapScreen(Vector2 at) {
    Input::PointerDown(at);
    tapAt_ = at;
    tapPending_ = true;
    cooldown_ = 12;
}

// The title, as a player would use it: close a page that opened by itself, pick the newest
// song that is open, and tap in the start band.
bool Bot::HandleTitle() {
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
    for (int q = 1; q <= kSongCount; ++q)
        if (!SongSwitcher::IsSongLocked(q)) newest = q;
    // A song of the player's own, once chosen, is played as it is.
    if (!CustomSongs::IsActive() && music->que != newest &&
        newest < static_cast<int>(SongSwitcher::dot.size())) {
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
bool Bot::HandleScreens() {
    if (SceneManager::GetActiveScene().name == "Title") return HandleTitle();
    if (UIManager::currentState != UIType::Play || UIManager::currentLayer == 0) return false;
    if (cooldown_ > 0) return true;
    const int layer = UIManager::currentLayer;
    if (layer == TutorialButton::kTutorialPage) {  // back to the game
        if (auto* b = FindObjectOfType<TutorialBackButton>()) Tap(b->transform()->position());
    } else if (layer == GameController::kContinuePage) {  // take the free continue
        for (ContinueButton* b : FindObjectsOfType<ContinueButton>())
            if (b->isContinue) Tap(b->transform()->position());
    } else if (layer == GamePlayPauseFilter::kPausePage) {  // focus came back: resume
        if (GamePlayPauseFilter* f = GamePlayPauseFilter::instance) Tap(f->transform()->position());
    }
    return true;
}

void Bot::OnAfterLateUpdate() {
    LiftLastInput();
    if (suspended) {
        ReleaseSpace();
        return;
    }
    if (HandleScreens()) return;
    PlayerBehavior* p = PlayerBehavior::instance;
    if (!InPlay(p)) {
        ReleaseSpace();
        return;
    }
    if (!p->isInAir && !p->isStomped) {
        Rest(*p);
        return;
    }
    restFrames_ = 0;
    if (!p->isStomped)
        Fly(*p);
    else if (p->slowMotion && spaceDown_)
        HoldStomp(*p);
    else
        ReleaseSpace();
}

// A tap and a key press last one frame: they lift in the frame after they went down.
void Bot::LiftLastInput() {
    if (tapPending_) {
        Input::PointerUp(tapAt_);
        tapPending_ = false;
    }
    if (keyUpPending_) {
        Input::KeyUp(*keyUpPending_);
        keyUpPending_.reset();
    }
    if (cooldown_ > 0) --cooldown_;
}

// Resting: jump when the platform above will pass overhead during the stomp that follows the
// climb, or when waiting longer would lose the platform it stands on.
void Bot::Rest(const PlayerBehavior& p) {
    ReleaseSpace();
    ++restFrames_;
    Plat* above = TargetAbove(p);
    if (!above || restFrames_ < 3) return;
    Plat* under = LevelDesign::ThisPlat ? LevelDesign::ThisPlat.get() : TargetBelow(p);
    const float maxWait = JumpWaitLimit(p, under);
    const bool good = JumpsBestNow(p, *above, maxWait);
    const bool late = maxWait <= 0.0f || restFrames_ > 200 || Slipping(p, under);
    if (good || late) {
        PressSpace();
        restFrames_ = 0;
    }
}

// Rising or falling free above the next platform: stomp once a hold in the slow motion can
// bring the platform under the avatar (while still rising only for a landing with a good stay
// on it); past the apex with no such moment, keep falling freely and stomp just before passing
// the platform. Over its own platform it stomps at the apex.
void Bot::Fly(const PlayerBehavior& p) {
    ReleaseSpace();
    Plat* below = TargetBelow(p);
    if (below && below != LevelDesign::ThisPlat.get()) {
        if (StompsOver(p, *below)) StartHold();
    } else if (VerticalSpeed(p) <= 0.3f) {
        StartHold();
    }
}

void Bot::StartHold() {
    PressSpace();
    holdReal_ = 0.0f;
}

// Holding a stomp: let go at the moment, of those left in the hold, whose dive lands on the
// target with the longest stay on it.
void Bot::HoldStomp(const PlayerBehavior& p) {
    holdReal_ += Time::realDeltaTime();
    Plat* below = TargetBelow(p);
    if (!below) {
        ReleaseSpace();
        return;
    }
    const float height = HeightAbove(p, *below);
    float r = 0, best = -1, now = -1;
    const bool any = BestRelease(*below, Position(p).x, height,
                                 std::max(kHoldPlan - holdReal_, 0.0f), r, best, now);
    if ((any && now >= 0.0f && now >= best - 0.05f) || holdReal_ > kLongestHold) ReleaseSpace();
}

}  // namespace game
