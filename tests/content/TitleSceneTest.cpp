// The title scene as the game builds it: its arrival, the unlocks of the trophies earned, the
// start of a run from a tap in the band, and the way back after the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "content/Content.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/PlayerController.h"
#include "game/general/AdsManager.h"
#include "game/general/AssetHolder.h"
#include "game/general/RunHistory.h"
#include "game/music/Music.h"
#include "game/music/SongTable.h"
#include "game/progression/LocalReviewService.h"
#include "game/progression/ServiceHelper.h"
#include "game/progression/TrophyManager.h"
#include "game/title/PanelAnimator.h"
#include "game/title/SongListButton.h"
#include "game/title/SongListCloseButton.h"
#include "game/title/SongSelec.h"
#include "game/title/SongSlideButton.h"
#include "game/title/SongSwitcher.h"
#include "game/title/TitleCam.h"
#include "game/title/TitleScore.h"
#include "game/title/WatchBestRunButton.h"
#include "game/ui/UIManager.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"
#include "tests/support/GameState.h"

using namespace platform;
using namespace game;

namespace {

// Loads the real title scene on a 540 by 960 screen and plays it through pointer and key input. A
// case usually waits until TitleCam accepts input, chooses a song, taps, and then reads the game's
// static state.
class TitleSceneTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::width = 540;
        Screen::height = 960;
        testing_support::ResetGameState();
        PlayerPrefs::SetInt("BadgeShowed", 1);  // the one-time badge page is its own case
        // The scenes are registered after the reset, and before a case loads "Title" by name.
        content::RegisterAll();
    }
    void TearDown() override {
        EngineTest::TearDown();
        game::ResetForTests();
        PlayerPrefs::Close();
    }
    static std::string Scene() { return SceneManager::GetActiveScene().name; }
    // 0 stands for no player, so a missing Music shows as a failed comparison instead of a null
    // access.
    static int Que() { return Music::player ? Music::player->que : 0; }
    static std::string Prompt() {
        TitleScore* s = TitleScore::instance;
        return s && s->tapToStart ? s->tapToStart->text : std::string();
    }
    // A press and release on a UI object, through the UI camera.
    void TapUi(Component* c) {
        // The screen point is worked out once, before the press. An object that is still sliding
        // may have moved away by the release, so cases let animations finish first.
        const Vector3 s = UIManager::uiCamera->WorldToScreenPoint(c->transform()->position());
        // Press and release get a step each, so the game sees them in separate frames.
        Input::PointerDown({s.x, s.y});
        Step();
        Input::PointerUp({s.x, s.y});
        Step();
    }
    // A tap at a fraction of the screen's height, in the middle of its width.
    void TapAt(float heightFraction) {
        // The fraction counts from the bottom: 0.3 is y 288 and 0.8 is y 768.
        const Vector2 at(270, heightFraction * 960.0f);
        Input::PointerDown(at);
        Step();
        Input::PointerUp(at);
        Step();
    }
};

TEST_F(TitleSceneTest, AFirstVisitOpensTheFirstSongAndATapInTheBandStartsItsRun) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Title"));
    ASSERT_TRUE(TitleCam::instance);
    EXPECT_FALSE(TitleCam::instance->isInputable) << "arriving";
    // 400 is the most steps to wait, not a fixed delay; the wait ends as soon as input is
    // accepted. The instance is checked again on each step.
    ASSERT_TRUE(
        StepUntil([] { return TitleCam::instance && TitleCam::instance->isInputable; }, 400));
    EXPECT_EQ(TrophyManager::trophies[0], 1) << "the first song is open from the start";
    EXPECT_EQ(UIManager::currentState, UIType::Title);
    EXPECT_EQ(UIManager::currentLayer, 0);
    ASSERT_EQ(SongSwitcher::dot.size(), size_t(game::kSongCount + 1));
    // Setting que only names the song; SwitchSong then brings the title's display into line with
    // it, including the prompt read below.
    Music::player->que = 1;
    SongSwitcher::instance->SwitchSong();
    EXPECT_EQ(Prompt(), AssetHolder::GetTextValue("Tap To Start"));

    // The tap that must do nothing comes first, since isStart has to be still false for it to
    // prove anything.
    TapAt(0.8f);  // above the band: nothing
    EXPECT_FALSE(TitleCam::instance->isStart);
    TapAt(0.3f);
    EXPECT_TRUE(TitleCam::instance->isStart);
    ASSERT_TRUE(StepUntil([] { return Scene() == "Song1"; }, 100));
}

TEST_F(TitleSceneTest, TheBadgePageComesOnceOnTheFirstVisitAndTheBackKeyClosesIt) {
    // Undoes the mark made in SetUp, which turns this into a first visit.
    PlayerPrefs::DeleteKey("BadgeShowed");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Title"));
    ASSERT_TRUE(
        StepUntil([] { return TitleCam::instance && TitleCam::instance->isInputable; }, 400));
    EXPECT_EQ(UIManager::currentLayer, 5) << "the flash before the badge";
    // Layer 5 gives way to layer 4 by itself, without any input.
    ASSERT_TRUE(StepUntil([] { return UIManager::currentLayer == 4; }, 40));
    Input::KeyDown(KeyCode::Escape);
    Step();
    Input::KeyUp(KeyCode::Escape);
    Step();
    EXPECT_EQ(UIManager::currentLayer, 0);
    EXPECT_EQ(PlayerPrefs::GetInt("BadgeShowed", 0), 1);

    // The second load happens in the same test, so the stored mark is still there and is what must
    // hold the page back.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Title"));
    ASSERT_TRUE(
        StepUntil([] { return TitleCam::instance && TitleCam::instance->isInputable; }, 400));
    // As long as the badge page was given to appear the first time, so its absence now means
    // something.
    Step(40);
    EXPECT_EQ(UIManager::currentLayer, 0) << "once per installation";
}

TEST_F(TitleSceneTest, ANewRecordOfSeventyFiveAsksForARatingOnlyOnce) {
    for (int visit = 0; visit < 2; ++visit) {
        // The record is set up again before each visit, so the second has the same cause to ask as
        // the first. What the first visit stored has to make the difference.
        TitleScore::isTopScored = true;
        LevelDesign::score = 80;
        PlayerPrefs::SetInt("Score", 80);
        TrophyManager::SetDataValue(TrophyManager::DataType::ScoreInOneGame, 80);
        ASSERT_TRUE(SceneManager::LoadSceneNow("Title"));
        ASSERT_TRUE(
            StepUntil([] { return TitleCam::instance && TitleCam::instance->isInputable; }, 600))
            << visit;
        Step(5);
        // The counter is a running total: it reaches 1 on the first visit and must still be 1
        // after the second.
        EXPECT_EQ(LocalReviewService::Instance().dialogsShown(), 1) << "visit " << visit;
    }
    EXPECT_TRUE(PlayerPrefs::HasKey("Rated"));
}

TEST_F(TitleSceneTest, TheSongListSlidesInPicksASongByItsRowAndSlidesAway) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Title"));
    ASSERT_TRUE(
        StepUntil([] { return TitleCam::instance && TitleCam::instance->isInputable; }, 400));
    Music::player->que = 1;
    SongSwitcher::instance->SwitchSong();
    Step(50);  // the page's pop-ins are over
    TapUi(FindObjectOfType<SongListButton>());
    PanelAnimator* panel = SongSelec::Instance->animator;
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->currentState, SongSelec::InKey);
    // Lets the panel come to rest, because the row's position is read at the moment of the tap.
    Step(30);
    SongSlideButton* row3 = nullptr;
    // The parent is checked as well, since songID alone doesn't show that a button belongs to this
    // panel.
    for (SongSlideButton* b : FindObjectsOfType<SongSlideButton>())
        if (b->songID == 3 && b->transform()->parent() == panel->transform()) row3 = b;
    ASSERT_TRUE(row3);
    TapUi(row3);
    EXPECT_EQ(Que(), 3);
    // The row's tap must be used up by the list and not also reach the title behind it, where it
    // could start a run.
    EXPECT_FALSE(TitleCam::instance->isStart) << "a row's tap is not a start";
    Step(30);
    TapUi(FindObjectOfType<SongListCloseButton>());
    EXPECT_EQ(panel->currentState, SongSelec::OutKey);
}

TEST_F(TitleSceneTest, AFreshInstallsFirstTapPlaysWithoutPickingASong) {
    // The seed of a headless run, on which the music's creation pick lands on a locked song.
    Random::InitState(1);
    ASSERT_TRUE(SceneManager::LoadSceneNow("Title"));
    ASSERT_TRUE(
        StepUntil([] { return TitleCam::instance && TitleCam::instance->isInputable; }, 400));
    // The locked song has been replaced by song 1 without any SwitchSong call from the test, and
    // the tap below starts that one.
    EXPECT_EQ(Que(), 1) << "the only open song";
    TapAt(0.3f);
    EXPECT_TRUE(TitleCam::instance->isStart);
    ASSERT_TRUE(StepUntil([] { return Scene() == "Song1"; }, 100));
}

TEST_F(TitleSceneTest, OnceARunHasBeenPlayedTheCreationPickStaysAsItWas) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Title"));
    ASSERT_TRUE(Music::player);
    // Song 6 stands in for a random pick of a locked song. With no run recorded, PickStartSong
    // replaces it by 1.
    Music::player->que = 6;
    Music::player->PickStartSong();
    EXPECT_EQ(Que(), 1) << "no run yet";
    // One recorded run is the sole difference from the first half, so it alone decides that the
    // same pick is now kept.
    PlayerPrefs::SetInt("TotalPlayTimes", 1);
    Music::player->que = 6;
    Music::player->PickStartSong();
    EXPECT_EQ(Que(), 6) << "the random pick of a returning player is kept, locked or not";
}

TEST_F(TitleSceneTest, TheTitlesOwnElementsShowOnlyOnItsFirstPage) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Title"));
    ASSERT_TRUE(
        StepUntil([] { return TitleCam::instance && TitleCam::instance->isInputable; }, 400));
    Camera* cam = TitleCam::instance->GetComponent<Camera>();
    ASSERT_TRUE(cam);
    // The elements are hidden through the main camera's culling mask: they share one layer, and
    // its bit is cleared while another page is open.
    const uint32_t bit = 1u << TitleCam::kTitlePageLayer;
    for (const char* name : {"TitleText", "TopScore", "TapToStart", "SongName", "Lock"}) {
        GameObject* go = GameObject::Find(name);
        ASSERT_TRUE(go) << name;
        EXPECT_EQ(go->layer, TitleCam::kTitlePageLayer) << name;
    }
    EXPECT_TRUE(cam->cullingMask & bit);
    for (int page : {1, 2, 4, 7}) {
        UIManager::SwitchUI(page);
        Step();
        EXPECT_FALSE(cam->cullingMask & bit) << "page " << page;
    }
    // Coming back must set the bit again, or the title's texts would stay hidden after the first
    // visit to another page.
    UIManager::SwitchUI(0);
    Step();
    EXPECT_TRUE(cam->cullingMask & bit);
}

}  // namespace

TEST_F(TitleSceneTest, WatchBestRunShowsForASongWithAKeptRunAndATapAsksForIt) {
    // The process id keeps test programs running at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("pulsehop-watch-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "best-runs");
    // The folder is made first because ofstream doesn't create folders. The temporary stream
    // closes at the end of this statement, so the file is complete before the scene loads.
    std::ofstream(WatchBestRunButton::PathFor(dir.string(), 2)) << "kept";
    Application::persistentDataPath = dir.string();
    WatchBestRunButton::requested = 0;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Title"));
    ASSERT_TRUE(
        StepUntil([] { return TitleCam::instance && TitleCam::instance->isInputable; }, 400));
    // Song 1 has no kept run in the folder, which gives the hidden state; song 2, whose file was
    // just written, gives the other.
    Music::player->que = 1;
    SongSwitcher::instance->SwitchSong();
    Step(50);
    WatchBestRunButton* watch = FindObjectOfType<WatchBestRunButton>();
    ASSERT_TRUE(watch && watch->label);
    EXPECT_FALSE(watch->available());
    EXPECT_EQ(watch->label->color.a, 0.0f) << "nothing to watch: not shown";
    // Making the label transparent is not enough: an enabled collider would still catch taps meant
    // to start the run.
    EXPECT_FALSE(watch->GetComponent<BoxCollider2D>()->IsEnabled())
        << "nor in the way of a tap to start";

    Music::player->que = 2;
    SongSwitcher::instance->SwitchSong();
    Step(2);
    EXPECT_TRUE(watch->available());
    EXPECT_GT(watch->label->color.a, 0.0f);
    TapUi(watch);
    // The request carries the number of the song, while 0 means that nothing has been asked for.
    EXPECT_EQ(WatchBestRunButton::requested, 2);
    EXPECT_FALSE(TitleCam::instance->isStart) << "the tap is not a start";
    // These statics outlive the scene, so they are put back by hand before the folder they refer
    // to is removed.
    WatchBestRunButton::requested = 0;
    Application::persistentDataPath.clear();
    std::filesystem::remove_all(dir);
}
