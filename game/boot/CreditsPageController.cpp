/*
 * Runs the credits visit as one coroutine started from Start: the arrival, then page input until
 * isLeaving is set, then the exit and the switch to the title. Alongside it, Update keeps the two
 * camera viewports equal, moves the depth with the music and turns the back key into isLeaving.
 * That flag is the only link between the back controls and the coroutine, which tests it once a
 * frame.
 */
#include "game/boot/CreditsPageController.h"

#include <cmath>

#include "game/boot/CreditsText.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/ScenePreloader.h"
#include "game/music/Music.h"
#include "game/progression/GlobalDefine.h"
#include "game/progression/ServiceHelper.h"
#include "game/ui/UIManager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"

namespace game {

using namespace platform;

// The fourth power keeps quiet music still. At rest (z -445), strengh 0.5 gives loud 1 and a gate
// of -454, so the target stays -445; strengh 1 gives loud 16 and a gate of -439, so with boom 10
// the target is -285. Once z passes the gate the target drops back to rest, which turns the push
// into a pulse.
float CreditsPageController::PulseTargetZ(float z, float strengh, float boom) {
    const float loud = std::pow(2.0f * strengh, 4.0f);
    return z < loud + kPulseGate ? loud * boom + kRestZ : kRestZ;
}

// From anchor 0, dx -0.4 gives 6; the same swipe again gives 12, clamped to 6, so the outer edges
// hold.
float CreditsPageController::AnchorAfterRelease(float anchorX, float dx) {
    if (dx < -kSwipeShare) anchorX += kPageWidth;  // swiped left: the page to the right
    if (dx > kSwipeShare) anchorX -= kPageWidth;
    return Mathf::Clamp(anchorX, 0.0f, kPageWidth);
}

// Yields before counting, so it always takes at least one frame.
Routine CreditsPageController::WaitForExactTime(float time) {
    float p = 0.0f;
    while (true) {
        co_await NextFrame();
        p += Time::deltaTime * Time::timeScale / time;
        if (p >= 1.0f) break;
    }
}

// Counts before yielding, so the first step shows at once. The closing SetPosition lands exactly
// on the target, whatever the last frame's progress was.
Routine CreditsPageController::EasingCoroutine(Transform* t, Vector3 from, Vector3 to,
                                               float duration, Ease easeType, float overshoot) {
    float p = 0.0f;
    while (true) {
        p += Time::deltaTime * Time::timeScale / duration;
        if (p >= 1.0f) break;
        const float e = EaseEvaluate(easeType, p, overshoot);
        t->SetPosition(from + (to - from) * e);
        co_await NextFrame();
    }
    t->SetPosition(to);
}

void CreditsPageController::Awake() {
    instance = this;
}

// Clears the pointer only if it is still this page's, so another page's registration survives.
void CreditsPageController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void CreditsPageController::Start() {
    ServiceHelper::ReportProgress(GlobalDefine::Achievement::DeveloperLovesYou, 100.0f, nullptr);
    Time::timeScale = 1.0f;
    UIManager::SwitchUI(UIType::Credits, 0);
    if (!creditCam) creditCam = GetComponent<Camera>();
    // The title shows no last score after a visit to the credits.
    LevelDesign::score = 0;
    StartCoroutine(CreditsSequence());
}

Routine CreditsPageController::CreditsSequence() {
    if (creditCam) creditCam->backgroundColor = bgColor;
    Transform* t = transform();
    const Vector3 placed = t->position();
    StartCoroutine(EasingCoroutine(t, placed - t->up() * 10.0f, placed, 1.0f, Ease::OutExpo, 0.0f));
    co_await WaitForExactTime(0.66f);

    // Drops a back press made during the arrival; otherwise SlideInput would end at once.
    isLeaving = false;
    browsing_ = true;
    co_await SlideInput();
    browsing_ = false;

    const Vector3 from = t->position();
    StartCoroutine(EasingCoroutine(t, from, from - t->up() * 10.0f, 0.35f, Ease::InBack, 3.0f));
    cameFromCredits = true;
    ScenePreloader::LoadScene(kTitleScene, false);
    // Keeps its own handle, so the load released after the wait is this one even if the shared
    // handle changes meanwhile.
    auto titleLoad = ScenePreloader::async;
    if (fadeToFull) fadeToFull->Play();
    // Slightly longer than the 0.35 exit move, so the camera is gone before the title may
    // activate.
    co_await WaitForSeconds(0.36f);
    if (titleLoad) titleLoad->allowSceneActivation = true;
}

// A press stores the camera position as anchor, holding drags from it, and release picks the page
// that later frames ease towards.
Routine CreditsPageController::SlideInput() {
    float ox = 0.0f, x = 0.0f;
    Vector3 anchor{0, 0, 0};
    Transform* t = transform();
    auto viewportX = [this] {
        const Vector3 mouse = Input::mousePosition();
        return creditCam ? creditCam->ScreenToViewportPoint(mouse).x
                         : mouse.x / static_cast<float>(Screen::width);
    };
    while (!isLeaving) {
        if (Input::GetMouseButtonDown(0)) {
            ox = x = viewportX();
            anchor = t->position();
        }
        if (Input::GetMouseButtonUp(0)) {
            // x still holds the last held frame's position, because it is only refreshed while the
            // button is down.
            const float dx = x - ox;
            anchor.x = AnchorAfterRelease(anchor.x, dx);
            if (std::fabs(dx) < kTapShare) {
                if (Camera* main = Camera::main()) {
                    const Ray ray = main->ScreenPointToRay(Input::mousePosition());
                    if (RaycastHit2D hit = Physics2D::GetRayIntersection(ray, Mathf::Infinity))
                        if (auto* line = hit.collider->gameObject()->GetComponent<CreditsText>())
                            line->Pressed();
                }
            }
            ox = x = 0.0f;
        }
        if (Input::GetMouseButton(0)) {
            x = viewportX();
            // The page follows the finger once it has moved beyond a tap.
            if (std::fabs(x - ox) > kTapShare)
                t->SetPosition(anchor + Vector3::left() * kPageWidth * (x - ox));
        } else {
            ox = x = 0.0f;
            Vector3 p = t->position();
            // Only x is eased, leaving the depth to the pulse in Update.
            p.x += (anchor.x - p.x) * Mathf::ApproachFactor(0.9f, Time::deltaTime);
            t->SetPosition(p);
        }
        co_await NextFrame();
    }
}

void CreditsPageController::Update() {
    // Both cameras share the viewport of whichever of them is the main camera.
    Camera* main = Camera::main();
    if (main && main == creditIconCam.get()) {
        if (creditCam) creditCam->rect = main->rect;
    } else if (creditIconCam && creditCam) {
        creditIconCam->rect = creditCam->rect;
    }

    if (Music::player) {
        Vector3 p = transform()->position();
        const float target = PulseTargetZ(p.z, Music::player->strengh, boomStrengh);
        p.z += (target - p.z) * Mathf::ApproachFactor(0.9f, Time::deltaTime);
        transform()->SetPosition(p);
    }

    if (Input::GetKeyDown(KeyCode::Escape)) isLeaving = true;
}

}  // namespace game
