#pragma once
// The generated assets as content sees them: clips by name from the asset manifest, voice
// lists by performer, songs, sprites, the game's mixer and the shared materials that the
// colour cycle writes once per frame. Everything loads on first use and stays loaded; a
// missing file is reported once and gives an empty handle, never a crash.
#include <string>
#include <vector>

#include "game/PlatformTypes.h"

namespace platform {
class AudioMixer;
}

namespace content {

using game::Clip;
using game::MaterialRef;

struct SongInfo {
    int number = 0;
    std::string id, title, creator, path;
    float bpm = 120.0f;
};

class Library {
  public:
    static Clip Sfx(const std::string& name);
    static std::vector<Clip> Voices(const std::string& list, const std::string& performer);
    static Clip Voice(const std::string& list, const std::string& performer, int index = 0);
    // Song number 1..kSongCount, streamed from disk.
    static Clip Song(int number);
    static const std::vector<SongInfo>& Songs();
    static platform::Sprite* Art(const std::string& atlasAndName);
    // The soft disc every particle system of the play field shows, from the atlas its sprites
    // come from, so bursts between sprites in the drawing order join their draw calls.
    static platform::Sprite* SoftParticle() { return Art("gameplay/soft_particle"); }
    // The names of the sprite atlases the asset build made, in the manifest's order; with
    // `loadedOnUse` false, without those marked to be read only when first asked for (a page
    // most runs never show).
    static std::vector<std::string> AtlasNames(bool loadedOnUse = true);
    static std::shared_ptr<platform::AudioMixer> Mixer();
    // A material shared by every renderer of one role ("platform", "bars", ...), made once.
    static MaterialRef Shared(const std::string& role,
                              const std::string& shader = "Sprites/Default");
    // Starts decoding every effect and voice of the manifest on helper threads, so that the
    // scenes that use them are built without decoding sound in their frame. Once; a clip
    // already handed out is not loaded again.
    static void PrefetchSounds();
    // Forgets every cached handle (tests).
    static void Reset();
};

}  // namespace content
