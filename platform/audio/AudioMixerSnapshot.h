#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AudioMixer;

// A stored set of group volumes of one mixer. TransitionTo glides every group volume that no
// script has taken over (see AudioMixer::SetFloat) to the snapshot's values.
class AudioMixerSnapshot {
  public:
    AudioMixerSnapshot(AudioMixer* mixer, std::string name, std::vector<float> volumesDb)
        : mixer_(mixer), name_(std::move(name)), volumesDb_(std::move(volumesDb)) {}

    const std::string& name() const { return name_; }
    AudioMixer* audioMixer() const { return mixer_; }

    // Glides to this snapshot over `seconds` of the mixer's time (see AudioMixer::updateMode);
    // 0 or less applies it at once.
    void TransitionTo(float seconds);

    // Authoring: the volume this snapshot gives an exposed parameter or a group by name.
    bool SetFloat(std::string_view name, float dB);
    bool GetFloat(std::string_view name, float& dB) const;

  private:
    friend class AudioMixer;
    AudioMixer* mixer_;
    std::string name_;
    std::vector<float> volumesDb_;  // per group of the mixer, by index
};

}  // namespace platform
