// The measure where the analysis libraries are not built in (the browser build): the length
// alone, at the game's own level, with no beats, so a song still plays and looks like one.
#include <sndfile.h>

#include "platform/media/SongAnalyser.h"

namespace platform::media {

bool AnalyseSong(const std::string& path, SongMeasure& out, std::string& error,
                 const std::function<void(float)>& progress, const std::atomic<bool>*) {
    out = SongMeasure{};
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        error = "not a sound file the game can play";
        return false;
    }
    sf_close(f);
    if (info.frames <= 0 || info.samplerate <= 0) {
        error = "holds no sound";
        return false;
    }
    out.seconds = static_cast<double>(info.frames) / info.samplerate;
    out.loudness = -14.0;
    out.mid = 1.0;
    out.centroid = 1000.0;
    if (progress) progress(1.0f);
    return true;
}

}  // namespace platform::media
