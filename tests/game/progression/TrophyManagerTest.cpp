/*
 * Checks how counters turn into trophies and where a new trophy goes: memory, the store, the hint,
 * the title's unlock queue and the game services. A counter changed through SetDataValue or
 * AddDataValue is stored at once and followed by a check of the trophies, so most tests change one
 * counter and then read the results. CheckTrophyAll can also be called directly, with true for a
 * silent pass that neither announces nor queues. The manager's state is static, so tests that need
 * a fresh start reset both it and the store. Other tests cover the sign-in, clearing the storage
 * and the two unlock shortcuts.
 */
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/ScenePreloader.h"
#include "game/general/AdsManager.h"
#include "game/progression/GlobalDefine.h"
#include "game/progression/LocalGameServices.h"
#include "tests/game/progression/ProgressionFixture.h"

using game::AdsFlags;
using game::GlobalDefine;
using game::LocalGameServices;
using game::ServiceHelper;
using game::SignInStatus;
using game::TrophyManager;
using platform::PlayerPrefs;
using DT = TrophyManager::DataType;
using TG = TrophyManager::TrophyGift;
using CM = TrophyManager::CompareMethod;
using progression_test::RecordingPlatform;
namespace fs = std::filesystem;

namespace {

class Trophies : public progression_test::ProgressionTest {
  protected:
    // The state after a first visit of the title: Lights held, nothing announced.
    void FirstTitleVisit() {
        TrophyManager::Initialize();
        // Lights needs no counter, so this pass earns it; passing true keeps it from being
        // announced.
        TrophyManager::CheckTrophyAll(true);
        hints.clear();
    }
    // The enum value is the index into the array, and the queue holds the same numbers, so
    // reordering the enum changes the ids expected in these tests.
    static int Held(TG id) { return TrophyManager::trophies[static_cast<int>(id)]; }
    // The default of -1 tells a key that was never written from one stored as 0.
    static int Stored(const char* key) { return PlayerPrefs::GetInt(key, -1); }
};

TEST_F(Trophies, FirstLaunchTitleCheckEarnsLightsSilently) {
    TrophyManager::Initialize();
    EXPECT_EQ(Stored("Custom"), 1);
    EXPECT_EQ(Held(TG::Lights), 0);
    TrophyManager::CheckTrophyAll(true);
    EXPECT_EQ(Held(TG::Lights), 1);
    EXPECT_EQ(Stored("Lights"), 1);
    EXPECT_TRUE(hints.empty());
    EXPECT_TRUE(TrophyManager::trophiesReadyToUnlock.empty());
    // Starts at 1 because Lights is index 0.
    for (int id = 1; id < TrophyManager::kTrophyCount; ++id)
        EXPECT_EQ(TrophyManager::trophies[id], 0) << id;
}

TEST_F(Trophies, LightsEarnedDuringPlayIsAnnouncedButNeverQueued) {
    TrophyManager::Initialize();
    // No silent title check came first, so the check that follows this change is the one that
    // finds Lights not yet held, and it announces it.
    TrophyManager::AddDataValue(DT::TotalPlayTimes, 1);
    EXPECT_EQ(hints, std::vector<std::string>{"Light"});
    EXPECT_TRUE(TrophyManager::trophiesReadyToUnlock.empty());
    TrophyManager::AddDataValue(DT::TotalPlayTimes, 1);
    EXPECT_EQ(hints.size(), 1u) << "a held trophy is not announced again";
}

// Each trophy's counter just short of, and exactly at, its threshold.
TEST_F(Trophies, EachConditionEarnsItsTrophyAtItsThreshold) {
    struct Case {
        // Each case names the counter, a value one short of the threshold and the threshold
        // itself. The store key and the hint text are separate strings that can differ, so both
        // are listed.
        DT counter;
        int below, at;
        TG trophy;
        const char* key;
        const char* hint;
    };
    const Case cases[] = {
        {DT::ScoreInOneGame, 49, 50, TG::LevelOne, "LevelOne", "Level One"},
        {DT::TotalPlayTimes, 99, 100, TG::WhoYouAre, "WhoYouAre", "Who Your Are"},
        {DT::HotSpotsInOneGame, 4, 5, TG::Apocalypse, "Apocalypse", "Apocalypse"},
        {DT::ScoreInOneGame, 149, 150, TG::HonestyNTime, "HonestyNTime", "Honesty & Time"},
        {DT::ExactHundred, 99, 100, TG::DoesntMatter, "DoesntMatter", "Doesn't Matter"},
        {DT::WithOutBoost, 49, 50, TG::StarDrive, "StarDrive", "StarDrive"},
        {DT::ScoreInOneGame, 199, 200, TG::LGND, "LGND", "L\u039EG\u039END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The store and the manager's memory can each carry a trophy over from the previous case,
        // so both are emptied before the title visit is replayed.
        PlayerPrefs::DeleteAll();
        TrophyManager::ResetState();
        FirstTitleVisit();
        // Earn the lower score trophies first, so only the one under test changes below.
        if (c.trophy == TG::HonestyNTime) TrophyManager::SetDataValue(DT::ScoreInOneGame, 50);
        // A score of 200 also passes the thresholds at 50 and 150. Setting 150 first earns
        // LevelOne and HonestyNTime, the lines below clear their traces, and then 199 earns
        // nothing and 200 earns only LGND.
        if (c.trophy == TG::LGND) TrophyManager::SetDataValue(DT::ScoreInOneGame, 150);
        hints.clear();
        TrophyManager::trophiesReadyToUnlock.clear();

        // No separate check is called here: setting a counter runs one.
        TrophyManager::SetDataValue(c.counter, c.below);
        EXPECT_EQ(Held(c.trophy), 0);
        EXPECT_EQ(Stored(c.key), -1) << "nothing written before the trophy is earned";
        TrophyManager::SetDataValue(c.counter, c.at);
        EXPECT_EQ(Held(c.trophy), 1);
        EXPECT_EQ(Stored(c.key), 1);
        EXPECT_EQ(hints, std::vector<std::string>{c.hint});
        EXPECT_EQ(TrophyManager::trophiesReadyToUnlock,
                  std::vector<int>{static_cast<int>(c.trophy)});
    }
}

TEST_F(Trophies, DoesntMatterNeedsARunEndingOnExactlyAHundred) {
    FirstTitleVisit();
    // The condition is equality, not a minimum: 101 is past the mark and still earns nothing.
    TrophyManager::SetDataValue(DT::ExactHundred, 101);
    EXPECT_EQ(Held(TG::DoesntMatter), 0);
    TrophyManager::SetDataValue(DT::ExactHundred, 100);
    EXPECT_EQ(Held(TG::DoesntMatter), 1);
    // The counter no longer meets the condition, but a check only ever adds trophies and leaves
    // the stored key at 1.
    TrophyManager::SetDataValue(DT::ExactHundred, 7);
    EXPECT_EQ(Held(TG::DoesntMatter), 1) << "once held, a trophy stays held";
    EXPECT_EQ(Stored("DoesntMatter"), 1);
}

TEST_F(Trophies, EighthTrophyGrantsLevelFourInTheSamePassAndBothAreQueued) {
    // Six of the eight trophies that LevelFour waits for are already in the store; LGND and
    // StarDrive are missing. Initialize loads these six without announcing or queueing them, so
    // the lists below hold only what is earned in this test.
    for (const char* key :
         {"Lights", "LevelOne", "WhoYouAre", "Apocalypse", "HonestyNTime", "DoesntMatter"})
        PlayerPrefs::SetInt(key, 1);
    bool vipSeen = false;
    AdsFlags::onSetTrophyVip = [&](bool v) { vipSeen = v; };
    TrophyManager::Initialize();

    TrophyManager::SetDataValue(DT::ScoreInOneGame, 200);  // LGND: seven of eight
    EXPECT_EQ(Held(TG::LevelFour), 0);
    EXPECT_FALSE(AdsFlags::isTrophyVip);

    // The count reaches eight within this check, and LevelFour is judged after StarDrive in the
    // same pass. That gives the queue 7, 6, 8: LGND from the call before, then StarDrive and
    // LevelFour together.
    TrophyManager::SetDataValue(DT::WithOutBoost, 50);  // StarDrive: the eighth
    EXPECT_EQ(Held(TG::StarDrive), 1);
    EXPECT_EQ(Held(TG::LevelFour), 1);
    EXPECT_EQ(Stored("LevelFour"), 1);
    EXPECT_EQ(TrophyManager::trophiesReadyToUnlock, (std::vector<int>{7, 6, 8}));
    EXPECT_EQ(hints, (std::vector<std::string>{"L\u039EG\u039END", "StarDrive", "Level Four"}));
    EXPECT_TRUE(AdsFlags::isTrophyVip);
    EXPECT_TRUE(vipSeen);
}

TEST_F(Trophies, HeldLevelFourReassertsTheAdFreeFlagOnEveryCheck) {
    // This flag belongs to AdsManager, so the test sets it by hand at both ends, neither relying
    // on an earlier value nor leaving true behind.
    game::AdsManager::IsTrophyVIP = false;
    PlayerPrefs::SetInt("LevelFour", 1);
    TrophyManager::Initialize();
    // Loading a held LevelFour does not raise the flag; it takes a check, and a silent one is
    // enough.
    EXPECT_FALSE(AdsFlags::isTrophyVip);
    TrophyManager::CheckTrophyAll(true);
    EXPECT_TRUE(AdsFlags::isTrophyVip);
    EXPECT_TRUE(game::AdsManager::IsTrophyVIP) << "passed on to the run pacing";
    game::AdsManager::IsTrophyVIP = false;
}

TEST_F(Trophies, CountersAreStoredAtOnceAndSurviveAReopen) {
    // The process id keeps test runs going on at the same time out of each other's directory, and
    // remove_all clears what an earlier process with the same id may have left.
    fs::path dir = fs::temp_directory_path() / ("pulsehop-trophies-" + std::to_string(getpid()));
    fs::remove_all(dir);
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    TrophyManager::Initialize();
    for (int i = 0; i < 3; ++i) TrophyManager::AddDataValue(DT::TotalPlayTimes, 1);
    TrophyManager::AddDataValue(DT::TotalScores, 57);
    // 57 is above the threshold of 50, so LevelOne is earned here too and must come back after the
    // reopen.
    TrophyManager::SetDataValue(DT::ScoreInOneGame, 57);
    TrophyManager::SetDataValue(DT::HotSpotsInOneGame, 2);

    // A second process would see the same file: close without any explicit save.
    PlayerPrefs::Close();
    // With memory wiped, the values read below can only come from the file.
    TrophyManager::ResetState();
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    EXPECT_EQ(PlayerPrefs::GetInt("TotalPlayTimes"), 3);
    TrophyManager::Initialize();
    EXPECT_EQ(TrophyManager::GetDataValue(DT::TotalPlayTimes), 3);
    EXPECT_EQ(TrophyManager::GetDataValue(DT::TotalScores), 57);
    EXPECT_EQ(TrophyManager::GetDataValue(DT::ScoreInOneGame), 57);
    EXPECT_EQ(TrophyManager::GetDataValue(DT::HotSpotsInOneGame), 2);
    EXPECT_EQ(Held(TG::Lights), 1);
    EXPECT_EQ(Held(TG::LevelOne), 1);
    // The store is closed before its directory is deleted.
    PlayerPrefs::Close();
    fs::remove_all(dir);
}

TEST_F(Trophies, ACounterChangedBeforeInitializeStartsFromTheStoredValue) {
    PlayerPrefs::SetInt("TotalPlayTimes", 41);
    // Initialize has not run, so the counter in memory is not loaded yet. The stored 41 has to be
    // read first to give 42; counting from zero would overwrite it with 1.
    TrophyManager::AddDataValue(DT::TotalPlayTimes, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalPlayTimes"), 42);
}

TEST_F(Trophies, AHugeStoredCounterStopsAtTheTopInsteadOfWrapping) {
    // One below the limit: the first addition reaches INT_MAX and the second has to leave it
    // there, since signed overflow is undefined in C++.
    PlayerPrefs::SetInt("TotalScores", INT_MAX - 1);
    TrophyManager::Initialize();
    TrophyManager::AddDataValue(DT::TotalScores, 1);
    TrophyManager::AddDataValue(DT::TotalScores, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalScores"), INT_MAX);
}

TEST_F(Trophies, QueueKeepsTrophiesAcrossInitializeUntilTheTitleClearsIt) {
    FirstTitleVisit();
    TrophyManager::SetDataValue(DT::ScoreInOneGame, 50);
    TrophyManager::SetDataValue(DT::HotSpotsInOneGame, 5);
    // The queue is not part of what Initialize reloads. LevelOne (1) and Apocalypse (3) stay in
    // the order they were earned, and the silent check does not queue them a second time.
    TrophyManager::Initialize();  // the title's reload
    TrophyManager::CheckTrophyAll(true);
    EXPECT_EQ(TrophyManager::trophiesReadyToUnlock, (std::vector<int>{1, 3}));
    EXPECT_EQ(Held(TG::Apocalypse), 1);
}

TEST_F(Trophies, WhoYouAreProgressIsTheNumberOfRunsStarted) {
    RecordingPlatform gs;
    ServiceHelper::SetPlatform(&gs);
    FirstTitleVisit();
    // Drops whatever the title's check reported, so only the runs below are counted.
    gs.progress.clear();
    // Each run started reports once, and because the threshold is 100 runs the count is also the
    // percent: the 37th report carries 37.0.
    for (int i = 0; i < 37; ++i) TrophyManager::AddDataValue(DT::TotalPlayTimes, 1);
    ASSERT_EQ(gs.CountProgress(GlobalDefine::Achievement::WhoYouAre), 37);
    EXPECT_EQ(gs.progress.back(),
              std::make_pair(std::string(GlobalDefine::Achievement::WhoYouAre), 37.0));

    TrophyManager::SetDataValue(DT::TotalPlayTimes, 100);
    EXPECT_EQ(Held(TG::WhoYouAre), 1);
    gs.progress.clear();
    // The run count goes on to 101, but a held trophy sends no further progress.
    TrophyManager::AddDataValue(DT::TotalPlayTimes, 1);
    EXPECT_EQ(gs.CountProgress(GlobalDefine::Achievement::WhoYouAre), 0)
        << "no more progress once held";
}

TEST_F(Trophies, EveryCheckReportsTheScoreAchievementsAndTheBestScore) {
    RecordingPlatform gs;
    ServiceHelper::SetPlatform(&gs);
    // This best score is separate from the ScoreInOneGame counter: the board receives 321 although
    // the run below ends on 299 and then 300.
    PlayerPrefs::SetInt("Score", 321);
    FirstTitleVisit();
    TrophyManager::SetDataValue(DT::ScoreInOneGame, 299);
    EXPECT_EQ(gs.CountProgress(GlobalDefine::Achievement::Is_it_even_possible), 0);

    gs.progress.clear();
    gs.scores.clear();
    // Setting the counter makes one check and the direct call makes another, so the achievement
    // and the best score are each reported twice. Nothing remembers that 300 was already reported.
    TrophyManager::SetDataValue(DT::ScoreInOneGame, 300);
    TrophyManager::CheckTrophyAll(false);
    EXPECT_EQ(gs.CountProgress(GlobalDefine::Achievement::Is_it_even_possible), 2)
        << "again on every check";
    EXPECT_EQ(gs.CountProgress(GlobalDefine::Achievement::BeyondImpossible), 0);
    ASSERT_EQ(gs.scores.size(), 2u);
    EXPECT_EQ(gs.scores[0],
              std::make_pair(int64_t{321}, std::string(GlobalDefine::Leaderboard::HighScore)));

    gs.progress.clear();
    // 400 meets both conditions, and the lower achievement is reported again beside the higher
    // one.
    TrophyManager::SetDataValue(DT::ScoreInOneGame, 400);
    EXPECT_EQ(gs.CountProgress(GlobalDefine::Achievement::Is_it_even_possible), 1);
    EXPECT_EQ(gs.CountProgress(GlobalDefine::Achievement::BeyondImpossible), 1);
}

TEST_F(Trophies, TrophiesEarnedSignedOutReachTheServicesWhenTheSignInSucceeds) {
    auto& local = LocalGameServices::Instance();
    FirstTitleVisit();
    TrophyManager::SetDataValue(DT::TotalPlayTimes, 30);
    // 320 passes 50, 150, 200 and 300 but not 400, which gives the four achievements expected
    // after the sign-in and leaves BeyondImpossible locked.
    TrophyManager::SetDataValue(DT::ScoreInOneGame, 320);  // LevelOne and more, signed out
    EXPECT_EQ(Held(TG::LevelOne), 1) << "the trophy itself does not need the platform";
    EXPECT_FALSE(local.Achievement(GlobalDefine::Achievement::LevelOne).unlocked);
    EXPECT_FALSE(PlayerPrefs::HasKey(
        LocalGameServices::AchievementKey(GlobalDefine::Achievement::LevelOne)));

    // Reports made while signed out were dropped, so a successful sign-in has to send the held
    // trophies and the current progress again. The 30 runs arrive as 30 percent.
    ServiceHelper::SignInInteractive(nullptr);
    for (const char* id :
         {GlobalDefine::Achievement::LevelOne, GlobalDefine::Achievement::HonestyAndTime,
          GlobalDefine::Achievement::Legend, GlobalDefine::Achievement::Is_it_even_possible})
        EXPECT_TRUE(local.Achievement(id).unlocked) << id << ": earned before the sign-in";
    EXPECT_FALSE(local.Achievement(GlobalDefine::Achievement::Apocalypse).unlocked) << "not earned";
    EXPECT_FALSE(local.Achievement(GlobalDefine::Achievement::BeyondImpossible).unlocked);
    EXPECT_NEAR(local.Achievement(GlobalDefine::Achievement::WhoYouAre).progress, 30.0, 1e-3)
        << "the runs towards the hundredth";

    TrophyManager::SetDataValue(DT::HotSpotsInOneGame, 5);  // Apocalypse, signed in
    EXPECT_TRUE(local.Achievement(GlobalDefine::Achievement::Apocalypse).unlocked);
}

TEST_F(Trophies, AFailedSignInReportsNothing) {
    auto& local = LocalGameServices::Instance();
    FirstTitleVisit();
    TrophyManager::SetDataValue(DT::ScoreInOneGame, 50);
    // LevelOne is held locally by now; the canceled outcome must keep it from reaching the
    // account.
    local.SetInteractiveOutcome(SignInStatus::Canceled);
    ServiceHelper::SignInInteractive(nullptr);
    EXPECT_FALSE(local.Achievement(GlobalDefine::Achievement::LevelOne).unlocked);
}

TEST_F(Trophies, CompareMethods) {
    struct Case {
        int a, b;
        CM method;
        bool expected;
    };
    // The pairs with 2 on both sides separate the strict methods from the inclusive ones. The last
    // two cases cast the numbers 5 and -1 to the enum and expect false even though the operands
    // are equal.
    const Case cases[] = {
        {1, 2, CM::Less, true},
        {2, 2, CM::Less, false},
        {2, 2, CM::LessEqual, true},
        {3, 2, CM::LessEqual, false},
        {2, 2, CM::Equal, true},
        {3, 2, CM::Equal, false},
        {2, 2, CM::GreaterEqual, true},
        {1, 2, CM::GreaterEqual, false},
        {3, 2, CM::Greater, true},
        {2, 2, CM::Greater, false},
        {2, 2, static_cast<CM>(5), false},
        {2, 2, static_cast<CM>(-1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrophyManager::Compare(c.a, c.b, c.method), c.expected)
            << c.a << " vs " << c.b << " method " << static_cast<int>(c.method);
}

TEST_F(Trophies, ClearStorageDeletesProgressAndSettingsButNotTheGameServicesAccount) {
    // Signing in before anything is earned lets the score and the trophies reach the account, so
    // there is something for ClearStorage to spare.
    ServiceHelper::SignInInteractive(nullptr);
    PlayerPrefs::SetInt("Score", 180);
    PlayerPrefs::SetInt("MuteMusic", 1);
    PlayerPrefs::SetString("Rated", "Y");
    FirstTitleVisit();
    TrophyManager::SetDataValue(DT::ScoreInOneGame, 150);
    ASSERT_TRUE(
        LocalGameServices::Instance().Achievement(GlobalDefine::Achievement::LevelOne).unlocked);

    TrophyManager::ClearStorage();
    for (const char* key : {"Score", "MuteMusic", "Rated", "Lights", "LevelOne", "ScoreInOneGame"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    // The store is not left empty: this key is back at 1, as it is after Initialize on a first
    // launch.
    EXPECT_EQ(Stored("Custom"), 1);
    for (int t : TrophyManager::trophies) EXPECT_EQ(t, 0);
    for (int d : TrophyManager::dataCollector) EXPECT_EQ(d, 0);

    // The account is kept in the same store as the progress just deleted, so ClearStorage has to
    // preserve these keys rather than wipe everything for good.
    EXPECT_EQ(Stored(LocalGameServices::kSignedInKey), 1);
    EXPECT_TRUE(
        LocalGameServices::Instance().Achievement(GlobalDefine::Achievement::LevelOne).unlocked);
    EXPECT_EQ(LocalGameServices::Instance().Leaderboard().bestScore, 180);
}

TEST_F(Trophies, UnlockAllHoldsEverythingInMemoryAndTheReloadedTitleStoresItSilently) {
    FirstTitleVisit();
    std::vector<int> runScores;
    std::vector<std::pair<std::string, bool>> loads;
    TrophyManager::setLevelScore = [&](int s) { runScores.push_back(s); };
    TrophyManager::loadScene = [&](const std::string& n, bool autoLoad) {
        loads.emplace_back(n, autoLoad);
    };

    TrophyManager::UnlockAll();
    // The trophies are set directly in memory, while the counters go through the store, so after
    // the call the two disagree until the next check writes the trophy keys.
    for (int t : TrophyManager::trophies) EXPECT_EQ(t, 1);
    EXPECT_EQ(Stored("LevelOne"), -1) << "trophy keys are not written by UnlockAll itself";
    EXPECT_EQ(Stored("TotalScores"), 10000);
    EXPECT_EQ(Stored("TotalPlayTimes"), 100);
    EXPECT_EQ(Stored("ScoreInOneGame"), 200);
    EXPECT_TRUE(AdsFlags::isTrophyVip);
    // The hook is called twice, with 100 and then 200, and the order is part of the check.
    EXPECT_EQ(runScores, (std::vector<int>{100, 200}));
    EXPECT_EQ(loads, (std::vector<std::pair<std::string, bool>>{{"Title", true}}));
    EXPECT_TRUE(hints.empty());

    TrophyManager::Initialize();  // the reloaded title
    // The silent pass writes the missing keys; a normal one could announce and queue the whole
    // set.
    TrophyManager::CheckTrophyAll(true);
    for (int id = 0; id < TrophyManager::kTrophyCount; ++id)
        EXPECT_EQ(Stored(TrophyManager::KeyName(static_cast<TG>(id))), 1) << id;
    EXPECT_TRUE(hints.empty());
    EXPECT_TRUE(TrophyManager::trophiesReadyToUnlock.empty());
}

TEST_F(Trophies, UnlockNearAllEarnsAllButWhoYouAreAndLevelFourWithHints) {
    TrophyManager::Initialize();
    // The score and the preloader's handle are statics of other classes, cleared before the call
    // so that the values seen come from UnlockNearAll, and again afterwards so that none are left
    // behind.
    game::LevelDesign::score = 0;
    game::ScenePreloader::async.reset();
    TrophyManager::UnlockNearAll();
    EXPECT_EQ(game::LevelDesign::score, 200);
    EXPECT_TRUE(game::ScenePreloader::async) << "the title is loaded through the preloader";
    game::LevelDesign::score = 0;
    game::ScenePreloader::async.reset();

    EXPECT_EQ(Held(TG::WhoYouAre), 0);
    EXPECT_EQ(Held(TG::LevelFour), 0);
    // One run short of the hundred that WhoYouAre needs. Without it only seven of the eight
    // trophies are held, so LevelFour stays locked as well.
    EXPECT_EQ(Stored("TotalPlayTimes"), 99);
    // Six ids against seven hints, because Lights is announced but not queued. The rest appear in
    // the order they were earned, with the three score trophies last, from the lowest threshold to
    // the highest.
    EXPECT_EQ(TrophyManager::trophiesReadyToUnlock, (std::vector<int>{5, 3, 6, 1, 4, 7}));
    EXPECT_EQ(hints, (std::vector<std::string>{"Light", "Doesn't Matter", "Apocalypse", "StarDrive",
                                               "Level One", "Honesty & Time", "L\u039EG\u039END"}));
}

}  // namespace
