#pragma once

#include <cstddef>

namespace platform {

// The mixer runs at one fixed rate and layout; every clip is brought to it at load (or, for
// streamed songs, by the voice's varispeed step), so no conversion happens at the device.
inline constexpr int kAudioSampleRate = 48000;
inline constexpr int kAudioChannels = 2;
// The largest block the mixer renders in one pass. Device callbacks and headless pulls of any
// size are cut into blocks of at most this many frames, which bounds every scratch buffer.
inline constexpr int kAudioMaxBlock = 512;
// The fastest varispeed step a voice may take (pitch times source rate / mixer rate). It bounds
// how many input frames one block can need.
inline constexpr double kAudioMaxStep = 8.0;

}  // namespace platform
