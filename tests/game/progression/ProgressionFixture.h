/*
 * Tests of trophies and game services derive from the fixture here, which opens the store before
 * it resets the game's state and resets again before it closes the store. Hints that the game
 * plays land in the fixture's own list, in the order they were announced. A test that has to count
 * calls hands the recording platform to ServiceHelper; it answers sign-ins and reports inside the
 * call itself, so the test can check results on the next line.
 */
#pragma once
// A clean progression state per test: an in-memory store, no trophies loaded, the local game
// services at app start, and the trophy hint recorded instead of shown.
#include <map>
#include <string>
#include <vector>

#include "game/analytics/AnalyticsManager.h"
#include "game/general/ResetForTests.h"
#include "game/progression/AdsFlags.h"
#include "game/progression/GameServicesPlatform.h"
#include "game/progression/ServiceHelper.h"
#include "game/progression/TrophyHintBridge.h"
#include "game/progression/TrophyManager.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"

namespace progression_test {

class ProgressionTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::PlayerPrefs::OpenInMemory();
        game::ResetForTests();
        // Installed after the reset, so nothing the reset does to this hook can undo it.
        game::TrophyHintBridge::play = [this](const std::string& name) { hints.push_back(name); };
    }
    void TearDown() override {
        game::ResetForTests();
        platform::PlayerPrefs::Close();
        EngineTest::TearDown();
    }
    std::vector<std::string> hints;
};

// A game-services platform that records every call, for counting reports.
class RecordingPlatform : public game::GameServicesPlatform {
  public:
    bool signedIn = true;
    bool hasUser = true;
    int activations = 0;
    std::vector<std::pair<std::string, double>> progress;
    std::vector<std::pair<int64_t, std::string>> scores;

    void Activate() override { ++activations; }
    void Authenticate(game::SignInInteractivity,
                      std::function<void(game::SignInStatus)> done) override {
        if (done) done(signedIn ? game::SignInStatus::Success : game::SignInStatus::Canceled);
    }
    bool HasLocalUser() const override { return hasUser; }
    bool IsSignedIn() const override { return signedIn; }
    void ReportProgress(const std::string& id, double percent,
                        std::function<void(bool)> done) override {
        // The percent is stored as it came and repeated reports are kept, so a test sees each call
        // rather than a merged state.
        progress.emplace_back(id, percent);
        if (done) done(true);
    }
    void ReportScore(int64_t score, const std::string& board,
                     std::function<void(bool)> done) override {
        scores.emplace_back(score, board);
        if (done) done(true);
    }
    void ShowLeaderboardUI() override {}
    void ShowAchievementsUI() override {}

    int CountProgress(const std::string& id) const {
        int n = 0;
        // The comparison adds 0 or 1, and the percent plays no part in the count.
        for (auto& [i, p] : progress) n += i == id;
        return n;
    }
};

}  // namespace progression_test
