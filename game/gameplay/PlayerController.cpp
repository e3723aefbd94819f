/*
 * Turns pointer and key edges into the avatar's one action. Update polls input and calls Press or
 * Release, and both reach the PlayerBehavior found in Start only while `Playable` is set and no
 * combo effect is playing.
 */
#include "game/gameplay/PlayerController.h"

#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/ui/UIManager.h"
#include "platform/core/Input.h"

namespace game {

using namespace platform;

namespace {
bool ComboPlaying() {
    return LevelDesign::script && LevelDesign::script->comboEffectPlaying;
}
}  // namespace

void PlayerController::Awake() {
    instance = this;
}

void PlayerController::Start() {
    playerBehavior = PlayerBehavior::instance;
}

void PlayerController::Press() {
    if (ComboPlaying() || !Playable) return;
    if (PlayerBehavior* p = playerBehavior) {
        p->Stomp();
        p->Jump();
    }
}

void PlayerController::Release() {
    if (!Playable || ComboPlaying()) return;
    if (PlayerBehavior* p = playerBehavior) p->Release();
}

void PlayerController::Update() {
    // A press on a UI button is left to the UI. The release below has no such test, so it reaches
    // a held stomp wherever the pointer goes up.
    if (Input::GetMouseButtonDown(0) && !UIManager::CheckButtonHit()) Press();
    if (Input::GetMouseButtonUp(0)) Release();
    // Space, Return and a gamepad's A and right trigger (which arrive as those keys) are all
    // the one button.
    for (KeyCode k : {KeyCode::Space, KeyCode::Return}) {
        if (Input::GetKeyDown(k)) Press();
        if (Input::GetKeyUp(k)) Release();
    }
}

}  // namespace game
