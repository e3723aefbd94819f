/*
 * Tells a song by its name, reads the length and tags a list shows, and hashes a file's bytes. The
 * name check looks at the ending alone and does not open the file. Reading tries a plain open,
 * then libsndfile, and returns at the first failure with its problem set; TagLib, where built in,
 * only refines the tags. The calls share no state.
 */
#include "platform/media/SongFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#ifdef PULSEHOP_MEDIA_TAGLIB
#include <fileref.h>
#include <tag.h>
#endif

namespace platform::media {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Ending(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/my.songs/track" has no ending, "/a/B.MP3"
    // gives ".mp3".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Lower(path.substr(dot));
}

// Tags may hold line breaks and other control characters; a list row shows one line.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    const size_t b = s.find_first_not_of(' ');
    const size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

bool HasSongExtension(const std::string& path) {
    const std::string e = Ending(path);
    return e == ".mp3" || e == ".ogg" || e == ".oga" || e == ".flac" || e == ".wav" || e == ".opus";
}

SongFileInfo ReadSongFile(const std::string& path) {
    SongFileInfo info;
    // The reason a player can act on comes from the system, before libsndfile's own words.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        info.problem = SongFileInfo::Problem::Unreadable;
        info.systemReason = std::strerror(errno);
        return info;
    }
    close(fd);
    SF_INFO sfinfo{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &sfinfo);
    if (!f) {
        info.problem = SongFileInfo::Problem::NotSound;
        return info;
    }
    if (sfinfo.frames <= 0 || sfinfo.samplerate <= 0 || sfinfo.channels <= 0) {
        sf_close(f);
        info.problem = SongFileInfo::Problem::Silent;
        return info;
    }
    info.seconds = static_cast<double>(sfinfo.frames) / sfinfo.samplerate;
    // The string belongs to the open handle, so it is copied before sf_close.
    if (const char* t = sf_get_string(f, SF_STR_TITLE)) info.title = OneLine(t);
    if (const char* a = sf_get_string(f, SF_STR_ARTIST)) info.artist = OneLine(a);
    sf_close(f);
    info.playable = true;
#ifdef PULSEHOP_MEDIA_TAGLIB
    const std::string e = Ending(path);
    // For these two endings TagLib's non-empty tags replace libsndfile's; elsewhere it is asked
    // only when the title is empty.
    if (info.title.empty() || e == ".mp3" || e == ".opus") {
        TagLib::FileRef ref(path.c_str(), false);
        if (!ref.isNull() && ref.tag()) {
            const std::string t = OneLine(ref.tag()->title().to8Bit(true));
            const std::string a = OneLine(ref.tag()->artist().to8Bit(true));
            if (!t.empty()) info.title = t;
            if (!a.empty()) info.artist = a;
        }
    }
#endif
    return info;
}

// Empty when the file cannot be opened; a file of no bytes still gives 16 digits.
std::string ContentHash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    uint64_t h = 1469598103934665603ULL;
    char buf[1 << 16];
    // The last, short read fails yet leaves bytes to hash: 70000 bytes come as 65536, then 4464,
    // and the break ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            h = (h ^ static_cast<unsigned char>(buf[i])) * 1099511628211ULL;
        if (!in) break;
    }
    // Sixteen zero-padded digits and the terminator.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

}  // namespace platform::media
