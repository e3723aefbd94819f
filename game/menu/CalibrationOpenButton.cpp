/*
 * Changes page through a coroutine one frame after the release, going to whichever page toLayer
 * names.
 */
#include "game/menu/CalibrationOpenButton.h"

#include <algorithm>
#include <cmath>

#include "game/ui/UIManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/text/Localisation.h"

namespace game {

using namespace platform;

Routine CalibrationOpenButton::SwitchNextFrame() {
    // Keeps the page change out of the release call itself; toLayer is read after the wait, so its
    // latest value counts.
    co_await NextFrame();
    UIManager::SwitchUI(toLayer);
}

void CalibrationOpenButton::Released() {
    StartCoroutine(SwitchNextFrame());
}

}  // namespace game
