#pragma once

#include "platform/core/Component.h"

namespace platform {

// A resonant low-pass on the AudioSource of the same object. Enabling and disabling the
// component switches it on and off; the switch and every cutoff change glide in the mixer, so
// moving them each frame never clicks.
class AudioLowPassFilter : public Component {
  public:
    float cutoffFrequency = 5000.0f;  // Hz, 0 to 22000
    float lowpassResonanceQ = 1.0f;   // 1 is a gentle bump at the cutoff, up to 10
};

}  // namespace platform
