/*
 * Shows a banner for a new record, a badge or an unlocked theme, and keeps it away from the
 * avatar. Play fills in the two lines and starts two parallel sequences, one for the scale and one
 * for the colours, while LateUpdate picks the height and eases towards it. The object is inactive
 * between announcements; activeShows_ counts the running scale sequences so that the last one to
 * end hides it. Other code reaches it through TrophyHintBridge, which Awake connects and OnDestroy
 * disconnects.
 */
#include "game/services_ui/TrophyHint.h"

#include <algorithm>
#include <cmath>

#include "game/gameplay/PlayerBehavior.h"
#include "game/general/AssetHolder.h"
#include "game/music/Sfx.h"
#include "game/progression/TrophyHintBridge.h"
#include "game/ui/UIManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/tween/Ease.h"

namespace game {

using namespace platform;

namespace {

// The real-time length of this frame, so the eased phases keep their pace in slow motion.
float RealStep() {
    return Time::unscaledDeltaTime;
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

void TrophyHint::Awake() {
    instance = this;
    // Must be read before the first show, because ShowAnimation overwrites the scale and uses this
    // value as its full size.
    originalScale = transform()->localScale();
    spriteRenderer = GetComponent<SpriteRenderer>();
    TrophyHintBridge::play = [](const std::string& name) { TrophyHint::Play(name); };
    gameObject()->SetActive(false);
}

void TrophyHint::OnDisable() {
    // Hiding the banner stops its sequences: none is running any more.
    activeShows_ = 0;
}

void TrophyHint::OnDestroy() {
    // Only the current instance disconnects the bridge, so destroying an older banner does not
    // silence a newer one.
    if (instance.get() == this) {
        instance = {};
        TrophyHintBridge::play = nullptr;
    }
}

// "HighScore" and "EPIC" are reserved names with texts of their own; any other name is shown
// unchanged under the unlocked heading. Without an instance the announcement is dropped.
void TrophyHint::Play(const std::string& songName) {
    TrophyHint* hint = instance;
    if (!hint) return;
    hint->gameObject()->SetActive(true);
    // Makes the next LateUpdate choose the height anew and jump there, instead of gliding from
    // where the last banner stood.
    hint->placed_ = false;
    std::string one, two;
    if (songName == "HighScore") {
        one = " ";
        two = AssetHolder::GetTextValue("New Record");
    } else if (songName == "EPIC") {
        one = "300 points!";
        two = "EPIC Badge";
    } else {
        one = AssetHolder::GetTextValue("Theme Unlocked");
        two = songName;
    }
    if (TextMesh* t = hint->textMeshLineOne) t->text = one;
    if (TextMesh* t = hint->textMeshLineTwo) t->text = two;
    hint->StartCoroutine(hint->ShowAnimation());
    hint->StartCoroutine(hint->ColorAnimation());
}

// Keeps the held height until the avatar comes nearer than clearance in viewport units, then
// returns the other one. Upper and lower should lie at least twice clearance apart in the view:
// then the new height is clear as well and the choice does not flip back on the next frame.
float TrophyHint::ClearHeight(float heldY, float avatarVy, float upperVy, float lowerVy) const {
    const bool holdingUpper = heldY > (upperY + lowerY) * 0.5f;
    const float heldVy = holdingUpper ? upperVy : lowerVy;
    if (std::fabs(avatarVy - heldVy) >= clearance) return holdingUpper ? upperY : lowerY;
    return holdingUpper ? lowerY : upperY;
}

void TrophyHint::LateUpdate() {
    // A page over the run (pause, continue offer, how to play) stands alone: the banner keeps
    // its timeline behind it, undrawn, and shows again with the run.
    const bool pageOverRun =
        UIManager::currentState == UIType::Play && UIManager::currentLayer != 0;
    // Done before the early return below, so the banner is hidden or shown correctly even when
    // there is no active player.
    SetDrawn(!pageOverRun);
    PlayerBehavior* p = PlayerBehavior::instance;
    Camera* cam = Camera::main();
    Transform* parent = transform()->parent();
    Camera* ui = UIManager::uiCamera;
    if (!p || !p->gameObject()->activeInHierarchy() || !cam || !parent || !ui) return;
    const float avatarVy = cam->WorldToViewportPoint(p->transform()->position()).y;
    // The avatar and the banner are seen by different cameras, so their heights are compared in
    // viewport coordinates and not in world units.
    auto viewportOf = [&](float localY) {
        return ui->WorldToViewportPoint(parent->TransformPoint({0, localY, 0})).y;
    };
    Vector3 at = transform()->localPosition();
    if (!placed_) {
        // A new banner starts at the height farther from the avatar.
        at.y = std::fabs(avatarVy - viewportOf(upperY)) >= std::fabs(avatarVy - viewportOf(lowerY))
                   ? upperY
                   : lowerY;
        placed_ = true;
        heldY_ = at.y;
    }
    heldY_ = ClearHeight(heldY_, avatarVy, viewportOf(upperY), viewportOf(lowerY));
    // heldY_ is the target and at.y the eased position; only y changes, so x and z stay as
    // authored.
    at.y += (heldY_ - at.y) * Mathf::ApproachFactor(0.8f, RealStep());
    transform()->SetLocalPosition(at);
}

// Judged by the background sprite alone; a banner without one counts as drawn.
bool TrophyHint::drawn() const {
    return !spriteRenderer || spriteRenderer->IsEnabled();
}

void TrophyHint::SetDrawn(bool drawn) {
    if (SpriteRenderer* r = spriteRenderer) r->SetEnabled(drawn);
    if (TextMesh* t = textMeshLineOne) t->SetEnabled(drawn);
    if (TextMesh* t = textMeshLineTwo) t->SetEnabled(drawn);
}

void TrophyHint::SetScale(float x, float y) {
    transform()->SetLocalScale({x, y, 1.0f});
}

void TrophyHint::SetBackground(Color c) {
    if (SpriteRenderer* r = spriteRenderer) r->color = c;
}

void TrophyHint::SetLineTwo(Color c) {
    if (TextMesh* t = textMeshLineTwo) t->color = c;
}

// Opens as a thin upright line, widens to the authored panel, holds, folds flat and shrinks
// sideways to nothing. The phases add real time to p, so a long frame skips ahead instead of
// stretching the phase.
Routine TrophyHint::ShowAnimation() {
    // With two announcements overlapping the count is 2: the first to end brings it to 1 and
    // leaves the banner up, the second brings it to 0 and hides it.
    ++activeShows_;
    if (sfx && Sfx::player) Sfx::player->PlaySFX(sfx);
    SetLineTwo(Color(1, 1, 1, 1));
    transform()->SetLocalScale({0, 0, 0});
    const Vector3 o = originalScale;

    // Each eased phase: applied at p = 0, then once a frame until a frame finds p >= 1.
    for (float p = 0; p < 1; p += RealStep() / kOpen) {
        SetScale(kLineWidth, EaseEvaluate(Ease::OutCirc, p) * o.y);
        co_await NextFrame();
    }
    // The frame that ends a phase lands exactly on its end: the hold shows the authored panel.
    SetScale(kLineWidth, o.y);
    for (float p = 0; p < 1; p += RealStep() / kWiden) {
        const float e = Clamp01(EaseEvaluate(Ease::InOutCubic, p));
        SetScale(kLineWidth + e * (o.x - kLineWidth), o.y);
        co_await NextFrame();
    }
    SetScale(o.x, o.y);
    co_await WaitForSeconds(kHold);
    for (float p = 0; p < 1; p += RealStep() / kFold) {
        const float e = Clamp01(EaseEvaluate(Ease::InOutCubic, p));
        // The height runs from o.y through zero to -kLineWidth, so the panel ends as a thin,
        // flipped strip. Halfway, at e = 0.5, it is (o.y - kLineWidth) / 2.
        SetScale(o.x, o.y + e * (-kLineWidth - o.y));
        co_await NextFrame();
    }
    SetScale(o.x, -kLineWidth);
    for (float p = 0; p < 1; p += RealStep() / kClose) {
        // Runs from 1 down to 0, so only the width shrinks while the strip keeps its thickness.
        const float e = 1.0f - EaseEvaluate(Ease::InOutCubic, p);
        SetScale(e * o.x, -kLineWidth);
        co_await NextFrame();
    }
    // An announcement that came later is still showing: it closes the banner when it ends.
    if (--activeShows_ <= 0) {
        activeShows_ = 0;
        gameObject()->SetActive(false);
    }
}

// Fades the panel from opaque white to half-transparent black and back, on its own timeline beside
// ShowAnimation. Its waits and fades come to 0.2 + 0.55 + 1.0 + 0.75 = 2.5 seconds at normal
// speed.
Routine TrophyHint::ColorAnimation() {
    co_await WaitForSeconds(0.2f);
    for (float p = 0; p < 1; p += RealStep() / 0.55f) {
        const float e = Clamp01(EaseEvaluate(Ease::InOutSine, p));
        // At e = 0.5 the background is mid grey with alpha 0.75, while the second line is grey at
        // alpha 0.5 on its way to white.
        SetBackground(Color(1 - e, 1 - e, 1 - e, 1 - 0.5f * e));
        SetLineTwo(Color(e, e, e, e));
        co_await NextFrame();
    }
    // Sets the exact end colours, since the last pass of the loop stops short of p = 1. At 50
    // frames a second p grows by about 0.036, and the last value used is about 0.98.
    SetBackground(Color(0, 0, 0, 0.5f));
    SetLineTwo(Color(1, 1, 1, 1));
    co_await WaitForSeconds(1.0f);
    for (float p = 0; p < 1; p += RealStep() / 0.75f) {
        const float e = Clamp01(EaseEvaluate(Ease::InOutCubic, p));
        SetBackground(Color(e, e, e, 0.5f + 0.5f * e));
        co_await NextFrame();
    }
    // Leaves the panel white and opaque, the colour from which the next announcement's fade
    // starts.
    SetBackground(Color(1, 1, 1, 1));
}

}  // namespace game
