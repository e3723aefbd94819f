/*
 * Plays count-ups and text pops on one label in fixed frames and checks the text, scale and alpha
 * during and after them. The fixture builds an object with a text, a shadow and the JuicyText that
 * animates both. A test starts an animation with a setter, advances it with Step, then looks at
 * the components and the coroutine handles. The first frame of a text pop is applied inside the
 * setter, before any Step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "tests/support/EngineTest.h"
#include "utility/core/CoroutineManager.h"
#include "utility/ease/EaseUtility.h"
#include "utility/ui/JuicyText.h"

namespace {

using namespace QuokilGames;
using platform::GameObject;
using platform::Vector3;

class JuicyTextTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The result is dropped: the call is made so that the manager exists before an animation
        // starts.
        CoroutineManager::Instance();
        GameObject* go = GameObject::Create("Score");
        text = go->AddComponent<platform::ui::Text>();
        shadow = go->AddComponent<platform::ui::Shadow>();
        shadow->SetEffectColor({0, 0, 0, 0.8f});
        juicy = go->AddComponent<JuicyText>();
    }
    platform::ui::Text* text = nullptr;
    platform::ui::Shadow* shadow = nullptr;
    JuicyText* juicy = nullptr;
};

TEST_F(JuicyTextTest, CountUpShowsEveryValueWithAPopAndPopsTheTargetAgain) {
    text->SetText("10");
    int pops = 0;  // every pop plays the particle effect
    juicy->_particleToPlay = [&] { ++pops; };
    juicy->SetNumberAnimation(15, 1.0f, "", "", 0.0f);
    std::vector<std::string> shown;
    for (int i = 0; i < 100; ++i) {
        // The text is recorded only in frames where the pop count changed, so the list holds
        // popped values and not every frame's text.
        const int before = pops;
        Step(1, 1.0 / 60.0);
        if (pops != before) shown.push_back(text->text());
    }
    // Counting from 10 to 15 pops five times, and the closing pop of the target adds the second
    // "15" in a frame of its own.
    EXPECT_EQ(shown, (std::vector<std::string>{"11", "12", "13", "14", "15", "15"}));
    EXPECT_FALSE(juicy->currentNumberCoroutune.IsRunning());
    Step(40, 1.0 / 60.0);
    EXPECT_EQ(text->text(), "15");
    EXPECT_FLOAT_EQ(text->color().a, 1.0f);
    EXPECT_EQ(juicy->transform()->localScale(), Vector3::one());
}

TEST_F(JuicyTextTest, CountFromATextThatIsNotAPlainNumberStartsAtZero) {
    text->SetText("x7");
    std::vector<std::string> shown;
    juicy->_particleToPlay = [&] { shown.push_back(""); };
    // The prefix "x" is not stripped from the old text "x7", so the count runs up from 0 instead
    // of down from 7.
    juicy->SetNumberAnimation(3, 0.5f, "x", "", 0.0f);
    Step(1, 1.0 / 60.0);
    Step(60, 1.0 / 60.0);
    EXPECT_EQ(shown.size(), 4u);  // x1, x2, x3 and the final x3
    EXPECT_EQ(text->text(), "x3");
    // Signs and white space are part of a plain number.
    text->SetText(" -2 ");
    shown.clear();
    juicy->SetNumberAnimation(0, 0.2f, "", "", 0.0f);
    Step(30, 1.0 / 60.0);
    EXPECT_EQ(shown.size(), 3u);  // -1, 0 and the final 0
}

TEST_F(JuicyTextTest, SecondPopReplacesTheFirstAndEndsFullyShown) {
    juicy->SetTextAnimation("one", false);
    EXPECT_FLOAT_EQ(text->color().a, EaseUtility::EasedLerp(0, 1, 0, EaseStyle::CubicEaseOut));
    Step(5, 1.0 / 60.0);
    // Keep the first handle: the next call puts a new one in currentTextCoroutine.
    platform::Coroutine first = juicy->currentTextCoroutine;
    juicy->SetTextAnimation("two", false);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_EQ(text->text(), "two");
    EXPECT_GT(juicy->transform()->localScale().x, 1.5f);  // restarted from the large scale
    juicy->gameObject()->SetActive(false);                // runs on the host: not stopped by this
    Step(40, 1.0 / 60.0);
    EXPECT_FALSE(juicy->currentTextCoroutine.IsRunning());
    EXPECT_EQ(juicy->transform()->localScale(), Vector3::one());
    EXPECT_FLOAT_EQ(text->color().a, 1.0f);
    // The shadow fades back to its own alpha of 0.8, not to the text's 1.
    EXPECT_FLOAT_EQ(shadow->effectColor().a, 0.8f);
}

TEST_F(JuicyTextTest, WithoutOpacityChangeTheTextIsOpaqueFromTheFirstFrame) {
    juicy->isChangeOpacity = false;
    juicy->SetTextAnimation("solid", false);
    EXPECT_FLOAT_EQ(text->color().a, 1.0f);
    EXPECT_FLOAT_EQ(shadow->effectColor().a, 0.8f);
    // The explicit form runs with its own start scale and curve.
    juicy->SetTextAnimation("big", {4, 4, 4}, 1.0f, EaseStyle::Linear, false);
    Step(30, 1.0 / 60.0);
    // The setter already used one frame, so 30 steps give 31/60 of the way: 4 - 3 * 0.517 = 2.45.
    // One frame moves the scale by 0.05, just inside the tolerance.
    EXPECT_NEAR(juicy->transform()->localScale().x, 4 + (1 - 4) * (31.0f / 60.0f), 0.06f);
}

}  // namespace
