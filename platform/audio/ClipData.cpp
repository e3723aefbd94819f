#include "platform/audio/ClipData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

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
    return streamed ? fileFrames : static_cast<int64_t>(samples.size()) / channels;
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

// Stores decoded float audio as the clip's 16-bit samples. Within full scale the step is
// 1 / 32768, which is how libsndfile reads a 16-bit file, so such a file at the mixer rate is
// kept exactly. Louder audio (a resampled clip overshooting between its source samples, a
// generated tone above 1) gets a step that fits its peak: quieter by a fraction of a bit's
// resolution, never clipped or wrapped. Values that are not numbers are stored as silence.
void StoreSamples(ClipData& clip, const std::vector<float>& in) {
    float high = 0.0f, low = 0.0f;
    for (float x : in) {
        if (!std::isfinite(x)) continue;
        high = std::max(high, x);
        low = std::min(low, x);
    }
    float scale = 1.0f / 32768.0f;
    if (static_cast<double>(high) * 32768.0 >= 32767.5 ||
        static_cast<double>(low) * 32768.0 < -32768.5) {
        scale = static_cast<float>(std::max(high / 32767.0, -low / 32768.0));
    }
    const double inverse = 1.0 / static_cast<double>(scale);
    clip.sampleScale = scale;
    clip.samples.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const double x = std::isfinite(in[i]) ? std::nearbyint(in[i] * inverse) : 0.0;
        clip.samples[i] = static_cast<int16_t>(std::clamp(x, -32768.0, 32767.0));
    }
}

}  // namespace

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
    if (rate != kAudioSampleRate) {
        folded = Resampler::Convert(folded.data(), frames, clip->channels, rate, kAudioSampleRate);
    }
    StoreSamples(*clip, folded);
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
    std::unique_ptr<SoundFile> file = SoundFile::Open(path, error);
    if (!file) return nullptr;

    auto clip = std::make_shared<ClipData>();
    clip->name = std::filesystem::path(path).stem().string();
    clip->path = path;
    clip->fileChannels = file->channels();
    clip->channels = file->channels() == 1 ? 1 : 2;
    clip->fileRate = file->rate();
    clip->fileFrames = file->frames();
    double seconds = static_cast<double>(file->frames()) / file->rate();
    // Asked to decode a very long file whole (an hour of audio would take over a gigabyte as
    // floats), it is streamed instead: it plays the same and cannot exhaust memory.
    clip->streamed = mode == ClipLoadMode::Streaming ||
                     (mode == ClipLoadMode::Auto && seconds > kStreamAboveSeconds) ||
                     seconds > kDecodeWholeMaxSeconds;
    if (clip->streamed) return clip;

    // Decode whole, in chunks, into the file's layout, then fold and resample.
    const int fc = file->channels();
    std::vector<float> raw;
    raw.reserve(static_cast<size_t>(file->frames() * fc));
    std::vector<float> chunk(static_cast<size_t>(4096 * fc));
    int64_t total = 0;
    for (;;) {
        int64_t n = file->Read(chunk.data(), 4096);
        if (n < 0) {
            error = "the file is damaged (" + file->LastError() + ")";
            return nullptr;
        }
        if (n == 0) break;
        raw.insert(raw.end(), chunk.begin(), chunk.begin() + n * fc);
        total += n;
    }
    // MP3 lengths are estimates from the header, so a small shortfall is normal; a large one
    // means the body stopped early.
    if (total == 0 || total < file->frames() - file->frames() / 50 - 4096) {
        error = "the file is truncated (decoded " + std::to_string(total) + " of " +
                std::to_string(file->frames()) + " frames)";
        return nullptr;
    }
    clip->fileFrames = total;
    std::vector<float> folded;
    if (fc == clip->channels) {
        folded = std::move(raw);
        folded.resize(static_cast<size_t>(total * fc));
    } else {
        folded.resize(static_cast<size_t>(total * clip->channels));
        FoldChannels(raw.data(), total, fc, folded.data(), clip->channels);
        raw = {};
    }
    if (clip->fileRate != kAudioSampleRate) {
        folded = Resampler::Convert(folded.data(), total, clip->channels, clip->fileRate,
                                    kAudioSampleRate);
    }
    StoreSamples(*clip, folded);
    return clip;
}

}  // namespace platform
