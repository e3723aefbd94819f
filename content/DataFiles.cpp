/*
 * Filters the theme table and the asset manifest through tables of rules. Parse pulls the named
 * list out of the text, then the two readers walk it entry by entry: the fields that identify an
 * entry are settled first and decide whether it stays, and CopyChecked then carries its optional
 * fields one at a time into a fresh object. Nothing is corrected in place, so a value that fails
 * is simply absent from the result. The functions share no state; messages gather in the caller's
 * Problems in reading order.
 */
#include "content/DataFiles.h"

#include <cmath>
#include <set>
#include <string>

#include "game/music/SongTable.h"

namespace content {

using nlohmann::json;

namespace {

// Whole wants a JSON integer, so 4.0 fails where 4 passes; Number takes both.
enum class Kind { Number, Whole, Text, Colour, Choice };

// One field and its test. lo and hi are inclusive and count for Number and Whole alone. Choice
// needs `choices` set, because Check builds a string from it and a null pointer there is undefined
// behaviour.
struct Rule {
    const char* name;
    Kind kind;
    double lo = 0.0, hi = 0.0;
    const char* choices = nullptr;  // Choice: the accepted words, separated by '|'
};

// Every theme field the scenes read, with the range that keeps the colour cycle, the bloom
// and the visualiser sensible. The bloom's blur runs `iterations` passes a frame, so its
// bound is also what keeps one frame's cost bounded.
constexpr Rule kThemeRules[] = {
    {"id", Kind::Text},
    {"decoration", Kind::Text},
    {"colorAngle", Kind::Number, -360.0, 360.0},
    {"v", Kind::Number, -1000.0, 1000.0},
    {"colorMinLength", Kind::Number, 0.0, 1.0},
    {"colorMaxLength", Kind::Number, 0.0, 1.0},
    {"backgroundColorFrom", Kind::Colour},
    {"backgroundColorTo", Kind::Colour},
    {"backgroundColorRatio", Kind::Number, 0.0, 1.0},
    {"bloomRate", Kind::Number, 0.0, 10.0},
    {"glowDownAlpha", Kind::Number, 0.0, 1.0},
    {"glowUpAlpha", Kind::Number, 0.0, 1.0},
    {"audioEffectAlpha", Kind::Number, 0.0, 1.0},
    {"spectrumRatio", Kind::Number, 0.0, 10.0},
    {"smoothRatio", Kind::Number, 0.0, 10.0},
    {"alphaColor", Kind::Colour},
};

// These apply to the nested bloom object; messages show the names with "bloom." in front.
constexpr Rule kBloomRules[] = {
    {"threshold", Kind::Number, 0.0, 10.0},
    {"intensity", Kind::Number, 0.0, 10.0},
    {"blurSize", Kind::Number, 0.0, 16.0},
    {"iterations", Kind::Whole, 0.0, 8.0},
    {"blendMode", Kind::Choice, 0.0, 0.0, "add|screen"},
};

// The manifest's optional fields that the library reads; the rest are the tools' own notes.
constexpr Rule kManifestRules[] = {
    {"number", Kind::Whole, 0.0, 999.0},
    {"title", Kind::Text},
    {"creator", Kind::Text},
    {"list", Kind::Text},
    {"performer", Kind::Text},
    {"bpm", Kind::Number, 1.0, 1000.0},
};

// Prints the bounds without the padding of std::to_string: 16.0 comes as "16.000000", loses its
// zeros to become "16." and then its point. The point stops the erasing, so 360 keeps its own
// zero.
std::string Range(double lo, double hi) {
    auto num = [](double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    return num(lo) + " to " + num(hi);
}

// What is wrong with `v` for `rule`, or "" when nothing is.
std::string Check(const Rule& rule, const json& v) {
    auto inRange = [&](double d) { return std::isfinite(d) && d >= rule.lo && d <= rule.hi; };
    // Each phrase begins with "wants" because CopyChecked sets it right after the field name.
    switch (rule.kind) {
        case Kind::Number:
            if (!v.is_number() || !inRange(v.get<double>()))
                return "wants a number from " + Range(rule.lo, rule.hi);
            return {};
        case Kind::Whole:
            if (!v.is_number_integer() || !inRange(v.get<double>()))
                return "wants a whole number from " + Range(rule.lo, rule.hi);
            return {};
        case Kind::Text:
            return v.is_string() ? std::string() : "wants a text";
        case Kind::Choice: {
            const std::string words = rule.choices;
            if (v.is_string()) {
                const std::string s = v.get<std::string>();
                size_t start = 0;
                // Walks the words between the bars. For "add|screen" the first turn compares
                // positions 0 to 3, the second 4 to 10, and start then becomes 11, past the size
                // of 10, which ends the loop. The whole word has to match, case included: "scr"
                // and "Add" are both refused.
                while (start <= words.size()) {
                    size_t bar = words.find('|', start);
                    if (bar == std::string::npos) bar = words.size();
                    if (words.compare(start, bar - start, s) == 0 && s.size() == bar - start)
                        return {};
                    start = bar + 1;
                }
            }
            std::string list = words;
            for (char& c : list)
                if (c == '|') c = '/';
            return "wants one of " + list;
        }
        case Kind::Colour: {
            // A fourth number is optional. Having ok in the loop condition ends the check at the
            // first bad number.
            bool ok = v.is_array() && (v.size() == 3 || v.size() == 4);
            for (size_t i = 0; ok && i < v.size(); ++i)
                ok = v[i].is_number() && std::isfinite(v[i].get<double>()) &&
                     v[i].get<double>() >= 0.0 && v[i].get<double>() <= 1.0;
            return ok ? std::string() : "wants a colour: 3 or 4 numbers from 0 to 1";
        }
    }
    return {};
}

// N is deduced from the array, so a table can grow without a count to keep in step. Null means
// that the name has no rule.
template <size_t N>
const Rule* Find(const Rule (&rules)[N], const std::string& name) {
    for (const Rule& r : rules)
        if (name == r.name) return &r;
    return nullptr;
}

// Copies into `out` the fields of `in` that pass their rule; reports the rest. `known` lists
// fields checked elsewhere, which are copied as they are.
template <size_t N>
void CopyChecked(const json& in, json& out, const Rule (&rules)[N], const std::string& where,
                 const std::string& prefix, const std::set<std::string>& known, bool reportUnknown,
                 Problems& problems) {
    // `in` has to be an object, which both readers check first: asking an iterator over an array
    // for its key throws.
    for (auto it = in.begin(); it != in.end(); ++it) {
        const std::string& key = it.key();
        // Skipped here, so the caller has to put these into `out` itself.
        if (known.count(key)) continue;
        const Rule* rule = Find(rules, key);
        if (!rule) {
            if (reportUnknown)
                problems.push_back(where + ", unknown field \"" + prefix + key + "\"; ignored");
            continue;
        }
        const std::string why = Check(*rule, it.value());
        if (why.empty())
            out[key] = it.value();
        else
            problems.push_back(where + ", field \"" + prefix + key + "\" " + why +
                               "; the default is used");
    }
}

// On failure `list` is untouched and exactly one message has been added, so a caller that gets
// null from a reader can count on a message being there.
bool Parse(std::string_view text, const std::string& source, const char* listName, json& list,
           Problems& problems) {
    // The last argument turns exceptions off: bad text comes back as a discarded value instead.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        problems.push_back(source + " is not valid JSON");
        return false;
    }
    // The order matters: contains has to pass before the index, which would add a missing key to a
    // non-const object.
    if (!j.is_object() || !j.contains(listName) || !j[listName].is_array()) {
        problems.push_back(source + " has no \"" + listName + "\" list");
        return false;
    }
    list = std::move(j[listName]);
    return true;
}

}  // namespace

bool StaysInsideAssets(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // Compares whole parts between slashes, so "sfx/../a" fails at its second part while "a..b"
    // passes. start may equal the size after a trailing slash; substr then gives an empty part and
    // does not throw.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (path.substr(start, slash - start) == "..") return false;
        start = slash + 1;
    }
    return true;
}

// For example, a first theme with song 1 and "v" 5000 stays in the result without "v", and the
// message reads "theme 1 (song 1), field "v" wants a number from -1000 to 1000; the default is
// used".
json ReadThemeTable(std::string_view text, const std::string& source, Problems& problems) {
    json themes;
    if (!Parse(text, source, "themes", themes, problems)) return nullptr;
    json out = json::array();
    std::set<int> songs;
    for (size_t i = 0; i < themes.size(); ++i) {
        const json& t = themes[i];
        std::string where = source + ": theme " + std::to_string(i + 1);
        if (!t.is_object()) {
            problems.push_back(where + " is not an object; left out");
            continue;
        }
        const auto song = t.find("song");
        // Compared as 64 bits before it is narrowed: 4294967297 read straight into a 32-bit int
        // would usually come out as 1 and pass.
        if (song == t.end() || !song->is_number_integer() || song->get<int64_t>() < 1 ||
            song->get<int64_t>() > game::kSongCount) {
            problems.push_back(where + ", field \"song\" wants a song number from 1 to " +
                               std::to_string(game::kSongCount) + "; the theme is left out");
            continue;
        }
        const int number = song->get<int>();
        where += " (song " + std::to_string(number) + ")";
        // The number is claimed before the other fields are looked at, so the first theme keeps
        // its song even if its optional fields all fail.
        if (!songs.insert(number).second) {
            problems.push_back(where + " repeats an earlier theme's song; left out");
            continue;
        }
        json theme = json::object();
        theme["song"] = number;
        CopyChecked(t, theme, kThemeRules, where, "", {"song", "bloom"}, true, problems);
        if (const auto b = t.find("bloom"); b != t.end()) {
            if (!b->is_object()) {
                problems.push_back(where +
                                   ", field \"bloom\" wants an object; the defaults are used");
            } else {
                // An object whose fields all fail still gives an empty "bloom", whereas a "bloom"
                // of another type leaves the key out.
                json bloom = json::object();
                CopyChecked(*b, bloom, kBloomRules, where, "bloom.", {}, true, problems);
                theme["bloom"] = std::move(bloom);
            }
        }
        out.push_back(std::move(theme));
    }
    return out;
}

// Entries keep their order, and two with the same kind and name both stay. The checked types
// matter to the library, whose value() calls throw when a present field has another type than the
// default.
json ReadManifest(std::string_view text, const std::string& source, Problems& problems) {
    json entries;
    if (!Parse(text, source, "entries", entries, problems)) return nullptr;
    json out = json::array();
    for (size_t i = 0; i < entries.size(); ++i) {
        const json& e = entries[i];
        std::string where = source + ": entry " + std::to_string(i + 1);
        if (!e.is_object()) {
            problems.push_back(where + " is not an object; left out");
            continue;
        }
        std::string missing;
        for (const char* key : {"kind", "name", "path"}) {
            const auto f = e.find(key);
            // Remembers the first bad key alone, so an entry lacking all three gives one message,
            // about "kind".
            if (missing.empty() &&
                (f == e.end() || !f->is_string() || f->get_ref<const std::string&>().empty()))
                missing = key;
        }
        if (!missing.empty()) {
            problems.push_back(where + ", field \"" + missing +
                               "\" wants a text; the entry is left out");
            continue;
        }
        where += " (\"" + e["name"].get<std::string>() + "\")";
        const std::string& path = e["path"].get_ref<const std::string&>();
        if (!StaysInsideAssets(path)) {
            problems.push_back(where + ", field \"path\": \"" + path +
                               "\" leaves the assets folder; the entry is left out");
            continue;
        }
        json entry = json::object();
        for (const char* key : {"kind", "name", "path"}) entry[key] = e[key];
        // The tools' own notes (durations, loudness, keys) are kept unchecked: nothing reads them.
        for (auto it = e.begin(); it != e.end(); ++it)
            if (!entry.contains(it.key()) && !Find(kManifestRules, it.key()))
                entry[it.key()] = it.value();
        CopyChecked(e, entry, kManifestRules, where, "", {"kind", "name", "path"}, false, problems);
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace content
