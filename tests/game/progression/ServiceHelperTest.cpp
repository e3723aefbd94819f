/*
 * Checks how ServiceHelper hands reports, sign-ins and screen requests to a platform, and how the
 * review flow ends for different error codes. Most tests run against LocalGameServices, whose
 * account lives in the same PlayerPrefs store as the game's progress, while the session itself is
 * lost on a restart. Screens it is asked to open are collected through a hook, so a test can tell
 * a request that was refused from one that went through. One test swaps in the recording platform
 * to count activations.
 */
#include "game/progression/GlobalDefine.h"
#include "game/progression/LocalGameServices.h"
#include "game/progression/LocalReviewService.h"
#include "game/progression/TrophyTable.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "tests/game/progression/ProgressionFixture.h"

using game::GlobalDefine;
using game::LocalGameServices;
using game::LocalReviewService;
using game::ReviewErrorCode;
using game::ServiceHelper;
using game::SignInStatus;
using platform::LogLevel;
using platform::PlayerPrefs;
using progression_test::RecordingPlatform;

namespace {

class Services : public progression_test::ProgressionTest {
  protected:
    // Bound to the shared instance when the fixture is constructed, which is before SetUp opens
    // the store, so nothing here may read stored values yet.
    LocalGameServices& local = LocalGameServices::Instance();
    std::vector<LocalGameServices::Screen> shown;
    void SetUp() override {
        ProgressionTest::SetUp();
        local.onShowScreen = [this](LocalGameServices::Screen s) { shown.push_back(s); };
    }
    // What survives an app restart: the store, not the platform's session.
    void Restart() {
        ServiceHelper::ResetState();
        // The hook is set again after the reset so that screens keep reaching the list, which is
        // not emptied by a restart.
        local.onShowScreen = [this](LocalGameServices::Screen s) { shown.push_back(s); };
    }
};

TEST_F(Services, ReportsAreDroppedWhileSignedOutAndKeptWhenSignedIn) {
    const std::string levelOne = GlobalDefine::Achievement::LevelOne;
    // ReportHighScore takes no score argument; it sends what is stored under this key.
    PlayerPrefs::SetInt("Score", 64);
    int callbacks = 0;
    ServiceHelper::ReportProgress(levelOne, 100.0f, [&](bool) { ++callbacks; });
    ServiceHelper::ReportHighScore([&](bool) { ++callbacks; });
    EXPECT_EQ(callbacks, 0) << "dropped: not even the callback runs";
    EXPECT_FALSE(PlayerPrefs::HasKey(LocalGameServices::AchievementKey(levelOne)));
    EXPECT_FALSE(local.Leaderboard().hasScore);
    EXPECT_EQ(CountLogs(LogLevel::Warning) + CountLogs(LogLevel::Error), 0) << "without a message";

    ServiceHelper::SignInInteractive(nullptr);
    ASSERT_TRUE(ServiceHelper::IsAuthenticated());
    std::vector<bool> results;
    ServiceHelper::ReportProgress(GlobalDefine::Achievement::WhoYouAre, 37.0f,
                                  [&](bool ok) { results.push_back(ok); });
    ServiceHelper::ReportProgress(GlobalDefine::Achievement::WhoYouAre,
                                  12.0f);  // lower: kept at 37
    ServiceHelper::ReportProgress(levelOne, 250.0f);
    ServiceHelper::ReportProgress("not-an-achievement", 100.0f,
                                  [&](bool ok) { results.push_back(ok); });
    ServiceHelper::ReportHighScore([&](bool ok) { results.push_back(ok); });
    // Lower than the 64 already on the board, to prove that a later, worse report does not replace
    // the best one.
    PlayerPrefs::SetInt("Score", 12);
    ServiceHelper::ReportHighScore();

    // One entry for each report made with a callback, in call order: the progress of 37 is
    // accepted, the unknown id is refused, the score is accepted. Reports without a callback add
    // nothing here.
    EXPECT_EQ(results, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(CountLogs(LogLevel::Warning, "not-an-achievement"), 1);
    auto who = local.Achievement(GlobalDefine::Achievement::WhoYouAre);
    EXPECT_DOUBLE_EQ(who.progress, 37.0);
    EXPECT_FALSE(who.unlocked);
    auto one = local.Achievement(levelOne);
    EXPECT_DOUBLE_EQ(one.progress, 100.0) << "clamped";
    EXPECT_TRUE(one.unlocked);
    auto board = local.Leaderboard();
    EXPECT_EQ(board.id, GlobalDefine::Leaderboard::HighScore);
    EXPECT_TRUE(board.hasScore);
    EXPECT_EQ(board.bestScore, 64) << "the leaderboard keeps the best score";
    EXPECT_EQ(local.Achievements().size(), game::kAchievements.size());
}

TEST_F(Services, SilentSignInSucceedsOnlyAfterAnInteractiveOne) {
    // The attempt activates the platform even though it ends without a session, because no
    // interactive sign-in has been stored yet.
    ServiceHelper::TrySilentSignIn();
    EXPECT_TRUE(ServiceHelper::isPlatformActivated);
    EXPECT_FALSE(ServiceHelper::IsAuthenticated());
    EXPECT_EQ(CountLogs(LogLevel::Info, "silent sign-in: UiSignInRequired"), 1);

    bool succeeded = false;
    ServiceHelper::SignInInteractive([&] { succeeded = true; });
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(CountLogs(LogLevel::Info, "interactive sign-in: Success"), 1);

    Restart();
    EXPECT_FALSE(ServiceHelper::IsAuthenticated());
    ServiceHelper::TrySilentSignIn();
    EXPECT_TRUE(ServiceHelper::IsAuthenticated());
    EXPECT_EQ(CountLogs(LogLevel::Info, "silent sign-in: Success"), 1);

    // Signing out also withdraws what the interactive sign-in left in the store, so after the next
    // restart the silent attempt fails again.
    local.SignOut();
    Restart();
    ServiceHelper::TrySilentSignIn();
    EXPECT_FALSE(ServiceHelper::IsAuthenticated());
}

TEST_F(Services, PlatformIsActivatedOncePerAppLife) {
    RecordingPlatform gs;
    ServiceHelper::SetPlatform(&gs);
    ServiceHelper::TrySilentSignIn();
    // Mixing both kinds of sign-in shows that they share one activation: three attempts, one call.
    ServiceHelper::SignInInteractive(nullptr);
    ServiceHelper::TrySilentSignIn();
    EXPECT_EQ(gs.activations, 1);
}

TEST_F(Services, LeaderboardButtonSignsInAndOpensTheScreenOnlyOnSuccess) {
    PlayerPrefs::SetInt("Score", 90);
    // The chosen outcome applies to interactive sign-ins until it is set again, which is why
    // Success is set explicitly before the second press.
    local.SetInteractiveOutcome(SignInStatus::Canceled);
    ServiceHelper::OpenLeaderboard();
    EXPECT_TRUE(shown.empty()) << "a cancelled sign-in leaves the title as it was";
    EXPECT_FALSE(ServiceHelper::IsAuthenticated());
    EXPECT_EQ(CountLogs(LogLevel::Info, "interactive sign-in: Canceled"), 1);

    local.SetInteractiveOutcome(SignInStatus::Success);
    ServiceHelper::OpenLeaderboard();
    EXPECT_EQ(shown,
              std::vector<LocalGameServices::Screen>{LocalGameServices::Screen::Leaderboard});
    EXPECT_TRUE(local.Leaderboard().hasScore)
        << "the score kept while signed out goes with the sign-in, before the screen opens";
    EXPECT_EQ(local.Leaderboard().bestScore, 90);

    // With a session already open the button goes straight to the screen, giving a second entry.
    ServiceHelper::OpenLeaderboard();
    EXPECT_EQ(shown.size(), 2u);

    ServiceHelper::OpenAchievements();
    EXPECT_EQ(shown.back(), LocalGameServices::Screen::Achievements);
}

TEST_F(Services, WithoutAPlatformUserTheButtonsDoNothing) {
    // Without a user the buttons stop before the sign-in step, so not even a canceled attempt is
    // logged.
    local.SetAvailable(false);
    ServiceHelper::OpenLeaderboard();
    ServiceHelper::OpenAchievements();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(CountLogs(LogLevel::Info, "sign-in"), 0) << "no sign-in is attempted";
    ServiceHelper::TrySilentSignIn();
    EXPECT_FALSE(ServiceHelper::IsAuthenticated());
}

// Hosts the review sequence as the utility library's sequence host would.
class Host : public platform::Component {};

TEST_F(Services, ReviewFlowShowsTheDialogAndLogsOnlyALaunchFailure) {
    auto& review = LocalReviewService::Instance();
    auto* go = platform::GameObject::Create("host");
    auto* host = go->AddComponent<Host>();

    struct Case {
        // The flow has two steps, and each case sets the result of both. A failed request ends it
        // quietly with no dialog, while a failed launch also shows no dialog but logs one error.
        ReviewErrorCode request, launch;
        int dialogs;
        int errorLines;
    };
    const Case cases[] = {
        {ReviewErrorCode::NoError, ReviewErrorCode::NoError, 1, 0},
        {ReviewErrorCode::PlayStoreNotFound, ReviewErrorCode::NoError, 0, 0},
        {ReviewErrorCode::NoError, ReviewErrorCode::InternalError, 0, 1},
    };
    for (const Case& c : cases) {
        review.ResetState();
        // Logs and dialog counts are cleared for each case, so the numbers below belong to one run
        // of the flow.
        logs.clear();
        review.SetErrors(c.request, c.launch);
        auto flow = host->StartCoroutine(ServiceHelper::RequestReviewFlow());
        // The flow is a coroutine and must have finished before the counts are read.
        EXPECT_TRUE(StepUntil([&] { return !flow.IsRunning(); }, 10));
        EXPECT_EQ(review.dialogsShown(), c.dialogs);
        EXPECT_EQ(CountLogs(LogLevel::Error), c.errorLines);
        if (c.errorLines) {
            EXPECT_EQ(CountLogs(LogLevel::Error, "Error: InternalError"), 1);
        }
    }
}

}  // namespace
