#pragma once
// SimpleAudio: a self-creating audio service with a music channel, a looping lobby-music
// channel and pooled one-shot channels for sound effects and voices, each routed to its group
// of the mixer "SimpleAudio/Mixer", and two stored mute switches (music, sound effects).
// Without that mixer it still plays, and the switches mute the channels' own sources.
#include <deque>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"

namespace QuokilGames {

class SimpleAudio : public platform::Component {
  public:
    enum class AudioOutput : int { Sfx = 0, Voice = 1 };

    static constexpr const char* PP_IsMusicMute = "IsMusicMute";
    static constexpr const char* PP_IsSfxMute = "PP_IsSfxMute";
    static constexpr float kMutedDb = -80.0f;

    // The service, created on first use on an object "SimpleAudio" that survives scene loads.
    static SimpleAudio* Instance();

    static bool IsMusicMute();
    static void SetIsMusicMute(bool mute);
    static bool IsSfxMute();
    static void SetIsSfxMute(bool mute);
    static void ApplyMusicState();
    static void ApplySFXState();

    // Plays from the start, stopping the lobby music.
    void PlayMusic(std::shared_ptr<platform::AudioClip> clip);
    // The same from 10 s in (the platform clamps a shorter clip's start).
    void PlayMusicPreview(std::shared_ptr<platform::AudioClip> clip);
    void PlayLobbyMusic(std::shared_ptr<platform::AudioClip> clip);
    void StopMusic();
    bool IsMusicPlaying();
    bool IsMusicPlaying(const std::shared_ptr<platform::AudioClip>& clip);
    float GetMusicProgress();
    float GetMusicPlayTime();
    void PlaySFX(std::shared_ptr<platform::AudioClip> clip, AudioOutput output);
    void PlaySFX(const std::vector<std::shared_ptr<platform::AudioClip>>& clips,
                 AudioOutput output);

    platform::AudioSource* GetAvailableSource();
    platform::AudioSource* GetMusicAudioSource();
    platform::AudioSource* GetLobbyMusicAudioSource();

    void Start() override;

    static inline std::shared_ptr<platform::AudioMixer> mixer;
    static inline std::shared_ptr<platform::AudioMixerGroup> musicMixerGroup, lobbyMixerGroup,
        sfxMixerGroup, voiceMixerGroup;
    static inline float oriVolumeSFX = 0.0f, oriVolumeVoice = 0.0f, oriVolumeMusic = 0.0f,
                        oriVolumeLobby = 0.0f;

    std::deque<platform::Ref<platform::AudioSource>> sources;  // free one-shot sources

  private:
    platform::AudioSource* NewSource(const std::shared_ptr<platform::AudioMixerGroup>& group);
    platform::Routine OneShot(platform::Ref<platform::AudioSource> source);
    static void LoadMixer();

    static inline platform::Ref<SimpleAudio> _instance;
    platform::Ref<platform::AudioSource> _musicAudioSource;
    platform::Ref<platform::AudioSource> _lobbyMusicAudioSource;
};

}  // namespace QuokilGames
