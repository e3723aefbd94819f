#include "game/services_ui/TrophyButton.h"

#include "game/progression/ServiceHelper.h"
#include "game/services_ui/HighScoreButton.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void TrophyButton::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}
void TrophyButton::Update() {
    FollowCycleAtHalfOpacity(spriteRenderer);
}
void TrophyButton::Released() {
    UIButton::Released();
    ServiceHelper::OpenAchievements();
}

}  // namespace game
