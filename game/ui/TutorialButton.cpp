/*
 * Opens the tutorial page and freezes play; the video is started only by a release, not by
 * ShowTutorial.
 */
#include "game/ui/TutorialButton.h"

#include "game/ui/PlayFreeze.h"
#include "game/ui/UIManager.h"
#include "platform/render/VideoPlayer.h"

namespace game {

void TutorialButton::ShowTutorial() {
    PauseGame();
}

void TutorialButton::PauseGame() {
    UIManager::SwitchUI(UIType::Play, kTutorialPage);
    PlayFreeze::Stop();
}

void TutorialButton::Released() {
    PauseGame();
    if (platform::VideoPlayer* video = videoPlayer) video->Play();
}

}  // namespace game
