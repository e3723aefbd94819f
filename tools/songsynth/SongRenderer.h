#pragma once
// Renders a Score to a stereo buffer: drums, bass, pad, arpeggio and lead on their own buses,
// sidechain ducking from the kick, reverb and echo sends, a whole-mix filter sweep per
// section, then loudness normalisation and peak limiting.

#include "tools/audiokit/Dsp.h"
#include "tools/songsynth/Score.h"

#include <vector>

namespace tools {

struct RenderedSong {
    std::vector<float> left, right;
    int sampleRate = 44100;
    float rmsDb = 0.0f, peak = 0.0f;
    double Seconds() const { return double(left.size()) / sampleRate; }
};

class SongRenderer {
public:
    SongRenderer(const Score& score, int sampleRate, float targetRmsDb);
    RenderedSong Render();

private:
    struct Bus {
        std::vector<float> l, r;
        void Resize(size_t n) { l.assign(n, 0.0f); r.assign(n, 0.0f); }
    };
    struct Note {
        double start;    // seconds
        double length;   // seconds
        int midi;
        float velocity;  // 0..1
        int glideFrom = -1;  // legato: the pitch slides in from this note
    };

    double StepSeconds() const { return 60.0 / score_.bpm / 4.0; }
    double StepTime(long step) const;  // start of a 16th step, with swing
    std::vector<int> ChordTones(const Chord& c, int low) const;  // 3 or 4 midi notes from low

    void Arrange();
    void RenderDrums();
    void RenderTonal(const std::vector<Note>& notes, const nlohmann::json& cfg, const char* kind,
                     Bus& bus);
    void Mix(RenderedSong& out);

    void Kick(double t, float vel);
    void Snare(double t, float vel, bool clap);
    void Hat(double t, float vel, bool open);
    void Perc(double t, float vel);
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
    float targetRmsDb_;
    size_t length_ = 0;
    double musicSeconds_ = 0.0;
    Bus drums_, bass_, pad_, arp_, lead_, reverbSend_, delaySend_;
    std::vector<double> kickTimes_;
    std::vector<std::pair<double, float>> lowpass_;  // (time, cutoff) breakpoints
    std::vector<Note> bassNotes_, padNotes_, arpNotes_, leadNotes_;
    struct DrumHit { double t; char lane; float vel; };
    std::vector<DrumHit> hits_;
    std::vector<std::pair<double, double>> risers_;
    std::vector<std::pair<double, bool>> crashes_;
    Rng rng_;
};

}  // namespace tools
