#pragma once
// Mixer assets by resource path ("SimpleAudio/Mixer"). Content registers the mixers it builds;
// services of the library load them by path and run without one when none is registered.
#include <memory>
#include <string>

#include "platform/audio/AudioMixer.h"

namespace QuokilGames {

class MixerAssets {
  public:
    static void Register(const std::string& path, std::shared_ptr<platform::AudioMixer> mixer);
    // The mixer at `path`, or null (silently: a missing mixer is a supported set-up).
    static std::shared_ptr<platform::AudioMixer> Load(const std::string& path);
    static void Unregister(const std::string& path);
};

}  // namespace QuokilGames
