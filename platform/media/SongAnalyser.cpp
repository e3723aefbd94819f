#include "platform/media/SongAnalyser.h"

#include <aubio/aubio.h>
#include <dlfcn.h>
#include <ebur128.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace platform::media {

namespace {

constexpr uint_t kHop = 512;
constexpr uint_t kWindow = 1024;

// aubio is opened when a song is first measured, not linked: it brings in FFmpeg's libraries
// (over a hundred of them), and every program start, and every symbol the GL driver binds as
// it loads, would pay for searching them.
struct Aubio {
    decltype(&new_aubio_tempo) newTempo = nullptr;
    decltype(&del_aubio_tempo) delTempo = nullptr;
    decltype(&aubio_tempo_do) tempoDo = nullptr;
    decltype(&aubio_tempo_get_last_s) tempoLastS = nullptr;
    decltype(&new_aubio_pvoc) newPvoc = nullptr;
    decltype(&del_aubio_pvoc) delPvoc = nullptr;
    decltype(&aubio_pvoc_do) pvocDo = nullptr;
    decltype(&new_fvec) newFvec = nullptr;
    decltype(&del_fvec) delFvec = nullptr;
    decltype(&new_cvec) newCvec = nullptr;
    decltype(&del_cvec) delCvec = nullptr;
    decltype(&new_aubio_onset) newOnset = nullptr;
    decltype(&del_aubio_onset) delOnset = nullptr;
    decltype(&aubio_onset_do) onsetDo = nullptr;
    std::string error;  // why it could not be opened; empty when it was
};

template <class F>
bool Resolve(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

const Aubio& AubioLibrary() {
    static const Aubio a = [] {
        Aubio l;
        void* lib = dlopen("libaubio.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            l.error = std::string("the beat tracker (aubio) is missing: ") + (why ? why : "");
            return l;
        }
        // Kept open for the rest of the run: the measures in flight hold its functions.
        if (!Resolve(lib, "new_aubio_tempo", l.newTempo) ||
            !Resolve(lib, "del_aubio_tempo", l.delTempo) ||
            !Resolve(lib, "aubio_tempo_do", l.tempoDo) ||
            !Resolve(lib, "aubio_tempo_get_last_s", l.tempoLastS) ||
            !Resolve(lib, "new_aubio_pvoc", l.newPvoc) ||
            !Resolve(lib, "del_aubio_pvoc", l.delPvoc) ||
            !Resolve(lib, "aubio_pvoc_do", l.pvocDo) || !Resolve(lib, "new_fvec", l.newFvec) ||
            !Resolve(lib, "del_fvec", l.delFvec) || !Resolve(lib, "new_cvec", l.newCvec) ||
            !Resolve(lib, "del_cvec", l.delCvec) || !Resolve(lib, "new_aubio_onset", l.newOnset) ||
            !Resolve(lib, "del_aubio_onset", l.delOnset) ||
            !Resolve(lib, "aubio_onset_do", l.onsetDo)) {
            l.error = "the beat tracker (aubio) lacks a function the game needs";
        }
        return l;
    }();
    return a;
}

template <class T>
struct Freed {
    T* p = nullptr;
    void (*free)(T*) = nullptr;
    Freed(T* v, void (*f)(T*)) : p(v), free(f) {}
    ~Freed() {
        if (p) free(p);
    }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
};

void CloseSnd(SNDFILE* f) {
    sf_close(f);
}
void FreeEbu(ebur128_state* s) {
    ebur128_destroy(&s);
}

// What one pass through a song measures, hop by hop: its loudness, beats and onsets, and the
// weight of its spectrum in three bands and around its centroid.
struct Meters {
    const Aubio& au;
    Freed<ebur128_state> loudness;
    Freed<aubio_tempo_t> tempo;
    Freed<aubio_pvoc_t> pvoc;
    Freed<fvec_t> hop;
    Freed<fvec_t> beat;
    Freed<cvec_t> spectrum;
    Freed<aubio_onset_t> onset;
    Freed<fvec_t> onsetOut;
    const int channels;
    const double binHz;
    double bands[3] = {0, 0, 0};
    double weighted = 0.0, total = 0.0;

    Meters(const Aubio& au, int channels, uint_t rate)
        : au(au),
          loudness(ebur128_init(static_cast<unsigned>(channels), rate, EBUR128_MODE_I), FreeEbu),
          tempo(au.newTempo("default", kWindow, kHop, rate), au.delTempo),
          pvoc(au.newPvoc(kWindow, kHop), au.delPvoc),
          hop(au.newFvec(kHop), au.delFvec),
          beat(au.newFvec(2), au.delFvec),
          spectrum(au.newCvec(kWindow), au.delCvec),
          onset(au.newOnset("energy", kWindow, kHop, rate), au.delOnset),
          onsetOut(au.newFvec(1), au.delFvec),
          channels(channels),
          binHz(static_cast<double>(rate) / kWindow) {}

    bool ready() const {
        return loudness.p && tempo.p && pvoc.p && hop.p && beat.p && spectrum.p && onset.p &&
               onsetOut.p;
    }

    // One hop of interleaved frames, `got` of them (the rest of the hop is silence).
    void Measure(const float* block, sf_count_t got, SongMeasure& out) {
        ebur128_add_frames_float(loudness.p, block, static_cast<size_t>(got));
        for (uint_t i = 0; i < kHop; ++i) {
            float m = 0.0f;
            if (static_cast<sf_count_t>(i) < got) {
                for (int c = 0; c < channels; ++c)
                    m += block[static_cast<size_t>(i) * channels + c];
                m /= static_cast<float>(channels);
            }
            hop.p->data[i] = m;
        }
        au.tempoDo(tempo.p, hop.p, beat.p);
        if (beat.p->data[0] != 0.0f)
            out.beats.push_back(static_cast<float>(au.tempoLastS(tempo.p)));
        au.onsetDo(onset.p, hop.p, onsetOut.p);
        if (onsetOut.p->data[0] != 0.0f) ++out.onsets;
        au.pvocDo(pvoc.p, hop.p, spectrum.p);
        for (uint_t k = 1; k < spectrum.p->length; ++k) {
            const double hz = k * binHz;
            const double e = static_cast<double>(spectrum.p->norm[k]) * spectrum.p->norm[k];
            bands[hz < 250.0 ? 0 : hz < 2000.0 ? 1 : 2] += e;
            weighted += hz * e;
            total += e;
        }
    }

    // The song's figures from the whole pass.
    void Summarise(SongMeasure& out) {
        // The beat tracker goes on predicting beats through a song that has none (a held tone,
        // a drone): beats that are not matched by onsets are not the song's.
        if (out.onsets * 4 < static_cast<int>(out.beats.size())) out.beats.clear();
        double lufs = -70.0;
        if (ebur128_loudness_global(loudness.p, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs))
            out.loudness = std::max(lufs, -70.0);
        if (total > 0.0) {
            out.bass = bands[0] / total;
            out.mid = bands[1] / total;
            out.treble = bands[2] / total;
            out.centroid = weighted / total;
        }
        // The median gap between beats, past the first few the tracker needs to lock on.
        if (out.beats.size() >= 4) {
            std::vector<float> gaps;
            for (size_t i = std::min<size_t>(2, out.beats.size() - 3) + 1; i < out.beats.size();
                 ++i)
                gaps.push_back(out.beats[i] - out.beats[i - 1]);
            std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2),
                             gaps.end());
            const float gap = gaps[gaps.size() / 2];
            if (gap > 0.0f) out.tempo = 60.0 / gap;
        }
    }
};

// Reads the whole file through the meters; false with `error` when stopped. `done` is the
// frames read.
bool ReadThrough(SNDFILE* file, const SF_INFO& info, Meters& meters, SongMeasure& out,
                 int64_t& done, const std::function<void(float)>& progress,
                 const std::atomic<bool>* cancel, std::string& error) {
    std::vector<float> block(static_cast<size_t>(kHop) * static_cast<size_t>(info.channels));
    int reports = 0;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            error = "stopped";
            return false;
        }
        const sf_count_t got = sf_readf_float(file, block.data(), kHop);
        if (got <= 0) break;
        meters.Measure(block.data(), got, out);
        done += got;
        if (progress && done * 16 / info.frames > reports) {
            reports = static_cast<int>(done * 16 / info.frames);
            progress(
                static_cast<float>(std::min<double>(1.0, static_cast<double>(done) / info.frames)));
        }
    }
    return true;
}

}  // namespace

bool AnalyseSong(const std::string& path, SongMeasure& out, std::string& error,
                 const std::function<void(float)>& progress, const std::atomic<bool>* cancel) {
    out = SongMeasure{};
    SF_INFO info{};
    Freed<SNDFILE> file(sf_open(path.c_str(), SFM_READ, &info), CloseSnd);
    if (!file.p) {
        error = "not a sound file the game can play";
        return false;
    }
    if (info.frames <= 0 || info.samplerate <= 0 || info.channels <= 0) {
        error = "holds no sound";
        return false;
    }
    const uint_t rate = static_cast<uint_t>(info.samplerate);
    const Aubio& au = AubioLibrary();
    if (!au.error.empty()) {
        error = au.error;
        return false;
    }
    Meters meters(au, info.channels, rate);
    if (!meters.ready()) {
        error = "the song's measure could not be set up";
        return false;
    }
    int64_t done = 0;
    if (!ReadThrough(file.p, info, meters, out, done, progress, cancel, error)) return false;
    if (done <= 0) {
        error = "does not decode";
        return false;
    }
    // A body that ends well before the length its header gives would play a part of the song
    // and loop: a damaged file (or one the decoder reads only in part) is said to be one.
    if (static_cast<double>(done) < 0.95 * static_cast<double>(info.frames)) {
        error = "stops at " + std::to_string(done / rate) + " s of " +
                std::to_string(info.frames / rate) + " s";
        return false;
    }
    out.seconds = static_cast<double>(done) / rate;
    meters.Summarise(out);
    if (progress) progress(1.0f);
    return true;
}

}  // namespace platform::media
