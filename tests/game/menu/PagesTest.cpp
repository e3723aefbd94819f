// Moving between the title's pages: the delayed back buttons, the delete-data flow with its
// confirmation, the grading badge's appearance and the cheat.
#include <gtest/gtest.h>

#include "game/menu/CheatButton.h"
#include "game/menu/DeleteDataButton.h"
#include "game/menu/DeleteDataCheckButton.h"
#include "game/menu/DeleteDataNotCheckButton.h"
#include "game/menu/EpicBackButton.h"
#include "game/menu/TitleGrading.h"
#include "game/menu/TitleUIBackButton.h"
#include "tests/game/menu/MenuTestScene.h"

namespace menu_test {
namespace {

using DT = TrophyManager::DataType;

class MenuPages : public MenuScene {};

TEST_F(MenuPages, BackButtonsSwitchToTheTitlePageOneFrameAfterTheRelease) {
    auto* optionsBack = Button<TitleUIBackButton>(TitlePage(1), {0, -6, 0}, "OptionsBack");
    auto* epicBack = Button<EpicBackButton>(TitlePage(4), {0, -6, 0}, "EpicBack");
    InitManager();
    for (auto [page, button] : {std::pair<int, UIButton*>{1, optionsBack}, {4, epicBack}}) {
        Show(page);
        // 45 frames of 25 ms are about 1.1 s, enough for the pop-ins to finish before the button
        // is pressed.
        Step(45);
        Down(PositionOf(button));
        Step();
        Up(PositionOf(button));
        Step();
        // The frame that handles the release still shows the old page; the switch comes with the
        // next Step, so both sides of that one-frame delay are checked.
        EXPECT_EQ(UIManager::currentLayer, page) << "not in the frame of the release";
        EXPECT_TRUE(Shown(UIType::Title, page));
        Step();
        EXPECT_EQ(UIManager::currentLayer, 0) << "page " << page;
        EXPECT_TRUE(Shown(UIType::Title, 0));
        EXPECT_FALSE(Shown(UIType::Title, page));
    }
}

TEST_F(MenuPages, TheGradingBadgeAppearsWholeWhenShownButPopsWhenReleased) {
    auto* grading = Button<TitleGrading>(TitlePage(4), {0, 2, 0}, "Grading");
    // A scale other than one tells a badge restored to its own initScale from one merely left at
    // the default scale.
    grading->initScale = {1.5f, 1.5f, 1};
    auto* plain = Button<TitleUIBackButton>(TitlePage(4), {0, -6, 0}, "Plain");
    InitManager();
    Show(4);
    // Read straight after Show, with no frame in between, because a pop-in would already have set
    // the scale to zero here, as it does for the plain button.
    EXPECT_EQ(grading->transform()->localScale(), grading->initScale) << "no scale from zero";
    EXPECT_EQ(plain->transform()->localScale(), Vector3::zero())
        << "while an ordinary button pops in";
    Step(3);
    EXPECT_EQ(grading->transform()->localScale(), grading->initScale);

    Tap(PositionOf(grading));
    // The limit is 0.9 * 1.5 = 1.35, so the badge must have visibly shrunk right after the tap; 45
    // frames later it is back at exactly 1.5.
    EXPECT_LT(grading->transform()->localScale().x, 0.9f * grading->initScale.x)
        << "the release pops it";
    Step(45);
    EXPECT_EQ(grading->transform()->localScale(), grading->initScale);

    // With a delay it stays hidden until the delay is over, then shows whole at once.
    grading->delay = 0.3f;
    Show(4);
    // Four frames are 0.1 s, inside the 0.3 s delay. The ten that follow bring the total to 0.35
    // s, just past it, which leaves no time for a gradual pop to reach full size.
    Step(4);
    EXPECT_EQ(grading->transform()->localScale(), Vector3::zero());
    Step(10);
    EXPECT_EQ(grading->transform()->localScale(), grading->initScale);
}

class DeleteData : public MenuScene {
  protected:
    void SetUp() override {
        MenuScene::SetUp();
        ask = Button<DeleteDataButton>(TitlePage(1), {0, -4, 0}, "Delete");
        yes = Button<DeleteDataCheckButton>(TitlePage(2), {-2, -2, 0}, "Yes");
        no = Button<DeleteDataNotCheckButton>(TitlePage(2), {2, -2, 0}, "No");
        // The reloaded title records what it was built from.
        SceneManager::Register("Title", 2, [this] {
            ++titleBuilds;
            scoreAtReload = LevelDesign::score;
            hotSpotsAtReload = LevelDesign::hotspotCount;
            bestAtReload = PlayerPrefs::HasKey("BestScore1");
        });
        // Comes last so that the buttons and the title's builder are in place before the manager
        // is initialised and the options page is shown.
        Start(1);
    }
    DeleteDataButton* ask = nullptr;
    DeleteDataCheckButton* yes = nullptr;
    DeleteDataNotCheckButton* no = nullptr;
    // The starting values are ones a correct reload has to replace: -1 is not a cleared score, and
    // bestAtReload begins true although the key should be gone. A builder that never ran therefore
    // cannot pass for a clean reload.
    int titleBuilds = 0, scoreAtReload = -1, hotSpotsAtReload = -1;
    bool bestAtReload = true;
};

TEST_F(DeleteData, NoLeadsBackToTheOptionsWithEverythingKept) {
    PlayerPrefs::SetInt("BestScore1", 80);
    Tap(PositionOf(ask));
    EXPECT_EQ(UIManager::currentLayer, 2);
    EXPECT_TRUE(Shown(UIType::Title, 2));
    Step(45);
    Tap(PositionOf(no));
    EXPECT_EQ(UIManager::currentLayer, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("BestScore1"), 80);
    // A reload does not happen within the tap itself, so ten frames are given for a wrongly
    // requested one to show up in titleBuilds.
    Step(10);
    EXPECT_EQ(titleBuilds, 0);
}

TEST_F(DeleteData, YesErasesTheStoreAndTheRunAndRebuildsTheTitleFromNothing) {
    PlayerPrefs::SetInt("BestScore1", 80);
    // High quality puts the resolution scale at 1.0, away from the default 0.75, so the check
    // after the erase sees a real change. The mutes, the counter and the run values below are
    // moved off their defaults for the same reason.
    GameQualitySetting::SetCurrentQuality(static_cast<int>(GameQualitySetting::Quality::High));
    GameQualitySetting::RefreshResolution();
    ASSERT_FLOAT_EQ(RenderSettings::resolutionScale, 1.0f) << "high quality draws at full size";
    TrophyManager::Initialize();
    TrophyManager::AddDataValue(DT::TotalPlayTimes, 12);
    music->SwitchMute();
    sfx->SwitchMuteSFX();
    sfx->SwitchMuteVoice();
    ASSERT_TRUE(music->audioSoruce->mute);
    LevelDesign::score = 57;
    LevelDesign::hotspotCount = 3;

    Tap(PositionOf(ask));
    Step(45);
    // Everything up to the NONE_UI check is read right after this tap, before the title is
    // rebuilt, so the erase must already have reached the store, the counters and the live
    // players.
    Tap(PositionOf(yes));
    EXPECT_EQ(LevelDesign::score, 0);
    EXPECT_EQ(LevelDesign::hotspotCount, 0);
    for (const char* key :
         {"BestScore1", "quality", "MuteMusic", "MuteSFX", "MuteVoiceSFX", "TotalPlayTimes"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(TrophyManager::GetDataValue(DT::TotalPlayTimes), 0) << "the counters in memory too";
    // The players outlive the reload: they follow the erased store at once.
    EXPECT_FALSE(music->isMute());
    EXPECT_FALSE(music->audioSoruce->mute) << "the music is audible again, as its icon will say";
    EXPECT_FALSE(sfx->isMuteSFX());
    EXPECT_FLOAT_EQ(RenderSettings::resolutionScale, 0.75f) << "back at the default quality";
    EXPECT_EQ(UIManager::currentState, UIType::NONE_UI) << "the UI waits for the new title";

    // Loading takes some frames, so the test polls for up to 60 of them, 1.5 s, instead of
    // counting on an exact number.
    ASSERT_TRUE(StepUntil([] { return SceneManager::GetActiveScene().name == "Title"; }, 60));
    EXPECT_EQ(titleBuilds, 1);
    // These values were captured inside the builder, so they prove the order: the run and the
    // store were cleared before the title was built, not afterwards.
    EXPECT_EQ(scoreAtReload, 0);
    EXPECT_EQ(hotSpotsAtReload, 0);
    EXPECT_FALSE(bestAtReload);
}

TEST_F(MenuPages, TheCheatSetsTheCountersNearlyEverywhereAndReloadsTheTitle) {
    auto* cheat = Button<CheatButton>(TitlePage(1), {0, -6, 0}, "Cheat");
    std::vector<std::string> loads;
    // This hook receives the load request and only records it, so no scene changes here. The
    // suffix keeps the autoLoad flag: true gives "Title now", false "Title held".
    TrophyManager::loadScene = [&](const std::string& name, bool autoLoad) {
        loads.push_back(name + (autoLoad ? " now" : " held"));
    };
    Start(1);
    Tap(PositionOf(cheat));
    EXPECT_EQ(TrophyManager::GetDataValue(DT::TotalPlayTimes), 99);
    EXPECT_EQ(TrophyManager::GetDataValue(DT::TotalScores), 10000);
    // Comparing the whole list also rules out a second request.
    EXPECT_EQ(loads, std::vector<std::string>{"Title now"});
}

}  // namespace
}  // namespace menu_test
