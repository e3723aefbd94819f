/*
 * Fills a caller's buffer with the engine's output spectrum, or with silence when none is
 * available.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSystem.h"

namespace platform {

void AudioListener::GetSpectrumData(float* out, int n, int channel) {
    if (!out || n <= 0) return;
    // A refused size, such as 100 (not a power of two), also yields zeros.
    if (!AudioSystem::started() || !AudioSystem::Engine().GetSpectrum(out, n, channel)) {
        std::fill(out, out + n, 0.0f);
    }
}

}  // namespace platform
