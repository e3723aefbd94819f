/*
 * Shows one short message at a time as white text on a dark band, fading in and out below the
 * camera's centre. Show creates the single view on first use and reuses it afterwards, restarting
 * its clock; Layout then fits the text to the screen width. Apply sets position, band size and
 * opacity from the elapsed time, both from Show and from every Update. When its time is over the
 * object deactivates itself and waits for the next Show.
 */
#include "native_bridge/ToastView.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace QuokilAPIs {

using namespace platform;

namespace {
constexpr float kEm = 0.22f;  // world units per em: legible on the 8-unit-high UI view
constexpr int kFontSize = 64;
constexpr float kPadX = 0.22f, kPadY = 0.14f;
const Color kBand(0.18f, 0.18f, 0.18f, 0.9f);
}  // namespace

// Ramps up over kFade, holds at 1, and ramps down over the last kFade; times outside the duration
// give 0. The nearer end decides, so half a fade before the end gives 0.5.
float ToastView::AlphaAt(float t) {
    if (t < 0.0f || t >= kDuration) return 0.0f;
    return std::clamp(std::min(t, kDuration - t) / kFade, 0.0f, 1.0f);
}

// hostCamera takes precedence when set. Otherwise this picks the camera of greatest depth whose
// mask includes the toast's layer, keeping the first on a tie, or null if none draws that layer.
Camera* ToastView::FindCamera() {
    if (Camera* c = hostCamera) return c;
    Camera* best = nullptr;
    for (Camera* c : Camera::allCameras()) {
        if (!(c->cullingMask & (1u << kLayer))) continue;
        if (!best || c->depth > best->depth) best = c;
    }
    return best;
}

void ToastView::Show(const std::string& msg) {
    ToastView* view = instance;
    if (!view) {
        GameObject* go = GameObject::Create("Toast");
        go->layer = kLayer;
        view = go->AddComponent<ToastView>();
        view->Build();
        instance = view;
        // Keeps the view across scene loads, so a toast is not cut off by a scene change.
        Engine::Instance().DontDestroyOnLoad(go);
    }
    // The view switches itself off after each toast, so it must be woken before reuse.
    view->gameObject()->SetActive(true);
    view->message = msg;
    view->elapsed = 0.0f;
    view->Layout();
    view->Apply();
}

void ToastView::Layout() {
    TextMesh* tm = text;
    if (!tm) return;
    // Set again for each message, since an earlier long one may have left the letters shrunk. Here
    // 0.22 / 6.4 gives about 0.034.
    tm->characterSize = kEm / (kFontSize * 0.1f);
    tm->text = message;
    Camera* cam = FindCamera();
    const float halfHeight = cam && cam->orthographic ? cam->orthographicSize : 4.0f;
    const float aspect =
        Screen::height > 0 ? static_cast<float>(Screen::width) / Screen::height : 9.0f / 16.0f;
    // With both fallbacks the view is 2 * 4 * 0.5625 = 4.5 units wide; the band's padding on both
    // sides comes off the allowed share of that.
    const float maxWidth = 2.0f * halfHeight * aspect * kMaxWidthFraction - 2 * kPadX;
    // Measures afresh on each call, because the text changes between the checks below.
    auto width = [tm] {
        auto [lo, hi] = tm->localBounds();
        return hi.x - lo.x;
    };
    if (width() <= maxWidth) return;
    // Too long for one line: break at the space nearest the middle, as a phone's toast wraps.
    if (message.find('\n') == std::string::npos) {
        // For "one two three" the middle is 6 and the spaces are at 3 and 7, so the break falls at
        // 7. A message that already has a line break keeps its own.
        const size_t mid = message.size() / 2;
        size_t best = std::string::npos;
        for (size_t i = 0; i < message.size(); ++i)
            if (message[i] == ' ' &&
                (best == std::string::npos ||
                 (i > mid ? i - mid : mid - i) < (best > mid ? best - mid : mid - best)))
                best = i;
        if (best != std::string::npos) {
            tm->text = message.substr(0, best) + "\n" + message.substr(best + 1);
            if (width() <= maxWidth) return;
        }
    }
    // Still too wide (one long word): smaller letters.
    tm->characterSize *= maxWidth / width();
}

void ToastView::Build() {
    GameObject* band = GameObject::Create("Band");
    band->layer = kLayer;
    band->transform()->SetParent(gameObject()->transform(), false);
    // Sits slightly behind the text in depth, and its sorting order is one lower, so the band
    // stays under the letters.
    band->transform()->SetLocalPosition({0, 0, 0.01f});
    auto* sr = band->AddComponent<SpriteRenderer>();
    sr->sprite = Sprites::WhiteSquare();
    sr->sortingOrder = 1000;
    backdrop = sr;

    GameObject* label = GameObject::Create("Text");
    label->layer = kLayer;
    label->transform()->SetParent(gameObject()->transform(), false);
    auto* tm = label->AddComponent<TextMesh>();
    tm->anchor = TextAnchor::MiddleCenter;
    tm->alignment = TextAlignment::Center;
    tm->fontSize = kFontSize;
    tm->characterSize = kEm / (kFontSize * 0.1f);
    tm->sortingOrder = 1001;
    text = tm;
}

// Looks the camera up each time, so the toast follows a camera that moves or is replaced. Without
// a camera it keeps its last position but still fades.
void ToastView::Apply() {
    if (Camera* cam = FindCamera()) {
        const Vector3 c = cam->transform()->position();
        const float size = cam->orthographic ? cam->orthographicSize : 4.0f;
        transform()->SetPosition({c.x, c.y - kHeightBelowCentre * size, c.z + 10.0f});
    }
    const float a = AlphaAt(elapsed);
    TextMesh* tm = text;
    SpriteRenderer* sr = backdrop;
    if (tm) {
        tm->color = Color(1, 1, 1, a);
        if (sr) {
            auto [lo, hi] = tm->localBounds();
            // Text smaller than one em still gets a band of 0.66 by 0.5 units.
            const float w = std::max(hi.x - lo.x, kEm) + 2 * kPadX;
            const float h = std::max(hi.y - lo.y, kEm) + 2 * kPadY;
            sr->transform()->SetLocalScale({w, h, 1});
        }
    }
    // The band's own 0.9 opacity is scaled by the fade, so halfway through it stands at 0.45.
    if (sr) sr->color = Color(kBand.r, kBand.g, kBand.b, kBand.a * a);
}

void ToastView::Update() {
    // Real seconds: the unscaled step, whatever the game's time scale is.
    elapsed += Time::unscaledDeltaTime;
    Apply();
    if (!showing()) gameObject()->SetActive(false);
}

void ToastView::OnDestroy() {
    // Clears the shared handle only if it still refers to this view, so destroying another one
    // does not drop the current toast.
    if (instance.get() == this) instance = {};
}

}  // namespace QuokilAPIs
