// The boot chain Loading -> Logo -> Title: app-wide settings, the loading percentage, the
// logo's zoom and sound, what the logo enables, and the held activation of the title.
#include <cmath>

#include "game/boot/Loading.h"
#include "game/boot/Logo.h"
#include "game/gameplay/ScenePreloader.h"
#include "game/general/AssetHolder.h"
#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/GameQualitySetting.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "tests/game/boot/BootFixture.h"

namespace boot_test {
namespace {

// Reads the loading text after the frame's updates and sequences, as the renderer sees it.
class TextProbe : public Component {
  public:
    Ref<TextMesh> text;
    // Points at the fixture's `texts`, so the recorded strings are still there once the probe has
    // gone with its scene.
    std::vector<std::string>* seen = nullptr;
    void LateUpdate() override {
        // Nothing is filtered: a text that stays the same for two frames is recorded twice, so the
        // length of the list also counts frames.
        if (text && seen) seen->push_back(text->text);
    }
};

// The three scenes are registered as builder functions, which run when a scene is loaded, not in
// SetUp. The references below are therefore empty until a test loads the scene that fills them,
// and a second load points them at the new objects.
class BootTest : public BootFixture {
  protected:
    void SetUp() override {
        BootFixture::SetUp();
        SceneManager::Register("Loading", 0, [this] {
            GameObject* go = GameObject::Create("Loading");
            text = go->AddComponent<TextMesh>();
            GameObject* cover = GameObject::Create("Mask");
            mask = cover->AddComponent<SpriteRenderer>();
            // Starts switched off, so a test that finds it on knows that Loading did it.
            mask->SetEnabled(false);
            GameObject* fx = GameObject::Create("Fade");
            fade = fx->AddComponent<ParticleSystem>();
            fade->main.playOnAwake = false;
            // Mask and fade are handed over by the fixture, the text is not: the settings test
            // checks that Loading finds the TextMesh on its own object.
            loading = go->AddComponent<Loading>();
            loading->mask = mask;
            loading->fade = fade;
            auto* probe = go->AddComponent<TextProbe>();
            probe->text = text;
            probe->seen = &texts;
        });
        SceneManager::Register("Logo", 1, [this] {
            GameObject* go = GameObject::Create("LogoCamera");
            go->tag = "MainCamera";
            cam = go->AddComponent<Camera>();
            cam->orthographicSize = 8.0f;
            developer = go->AddComponent<AudioSource>();
            developer->playOnAwake = false;
            // Two seconds of sound, 88200 samples, so it is still playing when the zoom test looks
            // for it 0.125 s into the logo.
            developer->SetClip(
                AudioClip::Create("developer", std::vector<float>(44100 * 2, 0.1f), 1, 44100));
            GameObject* picture = GameObject::Create("Lomo");
            lomo = picture->AddComponent<SpriteRenderer>();
            logo = go->AddComponent<Logo>();
            logo->startOrthographic = 8.0f;
            logo->endOrthographic = 5.0f;
            logo->lomo = lomo;
            logo->developer = developer;
        });
        SceneManager::Register("Title", 2, [] { GameObject::Create("TitleRoot"); });
    }

    // Steps until `scene` is active; returns the frames it took.
    int StepUntilScene(const std::string& scene, int maxFrames = 400) {
        // Giving up is not a failure here: the result is then `maxFrames`, so a caller has to
        // compare the count with something lower or check the active scene itself.
        int frames = 0;
        while (ActiveScene() != scene && frames < maxFrames) {
            Step();
            ++frames;
        }
        return frames;
    }

    std::vector<std::string> texts;
    Ref<Loading> loading;
    Ref<TextMesh> text;
    Ref<SpriteRenderer> mask, lomo;
    Ref<ParticleSystem> fade;
    Ref<Logo> logo;
    Ref<Camera> cam;
    Ref<AudioSource> developer;
};

TEST_F(BootTest, LoadingMakesTheAppWideSettingsOnCreation) {
    // Both values start as the opposite of what is expected below, otherwise the checks could pass
    // without Loading having touched them.
    Loading::firstTime = false;
    Time::timeScale = 0.3f;
    // No Step() follows, so the settings have to be in place as soon as the load returns, before a
    // frame has run.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Loading"));

    EXPECT_EQ(Screen::sleepTimeout, SleepTimeout::NeverSleep);
    EXPECT_EQ(Application::targetFrameRate, 40);
    EXPECT_EQ(QualitySettings::vSyncCount, 0);
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
    EXPECT_TRUE(Loading::firstTime) << "set again whenever the loading scene is created";
    EXPECT_TRUE(TrophyManager::IsInitialized());
    int w = 0, h = 0;
    GameQualitySetting::appliedResolution(w, h);
    EXPECT_GT(w * h, 0) << "the quality's resolution is applied";
    ASSERT_EQ(services.signIns.size(), 1u);
    EXPECT_EQ(services.signIns[0], SignInInteractivity::NoPrompt) << "the boot signs in silently";
    EXPECT_TRUE(mask->IsEnabled()) << "the cover hides the scene until the logo may appear";
    EXPECT_EQ(loading->text.get(), text.get()) << "the loading text is the object's own";
}

TEST_F(BootTest, ChainShowsThePercentageThenHoldsTheTitleUntilTheLogoHasEnded) {
    // Has to come first: the logo part reads `music`, `sfx` and `colors`, which belong to these
    // shared players.
    MakeSharedPlayers();
    SceneManager::LoadSceneNow("Loading");

    // Loading: one text per frame while "Logo" loads behind it; the cover lifts after a frame.
    bool fadePlayed = false, maskOnAfterFirstFrame = false;
    for (int frame = 0; frame < 10 && ActiveScene() == "Loading"; ++frame) {
        Step();
        if (frame == 0) {
            fadePlayed = fade->isPlaying();
            maskOnAfterFirstFrame = mask->IsEnabled();
        }
    }
    EXPECT_TRUE(fadePlayed);
    EXPECT_TRUE(maskOnAfterFirstFrame);
    // The list also fixes the length of the scene: four frames, with the last text shown once and
    // then the logo.
    EXPECT_EQ(texts, (std::vector<std::string>{"Loading... 0%", "Loading... 33%", "Loading... 67%",
                                               " Loading "}));
    ASSERT_EQ(ActiveScene(), "Logo");

    // Logo: "Title" waits, fully loaded, until the zoom (1.1 s), the hold (1.1 s) and the
    // fade (0.5 s) are over; only then are the shared components enabled.
    Step();
    const float logoStart = Seconds();
    ASSERT_TRUE(ScenePreloader::async);
    // A handle of the test's own, so the progress can be read in the loop without going through
    // the static again.
    auto titleLoad = ScenePreloader::async;
    EXPECT_FALSE(titleLoad->allowSceneActivation);
    float firstSize = cam->orthographicSize;
    int heldFrames = 0;
    // The limit of 5 s ends the loop if the title is never let in; the assertion after it then
    // reports the scene.
    while (ActiveScene() == "Logo" && Seconds() - logoStart < 5.0f) {
        // Checked only up to the end of the logo, because the music is switched on from then on
        // while "Logo" may still be the active scene.
        if (!logo->finished()) {
            EXPECT_FALSE(music->IsEnabled());
            if (titleLoad->progress() >= 0.9f) ++heldFrames;
        }
        Step();
    }
    ASSERT_EQ(ActiveScene(), "Title");
    const float logoSeconds = Seconds() - logoStart;
    // 1.1 + 1.1 + 0.5 = 2.7 s, or 108 frames of 0.025 s; the upper bound leaves four frames for
    // the change of scene.
    EXPECT_GE(logoSeconds, 2.7f);
    EXPECT_LE(logoSeconds, 2.8f);
    EXPECT_GT(heldFrames, 90) << "the title sat loaded and held for almost the whole logo";

    // On the circular curve one frame of zoom leaves a size of about 7.36 and two frames about
    // 7.11, so 7 tells a zoom that has just begun from one already under way.
    EXPECT_GT(firstSize, 7.0f) << "the zoom starts near the start size";
    EXPECT_TRUE(music->IsEnabled());
    EXPECT_TRUE(sfx->IsEnabled());
    EXPECT_TRUE(colors->IsEnabled());
    EXPECT_FALSE(music->gameObject()->activeSelf()) << "no music before the title wakes the player";
    EXPECT_FALSE(sfx->gameObject()->activeSelf());
    EXPECT_FALSE(colors->gameObject()->activeSelf());
    const Rect r = CameraRectFixedByBanner::rect;
    EXPECT_EQ(std::vector<float>({r.x, r.y, r.width, r.height}), std::vector<float>({0, 0, 1, 1}));
}

TEST_F(BootTest, PercentageFollowsTheLoadingWorkAndTheLogoWaitsForItsEnd) {
    // Work that reports a quarter, a half, 62.5 % and then done: the screen shows each share as
    // it is reported, and the logo comes only once the work is all done.
    int calls = 0;
    // The third call gives 2.5 / 4 = 0.625, exactly between two percentages, and the even one, 62,
    // is shown. The others give 0.25, 0.5 and 1.
    Loading::loadWork = [&calls] {
        ++calls;
        return std::min(1.0f, (calls == 3 ? 2.5f : static_cast<float>(calls)) / 4.0f);
    };
    SceneManager::LoadSceneNow("Loading");
    const int frames = StepUntilScene("Logo", 20);
    // The function refers to the local `calls` and sits in a static, so it must be gone before
    // this test returns.
    Loading::loadWork = nullptr;
    EXPECT_EQ(texts, (std::vector<std::string>{"Loading... 0%", "Loading... 25%", "Loading... 50%",
                                               "Loading... 62%", " Loading "}));
    EXPECT_EQ(calls, 4) << "one step a frame, none after the work is done";
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(ActiveScene(), "Logo");
}

TEST_F(BootTest, LogoZoomEndsOnTheEndSizeAndItsSoundFollowsTheMuteSwitch) {
    // The scene is loaded afresh for both settings, and the preference is written before the load
    // so that the logo finds it from its first frame.
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "sound effects muted" : "sound effects on");
        PlayerPrefs::SetInt(Sfx::PP_MuteKey, muted ? 1 : 0);
        SceneManager::LoadSceneNow("Logo");
        Step();  // the first frame: p = 0.025 / 1.1
        EXPECT_FALSE(developer->isPlaying()) << "the sound waits for a tenth of the zoom";
        EXPECT_NEAR(cam->orthographicSize, logo->ZoomSize(0.025f / 1.1f), 1e-4f);
        // Five frames make 0.125 s, and 0.125 / 1.1 = 0.114; after four it would be 0.091, still
        // short of the tenth at which the sound starts.
        Step(4);  // p ~ 0.114
        EXPECT_EQ(developer->isPlaying(), !muted);
        // Fifty frames make 1.25 s: later than the zoom's 1.1 s but well inside the hold, which is
        // why the logo is not finished yet.
        Step(45);  // past the zoom: held at the end size
        EXPECT_FLOAT_EQ(cam->orthographicSize, 5.0f);
        EXPECT_FALSE(logo->finished());
    }
}

TEST_F(BootTest, LogoZoomFollowsTheOutCircularCurve) {
    // No scene is needed, as the curve is worked out from the two sizes and p alone.
    Logo l;
    l.startOrthographic = 8.0f;
    l.endOrthographic = 5.0f;
    const struct {
        float p, size;
    } cases[] = {{0.0f, 8.0f},
                 {0.5f, 8.0f - 3.0f * std::sqrt(0.75f)},
                 {1.0f, 5.0f},
                 {1.04f, 5.0f},
                 {3.0f, 5.0f}};
    for (auto c : cases) EXPECT_NEAR(l.ZoomSize(c.p), c.size, 1e-5f) << "p = " << c.p;
}

TEST_F(BootTest, LogoPictureScalesWithTheScreenShapeUpToACap) {
    // The scale is 0.15 times the ratio until it reaches 0.3 at ratio 2, so 3.0 gives the same as
    // 2.0.
    const struct {
        float ratio, scale;
    } cases[] = {{1.0f, 0.15f}, {0.8f, 0.12f}, {1.5f, 0.225f}, {2.0f, 0.3f}, {3.0f, 0.3f}};
    for (auto c : cases)
        EXPECT_NEAR(Logo::LogoScale(c.ratio), c.scale, 1e-6f) << "ratio " << c.ratio;

    // In the scene: a 3:4 screen is wide, the picture takes its cap.
    Screen::width = 720;
    Screen::height = 960;
    SceneManager::LoadSceneNow("Logo");
    Step();
    EXPECT_NEAR(lomo->transform()->localScale().x, 0.2f, 1e-4f);
    EXPECT_NEAR(lomo->transform()->localScale().y, 0.2f, 1e-4f);
}

TEST_F(BootTest, LoadingTextIsLocalisedAndNeverPassesAHundred) {
    Localisation::LoadTableFromText(
        "key,en,fr\n\"Loading... \",\"Loading... \",\"Chargement... \"\n");
    Localisation::SetLanguage("fr");
    // Loading counts as complete at 0.9, so the share shown is progress / 0.9: 0.3 gives 33 % and
    // 0.88 gives 97.8, shown as 98. From 0.9 on another text takes over, for which the table has
    // no row.
    const struct {
        float progress;
        const char* text;
    } cases[] = {
        {0.0f, "Chargement... 0%"},   {0.3f, "Chargement... 33%"},  {0.6f, "Chargement... 67%"},
        {0.45f, "Chargement... 50%"}, {0.88f, "Chargement... 98%"}, {0.9f, " Loading "},
        {1.0f, " Loading "},
    };
    for (auto c : cases)
        EXPECT_EQ(Loading::LoadingText(c.progress), c.text) << "progress " << c.progress;
}

TEST_F(BootTest, PercentRoundsHalvesToTheEvenNeighbour) {
    // Progress values whose percentage lands exactly on a half.
    const struct {
        float progress;
        int percent;
    } cases[] = {{0.112500004f, 12}, {0.1215f, 14}, {0.7245f, 80}, {0.850499988f, 94}};
    // Divided by 0.9 these give 12.5, 13.5, 80.5 and 94.5. Rounding halves upwards would turn the
    // first, third and fourth into 13, 81 and 95.
    for (auto c : cases) EXPECT_EQ(Loading::LoadingPercent(c.progress), c.percent) << c.progress;
    EXPECT_EQ(Loading::LoadingPercent(2.0f), 100);
    // NaN compares false with any number, so what a clamp makes of it depends on how its
    // comparisons are written; this pins the result at 100.
    EXPECT_EQ(Loading::LoadingPercent(NAN), 100);
    EXPECT_EQ(Loading::LoadingPercent(-0.5f), 0);
}

TEST_F(BootTest, ZKeyRestartsTheBootEvenWithTheLogoLoadPending) {
    SceneManager::LoadSceneNow("Loading");
    Step(2);  // the logo's load is under way and allowed
    // Cleared after the first creation, so finding it true at the end proves that the scene was
    // created a second time.
    Loading::firstTime = false;
    Input::KeyDown(KeyCode::Z);
    Step();
    Input::KeyUp(KeyCode::Z);
    Step();
    const auto& history = SceneManager::history();
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(history[0], "Loading");
    EXPECT_EQ(history[1], "Loading") << "the loading scene is built again before the logo";
    EXPECT_TRUE(Loading::firstTime);
    // The restarted chain is not blocked by the first one's load.
    EXPECT_LT(StepUntilScene("Logo"), 10);
    // The logo's 2.7 s are 108 frames, so 130 leaves little room for waiting on a leftover load; a
    // chain that is stuck returns 400.
    EXPECT_LT(StepUntilScene("Title"), 130);
}

}  // namespace
}  // namespace boot_test
