// The built-in player on a play scene stepped headless: it plays only through the input path,
// scores, and lets go when the screen tour holds it.
#include <gtest/gtest.h>

#include <memory>

#include "content/Content.h"
#include "game/autoplay/Autoplay.h"
#include "game/gameplay/LevelDesign.h"
#include "game/general/ResetForTests.h"
#include "game/general/RunHistory.h"
#include "platform/core/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"
#include "tests/support/GameState.h"

using namespace platform;
using namespace game;

namespace {
class BuiltInPlayer : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        testing_support::ResetGameState();
        PlayerPrefs::SetInt("Score", 80);  // a returning player: no tutorial page
        content::RegisterAll();
        ASSERT_TRUE(SceneManager::LoadSceneNow(1));
        Engine::Instance().AddSystem(bot.get());
    }
    void TearDown() override {
        Engine::Instance().RemoveSystem(bot.get());
        EngineTest::TearDown();
        game::ResetForTests();
        PlayerPrefs::Close();
    }
    std::unique_ptr<Autoplay> bot = Autoplay::Create();
};
}  // namespace

TEST_F(BuiltInPlayer, ClimbsFromPlatformToPlatform) {
    // Half a minute of play, no one else at the controls.
    ASSERT_TRUE(StepUntil([] { return LevelDesign::score >= 20; }, 1200))
        << "score " << LevelDesign::score;
    EXPECT_TRUE(RunHistory::runs.empty()) << "it has not fallen";
}

TEST_F(BuiltInPlayer, HeldByTheTourItLetsGoAndTheRunIsLost) {
    ASSERT_TRUE(StepUntil([] { return LevelDesign::score >= 3; }, 600));
    bot->suspended = true;
    Step(2);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "a held stomp is let go";
    // The playfield scrolls on and takes the resting avatar down into the crusher.
    ASSERT_TRUE(StepUntil([] { return !RunHistory::runs.empty(); }, 800));
    EXPECT_GE(RunHistory::runs.back().score, 3);
}
