#pragma once
// A song as written in assets/songs/*.json: tempo, key, instruments, reusable patterns and the
// list of sections that arranges them. See assets/README.md for the notation.

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace tools {

struct Chord {
    int degree = 1;        // 1..7 in the song's mode
    bool seventh = false;  // add the diatonic seventh
};

struct Section {
    std::string name;
    int bars = 8;
    std::string progression;                   // name in Score::progressions
    std::string drums, bass, arp, lead, stab;  // pattern names; empty = silent
    float pad = 0.0f;                          // pad level 0..1
    bool leadDouble = false;                   // lead doubled an octave up
    bool harmony = false;                      // lead harmonised a diatonic third below
    bool riser = false;                        // noise sweep over the last two bars
    bool crash = false;                        // cymbal and sub impact on the first beat
    bool fill = false;                         // snare roll in the second half of the last bar
    float lpFrom = 20000.0f, lpTo = 20000.0f;  // whole-mix low-pass sweep over the section
    float hpFrom = 0.0f, hpTo = 0.0f;          // whole-mix high-pass sweep (0 = none), for builds
    int transpose = 0;                         // semitones for every pitched part (a key change)
    float tempoFrom = 0.0f, tempoTo = 0.0f;    // BPM over the section (0 = the song's), ramped
    float gapBeats = 0.0f;                     // beats of silence that end the section (a stop)
};

struct Score {
    std::string id, title, creator, keyName, mode;
    int number = 0;
    float bpm = 120.0f;
    float swing = 0.0f;
    int rootPitchClass = 0;  // 0 = C
    std::vector<int> scale;  // 7 semitone offsets
    uint32_t seed = 1;
    nlohmann::json sound;  // instrument settings, read with defaults by the renderer
    std::map<std::string, std::vector<Chord>> progressions;
    std::map<std::string, std::map<std::string, std::string>> drums;  // lane -> steps
    std::map<std::string, std::string> bass, arps, stabs;
    std::map<std::string, std::vector<std::string>> melodies;  // one string per bar
    std::vector<Section> sections;

    // Semitones above the root of a scale degree (1-based, may exceed 7).
    int DegreeOffset(int degree) const;
};

// The drum lanes a pattern may use.
const std::vector<std::string>& DrumLanes();

// Parses and checks a score; on failure returns false with a message naming the problem.
bool ParseScore(const nlohmann::json& j, Score& out, std::string& error);

}  // namespace tools
