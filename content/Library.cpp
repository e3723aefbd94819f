/*
 * Looks assets up in the manifest and caches what it hands out. Lookups first go through
 * EnsureManifest, which reads the file once, then find an entry by kind and name and pass its path
 * to LoadClip. Mixer and Shared work without the manifest and build their objects at the first
 * request. All of it lives in one State reached through S(), which nothing here locks, so calls
 * belong on one thread; Reset swaps in an empty one.
 */
#include "content/Library.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "content/DataFiles.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/ClipLoader.h"
#include "platform/core/Assets.h"
#include "platform/core/Debug.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace content {

using namespace platform;

namespace {
struct State {
    bool loaded = false;
    nlohmann::json entries = nlohmann::json::array();
    std::map<std::string, Clip> clips;  // by path; null for a file that failed
    std::vector<SongInfo> songs;
    std::shared_ptr<AudioMixer> mixer;
    std::map<std::string, MaterialRef> materials;
    // Warnings already given; the text itself is the key.
    std::set<std::string> reported;
    bool prefetched = false;
};
State& S() {
    static State s;
    return s;
}

void ReportOnce(const std::string& what) {
    if (S().reported.insert(what).second) Debug::LogWarning(what);
}

void EnsureManifest() {
    State& s = S();
    if (s.loaded) return;
    // Set before the file is opened, so a failed read is not tried and logged again at every
    // lookup. `entries` then stays an empty array.
    s.loaded = true;
    const std::string path = Assets::Path("manifest.json");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("No asset manifest at " + path +
                        ": the game runs without its sounds and music "
                        "(build the 'assets' target, or set " +
                        Assets::kDirEnv + ")");
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Problems problems;
    nlohmann::json entries = ReadManifest(text, path, problems);
    if (!entries.is_array()) {
        // front() exists here: ReadManifest adds a message whenever it gives null.
        Debug::LogError(problems.front() + ": the game runs without its sounds and music");
        return;
    }
    for (const std::string& p : problems) Debug::LogWarning(p);
    s.entries = std::move(entries);
    for (const auto& e : s.entries) {
        if (e.value("kind", "") != "song") continue;
        SongInfo info;
        info.number = e.value("number", 0);
        info.id = e.value("name", "");
        // A song without a title shows its name.
        info.title = e.value("title", info.id);
        info.creator = e.value("creator", "");
        info.path = e.value("path", "");
        info.bpm = e.value("bpm", 120.0f);
        s.songs.push_back(info);
    }
    // A song without a number counts as 0 and comes first; the order of equal numbers is not
    // fixed.
    std::sort(s.songs.begin(), s.songs.end(),
              [](const SongInfo& a, const SongInfo& b) { return a.number < b.number; });
}

// The path alone is the key, so the mode counts at the first load and a later call gets the same
// clip whatever it asks for.
Clip LoadClip(const std::string& relPath, ClipLoadMode mode) {
    State& s = S();
    auto it = s.clips.find(relPath);
    if (it != s.clips.end()) return it->second;
    Clip c = AudioClip::Load(Assets::Path(relPath), mode);  // logs its own error
    // Null is stored too, which keeps a broken file from being opened again.
    s.clips[relPath] = c;
    return c;
}

// The first match wins. The pointer leads into the stored entries and is good until Reset.
const nlohmann::json* Find(const std::string& kind, const std::string& name) {
    EnsureManifest();
    for (const auto& e : S().entries)
        if (e.value("kind", "") == kind && e.value("name", "") == name) return &e;
    return nullptr;
}
}  // namespace

Clip Library::Sfx(const std::string& name) {
    const nlohmann::json* e = Find("sfx", name);
    if (!e) {
        // With no usable manifest one error has been logged already; a warning for each sound
        // would only bury it.
        if (S().loaded && !S().entries.empty())
            ReportOnce("No sound effect \"" + name + "\" in the asset manifest");
        return nullptr;
    }
    return LoadClip(e->value("path", ""), ClipLoadMode::Auto);
}

std::vector<Clip> Library::Voices(const std::string& list, const std::string& performer) {
    EnsureManifest();
    std::vector<std::pair<int, std::string>> found;
    for (const auto& e : S().entries)
        if (e.value("kind", "") == "voice" && e.value("list", "") == list &&
            e.value("performer", "") == performer) {
            const std::string name = e.value("name", "");
            // The take number after the last '/'; a name without one (or too large) sorts first.
            const std::string tail = name.substr(name.rfind('/') + 1);
            // Stays 0 when from_chars cannot read a number. Comparing numbers puts take 2 before
            // take 10, which text order would reverse.
            int index = 0;
            std::from_chars(tail.data(), tail.data() + tail.size(), index);
            found.emplace_back(index, e.value("path", ""));
        }
    // Equal numbers fall back to the order of their paths.
    std::sort(found.begin(), found.end());
    std::vector<Clip> out;
    // A take that fails to load is dropped, so those after it move up one place.
    for (auto& [i, path] : found)
        if (Clip c = LoadClip(path, ClipLoadMode::Auto)) out.push_back(c);
    return out;
}

// `index` is a place in the sorted list, not a take number: with takes 1, 2 and 3, index 0 gives
// take 1. All takes of the list are loaded to reach one.
Clip Library::Voice(const std::string& list, const std::string& performer, int index) {
    auto v = Voices(list, performer);
    return index >= 0 && index < static_cast<int>(v.size()) ? v[static_cast<size_t>(index)]
                                                            : nullptr;
}

const std::vector<SongInfo>& Library::Songs() {
    EnsureManifest();
    return S().songs;
}

Clip Library::Song(int number) {
    for (const SongInfo& s : Songs())
        if (s.number == number) return LoadClip(s.path, ClipLoadMode::Streaming);
    if (S().loaded && !S().entries.empty())
        ReportOnce("No song number " + std::to_string(number) + " in the asset manifest");
    return nullptr;
}

Sprite* Library::Art(const std::string& atlasAndName) {
    Sprite* s = Sprites::Get(atlasAndName);
    if (!s) ReportOnce("No sprite \"" + atlasAndName + "\"; a plain square stands in");
    return s ? s : Sprites::WhiteSquare();
}

std::vector<std::string> Library::AtlasNames(bool loadedOnUse) {
    EnsureManifest();
    std::vector<std::string> names;
    for (const auto& e : S().entries)
        if (e.value("kind", "") == "atlas" && (loadedOnUse || !e.value("loadOnUse", false)))
            names.push_back(e.value("name", ""));
    return names;
}

std::shared_ptr<AudioMixer> Library::Mixer() {
    State& s = S();
    if (!s.mixer) {
        s.mixer = AudioMixer::CreateDefault("GameMixer");
        // Effects and voices sit a little under the music's full level: a busy moment stacks
        // several of them at once.
        s.mixer->SetFloat("Sfx", -8.0f);
        s.mixer->SetFloat("Voice", -9.0f);
        // The music player's two states: the music group silent or at full volume.
        s.mixer->AddSnapshot("UnMute");
        // Mute sets the music value alone. Without a Music group there is no Mute snapshot.
        if (auto music = s.mixer->FindMatchingGroups("Music"); !music.empty()) {
            auto mute = s.mixer->AddSnapshot("Mute");
            mute->SetFloat("Music", -80.0f);
        }
    }
    return s.mixer;
}

// `shader` counts only for the first call with a role; later calls get that material even if they
// name another shader.
MaterialRef Library::Shared(const std::string& role, const std::string& shader) {
    State& s = S();
    auto it = s.materials.find(role);
    if (it != s.materials.end()) return it->second;
    MaterialRef m = Material::Create(shader);
    s.materials[role] = m;
    return m;
}

// Songs are left out because Song streams them. The clips map is not filled here: LoadClip still
// does that at first use, with the same full path and mode.
void Library::PrefetchSounds() {
    EnsureManifest();
    State& s = S();
    if (s.prefetched) return;
    s.prefetched = true;
    std::vector<std::string> paths;
    for (const auto& e : s.entries) {
        const std::string kind = e.value("kind", "");
        if (kind != "sfx" && kind != "voice") continue;
        const std::string path = e.value("path", "");
        // A path in the map has been tried already, even if it gave null.
        if (!path.empty() && !s.clips.count(path)) paths.push_back(Assets::Path(path));
    }
    AudioClip::Prefetch(paths, ClipLoadMode::Auto);
}

// Also clears the loaded and prefetched flags, so the next lookup reads the manifest again.
// Elements obtained from Songs() are gone after this.
void Library::Reset() {
    S() = State{};
    ClipLoader::Forget();
}

}  // namespace content
