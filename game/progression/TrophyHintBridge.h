#pragma once
// The trophy manager announces a newly earned trophy through this seam, so progression does not
// depend on the banner's scene object. The banner connects itself when it exists
// (TrophyHintBridge::play = [](const std::string& name) { TrophyHint::Play(name); }) and
// clears the hook when it goes away; with no banner, an announcement does nothing.
#include <functional>
#include <string>

namespace game {

struct TrophyHintBridge {
    static inline std::function<void(const std::string& songName)> play;

    static void Play(const std::string& songName) {
        if (play) play(songName);
    }
};

}  // namespace game
