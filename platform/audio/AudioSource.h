#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Component.h"

namespace platform {

class AudioMixerGroup;

// Plays clips. The settings below are plain fields: the audio system sends them to the mixer
// once per frame after LateUpdate, and the mixer glides to them, so they may change every
// frame. Starting, stopping and seeking take effect at that same point of the frame, all
// together.
class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;

    float volume = 1.0f;  // 0 to 1
    float pitch = 1.0f;   // playback speed, 0 up; 0.5 is an octave down and twice as long
    bool loop = false;
    bool mute = false;        // keeps playing silently
    bool playOnAwake = true;  // plays the clip each time the source becomes active and enabled
    // The mixer group to play through; null goes straight to the output, bypassing every mixer.
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A different clip stops the source.
    void SetClip(std::shared_ptr<AudioClip> clip);

    // From the start (or from a time set while stopped); resumes instead when paused.
    void Play();
    void Stop();  // also stops its one-shots
    void Pause();
    void UnPause();
    bool isPlaying() const;
    // Playback position in seconds. Set while stopped, it is where the next Play starts.
    float time() const;
    void SetTime(float seconds);

    // Plays `clip` once over whatever this source plays, with this source's pitch, group and
    // filter, at volume x `volumeScale`.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);

    void OnEnable() override;
    void OnDisable() override;

    // Called by the audio system once per frame: sends changed settings, frees finished
    // one-shots.
    void PushToMixer(AudioEngine& engine);
    // Called when the audio system restarts: every voice of the old mixer is gone.
    void ForgetVoices();

  private:
    struct OneShot {
        int voice;
        float scale;
        VoiceParams last;
    };
    bool EnsureVoice(AudioEngine*& engine);
    VoiceParams CurrentParams(float volumeScale, bool oneShot) const;

    std::shared_ptr<AudioClip> clip_;
    int voice_ = -1;
    uint64_t session_ = 0;
    bool paused_ = false;
    float startTime_ = 0.0f;
    VoiceParams last_;
    std::vector<OneShot> oneShots_;  // the mixer keeps their clips alive while they sound
};

}  // namespace platform
