// What the audio engine reads back to the main thread: each voice's playing state and time,
// the active voices, the recent output for the spectrum, and the tapped output. The audio
// thread publishes through atomics and a triple buffer; driven by frames, Latch() takes what
// the renders left at one point of the frame, so it reads the same whichever thread rendered.
#include <cstring>

#include "platform/audio/AudioEngineInternal.h"
#include "platform/audio/SampleRing.h"
#include "platform/audio/Spectrum.h"

namespace platform {

// ---- Main thread -----------------------------------------------------------------------

AudioEngine::Seen AudioEngine::Read(int voice) const {
    if (latched_) return latchedSeen_[static_cast<size_t>(voice)];
    // The acquire pairs with the release of the audio thread's last word on the voice: once
    // the main thread reads that the voice has ended, it may let go of what the voice read.
    const Published& p = published_[voice];
    const uint32_t ack = p.ack.load(std::memory_order_acquire);
    const bool playing = p.playing.load(std::memory_order_acquire);
    return {ack, playing, p.time.load(std::memory_order_relaxed)};
}

void AudioEngine::Latch() {
    if (!latched_) return;
    for (int i = 0; i < config_.maxVoices; ++i) {
        const Published& p = published_[i];
        latchedSeen_[static_cast<size_t>(i)] = {p.ack.load(std::memory_order_acquire),
                                                p.playing.load(std::memory_order_acquire),
                                                p.time.load(std::memory_order_relaxed)};
    }
    latchedActive_ = active_.load(std::memory_order_relaxed);
    if (historyPending_) {
        HandOverHistory();
        historyPending_ = false;
    }
}

void AudioEngine::HandOverHistory() {
    int prev = historyMiddle_.exchange(historyBack_ | 4, std::memory_order_acq_rel);
    historyBack_ = prev & 3;
}

bool AudioEngine::IsPlaying(int voice) const {
    if (voice < 0 || voice >= config_.maxVoices) return false;
    const MainVoice& m = mainVoices_[voice];
    const Seen p = Read(voice);
    return p.ack != m.seq ? m.playing : p.playing;
}

double AudioEngine::Time(int voice) const {
    if (voice < 0 || voice >= config_.maxVoices) return 0.0;
    const MainVoice& m = mainVoices_[voice];
    const Seen p = Read(voice);
    return p.ack != m.seq ? m.time : p.time;
}

int AudioEngine::activeVoices() const {
    return latched_ ? latchedActive_ : active_.load(std::memory_order_relaxed);
}

bool AudioEngine::GetSpectrum(float* out, int n, int channel) {
    if (!out || n < 64 || n > kHistory / 2 || (n & (n - 1)) != 0 || channel < 0 || channel > 1) {
        return false;
    }
    int middle = historyMiddle_.load(std::memory_order_relaxed);
    if (middle & 4) {
        int prev = historyMiddle_.exchange(historyFront_, std::memory_order_acq_rel);
        historyFront_ = prev & 3;
    }
    if (!spectrum_ || spectrum_->bins() != n) spectrum_ = std::make_unique<Spectrum>(n);
    const float* samples = history_[historyFront_].samples[channel];
    spectrum_->Compute(samples + kHistory - 2 * n, out);
    return true;
}

void AudioEngine::EnableOutputTap(double seconds) {
    tap_ = std::make_unique<SampleRing>(static_cast<size_t>(seconds * kAudioSampleRate * 2));
}

void AudioEngine::DrainOutputTap(std::vector<float>& out) {
    if (!tap_) return;
    tap_->ReadAll(out);
    int64_t dropped = tapDropped_.load(std::memory_order_relaxed);
    if (dropped > 0 && !tapDropReported_) {
        tapDropReported_ = true;
        ReportError("the recording of the output fell behind the device; " +
                    std::to_string(dropped / 2) + " frames are missing from it");
    }
}

// ---- Audio thread ----------------------------------------------------------------------

void AudioEngine::Publish(int index, const Voice& v) {
    Published& p = published_[index];
    double t = 0.0;
    if (v.clip) {
        int64_t frames = v.clip->dataFrames();
        int64_t pos = v.pos;
        if (v.reader && frames > 0) pos = v.params.loop ? pos % frames : std::min(pos, frames);
        t = (static_cast<double>(pos) + v.frac) / v.clip->dataRate();
        if (!v.active) t = 0.0;
    }
    p.time.store(t, std::memory_order_relaxed);
    // Release: once the main thread reads that the voice has ended, it may let go of what the
    // voice read.
    p.playing.store(v.active, std::memory_order_release);
}

void AudioEngine::PublishPositions() {
    // Once per callback; the main thread reads them at most once a frame.
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].active) Publish(static_cast<int>(i), voices_[i]);
    }
}

void AudioEngine::PushHistory(const float* out, int frames) {
    // Only the last kRecent frames stay; the rest would be overwritten within this call.
    const int skip = std::max(0, frames - kRecent);
    recentPos_ = (recentPos_ + skip) & (kRecent - 1);
    for (int i = skip; i < frames;) {
        const int run = std::min(frames - i, kRecent - recentPos_);
        float* l = recent_[0].data() + recentPos_;
        float* r = recent_[1].data() + recentPos_;
        const float* o = out + 2 * static_cast<ptrdiff_t>(i);
        for (int k = 0; k < run; ++k) {
            l[k] = o[2 * k];
            r[k] = o[2 * k + 1];
        }
        recentPos_ = (recentPos_ + run) & (kRecent - 1);
        i += run;
    }
}

void AudioEngine::TakeHistory() {
    // The latest output, oldest first, for the spectrum reader. The window ends
    // spectrumDelay_ frames before the latest: what is heard now.
    History& back = history_[historyBack_];
    const int start = (recentPos_ - spectrumDelay_ - kHistory) & (kRecent - 1);
    const int first = std::min(kHistory, kRecent - start);
    for (int c = 0; c < 2; ++c) {
        std::memcpy(back.samples[c], recent_[c].data() + start, sizeof(float) * first);
        std::memcpy(back.samples[c] + first, recent_[c].data(), sizeof(float) * (kHistory - first));
    }
    if (latched_) {
        historyPending_ = true;  // handed over by Latch(), on the main thread
    } else {
        HandOverHistory();
    }
}

void AudioEngine::TapOutput(const float* out, int frames) {
    if (!tap_) return;
    size_t want = static_cast<size_t>(frames) * 2;
    size_t wrote = tap_->Write(out, want);
    if (wrote < want) {
        tapDropped_.fetch_add(static_cast<int64_t>(want - wrote), std::memory_order_relaxed);
    }
}

}  // namespace platform
