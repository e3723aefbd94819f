#include "game/music/Sfx.h"

#include "game/music/SoundVolumes.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

using namespace platform;

namespace {
// Index 0..length-2: the last clip of a longer list is never drawn; one clip gives that clip.
const Clip* PickButLast(const std::vector<Clip>& list) {
    if (list.empty()) return nullptr;
    int n = static_cast<int>(list.size());
    return &list[static_cast<size_t>(Random::Range(0, n > 1 ? n - 1 : 1))];
}
}  // namespace

void Sfx::Awake() {
    player = this;
    SoundVolumes::Apply();  // the stored volumes on this player's groups from the start
    DontDestroyOnLoad(gameObject());
}

void Sfx::OnDestroy() {
    if (player == this) player = nullptr;
}

bool Sfx::isMuteSFX() const {
    return PlayerPrefs::GetInt(PP_MuteKey, 0) == 1;
}
void Sfx::SetMuteSFX(bool v) {
    PlayerPrefs::SetInt(PP_MuteKey, v ? 1 : 0);
}
bool Sfx::isMuteVoice() const {
    return PlayerPrefs::GetInt(PP_MuteKeyVoiceKey, 0) == 1;
}
void Sfx::SetMuteVoice(bool v) {
    PlayerPrefs::SetInt(PP_MuteKeyVoiceKey, v ? 1 : 0);
}

void Sfx::PlaySFX(const Clip& clip, float volume) {
    if (!isMuteSFX()) Play(clip, volume, sfxMixGroup);
}

void Sfx::PlayVoice(const Clip& clip, float volume) {
    if (!isMuteVoice()) Play(clip, volume, voiceMixGroup);
}

void Sfx::PlayMasterVoice(const Clip& clip, float volume) {
    // It bypasses the groups, so the effects' volume (whose switch it answers to) is applied
    // here.
    if (!isMuteSFX())
        Play(clip, volume * SoundVolumes::Gain(SoundVolumes::Get(SoundVolumes::Kind::Effects)),
             nullptr);
}

void Sfx::Play(const Clip& clip, float volume, const MixerGroupRef& mixGroup) {
    AudioSource* source = nullptr;
    while (!IdleSfx.empty() && !source) {
        source = IdleSfx.front();
        IdleSfx.erase(IdleSfx.begin());
    }
    if (!source) {
        source = gameObject()->AddComponent<AudioSource>();
        source->playOnAwake = false;
    }
    source->SetClip(clip);
    source->Play();
    source->volume = volume;
    source->outputAudioMixerGroup = mixGroup;
    playingSfx.emplace_back(source);
}

void Sfx::Update() {
    if (playingSfx.empty()) return;
    // In place, in order: asking whether a source plays changes neither list.
    std::erase_if(playingSfx, [this](const Ref<AudioSource>& s) {
        AudioSource* src = s;
        if (src && src->isPlaying()) return false;
        if (src) IdleSfx.push_back(s);
        return true;
    });
}

void Sfx::StopAll() {
    auto snapshot = playingSfx;
    for (auto& s : snapshot) {
        IdleSfx.push_back(s);
        std::erase(playingSfx, s);
    }
}

void Sfx::SwitchMuteSFX() {
    SetMuteSFX(!isMuteSFX());
    if (isMuteSFX()) {
        StopAll();
    } else if (const Clip* c = PickButLast(onUnMuteSFX)) {
        PlaySFX(*c);
    }
}

void Sfx::SwitchMuteVoice() {
    SetMuteVoice(!isMuteVoice());
    if (isMuteVoice()) {
        StopAll();
    } else if (const Clip* c = PickButLast(onUnMuteVoice)) {
        PlaySFX(*c);  // the confirmation is a sound effect
    }
}

}  // namespace game
