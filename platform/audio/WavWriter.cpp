/*
 * Streams interleaved float frames into a 16-bit PCM WAV file through libsndfile; Open closes any
 * earlier file first, and a null handle makes Write fail.
 */
#include "platform/audio/WavWriter.h"

#include <sndfile.h>

#include "platform/audio/AudioFormat.h"

namespace platform {

WavWriter::~WavWriter() {
    Close();
}

bool WavWriter::Open(const std::string& path, std::string& error) {
    Close();
    SF_INFO info{};
    info.samplerate = kAudioSampleRate;
    info.channels = kAudioChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file_) {
        error = "cannot write '" + path + "' (" + sf_strerror(nullptr) + ")";
        return false;
    }
    // Without clipping, libsndfile can wrap floats beyond full scale when converting to 16 bits,
    // so a peak just above 1.0 could become a loud negative sample.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    path_ = path;
    frames_ = 0;
    return true;
}

bool WavWriter::Write(const float* interleaved, int64_t frames) {
    if (!file_ || frames <= 0) return file_ != nullptr;
    sf_count_t n = sf_writef_float(file_, interleaved, frames);
    frames_ += n;
    return n == frames;
}

void WavWriter::Close() {
    if (file_) sf_close(file_);
    file_ = nullptr;
}

}  // namespace platform
