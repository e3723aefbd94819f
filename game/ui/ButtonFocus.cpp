/*
 * Lets arrow keys and Return work the title's buttons. Update moves the focus with Next over the
 * buttons Candidates finds, and turns Return into a press and a release; LateUpdate then draws
 * four bars around the focused button. The focused reference may outlive its right to be used, for
 * instance when its button is hidden, so readers go through HasFocus, which tests it again each
 * time. A touch, a new page or a new screen drops it.
 */
#include "game/ui/ButtonFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/ui/UIButton.h"
#include "game/ui/UIManager.h"
#include "game/ui/UITypeTag.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

namespace {

Vector2 Place(const UIButton* b) {
    const Vector3 p = b->transform()->position();
    return {p.x, p.y};
}

// A button counts when it is on the current page, sits under the title screen's object and has its
// centre strictly inside the UI camera's view. Without a UI camera the last test is passed over.
bool OnCurrentTitlePage(UIButton* b) {
    if (UIManager::currentState != UIType::Title || b->layer != UIManager::currentLayer)
        return false;
    UITypeTag* screen = UIManager::types[static_cast<size_t>(UIType::Title)].get();
    if (!screen || !b->transform()->IsChildOf(screen->transform())) return false;
    // Panels slid out of view (the song list, the player's own songs) keep their buttons
    // active: only what the UI camera shows can take the focus.
    Camera* cam = UIManager::uiCamera.get();
    if (!cam) return true;
    const Vector3 v = cam->WorldToViewportPoint(b->transform()->position());
    return v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
}

}  // namespace

bool ButtonFocus::HasFocus() {
    ButtonFocus* f = instance.get();
    return f && f->focused && f->focused->gameObject()->activeInHierarchy() &&
           OnCurrentTitlePage(f->focused.get());
}

void ButtonFocus::Clear() {
    if (ButtonFocus* f = instance.get()) f->focused = nullptr;
}

std::vector<UIButton*> ButtonFocus::Candidates() {
    std::vector<UIButton*> out;
    for (UIButton* b : FindObjectsOfType<UIButton>())
        if (b->isActiveAndEnabled() && b->isPressible && OnCurrentTitlePage(b)) out.push_back(b);
    return out;
}

// Picks the button an arrow leads to. Without a usable start it takes the topmost, and the
// leftmost among equals. Otherwise it takes the lowest score ahead, or wraps to the far side when
// nothing is ahead. A lone focused button gives null, and the caller then leaves the focus where
// it is.
UIButton* ButtonFocus::Next(const std::vector<UIButton*>& candidates, UIButton* from,
                            Vector2 direction) {
    if (candidates.empty()) return nullptr;
    if (!from || std::find(candidates.begin(), candidates.end(), from) == candidates.end()) {
        return *std::min_element(candidates.begin(), candidates.end(),
                                 [](UIButton* a, UIButton* b) {
                                     const Vector2 pa = Place(a), pb = Place(b);
                                     return pa.y != pb.y ? pa.y > pb.y : pa.x < pb.x;
                                 });
    }
    const Vector2 origin = Place(from);
    const Vector2 d = direction.normalized();
    UIButton* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    UIButton* wrap = nullptr;
    float wrapScore = std::numeric_limits<float>::max();
    for (UIButton* b : candidates) {
        if (b == from) continue;
        const Vector2 v = Place(b) - origin;
        // Splits the offset into distance along the arrow and distance sideways from it. Pressing
        // right, a button 2 units straight ahead scores 2, while one at 1 ahead and 1 up scores 1
        // + 2 = 3 and loses.
        const float along = v.x * d.x + v.y * d.y;
        const float across = std::fabs(v.x * d.y - v.y * d.x);
        // The margin keeps buttons in the same row or column from counting as ahead through tiny
        // differences in position.
        if (along > 0.05f) {
            // A button in line a little further beats one off to the side.
            const float score = along + 2.0f * across;
            if (score < bestScore) bestScore = score, best = b;
        } else {
            // Wrapping round: the farthest behind, in line first.
            const float score = along + 2.0f * across;
            // `along` is negative behind the start, so the lowest score is the farthest: 4 units
            // back in line scores -4 and beats 1 unit back at -1.
            if (score < wrapScore) wrapScore = score, wrap = b;
        }
    }
    return best ? best : wrap;
}

void ButtonFocus::Awake() {
    instance = this;
    const int ui = LayerMask::NameToLayer("UI");
    // The bars are told apart only by their order in `outline`, which must match the place and
    // size tables in LateUpdate: top, bottom, left, right.
    for (int i = 0; i < 4; ++i) {
        GameObject* bar = Engine::Instance().CreateObject("FocusBar");
        bar->layer = ui;
        bar->transform()->SetParent(transform(), false);
        auto* sr = bar->AddComponent<SpriteRenderer>();
        sr->sprite = Sprites::WhiteSquare();
        sr->color = Color(1, 1, 1, 0.9f);
        sr->sortingOrder = 900;
        // Hidden objects, not just hidden sprites: a world without a focus holds nothing of it.
        bar->SetActive(false);
        outline.push_back(sr);
    }
}

void ButtonFocus::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ButtonFocus::Update() {
    // A new page or screen starts without a focus; a touch puts the pointer back in charge.
    const int screen = static_cast<int>(UIManager::currentState);
    // The comparison has to come before the stored screen and page are updated, or a change would
    // never be noticed.
    if (screen != screen_ || UIManager::currentLayer != page_) focused = nullptr;
    screen_ = screen, page_ = UIManager::currentLayer;
    if (Input::GetMouseButtonDown(0)) focused = nullptr;
    if (UIManager::currentState != UIType::Title) return;

    const struct {
        KeyCode key;
        Vector2 direction;
    } arrows[] = {{KeyCode::Up, {0, 1}},
                  {KeyCode::Down, {0, -1}},
                  {KeyCode::Left, {-1, 0}},
                  {KeyCode::Right, {1, 0}}};
    for (const auto& a : arrows) {
        if (!Input::GetKeyDown(a.key)) continue;
        const std::vector<UIButton*> candidates = Candidates();
        // A focus that is no longer valid counts as none, so the arrow starts again from the top
        // button.
        UIButton* from = HasFocus() ? focused.get() : nullptr;
        if (UIButton* next = Next(candidates, from, a.direction)) focused = next;
    }
    // Return presses on its way down and releases on its way up, as a finger would.
    if (Input::GetKeyDown(KeyCode::Return) && HasFocus()) {
        // The pressed button is remembered apart from the focus, so the release reaches the same
        // button even if an arrow moves the focus while Return is held.
        pressing_ = focused;
        focused->OnPressed();
    }
    if (Input::GetKeyUp(KeyCode::Return) && pressing_) {
        UIButton* b = pressing_.get();
        pressing_ = nullptr;
        // If the press itself hid the button or changed the page, the release is dropped.
        if (b->gameObject()->activeInHierarchy() && b->layer == UIManager::currentLayer)
            b->SetReleased();
    }
}

void ButtonFocus::LateUpdate() {
    const bool shown = HasFocus();
    Vector3 c, half;
    if (shown) {
        c = focused->transform()->position();
        const Vector3 s = focused->transform()->lossyScale();
        // The frame stands a little outside the button: a scale of 2 puts the bars 1.24 from the
        // centre. The horizontal bars are then 2 x 1.24 + 0.05 = 2.53 long; the extra thickness
        // closes the corners.
        half = {std::fabs(s.x) * 0.62f, std::fabs(s.y) * 0.62f, 0};
    }
    const float t = 0.05f;  // the bars' thickness, in the UI camera's units
    const Vector3 place[4] = {{c.x, c.y + half.y, c.z - 1},
                              {c.x, c.y - half.y, c.z - 1},
                              {c.x - half.x, c.y, c.z - 1},
                              {c.x + half.x, c.y, c.z - 1}};
    const Vector3 size[4] = {{2 * half.x + t, t, 1},
                             {2 * half.x + t, t, 1},
                             {t, 2 * half.y + t, 1},
                             {t, 2 * half.y + t, 1}};
    for (size_t i = 0; i < outline.size(); ++i) {
        SpriteRenderer* sr = outline[i].get();
        if (!sr) continue;
        // The active state is switched only when it differs, so an unchanged focus costs just the
        // placing below.
        if (sr->gameObject()->activeSelf() != shown) sr->gameObject()->SetActive(shown);
        if (!shown) continue;
        sr->transform()->SetPosition(place[i]);
        sr->transform()->SetLocalScale(size[i]);
    }
}

}  // namespace game
