// The song switcher: which song is current and whether it can be played, the locked-song
// texts, the lock's drop and the unlock, the cover dots and the song list panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/title/PanelAnimator.h"
#include "game/title/SongListButton.h"
#include "game/title/SongSelec.h"
#include "game/title/SongSlideButton.h"
#include "tests/game/title/TitleTestScene.h"

namespace title_test {
namespace {

using DataType = TrophyManager::DataType;

TEST_F(TitleScene, LockedSongTextsNameTheTrophyWithTheProgressTowardsIt) {
    PlayerPrefs::SetInt("Score", 42);
    TrophyManager::dataCollector[static_cast<size_t>(DataType::TotalPlayTimes)] = 37;
    TrophyManager::dataCollector[static_cast<size_t>(DataType::HotSpotsInOneGame)] = 3;
    // Trophies held: 0 and 4. Waiting for the title's unlock: 4 (held) and 6 (not yet).
    Hold({0, 4});
    TrophyManager::trophiesReadyToUnlock = {4, 6};
    struct Case {
        int song;
        const char* text;
        bool locked;
    } cases[] = {
        {1, "Tap to start", false},
        {2, "Reach 50\n42 / 50", true},
        {3, "Play 100 times\n37 / 100", true},
        {4, "5 hot spots\n3 / 5", true},
        {5, "Reach 150", true},  // held, but its unlock has not been shown: no numbers, still dark
        {6, "Exactly 100", true},
        {7, "No boost", true},  // pending without being held
        {8, "Reach 200\n42 / 200", true},
        {9, "Everything", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SongSwitcher::TrophyText(c.song), c.text) << "song " << c.song;
        EXPECT_EQ(SongSwitcher::IsSongLocked(c.song), c.locked) << "song " << c.song;
    }

    // The first song before the first trophy check, and while its unlock waits.
    TrophyManager::trophies.fill(0);
    TrophyManager::trophiesReadyToUnlock.clear();
    EXPECT_EQ(SongSwitcher::TrophyText(1), "Hello World!");
    TrophyManager::trophiesReadyToUnlock = {0};
    EXPECT_EQ(SongSwitcher::TrophyText(1), " ");
    // Song numbers outside the list are never playable and show nothing.
    for (int q : {0, 10, -3}) {
        EXPECT_EQ(SongSwitcher::TrophyText(q), " ") << q;
        EXPECT_TRUE(SongSwitcher::IsSongLocked(q)) << q;
    }
}

TEST_F(TitleScene, SwitchingShowsOnlyTheSongsThemeCoverAndPrompt) {
    Hold({0, 1, 2});
    MakeTitle(3);
    EXPECT_EQ(SongSwitcher::instance, switcher);
    ASSERT_EQ(switcher->themes.size(), 9u);
    EXPECT_EQ(ActiveThemes(), 1);
    EXPECT_TRUE(switcher->themes[2]->gameObject()->activeSelf());
    EXPECT_TRUE(switcher->themes[2]->childToGameController->activeSelf());
    EXPECT_EQ(switcher->themes[2]->childToGameController->transform()->parent(),
              switcher->transform())
        << "the play-scene decorations hang under the switcher";
    EXPECT_EQ(cover->cover->sprite, &covers[3]);
    EXPECT_EQ(cover->songNameText->text, "Song3");
    EXPECT_EQ(cover->creatorNameText->text, "By3");
    EXPECT_EQ(switcher->alphaColorTo, switcher->themes[2]->alphaColor);
    EXPECT_EQ(prompt()->text, "Tap to start");
    ExpectVec(prompt()->transform()->localPosition(), {0, 2.7f, -9.5f});
    EXPECT_EQ(mask(), Color(0, 0, 0, 0));
    EXPECT_TRUE(switcher->songTextPar->isPlaying());

    music->que = 4;  // locked: its trophy text sits a little higher
    switcher->SwitchSong();
    EXPECT_EQ(ActiveThemes(), 1);
    EXPECT_TRUE(switcher->themes[3]->gameObject()->activeSelf());
    EXPECT_FALSE(switcher->themes[2]->childToGameController->activeSelf());
    EXPECT_EQ(prompt()->text, "5 hot spots\n0 / 5");
    ExpectVec(prompt()->transform()->localPosition(), {0, 2.75f, -9.5f});
    // Masks at half the theme's background, opaque.
    const Color bg = switcher->themes[3]->backgroundColorFrom;
    EXPECT_EQ(mask(), Color(0.5f * bg.r, 0.5f * bg.g, 0.5f * bg.b, 1.0f));

    // The title's tint eases towards the theme's colour by 10 % per 1/60 s.
    cam->alphaFilter->color = {0, 0, 0, 0};
    Step(1, 1.0 / 60.0);
    const Color to = switcher->alphaColorTo;
    EXPECT_NEAR(cam->alphaFilter->color.r, 0.1f * to.r, 1e-4f);
    EXPECT_NEAR(cam->alphaFilter->color.a, 0.1f * to.a, 1e-4f);
}

// The drop: from 0.3 higher at 1.75 times the size to rest in 0.3 s of real time, whatever
// the time scale, the lock turning from white to the cycle's colour and to alpha 0.6 while the
// prompt shrinks from 1.5 to its size.
TEST_F(TitleScene, TheLockDropsInWithinAThirdOfASecondOfRealTime) {
    for (float timeScale : {1.0f, 0.25f}) {
        SCOPED_TRACE(timeScale);
        Hold({0});
        MakeTitle(1);
        Time::timeScale = timeScale;
        Step();  // so that this frame's time is already under the new scale
        music->que = 2;
        switcher->SwitchSong();
        // The first step runs at once, on this frame's time.
        float lastY = lock()->localPosition().y, lastAlpha = switcher->lockSpriteAlpha;
        EXPECT_LE(lastY, 4.3f);
        EXPECT_GT(lastY, 4.0f);
        EXPECT_LE(prompt()->transform()->localScale().x, 1.5f);
        int frames = 0;
        while (lock()->localPosition() != SongSwitcher::kLockPosition && frames < 100) {
            Step();  // 1/40 s of real time
            ++frames;
            EXPECT_LE(lock()->localPosition().y, lastY);
            EXPECT_GE(switcher->lockSpriteAlpha, lastAlpha);
            lastY = lock()->localPosition().y;
            lastAlpha = switcher->lockSpriteAlpha;
        }
        // 0.3 s is 12 steps of 1/40 s, the first one at once; the end is placed on the frame
        // after the last step, and float sums may need one step more.
        EXPECT_GE(frames, 11);
        EXPECT_LE(frames, 13);
        EXPECT_EQ(lock()->localScale(), SongSwitcher::kLockScale);
        EXPECT_EQ(prompt()->transform()->localScale(), Vector3(1, 1, 1));
        EXPECT_NEAR(switcher->lockSpriteAlpha, 0.6f, 1e-3f);
        EXPECT_NEAR(switcher->lockSpriteWhite, 0.0f, 1e-3f);
        Step();
        // Drawn in the colour cycle's colour once it is no longer pulled to white.
        const Color c = switcher->lockSprite->color;
        EXPECT_NEAR(c.r, 0.2f, 2e-3f);
        EXPECT_NEAR(c.b, 0.6f, 2e-3f);
        EXPECT_NEAR(c.a, 0.6f, 1e-3f);
        platform::Engine::Instance().Reset();
        SongSwitcher::dot.clear();
        Time::timeScale = 1.0f;
    }
}

TEST_F(TitleScene, SwitchingToAPlayableSongStopsTheDropAtOnceAndHidesTheLock) {
    Hold({0});
    MakeTitle(2);  // locked: the drop starts on the first frame
    Step(3);
    ASSERT_GT(switcher->lockSpriteAlpha, 0.0f);
    ASSERT_NE(prompt()->transform()->localScale(), Vector3(1, 1, 1));
    music->que = 1;
    switcher->SwitchSong();
    EXPECT_EQ(switcher->lockSpriteAlpha, 0.0f);
    EXPECT_EQ(prompt()->transform()->localScale(), Vector3(1, 1, 1))
        << "a drop cut short leaves the prompt at its size";
    EXPECT_EQ(mask(), Color(0, 0, 0, 0));
    for (int i = 0; i < 20; ++i) {
        Step();
        ASSERT_EQ(switcher->lockSprite->color.a, 0.0f) << "frame " << i;
    }
}

// Stands in for the title's unlock sequence: each queued trophy selects its song, shows it
// locked for 0.8 s, then plays the unlock; what the song looked like is recorded.
class UnlockDriver : public Component {
  public:
    struct Seen {
        int song;
        std::string lockedText;
        bool darkWhileLocked;
        std::string textAfter;
        bool clearAfter;
    };
    std::vector<Seen> seen;
    bool done = false;

    Routine Run() {
        auto& queue = TrophyManager::trophiesReadyToUnlock;
        while (!queue.empty()) {
            const int id = queue.front();
            Music::player->que = id + 1;
            SongSwitcher* s = SongSwitcher::instance;
            s->SwitchSong();
            co_await TitleScore::WaitForExactTime(0.8f);
            Seen v{id + 1,
                   TitleScore::instance->tapToStart->text,
                   s->masks[0]->color.a == 1.0f,
                   {},
                   false};
            co_await s->PlayUnlockVFX();
            v.textAfter = TitleScore::instance->tapToStart->text;
            v.clearAfter = s->masks[0]->color == Color(0, 0, 0, 0) && s->lockSpriteAlpha == 0.0f;
            seen.push_back(v);
            queue.erase(queue.begin());
        }
        done = true;
    }
};

TEST_F(TitleScene, UnlocksPlayInTheOrderEarnedAndLeaveTheLastSongSelected) {
    // A run earned trophies 3, 1 and 6 (songs 4, 2 and 7), in that order.
    Hold({0, 3, 1, 6});
    TrophyManager::trophiesReadyToUnlock = {3, 1, 6};
    MakeTitle(1);
    auto* driver = GameObject::Create("Driver")->AddComponent<UnlockDriver>();
    driver->StartCoroutine(driver->Run());
    ASSERT_TRUE(StepUntil([&] { return driver->done; }, 1000));

    ASSERT_EQ(driver->seen.size(), 3u);
    const int songs[] = {4, 2, 7};
    const char* names[] = {"5 hot spots", "Reach 50", "No boost"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(driver->seen[i].song, songs[i]);
        EXPECT_EQ(driver->seen[i].lockedText, names[i]) << "held but pending: the name, no numbers";
        EXPECT_TRUE(driver->seen[i].darkWhileLocked);
        EXPECT_EQ(driver->seen[i].textAfter, "Tap to start");
        EXPECT_TRUE(driver->seen[i].clearAfter);
    }
    EXPECT_EQ(music->que, 7);
    EXPECT_TRUE(switcher->themes[6]->gameObject()->activeSelf());
    // With the queue empty the song is plainly playable on the next switch too.
    switcher->SwitchSong();
    EXPECT_FALSE(SongSwitcher::IsSongLocked(7));
    EXPECT_EQ(mask(), Color(0, 0, 0, 0));
}

TEST_F(TitleScene, TheUnlockTakesOneAndAHalfSecondsOfRealTimeThenASecond) {
    Hold({0, 1});
    TrophyManager::trophiesReadyToUnlock = {1};
    MakeTitle(2);
    Step(20);                // the drop is over
    Time::timeScale = 0.5f;  // the trembling runs in real time, the closing second in game time
    Step();
    auto* host = GameObject::Create("Host")->AddComponent<UnlockDriver>();
    Coroutine unlock = host->StartCoroutine(switcher->PlayUnlockVFX());
    float lastAlpha = switcher->lockSpriteAlpha;
    EXPECT_GE(lastAlpha, 0.4f);
    int frames = 0;
    while (prompt()->text != "Tap to start" && frames < 200) {
        Step();
        ++frames;
        if (prompt()->text == "Tap to start") break;
        EXPECT_GE(switcher->lockSpriteAlpha, lastAlpha);
        lastAlpha = switcher->lockSpriteAlpha;
        // Trembling, rising and growing, but never far from its path.
        EXPECT_NEAR(lock()->localPosition().x, 0.0f, 0.15f);
        EXPECT_LE(lock()->localScale().x, 0.33605f + 1e-5f);
    }
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 61);  // 1.5 s at 1/40 s
    EXPECT_NEAR(lastAlpha, 1.0f, 0.01f);
    EXPECT_EQ(switcher->lockSpriteAlpha, 0.0f);
    ExpectVec(lock()->localScale(), SongSwitcher::kUnlockScale, 1e-4f);
    ExpectVec(prompt()->transform()->position(), SongSwitcher::kTapToStartPosition);
    EXPECT_TRUE(switcher->unlockPar->isPlaying());
    EXPECT_TRUE(unlock.IsRunning());
    // One second of game time at half speed: two seconds of frames.
    Step(78);
    EXPECT_TRUE(unlock.IsRunning());
    Step(4);
    EXPECT_FALSE(unlock.IsRunning());
}

TEST_F(TitleScene, CoverDotsSpreadAroundTheMiddleAndLightTheSelectedSong) {
    Hold({0});
    MakeTitle(5);
    EXPECT_EQ(switcher->songCount, 9);
    // Nine songs on a 9:16 screen: r = 0.5, dots r x 11/9 apart, song 5 in the middle.
    for (int i = 1; i <= 9; ++i)
        ExpectVec(SongSwitcher::dot[static_cast<size_t>(i)]->transform()->localPosition(),
                  {0.5f * 11.0f / 9.0f * static_cast<float>(i - 5), -4.65f, 0.9f});
    // Wider screens spread them up to a shape factor of 1.333.
    EXPECT_NEAR(SongSwitcher::DotX(9, 9, 2.0f), 4.0f * 4.5f / 9.0f * 1.333f * 11.0f / 9.0f, 1e-5f);
    EXPECT_NEAR(SongSwitcher::DotX(1, 9, 1.2f), -SongSwitcher::DotX(9, 9, 1.2f), 1e-6f);

    Step(200);
    for (int i = 1; i <= 9; ++i) {
        const Color c = SongSwitcher::dot[static_cast<size_t>(i)]->color;
        const float want = i == 5 ? 1.0f : 0.3f;
        EXPECT_NEAR(c.r, want, 1e-3f) << i;
        EXPECT_NEAR(c.a, want, 1e-3f) << i;
    }
}

TEST_F(TitleScene, OnAWideScreenADotStaysWhereTheRowSpreadsItThroughItsAnimations) {
    Screen::width = 720;  // 3:4: the row spreads to its widest
    Hold({0, 1, 2});
    MakeTitle(1);
    GameObject* d = SongSwitcher::dot[2]->gameObject();
    d->transform()->SetLocalPosition({-1.875f, -4.65f, 0.6f});  // where the holder first puts it
    auto* button = d->AddComponent<SongSlideButton>();
    button->isIgnoreScreen = true;
    button->GetInitInfo();
    button->Init();
    const float spread = SongSwitcher::DotX(2, 9, AssetHolder::screenRatioAdjust());
    ASSERT_LT(spread, -2.3f);
    // Every frame drawn, through its appear, press and release animations.
    for (int frame = 0; frame < 40; ++frame) {
        if (frame == 10) button->SetAnimationState(AnimationState::PRESSED);
        if (frame == 20) button->SetAnimationState(AnimationState::RELEASED);
        Step();
        EXPECT_NEAR(d->transform()->localPosition().x, spread, 1e-5f) << "frame " << frame;
    }
}

TEST_F(TitleScene, ACoverDotSelectsItsSongOnlyOnceTheTitleTakesInput) {
    Hold({0, 1, 2});
    MakeTitle(1);
    GameObject* d = SongSwitcher::dot[3]->gameObject();
    d->transform()->SetLocalScale({0.15f, 0.15f, 0.15f});
    auto* button = d->AddComponent<SongSlideButton>();
    button->songID = 3;
    button->isIgnoreScreen = true;
    button->GetInitInfo();
    button->Init();
    Step();
    EXPECT_EQ(d->transform()->localScale(), Vector3(0.15f, 0.15f, 0.15f))
        << "a dot does not pop in";

    cam->isInputable = false;  // the title is still arriving
    button->Pressing();
    button->Released();
    EXPECT_EQ(music->que, 1);

    cam->isInputable = true;
    button->Pressing();
    EXPECT_EQ(music->que, 3);
    EXPECT_TRUE(switcher->themes[2]->gameObject()->activeSelf());
    // Holding on: the song is already current, nothing is switched again.
    prompt()->text = "untouched";
    button->Pressing();
    button->Released();
    EXPECT_EQ(prompt()->text, "untouched");

    // A release also selects.
    auto* other = SongSwitcher::dot[2]->gameObject()->AddComponent<SongSlideButton>();
    other->songID = 2;
    other->Released();
    EXPECT_EQ(music->que, 2);
    EXPECT_EQ(prompt()->text, "Tap to start");
}

TEST_F(TitleScene, TheSongListOpensAndClosesThroughItsAnimatorStates) {
    MakeTitle(1);
    GameObject* panel = GameObject::Create("SongList");
    auto* animator = panel->AddComponent<PanelAnimator>();
    animator->states = {
        {SongSelec::InKey,
         {0, -10, 0},
         {0, 0, 0},
         {1, 1, 1},
         {1, 1, 1},
         0.3f,
         Ease::OutCubic,
         false},
        {SongSelec::OutKey,
         {0, 0, 0},
         {0, -10, 0},
         {1, 1, 1},
         {1, 1, 1},
         0.3f,
         Ease::InCubic,
         true},
    };
    panel->SetActive(false);
    auto* selec = GameObject::Create("SongSelec")->AddComponent<SongSelec>();
    selec->animator = animator;
    EXPECT_EQ(SongSelec::Instance, selec);

    GameObject* b = GameObject::Create("SongListButton");
    auto* sprite = b->AddComponent<SpriteRenderer>();
    sprite->color = {0, 0, 0, 0.7f};
    auto* button = b->AddComponent<SongListButton>();
    EXPECT_EQ(button->spriteRenderer, sprite);
    button->OnPressed();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(animator->currentState, "UI_SongList_In");
    Step(14);
    ExpectVec(panel->transform()->localPosition(), {0, 0, 0});
    // Brighter than the colour cycle's colour in red and green, keeping its own alpha.
    Step(300);
    EXPECT_NEAR(sprite->color.r, 0.4f, 1e-3f);
    EXPECT_NEAR(sprite->color.g, 0.6f, 1e-3f);
    EXPECT_NEAR(sprite->color.b, 0.6f, 1e-3f);
    EXPECT_NEAR(sprite->color.a, 0.7f, 1e-6f);

    selec->OnSongListClose();
    EXPECT_EQ(animator->currentState, "UI_SongList_Out");
    Step(14);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(animator->Play("NoSuchState"));
    EXPECT_EQ(CountLogs(LogLevel::Warning, "NoSuchState"), 1);
}

}  // namespace
}  // namespace title_test
