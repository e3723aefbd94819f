#pragma once

#include <memory>
#include <string>

namespace platform {

class AudioMixer;

// One bus of an AudioMixer. Sources route to it through AudioSource::outputAudioMixerGroup;
// it mixes into its parent group, and the mixer's "Master" group into the output.
class AudioMixerGroup {
  public:
    const std::string& name() const { return name_; }
    AudioMixer* audioMixer() const { return mixer_; }
    AudioMixerGroup* parent() const { return parent_; }

    AudioMixerGroup(AudioMixer* mixer, std::string name, AudioMixerGroup* parent, int index)
        : mixer_(mixer), name_(std::move(name)), parent_(parent), index_(index) {}

  private:
    friend class AudioMixer;
    friend class AudioMixerSnapshot;
    friend class AudioSystem;
    AudioMixer* mixer_;
    std::string name_;
    AudioMixerGroup* parent_;
    int index_;  // within the mixer, parents before children
    // The mixer engine's id for this group, valid for one audio session.
    int engineGroup_ = -1;
    uint64_t session_ = 0;
};

}  // namespace platform
