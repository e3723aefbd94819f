#include "platform/audio/ClipData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#define PULSEHOP_HAVE_SSE2 1
#endif

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Resampler.h"
#include "platform/audio/SoundFile.h"

namespace platform {

int ClipData::dataRate() const {
    return streamed ? fileRate : kAudioSampleRate;
}

int64_t ClipData::dataFrames() const {
    return streamed ? fileFrames : decodedFrames;
}

double ClipData::lengthSeconds() const {
    return fileRate > 0 ? static_cast<double>(fileFrames) / fileRate : 0.0;
}

void FoldChannels(const float* in, int64_t frames, int from, float* out, int to) {
    if (from == to) {
        std::copy(in, in + frames * from, out);
        return;
    }
    for (int64_t i = 0; i < frames; ++i) {
        const float* s = in + i * from;
        if (to == 1) {
            out[i] = s[0];
        } else if (from == 1) {
            out[2 * i] = out[2 * i + 1] = s[0];
        } else {
            out[2 * i] = s[0];
            out[2 * i + 1] = s[1];
        }
    }
}

void SamplesToFloat(const int16_t* in, size_t count, float scale, float* out) {
    size_t i = 0;
#ifdef PULSEHOP_HAVE_SSE2
    const __m128 vs = _mm_set1_ps(scale);
    for (; i + 8 <= count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Each 16-bit value into the top of a 32-bit lane, then shifted down with its sign.
        const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
        const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_cvtepi32_ps(lo), vs));
        _mm_storeu_ps(out + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(hi), vs));
    }
#endif
    for (; i < count; ++i) out[i] = static_cast<float>(in[i]) * scale;
}

namespace {

constexpr float kUnitStep = 1.0f / 32768.0f;  // how libsndfile reads a 16-bit file

#ifdef PULSEHOP_HAVE_SSE2
// Values that are not finite become 0.
inline __m128 Finite(__m128 x) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
    return _mm_and_ps(x, _mm_cmplt_ps(_mm_and_ps(x, magnitude), infinity));
}
#endif

// Widens [low, high] (which start at 0) to the finite values among `count`.
void Peaks(const float* src, size_t count, float& high, float& low) {
    size_t i = 0;
#ifdef PULSEHOP_HAVE_SSE2
    // Masked to 0, the values that are not finite cannot move a range that holds 0.
    __m128 hi = _mm_set1_ps(high), lo = _mm_set1_ps(low);
    for (; i + 4 <= count; i += 4) {
        const __m128 x = Finite(_mm_loadu_ps(src + i));
        hi = _mm_max_ps(hi, x);
        lo = _mm_min_ps(lo, x);
    }
    alignas(16) float his[4], los[4];
    _mm_store_ps(his, hi);
    _mm_store_ps(los, lo);
    for (int k = 0; k < 4; ++k) {
        high = std::max(high, his[k]);
        low = std::min(low, los[k]);
    }
#endif
    for (; i < count; ++i) {
        if (!std::isfinite(src[i])) continue;
        high = std::max(high, src[i]);
        low = std::min(low, src[i]);
    }
}

// Within full scale the step is 1 / 32768, so a 16-bit file at the mixer rate is kept exactly.
// Louder audio (a resampled clip overshooting between its source samples, a generated tone
// above 1) gets a step that fits its peak: quieter by a fraction of a bit's resolution, never
// clipped or wrapped.
float StepFor(float high, float low) {
    if (static_cast<double>(high) * 32768.0 >= 32767.5 ||
        static_cast<double>(low) * 32768.0 < -32768.5) {
        return static_cast<float>(std::max(high / 32767.0, -low / 32768.0));
    }
    return kUnitStep;
}

// Each value to the nearest multiple of `scale` (ties to even), as 16 bits; values that are
// not finite as silence.
void Quantise(const float* src, size_t count, float scale, int16_t* out) {
    size_t i = 0;
#ifdef PULSEHOP_HAVE_SSE2
    if (scale == kUnitStep) {
        // A step of a power of two: the product is exact in float as in double, every value is
        // in range, and the conversion rounds to nearest even as nearbyint does in the default
        // rounding mode. The same result as the loop below, to the bit, eight at a time.
        const __m128 k = _mm_set1_ps(32768.0f);
        for (; i + 8 <= count; i += 8) {
            const __m128i a = _mm_cvtps_epi32(_mm_mul_ps(Finite(_mm_loadu_ps(src + i)), k));
            const __m128i b = _mm_cvtps_epi32(_mm_mul_ps(Finite(_mm_loadu_ps(src + i + 4)), k));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
        }
    }
#endif
    const double inverse = 1.0 / static_cast<double>(scale);
    for (; i < count; ++i) {
        const double x = std::isfinite(src[i]) ? std::nearbyint(src[i] * inverse) : 0.0;
        out[i] = static_cast<int16_t>(std::clamp(x, -32768.0, 32767.0));
    }
}

// Stores decoded float audio as the clip's 16-bit samples, with the step its peak calls for.
void StoreSamples(ClipSamples& clip, const std::vector<float>& in, int channels) {
    float high = 0.0f, low = 0.0f;
    Peaks(in.data(), in.size(), high, low);
    clip.scale = StepFor(high, low);
    clip.data.resize(in.size());
    Quantise(in.data(), in.size(), clip.scale, clip.data.data());
    clip.frames = static_cast<int64_t>(in.size()) / channels;
}

// The same for `frames` of audio at `rate`, resampled to the mixer's rate first.
void StoreAtMixerRate(ClipSamples& clip, std::vector<float> folded, int64_t frames, int channels,
                      int rate) {
    if (rate != kAudioSampleRate) {
        folded = Resampler::Convert(folded.data(), frames, channels, rate, kAudioSampleRate);
    }
    StoreSamples(clip, folded, channels);
}

// MP3 lengths are estimates from the header, so a small shortfall is normal; a large one means
// the body stopped early.
bool CheckLength(const SoundFile& file, int64_t total, std::string& error) {
    if (total == 0 || total < file.frames() - file.frames() / 50 - 4096) {
        error = "the file is truncated (decoded " + std::to_string(total) + " of " +
                std::to_string(file.frames()) + " frames)";
        return false;
    }
    return true;
}

// Reads the rest of `file` in chunks of 4096 frames in its own layout, handing each to
// `take(frames, data)`, which may stop the reading by returning false (the call then returns
// false with `error` empty). Sets `total` to the frames read; false with `error` set when the
// file fails.
template <class Take>
bool ReadChunks(SoundFile& file, int64_t& total, std::string& error, Take&& take) {
    std::vector<float> chunk(static_cast<size_t>(4096 * file.channels()));
    total = 0;
    for (;;) {
        int64_t n = file.Read(chunk.data(), 4096);
        if (n < 0) {
            error = "the file is damaged (" + file.LastError() + ")";
            return false;
        }
        if (n == 0) return true;
        if (!take(n, chunk.data())) return false;
        total += n;
    }
}

// Decodes a whole file at the mixer rate straight into 16-bit samples, a chunk at a time,
// with a step of 1 / 32768: what StoreSamples gives when the audio stays within full scale, as
// a 16-bit file always does. False, leaving the file to be read again from its start, when a
// value turns out to need a wider step (or the file fails: `error` then says why).
bool DecodeWithinFullScale(SoundFile& file, int channels, ClipSamples& out, int64_t& total,
                           std::string& error) {
    const int fc = file.channels();
    std::vector<float> folded(fc == channels ? 0 : static_cast<size_t>(4096 * channels));
    out.data.clear();
    out.data.reserve(static_cast<size_t>(std::max<int64_t>(file.frames(), 0) * channels));
    float high = 0.0f, low = 0.0f;
    const bool read = ReadChunks(file, total, error, [&](int64_t n, const float* src) {
        if (fc != channels) {
            FoldChannels(src, n, fc, folded.data(), channels);
            src = folded.data();
        }
        const size_t count = static_cast<size_t>(n * channels);
        Peaks(src, count, high, low);
        if (StepFor(high, low) != kUnitStep) return false;
        const size_t at = out.data.size();
        out.data.resize(at + count);
        Quantise(src, count, kUnitStep, out.data.data() + at);
        return true;
    });
    if (!read || !CheckLength(file, total, error)) return false;
    if (out.data.capacity() != out.data.size()) out.data.shrink_to_fit();
    out.scale = kUnitStep;
    out.frames = total;
    return true;
}

// Decodes a whole file, in chunks, into its own layout, then folds it to `channels` and
// resamples it to the mixer rate. Sets `total` to the frames the file gave.
bool DecodeWhole(SoundFile& file, int channels, ClipSamples& out, int64_t& total,
                 std::string& error) {
    if (file.rate() == kAudioSampleRate) {
        std::string why;
        if (DecodeWithinFullScale(file, channels, out, total, why)) return true;
        if (!why.empty()) {
            error = std::move(why);
            return false;
        }
        // Louder than full scale: the step depends on the whole file's peak.
        out.data = {};
        if (!file.Seek(0)) {
            error = "the file cannot be rewound (" + file.LastError() + ")";
            return false;
        }
    }
    const int fc = file.channels();
    std::vector<float> raw;
    raw.reserve(static_cast<size_t>(file.frames() * fc));
    const bool read = ReadChunks(file, total, error, [&](int64_t n, const float* src) {
        raw.insert(raw.end(), src, src + n * fc);
        return true;
    });
    if (!read || !CheckLength(file, total, error)) return false;
    std::vector<float> folded;
    if (fc == channels) {
        folded = std::move(raw);
        folded.resize(static_cast<size_t>(total * fc));
    } else {
        folded.resize(static_cast<size_t>(total * channels));
        FoldChannels(raw.data(), total, fc, folded.data(), channels);
        raw = {};
    }
    StoreAtMixerRate(out, std::move(folded), total, channels, file.rate());
    return true;
}

// A file that failed to decode whole after being opened without the end check: the message
// the check gives when it fails too (a truncated file is reported as truncated, as it is when
// it is only opened), the decode's own otherwise.
void FailureAsChecked(const std::string& path, std::string& error) {
    std::string why;
    if (!SoundFile::Open(path, why)) error = std::move(why);
}

size_t BudgetFromEnvironment() {
    const char* env = std::getenv("PULSEHOP_CLIP_BUDGET_MB");
    if (!env || !*env) return ClipData::kDefaultDecodedBudget;
    char* end = nullptr;
    const double mb = std::strtod(env, &end);
    if (end == env || *end != '\0' || !(mb >= 0.0) || mb > 1e6) {
        return ClipData::kDefaultDecodedBudget;
    }
    return static_cast<size_t>(mb * 1024.0 * 1024.0);
}

}  // namespace

// What an on-demand clip has in memory, and its place in the order of play.
struct ClipData::Slot {
    std::shared_ptr<const ClipSamples> samples;
    Slot* newer = nullptr;  // towards the most recently played
    Slot* older = nullptr;
    bool failed = false;  // the last decode failed (and was reported)
};

std::shared_ptr<const ClipData> ClipData::FromSamples(std::string name, const float* interleaved,
                                                      int64_t frames, int channels, int rate) {
    auto clip = std::make_shared<ClipData>();
    clip->name = std::move(name);
    clip->channels = channels == 1 ? 1 : 2;
    clip->fileChannels = channels;
    clip->fileRate = rate;
    clip->fileFrames = frames;
    std::vector<float> folded(static_cast<size_t>(frames * clip->channels));
    FoldChannels(interleaved, frames, channels, folded.data(), clip->channels);
    auto samples = std::make_shared<ClipSamples>();
    StoreAtMixerRate(*samples, std::move(folded), frames, clip->channels, rate);
    clip->decodedFrames = samples->frames;
    clip->samples_ = std::move(samples);
    return clip;
}

std::shared_ptr<const ClipData> ClipData::Load(const std::string& address, ClipLoadMode mode,
                                               std::string& error) {
    // A file:// address names a local file as it stands (callers build it by prefixing a path,
    // without escaping). Other schemes would need a download, which clips do not do.
    std::string path = address;
    if (path.rfind("file://", 0) == 0) {
        path = path.substr(7);
    } else if (auto scheme = path.find("://"); scheme != std::string::npos && scheme < 10) {
        error = "only local files can be loaded, not '" + path.substr(0, scheme) + "' addresses";
        return nullptr;
    }
    // The end is checked only where the file is not decoded whole here: a whole decode reads
    // it anyway, and the check's seek and rewind cost more than the header.
    std::unique_ptr<SoundFile> file = SoundFile::Open(path, error, /*checkEnd=*/false);
    if (!file) return nullptr;

    auto clip = std::make_shared<ClipData>();
    clip->name = std::filesystem::path(path).stem().string();
    clip->path = path;
    clip->fileChannels = file->channels();
    clip->channels = file->channels() == 1 ? 1 : 2;
    clip->fileRate = file->rate();
    clip->fileFrames = file->frames();
    clip->exactSeek = file->exactSeek();
    double seconds = static_cast<double>(file->frames()) / file->rate();
    // Asked to decode a very long file whole (an hour of audio would take over a gigabyte as
    // floats), it is streamed instead: it plays the same and cannot exhaust memory.
    clip->streamed = mode == ClipLoadMode::Streaming ||
                     (mode == ClipLoadMode::Auto && seconds > kStreamAboveSeconds) ||
                     seconds > kDecodeWholeMaxSeconds;
    if (clip->streamed) return file->CheckEnd(error) ? clip : nullptr;

    // Formats whose header gives the exact length can wait until they are played: the clip's
    // length is known now, and the samples will come out the same whenever they are decoded.
    const std::string& format = file->formatName();
    const bool exactLength = format == "WAV" || format == "AIFF" || format == "FLAC";
    if (mode == ClipLoadMode::Auto && exactLength && seconds >= kResidentBelowSeconds) {
        if (!file->CheckEnd(error)) return nullptr;
        clip->decodedFrames =
            Resampler::OutputFrames(clip->fileFrames, clip->fileRate, kAudioSampleRate);
        clip->slot_ = std::make_unique<Slot>();
        return clip;
    }

    auto samples = std::make_shared<ClipSamples>();
    int64_t total = 0;
    if (!DecodeWhole(*file, clip->channels, *samples, total, error)) {
        FailureAsChecked(path, error);
        return nullptr;
    }
    clip->fileFrames = total;
    clip->decodedFrames = samples->frames;
    clip->samples_ = std::move(samples);
    return clip;
}

// ---- Clips decoded on demand -----------------------------------------------------------

// The resident on-demand clips, most recently played first, and the budget they share. One
// lock guards it all; only the threads that load and play clips take it, never the audio
// thread.
class ClipCache {
  public:
    static ClipCache& Get() {
        // Never destroyed: clips held by other statics may be freed after it at exit.
        static ClipCache* cache = new ClipCache();
        return *cache;
    }

    std::mutex mutex;
    size_t budget = BudgetFromEnvironment();
    size_t bytes = 0;

    void Link(ClipData::Slot* s) {
        s->newer = nullptr;
        s->older = newest_;
        if (newest_) newest_->newer = s;
        newest_ = s;
        if (!oldest_) oldest_ = s;
    }
    void Unlink(ClipData::Slot* s) {
        (s->newer ? s->newer->older : newest_) = s->older;
        (s->older ? s->older->newer : oldest_) = s->newer;
        s->newer = s->older = nullptr;
    }
    void Install(ClipData::Slot* s, std::shared_ptr<const ClipSamples> samples) {
        bytes += samples->bytes();
        s->samples = std::move(samples);
        Link(s);
    }
    void Evict(ClipData::Slot* s) {
        bytes -= s->samples->bytes();
        s->samples.reset();
        Unlink(s);
    }
    // From the least recently played, skipping `keep` and whatever a voice still holds (the
    // engine keeps a reference for as long as the audio thread may read the samples).
    void Trim(const ClipData::Slot* keep) {
        if (budget == 0) return;
        for (ClipData::Slot* s = oldest_; s && bytes > budget;) {
            ClipData::Slot* newer = s->newer;
            if (s != keep && s->samples.use_count() == 1) Evict(s);
            s = newer;
        }
    }

  private:
    ClipCache() = default;
    ClipData::Slot* newest_ = nullptr;
    ClipData::Slot* oldest_ = nullptr;
};

namespace {

// Decodes an on-demand clip's file again, which must still be the file it was loaded from.
bool DecodeOnDemand(const ClipData& clip, ClipSamples& out, std::string& error) {
    std::unique_ptr<SoundFile> file = SoundFile::Open(clip.path, error, /*checkEnd=*/false);
    if (!file) return false;
    if (file->rate() != clip.fileRate || file->channels() != clip.fileChannels ||
        file->frames() != clip.fileFrames) {
        error = "the file has changed since it was loaded";
        return false;
    }
    int64_t total = 0;
    if (!DecodeWhole(*file, clip.channels, out, total, error)) {
        FailureAsChecked(clip.path, error);
        return false;
    }
    if (total != clip.fileFrames || out.frames != clip.decodedFrames) {
        error = "the file is damaged (decoded " + std::to_string(total) + " of " +
                std::to_string(clip.fileFrames) + " frames)";
        return false;
    }
    return true;
}

}  // namespace

ClipData::ClipData() = default;

ClipData::~ClipData() {
    if (!slot_) return;
    ClipCache& cache = ClipCache::Get();
    std::lock_guard lock(cache.mutex);
    if (slot_->samples) cache.Evict(slot_.get());
}

bool ClipData::resident() const {
    if (!slot_) return samples_ != nullptr;
    ClipCache& cache = ClipCache::Get();
    std::lock_guard lock(cache.mutex);
    return slot_->samples != nullptr;
}

size_t ClipData::sampleBytes() const {
    if (!slot_) return samples_ ? samples_->bytes() : 0;
    ClipCache& cache = ClipCache::Get();
    std::lock_guard lock(cache.mutex);
    return slot_->samples ? slot_->samples->bytes() : 0;
}

std::shared_ptr<const ClipSamples> ClipData::Acquire(std::string& error, bool trim) const {
    error.clear();
    if (!slot_) return samples_;
    ClipCache& cache = ClipCache::Get();
    Slot* s = slot_.get();
    {
        std::lock_guard lock(cache.mutex);
        if (s->samples) {
            cache.Unlink(s);
            cache.Link(s);
            return s->samples;
        }
    }
    // Decoded without the lock, so that a clip preloading on another thread never holds up a
    // play; if two threads decode the same clip at once, the first to finish is kept.
    auto decoded = std::make_shared<ClipSamples>();
    std::string why;
    const bool ok = DecodeOnDemand(*this, *decoded, why);
    std::lock_guard lock(cache.mutex);
    if (s->samples) {
        cache.Unlink(s);
        cache.Link(s);
        return s->samples;
    }
    if (!ok) {
        if (!s->failed) error = std::move(why);
        s->failed = true;
        return nullptr;
    }
    s->failed = false;
    cache.Install(s, std::move(decoded));
    if (trim) cache.Trim(s);
    return s->samples;
}

std::shared_ptr<const ClipSamples> ClipData::Samples(std::string& error) const {
    return Acquire(error, true);
}

std::shared_ptr<const ClipData> ClipData::LoadAhead(const std::string& path, ClipLoadMode mode,
                                                    std::string& error) {
    auto data = Load(path, mode, error);
    if (data && data->onDemand() && !data->Preload(error)) return nullptr;
    return data;
}

bool ClipData::Preload(std::string& error) const {
    return streamed || Acquire(error, false) != nullptr;
}

void ClipData::SetDecodedBudget(size_t bytes) {
    ClipCache& cache = ClipCache::Get();
    std::lock_guard lock(cache.mutex);
    cache.budget = bytes;
    cache.Trim(nullptr);
}

size_t ClipData::decodedBudget() {
    ClipCache& cache = ClipCache::Get();
    std::lock_guard lock(cache.mutex);
    return cache.budget;
}

size_t ClipData::decodedBytes() {
    ClipCache& cache = ClipCache::Get();
    std::lock_guard lock(cache.mutex);
    return cache.bytes;
}

void ClipData::TrimDecoded() {
    ClipCache& cache = ClipCache::Get();
    std::lock_guard lock(cache.mutex);
    cache.Trim(nullptr);
}

}  // namespace platform
