#pragma once
// The player's three volumes, Music, Effects and Voice, in percent (0 to 100, stored; 100 on a
// fresh install). Each scales its mixer group on top of the mute switches, which keep working
// as they do: a muted kind stays silent at any volume, and a volume never unmutes.
#include <array>

namespace game {

class SoundVolumes {
  public:
    enum class Kind { Music, Effects, Voice };
    static constexpr int kDefault = 100;
    static constexpr int kStep = 10;  // one press of the options page's - or +
    static constexpr std::array<const char*, 3> kKeys = {"MusicVolume", "SfxVolume", "VoiceVolume"};

    // The stored percent; a value out of 0..100 or not an int reads as 100.
    static int Get(Kind kind);
    // Stores `percent` clamped to 0..100 and applies it at once.
    static void Set(Kind kind, int percent);
    // The gain a percent plays at: the square of the fraction, so that the steps sound even
    // (50 % is -12 dB, 10 % is -40 dB) and 0 is silence.
    static float Gain(int percent);
    // The player's audio offset from the calibration page, in ms (stored under AudioOffsetMs,
    // 0 on a fresh install): how much later than the engine's estimate the sound reaches
    // them. A stored value out of -250..250 or not an int reads as 0. It moves only where the
    // visuals read the spectrum.
    static constexpr const char* kOffsetKey = "AudioOffsetMs";
    static constexpr int kMaxOffsetMs = 250;
    static int AudioOffsetMs();
    // Stores `ms` clamped to -250..250 and applies it at once.
    static void SetAudioOffsetMs(int ms);

    // Puts the stored volumes on the music player's and the sound player's groups, and the
    // offset on the mixer's spectrum: when each player wakes, and after every change of the
    // stored values (Set, SetAudioOffsetMs, deleting all data).
    static void Apply();
};

}  // namespace game
