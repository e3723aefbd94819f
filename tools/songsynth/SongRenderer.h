#pragma once
// Renders a Score to a stereo buffer: drums and percussion, then bass, pad, chord stabs,
// arpeggio and lead on their own buses (each with optional chorus and bit crushing),
// sidechain ducking from the kick, reverb and echo sends, whole-mix filter sweeps and stops
// per section, an air shelf, then loudness normalisation with true-peak limiting.

#include "tools/audiokit/Dsp.h"
#include "tools/songsynth/Score.h"

#include <vector>

namespace tools {

// Decoded Vorbis overshoots the encoder's input by a few tenths of a dB at most; this leaves
// room for that under the -1 dBTP the songs promise.
constexpr double kTruePeakCeiling = -2.3;
// What the decoded file may reach: a little under the -1 dBTP the songs promise.
constexpr double kDecodedTruePeakMax = -1.3;
// Seconds rendered after the last bar: the final hit's reverb rings out, then a short fade
// takes the last trace of it to silence.
constexpr double kTailSeconds = 3.0;

struct RenderedSong {
    std::vector<float> left, right;
    int sampleRate = 48000;
    double lufs = 0.0, truePeakDb = 0.0;
    nlohmann::json sections = nlohmann::json::array();  // name, start (s), bars, kick (bool)
    double Seconds() const { return double(left.size()) / sampleRate; }
};

class SongRenderer {
  public:
    SongRenderer(const Score& score, int sampleRate, double targetLufs);
    RenderedSong Render();

  private:
    struct Bus {
        std::vector<float> l, r;
        void Resize(size_t n) {
            l.assign(n, 0.0f);
            r.assign(n, 0.0f);
        }
    };
    struct Note {
        double start;   // seconds
        double length;  // seconds
        int midi;
        float velocity;      // 0..1
        int glideFrom = -1;  // legato: the pitch slides in from this note
    };

    double StepSeconds() const { return 60.0 / score_.bpm / 4.0; }
    void BuildTempoMap();
    double StepAt(long step) const;    // start of a 16th step on the tempo map, without swing
    double StepDur(long step) const;   // its length
    double StepTime(long step) const;  // start of a 16th step, with swing
    std::vector<int> ChordTones(const Chord& c, int low) const;  // 3 or 4 midi notes from low

    void Arrange();
    void RenderDrums();
    void RenderTonal(const std::vector<Note>& notes, const nlohmann::json& cfg, const char* kind,
                     Bus& bus);
    void BusEffects(Bus& bus, const nlohmann::json& cfg);
    void Mix(RenderedSong& out);

    void Kick(double t, float vel);
    void Snare(double t, float vel, bool clap);
    void Hat(double t, float vel, bool open);
    void Perc(double t, float vel);
    void Tom(double t, float vel);
    void Rim(double t, float vel);
    void Shaker(double t, float vel);
    void Ride(double t, float vel);
    static char LaneCode(const std::string& lane);
    void Crash(double t, bool impact);  // impact: with the sub drop of a section start
    void Riser(double t, double length);

    void Add(Bus& bus, size_t at, float l, float r) {
        if (at < bus.l.size()) {
            bus.l[at] += l;
            bus.r[at] += r;
        }
    }

    const Score& score_;
    int sr_;
    double targetLufs_;
    size_t length_ = 0;
    double musicSeconds_ = 0.0;
    Bus drums_, bass_, pad_, stab_, arp_, lead_, reverbSend_, delaySend_;
    nlohmann::json sections_ = nlohmann::json::array();
    std::vector<double> stepStart_;                   // tempo map: start of every 16th step
    std::vector<std::pair<double, double>> gaps_;     // stops: silent spans
    std::vector<std::pair<double, float>> highpass_;  // (time, cutoff) breakpoints
    std::vector<double> kickTimes_;
    std::vector<std::pair<double, float>> lowpass_;  // (time, cutoff) breakpoints
    std::vector<Note> bassNotes_, padNotes_, stabNotes_, arpNotes_, leadNotes_;
    struct DrumHit {
        double t;
        char lane;
        float vel;
    };
    std::vector<DrumHit> hits_;
    std::vector<std::pair<double, double>> risers_;
    std::vector<std::pair<double, bool>> crashes_;
    Rng rng_;
};

}  // namespace tools
