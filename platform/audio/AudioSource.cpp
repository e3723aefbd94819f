/*
 * Drives engine voices for one component: a main voice, kept and reused from play to play, and a
 * separate voice for each one-shot. Voice ids mean something only within the audio session that
 * issued them, so session_ is compared with the current session before they are used. Play and the
 * pause calls send settings directly and remember them in last_; PushToMixer() then runs once per
 * frame, sends only what differs and frees finished one-shots.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"

namespace platform {

AudioSource::AudioSource() {
    AudioSystem::RegisterSource(this);
}

AudioSource::~AudioSource() {
    AudioSystem::UnregisterSource(this);
    // Engine() would start a new session if none were running, so started() is tested first. Ids
    // from an earlier session are not freed, since the present engine may have given them to
    // others.
    if (AudioSystem::started() && session_ == AudioSystem::session()) {
        AudioEngine& engine = AudioSystem::Engine();
        if (voice_ >= 0) engine.FreeVoice(voice_);
        for (const OneShot& s : oneShots_) engine.FreeVoice(s.voice);
    }
}

// Only drops the ids without freeing them, because the engine that issued them goes away with its
// session.
void AudioSource::ForgetVoices() {
    voice_ = -1;
    oneShots_.clear();
    paused_ = false;
}

bool AudioSource::EnsureVoice(AudioEngine*& engine) {
    // Must come before the session comparison: with nothing running, Engine() starts a session,
    // and that changes the session number.
    engine = &AudioSystem::Engine();
    if (session_ != AudioSystem::session()) {
        ForgetVoices();
        session_ = AudioSystem::session();
    }
    if (voice_ < 0) voice_ = engine->AllocVoice();
    if (voice_ < 0) {
        Debug::LogWarning("AudioSource: every mixer voice is in use; the sound is dropped");
        return false;
    }
    return true;
}

VoiceParams AudioSource::CurrentParams(float volumeScale, bool oneShot) const {
    VoiceParams p;
    // Only the source's own volume is capped at 1. A one-shot at volume 0.5 with scale 3 plays at
    // 1.5.
    p.volume = std::clamp(volume, 0.0f, 1.0f) * std::max(0.0f, volumeScale);
    p.pitch = std::max(0.0f, pitch);
    p.mute = mute;
    // One-shots ignore loop and pause; a looping one would not finish, and PushToMixer() frees
    // them on finishing.
    p.loop = oneShot ? false : loop;
    p.paused = oneShot ? false : paused_;
    p.group = outputAudioMixerGroup ? AudioSystem::ResolveGroup(outputAudioMixerGroup.get()) : -1;
    if (const auto* f = GetComponent<AudioLowPassFilter>()) {
        p.filter = f->isActiveAndEnabled();
        p.cutoff = f->cutoffFrequency;
        p.resonance = f->lowpassResonanceQ;
    }
    return p;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    // A paused source does not count as playing, so it is tested separately. Stopping here also
    // cuts the source's one-shots.
    if (isPlaying() || paused_) Stop();
    clip_ = std::move(clip);
    startTime_ = 0.0f;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("AudioSource: cannot play a disabled audio source");
        return;
    }
    if (!clip_) return;
    AudioEngine* engine;
    // Comes before the paused test because a new session clears paused_; the clip then starts
    // afresh instead of resuming a voice that no longer exists.
    if (!EnsureVoice(engine)) return;
    if (paused_) {
        UnPause();
        return;
    }
    last_ = CurrentParams(1.0f, false);
    engine->Play(voice_, clip_->data(), startTime_, last_);
    // A position set while stopped serves one Play; the next starts from 0 again.
    startTime_ = 0.0f;
}

void AudioSource::Stop() {
    paused_ = false;
    startTime_ = 0.0f;
    // Local state is already reset above, so without a current session there is nothing more to
    // stop, and Engine() is not made to start one.
    if (!AudioSystem::started() || session_ != AudioSystem::session()) return;
    AudioEngine& engine = AudioSystem::Engine();
    // The main voice is stopped but kept for the next Play, while one-shot voices go back to the
    // pool.
    if (voice_ >= 0) engine.Stop(voice_);
    for (const OneShot& s : oneShots_) engine.FreeVoice(s.voice);
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (!isPlaying()) return;
    // Set before CurrentParams(), which copies it into the settings sent.
    paused_ = true;
    last_ = CurrentParams(1.0f, false);
    AudioSystem::Engine().SetParams(voice_, last_);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (voice_ < 0 || session_ != AudioSystem::session()) return;
    last_ = CurrentParams(1.0f, false);
    AudioSystem::Engine().SetParams(voice_, last_);
}

bool AudioSource::isPlaying() const {
    if (paused_ || voice_ < 0 || !AudioSystem::started() || session_ != AudioSystem::session()) {
        return false;
    }
    return AudioSystem::Engine().IsPlaying(voice_);
}

float AudioSource::time() const {
    if (voice_ >= 0 && AudioSystem::started() && session_ == AudioSystem::session()) {
        AudioEngine& engine = AudioSystem::Engine();
        // isPlaying() is false while paused, so the paused case is named here to keep reporting
        // the held position.
        if (paused_ || engine.IsPlaying(voice_)) return static_cast<float>(engine.Time(voice_));
    }
    return startTime_;
}

void AudioSource::SetTime(float seconds) {
    if (!clip_) return;
    // NaN and infinities become 0, and the rest is held within the clip: 12 seconds in a 10-second
    // clip becomes 10.
    seconds = std::clamp(std::isfinite(seconds) ? seconds : 0.0f, 0.0f, clip_->length());
    if (isPlaying() || paused_) {
        AudioSystem::Engine().Seek(voice_, seconds);
    } else {
        startTime_ = seconds;
    }
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip) {
        // Usually a clip missing from a template's list: worth a line, not a crash.
        Debug::LogWarning("AudioSource: PlayOneShot was given no clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("AudioSource: cannot play a disabled audio source");
        return;
    }
    AudioEngine& engine = AudioSystem::Engine();
    if (session_ != AudioSystem::session()) {
        ForgetVoices();
        session_ = AudioSystem::session();
    }
    // A fresh voice per call lets one-shots overlap each other and the main clip.
    int voice = engine.AllocVoice();
    if (voice < 0) {
        Debug::LogWarning("AudioSource: every mixer voice is in use; the sound is dropped");
        return;
    }
    VoiceParams p = CurrentParams(volumeScale, true);
    engine.Play(voice, clip->data(), 0.0, p);
    // The scale is kept so later pushes can combine it with the source's volume at that time.
    oneShots_.push_back({voice, volumeScale, p});
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

// Stop() also clears the pause and start position, so a later Play begins at 0.
void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::PushToMixer(AudioEngine& engine) {
    if (session_ != AudioSystem::session()) return;
    if (voice_ >= 0) {
        VoiceParams p = CurrentParams(1.0f, false);
        if (p != last_) {
            engine.SetParams(voice_, p);
            last_ = p;
        }
    }
    // The index advances only when nothing is erased. Removing entry 1 of 3 moves the old entry 2
    // into its place, and that one must be looked at next.
    for (size_t i = 0; i < oneShots_.size();) {
        OneShot& s = oneShots_[i];
        if (!engine.IsPlaying(s.voice)) {
            engine.FreeVoice(s.voice);
            oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        VoiceParams p = CurrentParams(s.scale, true);
        if (p != s.last) {
            engine.SetParams(s.voice, p);
            s.last = p;
        }
        ++i;
    }
}

}  // namespace platform
