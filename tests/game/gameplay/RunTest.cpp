// The run's rules, checked through the game's own entry points: formulas as tables, and a
// play scene stepped headless for the flows.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/Plat.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/Tuning.h"
#include "game/general/AdsManager.h"
#include "game/general/AssetHolder.h"
#include "game/general/RunHistory.h"
#include "game/music/Music.h"
#include "game/progression/ServiceHelper.h"
#include "game/progression/TrophyManager.h"
#include "game/ui/GamePlayPauseButton.h"
#include "game/ui/GamePlayPauseFilter.h"
#include "game/ui/TutorialBackButton.h"
#include "game/ui/TutorialButton.h"
#include "game/ui/UIManager.h"
#include "game/visual/CameraShake.h"
#include "game/visual/InvertController.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/VideoPlayer.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"
#include "tests/support/GameState.h"

using namespace platform;
using namespace game;

// Each limit is tested from both sides. A score of 25 passes against a best of 75 but not 76, and
// 24 fails even against a best of 0. From 30 the best no longer matters: 30 passes against 1000,
// while 29 against 100 fails. The last two rows show that a run already continued is refused
// however good its score.
TEST(RunRules, ContinueEligibility) {
    struct Case {
        int score, best;
        bool continued, offered;
    };
    const Case cases[] = {
        {0, 0, false, false},   {24, 0, false, false},   {25, 75, false, true},
        {25, 76, false, false}, {29, 100, false, false}, {30, 1000, false, true},
        {30, 0, true, false},   {150, 10, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameController::IsContinueEligible(c.score, c.best, c.continued), c.offered)
            << "score " << c.score << " best " << c.best << " continued " << c.continued;
}

TEST(RunRules, DifficultyFollowsTheScore) {
    // The first two values fit 0.85 + 0.005 per point: 149 points give 0.85 + 0.745 = 1.595. The
    // 1.0 passed in does not show in either result.
    EXPECT_FLOAT_EQ(LevelDesign::DifficultyAfterLanding(0, 1.0f), 0.85f);
    EXPECT_FLOAT_EQ(LevelDesign::DifficultyAfterLanding(149, 1.0f), 1.595f);
    // Between 150 and 200 the value passed in comes back unchanged. Carrying the slope on would
    // give 1.6 at 150, so the expected 1.595 tells holding apart from recomputing.
    for (int s : {150, 175, 200})
        EXPECT_FLOAT_EQ(LevelDesign::DifficultyAfterLanding(s, 1.595f), 1.595f) << s;
    EXPECT_NEAR(LevelDesign::DifficultyAfterLanding(201, 1.595f), 1.609f, 1e-5f);
    // Starting from 1.0 and still reaching 2.5 shows that one landing can move the value the whole
    // way; it does not creep up from the value passed in.
    EXPECT_NEAR(LevelDesign::DifficultyAfterLanding(5000, 1.0f), 2.5f, 1e-4f);
    EXPECT_NEAR(LevelDesign::GravityFor(1.0f).y, -10.0f, 1e-6f);
}

TEST(RunRules, PlatformWidthSwingAndHotSpotPlacements) {
    // The table of telling values: base width, swing and period (with the random factor 1).
    struct Case {
        int s;
        float c, magnitude, period;
    };
    // The swing is half of what the width leaves of 4.5. At 50 points that is (4.5 - 2.1875) / 2 =
    // 1.156, so a narrower platform swings further.
    for (Case k : {Case{0, 2.5f, 1.0f, 1.2317f}, Case{50, 2.1875f, 1.156f, 1.319f},
                   Case{150, 1.5f, 1.5f, 1.5f}, Case{500, 1.0004f, 1.75f, 0.0f}}) {
        const float c = Plat::BaseWidth(k.s);
        EXPECT_NEAR(c, k.c, 2e-3f) << k.s;
        EXPECT_NEAR((4.5f - c) * 0.5f, k.magnitude, 2e-3f) << k.s;
        // The period is compared in the rows for 0 and 50 only, the range in which the loop below
        // finds the random factor pinned at 1.
        if (k.period > 0 && k.s <= 50) {
            EXPECT_NEAR(Plat::Period(c, 1.0f), k.period, 1e-3f) << k.s;
        }
    }
    // Up to 50 points the random factor is pinned at exactly 1.
    for (int s = 0; s <= 50; ++s) {
        Plat::Spread sp = Plat::RandomSpread(s);
        // 0.99 to a power of zero or less is at least 1, and the clamp cuts it back to 1. The
        // check therefore holds as long as the knee does not lie below the score; a knee of 40 at
        // 50 points would give about 0.90 and fail.
        EXPECT_FLOAT_EQ(std::clamp(std::pow(0.99f, static_cast<float>(s) - sp.knee), 0.0f, 1.0f),
                        1.0f)
            << s;
    }
    EXPECT_EQ(Plat::RandomSpread(75).hi, 1.4f);
    EXPECT_EQ(Plat::RandomSpread(200).hi, 1.8f);
    // Being a multiple of five is not enough: 10 and 20 carry a hot spot, 15 does not. 54 and 56
    // check the ids right beside 55.
    for (int id : {5, 10, 20, 55, 105}) EXPECT_TRUE(Plat::CarriesHotSpot(id)) << id;
    for (int id : {1, 11, 15, 54, 56}) EXPECT_FALSE(Plat::CarriesHotSpot(id)) << id;
}

namespace {
// Fixture that loads the play scene by its index and drives it with simulated input, one frame at
// a time. The tests read the game's static state directly, so SetUp and TearDown both reset it. In
// UIManager::currentLayer, 0 is plain play, 1 the pause page, 2 the continue offer and 4 the
// tutorial.
class PlayScene : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        testing_support::ResetGameState();
        // Must come after the reset and before the scene loads. The 80 is also the best score that
        // the tests of a finished run compare against.
        PlayerPrefs::SetInt("Score", 80);  // a returning player: no tutorial page
        LevelDesign::DifficultyTimeScale = 1.0f;
        content::RegisterAll();
        ASSERT_TRUE(SceneManager::LoadSceneNow(1));
    }
    void TearDown() override {
        // The store is closed last, so it is still open while the engine and the game's statics
        // are taken down.
        EngineTest::TearDown();
        game::ResetForTests();
        PlayerPrefs::Close();
    }
    PlayerBehavior* Player() { return PlayerBehavior::instance; }
    // True once the avatar stands on a platform. Both pointers are tested before they are
    // followed, so this can be polled from the first frame, when either may still be null.
    bool Resting() {
        return Player() && LevelDesign::ThisPlat && !Player()->isInAir && !Player()->isStomped;
    }
    // Puts the key down and runs one frame so that the game sees it. The key stays down until
    // Release, which is how a test holds a stomp.
    void Press() {
        Input::KeyDown(KeyCode::Space);
        Step();
    }
    void Release() {
        Input::KeyUp(KeyCode::Space);
        Step();
    }
    // A tap whose press and release fall on `world` (a point of the UI camera's view).
    void Tap(Vector3 world) {
        // The screen point is worked out once, before the press, so the release lands on the same
        // spot even if the page moves in between. Press and release fall in separate frames.
        const Vector3 p = UIManager::uiCamera->WorldToScreenPoint(world);
        Input::PointerDown({p.x, p.y});
        Step();
        Input::PointerUp({p.x, p.y});
        Step();
    }
};
}  // namespace

TEST_F(PlayScene, TheRunStartsOnTheFirstPlatformWhichPaysNothing) {
    // The limit counts frames. 38 steps make 0.95 s in the stomp timer test, so a step is 25 ms
    // and 200 steps allow 5 s.
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 200));
    EXPECT_EQ(LevelDesign::score, 0) << "landing on the first platform scores nothing";
    EXPECT_NEAR(
        Player()->transform()->position().y - LevelDesign::ThisPlat->transform()->position().y,
        0.5f, 0.05f);
    // This is DifficultyAfterLanding for a score of 0. It replaces the 1.0 written in SetUp, which
    // shows that the first landing updates the difficulty although it pays nothing.
    EXPECT_NEAR(LevelDesign::DifficultyTimeScale, 0.85f, 1e-5f);
    // The reached platform settles at y = 1 in two seconds; then the playfield stands still
    // until the first point.
    ASSERT_TRUE(StepUntil([&] { return !LevelDesign::script->isTweening; }, 200));
    EXPECT_NEAR(LevelDesign::ThisPlat->transform()->position().y, 1.0f, 1e-3f);
    const float y = GameController::ScrollRoot()->position().y;
    Step(100);
    EXPECT_FLOAT_EQ(GameController::ScrollRoot()->position().y, y);
}

TEST_F(PlayScene, AStompSlowsTimeAndReleaseDives) {
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 200));
    Step(5);
    Press();
    EXPECT_TRUE(Player()->isInAir);
    // The jump is over its top once the upward speed is gone. Only then does the second press
    // follow, while the avatar is still in the air.
    ASSERT_TRUE(StepUntil([&] { return Player()->rigidbodyComponent->velocity.y <= 0.0f; }, 200));
    Release();
    Press();  // in the air: a stomp
    EXPECT_TRUE(Player()->isStomped);
    Step(20);
    EXPECT_LT(Time::timeScale, PlayerTuning::kStompTimeScale + 0.01f)
        << "time eases to a twentieth";
    Release();
    Step();
    // Read two frames after the key goes up: Release runs one and the extra Step the other.
    EXPECT_FLOAT_EQ(Player()->rigidbodyComponent->velocity.y, -PlayerTuning::kDiveSpeed);
}

TEST_F(PlayScene, HoldingTheStompDivesByItselfAfterOneRealSecond) {
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 200));
    Step(5);
    Press();
    Release();
    ASSERT_TRUE(StepUntil([&] { return Player()->rigidbodyComponent->velocity.y <= 0.0f; }, 200));
    Press();
    ASSERT_TRUE(Player()->slowMotion);
    // With the frame inside Press this makes 39 frames, or 0.975 s, just short of the second. The
    // 4 frames allowed next reach 1.075 s, so the timer is bracketed closely. Counted in slowed
    // time it would run far past that.
    Step(38);  // 0.95 s of real time
    EXPECT_TRUE(Player()->slowMotion);
    EXPECT_TRUE(StepUntil([&] { return !Player()->slowMotion; }, 4)) << "the stomp timer dives";
}

TEST_F(PlayScene, AFallWithALowScoreEndsTheRunAndStoresNothingBetter) {
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 200));
    // Push the avatar below the playfield.
    Player()->transform()->SetPosition({0, 0.2f, 0});
    Player()->rigidbodyComponent->velocity = {0, -5};
    // A score of 0 earns no continue offer, so the run is recorded without a page to wait for.
    ASSERT_TRUE(StepUntil([&] { return !RunHistory::runs.empty(); }, 100));
    EXPECT_EQ(RunHistory::runs.back().score, 0);
    EXPECT_FALSE(RunHistory::runs.back().continued);
    EXPECT_EQ(PlayerPrefs::GetInt("Score"), 80) << "the best score stays";
    EXPECT_TRUE(StepUntil([&] { return SceneManager::GetActiveScene().name == "Title"; }, 20));
}

TEST_F(PlayScene, ACaughtHotSpotRunsTheComboAndItsPlatformsPay) {
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 200));
    const int before = LevelDesign::score;
    // Calls the catch directly, so the test does not depend on reaching a platform that carries a
    // hot spot.
    Player()->OnHotSpot(LevelDesign::ThisPlat);
    ASSERT_TRUE(StepUntil([&] { return LevelDesign::script->comboEffectPlaying; }, 10));
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f) << "time runs at full speed through the combo";
    ASSERT_TRUE(StepUntil([&] { return !LevelDesign::script->comboEffectPlaying; }, 400));
    const int paid = LevelDesign::score - before;
    EXPECT_GE(paid, 19);
    EXPECT_LE(paid, 23) << "about twenty platforms race past and each pays";
    EXPECT_EQ(LevelDesign::hotspotCount, 1);
}

TEST_F(PlayScene, TheViewHoldsTheAvatarTheComboLiftsAndEasesBackAfter) {
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 200));
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    Player()->OnHotSpot(LevelDesign::ThisPlat);
    ASSERT_TRUE(StepUntil([&] { return LevelDesign::script->comboEffectPlaying; }, 10));
    float widest = 0.0f, before = cam->orthographicSize;
    int frames = 0;
    // Through the climax and the hover that follows, until the avatar is back down.
    while (frames++ < 400 && (LevelDesign::script->comboEffectPlaying ||
                              Player()->transform()->position().y > 4.0f)) {
        Step();
        const float ring = Player()->transform()->position().y + 0.6f;
        // The shake jolts the whole view; the view's size holds the avatar from where the
        // camera stands.
        const float top = cam->transform()->position().y -
                          cam->GetComponent<CameraShake>()->last.y + cam->orthographicSize;
        ASSERT_LE(ring, top) << "frame " << frames
                             << ": the avatar's ring is cut by the top of the view";
        // The limit on the change per frame applies only above the resting view. Below it a beat
        // may snap the size, which is wanted.
        if (cam->orthographicSize > Music::kRestingView)
            EXPECT_LT(std::fabs(cam->orthographicSize - before), 0.12f)
                << "frame " << frames << ": the widened view jumps";
        widest = std::max(widest, cam->orthographicSize);
        before = cam->orthographicSize;
    }
    EXPECT_GT(widest, Music::kRestingView) << "the combo lifts the avatar above the resting view";
    EXPECT_LE(widest, Music::kWidestView);
    // Back down: the view eases in, narrower every frame (the avatar falls on to the end of
    // the run here, no one playing).
    float last = cam->orthographicSize;
    for (int i = 0; i < 15; ++i) {
        Step();
        // The falling avatar can end the run and change the scene within these frames. The camera
        // pointer is compared before it is followed, because the old camera may be gone by then.
        if (Camera::main() != cam) break;
        EXPECT_LE(cam->orthographicSize, last) << "frame " << i << " after the combo";
        last = cam->orthographicSize;
    }
    // The loop also accepts a size that stays the same, so this makes sure that the view really
    // narrowed.
    EXPECT_LT(last, widest - 0.5f);
}

TEST(CameraPulse, TheViewFollowsTheAvatarOutAndEasesBackWithoutTheBeatsSnap) {
    const float k = 0.1f;
    // Narrower than the avatar needs: exactly as wide as it needs, at once.
    EXPECT_FLOAT_EQ(Music::NextViewSize(3.8f, 3.7f, 4.6f, k), 4.6f);
    EXPECT_FLOAT_EQ(Music::NextViewSize(3.7f, 3.7f, 3.9f, k), 3.9f);
    // Widened, with the avatar back down and a beat: eases in by k, no snap.
    EXPECT_FLOAT_EQ(Music::NextViewSize(5.0f, 3.7f, 2.0f, k), 5.0f + (3.7f - 5.0f) * k);
    // The view eases towards the larger of the beat's size and the avatar's need: 4.5 + (4.4 -
    // 4.5) * 0.1 = 4.49. Easing towards 3.7 would give 4.42.
    EXPECT_FLOAT_EQ(Music::NextViewSize(4.5f, 3.7f, 4.4f, k), 4.49f)
        << "never narrower than the avatar needs";
    // One easing step would leave 4.00045. Expecting exactly 4.0 shows that a tiny remainder is
    // dropped, so the view does not approach rest forever.
    EXPECT_FLOAT_EQ(Music::NextViewSize(4.0005f, 4.0f, 2.0f, k), 4.0f)
        << "in silence it settles at rest";
    // At rest: a beat snaps in; between beats the view swells back towards rest.
    EXPECT_FLOAT_EQ(Music::NextViewSize(4.0f, 3.7f, 2.0f, k), 3.7f);
    const float swell = Music::NextViewSize(3.7f, 4.0f, 2.0f, k);
    EXPECT_GT(swell, 3.7f);
    EXPECT_LT(swell, 4.0f);
}

TEST_F(PlayScene, EscapePausesThenEndsTheRunAsInterrupted) {
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 200));
    Input::KeyDown(KeyCode::Escape);
    Step();
    // The key goes up in between so that the second Escape is a press of its own: the first
    // pauses, the second ends the run.
    Input::KeyUp(KeyCode::Escape);
    Step(40);
    EXPECT_FALSE(PlayerController::Playable);
    EXPECT_EQ(UIManager::currentLayer, 1) << "the pause page";
    EXPECT_LT(Time::timeScale, 0.01f) << "time runs down towards a standstill";
    Input::KeyDown(KeyCode::Escape);
    Step();
    ASSERT_EQ(RunHistory::runs.size(), 1u);
    EXPECT_TRUE(RunHistory::runs.back().interrupted);
    EXPECT_TRUE(StepUntil([&] { return SceneManager::GetActiveScene().name == "Title"; }, 20));
}

TEST_F(PlayScene, LosingFocusStopsPlayAndComingBackShowsThePause) {
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 200));
    Engine::Instance().SetFocus(false);
    Step(30);
    EXPECT_FALSE(PlayerController::Playable);
    EXPECT_LT(Time::timeScale, 0.01f);
    // Coming back does not resume play by itself; the player finds the pause page after one frame.
    Engine::Instance().SetFocus(true);
    Step();
    EXPECT_EQ(UIManager::currentLayer, 1) << "the run comes back paused";
}

TEST_F(PlayScene, ABetterRunIsStoredAsTheBestScore) {
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 200));
    // 90 beats the stored 80 and is above the 30 points from which the best score no longer
    // decides about the offer.
    LevelDesign::score = 90;  // as if ninety platforms had been placed
    Player()->transform()->SetPosition({0, 0.2f, 0});
    ASSERT_TRUE(
        StepUntil([&] { return UIManager::currentLayer == 2 || !RunHistory::runs.empty(); }, 60));
    EXPECT_EQ(UIManager::currentLayer, 2) << "90 earns the continue offer";
    ASSERT_TRUE(StepUntil([&] { return !RunHistory::runs.empty(); }, 400)) << "the offer runs out";
    EXPECT_EQ(PlayerPrefs::GetInt("Score"), 90);
}

TEST_F(PlayScene, TheTutorialOpensASecondIntoARunOnlyWhileNoBestScoreIsStored) {
    // 60 frames are 1.5 s, past the moment at which the tutorial would open.
    Step(60);
    EXPECT_EQ(UIManager::currentLayer, 0) << "a returning player plays on";
    PlayerPrefs::DeleteKey("Score");
    ASSERT_TRUE(SceneManager::LoadSceneNow(1));
    Step(30);
    EXPECT_EQ(UIManager::currentLayer, 0) << "not before a second has passed";
    ASSERT_TRUE(StepUntil([] { return UIManager::currentLayer == 4; }, 40)) << "the first run ever";
    EXPECT_FALSE(PlayerController::Playable);
}

namespace {
// A stomp held with Space at the top of a jump, as a player would do it.
class HeldStomp : public PlayScene {
  protected:
    // Leaves Space down with the stomp running. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void HoldAStomp() {
        ASSERT_TRUE(StepUntil([&] { return Resting(); }, 200));
        Step(5);
        Press();
        Release();
        ASSERT_TRUE(
            StepUntil([&] { return Player()->rigidbodyComponent->velocity.y <= 0.0f; }, 200));
        Input::KeyDown(KeyCode::Space);
        Step(3);
        ASSERT_TRUE(Player()->slowMotion);
        // The tests below read OnBeat as the sign that a release reached the avatar, so it has to
        // start out false.
        ASSERT_FALSE(GameController::script->OnBeat);
    }
};
}  // namespace

TEST_F(HeldStomp, AReleaseOnThePauseButtonStillDivesAndThenPauses) {
    HoldAStomp();
    auto* pause = FindObjectOfType<GamePlayPauseButton>();
    ASSERT_NE(pause, nullptr);
    const Vector3 at = pause->transform()->position();
    const Vector3 p = UIManager::uiCamera->WorldToScreenPoint(at);
    Input::PointerDown({p.x, p.y});
    Step();
    EXPECT_TRUE(Player()->slowMotion) << "a press on a button is not a press of play";
    EXPECT_TRUE(PlayerController::Playable);
    // Space is still down here, so it is the pointer's release alone that ends the stomp. It has
    // to reach the avatar before the button pauses play, since a release during a pause is lost.
    Input::PointerUp({p.x, p.y});
    Step();
    EXPECT_TRUE(GameController::script->OnBeat) << "the release reached the avatar";
    EXPECT_FALSE(Player()->slowMotion) << "the dive starts at once, not by the stomp timer";
    EXPECT_FALSE(PlayerController::Playable) << "and the button paused the game";
    EXPECT_EQ(UIManager::currentLayer, 1);
}

TEST_F(HeldStomp, TheTapThatResumesPlayDoesNotReleaseAStomp) {
    HoldAStomp();
    Input::KeyDown(KeyCode::Escape);
    Step();
    Input::KeyUp(KeyCode::Escape);
    Step(2);
    ASSERT_EQ(UIManager::currentLayer, 1);
    ASSERT_TRUE(GamePlayPauseFilter::instance);
    Tap(GamePlayPauseFilter::instance->transform()->position());  // the overlay covers the screen
    EXPECT_TRUE(PlayerController::Playable) << "the overlay resumed play";
    EXPECT_FALSE(GameController::script->OnBeat) << "a release while paused is lost";
    EXPECT_TRUE(Player()->isStomped);
}

TEST_F(PlayScene, TheClimaxInvertsTheColours) {
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 200));
    ASSERT_TRUE(Camera::main());
    auto* inverter = Camera::main()->GetComponent<InvertController>();
    ASSERT_NE(inverter, nullptr);
    // Checks the link itself first, so a level tied to another inverter fails here and not on a
    // colour further down.
    EXPECT_EQ(LevelDesign::script->invert.get(), inverter)
        << "the level drives the main camera's inverter";
    Player()->OnHotSpot(LevelDesign::ThisPlat);
    ASSERT_TRUE(StepUntil([&] { return LevelDesign::script->comboEffectPlaying; }, 10));
    // Into the climax: the combo clock runs down from 1.
    ASSERT_TRUE(StepUntil([&] { return LevelDesign::script->comboTime < 0.9f; }, 120));
    EXPECT_FLOAT_EQ(inverter->InvertRate, 1.0f);
    // The level has set the rate; one more frame lets the inverter carry it into its material,
    // where it is read as the alpha of the colour.
    Step();
    const Color c = inverter->InvertMaterial->GetColor("_Color");
    EXPECT_FLOAT_EQ(c.a, 1.0f) << "the overlay shows the inversion";
    EXPECT_EQ(CountLogs(LogLevel::Error), 0);
}

namespace {
// Fixture with an empty scene and a store held in memory. No content is registered, so a component
// can be tested without the objects it expects around it.
class BareScene : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        PlayerPrefs::OpenInMemory();
    }
    void TearDown() override {
        EngineTest::TearDown();
        PlayerPrefs::Close();
    }
};
}  // namespace

TEST_F(BareScene, ALevelWithoutItsInverterSaysSoOnItsFirstFrame) {
    GameObject::Create("LevelDesign")->AddComponent<LevelDesign>();
    Step(2);
    // Two frames and exactly one message: the error is reported once, not on every frame.
    EXPECT_EQ(CountLogs(LogLevel::Error, "colour inverter"), 1);
}

TEST_F(PlayScene, ThePauseOffersTheTutorialWhoseBackButtonResumesPlay) {
    ASSERT_TRUE(StepUntil([&] { return Resting(); }, 200));
    Input::KeyDown(KeyCode::Escape);
    Step();
    Input::KeyUp(KeyCode::Escape);
    Step(2);
    ASSERT_EQ(UIManager::currentLayer, 1);
    auto* tutorial = FindObjectOfType<TutorialButton>();
    ASSERT_NE(tutorial, nullptr) << "the pause page has a tutorial button";
    Tap(tutorial->transform()->position());
    EXPECT_EQ(UIManager::currentLayer, 4) << "the tutorial page";
    EXPECT_FALSE(PlayerController::Playable);
    ASSERT_TRUE(tutorial->videoPlayer);
    EXPECT_TRUE(tutorial->videoPlayer->isPlaying());
    auto* back = FindObjectOfType<TutorialBackButton>();
    ASSERT_NE(back, nullptr);
    Tap(back->transform()->position());
    EXPECT_TRUE(PlayerController::Playable);
    // The way back leads from the tutorial straight into play, not to the pause page it was opened
    // from.
    EXPECT_EQ(UIManager::currentLayer, 0);
}
