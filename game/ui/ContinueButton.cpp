#include "game/ui/ContinueButton.h"

#include "game/gameplay/GameController.h"
#include "game/ui/ContinuePanel.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

void ContinueButton::OnEnable() {
    // Only the free-continue picture is authored; a button without one keeps its sprite.
    if (platform::SpriteRenderer* r = spriteRenderer; r && isVipSprite) r->sprite = isVipSprite;
}

void ContinueButton::Released() {
    if (isContinue)
        GameController::isContinue = true;
    else
        ContinuePanel::SkipOneSecond();
}

}  // namespace game
