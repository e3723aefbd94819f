#pragma once
// Turns a plain synthesised line into a performer's voice: resampling moves pitch and formants
// together (small and quick, or huge and slow), a granular harmoniser adds an octave layer,
// then chorus, drive, tone shaping, echo and reverb, and a stereo 16-bit-ready result.

#include <nlohmann/json.hpp>

#include <vector>

namespace tools {

struct VoiceFx {
    float shift = 1.0f;        // playback-rate factor: >1 higher and quicker, <1 deeper and slower
    float octave = 0.0f;       // harmoniser layer: +1 octave up, -1 down, 0 none
    float octaveMix = 0.0f;    // level of that layer
    float chorus = 0.0f;       // 0..1 width of the doubled voice
    float drive = 0.0f;        // saturation amount
    float lowCut = 90.0f;      // Hz
    float highCut = 12000.0f;  // Hz
    float presence = 0.0f;     // boost around 3 kHz, 0..1
    float body = 0.0f;         // boost around 200 Hz, 0..1
    float echo = 0.0f, echoTime = 0.12f, echoFeedback = 0.3f;
    float reverb = 0.0f, room = 0.6f;
    float ring = 0.0f, ringHz = 40.0f;  // ring-modulator grit for the announcer

    static VoiceFx FromJson(const nlohmann::json& j);
};

// in: mono samples at inRate. Returns stereo (left, right) at outRate with silent first and last
// samples and no offset; the caller brings it to the voices' loudness.
void ProcessVoice(const std::vector<float>& in, int inRate, int outRate, const VoiceFx& fx,
                  std::vector<float>& left, std::vector<float>& right);

}  // namespace tools
