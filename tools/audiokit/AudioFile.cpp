/*
 * Moves audio between interleaved float samples in memory and files on disk through libsndfile.
 * WriteAudio encodes into a temporary ".part" file in blocks and renames it once everything has
 * been written and closed; ReadAudio decodes a whole file at once. Both report failure through
 * their return value and the error string.
 */
#include "tools/audiokit/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>

namespace tools {

bool WriteAudio(const std::string& path, const AudioData& data, AudioFormat format,
                std::string& error, double vorbisQuality) {
    SF_INFO info{};
    info.samplerate = data.sampleRate;
    info.channels = data.channels;
    info.format = format == AudioFormat::OggVorbis ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS)
                  : format == AudioFormat::Flac16  ? (SF_FORMAT_FLAC | SF_FORMAT_PCM_16)
                                                   : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string tmp = path + ".part";
    SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
    if (!f) {
        // There is no handle after a failed open; passing null asks libsndfile for the error of
        // the last open.
        error = "cannot open " + tmp + " for writing: " + sf_strerror(nullptr);
        return false;
    }
    if (format == AudioFormat::OggVorbis) {
        // Must come before the first write, as the encoder is set up with it. The other formats
        // ignore vorbisQuality.
        sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &vorbisQuality, sizeof(vorbisQuality));
    } else {
        // Float to 16-bit with clipping rather than wrap-around on stray overs.
        sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
    // Written in blocks: the Vorbis encoder crashes when handed minutes of audio at once.
    const sf_count_t frames = sf_count_t(data.Frames());
    const sf_count_t block = 8192;
    // Counted in frames, while the data pointer moves in samples: the second stereo block starts
    // at sample 8192 x 2 = 16384.
    sf_count_t written = 0;
    while (written < frames) {
        sf_count_t n = std::min(block, frames - written);
        sf_count_t w =
            sf_writef_float(f, data.samples.data() + size_t(written) * size_t(data.channels), n);
        if (w != n) break;
        written += w;
    }
    // Closing writes out what the encoder still holds, so its result counts as part of the write.
    int closeErr = sf_close(f);
    if (written != frames || closeErr != 0) {
        error = "short write to " + tmp;
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + tmp + " to " + path;
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool ReadAudio(const std::string& path, AudioData& out, std::string& error) {
    // The format field must be zero when opening for reading; libsndfile then fills in the rest
    // from the file.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    out.sampleRate = info.samplerate;
    out.channels = info.channels;
    out.samples.assign(size_t(info.frames) * size_t(info.channels), 0.0f);
    sf_count_t got = sf_readf_float(f, out.samples.data(), info.frames);
    sf_close(f);
    // The file may yield fewer frames than its header announced; the silent remainder is cut off.
    out.samples.resize(size_t(got) * size_t(info.channels));
    return true;
}

// The length comes from l, so r must have at least as many samples. {1, 2} and {3, 4} become 1, 3,
// 2, 4.
AudioData MakeStereo(const std::vector<float>& l, const std::vector<float>& r, int sampleRate) {
    AudioData d;
    d.sampleRate = sampleRate;
    d.channels = 2;
    d.samples.resize(l.size() * 2);
    for (size_t i = 0; i < l.size(); ++i) {
        d.samples[2 * i] = l[i];
        d.samples[2 * i + 1] = r[i];
    }
    return d;
}

}  // namespace tools
