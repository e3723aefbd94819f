#include "platform/audio/SoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

namespace {

std::string MajorFormatName(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
            return "WAV";
        case SF_FORMAT_WAVEX:
            return "WAV";
        case SF_FORMAT_FLAC:
            return "FLAC";
        case SF_FORMAT_OGG:
            return "Ogg";
        case SF_FORMAT_MPEG:
            return "MP3";
        case SF_FORMAT_AIFF:
            return "AIFF";
        default:
            return "audio";
    }
}

}  // namespace

SoundFile::~SoundFile() {
    if (file_) sf_close(file_);
}

std::unique_ptr<SoundFile> SoundFile::Open(const std::string& path, std::string& error,
                                           bool checkEnd) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty()) {
        error = "no file name given";
        return nullptr;
    }
    fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = "no such file";
        return nullptr;
    }
    if (fs::is_directory(status)) {
        error = "this is a folder, not an audio file";
        return nullptr;
    }
    auto size = fs::file_size(path, ec);
    if (!ec && size == 0) {
        error = "the file is empty";
        return nullptr;
    }

    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        std::string why = sf_strerror(nullptr);
        error = "not a readable audio file (" + why + ")";
        return nullptr;
    }
    std::unique_ptr<SoundFile> file(new SoundFile());
    file->file_ = f;
    file->rate_ = info.samplerate;
    file->channels_ = info.channels;
    file->frames_ = info.frames;
    file->formatName_ = MajorFormatName(info.format);
    file->exactSeek_ = (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG &&
                       (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_OPUS;
    file->vorbis_ = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
    file->path_ = path;
    if (info.samplerate < 1000 || info.samplerate > 384000 || info.channels < 1 ||
        info.channels > 64) {
        error = "unsupported sample rate or channel count (" + std::to_string(info.samplerate) +
                " Hz, " + std::to_string(info.channels) + " channels)";
        return nullptr;
    }
    if (info.frames <= 0) {
        error = "the file holds no audio";
        return nullptr;
    }
    // Ogg reports an unknown length when the last page, and with it the end-of-stream mark, is
    // missing: the download or copy stopped short.
    if (info.frames >= (int64_t{1} << 50)) {
        error = "the file is truncated (its end is missing)";
        return nullptr;
    }
    // WAV and AIFF readers shorten the data to what is present and only note the shortfall in
    // their log; a header that promised more means the file was cut off.
    char log[2048] = {};
    sf_command(f, SFC_GET_LOG_INFO, log, sizeof log);
    for (const char* p = log; (p = std::strstr(p, "data :")) != nullptr; ++p) {
        const char* eol = std::strchr(p, '\n');
        const char* should = std::strstr(p, "(should be");
        if (should && (!eol || should < eol)) {
            error = "the file is truncated (its header promises more audio than it holds)";
            return nullptr;
        }
    }
    // Decoders return floats in [-1, 1]; integer formats are normalised the same way.
    sf_command(f, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    file->fresh_ = true;
    if (checkEnd && !file->CheckEnd(error)) return nullptr;
    return file;
}

bool SoundFile::CheckEnd(std::string& error) {
    // Compressed formats give their length from the header; reading the tail proves the body is
    // there too, without decoding the whole file (songs are streamed, not read at load).
    fresh_ = false;
    int64_t tail = std::min<int64_t>(frames_, 4096);
    std::vector<float> last(static_cast<size_t>(tail * channels_));
    bool tailOk = sf_seek(file_, frames_ - tail, SEEK_SET) >= 0 &&
                  sf_readf_float(file_, last.data(), tail) >= tail / 2;
    if (!tailOk) {
        error = "the file is truncated or damaged (its last part cannot be decoded)";
        return false;
    }
    if (!Seek(0)) {
        error = "the file cannot be rewound (" + LastError() + ")";
        return false;
    }
    return true;
}

int64_t SoundFile::Read(float* out, int64_t count) {
    fresh_ = false;
    sf_count_t n = sf_readf_float(file_, out, count);
    if (n <= 0 && sf_error(file_) != SF_ERR_NO_ERROR) return -1;
    return n;
}

bool SoundFile::Seek(int64_t frame) {
    if (!vorbis_) return sf_seek(file_, frame, SEEK_SET) >= 0;
    // The Vorbis reader's seeks land a little off the straight read's samples (for its first
    // few hundred frames) when it skips forward by under a couple of seconds, or lands near the
    // end of the file; from a freshly opened file, and away from the end, they are exact. So:
    // seek from a fresh handle, to the target or to a point well before the end, and decode
    // the rest of the way.
    constexpr int64_t kEndMargin = 65536;
    frame = std::clamp<int64_t>(frame, 0, frames_);
    if (!fresh_) {
        if (!spare_) spare_ = OpenSpare(path_);
        if (!spare_) return false;
        sf_close(file_);
        file_ = spare_.release();
    }
    fresh_ = false;
    const int64_t landing = std::min(frame, std::max<int64_t>(0, frames_ - kEndMargin));
    if (landing > 0 && sf_seek(file_, landing, SEEK_SET) < 0) return false;
    std::vector<float> skip;
    for (int64_t left = frame - landing; left > 0;) {
        const int64_t n = std::min<int64_t>(left, 4096);
        skip.resize(static_cast<size_t>(n * channels_));
        const sf_count_t got = sf_readf_float(file_, skip.data(), n);
        if (got <= 0) return false;
        left -= got;
    }
    if (frame == 0) fresh_ = true;  // still where a fresh handle starts
    return true;
}

void SoundFile::CloseHandle::operator()(sf_private_tag* handle) const {
    sf_close(handle);
}

SoundFile::Spare SoundFile::OpenSpare(const std::string& path) {
    SF_INFO info{};
    Spare f(sf_open(path.c_str(), SFM_READ, &info));
    if (f) sf_command(f.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return f;
}

void SoundFile::AdoptSpare(Spare handle) {
    if (!spare_ && vorbis_) spare_ = std::move(handle);
}

std::string SoundFile::LastError() const {
    return sf_strerror(file_);
}

}  // namespace platform
