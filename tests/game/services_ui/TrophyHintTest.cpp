// The trophy banner: its texts per announcement, its timeline (eased phases on real time, the
// waits on game time), overlapping announcements and the connection to the trophy manager.
#include "game/general/ResetForTests.h"
#include "game/music/Sfx.h"
#include "game/progression/TrophyHintBridge.h"
#include "game/services_ui/TrophyHint.h"
#include "game/ui/UIManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/text/Localisation.h"
#include "tests/support/EngineTest.h"

namespace {

using namespace platform;
using namespace game;

// Plays the trophy banner frame by frame and checks what it shows, how it is scaled and coloured,
// and when it hides. SetUp builds the banner object with a background sprite and two text lines;
// an announcement then activates it, runs a timeline of about 100 frames at normal speed and
// deactivates it again. Announcements may overlap, each with its own timeline on the same object,
// and the last one to end hides it. Time scale, localisation, preferences and UI state are global,
// so TearDown puts them back for the next test.
class TrophyHintTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        PlayerPrefs::OpenInMemory();
        Time::timeScale = 1.0f;
        Localisation::Reset();
        Localisation::LoadTableFromText(
            "key,en\nNew Record,NEW BEST!\nTheme Unlocked,THEME UNLOCKED\n");
        GameObject* go = GameObject::Create("TrophyHint");
        go->transform()->SetLocalScale({4.0f, 1.2f, 1.0f});
        go->AddComponent<SpriteRenderer>()->sprite = Sprites::WhiteSquare();
        one = Line(go, "LineOne");
        two = Line(go, "LineTwo");
        // Must come after the scale and the sprite renderer are set, because the component takes
        // both over as it is created and then hides the object. The text lines are assigned
        // afterwards.
        hint = go->AddComponent<TrophyHint>();
        hint->textMeshLineOne = one;
        hint->textMeshLineTwo = two;
    }
    void TearDown() override {
        Time::timeScale = 1.0f;
        game::ResetForTests();
        EngineTest::TearDown();
        Localisation::Reset();
        PlayerPrefs::Close();
    }
    static TextMesh* Line(GameObject* parent, const char* name) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(parent->transform(), false);
        return go->AddComponent<TextMesh>();
    }
    bool Shown() const { return hint->gameObject()->activeSelf(); }
    Vector3 Scale() const { return hint->transform()->localScale(); }
    Color Background() const { return hint->spriteRenderer->color; }
    // Frames stepped until the banner hides.
    int FramesUntilHidden() {
        int n = 0;
        // The cap turns a banner that never hides into a failed expectation instead of an endless
        // loop. A banner already hidden gives 0.
        while (Shown() && n < 1000) {
            Step();
            ++n;
        }
        return n;
    }

    TrophyHint* hint = nullptr;
    TextMesh* one = nullptr;
    TextMesh* two = nullptr;
};

TEST_F(TrophyHintTest, CreationTakesTheAuthoredLookAndHidesTheBanner) {
    EXPECT_EQ(TrophyHint::instance.get(), hint);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(hint->originalScale, Vector3(4.0f, 1.2f, 1.0f));
    EXPECT_TRUE(hint->spriteRenderer);
}

TEST_F(TrophyHintTest, TextsPerAnnouncement) {
    struct Case {
        const char* songName;
        const char* lineOne;
        const char* lineTwo;
    };
    // "HighScore" and "EPIC" have texts of their own; other names are announced as a theme, with
    // the name unchanged on line two, including "&" and non-ASCII letters.
    const Case cases[] = {
        {"HighScore", " ", "NEW BEST!"},
        {"EPIC", "300 points!", "EPIC Badge"},
        {"Honesty & Time", "THEME UNLOCKED", "Honesty & Time"},
        {"LΞGΞND", "THEME UNLOCKED", "LΞGΞND"},
    };
    for (const Case& c : cases) {
        TrophyHint::Play(c.songName);
        EXPECT_TRUE(Shown());
        EXPECT_EQ(one->text, c.lineOne) << c.songName;
        EXPECT_EQ(two->text, c.lineTwo) << c.songName;
        // Runs the banner to its end so that the next case starts from a hidden one.
        FramesUntilHidden();
    }
}

TEST_F(TrophyHintTest, BannerOpensAsALineWidensHoldsFoldsAndCloses) {
    TrophyHint::Play("Light");
    EXPECT_EQ(Scale(), Vector3(0.05f, 0.0f, 1.0f));  // the line, no height yet
    EXPECT_EQ(two->color, Color(1, 1, 1, 1));
    Step(4);  // half the opening: out-circular is well past half height
    EXPECT_FLOAT_EQ(Scale().x, 0.05f);
    // At half time the out-circular curve is at sqrt(1 - 0.5^2), about 0.87, which gives a height
    // near 1.04 against the 0.96 required here.
    EXPECT_GT(Scale().y, 0.8f * 1.2f);
    // Four frames finish the opening, the other eight are half of the 16-frame widening: 0.05 +
    // 0.5 * 3.95 = 2.025.
    Step(4 + 8);  // half the widening
    EXPECT_NEAR(Scale().x, 0.05f + 0.5f * (4.0f - 0.05f), 0.02f);
    EXPECT_FLOAT_EQ(Scale().y, 1.2f);
    Step(16);  // holding, the background dimmed and line two faded in
    EXPECT_EQ(Scale(), Vector3(4.0f, 1.2f, 1.0f));
    EXPECT_EQ(Background(), Color(0, 0, 0, 0.5f));
    EXPECT_EQ(two->color, Color(1, 1, 1, 1));
    // This makes 84 frames, or 2.1 s. Opening and widening take 0.6 s and the hold 1.4 s, so the
    // fold began at 2.0 s.
    Step(52);  // into the fold
    EXPECT_FLOAT_EQ(Scale().x, 4.0f);
    EXPECT_LT(Scale().y, 1.2f);
    const int rest = FramesUntilHidden();
    // 2.5 s at 40 frames a second in all.
    EXPECT_NEAR(84 + rest, 100, 2);
    // The fold ends slightly past zero height, and that last scale stays on the hidden object.
    EXPECT_FLOAT_EQ(Scale().y, -0.05f);
    EXPECT_GT(Background().r, 0.99f);  // back to white
    EXPECT_GT(Background().a, 0.99f);
}

TEST_F(TrophyHintTest, APageOverTheRunHidesTheBannerUntilTheRunIsBack) {
    UIManager::currentState = UIType::Play;
    UIManager::currentLayer = 0;
    TrophyHint::Play("HighScore");
    Step(10);
    EXPECT_TRUE(hint->drawn());
    const struct {
        UIType state;
        int layer;
        bool drawn;
    } cases[] = {
        {UIType::Play, 1, false},  // paused
        {UIType::Play, 2, false},  // the continue offer
        {UIType::Play, 0, true},   // back in the run
        {UIType::Title, 3, true},  // a title page is not over a run
    };
    // Only the play state with a layer other than 0 hides the banner; the layer alone does not, as
    // the title case shows.
    for (const auto& c : cases) {
        UIManager::currentState = c.state;
        UIManager::currentLayer = c.layer;
        Step();
        EXPECT_EQ(hint->drawn(), c.drawn) << static_cast<int>(c.state) << "/" << c.layer;
        EXPECT_EQ(one->IsEnabled(), c.drawn);
        EXPECT_EQ(two->IsEnabled(), c.drawn);
        // Hiding switches off the drawing and the texts but leaves the object active, so Shown()
        // stays true throughout.
        EXPECT_TRUE(Shown()) << "the banner's timeline goes on";
    }
}

TEST_F(TrophyHintTest, EasedPhasesKeepRealTimeWhileTheWaitsSlowWithTheGame) {
    Time::timeScale = 0.5f;
    TrophyHint::Play("Light");
    // Eased phases 1.1 s of real time (44 frames); the 1.4 s hold takes 2.8 s (112 frames).
    EXPECT_NEAR(FramesUntilHidden(), 156, 3);
}

TEST_F(TrophyHintTest, ALaterAnnouncementReplacesTheTextsAndKeepsTheBannerUpUntilItEnds) {
    TrophyHint::Play("Light");
    Step(50);
    TrophyHint::Play("Level One");
    EXPECT_EQ(two->text, "Level One");
    EXPECT_EQ(hint->activeShows(), 2);
    // The first announcement has 50 of its 100 frames left, so 52 steps end it with a small margin
    // and leave the second about halfway.
    Step(52);  // the first has ended; the banner stays for the second
    EXPECT_EQ(hint->activeShows(), 1);
    EXPECT_TRUE(Shown());
    // Counted from the second announcement, its full length remains: the earlier one ending does
    // not cut it short.
    EXPECT_NEAR(52 + FramesUntilHidden(), 100, 2);
    EXPECT_EQ(hint->activeShows(), 0);
}

TEST_F(TrophyHintTest, TwoTrophiesByOnePointShowTheSecondNameAndCloseTogether) {
    TrophyHint::Play("StarDrive");
    TrophyHint::Play("Level Four");
    EXPECT_EQ(two->text, "Level Four");
    // Both timelines start on the same frame and run side by side; queued one after the other they
    // would take about 200 frames.
    EXPECT_NEAR(FramesUntilHidden(), 100, 2);
}

TEST_F(TrophyHintTest, EachBannerPlaysItsSound) {
    Sfx* sfx = GameObject::Create("Sfx")->AddComponent<Sfx>();
    // A tenth of a second of mono sound, 4800 samples at 48000 a second.
    hint->sfx = AudioClip::Create("hint", std::vector<float>(4800, 0.1f), 1, 48000);
    TrophyHint::Play("Light");
    ASSERT_EQ(sfx->playingSfx.size(), 1u);
    EXPECT_EQ(sfx->playingSfx.back()->clip(), hint->sfx);
    // No frame passes between the two announcements, so the first sound is still listed and the
    // second is added to it, not put in its place.
    TrophyHint::Play("EPIC");
    EXPECT_EQ(sfx->playingSfx.size(), 2u);
}

TEST_F(TrophyHintTest, TheTrophyManagerReachesTheBannerWhileItExists) {
    TrophyHintBridge::Play("Apocalypse");
    EXPECT_TRUE(Shown());
    EXPECT_EQ(two->text, "Apocalypse");
    Destroy(hint->gameObject());
    Step();
    EXPECT_FALSE(TrophyHint::instance);
    // The bridge's hook has to go together with the banner, or the trophy manager would still call
    // through to it.
    EXPECT_FALSE(TrophyHintBridge::play);
    TrophyHintBridge::Play("Apocalypse");  // nothing to show it on: nothing happens
    // The direct route must cope with the missing banner as well; getting past this line is the
    // check.
    TrophyHint::Play("HighScore");
}

}  // namespace
