#pragma once
// Measures a whole song once: its integrated loudness (EBU R128), its tempo and beat times,
// and how its energy spreads over the spectrum. Slow (it decodes the whole file): run it on a
// worker; it reports progress and stops early when asked.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace platform::media {

struct SongMeasure {
    double seconds = 0.0;
    // Integrated loudness in LUFS; -70 (the gate) for a silent file.
    double loudness = -70.0;
    // Beats per minute from the median gap between beats; 0 when no beat was found.
    double tempo = 0.0;
    // Beat times in seconds from the song's start.
    std::vector<float> beats;
    // Onsets found (note starts, hits): a song with beats has some near most of them.
    int onsets = 0;
    // Shares of the spectrum's energy below 250 Hz, from 250 Hz to 2 kHz and above (they add
    // up to 1), and the spectral centroid in Hz.
    double bass = 0.0, mid = 0.0, treble = 0.0;
    double centroid = 0.0;
};

// False with `error` when the file does not decode. `progress` (optional) is called with the
// share done, 0 to 1, now and then; `cancel` (optional) set stops it with "stopped".
bool AnalyseSong(const std::string& path, SongMeasure& out, std::string& error,
                 const std::function<void(float)>& progress = {},
                 const std::atomic<bool>* cancel = nullptr);

}  // namespace platform::media
