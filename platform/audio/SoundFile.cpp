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

std::unique_ptr<SoundFile> SoundFile::Open(const std::string& path, std::string& error) {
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

    // Compressed formats give their length from the header; reading the tail proves the body is
    // there too, without decoding the whole file (songs are streamed, not read at load).
    int64_t tail = std::min<int64_t>(info.frames, 4096);
    std::vector<float> probe(static_cast<size_t>(tail * info.channels));
    bool tailOk = sf_seek(f, info.frames - tail, SEEK_SET) >= 0 &&
                  sf_readf_float(f, probe.data(), tail) >= tail / 2;
    if (!tailOk) {
        error = "the file is truncated or damaged (its last part cannot be decoded)";
        return nullptr;
    }
    if (sf_seek(f, 0, SEEK_SET) < 0) {
        error = "the file cannot be rewound (" + std::string(sf_strerror(f)) + ")";
        return nullptr;
    }
    return file;
}

int64_t SoundFile::Read(float* out, int64_t count) {
    sf_count_t n = sf_readf_float(file_, out, count);
    if (n <= 0 && sf_error(file_) != SF_ERR_NO_ERROR) return -1;
    return n;
}

bool SoundFile::Seek(int64_t frame) {
    return sf_seek(file_, frame, SEEK_SET) >= 0;
}

std::string SoundFile::LastError() const {
    return sf_strerror(file_);
}

}  // namespace platform
