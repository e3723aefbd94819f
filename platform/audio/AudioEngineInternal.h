#pragma once
// Private to the audio engine's own sources (AudioEngine*.cpp): what its commands, its voice
// rendering and its mixing share. Nothing outside platform/audio includes this.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#if defined(__SSE2__) || defined(__x86_64__)
#include <immintrin.h>
#define PULSEHOP_HAVE_MXCSR 1
#endif

#include "platform/audio/AudioEngine.h"

namespace platform::audio_engine {

constexpr float kMinCutoff = 10.0f;
constexpr float kMaxCutoff = 23000.0f;  // just under the 24 kHz Nyquist limit

// The low-pass's settings as the filter runs them: the cutoff as the natural log of Hz (it
// glides in octaves) and the resonance within what stays stable.
inline float LogCutoff(const VoiceParams& p) {
    return std::log(std::clamp(p.cutoff, kMinCutoff, kMaxCutoff));
}
inline float Resonance(const VoiceParams& p) {
    return std::clamp(p.resonance, 0.1f, 10.0f);
}

// The filter's gain for a cutoff given as its log: tan(pi * cutoff / rate).
inline float PrewarpedGain(float logCutoff) {
    return static_cast<float>(
        std::tan(std::numbers::pi * std::exp(static_cast<double>(logCutoff)) / kAudioSampleRate));
}

// Streamed songs arrive at their file's rate and are converted in the voice (the game's own are
// at the mixer's rate, and pitched only while the game slows them). A cubic there leaves images of
// high notes in the audible band (a 10 kHz tone comes out with spurs at -27 dB), so these voices
// use a 32-tap windowed sinc instead: it passes up to 0.45 of the file's rate and pushes the images
// far down, for about 0.1 % of a core per song. Whole-decoded clips are already at the mixer rate
// and keep the cubic.
constexpr int kSincTaps = 32;
// A step this close to 1 plays at 1 (see AudioEngine::StepFor).
constexpr double kUnitStepTolerance = 1e-6;
// Blocks shorter than this do not move a voice onto the input's grid: slowing so short a
// block by up to a frame would be a larger, if still brief, change of pitch.
constexpr int kAlignMinFrames = 128;
constexpr int kSincHistory = kSincTaps / 2 - 1;  // frames read before the head
constexpr int kSincPhases = 256;

// Kernel weights for fractional positions 0, 1/256, ... 1 (one extra row to interpolate
// towards), each row normalised to unit gain so that no ripple reaches DC. Built on its first
// call, which the engine makes on the main thread.
const std::vector<float>& SincTable();

}  // namespace platform::audio_engine
