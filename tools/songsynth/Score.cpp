/*
 * Turns a JSON score into a checked Score, stopping at the first problem with a message that names
 * it. ParseScore reads the header first, then the named progressions and patterns, and the
 * sections last, because a section refers to the others by name and each reference is looked up in
 * the maps already filled. Missing required fields and wrong types surface as exceptions of the
 * JSON library and become the same kind of error. The mode is stored as seven semitone offsets,
 * which DegreeOffset extends over octaves in both directions for the chords and melodies of the
 * renderer.
 */
#include "tools/songsynth/Score.h"

#include <algorithm>
#include <sstream>

namespace tools {

namespace {

// Reads a letter in either case followed by any number of accidentals, which add up. Cb gives 0 -
// 1 = -1 and ends as 11; bb gives 11 - 1 = 10. An empty name or another character fails.
bool ParsePitchClass(const std::string& name, int& pc) {
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                             {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.empty() || !base.count(char(std::toupper(name[0])))) return false;
    pc = base.at(char(std::toupper(name[0])));
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] == '#')
            pc += 1;
        else if (name[i] == 'b')
            pc -= 1;
        else
            return false;
    }
    // The remainder of a negative number is negative in C++, so 12 is added before the second
    // modulo to land in 0..11.
    pc = (pc % 12 + 12) % 12;
    return true;
}

// Each table must have exactly seven entries, since DegreeOffset indexes the scale with 0..6 and
// wraps by seven.
bool ParseMode(const std::string& mode, std::vector<int>& scale) {
    static const std::map<std::string, std::vector<int>> modes = {
        {"major", {0, 2, 4, 5, 7, 9, 11}},         {"minor", {0, 2, 3, 5, 7, 8, 10}},
        {"dorian", {0, 2, 3, 5, 7, 9, 10}},        {"phrygian", {0, 1, 3, 5, 7, 8, 10}},
        {"lydian", {0, 2, 4, 6, 7, 9, 11}},        {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
        {"harmonic minor", {0, 2, 3, 5, 7, 8, 11}}};
    auto it = modes.find(mode);
    if (it == modes.end()) return false;
    scale = it->second;
    return true;
}

// Splits at runs of whitespace, so no empty tokens appear; a blank string gives an empty list,
// which ParseScore rejects as an empty progression.
std::vector<std::string> Split(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

}  // namespace

// A lane added here also needs a code in SongRenderer::LaneCode and a case in RenderDrums, or its
// hits pass the parser and stay silent.
const std::vector<std::string>& DrumLanes() {
    static const std::vector<std::string> lanes = {
        "kick", "snare", "clap", "hat", "open", "perc", "tom", "rim", "shaker", "ride", "crash"};
    return lanes;
}

// Works for degrees below 1 and above 7. In minor, degree 10 has d = 9, so octave 1 and index 2,
// giving 3 + 12 = 15; degree -1 has d = -2, so octave -1 and index 5, giving 8 - 12 = -4.
int Score::DegreeOffset(int degree) const {
    int d = degree - 1;
    // Integer division truncates toward zero, so the negative branch rounds down by hand;
    // otherwise idx would go negative and index outside the scale.
    int oct = d >= 0 ? d / 7 : -((-d + 6) / 7);
    int idx = d - oct * 7;
    return scale[size_t(idx)] + 12 * oct;
}

// Expects a fresh Score, because sections are appended. On failure s may be partly filled and
// should not be used. Fields read with at() are required and throw when absent; those read with
// value() have defaults.
bool ParseScore(const nlohmann::json& j, Score& s, std::string& error) {
    try {
        s.id = j.at("id").get<std::string>();
        s.title = j.at("title").get<std::string>();
        s.creator = j.at("creator").get<std::string>();
        s.number = j.at("number").get<int>();
        s.bpm = j.at("bpm").get<float>();
        s.swing = j.value("swing", 0.0f);
        s.seed = j.value("seed", 1u);
        std::string key = j.at("key").get<std::string>();
        s.mode = j.value("mode", std::string("minor"));
        if (!ParsePitchClass(key, s.rootPitchClass)) {
            error = "unknown key \"" + key + "\"";
            return false;
        }
        if (!ParseMode(s.mode, s.scale)) {
            error = "unknown mode \"" + s.mode + "\"";
            return false;
        }
        s.keyName = key + " " + s.mode;
        // The tempo divides in the renderer's timing, so besides being musical this range keeps
        // step lengths finite and positive.
        if (s.bpm < 40.0f || s.bpm > 240.0f) {
            error = "bpm out of range 40..240";
            return false;
        }
        s.sound = j.value("sound", nlohmann::json::object());
        for (auto& [name, prog] : j.at("progressions").items()) {
            std::vector<Chord> chords;
            for (const std::string& tok : Split(prog.get<std::string>())) {
                Chord c;
                // A trailing 7 marks a seventh chord only when something precedes it: 57 is degree
                // 5 with a seventh, while 7 alone is degree 7.
                c.seventh = tok.size() > 1 && tok.back() == '7';
                c.degree = std::stoi(c.seventh ? tok.substr(0, tok.size() - 1) : tok);
                if (c.degree < 1 || c.degree > 7) {
                    error = "progression " + name + ": degree out of 1..7 in \"" + tok + "\"";
                    return false;
                }
                chords.push_back(c);
            }
            // The renderer picks a bar's chord modulo the progression's length, which must
            // therefore not be zero.
            if (chords.empty()) {
                error = "progression " + name + " is empty";
                return false;
            }
            s.progressions[name] = chords;
        }
        // Copies first: iterating items() of a temporary would dangle.
        const nlohmann::json none = nlohmann::json::object();
        const nlohmann::json drums = j.value("drums", none), bass = j.value("bass", none),
                             arps = j.value("arps", none), melodies = j.value("melodies", none),
                             stabs = j.value("stabs", none);
        for (auto& [name, lanes] : drums.items())
            for (auto& [lane, steps] : lanes.items()) {
                if (std::find(DrumLanes().begin(), DrumLanes().end(), lane) == DrumLanes().end()) {
                    error = "drum pattern " + name + ": unknown lane \"" + lane + "\"";
                    return false;
                }
                s.drums[name][lane] = steps.get<std::string>();
            }
        for (auto& [name, p] : stabs.items()) s.stabs[name] = p.get<std::string>();
        for (auto& [name, p] : bass.items()) s.bass[name] = p.get<std::string>();
        for (auto& [name, p] : arps.items()) s.arps[name] = p.get<std::string>();
        for (auto& [name, bars] : melodies.items())
            s.melodies[name] = bars.get<std::vector<std::string>>();

        // Patterns and progressions have to be complete by now, as the name checks below search
        // them.
        for (const auto& js : j.at("sections")) {
            Section sec;
            sec.name = js.value("name", std::string("section"));
            sec.bars = js.value("bars", 8);
            sec.progression = js.value("prog", std::string());
            sec.drums = js.value("drums", std::string());
            sec.bass = js.value("bass", std::string());
            sec.arp = js.value("arp", std::string());
            sec.lead = js.value("lead", std::string());
            sec.stab = js.value("stab", std::string());
            sec.gapBeats = js.value("gap", 0.0f);
            if (sec.gapBeats < 0.0f || sec.gapBeats > 4.0f) {
                error = "section " + sec.name + ": gap must be 0 to 4 beats";
                return false;
            }
            if (js.contains("tempo")) {
                const auto& t = js["tempo"];
                // A single number holds one tempo through the section, while a pair such as [90,
                // 120] ramps between its ends. Without the key both fields stay 0, which the
                // renderer reads as the song's tempo.
                sec.tempoFrom = t.is_array() ? t.at(0).get<float>() : t.get<float>();
                sec.tempoTo = t.is_array() ? t.at(1).get<float>() : sec.tempoFrom;
                if (sec.tempoFrom < 40.0f || sec.tempoFrom > 240.0f || sec.tempoTo < 40.0f ||
                    sec.tempoTo > 240.0f) {
                    error = "section " + sec.name + ": tempo out of range 40..240";
                    return false;
                }
            }
            if (js.contains("hp")) {
                sec.hpFrom = js["hp"].at(0).get<float>();
                sec.hpTo = js["hp"].at(1).get<float>();
            }
            sec.pad = js.value("pad", 0.0f);
            sec.leadDouble = js.value("double", false);
            sec.harmony = js.value("harmony", false);
            sec.riser = js.value("riser", false);
            sec.crash = js.value("crash", false);
            sec.fill = js.value("fill", false);
            sec.transpose = js.value("transpose", 0);
            if (sec.transpose < -12 || sec.transpose > 12) {
                error = "section " + sec.name + ": transpose must be within -12..12";
                return false;
            }
            if (js.contains("lp")) {
                sec.lpFrom = js["lp"].at(0).get<float>();
                sec.lpTo = js["lp"].at(1).get<float>();
            }
            // An empty name passes, because it means the part is silent; a name that is not found
            // fills in error.
            auto need = [&](const std::string& what, const std::string& name, bool found) {
                if (!name.empty() && !found)
                    error = "section " + sec.name + ": unknown " + what + " \"" + name + "\"";
                return name.empty() || found;
            };
            // Unlike the patterns, the progression has no form in which empty means silent, so it
            // is checked without that allowance.
            if (!s.progressions.count(sec.progression)) {
                error = "section " + sec.name + ": unknown progression \"" + sec.progression + "\"";
                return false;
            }
            // The chain stops at the first failure, so error keeps the message for that name.
            if (!need("drum pattern", sec.drums, s.drums.count(sec.drums)) ||
                !need("bass pattern", sec.bass, s.bass.count(sec.bass)) ||
                !need("arp pattern", sec.arp, s.arps.count(sec.arp)) ||
                !need("melody", sec.lead, s.melodies.count(sec.lead)) ||
                !need("stab pattern", sec.stab, s.stabs.count(sec.stab)))
                return false;
            if (sec.bars < 1) {
                error = "section " + sec.name + ": bars must be at least 1";
                return false;
            }
            s.sections.push_back(sec);
        }
        if (s.sections.empty()) {
            error = "no sections";
            return false;
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace tools
