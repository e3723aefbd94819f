/*
 * Checks time stamps and countdown timers against a virtual wall clock. Tests register timers
 * relative to CurrentTimeStamp, advance frames with Step, and look at what the callbacks recorded
 * and what is left in allTimer. Wall time and game time part ways once timeScale is not 1, which
 * the last two tests use to tell the two refresh methods apart. A settings asset has to be
 * registered before the timer is used.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/WallClock.h"
#include "tests/support/EngineTest.h"
#include "utility/timer/GlobalTimer.h"
#include "utility/timer/Utility.h"

namespace {

using namespace QuokilGames;
using platform::LogLevel;

// The engine's wall clock, virtual here: it moves with each frame's step and by hand.
void SetUtc(double utc) {
    platform::WallClock::UseVirtual(utc);
}

class TimerTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fixed start keeps the stamps the same from run to run.
        SetUtc(1'700'000'000.0);
        GlobalTimerSetting::RegisterAsset(std::nullopt);
    }
    void TearDown() override {
        EngineTest::TearDown();
        // Drops settings that a test registered, so they do not carry over into the next one.
        GlobalTimerSetting::RegisterAsset(std::nullopt);
    }
};

// Noon is 43200 s, and eight hours add 28800, giving 72000. Halves go to the even neighbour:
// 72000.5 becomes 72000 and 72001.5 becomes 72002.
TEST_F(TimerTest, TimeStampIsEightHoursAheadOfUtcRoundedToEven) {
    SetUtc(12 * 3600);  // 12:00:00 UTC, 1 January 1970
    EXPECT_EQ(Utility::GetTimeStamp(), 72000);
    SetUtc(12 * 3600 + 0.5);
    EXPECT_EQ(Utility::GetTimeStamp(), 72000);
    SetUtc(12 * 3600 + 1.5);
    EXPECT_EQ(Utility::GetTimeStamp(), 72002);
    SetUtc(12 * 3600 + 1.49);
    EXPECT_EQ(Utility::GetTimeStamp(), 72001);
    EXPECT_EQ(GlobalTimer::CurrentTimeStamp(), 72001);
}

TEST_F(TimerTest, PastTimeStampCompletesAtRegistrationAndLeavesAtFrameEnd) {
    const int now = GlobalTimer::CurrentTimeStamp();
    std::vector<int> updates;
    int completed = 0;
    auto t = GlobalTimer::RegisteTimer(
        "past", now - 5, [&](int left) { updates.push_back(left); }, [&] { ++completed; }, false);
    ASSERT_TRUE(t);
    // The time left is reported as 0, not -5, and both callbacks run inside RegisteTimer itself.
    EXPECT_EQ(updates, std::vector<int>{0});
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(t->Finished);
    // A finished timer stays in the list until the frame ends.
    EXPECT_EQ(GlobalTimer::Instance()->allTimer.size(), 1u);
    Step();
    EXPECT_TRUE(GlobalTimer::Instance()->allTimer.empty());
    EXPECT_EQ(completed, 1);
}

TEST_F(TimerTest, CountsDownWithFrameTimeAndCompletesOnce) {
    const int now = GlobalTimer::CurrentTimeStamp();
    std::vector<int> updates;
    int completed = 0;
    GlobalTimer::RegisteTimer(
        "soon", now + 2, [&](int left) { updates.push_back(left); }, [&] { ++completed; }, false);
    EXPECT_EQ(updates.front(), 2);
    // Runs well past the 2 s deadline, so a second completion would show in the count.
    Step(100, 0.05);  // 5 s
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(updates.back(), 0);
    // The countdown must pass through 1 rather than jump from 2 to 0.
    EXPECT_NE(std::find(updates.begin(), updates.end(), 1), updates.end());
    EXPECT_TRUE(GlobalTimer::Instance()->allTimer.empty());
}

// The last argument decides what a taken id does. With false the call returns null and the running
// timer keeps its deadline; with true the old timer is finished and disposed without its
// completion callback, and a new one takes its place.
TEST_F(TimerTest, DuplicateIdsAreRefusedOrRenewed) {
    const int now = GlobalTimer::CurrentTimeStamp();
    int firstDone = 0, secondDone = 0;
    auto first = GlobalTimer::RegisteTimer(
        "id", now + 100, nullptr, [&] { ++firstDone; }, false);
    auto refused = GlobalTimer::RegisteTimer(
        "id", now + 5, nullptr, [&] { ++secondDone; }, false);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(CountLogs(LogLevel::Error, "Counter with given id is already exist!"), 1);
    EXPECT_FALSE(first->Finished);
    EXPECT_EQ(first->completeTimeStamp, now + 100);

    auto renewed = GlobalTimer::RegisteTimer(
        "id", now + 1, nullptr, [&] { ++secondDone; }, true);
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed, first);
    EXPECT_TRUE(first->Finished);
    EXPECT_TRUE(first->disposed());
    EXPECT_EQ(first->completeTimeStamp, 0);
    ASSERT_EQ(GlobalTimer::Instance()->allTimer.size(), 1u);
    EXPECT_EQ(GlobalTimer::Instance()->allTimer[0], renewed);
    // Three seconds pass the renewed deadline of one second; firstDone staying at 0 shows that the
    // replaced timer's callback is never called.
    Step(60, 0.05);
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
}

TEST_F(TimerTest, CallbackRenewingDuringTheWalkIsSafe) {
    const int now = GlobalTimer::CurrentTimeStamp();
    int renewedDone = 0;
    GlobalTimer::RegisteTimer("a", now + 100, nullptr, nullptr, false);
    GlobalTimer::RegisteTimer(
        "b", now + 1, nullptr,
        [&] {
            // Replaces "a" while the timers are being walked.
            GlobalTimer::RenewTimer("a", now, nullptr, [&] { ++renewedDone; });
        },
        false);
    // After about a second "b" completes and renews "a" with a stamp already past, so the new "a"
    // completes at once. The first "a" had 100 s to go, so an empty list proves that it was
    // removed.
    Step(40, 0.05);
    EXPECT_EQ(renewedDone, 1);
    EXPECT_TRUE(GlobalTimer::Instance()->allTimer.empty());
}

TEST_F(TimerTest, FastGameTimeIsPulledBackToTheClock) {
    // Creates the timer before the start stamp is taken, so that it counts all the game time that
    // follows.
    GlobalTimer::Instance();
    const int start = GlobalTimer::CurrentTimeStamp();
    platform::Time::timeScale = 2.0f;
    auto run = [&](double realSeconds) {
        for (int i = 0; i < static_cast<int>(realSeconds * 40 + 0.5); ++i) Step(1, 1.0 / 40.0);
    };
    // 800 frames of 1/40 s are 20 s on the clock but 40 s at double speed.
    run(20);  // 40 s of game time: the stamp runs ahead of the clock
    EXPECT_NEAR(GlobalTimer::CurrentTimeStamp() - start, 40, 1);
    // After 10 more real seconds game time reaches 60 s and the stamp returns to the clock's 30.
    // The last real second then adds 2, giving 32.
    run(11);  // game time passes 60 s: back on the clock, then ahead again from there
    EXPECT_NEAR(GlobalTimer::CurrentTimeStamp() - start, 30 + 2, 1);
    // Regaining focus re-synchronises at once and calls OnResume.
    int resumed = 0;
    GlobalTimer::Instance()->OnResume = [&] { ++resumed; };
    platform::WallClock::Advance(100);
    platform::Engine::Instance().SetFocus(false);
    platform::Engine::Instance().SetFocus(true);
    // The clock has moved 20 + 11 + 100 = 131 s since the start; the match is exact because no
    // frame has run since the resync.
    EXPECT_EQ(GlobalTimer::CurrentTimeStamp() - start, 131);
    EXPECT_EQ(resumed, 1);
}

TEST_F(TimerTest, SystemClockMethodFollowsTheClockEveryFrame) {
    GlobalTimerSetting::RegisterAsset(GlobalTimerSetting{60, RefreshTimeMethod::SystemDateTime});
    const int start = GlobalTimer::CurrentTimeStamp();
    GlobalTimer::Instance();
    platform::Time::timeScale = 3.0f;
    Step(40, 1.0 / 40.0);  // one second of wall time, three of game time
    EXPECT_EQ(GlobalTimer::CurrentTimeStamp(), start + 1);
    platform::WallClock::Advance(7);
    // Ten frames add 0.25 s to the 7 s jump, 8.25 s in all, which rounds to 8.
    Step(10, 1.0 / 40.0);
    EXPECT_EQ(GlobalTimer::CurrentTimeStamp(), start + 8)
        << "read from the clock, not counted in game time";
    // deltaTime still follows game time under this method: three times the frame step.
    EXPECT_NEAR(GlobalTimer::deltaTime(), 3.0f / 40.0f, 1e-6f);
}

}  // namespace
