#pragma once
// The title's song selection: makes the selected song current (its theme, its cover, whether
// it can be played), darkens a locked song behind a lock that drops in, and plays the unlock
// of a song whose trophy was earned in the last run. The scene composition registers the
// cover dots here.
#include <string>
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class ThemeManager;

class SongSwitcher : public platform::Component {
  public:
    // The live instance; set on the first frame.
    static inline Ref<SongSwitcher> instance;
    // Sprite renderers of the cover dots by song number 1..N-3; slot 0 stays empty.
    static inline std::vector<Ref<platform::SpriteRenderer>> dot;

    // Where the lock rests over a locked song (local to lockSprite's parent) and how large.
    static constexpr platform::Vector3 kLockPosition{0.0f, 4.0f, -28.0f};
    static constexpr platform::Vector3 kLockScale{0.3055f, 0.3087f, 0.6789f};
    // The drop starts this much higher and this many times larger.
    static constexpr float kLockDropHeight = 0.3f;
    static constexpr float kLockDropScale = 1.75f;
    static constexpr float kLockShakeDuration = 0.3f;
    // The unlock lifts the lock from a little in front of its resting place and grows it by
    // a tenth.
    static constexpr platform::Vector3 kUnlockFrom{0.0f, 4.0f, -28.2f};
    static constexpr platform::Vector3 kUnlockTo{0.0f, 4.2f, -28.2f};
    static constexpr platform::Vector3 kUnlockScale{0.33605f, 0.33957f, 0.74679f};
    static constexpr float kUnlockDuration = 1.5f;
    // Where the start prompt sits: its own wording one way, a trophy's name (often two lines)
    // a little higher; after an unlock, in world units, back where it rests (lower, it would
    // sit on the song card).
    static constexpr platform::Vector3 kTapToStartPosition{0.0f, 2.7f, -9.5f};
    static constexpr platform::Vector3 kTrophyTextPosition{0.0f, 2.75f, -9.5f};
    static constexpr platform::Vector3 kUnlockedTapToStartPosition = kTapToStartPosition;

    Ref<platform::ParticleSystem> songTextPar;
    Clip switchSongSFX;
    std::vector<Ref<platform::SpriteRenderer>> masks;
    // The nine themes, found among the children on the first frame; entry q-1 is song q's.
    std::vector<Ref<ThemeManager>> themes;
    // By song number.
    std::vector<Clip> unlockVoice;
    platform::Color alphaColorTo{1, 1, 1, 1};
    int songCount = 0;
    Ref<platform::ParticleSystem> unlockPar;
    Ref<platform::SpriteRenderer> lockSprite;
    // How far the lock's colour is pulled from the colour cycle's colour towards white (0..1),
    // and its alpha.
    float lockSpriteWhite = 0.0f;
    float lockSpriteAlpha = 0.0f;
    Clip unlockSfx, lockShakeSfx;

    // Makes Music::player->que the current song in every respect.
    void SwitchSong();
    void CheckUnlockFilter();
    void ShowTrophyText();
    // The unlock of the current song; the title waits for it.
    platform::Routine PlayUnlockVFX();
    // The lock's drop-in; run only under the name "LockShake".
    platform::Routine LockShake();

    // Song q counts as locked while its trophy is not held, and also while it is held but its
    // unlock has not been shown yet.
    static bool IsSongLocked(int song);
    // The start prompt's wording for song q from the trophy state and the stored best score.
    static std::string TrophyText(int song);
    // Local x of cover dot i of `count` on a screen of shape factor `screenRatio`.
    static float DotX(int i, int count, float screenRatio);

    void Start() override;
    void Update() override;

  private:
    ThemeManager* CurrentTheme() const;
    void ColorMasks(platform::Color c);
    void SetTapToStartScale(float s);
};

}  // namespace game
