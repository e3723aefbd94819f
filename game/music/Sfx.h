#pragma once
// Every one-shot sound of the game, on a pool of audio sources that only grows; two stored
// switches mute sound effects and voices separately.
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class Sfx : public platform::Component {
  public:
    static inline Ref<Sfx> player;
    static constexpr const char* PP_MuteKey = "MuteSFX";
    static constexpr const char* PP_MuteKeyVoiceKey = "MuteVoiceSFX";

    MixerGroupRef sfxMixGroup;
    MixerGroupRef voiceMixGroup;
    std::vector<Ref<platform::AudioSource>> playingSfx;
    std::vector<Ref<platform::AudioSource>> IdleSfx;
    std::vector<Clip> onUnMuteSFX;
    std::vector<Clip> onUnMuteVoice;

    bool isMuteSFX() const;
    void SetMuteSFX(bool v);
    bool isMuteVoice() const;
    void SetMuteVoice(bool v);

    void PlaySFX(const Clip& clip, float volume = 1.0f);
    void PlayVoice(const Clip& clip, float volume = 1.0f);
    void PlayMasterVoice(const Clip& clip, float volume);
    void Play(const Clip& clip, float volume, const MixerGroupRef& mixGroup);
    void StopAll();
    void SwitchMuteSFX();
    void SwitchMuteVoice();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace game
