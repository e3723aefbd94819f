#pragma once

#include <vector>

struct kiss_fftr_state;

namespace platform {

// Magnitude spectrum of a block of 2n real samples into n bins (kissfft), rectangular window.
//
// Scaling: a sine of amplitude A whose frequency sits on bin k's centre gives |X[k]| = A * N / 2
// for N = 2n samples; dividing by N makes it read A / 2, so a full-scale sine reads 0.5 in its
// bin and a constant level of A reads A in bin 0. Bin k spans k * rate / N Hz.
class Spectrum {
  public:
    explicit Spectrum(int bins);
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    int bins() const { return bins_; }
    // `in` holds 2 * bins samples, oldest first.
    void Compute(const float* in, float* out);

  private:
    int bins_;
    kiss_fftr_state* cfg_ = nullptr;
    std::vector<float> in_;
    std::vector<float> out_;  // complex pairs
};

}  // namespace platform
