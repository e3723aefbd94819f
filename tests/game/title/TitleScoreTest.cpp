// The title's scores: the new-record count-up, the plain fade-in, and the start prompt.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/title/TitleTestScene.h"

namespace title_test {
namespace {

class TitleScoreTest : public TitleScene {
  protected:
    TextMesh* top() const { return score->topScoreText.get(); }
    TextMesh* last() const { return score->lastScoreText.get(); }
    AudioSource* source() const { return music->audioSoruce.get(); }
};

TEST(TitleScoreCount, TheCountUpDrawsBelowItsShareRoundedHalfToEven) {
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(TitleScore::CountUpValue(0.0f, 500), 0);
        EXPECT_EQ(TitleScore::CountUpValue(0.0025f, 200), 0) << "0.5 rounds to 0";
        EXPECT_LE(TitleScore::CountUpValue(0.0075f, 200), 1) << "1.5 rounds to 2";
        EXPECT_LT(TitleScore::CountUpValue(0.5f, 200), 100);
        EXPECT_LT(TitleScore::CountUpValue(1.02f, 200), 200)
            << "past the end: never the score or more";
    }
    bool sawOne = false;
    for (int i = 0; i < 200; ++i) sawOne |= TitleScore::CountUpValue(0.0075f, 200) == 1;
    EXPECT_TRUE(sawOne);
}

TEST_F(TitleScoreTest, ANewRecordCountsUpWithinItsShareAndEndsOnTheScore) {
    Hold({0});
    PlayerPrefs::SetInt("Score", 200);
    LevelDesign::score = 200;
    TitleScore::isTopScored = true;
    MakeTitle(1);
    EXPECT_TRUE(score->_isTopScored);
    Coroutine h = score->ScoreAnimation();
    EXPECT_FALSE(TitleScore::isTopScored) << "the news is consumed";
    EXPECT_TRUE(h.IsRunning());

    int frames = 0, mutedFrames = 0, counted = 0, firstCount = -1;
    bool sawHalf = false;
    while (h.IsRunning() && frames < 400) {
        EXPECT_EQ(last()->text, " ") << "frame " << frames;
        if (source()->mute) ++mutedFrames;
        const std::string t = top()->text;
        if (t != " " && t != "200") {
            if (firstCount < 0) firstCount = frames;
            ++counted;
            const int v = std::stoi(t);
            const float share = std::min(top()->color.a, 1.0f) * 200.0f;  // alpha follows progress
            EXPECT_LE(static_cast<float>(v), share) << "frame " << frames;
            if (std::fabs(top()->color.a - 0.5f) < 0.02f) {
                sawHalf = true;
                EXPECT_LE(v, 100);
            }
        }
        Step();
        ++frames;
    }
    EXPECT_TRUE(sawHalf);
    // The line takes a second, the count-up one and a half, the close a tenth and a frame.
    EXPECT_NEAR(firstCount, 40, 1);
    EXPECT_NEAR(counted, 60, 1);
    EXPECT_NEAR(frames, 106, 2);
    EXPECT_EQ(top()->text, "200");
    ExpectVec(top()->transform()->position(), {0, 6.0f, -9.5f});
    EXPECT_EQ(top()->transform()->localScale(), Vector3(1, 1, 1));
    // Silent for the 2.5 s of line and count-up, back at the explosion.
    EXPECT_NEAR(mutedFrames, 100, 3);
    EXPECT_FALSE(source()->mute);
    EXPECT_TRUE(score->explodePar->isPlaying());
    EXPECT_NEAR(score->line->transform()->localScale().x, 3.0f, 1e-3f);
    Step(200);
    EXPECT_EQ(last()->text, " ") << "the last score stays blank for the whole visit";
}

TEST_F(TitleScoreTest, TheRecordLeavesThePlayersOwnMusicSettingAlone) {
    Hold({0});
    LevelDesign::score = 90;
    TitleScore::isTopScored = true;
    PlayerPrefs::SetInt(Music::PP_MuteKey, 1);
    MakeTitle(1);
    source()->mute = true;  // the music setting as the player left it
    Coroutine h = score->ScoreAnimation();
    ASSERT_TRUE(StepUntil([&] { return !h.IsRunning(); }, 400));
    EXPECT_TRUE(source()->mute) << "the explosion does not unmute music the player muted";

    // A title that goes away in the middle of the record gives the music back.
    PlayerPrefs::SetInt(Music::PP_MuteKey, 0);
    TitleScore::isTopScored = true;
    source()->mute = false;
    score->ScoreAnimation();
    Step(50);
    ASSERT_TRUE(source()->mute);
    score->gameObject()->SetActive(false);
    EXPECT_FALSE(source()->mute);
}

TEST_F(TitleScoreTest, WithoutARecordTheLineThenTheBestThenTheLastScoreFadeIn) {
    Hold({0});
    PlayerPrefs::SetInt("Score", 57);
    LevelDesign::score = 31;
    MakeTitle(1);
    Coroutine h = score->ScoreAnimation();
    EXPECT_EQ(top()->text, "57");
    EXPECT_EQ(top()->color.a, 0.0f);
    EXPECT_EQ(last()->text, " ");

    int lineStart = -1, topStart = -1, lastStart = -1, end = -1;
    float lowestTop = 6.0f, highestLast = 5.0f;
    for (int f = 0; f < 240; ++f) {
        Step();
        if (lineStart < 0 && score->line->transform()->localScale().x > 0.0f) lineStart = f;
        if (topStart < 0 && top()->color.a > 0.0f) topStart = f;
        if (lastStart < 0 && last()->text == "31") lastStart = f;
        if (end < 0 && !h.IsRunning()) end = f;
        lowestTop = std::min(lowestTop, top()->transform()->position().y);
        highestLast = std::max(highestLast, last()->transform()->position().y);
    }
    // Two quarter seconds, then each a quarter second after the other (10 frames at 1/40 s).
    EXPECT_NEAR(lineStart, 19, 1);
    EXPECT_NEAR(topStart - lineStart, 10, 1);
    EXPECT_NEAR(lastStart - topStart, 10, 1);
    EXPECT_NEAR(end, lastStart, 1) << "the handle ends as the last fade starts";
    // The best score rises 0.075 into place, the last sinks 0.075 into place, both fade in.
    EXPECT_NEAR(lowestTop, 6.0f - 0.075f, 0.01f);
    EXPECT_NEAR(highestLast, 5.0f + 0.075f, 0.01f);
    ExpectVec(top()->transform()->position(), {0, 6.0f, -9.5f});
    ExpectVec(last()->transform()->position(), {0, 5.0f, -9.5f});
    EXPECT_NEAR(top()->color.a, 1.0f, 1e-3f);
    EXPECT_EQ(top()->color.r, 1.0f) << "white, no flicker without a record";
    EXPECT_NEAR(last()->color.a, 1.0f, 1e-3f);
    EXPECT_NEAR(score->line->transform()->localScale().x, 3.0f, 1e-3f);
}

TEST_F(TitleScoreTest, AFirstLaunchShowsZeroAndNoLastScore) {
    Hold({0});
    MakeTitle(1);
    // On creation: the prompt transparent and detached where it stood, the crown gone, the
    // line collapsed to nothing across.
    EXPECT_EQ(prompt()->transform()->parent(), nullptr);
    EXPECT_EQ(prompt()->color.a, 0.0f);
    EXPECT_EQ(score->crown->transform()->localScale(), Vector3::zero());
    EXPECT_EQ(score->lineScale, Vector3(3.0f, 0.05f, 1.0f));
    score->ScoreAnimation();
    Step(240);
    EXPECT_EQ(top()->text, "0");
    EXPECT_EQ(last()->text, " ");
}

TEST_F(TitleScoreTest, ThePromptBlinksOnlyForAPlayableSong) {
    Hold({0});
    MakeTitle(1);
    score->tapToStartSwitch = true;
    int hidden = 0, changes = 0;
    bool wasHidden = false;
    for (int f = 0; f < 80; ++f) {  // two seconds
        Step();
        const bool h = prompt()->color.a == 0.0f;
        hidden += h ? 1 : 0;
        changes += h != wasHidden ? 1 : 0;
        wasHidden = h;
        if (!h) {
            EXPECT_GE(prompt()->color.r, 0.75f);
            EXPECT_EQ(prompt()->color.a, 1.0f);
        }
    }
    EXPECT_NEAR(hidden, 40, 2) << "hidden for the second half of every second";
    EXPECT_EQ(changes, 3) << "hidden, shown, hidden again";

    music->que = 2;  // locked: its trophy requirement stays up
    switcher->SwitchSong();
    for (int f = 0; f < 80; ++f) {
        Step();
        ASSERT_EQ(prompt()->color.a, 1.0f) << "frame " << f;
        ASSERT_GE(prompt()->color.g, 0.75f);
    }

    // After a new best the prompt is plain white for the whole visit.
    score->_isTopScored = true;
    music->que = 1;
    switcher->SwitchSong();
    for (int f = 0; f < 40; ++f) {
        Step();
        if (prompt()->color.a > 0.0f) {
            ASSERT_EQ(prompt()->color, Color(1, 1, 1, 1));
        }
    }
}

}  // namespace
}  // namespace title_test
