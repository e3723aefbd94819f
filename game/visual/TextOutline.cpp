/*
 * Builds eight child copies of a text in Start and, in every LateUpdate, copies the source's
 * wording, font settings and layout to them before pushing each one out in its own direction. The
 * rim colour is worked out again each time from the text's current colour by the luminance and
 * contrast functions here. Nothing runs when the object has no TextMesh.
 */
#include "game/visual/TextOutline.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/TextMesh.h"

namespace game {

using namespace platform;

namespace {
// Undoes the sRGB curve, because luminance weights apply to linear light; the clamp keeps the base
// of pow positive.
float Linear(float c) {
    c = Mathf::Clamp01(c);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
// The eight directions of the rim, on a unit square so that diagonals reach the corners of
// thick strokes too.
constexpr float kDirs[8][2] = {{1, 0},
                               {-1, 0},
                               {0, 1},
                               {0, -1},
                               {0.7071f, 0.7071f},
                               {-0.7071f, 0.7071f},
                               {0.7071f, -0.7071f},
                               {-0.7071f, -0.7071f}};
}  // namespace

float RelativeLuminance(Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

// The 0.05 added to both sides keeps the division defined for black: white on black gives 1.05 /
// 0.05 = 21.
float ContrastRatio(Color a, Color b) {
    const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Against black the ratio is (L + 0.05) / 0.05, so black wins from a luminance of 0.1 up; just
// below that, white still gives about 1.05 / 0.15 = 7.
Color OutlineFor(Color c) {
    const Color black(0, 0, 0, c.a), white(1, 1, 1, c.a);
    return ContrastRatio(c, black) >= 3.0f ? black : white;
}

void TextOutline::Start() {
    text_ = GetComponent<TextMesh>();
    if (!text_ || !copies_.empty()) return;
    for (int i = 0; i < 8; ++i) {
        GameObject* go = GameObject::Create(gameObject()->name() + "Outline");
        go->layer = gameObject()->layer;
        go->transform()->SetParent(transform(), false);
        auto* t = go->AddComponent<TextMesh>();
        copies_.emplace_back(t);
    }
    // Fills and places the new copies at once rather than leaving them blank until the next
    // LateUpdate.
    LateUpdate();
}

void TextOutline::LateUpdate() {
    if (!text_) return;
    const Color rim = OutlineFor(text_->color);
    // The copies are children at scale 1, so the push is in the text's own units.
    const float d = text_->emSize() * width;
    for (size_t i = 0; i < copies_.size(); ++i) {
        TextMesh* t = copies_[i];
        if (!t) continue;
        t->text = text_->text;
        t->characterSize = text_->characterSize;
        t->fontSize = text_->fontSize;
        t->lineSpacing = text_->lineSpacing;
        t->anchor = text_->anchor;
        t->alignment = text_->alignment;
        t->font = text_->font;
        t->sortingOrder = text_->sortingOrder - 1;
        t->sortingLayerID = text_->sortingLayerID;
        t->color = rim;
        // For an em of 1 and a width of 0.06, a diagonal copy moves about 0.042 on each axis, so
        // it travels the same 0.06 as a straight one.
        t->transform()->SetLocalPosition({kDirs[i][0] * d, kDirs[i][1] * d, 0.001f});
    }
}

}  // namespace game
