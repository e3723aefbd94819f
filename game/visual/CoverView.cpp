/*
 * Fills in the cover's sprite and texts on request, skipping parts that are not set. Each frame it
 * rewrites the local position from `pos`, so a move made elsewhere does not last.
 */
#include "game/visual/CoverView.h"

#include <algorithm>

#include "game/general/AssetHolder.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace game {

using namespace platform;

void CoverView::SetCover(Sprite* coverSprite, const std::string& songName,
                         const std::string& creatorName) {
    if (SpriteRenderer* c = cover.get()) c->sprite = coverSprite;
    if (TextMesh* t = songNameText.get()) t->text = songName;
    if (TextMesh* t = creatorNameText.get()) t->text = creatorName;
}

// At ratio 1 the two terms cancel and give baseX; from 1.33481 up, x stays at about baseX - 0.837.
float CoverView::PositionX(float baseX, float screenRatio) {
    return baseX + 2.5f - 2.5f * std::min(screenRatio, 1.33481f);
}

void CoverView::Update() {
    transform()->SetLocalPosition(
        {PositionX(pos.x, AssetHolder::screenRatioAdjust()), pos.y, pos.z});
}

}  // namespace game
