/*
 * Plays music and one-shot sounds through audio sources that are added to a single object as they
 * are needed. A one-shot takes a source from the free queue or adds a new one, and a coroutine
 * puts it back once it falls silent. The mute switches live in PlayerPrefs and are applied to the
 * mixer's levels, or to the sources themselves when there is no mixer. In that second case each
 * new source must also be given the current switch when it is made.
 */
#include "utility/audio/SimpleAudio.h"

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/store/PlayerPrefs.h"
#include "utility/audio/MixerAssets.h"

namespace QuokilGames {

using platform::AudioClip;
using platform::AudioSource;
using platform::PlayerPrefs;

namespace {
// Null when nothing matches; if several groups do, the first is taken.
std::shared_ptr<platform::AudioMixerGroup> FirstGroup(platform::AudioMixer& mixer,
                                                      const char* name) {
    auto groups = mixer.FindMatchingGroups(name);
    return groups.empty() ? nullptr : groups.front();
}
}  // namespace

SimpleAudio* SimpleAudio::Instance() {
    if (SimpleAudio* present = _instance.get()) return present;
    platform::GameObject* go = platform::GameObject::Create("SimpleAudio");
    _instance = go->AddComponent<SimpleAudio>();
    platform::DontDestroyOnLoad(go);
    // The order matters: the Apply calls need the mixer and its original levels, and without a
    // mixer they reach the sources through _instance, which is already set.
    LoadMixer();
    ApplyMusicState();
    ApplySFXState();
    return _instance.get();
}

void SimpleAudio::LoadMixer() {
    mixer = MixerAssets::Load("SimpleAudio/Mixer");
    // Cleared before the early return, so that no group of an earlier mixer stays in use when none
    // is found.
    musicMixerGroup = lobbyMixerGroup = sfxMixerGroup = voiceMixerGroup = nullptr;
    if (!mixer) return;
    sfxMixerGroup = FirstGroup(*mixer, "Sfx");
    voiceMixerGroup = FirstGroup(*mixer, "Voice");
    musicMixerGroup = FirstGroup(*mixer, "Music");
    lobbyMixerGroup = FirstGroup(*mixer, "LobbyMusic");
    // These are the levels that ApplyMusicState and ApplySFXState write back when a switch is off.
    mixer->GetFloat("Sfx", oriVolumeSFX);
    mixer->GetFloat("Voice", oriVolumeVoice);
    mixer->GetFloat("Music", oriVolumeMusic);
    mixer->GetFloat("LobbyMusic", oriVolumeLobby);
}

// Applying again does no harm, as both calls set values from the stored switches and toggle
// nothing.
void SimpleAudio::Start() {
    ApplyMusicState();
    ApplySFXState();
}

bool SimpleAudio::IsMusicMute() {
    // With nothing stored the default 0 means not muted.
    return PlayerPrefs::GetInt(PP_IsMusicMute, 0) == 1;
}
void SimpleAudio::SetIsMusicMute(bool mute) {
    // Stored first, because ApplyMusicState reads the switch back from PlayerPrefs.
    PlayerPrefs::SetInt(PP_IsMusicMute, mute ? 1 : 0);
    ApplyMusicState();
}
bool SimpleAudio::IsSfxMute() {
    return PlayerPrefs::GetInt(PP_IsSfxMute, 0) == 1;
}
void SimpleAudio::SetIsSfxMute(bool mute) {
    PlayerPrefs::SetInt(PP_IsSfxMute, mute ? 1 : 0);
    ApplySFXState();
}

void SimpleAudio::ApplyMusicState() {
    const bool muted = IsMusicMute();
    if (mixer) {
        mixer->SetFloat("Music", muted ? kMutedDb : oriVolumeMusic);
        mixer->SetFloat("LobbyMusic", muted ? kMutedDb : oriVolumeLobby);
    } else if (SimpleAudio* self = _instance.get()) {
        // Without a mixer the switches act on the channels themselves: one overall volume
        // would let each switch undo the other.
        if (self->_musicAudioSource) self->_musicAudioSource->mute = muted;
        if (self->_lobbyMusicAudioSource) self->_lobbyMusicAudioSource->mute = muted;
    }
}

void SimpleAudio::ApplySFXState() {
    const bool muted = IsSfxMute();
    if (mixer) {
        mixer->SetFloat("Sfx", muted ? kMutedDb : oriVolumeSFX);
        mixer->SetFloat("Voice", muted ? kMutedDb : oriVolumeVoice);
    } else if (SimpleAudio* self = _instance.get()) {
        // The free queue does not hold sources that are playing, so the object's components are
        // searched instead. The two music sources are left out because they follow the other
        // switch.
        for (AudioSource* s : self->gameObject()->GetComponents<AudioSource>())
            if (s != self->_musicAudioSource.get() && s != self->_lobbyMusicAudioSource.get())
                s->mute = muted;
    }
}

AudioSource* SimpleAudio::NewSource(const std::shared_ptr<platform::AudioMixerGroup>& group) {
    AudioSource* s = gameObject()->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->outputAudioMixerGroup = group;
    return s;
}

// The source is made on first use, even by a query such as IsMusicPlaying. Without a mixer it
// takes the stored switch here, since ApplyMusicState could only reach sources that existed when
// it ran.
AudioSource* SimpleAudio::GetMusicAudioSource() {
    if (!_musicAudioSource) {
        _musicAudioSource = NewSource(musicMixerGroup);
        if (!mixer) _musicAudioSource->mute = IsMusicMute();
    }
    return _musicAudioSource.get();
}

AudioSource* SimpleAudio::GetLobbyMusicAudioSource() {
    if (!_lobbyMusicAudioSource) {
        _lobbyMusicAudioSource = NewSource(lobbyMixerGroup);
        _lobbyMusicAudioSource->loop = true;
        if (!mixer) _lobbyMusicAudioSource->mute = IsMusicMute();
    }
    return _lobbyMusicAudioSource.get();
}

// The source leaves the queue, so it belongs to the caller until OneShot returns it. Entries whose
// source is gone are dropped on the way. The pool grows with overlap: three sounds at once need
// three sources, which later sounds reuse.
AudioSource* SimpleAudio::GetAvailableSource() {
    while (!sources.empty()) {
        AudioSource* s = sources.front().get();
        sources.pop_front();
        if (s) return s;
    }
    AudioSource* s = NewSource(sfxMixerGroup);
    if (!mixer) s->mute = IsSfxMute();
    return s;
}

void SimpleAudio::PlayMusic(std::shared_ptr<AudioClip> clip) {
    AudioSource* music = GetMusicAudioSource();
    music->SetClip(std::move(clip));
    music->SetTime(0.0f);
    music->Play();
    // Tests the field and not the getter, which would create a lobby source just to stop it.
    if (_lobbyMusicAudioSource && _lobbyMusicAudioSource->isPlaying())
        _lobbyMusicAudioSource->Stop();
}

void SimpleAudio::PlayMusicPreview(std::shared_ptr<AudioClip> clip) {
    AudioSource* music = GetMusicAudioSource();
    music->SetClip(std::move(clip));
    music->SetTime(10.0f);
    music->Play();
    if (_lobbyMusicAudioSource && _lobbyMusicAudioSource->isPlaying())
        _lobbyMusicAudioSource->Stop();
}

// Leaves the music channel as it is; only starting music stops the lobby, not the reverse.
void SimpleAudio::PlayLobbyMusic(std::shared_ptr<AudioClip> clip) {
    AudioSource* lobby = GetLobbyMusicAudioSource();
    lobby->SetClip(std::move(clip));
    lobby->Play();
}

void SimpleAudio::StopMusic() {
    GetMusicAudioSource()->Stop();
}

bool SimpleAudio::IsMusicPlaying() {
    return GetMusicAudioSource()->isPlaying();
}

bool SimpleAudio::IsMusicPlaying(const std::shared_ptr<AudioClip>& clip) {
    AudioSource* music = GetMusicAudioSource();
    return music->isPlaying() && music->clip() == clip;
}

// Played fraction of the clip: 30 s into 120 s gives 0.25. No clip or a length of zero gives 0 and
// avoids the division.
float SimpleAudio::GetMusicProgress() {
    AudioSource* music = GetMusicAudioSource();
    if (!music->clip() || music->clip()->length() <= 0.0f) return 0.0f;
    return music->time() / music->clip()->length();
}

float SimpleAudio::GetMusicPlayTime() {
    return GetMusicAudioSource()->time();
}

void SimpleAudio::PlaySFX(std::shared_ptr<AudioClip> clip, AudioOutput output) {
    // Checked before a source is taken, so a null clip costs the pool nothing.
    if (!clip) return;
    AudioSource* source = GetAvailableSource();
    // OneShot disables a source before queueing it, so it must be enabled again before Play.
    source->SetEnabled(true);
    source->SetClip(std::move(clip));
    // Set on each use, because a reused source may last have played to the other output.
    source->outputAudioMixerGroup = output == AudioOutput::Voice ? voiceMixerGroup : sfxMixerGroup;
    source->Play();
    StartCoroutine(OneShot(source));
}

void SimpleAudio::PlaySFX(const std::vector<std::shared_ptr<AudioClip>>& clips,
                          AudioOutput output) {
    // An empty list has no element to index. A null entry that gets picked simply plays nothing.
    if (clips.empty()) return;
    PlaySFX(clips[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(clips.size())))],
            output);
}

// Takes the Ref by value, so the coroutine keeps its own and can notice between frames that the
// source has gone.
platform::Routine SimpleAudio::OneShot(platform::Ref<AudioSource> source) {
    // A start takes effect when the frame's audio is sent, so the first check waits a frame.
    do {
        co_await platform::NextFrame();
    } while (source && source->isPlaying());
    // A source that no longer exists must not go back into the queue.
    if (!source) co_return;
    // Drops the source's hold on the clip, so an idle source does not keep sound data alive.
    source->SetClip(nullptr);
    source->SetEnabled(false);
    sources.emplace_back(source);
}

}  // namespace QuokilGames
