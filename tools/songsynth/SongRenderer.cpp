/*
 * Synthesises a whole song from a Score into two sample buffers. Render first has Arrange turn the
 * step patterns into lists of notes and drum hits timed in seconds, which also fixes the song
 * length used to size the buses. RenderDrums then sums the hits into the drum bus and the reverb
 * send, and Mix renders the tonal parts one at a time, adds echo and reverb, applies the master
 * filters and brings the result to the target loudness. The stages share their data through
 * members that are appended to or emptied on the way, so they must run in this order, once per
 * renderer. Random values come from the score's seed or from note positions, so a score renders
 * the same way again.
 */
#include "tools/songsynth/SongRenderer.h"

#include "tools/audiokit/Loudness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace tools {

namespace {

// A missing key and a value of another type both give the fallback, so a number written as a
// string is ignored rather than reported.
float Get(const nlohmann::json& cfg, const char* key, float fallback) {
    auto it = cfg.find(key);
    return it != cfg.end() && it->is_number() ? it->get<float>() : fallback;
}

// Constant-power pan: p in [-1, 1].
void PanGains(float p, float& gl, float& gr) {
    // Maps p to an angle from 0 to a quarter turn, so the squares of the two gains sum to 1. The
    // centre gives 0.707 on both sides, and -1 gives 1 and 0.
    float a = (std::clamp(p, -1.0f, 1.0f) + 1.0f) * kPi * 0.25f;
    gl = std::cos(a);
    gr = std::sin(a);
}

// cents and octave are offsets from the note's pitch, which RenderTonal folds into one frequency
// ratio; pan goes through PanGains.
struct OscSpec {
    Wave wave;
    float cents, octave, gain, pan;
};

enum class FilterMode { Low, Band, High };

// A playable instrument: oscillators, a filter (low, band or high pass, two or four poles)
// with its own envelope and an LFO, an ADSR amplifier, optional two-operator FM, pulse-width
// modulation and delayed vibrato.
struct Patch {
    FilterMode filter = FilterMode::Low;
    // Four or more switches on a second filter stage; smaller values leave one stage.
    int poles = 2;
    float lfoHz = 0, lfoDepth = 0;  // cutoff wobble, octaves either way
    float pwmDepth = 0, pwmHz = 0.7f;
    std::vector<OscSpec> oscs;
    // cutoff is the resting frequency in Hz, and env is how far above it a note starts, as a
    // multiple: 260 Hz with env 9 opens at 2600 Hz and falls back with time constant envDecay.
    float cutoff = 2000, reso = 0.8f, env = 0, envDecay = 0.15f;
    float attack = 0.005f, decay = 0.3f, sustain = 1.0f, release = 0.1f;
    // A drive of 1 or less bypasses the saturation entirely.
    float drive = 1.0f, gain = 1.0f;
    // A ratio of 0 turns FM off. The index starts at fmIndex and settles at a quarter of it.
    float fmRatio = 0, fmIndex = 0, fmDecay = 0.3f;
    float vibrato = 0, vibratoRate = 5.5f, vibratoDelay = 0.2f;
    float pulseWidth = 0.5f, noise = 0;
    float glide = 0;  // seconds a legato note takes to slide from the previous pitch
};

// Builds an instrument in two passes: a preset chosen by kind and wave, then single settings from
// cfg laid over it. An unknown wave takes the last branch of its kind, and a kind not listed is
// treated as a lead. An unknown filter name is the one setting that throws.
Patch MakePatch(const std::string& kind, const nlohmann::json& cfg) {
    // The default names supersaw for pads, pluck for arps and saw elsewhere have no branch of
    // their own in their kind, so they reach its final else, which holds the default sound.
    const std::string wave = cfg.value("wave", std::string(kind == "pad"    ? "supersaw"
                                                           : kind == "bass" ? "saw"
                                                           : kind == "arp"  ? "pluck"
                                                                            : "saw"));
    Patch p;
    if (kind == "bass") {
        p.attack = 0.003f, p.decay = 0.25f, p.sustain = 0.8f, p.release = 0.04f;
        if (wave == "acid") {
            // One saw through a screaming four-pole filter that snaps shut on every note.
            p.oscs = {{Wave::Saw, 0, 0, 0.9f, 0}, {Wave::Sine, 0, -1, 0.35f, 0}};
            p.cutoff = 260, p.reso = 3.2f, p.env = 9.0f, p.envDecay = 0.09f, p.drive = 2.2f,
            p.poles = 4;
            p.sustain = 0.6f;
        } else if (wave == "wobble") {
            // With no envelope set, the movement comes from the LFO alone: 1.8 octaves either way
            // takes the 420 Hz cutoff from about 121 to 1463 Hz, four times a second unless
            // lfoBeats ties it to the tempo.
            p.oscs = {{Wave::Saw, -6, 0, 0.6f, 0},
                      {Wave::Square, 6, 0, 0.5f, 0},
                      {Wave::Sine, 0, 0, 0.5f, 0}};
            p.cutoff = 420, p.reso = 2.0f, p.drive = 2.5f, p.lfoDepth = 1.8f, p.lfoHz = 4.0f;
        } else if (wave == "pluck") {
            p.oscs = {{Wave::Square, 0, 0, 0.7f, 0}, {Wave::Sine, 0, 0, 0.6f, 0}};
            p.pulseWidth = 0.3f, p.cutoff = 380, p.reso = 1.2f, p.env = 6.0f, p.envDecay = 0.06f;
            p.decay = 0.14f, p.sustain = 0.25f, p.drive = 1.4f;
        } else if (wave == "sub") {
            p.oscs = {{Wave::Sine, 0, 0, 1.0f, 0}, {Wave::Triangle, 0, 1, 0.15f, 0}};
            p.cutoff = 2000, p.drive = 2.0f;
        } else if (wave == "reese") {
            p.oscs = {{Wave::Saw, -9, 0, 0.6f, 0},
                      {Wave::Saw, 9, 0, 0.6f, 0},
                      {Wave::Sine, 0, 0, 0.5f, 0}};
            p.cutoff = 600, p.reso = 1.0f, p.env = 1.0f, p.drive = 1.3f;
        } else if (wave == "fm") {
            p.oscs = {{Wave::Sine, 0, 0, 1.0f, 0}};
            p.fmRatio = 1.0f, p.fmIndex = 3.0f, p.fmDecay = 0.2f, p.cutoff = 1500, p.drive = 1.5f;
        } else {
            // A sine at the note's own pitch runs beside the bright wave, which keeps the
            // fundamental solid while the filter closes on the harmonics.
            p.oscs = {{wave == "square" ? Wave::Square : Wave::Saw, 0, 0, 0.8f, 0},
                      {Wave::Sine, 0, 0, 0.6f, 0}};
            p.cutoff = 320, p.reso = 1.4f, p.env = 5.0f, p.envDecay = 0.12f, p.drive = 1.5f;
        }
    } else if (kind == "pad") {
        p.attack = 0.35f, p.decay = 1.0f, p.sustain = 1.0f, p.release = 0.7f;
        if (wave == "choir") {
            // Saws through a vowel-like band: breathy voices rather than synth strings.
            p.oscs = {{Wave::Saw, -8, 0, 0.5f, -0.6f},
                      {Wave::Saw, 8, 0, 0.5f, 0.6f},
                      {Wave::Saw, 0, 1, 0.25f, 0}};
            // The band filter set here stays unless the recipe names another, since an absent
            // filter key leaves the preset alone.
            p.filter = FilterMode::Band, p.cutoff = 900, p.reso = 1.6f, p.noise = 0.04f;
            p.attack = 0.5f, p.release = 1.2f, p.vibrato = 0.06f, p.vibratoRate = 4.5f,
            p.vibratoDelay = 0.4f;
        } else if (wave == "glass") {
            p.oscs = {{Wave::Sine, 0, 0, 0.8f, -0.4f}, {Wave::Sine, 7, 1, 0.3f, 0.4f}};
            p.fmRatio = 3.0f, p.fmIndex = 1.4f, p.fmDecay = 1.2f, p.cutoff = 9000;
            p.attack = 0.08f, p.release = 1.0f;
        } else if (wave == "pwm") {
            // The two squares sit on opposite sides. While pwmDepth is above 0, the pulse width
            // swings around 0.5 and pulseWidth is overridden, here between 0.2 and 0.8.
            p.oscs = {{Wave::Square, -7, 0, 0.5f, -0.7f}, {Wave::Square, 7, 0, 0.5f, 0.7f}};
            p.pwmDepth = 0.3f, p.pwmHz = 0.6f, p.cutoff = 3000, p.attack = 0.25f, p.release = 0.6f;
        } else if (wave == "strings") {
            p.oscs = {{Wave::Saw, -6, 0, 0.5f, -0.7f}, {Wave::Saw, 6, 0, 0.5f, 0.7f}};
            p.cutoff = 1600, p.attack = 0.6f, p.release = 1.0f;
        } else if (wave == "organ") {
            p.oscs = {{Wave::Sine, 0, 0, 0.6f, -0.3f},
                      {Wave::Sine, 2, 1, 0.3f, 0.3f},
                      {Wave::Sine, -2, 2, 0.15f, -0.3f}};
            p.cutoff = 5000, p.attack = 0.05f, p.release = 0.3f;
        } else if (wave == "square") {
            p.oscs = {{Wave::Square, -5, 0, 0.5f, -0.6f}, {Wave::Square, 5, 0, 0.5f, 0.6f}};
            p.cutoff = 1800, p.attack = 0.2f, p.release = 0.5f;
        } else {
            // Detuning and pan run in parallel, flat voices to the left and sharp ones to the
            // right, so the stack is wide yet centred in pitch and level.
            p.oscs = {{Wave::Saw, -14, 0, 0.35f, -0.9f},
                      {Wave::Saw, -7, 0, 0.35f, -0.45f},
                      {Wave::Saw, 0, 0, 0.35f, 0},
                      {Wave::Saw, 7, 0, 0.35f, 0.45f},
                      {Wave::Saw, 14, 0, 0.35f, 0.9f}};
            p.cutoff = 2200, p.reso = 0.7f;
        }
    } else if (kind == "arp") {
        // Sustain 0 lets a note die away by itself even while held, so lengthening an arp note
        // mostly exposes more of its decay.
        p.attack = 0.002f, p.decay = 0.22f, p.sustain = 0.0f, p.release = 0.05f;
        if (wave == "bell") {
            p.oscs = {{Wave::Sine, 0, 0, 1.0f, 0}};
            p.fmRatio = 3.5f, p.fmIndex = 4.0f, p.fmDecay = 0.4f, p.cutoff = 8000;
            p.decay = 0.7f, p.release = 0.2f;
        } else if (wave == "marimba") {
            p.oscs = {{Wave::Sine, 0, 0, 1.0f, 0}};
            // The very short FM decay confines the bright overtones to the strike; what rings on
            // is close to a plain sine.
            p.fmRatio = 4.0f, p.fmIndex = 2.2f, p.fmDecay = 0.03f, p.cutoff = 9000;
            p.decay = 0.25f, p.release = 0.08f;
        } else if (wave == "saw") {
            p.oscs = {{Wave::Saw, -6, 0, 0.6f, -0.3f}, {Wave::Saw, 6, 0, 0.6f, 0.3f}};
            p.cutoff = 2400, p.reso = 1.0f, p.env = 3.0f, p.envDecay = 0.07f, p.decay = 0.18f;
        } else if (wave == "square") {
            p.oscs = {{Wave::Square, 0, 0, 0.8f, 0}};
            p.cutoff = 2500, p.env = 2.0f, p.envDecay = 0.08f, p.decay = 0.15f;
        } else {
            p.oscs = {{Wave::Saw, 0, 0, 0.7f, 0}, {Wave::Square, 3, 0, 0.4f, 0}};
            p.cutoff = 900, p.reso = 1.2f, p.env = 6.0f, p.envDecay = 0.09f;
        }
    } else if (kind == "stab") {
        // The middling sustain lets a short stab sound struck while one held with dashes keeps
        // sounding.
        p.attack = 0.003f, p.decay = 0.18f, p.sustain = 0.35f, p.release = 0.08f;
        if (wave == "organ") {
            p.oscs = {{Wave::Sine, 0, 0, 0.6f, -0.3f},
                      {Wave::Sine, 0, 1, 0.4f, 0.3f},
                      {Wave::Square, 0, 2, 0.08f, 0}};
            p.cutoff = 6000, p.sustain = 0.8f, p.decay = 0.4f;
        } else if (wave == "epiano") {
            p.oscs = {{Wave::Sine, 0, 0, 1.0f, 0}};
            p.fmRatio = 1.0f, p.fmIndex = 1.8f, p.fmDecay = 0.25f, p.cutoff = 7000, p.decay = 0.6f,
            p.sustain = 0.2f;
        } else {
            p.oscs = {{Wave::Saw, -10, 0, 0.5f, -0.6f},
                      {Wave::Saw, 10, 0, 0.5f, 0.6f},
                      {Wave::Saw, 0, 1, 0.3f, 0}};
            p.cutoff = 1600, p.reso = 1.0f, p.env = 3.0f, p.envDecay = 0.1f;
        }
    } else {  // lead
        p.attack = 0.01f, p.decay = 0.3f, p.sustain = 0.85f, p.release = 0.12f;
        p.vibrato = 0.2f;
        // Struck and plucked leads jump to a new pitch; the others slide for 45 ms, but only on
        // notes that Arrange marked as legato.
        p.glide = wave == "bell" || wave == "pluck" ? 0.0f : 0.045f;
        if (wave == "square") {
            p.oscs = {{Wave::Square, -4, 0, 0.6f, -0.1f}, {Wave::Square, 4, 0, 0.6f, 0.1f}};
            p.pulseWidth = 0.35f, p.cutoff = 3000, p.reso = 0.9f;
        } else if (wave == "acid") {
            p.oscs = {{Wave::Saw, 0, 0, 0.9f, 0}, {Wave::Square, 5, -1, 0.3f, 0}};
            p.cutoff = 700, p.reso = 3.0f, p.env = 6.0f, p.envDecay = 0.12f, p.drive = 2.0f,
            p.poles = 4;
            p.vibrato = 0.0f;
        } else if (wave == "pwm") {
            p.oscs = {{Wave::Square, -5, 0, 0.6f, -0.2f}, {Wave::Square, 5, 0, 0.6f, 0.2f}};
            p.pwmDepth = 0.35f, p.pwmHz = 3.0f, p.cutoff = 4200, p.reso = 0.8f;
        } else if (wave == "whistle") {
            // A sine with breath around it, high and pure.
            p.oscs = {{Wave::Sine, 0, 0, 0.9f, 0}, {Wave::Sine, 0, 1, 0.08f, 0}};
            p.noise = 0.05f, p.cutoff = 9000, p.vibrato = 0.22f, p.vibratoRate = 5.8f;
        } else if (wave == "bell") {
            p.oscs = {{Wave::Sine, 0, 0, 1.0f, 0}, {Wave::Triangle, 0, 1, 0.15f, 0}};
            p.fmRatio = 2.0f, p.fmIndex = 2.5f, p.fmDecay = 0.5f, p.cutoff = 7000;
            p.decay = 0.8f, p.sustain = 0.3f, p.release = 0.3f, p.vibrato = 0.1f;
        } else if (wave == "pluck") {
            p.oscs = {{Wave::Saw, -5, 0, 0.6f, -0.15f}, {Wave::Square, 5, 0, 0.4f, 0.15f}};
            p.cutoff = 1500, p.reso = 1.1f, p.env = 4.0f, p.envDecay = 0.12f;
            p.decay = 0.35f, p.sustain = 0.25f, p.vibrato = 0.0f;
        } else if (wave == "flute") {
            p.oscs = {{Wave::Sine, 0, 0, 0.8f, 0}, {Wave::Triangle, 0, 1, 0.12f, 0}};
            p.noise = 0.03f, p.cutoff = 4500, p.vibrato = 0.15f, p.vibratoRate = 5.0f;
        } else {
            p.oscs = {{Wave::Saw, -7, 0, 0.6f, -0.15f},
                      {Wave::Saw, 7, 0, 0.6f, 0.15f},
                      {Wave::Sine, 0, -1, 0.35f, 0}};
            p.cutoff = 2600, p.reso = 1.0f, p.env = 1.5f, p.envDecay = 0.2f, p.drive = 1.2f;
        }
    }
    // From here on cfg wins wherever it holds a number, and the preset's value is the fallback, so
    // an override must come after the preset has been chosen.
    p.cutoff = Get(cfg, "cutoff", p.cutoff);
    p.reso = Get(cfg, "reso", p.reso);
    p.env = Get(cfg, "env", p.env);
    p.envDecay = Get(cfg, "envDecay", p.envDecay);
    p.attack = Get(cfg, "attack", p.attack);
    p.decay = Get(cfg, "decay", p.decay);
    p.sustain = Get(cfg, "sustain", p.sustain);
    p.release = Get(cfg, "release", p.release);
    p.drive = Get(cfg, "drive", p.drive);
    p.gain = Get(cfg, "gain", 1.0f);
    p.vibrato = Get(cfg, "vibrato", p.vibrato);
    p.fmIndex = Get(cfg, "fmIndex", p.fmIndex);
    p.glide = Get(cfg, "glide", p.glide);
    p.noise = Get(cfg, "noise", p.noise);
    p.poles = int(Get(cfg, "poles", float(p.poles)));
    p.pwmDepth = Get(cfg, "pwm", p.pwmDepth);
    p.pwmHz = Get(cfg, "pwmRate", p.pwmHz);
    p.lfoDepth = Get(cfg, "lfoDepth", p.lfoDepth);
    p.lfoHz = Get(cfg, "lfoRate", p.lfoHz);
    p.pulseWidth = Get(cfg, "pulseWidth", p.pulseWidth);
    // Both the short and the long names are accepted. Empty keeps the preset's mode, and anything
    // else stops the render with the instrument named in the message.
    const std::string mode = cfg.value("filter", std::string());
    if (mode == "bp" || mode == "band")
        p.filter = FilterMode::Band;
    else if (mode == "hp" || mode == "high")
        p.filter = FilterMode::High;
    else if (mode == "lp" || mode == "low")
        p.filter = FilterMode::Low;
    else if (!mode.empty())
        throw std::runtime_error(kind + ": unknown filter \"" + mode + "\" (lp, bp or hp)");
    // Scales the spread of the stack without moving its centre: 0 puts the voices in tune, and 2
    // widens the supersaw's 14 cents to 28. Octave offsets are left as they are.
    float detune = Get(cfg, "detune", 1.0f);
    for (auto& o : p.oscs) o.cents *= detune;
    return p;
}

}  // namespace

// The score's seed feeds the generator that Arrange draws from for velocity spread, so changing it
// varies the feel and not the notes.
SongRenderer::SongRenderer(const Score& score, int sampleRate, double targetLufs)
    : score_(score), sr_(sampleRate), targetLufs_(targetLufs), rng_(score.seed) {}

// Fills stepStart_ with the start time of each sixteenth, plus one last entry for the end of the
// song, so a step's length is the difference of two neighbours. Times are accumulated, which lets
// tempo changes shift what follows. At 120 BPM a step lasts 60 / 120 / 4 = 0.125 s.
void SongRenderer::BuildTempoMap() {
    long total = 0;
    for (const Section& sec : score_.sections) total += long(sec.bars) * 16;
    stepStart_.assign(size_t(total) + 1, 0.0);
    long step = 0;
    double t = 0.0;
    for (const Section& sec : score_.sections) {
        // A section without a start tempo takes the song's, and one without an end tempo holds its
        // start.
        const double from = sec.tempoFrom > 0.0f ? sec.tempoFrom : score_.bpm;
        const double to = sec.tempoTo > 0.0f ? sec.tempoTo : from;
        const long n = long(sec.bars) * 16;
        // The tempo is sampled in the middle of a step, so a ramp averages to the mean of its
        // ends. One bar from 100 to 120 BPM starts at 100.625 and finishes at 119.375.
        for (long k = 0; k < n; ++k, ++step) {
            // A ramp moves the tempo evenly across the section's steps.
            const double bpm = from + (to - from) * (double(k) + 0.5) / double(n);
            stepStart_[size_t(step)] = t;
            t += 60.0 / bpm / 4.0;
        }
    }
    stepStart_[size_t(total)] = t;
}

// Looks up grid time without swing. Negative steps clamp to 0, and steps past the map continue at
// the length given by StepSeconds, so callers need no bounds check.
double SongRenderer::StepAt(long step) const {
    if (stepStart_.empty()) return 0.0;
    const size_t last = stepStart_.size() - 1;
    if (step < 0) return 0.0;
    if (size_t(step) <= last) return stepStart_[size_t(step)];
    return stepStart_[last] + double(size_t(step) - last) * StepSeconds();
}

// Taken as a difference of map entries, so it follows tempo ramps.
double SongRenderer::StepDur(long step) const {
    return StepAt(step + 1) - StepAt(step);
}

// Odd sixteenths come late by the swing fraction of their own length: swing 0.2 at 120 BPM delays
// them by 25 ms. Even steps, and so bar lines, stay on the grid.
double SongRenderer::StepTime(long step) const {
    double t = StepAt(step);
    if (step % 2 == 1) t += score_.swing * StepDur(step);
    return t;
}

// Stacks diatonic thirds on the chord's degree, then moves each tone into the octave that starts
// at low. This produces inversions that keep neighbouring chords close together. In C minor with
// low = 53, degree 1 has pitch classes 0, 3 and 7, which become 60, 63 and 55 and are returned as
// 55, 60, 63.
std::vector<int> SongRenderer::ChordTones(const Chord& c, int low) const {
    std::vector<int> offs = {score_.DegreeOffset(c.degree), score_.DegreeOffset(c.degree + 2),
                             score_.DegreeOffset(c.degree + 4)};
    if (c.seventh) offs.push_back(score_.DegreeOffset(c.degree + 6));
    std::vector<int> tones;
    for (int o : offs) {
        int pc = (score_.rootPitchClass + o) % 12;
        // The double modulo gives a distance of 0..11 above low even when pc - low is negative, so
        // a tone cannot fall below low.
        int m = low + ((pc - low) % 12 + 12) % 12;
        tones.push_back(m);
    }
    // Arp patterns index these tones by digit from the lowest up, so the order matters.
    std::sort(tones.begin(), tones.end());
    return tones;
}

// Walks the sections bar by bar and step by step, turning pattern characters into timed events in
// the member lists. A held note is kept open by index, not by pointer, because the lists may
// reallocate as they grow. Besides the notes it records the filter sweeps, gaps, crashes, risers
// and kick times that Mix and RenderDrums use later.
void SongRenderer::Arrange() {
    const auto& snd = score_.sound;
    const int bassOct = int(Get(snd.value("bass", nlohmann::json::object()), "octave", 1));
    const int arpOct = int(Get(snd.value("arp", nlohmann::json::object()), "octave", 4));
    const int padOct = int(Get(snd.value("pad", nlohmann::json::object()), "octave", 3));
    const int leadOct = int(Get(snd.value("lead", nlohmann::json::object()), "octave", 4));
    // Bass roots sit from E to D# of the bass octave (41-78 Hz for octave 1): low enough to
    // carry the track, high enough that small speakers still play its harmonics.
    const int rootBass = 12 * (bassOct + 1) + 4 + (score_.rootPitchClass + 8) % 12;
    const int stabOct = int(Get(snd.value("stab", nlohmann::json::object()), "octave", 3));
    // Has to come before the first StepAt call, which returns 0 while the map is empty.
    BuildTempoMap();

    // Counts bars over the whole song and advances in the inner bar loop, so the section's start
    // and end times must be worked out before that loop begins.
    long barIndex = 0;
    for (const Section& sec : score_.sections) {
        const auto& prog = score_.progressions.at(sec.progression);
        const double secStart = StepAt(barIndex * 16);
        const double secEnd = StepAt((barIndex + sec.bars) * 16);
        // Each section adds a point at its start and its end. The end of one section and the start
        // of the next share a time, so a sweep can jump at the boundary instead of gliding across
        // it.
        lowpass_.push_back({secStart, sec.lpFrom});
        lowpass_.push_back({secEnd, sec.lpTo});
        // Zero stands for no high-pass but cannot be used in a sweep that works with ratios, so 20
        // Hz takes its place; Mix skips the filter below 25 Hz.
        highpass_.push_back({secStart, sec.hpFrom > 0.0f ? sec.hpFrom : 20.0f});
        highpass_.push_back({secEnd, sec.hpTo > 0.0f ? sec.hpTo : 20.0f});
        // Starts two bars before the section's end, or at its beginning when the section is
        // shorter than that.
        if (sec.riser)
            risers_.push_back({StepAt((barIndex + std::max(0, sec.bars - 2)) * 16), secEnd});
        if (sec.crash) crashes_.push_back({secStart, true});
        // A stop: the last beats of the section fall silent, the reverb rings on.
        const double gapStart =
            secEnd - double(sec.gapBeats) * 4.0 * StepDur((barIndex + sec.bars) * 16 - 1);
        // Four steps make a beat, and the length of the section's last step sets the scale: a gap
        // of 2 beats at 120 BPM is 2 * 4 * 0.125 = 1 s.
        if (sec.gapBeats > 0.0f) gaps_.push_back({gapStart, secEnd});
        size_t stabOpenIdx = 0;
        bool hasStabOpen = false;
        {
            // True when the section's kick lane contains at least one character that sounds, using
            // the same set as the hits below; a lane of rests does not count.
            bool kick = false;
            if (!sec.drums.empty()) {
                const auto& lanes = score_.drums.at(sec.drums);
                auto it = lanes.find("kick");
                kick = it != lanes.end() && it->second.find_first_of("xXo") != std::string::npos;
            }
            sections_.push_back({{"name", sec.name},
                                 {"start", std::round(secStart * 1000.0) / 1000.0},
                                 {"bars", sec.bars},
                                 {"kick", kick}});
        }

        // Declared inside the section loop, so a dash at the start of a section cannot prolong a
        // note from the previous one.
        size_t bassOpenIdx = 0;
        bool hasBassOpen = false;
        std::vector<size_t> leadOpen;  // the sounding lead note and its double and harmony
        for (int b = 0; b < sec.bars; ++b, ++barIndex) {
            // One chord per bar, starting over when the progression runs out: four chords play
            // twice in an eight-bar section.
            const Chord& chord = prog[size_t(b) % prog.size()];
            const int tr = sec.transpose;
            // The degree is added above a fixed root, so bass roots stay within one octave of it
            // before the transposition moves them.
            const int chordRoot = rootBass + (score_.DegreeOffset(chord.degree) % 12) + tr;
            std::vector<int> arpTones =
                ChordTones(chord, 12 * (arpOct + 1) + score_.rootPitchClass - 2);
            std::vector<int> padTones =
                ChordTones(chord, 12 * (padOct + 1) + score_.rootPitchClass + 5);
            // Transposing after voicing moves the chord as a block, so a key change keeps the same
            // inversion instead of folding tones back into the window.
            for (int& m : arpTones) m += tr;
            for (int& m : padTones) m += tr;
            const double barStart = StepAt(barIndex * 16);
            const double bar = StepAt((barIndex + 1) * 16) - barStart;
            std::vector<int> stabTones =
                ChordTones(chord, 12 * (stabOct + 1) + score_.rootPitchClass + 3);
            for (int& m : stabTones) m += tr;
            // A lighter cymbal marks each later eight-bar phrase of a section that opens on one.
            if (sec.crash && b > 0 && b % 8 == 0) crashes_.push_back({barStart, false});

            // Pad: one sustained chord per bar, tied over while the chord repeats.
            if (sec.pad > 0.0f) {
                // Searches backwards for a pad note of the same pitch and level that ends right at
                // this bar and lengthens it instead of striking again. It works per tone: going
                // from C minor to Ab major in this voicing, 55, 60, 63 to 56, 60, 63, holds the
                // upper two and restarts only the lowest. The tolerance absorbs rounding from the
                // summed bar lengths.
                for (int m : padTones) {
                    bool tied = false;
                    for (auto it = padNotes_.rbegin();
                         it != padNotes_.rend() && it->start + it->length >= barStart - 1e-6;
                         ++it) {
                        if (it->midi == m && std::fabs(it->start + it->length - barStart) < 1e-6 &&
                            it->velocity == sec.pad) {
                            it->length += bar;
                            tied = true;
                            break;
                        }
                    }
                    if (!tied) padNotes_.push_back({barStart, bar, m, sec.pad});
                }
            }

            for (int s = 0; s < 16; ++s) {
                const long step = barIndex * 16 + s;
                const double t = StepTime(step);
                // Counts steps from the start of the section, so a pattern of 32 characters spans
                // two bars and one of 8 repeats within a bar.
                const int local = b * 16 + s;
                const double sd = StepDur(step);
                // Only drums are held back here. Their reverb send is not gated in Mix, so a hit
                // placed in the gap would be heard through the reverb; tonal parts are gated
                // before their sends and can be placed as usual.
                const bool silent = sec.gapBeats > 0.0f && t >= gapStart - 1e-6;

                if (!sec.drums.empty() && !silent) {
                    // The map visits lanes in alphabetical order, which also fixes the order of
                    // random draws. A change to one hat pattern therefore shifts the velocity
                    // spread of later hits.
                    for (const auto& [lane, steps] : score_.drums.at(sec.drums)) {
                        if (steps.empty()) continue;
                        char c = steps[size_t(local) % steps.size()];
                        // X is an accent, x a normal hit and o a ghost note; any other character
                        // is a rest.
                        float vel = c == 'X' ? 1.0f : c == 'x' ? 0.85f : c == 'o' ? 0.45f : 0.0f;
                        if (vel <= 0.0f) continue;
                        // The written snare and clap give way in the last half bar, where the roll
                        // takes their place.
                        const bool filling = sec.fill && b == sec.bars - 1 && s >= 8;
                        if (filling && (lane == "snare" || lane == "clap")) continue;
                        // A little velocity spread on the small percussion keeps a repeated
                        // pattern from sounding like a machine gun.
                        if (lane == "hat" || lane == "open" || lane == "perc")
                            vel *= 0.85f + 0.3f * rng_.Uniform();
                        hits_.push_back({t, LaneCode(lane), vel});
                        // The swung time is stored, so the sidechain dip in Mix lines up with the
                        // kick as it is heard.
                        if (lane == "kick") kickTimes_.push_back(t);
                    }
                    // Eight rising hits: step 8 starts at 0.35 and step 15 reaches 1.0.
                    if (sec.fill && b == sec.bars - 1 && s >= 8)
                        hits_.push_back({t, 's', 0.35f + 0.65f * float(s - 8) / 7.0f});
                }

                if (!sec.bass.empty()) {
                    const std::string& pat = score_.bass.at(sec.bass);
                    char c = pat[size_t(local) % pat.size()];
                    // A dash prolongs the sounding note by one step and does nothing after a rest.
                    // A dot ends the note, and any other character starts a new one.
                    if (c == '-') {
                        if (hasBassOpen) bassNotes_[bassOpenIdx].length += sd;
                    } else if (c == '.') {
                        hasBassOpen = false;
                    } else {
                        // The choices are an octave, a fifth, or the chord's own third or seventh.
                        // The last two are differences of scale offsets, so they follow the mode:
                        // in minor the third is 3 semitones on degree 1 and 4 on degree 3. A
                        // letter not listed plays the root at the softer velocity.
                        int m = chordRoot;
                        if (c == 'o')
                            m += 12;
                        else if (c == 'f')
                            m += 7;
                        else if (c == 't')
                            m = chordRoot + (score_.DegreeOffset(chord.degree + 2) -
                                             score_.DegreeOffset(chord.degree));
                        else if (c == 's')
                            m = chordRoot + (score_.DegreeOffset(chord.degree + 6) -
                                             score_.DegreeOffset(chord.degree));
                        bassNotes_.push_back({t, sd, m, c == 'r' || c == 'o' ? 1.0f : 0.85f});
                        bassOpenIdx = bassNotes_.size() - 1;
                        hasBassOpen = true;
                    }
                }

                if (!sec.arp.empty()) {
                    const std::string& pat = score_.arps.at(sec.arp);
                    char c = pat[size_t(local) % pat.size()];
                    // Digits count through the chord tones and continue an octave higher. With
                    // three tones, 4 gives index 1 and one octave, the second tone plus 12; with a
                    // seventh chord the same digit is the lowest tone an octave up.
                    if (c >= '0' && c <= '9') {
                        int idx = c - '0';
                        int n = int(arpTones.size());
                        int m = arpTones[size_t(idx % n)] + 12 * (idx / n);
                        // Notes on the beat are louder than those between, with a small random
                        // spread, and 0.9 of a step leaves a short gap before the next one.
                        arpNotes_.push_back(
                            {t, sd * 0.9, m,
                             ((s % 4 == 0) ? 1.0f : 0.72f) * (0.92f + 0.16f * rng_.Uniform())});
                    } else if (c == '-' && !arpNotes_.empty()) {
                        arpNotes_.back().length += sd;
                    }
                }

                if (!sec.stab.empty()) {
                    const std::string& pat = score_.stabs.at(sec.stab);
                    char c = pat[size_t(local) % pat.size()];
                    if (c == 'x' || c == 'X' || c == 'o') {
                        const float vel = c == 'X' ? 1.0f : c == 'x' ? 0.8f : 0.5f;
                        // The chord's notes are appended together, so this index and the end of
                        // the list delimit exactly the notes that a following dash prolongs.
                        stabOpenIdx = stabNotes_.size();
                        for (int m : stabTones) stabNotes_.push_back({t, sd, m, vel});
                        hasStabOpen = true;
                    } else if (c == '-' && hasStabOpen) {
                        for (size_t k = stabOpenIdx; k < stabNotes_.size(); ++k)
                            stabNotes_[k].length += sd;
                    } else {
                        hasStabOpen = false;
                    }
                }
            }

            if (!sec.lead.empty()) {
                const auto& bars = score_.melodies.at(sec.lead);
                // Melody bars repeat when the section is longer than the melody.
                const std::string& line = bars[size_t(b) % bars.size()];
                std::vector<std::string> toks;
                {
                    size_t i = 0;
                    while (i < line.size()) {
                        while (i < line.size() && line[i] == ' ') ++i;
                        size_t j = i;
                        while (j < line.size() && line[j] != ' ') ++j;
                        if (j > i) toks.push_back(line.substr(i, j - i));
                        i = j;
                    }
                }
                if (toks.empty() || 16 % toks.size() != 0) {
                    // Checked here rather than in the parser because it is per bar.
                    throw std::runtime_error("melody " + sec.lead +
                                             ": a bar needs 1, 2, 4, 8 or 16 tokens: \"" + line +
                                             "\"");
                }
                // The number of tokens sets the note value: 8 tokens give 2 steps each, so eighth
                // notes, and 16 give sixteenths.
                const int span = 16 / int(toks.size());
                // Measured between grid positions, so a note inside a tempo ramp gets the length
                // of the steps it really covers.
                auto spanSeconds = [&](long from) { return StepAt(from + span) - StepAt(from); };
                for (size_t k = 0; k < toks.size(); ++k) {
                    const long step = barIndex * 16 + long(k) * span;
                    const double t = StepTime(step);
                    const std::string& tok = toks[k];
                    if (tok == "-") {
                        // Prolongs the main note together with its octave double and harmony, so
                        // the voices end together.
                        for (size_t idx : leadOpen) leadNotes_[idx].length += spanSeconds(step);
                        continue;
                    }
                    if (tok == ".") {
                        leadOpen.clear();
                        continue;
                    }
                    // A token is an optional b or #, a degree, then octave marks, where an
                    // apostrophe raises and a comma lowers. With octave 4 in C minor and no
                    // transposition, b3' is 60 + 3 - 1 + 12 = 74.
                    int acc = 0, ups = 0;
                    size_t p = 0;
                    if (tok[p] == 'b')
                        acc = -1, ++p;
                    else if (tok[p] == '#')
                        acc = 1, ++p;
                    size_t q = p;
                    while (q < tok.size() && std::isdigit(static_cast<unsigned char>(tok[q]))) ++q;
                    // A token must hold a degree after its accidental; without this check stoi
                    // would be handed an empty string.
                    if (q == p)
                        throw std::runtime_error("melody " + sec.lead + ": bad token \"" + tok +
                                                 "\"");
                    int deg = std::stoi(tok.substr(p, q - p));
                    for (; q < tok.size(); ++q) ups += tok[q] == '\'' ? 1 : tok[q] == ',' ? -1 : 0;
                    int m = 12 * (leadOct + 1) + score_.rootPitchClass + score_.DegreeOffset(deg) +
                            acc + 12 * ups + tr;
                    // Legato (no rest since the last note): slide into the new pitch.
                    const int from = !leadOpen.empty() ? leadNotes_[leadOpen.front()].midi : -1;
                    leadOpen.clear();
                    leadNotes_.push_back({t, spanSeconds(step), m, 1.0f, from});
                    // The main note has to be pushed first, because the next note reads its slide
                    // origin from the front of this list.
                    leadOpen.push_back(leadNotes_.size() - 1);
                    if (sec.leadDouble) {
                        leadNotes_.push_back({t, spanSeconds(step), m + 12, 0.35f});
                        leadOpen.push_back(leadNotes_.size() - 1);
                    }
                    // The interval is taken from the scale, so it is a major or minor third as the
                    // mode requires: below degree 1 in minor it is 0 - (-4) = 4 semitones.
                    // Removing acc leaves the harmony on the scale tone when the melody is
                    // altered.
                    if (sec.harmony) {
                        // A diatonic third below, as a backing singer would take it.
                        const int h =
                            m - (score_.DegreeOffset(deg) - score_.DegreeOffset(deg - 2)) - acc;
                        leadNotes_.push_back({t, spanSeconds(step), h, 0.5f});
                        leadOpen.push_back(leadNotes_.size() - 1);
                    }
                }
            }
        }
        hasBassOpen = false;
        leadOpen.clear();
    }

    // The tail gives releases, echoes and reverb room after the last bar. length_ sizes every bus,
    // so Render must not allocate them before this point.
    musicSeconds_ = StepAt(barIndex * 16);
    length_ = size_t((musicSeconds_ + kTailSeconds) * sr_);
}

// A sine whose pitch drops from start to end with a 30 ms time constant, saturated for weight,
// plus a short click of high-passed noise. The song's tempo limits decay and length so that kicks
// on successive beats do not overlap: at 120 BPM the decay is at most 0.275 s and the sound at
// most 0.475 s.
void SongRenderer::Kick(double t, float vel) {
    const auto cfg = score_.sound.value("kick", nlohmann::json::object());
    const float f0 = Get(cfg, "start", 170.0f), f1 = Get(cfg, "end", 50.0f);
    const float beat = float(60.0 / score_.bpm);
    const float decay = std::min(Get(cfg, "decay", 0.28f), beat * 0.55f);
    const float click = Get(cfg, "click", 0.25f);
    const float gain = Get(cfg, "gain", 1.25f) * vel;
    const size_t start = size_t(t * sr_);
    const size_t n = size_t(std::min(beat * 0.95f, decay * 3.5f) * sr_);
    double phase = 0.0;
    // The noise is seeded from the start position, so a hit sounds the same regardless of which
    // other hits were rendered before it. The other drum voices follow the same scheme with their
    // own constants.
    Rng r(uint32_t(start) * 2654435761u + 7);
    Svf hp;
    hp.Set(3000.0f, 0.7f, float(sr_));
    for (size_t i = 0; i < n; ++i) {
        float tt = float(i) / sr_;
        float f = f1 + (f0 - f1) * std::exp(-tt / 0.03f);
        // Phase is accumulated in cycles, not computed from time, so the waveform stays continuous
        // while the frequency changes.
        phase += f / sr_;
        // The 1 ms ramp avoids a jump at the start; the decay then begins from 1.
        float env = tt < 0.001f ? tt / 0.001f : std::exp(-(tt - 0.001f) / decay);
        // Fade the last 10 ms so a short kick never ends on a step.
        float tail = float(n - i) / (0.01f * sr_);
        if (tail < 1.0f) env *= tail;
        float body = std::sin(float(kTwoPi * phase)) * env;
        float hi;
        hp.Tick(r.Bipolar(), nullptr, &hi);
        float c = hi * click * std::exp(-tt / 0.004f);
        // Dividing by tanh(2) brings a full-scale body back to 1 after saturation. The click is
        // added afterwards and stays undistorted.
        float v = std::tanh(2.0f * body) / std::tanh(2.0f) + c;
        Add(drums_, start + i, v * gain, v * gain);
    }
}

// One routine for two sounds: band-passed noise with a pitched body for the snare, and noise in
// several quick bursts for the clap.
void SongRenderer::Snare(double t, float vel, bool clap) {
    const auto cfg = score_.sound.value(clap ? "clap" : "snare", nlohmann::json::object());
    const float gain = Get(cfg, "gain", clap ? 0.45f : 0.5f) * vel;
    const float decay = Get(cfg, "decay", clap ? 0.14f : 0.16f);
    const float tone = Get(cfg, "tone", 190.0f);
    const float send = Get(cfg, "reverb", 0.25f);
    const size_t start = size_t(t * sr_);
    // Four time constants bring the decay below 2 percent; the extra 30 ms makes room for the
    // clap's tail, which starts only after 27 ms.
    const size_t n = size_t((decay * 4.0f + 0.03f) * sr_);
    Svf bp;
    bp.Set(clap ? 1200.0f : 3200.0f, clap ? 1.2f : 0.6f, float(sr_));
    Rng r(uint32_t(start) * 40503u + (clap ? 3u : 5u));
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        float tt = float(i) / sr_;
        float band;
        bp.Tick(r.Bipolar(), &band);
        float env;
        if (clap) {
            float burst = 0.0f;
            // Three bursts start at 0, 9 and 18 ms. With a 3 ms time constant each falls to about
            // 5 percent before the next, which makes the separate hands audible.
            for (int k = 0; k < 3; ++k) {
                float tk = tt - 0.009f * k;
                if (tk >= 0.0f && tk < 0.009f) burst = std::max(burst, std::exp(-tk / 0.003f));
            }
            env = std::max(burst, tt >= 0.027f ? std::exp(-(tt - 0.027f) / decay) * 0.8f : 0.0f);
        } else {
            env = std::exp(-tt / decay);
        }
        float v = band * env * 2.2f;
        if (!clap) {
            // The body starts at 1.4 times its tone, 266 Hz for the default 190, and settles
            // within a few hundredths of a second.
            phase += tone * (1.0f + 0.4f * std::exp(-tt / 0.02f)) / sr_;
            v += std::sin(float(kTwoPi * phase)) * std::exp(-tt / 0.06f) * 0.7f;
        }
        float s = v * gain;
        float pl, pr;
        PanGains(clap ? 0.1f : -0.05f, pl, pr);
        // The factor 1.41 makes up for the 0.707 that a centred constant-power pan gives, so
        // centred sounds keep their level. The reverb send below takes the signal without pan.
        Add(drums_, start + i, s * pl * 1.41f, s * pr * 1.41f);
        Add(reverbSend_, start + i, s * send, s * send);
    }
}

// The closed and open hats share this voice and differ in settings alone. Velocity enters purely
// as gain, which is what lets RenderDrums scale cached copies.
void SongRenderer::Hat(double t, float vel, bool open) {
    const auto cfg = score_.sound.value(open ? "open" : "hat", nlohmann::json::object());
    const float gain = Get(cfg, "gain", open ? 0.16f : 0.2f) * vel;
    const float decay = Get(cfg, "decay", open ? 0.22f : 0.035f);
    const float pan = Get(cfg, "pan", open ? -0.25f : 0.3f);
    const size_t start = size_t(t * sr_);
    // After five time constants less than 1 percent of the level is left, so the cut at the end is
    // inaudible.
    const size_t n = size_t(decay * 5.0f * sr_);
    Svf hp;
    hp.Set(7500.0f, 0.9f, float(sr_));
    Rng r(uint32_t(start) * 69069u + 11u);
    // A little metallic colour from inharmonic square partials under the noise.
    static const float partials[4] = {2.0f * 263.0f * 1.0f, 263.0f * 2.81f, 263.0f * 3.97f,
                                      263.0f * 5.43f};
    Osc osc[4];
    float pl, pr;
    PanGains(pan, pl, pr);
    for (size_t i = 0; i < n; ++i) {
        float tt = float(i) / sr_;
        float metal = 0.0f;
        for (int k = 0; k < 4; ++k)
            metal += osc[k].Tick(Wave::Square, partials[k] * 4.0f, float(sr_), r) * 0.25f;
        float hi;
        // The squares lie partly below the 7.5 kHz high-pass, the lowest at 2104 Hz, so there it
        // is mainly their overtones that come through and colour the noise.
        hp.Tick(r.Bipolar() * 0.8f + metal * 0.4f, nullptr, &hi);
        float s = hi * std::exp(-tt / decay) * gain;
        Add(drums_, start + i, s * pl * 1.41f, s * pr * 1.41f);
        Add(reverbSend_, start + i, s * 0.05f, s * 0.05f);
    }
}

// A short sine blip that starts 1.5 times above its tone and drops within about 10 ms. Its fixed
// 0.12 s is four time constants of the decay.
void SongRenderer::Perc(double t, float vel) {
    const auto cfg = score_.sound.value("perc", nlohmann::json::object());
    const float gain = Get(cfg, "gain", 0.3f) * vel;
    const float tone = Get(cfg, "tone", 620.0f);
    const size_t start = size_t(t * sr_);
    const size_t n = size_t(0.12f * sr_);
    double phase = 0.0;
    float pl, pr;
    PanGains(Get(cfg, "pan", -0.45f), pl, pr);
    for (size_t i = 0; i < n; ++i) {
        float tt = float(i) / sr_;
        phase += tone * (1.0f + 0.5f * std::exp(-tt / 0.01f)) / sr_;
        float s = std::sin(float(kTwoPi * phase)) * std::exp(-tt / 0.03f) * gain;
        Add(drums_, start + i, s * pl * 1.41f, s * pr * 1.41f);
        Add(reverbSend_, start + i, s * 0.2f, s * 0.2f);
    }
}

// Case matters in these codes: s, r and c are snare, rim and clap, while S, R and C are shaker,
// ride and crash. An unknown lane becomes a question mark, which RenderDrums ignores.
char SongRenderer::LaneCode(const std::string& lane) {
    static const std::map<std::string, char> codes = {
        {"kick", 'k'}, {"snare", 's'}, {"clap", 'c'},   {"hat", 'h'},  {"open", 'O'}, {"perc", 'p'},
        {"tom", 't'},  {"rim", 'r'},   {"shaker", 'S'}, {"ride", 'R'}, {"crash", 'C'}};
    auto it = codes.find(lane);
    return it == codes.end() ? '?' : it->second;
}

// A falling sine with band-passed noise at six times its pitch for the stick. The accent threshold
// of 0.95 separates X at 1.0 from x at 0.85.
void SongRenderer::Tom(double t, float vel) {
    const auto cfg = score_.sound.value("tom", nlohmann::json::object());
    const float gain = Get(cfg, "gain", 0.55f) * vel;
    // Accents sit a fourth higher, so a roll of x and X walks down the kit.
    const float tone = Get(cfg, "tone", 105.0f) * (vel > 0.95f ? 1.33f : 1.0f);
    const float decay = Get(cfg, "decay", 0.22f);
    const size_t start = size_t(t * sr_);
    const size_t n = size_t(decay * 4.0f * sr_);
    double phase = 0.0;
    Rng r(uint32_t(start) * 1103515245u + 19u);
    Svf bp;
    bp.Set(tone * 6.0f, 1.0f, float(sr_));
    float pl, pr;
    PanGains(Get(cfg, "pan", 0.2f), pl, pr);
    for (size_t i = 0; i < n; ++i) {
        const float tt = float(i) / sr_;
        phase += tone * (1.0f + 0.6f * std::exp(-tt / 0.04f)) / sr_;
        float band;
        bp.Tick(r.Bipolar(), &band);
        const float env = (tt < 0.002f ? tt / 0.002f : 1.0f) * std::exp(-tt / decay);
        // A linear fade over the last 10 ms brings the cut-off end to zero.
        const float tail = std::min(1.0f, float(n - i) / (0.01f * sr_));
        const float v = (std::sin(float(kTwoPi * phase)) + band * 0.5f * std::exp(-tt / 0.02f)) *
                        env * tail * gain;
        Add(drums_, start + i, v * pl * 1.41f, v * pr * 1.41f);
        Add(reverbSend_, start + i, v * 0.25f, v * 0.25f);
    }
}

// Narrow-band noise around the tone setting mixed with a 480 Hz sine, decaying so fast that 60 ms,
// five time constants, hold the whole sound.
void SongRenderer::Rim(double t, float vel) {
    const auto cfg = score_.sound.value("rim", nlohmann::json::object());
    const float gain = Get(cfg, "gain", 0.35f) * vel;
    const size_t start = size_t(t * sr_);
    const size_t n = size_t(0.06f * sr_);
    Svf bp;
    bp.Set(Get(cfg, "tone", 1800.0f), 3.0f, float(sr_));
    Rng r(uint32_t(start) * 22695477u + 23u);
    double phase = 0.0;
    float pl, pr;
    PanGains(Get(cfg, "pan", -0.3f), pl, pr);
    for (size_t i = 0; i < n; ++i) {
        const float tt = float(i) / sr_;
        float band;
        bp.Tick(r.Bipolar(), &band);
        phase += 480.0f / sr_;
        const float env = (tt < 0.0005f ? tt / 0.0005f : 1.0f) * std::exp(-tt / 0.012f);
        const float v = (band * 3.0f + std::sin(float(kTwoPi * phase)) * 0.6f) * env * gain;
        Add(drums_, start + i, v * pl * 1.41f, v * pr * 1.41f);
        Add(reverbSend_, start + i, v * 0.3f, v * 0.3f);
    }
}

void SongRenderer::Shaker(double t, float vel) {
    const auto cfg = score_.sound.value("shaker", nlohmann::json::object());
    const float gain = Get(cfg, "gain", 0.16f) * vel;
    const float decay = Get(cfg, "decay", 0.045f);
    const size_t start = size_t(t * sr_);
    // Five decay times plus 10 ms, so the 8 ms rise does not eat into the decay.
    const size_t n = size_t((decay * 5.0f + 0.01f) * sr_);
    Svf hp;
    hp.Set(Get(cfg, "tone", 6500.0f), 0.8f, float(sr_));
    Rng r(uint32_t(start) * 134775813u + 29u);
    float pl, pr;
    PanGains(Get(cfg, "pan", -0.5f), pl, pr);
    for (size_t i = 0; i < n; ++i) {
        const float tt = float(i) / sr_;
        float hi;
        hp.Tick(r.Bipolar(), nullptr, &hi);
        // A soft swell into the shake: beads, not a stick.
        const float env =
            std::min(1.0f, tt / 0.008f) * std::exp(-std::max(0.0f, tt - 0.008f) / decay);
        const float v = hi * env * gain;
        Add(drums_, start + i, v * pl * 1.41f, v * pr * 1.41f);
        Add(reverbSend_, start + i, v * 0.1f, v * 0.1f);
    }
}

// Six inharmonic squares and noise, high-passed together. After four time constants nearly 2
// percent of the wash remains, so the last 20 ms are faded to avoid a click.
void SongRenderer::Ride(double t, float vel) {
    const auto cfg = score_.sound.value("ride", nlohmann::json::object());
    const float gain = Get(cfg, "gain", 0.09f) * vel;
    const float decay = Get(cfg, "decay", 0.6f);
    const size_t start = size_t(t * sr_);
    const size_t n = size_t(decay * 4.0f * sr_);
    Svf hp;
    hp.Set(5200.0f, 0.7f, float(sr_));
    Rng r(uint32_t(start) * 3039177861u + 31u);
    static const float partials[6] = {512.0f, 737.0f, 1093.0f, 1471.0f, 2053.0f, 3117.0f};
    Osc osc[6];
    float pl, pr;
    PanGains(Get(cfg, "pan", 0.4f), pl, pr);
    for (size_t i = 0; i < n; ++i) {
        const float tt = float(i) / sr_;
        float metal = 0.0f;
        for (int k = 0; k < 6; ++k)
            metal += osc[k].Tick(Wave::Square, partials[k] * 3.0f, float(sr_), r);
        float hi;
        hp.Tick(metal * 0.12f + r.Bipolar() * 0.35f, nullptr, &hi);
        // The ping of the stick, then the wash.
        const float env = std::exp(-tt / decay) * 0.7f + std::exp(-tt / 0.02f) * 0.5f;
        const float v = hi * env * gain * std::min(1.0f, float(n - i) / (0.02f * sr_));
        Add(drums_, start + i, v * pl * 1.41f, v * pr * 1.41f);
        Add(reverbSend_, start + i, v * 0.15f, v * 0.15f);
    }
}

// Left and right use separate noise draws and slightly different filters, which makes the cymbal
// wide. The low boom is common to both sides, keeps out of the reverb and sounds only when impact
// is set; without it the cymbal is also softer.
void SongRenderer::Crash(double t, bool impact) {
    const size_t start = size_t(t * sr_);
    const size_t n = size_t(2.5f * sr_);
    Svf hpL, hpR;
    hpL.Set(4500.0f, 0.7f, float(sr_));
    hpR.Set(4700.0f, 0.7f, float(sr_));
    Rng r(uint32_t(start) * 2246822519u + 13u);
    const float gain = Get(score_.sound.value("crash", nlohmann::json::object()), "gain", 0.14f);
    double sub = 0.0;
    for (size_t i = 0; i < n; ++i) {
        float tt = float(i) / sr_;
        float hl, hr;
        hpL.Tick(r.Bipolar(), nullptr, &hl);
        hpR.Tick(r.Bipolar(), nullptr, &hr);
        float env = std::exp(-tt / 0.9f) * gain * (impact ? 1.0f : 0.6f);
        // Sub drop under the cymbal marks the downbeat of a new section.
        sub += (60.0f - 25.0f * std::min(tt / 0.6f, 1.0f)) / sr_;
        float boom = impact ? std::sin(float(kTwoPi * sub)) * std::exp(-tt / 0.35f) * 0.35f : 0.0f;
        Add(drums_, start + i, hl * env + boom, hr * env + boom);
        Add(reverbSend_, start + i, hl * env * 0.3f, hr * env * 0.3f);
    }
}

// Band-passed noise that rises for the given length and is loudest when it stops, at the section's
// end. A length below one sample gives no output.
void SongRenderer::Riser(double t, double length) {
    const size_t start = size_t(t * sr_);
    const size_t n = size_t(length * sr_);
    Svf bpL, bpR;
    Rng r(uint32_t(start) * 1597334677u + 17u);
    const float gain = Get(score_.sound.value("riser", nlohmann::json::object()), "gain", 0.16f);
    for (size_t i = 0; i < n; ++i) {
        float x = float(i) / float(n);
        if (i % 32 == 0) {
            // The frequency moves by equal ratios: 300 Hz at the start, about 1643 Hz halfway and
            // near 9000 Hz at the end. Filters are reset every 32 samples, which is smooth enough
            // for such a slow sweep and saves work.
            float f = 300.0f * std::pow(30.0f, x);
            bpL.Set(f, 2.0f, float(sr_));
            bpR.Set(f * 1.03f, 2.0f, float(sr_));
        }
        float bl, br;
        bpL.Tick(r.Bipolar(), &bl);
        bpR.Tick(r.Bipolar(), &br);
        // The square keeps the first half quiet: halfway through, the level is a quarter of the
        // final one.
        float env = x * x * gain * 2.5f;
        Add(drums_, start + i, bl * env, br * env);
        Add(reverbSend_, start + i, bl * env * 0.5f, br * env * 0.5f);
    }
}

void SongRenderer::RenderDrums() {
    // The many small metal and bead hits (hats, shakers, ride) are rendered once in a few
    // variants and laid down as scaled copies; each variant has its own noise, so a run of
    // them still breathes. The rest are rendered hit by hit.
    constexpr int kVariants = 4;
    // Seconds reserved for each variant. A ride with its default decay lasts 2.4 s and fits; a
    // longer setting would spill into the next variant's slot.
    constexpr double kSlot = 3.0;
    std::map<char, Bus> cache, cacheSend;
    std::map<char, std::array<size_t, kVariants>> used;  // length of each variant
    auto render = [&](char lane, double t, float vel) {
        switch (lane) {
            case 'h':
                Hat(t, vel, false);
                break;
            case 'O':
                Hat(t, vel, true);
                break;
            case 'S':
                Shaker(t, vel);
                break;
            case 'R':
                Ride(t, vel);
                break;
            default:
                break;
        }
    };
    const size_t slot = size_t(kSlot * sr_);
    for (char lane : {'h', 'O', 'S', 'R'}) {
        // The drum voices write straight to drums_ and reverbSend_, so these are set aside and
        // replaced with scratch buses while a lane is cached, then restored below before the next
        // lane.
        Bus keepDrums = std::move(drums_), keepSend = std::move(reverbSend_);
        drums_.Resize(slot * kVariants);
        reverbSend_.Resize(slot * kVariants);
        // The variants differ because each voice seeds its noise from its start position. They are
        // rendered at full velocity and scaled when placed.
        for (int v = 0; v < kVariants; ++v) render(lane, kSlot * v, 1.0f);
        for (int v = 0; v < kVariants; ++v) {
            size_t end = slot;
            // Trims silence from the end of the slot, so placing a hit copies only the samples
            // that sound.
            while (end > 0 && drums_.l[slot * v + end - 1] == 0.0f &&
                   drums_.r[slot * v + end - 1] == 0.0f &&
                   reverbSend_.l[slot * v + end - 1] == 0.0f)
                --end;
            used[lane][v] = end;
        }
        cache[lane] = std::move(drums_);
        cacheSend[lane] = std::move(reverbSend_);
        drums_ = std::move(keepDrums);
        reverbSend_ = std::move(keepSend);
    }
    // One counter serves the four cached lanes and picks the variant, going through 0, 1, 2, 3 as
    // their hits come along.
    size_t count = 0;
    for (const DrumHit& h : hits_) {
        switch (h.lane) {
            case 'k':
                Kick(h.t, h.vel);
                break;
            case 's':
                Snare(h.t, h.vel, false);
                break;
            case 'c':
                Snare(h.t, h.vel, true);
                break;
            case 'p':
                Perc(h.t, h.vel);
                break;
            case 't':
                Tom(h.t, h.vel);
                break;
            case 'r':
                Rim(h.t, h.vel);
                break;
            // A crash written in a pattern is the plain cymbal; the sub boom belongs to the crash
            // that opens a section.
            case 'C':
                Crash(h.t, false);
                break;
            case 'h':
            case 'O':
            case 'S':
            case 'R': {
                const Bus& c = cache[h.lane];
                const Bus& cs = cacheSend[h.lane];
                const size_t v = count++ % kVariants, from = slot * v;
                const size_t at = size_t(h.t * sr_);
                for (size_t i = 0; i < used[h.lane][v]; ++i) {
                    const float l = c.l[from + i], r = c.r[from + i];
                    Add(drums_, at + i, l * h.vel, r * h.vel);
                    Add(reverbSend_, at + i, cs.l[from + i] * h.vel, cs.r[from + i] * h.vel);
                }
                break;
            }
            default:
                break;
        }
    }
    for (auto [t, impact] : crashes_) Crash(t, impact);
    for (auto [t0, t1] : risers_) Riser(t0, t1 - t0);
}

// Plays a list of notes with one instrument and adds them to bus. Each note has its own
// oscillators, filters and envelope, so notes may overlap freely and a chord is simply several
// notes. The signal runs from oscillators and noise through filter and saturation to the
// amplifier.
void SongRenderer::RenderTonal(const std::vector<Note>& notes, const nlohmann::json& cfg,
                               const char* kind, Bus& bus) {
    Patch p = MakePatch(kind, cfg);
    // A wobble given in beats replaces the rate in Hz: 0.5 at 120 BPM is 2 / 0.5 = 4 Hz. The lower
    // limit prevents a division by zero.
    if (cfg.contains("lfoBeats"))
        p.lfoHz = score_.bpm / 60.0f / std::max(Get(cfg, "lfoBeats", 1.0f), 0.01f);
    const float fs = float(sr_);
    std::vector<float> gl(p.oscs.size()), gr(p.oscs.size()), ratio(p.oscs.size());
    for (size_t k = 0; k < p.oscs.size(); ++k) {
        PanGains(p.oscs[k].pan, gl[k], gr[k]);
        // Computed once for the patch: an octave of 1 gives 2, and 7 cents give about 1.004.
        ratio[k] = std::exp2(p.oscs[k].octave + p.oscs[k].cents / 1200.0f);
    }
    // Scales the saturated signal so that an input of 1 still comes out as 1, whatever the drive.
    const float driveNorm = p.drive > 1.0f ? 1.0f / std::tanh(p.drive) : 1.0f;
    const bool fourPole = p.poles >= 4;
    // Envelopes, pitch and filter move at a control rate of one value per 16 samples (3 kHz at
    // 48 kHz), linearly joined: far above what an ear follows, and a fraction of the cost.
    constexpr size_t kCtl = 16;
    for (const Note& note : notes) {
        const size_t start = size_t(note.start * sr_);
        const float len = float(note.length);
        // The release rings beyond the note's written length, so samples are needed for both.
        const size_t n = size_t((len + p.release) * fs) + 1;
        const float hz = MidiToHz(float(note.midi));
        // The distance back to the previous pitch: sliding from 60 to 64 starts at -4 semitones. A
        // negative glideFrom means there is nothing to slide from.
        const float glideSemis =
            p.glide > 0.0f && note.glideFrom >= 0 ? float(note.glideFrom - note.midi) : 0.0f;
        std::vector<Osc> osc(p.oscs.size());
        Rng r(uint32_t(start) * 747796405u + uint32_t(note.midi));
        for (auto& o : osc) o.phase = r.Uniform();  // free-running phases keep stacks lively
        Osc mod;
        Svf fl, fr, fl2, fr2;
        float relLevel = 0.0f;
        // While the note is held, relLevel tracks the envelope, and the release fades linearly
        // from the last value seen. A note that ends during its attack thus fades from where it
        // had got to. This works only if the calls move forward in time.
        auto ampAt = [&](float t) {
            if (t < len) {
                relLevel = t < p.attack ? t / p.attack
                                        : p.sustain + (1.0f - p.sustain) *
                                                          std::exp(-(t - p.attack) / p.decay);
                return relLevel;
            }
            return relLevel * std::max(0.0f, 1.0f - (t - len) / p.release);
        };
        // Returns a frequency factor. Vibrato begins after its delay and grows to full depth over
        // 0.3 s, so short notes stay straight.
        auto pitchAt = [&](float t) {
            float semis = 0.0f;
            if (p.vibrato > 0.0f && t > p.vibratoDelay)
                semis = p.vibrato * std::min(1.0f, (t - p.vibratoDelay) / 0.3f) *
                        std::sin(kTwoPi * p.vibratoRate * t);
            // The squared curve covers most of the way early: halfway through the glide a quarter
            // of the interval is left, so -4 semitones have become -1.
            if (glideSemis != 0.0f && t < p.glide)
                semis += glideSemis * (1.0f - t / p.glide) * (1.0f - t / p.glide);
            return semis != 0.0f ? std::exp2(semis / 12.0f) : 1.0f;
        };
        float amp0 = ampAt(0.0f), vib0 = pitchAt(0.0f);
        float amp1 = amp0, vib1 = vib0, pw = p.pulseWidth, fmIdx = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            const size_t sub = i % kCtl;
            if (sub == 0) {
                const float t = float(i) / fs, t1 = float(i + kCtl) / fs;
                // Values at both ends of the block are computed and joined below. The end of one
                // block equals the start of the next, so no steps appear in level or pitch.
                amp0 = ampAt(t);
                amp1 = ampAt(t1);
                vib0 = pitchAt(t);
                vib1 = pitchAt(t1);
                // Stops as soon as the release has faded out. The test on t keeps a held note
                // going when its envelope is still at 0.
                if (amp0 <= 0.0f && amp1 <= 0.0f && t > len) break;
                float cut = p.cutoff * (1.0f + p.env * std::exp(-t / p.envDecay));
                // The LFO runs on song time, not note time, so a wobble continues smoothly across
                // successive notes; the pulse width below does the same.
                if (p.lfoDepth > 0.0f)
                    cut *= std::exp2(p.lfoDepth *
                                     std::sin(kTwoPi * p.lfoHz * (float(start + i) / fs)));
                fl.Set(cut, p.reso, fs);
                fr.Set(cut, p.reso, fs);
                if (fourPole) {
                    // The second stage has a fixed, mild resonance: the slope gets steeper while
                    // the peak is set by the first stage alone.
                    fl2.Set(cut, 0.7f, fs);
                    fr2.Set(cut, 0.7f, fs);
                }
                if (p.pwmDepth > 0.0f)
                    pw = 0.5f + p.pwmDepth * std::sin(kTwoPi * p.pwmHz * (float(start + i) / fs));
                if (p.fmRatio > 0.0f)
                    fmIdx = p.fmIndex * (0.25f + 0.75f * std::exp(-t / p.fmDecay));
            }
            const float x = float(sub) / float(kCtl);
            const float amp = amp0 + (amp1 - amp0) * x;
            const float vib = vib0 + (vib1 - vib0) * x;
            float fm = 0.0f;
            // The modulator follows glide and vibrato, so its ratio to the carrier, and with it
            // the timbre, stays constant.
            if (p.fmRatio > 0.0f) fm = fmIdx * mod.Tick(Wave::Sine, hz * p.fmRatio * vib, fs, r);
            float l = 0.0f, rr = 0.0f;
            for (size_t k = 0; k < osc.size(); ++k) {
                const OscSpec& s = p.oscs[k];
                float f = hz * ratio[k] * vib;
                float v;
                // FM applies to the first oscillator only. Its phase is advanced by hand so that
                // the modulation can be added inside the sine, which also means its wave setting
                // is not consulted.
                if (p.fmRatio > 0.0f && k == 0) {
                    osc[k].phase += f / fs;
                    if (osc[k].phase >= 1.0f) osc[k].phase -= 1.0f;
                    v = std::sin(kTwoPi * osc[k].phase + fm);
                } else {
                    v = osc[k].Tick(s.wave, f, fs, r, pw);
                }
                l += v * s.gain * gl[k];
                rr += v * s.gain * gr[k];
            }
            // The same noise goes to both sides and therefore sits in the centre. Added before the
            // filter, it takes on the instrument's tone.
            if (p.noise > 0.0f) {
                float nz = r.Bipolar() * p.noise;
                l += nz;
                rr += nz;
            }
            float bl, br, hl, hr;
            // A filter tick returns the low-pass output and writes band and high through the
            // pointers, so the mode merely selects among results already computed.
            float ll = fl.Tick(l, &bl, &hl), lr = fr.Tick(rr, &br, &hr);
            switch (p.filter) {
                case FilterMode::Low:
                    l = ll, rr = lr;
                    break;
                case FilterMode::Band:
                    l = bl, rr = br;
                    break;
                case FilterMode::High:
                    l = hl, rr = hr;
                    break;
            }
            // The second stage takes the same kind of output as the first, so a band or high-pass
            // becomes steeper instead of being turned into another type.
            if (fourPole) {
                float b2, h2;
                float l2 = fl2.Tick(l, &b2, &h2);
                l = p.filter == FilterMode::Low ? l2 : p.filter == FilterMode::Band ? b2 : h2;
                float r2 = fr2.Tick(rr, &b2, &h2);
                rr = p.filter == FilterMode::Low ? r2 : p.filter == FilterMode::Band ? b2 : h2;
            }
            // Saturation comes before the amplifier, so the amount of distortion does not depend
            // on velocity or on the fading envelope.
            if (p.drive > 1.0f) {
                l = std::tanh(l * p.drive) * driveNorm;
                rr = std::tanh(rr * p.drive) * driveNorm;
            }
            const float g = amp * note.velocity * p.gain;
            Add(bus, start + i, l * g, rr * g);
        }
    }
}

// Processes a whole bus in place, first crushing and then chorus, so the chorus smooths over the
// crushed sound. Both are off unless the recipe gives a value above 0.
void SongRenderer::BusEffects(Bus& bus, const nlohmann::json& cfg) {
    const float fs = float(sr_);
    // Bit crushing: held samples and coarse steps, the grit of an old console's sound chip.
    const float bits = Get(cfg, "crush", 0.0f);
    if (bits > 0.0f) {
        // Holding for 3 samples at 48 kHz leaves 16000 fresh values a second; a hold below 1 is
        // raised to 1 to keep the modulo valid.
        const int hold = std::max(1, int(Get(cfg, "crushHold", 3.0f)));
        // Four bits give 2^3 = 8 steps per unit of level, so 0.3 becomes round(2.4) / 8 = 0.25.
        const float steps = std::exp2(bits - 1.0f);
        float hl = 0.0f, hr = 0.0f;
        for (size_t i = 0; i < length_; ++i) {
            if (i % size_t(hold) == 0) {
                hl = std::round(bus.l[i] * steps) / steps;
                hr = std::round(bus.r[i] * steps) / steps;
            }
            bus.l[i] = hl;
            bus.r[i] = hr;
        }
    }
    // Chorus: two slowly swept short delays per side, for width and shimmer.
    const float chorus = Get(cfg, "chorus", 0.0f);
    if (chorus > 0.0f) {
        // A ring buffer of 40 ms, well above the longest delay of 21 ms used below.
        const size_t size = size_t(0.04f * fs);
        std::vector<float> dl(size, 0.0f), dr(size, 0.0f);
        size_t w = 0;
        // Reads between two stored samples by linear interpolation, since a swept delay is rarely
        // a whole number of samples. Positions before the start wrap to the end of the ring.
        auto read = [&](const std::vector<float>& d, float delay) {
            float pos = float(w) - delay;
            while (pos < 0.0f) pos += float(size);
            const size_t i0 = size_t(pos) % size, i1 = (i0 + 1) % size;
            const float f = pos - std::floor(pos);
            return d[i0] + (d[i1] - d[i0]) * f;
        };
        const float rate = Get(cfg, "chorusRate", 0.45f);
        for (size_t i = 0; i < length_; ++i) {
            dl[w] = bus.l[i];
            dr[w] = bus.r[i];
            const float t = float(i) / fs;
            // One delay moves between 7 and 15 ms, the other between 11 and 21 ms, at unrelated
            // rates, so the sides keep drifting against each other.
            const float a = (0.011f + 0.004f * std::sin(kTwoPi * rate * t)) * fs;
            const float b = (0.016f + 0.005f * std::sin(kTwoPi * rate * 1.3f * t + 2.1f)) * fs;
            const float wl = read(dl, a), wr = read(dr, b);
            // Subtracting a part of the opposite side's delayed signal widens the image; the dry
            // signal stays in place.
            bus.l[i] += chorus * (wl - 0.35f * wr);
            bus.r[i] += chorus * (wr - 0.35f * wl);
            if (++w >= size) w = 0;
        }
    }
}

// Order matters here: the duck and gate curves come first because the tonal buses are multiplied
// by them, the sends must be complete before echo and reverb run, and loudness is set last on the
// finished mix. The drum bus and sends are released on the way.
void SongRenderer::Mix(RenderedSong& out) {
    const auto& snd = score_.sound;
    const float fs = float(sr_);
    auto cfg = [&](const char* k) { return snd.value(k, nlohmann::json::object()); };

    // Sidechain: everything tonal dips under each kick, which is what makes the kick stand
    // out in the lowest spectrum band even when the bass is busy.
    std::vector<float> duck(length_, 1.0f);
    // The curve is 1 with no kick. At depth 0.85 a kick pulls it down to 0.15 within 4 ms, and one
    // time constant of 0.11 s later it is back at about 0.69.
    const float depth = Get(snd, "duck", 0.85f);
    for (double kt : kickTimes_) {
        size_t s0 = size_t(kt * sr_);
        // The dip is cut off after 0.3 s, when about 6 percent of it is left at the default depth.
        size_t n = size_t(0.3f * fs);
        for (size_t i = 0; i < n && s0 + i < length_; ++i) {
            float t = float(i) / fs;
            float d = t < 0.004f ? t / 0.004f : 1.0f;
            float g = 1.0f - depth * d * std::exp(-std::max(0.0f, t - 0.004f) / 0.11f);
            // Taking the lower value lets close kicks overlap without multiplying their dips into
            // near silence.
            duck[s0 + i] = std::min(duck[s0 + i], g);
        }
    }
    // Stops: everything dry falls silent over 4 ms at a gap and comes back over 4 ms after it.
    std::vector<float> gate;
    // The gate stays empty for a song without stops, and the mixing loop below tests for that,
    // which saves a song-length buffer.
    if (!gaps_.empty()) {
        gate.assign(length_, 1.0f);
        const float ramp = 0.004f * fs;
        for (auto [g0, g1] : gaps_) {
            const long a = long(g0 * sr_), b = long(g1 * sr_);
            for (long i = std::max(0L, a - long(ramp)); i < std::min(long(length_), b + long(ramp));
                 ++i) {
                // Falls from 1 to 0 over the 4 ms before the gap, so silence begins exactly on its
                // first sample, and rises over the 4 ms after it. At 48 kHz that is 192 samples on
                // either side.
                float d = i < a ? float(a - i) / ramp : i >= b ? float(i - b) / ramp : 0.0f;
                gate[size_t(i)] = std::min(gate[size_t(i)], std::min(1.0f, d));
            }
        }
        // The drum reverb send is left alone, so its tail rings through the stop.
        for (size_t i = 0; i < length_; ++i) {
            drums_.l[i] *= gate[i];
            drums_.r[i] *= gate[i];
        }
    }
    struct Level {
        Bus* bus;
        const std::vector<Note>* notes;
        const char* name;
        float level, duck, reverb, delay;
    };
    // The numbers are default level, sidechain amount, reverb send and delay send, each of which
    // the part's own settings can replace. The bass ducks fully and is sent to neither effect,
    // while the lead hardly ducks.
    Level buses[] = {
        {&bass_, &bassNotes_, "bass", 0.6f, 1.0f, 0.0f, 0.0f},
        {&pad_, &padNotes_, "pad", 0.3f, 0.8f, 0.35f, 0.0f},
        {&stab_, &stabNotes_, "stab", 0.3f, 0.7f, 0.3f, 0.2f},
        {&arp_, &arpNotes_, "arp", 0.32f, 0.7f, 0.25f, 0.35f},
        {&lead_, &leadNotes_, "lead", 0.36f, 0.25f, 0.28f, 0.25f},
    };
    std::vector<float> l(length_, 0.0f), r(length_, 0.0f);
    // Setting this environment variable prints the level of each bus for balancing by ear and
    // number; it does not change the audio.
    const bool report = std::getenv("SONGSYNTH_LEVELS") != nullptr;
    if (report) std::printf("  drums %.1f dB\n", GainToDb(0.55f * Rms(drums_.l, drums_.r)));
    // One tonal bus at a time: rendered, mixed into the sum and the sends, then released,
    // which keeps a parallel build's memory to a few song-length buffers per song.
    for (auto& b : buses) {
        b.bus->Resize(length_);
        RenderTonal(*b.notes, cfg(b.name), b.name, *b.bus);
        if (report)
            std::printf(
                "  %s %.1f dB\n", b.name,
                GainToDb(b.level * Get(cfg(b.name), "level", 1.0f) * Rms(b.bus->l, b.bus->r)));
        const auto c = cfg(b.name);
        // A part without notes has still been through RenderTonal, where building the patch
        // reports a bad filter name even though nothing is played.
        if (b.notes->empty()) {
            *b.bus = Bus();
            continue;
        }
        BusEffects(*b.bus, c);
        const float lvl = b.level * Get(c, "level", 1.0f);
        const float rv = Get(c, "reverb", b.reverb), dl = Get(c, "delay", b.delay);
        const float dk = Get(c, "duck", b.duck);
        for (size_t i = 0; i < length_; ++i) {
            // The part's duck amount scales the dip: at 0.15 on the curve, a lead with 0.25 keeps
            // 1 - 0.25 * 0.85 = 0.79 of its level. Sends are taken after this gain, so they follow
            // level, dip and stop alike.
            float g = lvl * (1.0f - dk * (1.0f - duck[i])) * (gate.empty() ? 1.0f : gate[i]);
            float x = b.bus->l[i] * g, y = b.bus->r[i] * g;
            l[i] += x;
            r[i] += y;
            reverbSend_.l[i] += x * rv;
            reverbSend_.r[i] += y * rv;
            delaySend_.l[i] += x * dl;
            delaySend_.r[i] += y * dl;
        }
        *b.bus = Bus();
    }
    const float beat = float(60.0 / score_.bpm);
    // The echo time is tied to the song's tempo: 0.75 beats at 120 BPM are 0.375 s, a dotted
    // eighth.
    PingPongDelay delay(fs, beat * Get(cfg("delay"), "beats", 0.75f),
                        Get(cfg("delay"), "feedback", 0.38f), 3500.0f);
    const auto rc = cfg("reverb");
    Reverb reverb(fs, Get(rc, "room", 0.82f), Get(rc, "damp", 0.45f), Get(rc, "width", 1.0f));
    const float rvReturn = Get(rc, "level", 1.0f);
    const float drumLevel = 0.55f * Get(cfg("drums"), "level", 1.0f);
    for (size_t i = 0; i < length_; ++i) {
        float dl, dr;
        delay.Process(delaySend_.l[i], delaySend_.r[i], dl, dr);
        float wl, wr;
        // Part of the echo is fed to the reverb, which sets the repeats further back in the room.
        reverb.Process(reverbSend_.l[i] + 0.3f * dl, reverbSend_.r[i] + 0.3f * dr, wl, wr);
        // The reverb dips with the kick too, but by 30 percent of the curve, to about 0.75 at the
        // default depth. The dry drums are not ducked.
        float dk = 1.0f - 0.3f * (1.0f - duck[i]);
        l[i] += drums_.l[i] * drumLevel + dl + wl * rvReturn * dk;
        r[i] += drums_.r[i] * drumLevel + dr + wr * rvReturn * dk;
    }
    // Nothing below reads these buses, so their memory is given back before mastering.
    drums_ = reverbSend_ = delaySend_ = Bus();
    duck = {};

    // Master: rumble filter, the per-section high-pass (builds) and low-pass (filtered intros,
    // breaks) sweeps, the air shelf, then a short fade that takes the final tail to silence.
    Svf hpL, hpR, lpL, lpR, swL, swR, airL, airR;
    hpL.Set(28.0f, 0.7f, fs);
    hpR.Set(28.0f, 0.7f, fs);
    const auto mc = cfg("master");
    // The shelf adds a share of the high band to the signal. 0 dB gives a share of 0 and skips the
    // filter, and 6 dB gives about 1, which doubles the highs.
    const float airGain = DbToGain(Get(mc, "air", 0.0f)) - 1.0f;
    airL.Set(Get(mc, "airHz", 6000.0f), 0.6f, fs);
    airR.Set(Get(mc, "airHz", 6000.0f), 0.6f, fs);
    // Finds the cutoff at time t between two sweep points. seg belongs to the caller and only
    // moves forward, which makes the search cheap but requires t not to decrease. Where two points
    // share a time, both are passed and the new section's value applies at once.
    auto sweep = [](const std::vector<std::pair<double, float>>& pts, size_t& seg, double t,
                    float none) {
        while (seg + 1 < pts.size() && pts[seg + 1].first <= t) ++seg;
        if (seg + 1 < pts.size()) {
            auto [t0, c0] = pts[seg];
            auto [t1, c1] = pts[seg + 1];
            double x = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
            // Interpolates by ratio, as pitch is heard: halfway from 200 to 20000 Hz is 2000. Both
            // ends must be above zero.
            return float(c0 * std::pow(c1 / c0, std::clamp(x, 0.0, 1.0)));
        }
        return pts.empty() ? none : pts.back().second;
    };
    size_t segLp = 0, segHp = 0;
    float hpCut = 20.0f;
    // The song must be longer than the 0.8 s fade, or this unsigned subtraction would wrap. The
    // shortest valid score, one bar at 240 BPM, already lasts 1 s.
    const size_t fadeFrom = length_ - size_t(0.8 * sr_);
    for (size_t i = 0; i < length_; ++i) {
        if (i % 32 == 0) {
            const double t = double(i) / sr_;
            const float cut = sweep(lowpass_, segLp, t, 20000.0f);
            lpL.Set(cut, 0.9f, fs);
            lpR.Set(cut, 0.9f, fs);
            hpCut = sweep(highpass_, segHp, t, 20.0f);
            swL.Set(hpCut, 0.8f, fs);
            swR.Set(hpCut, 0.8f, fs);
        }
        float hl, hr;
        hpL.Tick(l[i], nullptr, &hl);
        hpR.Tick(r[i], nullptr, &hr);
        float sl, sr;
        // The sweep filter runs even while its output is unused, so its state is settled when a
        // build switches it in. The 25 Hz threshold lies above the 20 Hz that stands for none.
        swL.Tick(hl, nullptr, &sl);
        swR.Tick(hr, nullptr, &sr);
        if (hpCut > 25.0f) hl = sl, hr = sr;
        l[i] = lpL.Tick(hl);
        r[i] = lpR.Tick(hr);
        if (airGain != 0.0f) {
            float al, ar;
            airL.Tick(l[i], nullptr, &al);
            airR.Tick(r[i], nullptr, &ar);
            l[i] += airGain * al;
            r[i] += airGain * ar;
        }
        // Half a cosine takes the gain from 1 to 0 with a level start and end, so neither edge of
        // the fade is noticeable.
        if (i >= fadeFrom) {
            const float f =
                0.5f + 0.5f * std::cos(kPi * float(i - fadeFrom) / float(length_ - fadeFrom));
            l[i] *= f;
            r[i] *= f;
        }
    }

    // Loudness: integrated loudness to the target, true peaks held under the ceiling by the
    // limiter, which takes off only the rare peaks of a mix built with headroom.
    out.left = std::move(l);
    out.right = std::move(r);
    // Works in place on the output buffers, which is why l and r are moved there first.
    const NormaliseResult res =
        NormaliseLoudness(out.left, out.right, sr_, targetLufs_, kTruePeakCeiling);
    out.sampleRate = sr_;
    out.sections = sections_;
    out.lufs = res.measured.lufs;
    out.truePeakDb = res.measured.truePeakDb;
}

// Arrange sets length_, so the shared buses are sized after it and before the drums write to them.
// The tonal buses are left to Mix, which allocates them one at a time.
RenderedSong SongRenderer::Render() {
    Arrange();
    for (Bus* b : {&drums_, &reverbSend_, &delaySend_}) b->Resize(length_);
    RenderDrums();
    RenderedSong out;
    Mix(out);
    return out;
}

}  // namespace tools
