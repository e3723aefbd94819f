/*
 * Turns a press into a calibration tap, stamped with the time at which the press is handled.
 */
#include "game/menu/CalibrationPad.h"

#include <algorithm>
#include <cmath>

#include "game/menu/AudioCalibration.h"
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

void CalibrationPad::Pressed() {
    // Tap subtracts the visit's start from this value, so both must come from the unscaled clock.
    if (AudioCalibration* c = AudioCalibration::instance) c->Tap(Time::unscaledTimeAsDouble);
}

}  // namespace game
