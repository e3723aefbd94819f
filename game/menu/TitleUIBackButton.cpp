/*
 * Releasing the button starts a coroutine that shows page 0 a frame later.
 */
#include "game/menu/TitleUIBackButton.h"

#include "game/ui/UIManager.h"

namespace game {

using namespace platform;

float TitleUIBackButton::StartAnimation(float progress) {
    return UIButton::StartAnimation(progress);
}

// Static, and it carries only layerID across the wait, so it needs nothing from the button.
Routine TitleUIBackButton::SwitchNextFrame(int layerID) {
    co_await NextFrame();
    UIManager::SwitchUI(layerID);
}

void TitleUIBackButton::Released() {
    StartCoroutine(SwitchNextFrame(0));
}

}  // namespace game
