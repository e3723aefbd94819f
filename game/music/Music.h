#pragma once
// The app's single music player: the song list, the selected song, resume positions, mute,
// the pitch and filter that follow the game, and the per-frame spectrum analysis that drives
// the bars, the beat colour, the camera pulse and the bloom.
#include <array>
#include <string>
#include <vector>

#include "game/PlatformTypes.h"
#include "game/music/SongTable.h"
#include "platform/core/Component.h"

namespace platform {
class Camera;
}

namespace game {

class Music : public platform::Component {
  public:
    static inline Ref<Music> player;
    static constexpr const char* PP_MuteKey = "MuteMusic";
    // The music source's volume: the game's songs are mastered near full scale and leave room
    // for effects and voices. A song of the player's own scales it by its gain, up to 1.
    static constexpr float kSourceVolume = 0.5f;

    std::vector<std::string> songNameList;
    std::vector<std::string> creatorNameList;
    std::vector<platform::Sprite*> songCoverList;
    Ref<platform::AudioLowPassFilter> filter;
    float filterValue = 800.0f;
    float filterValueCurrent = 800.0f;
    // By song number; entry 0 stays unused.
    std::array<float, kSongCount + 1> progress{};
    int que = 1;
    Ref<platform::AudioSource> audioSoruce;
    bool isLoop = true;
    float smooth = 0.0f;
    float strengh = 0.0f;
    float beat = 0.0f;
    std::shared_ptr<platform::AudioMixerSnapshot> mute, unMute;
    std::array<float, 64> spectrum{};
    Ref<platform::Camera> mainCam;
    int colorSwitch = 0;
    // A player's own song: the music's time at the last frame, and the real time of the
    // spectrum's last beat; the analysed beats stand in while the spectrum finds none.
    float lastSongTime = 0.0f;
    float lastSpectrumBeat = -100.0f;
    static constexpr float kBeatFallbackAfter = 1.0f;

    bool isMute() const;
    void SetIsMute(bool v);
    void RereshMuteState();
    void SwitchMute();
    void Init();
    bool IsPlaying() const;
    void NextSong();
    void PreviousSong();
    void SetSong(int songID) { que = songID; }
    void RandomSong();
    // Before the first run ever (no run counted in the store) the first open song, so that a
    // new player's first tap plays; otherwise the random song of creation, one from 1 to
    // kSongCount - 1 (the draw's upper bound is exclusive). Used on creation and again by the
    // title once the trophies are read.
    void PickStartSong();
    static bool NoRunPlayedYet();
    void SpectrumStuff();
    platform::Routine EnsureMusicIsPlay();
    // Where the song now selected resumes: the game's songs by song number, a player's own song by
    // its content; and storing it at game over.
    float ResumeTime() const;
    void StoreResumeTime(float seconds);

    // The playfield's view (orthographic size) at rest, and the widest it gets to keep the
    // avatar in sight.
    static constexpr float kRestingView = 4.0f;
    static constexpr float kWidestView = 5.5f;
    // Camera pulse target for a loudness.
    static float PulseSize(float strengh);
    // The smallest view that keeps the avatar's top in sight (0 without an avatar in play).
    static float SizeKeepingAvatarInView(const platform::Camera& cam);
    // One frame of the camera pulse: the view's size after `size`, for the loudness's target
    // `pulse`, the size the avatar needs and the frame's approach factor k.
    static float NextViewSize(float size, float pulse, float keepInView, float k);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace game
