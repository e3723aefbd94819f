/*
 * Runs a real FFT through a plan and buffers kept between calls, so calls on one object must not
 * overlap.
 */
#include "platform/audio/Spectrum.h"

#include <kiss_fftr.h>

#include <cmath>
#include <cstring>

namespace platform {

// The transform writes bins + 1 complex values, hence the extra pair.
Spectrum::Spectrum(int bins) : bins_(bins), in_(2 * bins), out_(2 * (bins + 1)) {
    cfg_ = kiss_fftr_alloc(2 * bins, 0, nullptr, nullptr);
}

Spectrum::~Spectrum() {
    kiss_fftr_free(cfg_);
}

void Spectrum::Compute(const float* in, float* out) {
    std::memcpy(in_.data(), in, in_.size() * sizeof(float));
    auto* freq = reinterpret_cast<kiss_fft_cpx*>(out_.data());
    kiss_fftr(cfg_, in_.data(), freq);
    const float scale = 1.0f / static_cast<float>(2 * bins_);
    // Leaves out the last value, at half the sample rate.
    for (int k = 0; k < bins_; ++k) out[k] = std::hypot(freq[k].r, freq[k].i) * scale;
}

}  // namespace platform
