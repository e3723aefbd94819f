#include "platform/audio/ClipData.h"

#include <filesystem>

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
    clip->samples =
        rate == kAudioSampleRate
            ? std::move(folded)
            : Resampler::Convert(folded.data(), frames, clip->channels, rate, kAudioSampleRate);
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
    std::vector<float> folded(static_cast<size_t>(total * clip->channels));
    FoldChannels(raw.data(), total, fc, folded.data(), clip->channels);
    raw = {};
    clip->samples = clip->fileRate == kAudioSampleRate
                        ? std::move(folded)
                        : Resampler::Convert(folded.data(), total, clip->channels, clip->fileRate,
                                             kAudioSampleRate);
    return clip;
}

}  // namespace platform
