#pragma once

#include "platform/core/Component.h"

namespace platform {

// The ear of the scene. Its statics act on the whole output, whether or not a listener
// component exists.
class AudioListener : public Component {
  public:
    // Overall output volume, 0 to 1.
    static inline float volume = 1.0f;
    // Holds every sound in place and silences the output while true.
    static inline bool pause = false;

    // Magnitude spectrum of everything playing, from the latest 2n output samples of
    // `channel` with a rectangular window: `n` bins (a power of two, 64 to 512) spanning 0 to
    // 24 kHz. A full-scale sine reads about 0.5 in its bin. Fills zeros when there is no
    // output yet or the request is invalid.
    static void GetSpectrumData(float* out, int n = 64, int channel = 0);
};

}  // namespace platform
