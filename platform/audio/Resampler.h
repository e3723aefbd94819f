#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Offline band-limited resampling, used when a short clip is decoded whole so that the mixer
// only ever reads 48 kHz data for it. A Blackman-windowed sinc of 32 taps, read from an
// oversampled table, keeps images and aliases below about -70 dB, far better than the cubic
// varispeed the mixer can afford per voice in real time.
class Resampler {
  public:
    // Resamples interleaved frames from srcRate to dstRate. Returns the new interleaved data.
    static std::vector<float> Convert(const float* in, int64_t frames, int channels, int srcRate,
                                      int dstRate);
    // How many output frames Convert gives for the given input.
    static int64_t OutputFrames(int64_t frames, int srcRate, int dstRate);
};

}  // namespace platform
