// The sound-sync page: recorded takes of 16 taps at known offsets from the click, through the
// page's pad, stored on "Save" within 5 ms of the truth; a take spread too wide is refused and
// stores nothing; the stored offset reads back safely and reaches the mixer's spectrum.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "game/menu/AudioCalibration.h"
#include "game/menu/CalibrationOpenButton.h"
#include "game/menu/CalibrationPad.h"
#include "game/menu/CalibrationSaveButton.h"
#include "game/menu/DeleteDataCheckButton.h"
#include "game/music/SoundVolumes.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/text/Localisation.h"
#include "tests/game/menu/MenuTestScene.h"

namespace menu_test {
namespace {

class CalibrationPage : public MenuScene {
  protected:
    void SetUp() override {
        MenuScene::SetUp();
        Localisation::SetLanguage("en");
        Page(TitlePage(0)->transform()->parent()->gameObject(), AudioCalibration::kLayer);
        GameObject* holder = GameObject::Create("Calibration");
        holder->transform()->SetParent(TitlePage(AudioCalibration::kLayer)->transform(), false);
        calibration = holder->AddComponent<AudioCalibration>();
        calibration->progress = GameObject::Create("Progress")->AddComponent<TextMesh>();
        calibration->result = GameObject::Create("Result")->AddComponent<TextMesh>();
        pad = SpriteButton<CalibrationPad>(AudioCalibration::kLayer, {0, 0, 0}, "Pad");
        save = SpriteButton<CalibrationSaveButton>(AudioCalibration::kLayer, {0, -5, 0}, "Save");
        open = SpriteButton<CalibrationOpenButton>(1, {0, 0, 0}, "Calibrate");
        music->audioSoruce->SetClip(Tone("song", 2.0f));
        Start(1);
    }
    void TearDown() override {
        AudioSystem::SetVisualOffsetMs(0);
        MenuScene::TearDown();
    }
    // The page opened from the options, as a player does.
    void Open() {
        Tap(PositionOf(open));
        Step();
        ASSERT_EQ(UIManager::currentLayer, AudioCalibration::kLayer);
    }
    // Presses the pad when the clock reads `seconds`.
    void PressAt(double seconds) {
        Down(PositionOf(pad));
        Step(1, seconds - Time::unscaledTimeAsDouble);
        Up(PositionOf(pad));
        Step(1, 0.01);
    }
    // A take: taps on clicks 2 to 17 at `offsetMs` from each, moved by `jitter[k % 8]`.
    void TakeAt(double offsetMs, const std::array<double, 8>& jitter) {
        const int first =
            static_cast<int>(std::ceil((Time::unscaledTimeAsDouble - calibration->ClickTime(0)) /
                                       AudioCalibration::kBeat)) +
            1;
        for (int k = 0; k < AudioCalibration::kTaps; ++k) {
            PressAt(calibration->ClickTime(first + k) +
                    (offsetMs + jitter[static_cast<size_t>(k % 8)]) / 1000.0);
        }
    }

    AudioCalibration* calibration = nullptr;
    CalibrationPad* pad = nullptr;
    CalibrationSaveButton* save = nullptr;
    CalibrationOpenButton* open = nullptr;
};

TEST_F(CalibrationPage, RecordedTakesAreStoredWithinFiveMillisecondsAndAWideOneIsRefused) {
    Open();
    EXPECT_TRUE(calibration->source->isPlaying()) << "the click runs while the page is shown";
    EXPECT_TRUE(music->audioSoruce->mute) << "and the song keeps quiet under it";
    EXPECT_EQ(calibration->progress->text, "Taps: 0 of 16");

    struct Case {
        const char* what;
        double offsetMs;
        std::array<double, 8> jitter;
        bool even;
    } cases[] = {
        {"late taps", 40, {3, -4, 6, -2, 0, 5, -6, 2}, true},
        {"early taps, unsteady", -80, {18, -22, 9, -15, 25, -11, 4, -20}, true},
        {"taps all over the beat", 20, {-150, 120, -60, 180, -200, 90, 30, -110}, false},
        {"late taps, and a few stray ones", 120, {2, -3, 190, 1, -2, 4, -170, -1}, true},
    };
    int stored = 0;
    for (const Case& c : cases) {
        TakeAt(c.offsetMs, c.jitter);
        ASSERT_EQ(calibration->tapsInTake(), AudioCalibration::kTaps) << c.what;
        EXPECT_EQ(calibration->hasEvenTake(), c.even) << c.what;
        EXPECT_EQ(calibration->progress->text,
                  c.even ? Localisation::Get("Calib.Even") : "Too uneven, try again")
            << c.what;
        Tap(PositionOf(save));
        if (c.even) stored = static_cast<int>(c.offsetMs);
        EXPECT_NEAR(PlayerPrefs::GetInt(SoundVolumes::kOffsetKey, 0), stored, 5) << c.what;
        EXPECT_EQ(AudioSystem::visualOffsetMs(), SoundVolumes::AudioOffsetMs())
            << c.what << ": heard at once";
    }

    // Leaving the page stops the click and gives the song its voice back.
    Down(PositionOf(pad));  // a stray press first: nothing
    Up(PositionOf(pad));
    Step();
    UIManager::SwitchUI(1);
    Step();
    EXPECT_FALSE(calibration->source->isPlaying());
    EXPECT_FALSE(music->audioSoruce->mute);
}

TEST_F(CalibrationPage, TheStoredOffsetReadsBackSafelyReachesTheSpectrumAndDeleteDataClearsIt) {
    struct Case {
        int stored;
        int reads;
    } cases[] = {{40, 40}, {-250, -250}, {250, 250}, {251, 0}, {-400, 0}, {100000, 0}};
    for (const Case& c : cases) {
        PlayerPrefs::SetInt(SoundVolumes::kOffsetKey, c.stored);
        EXPECT_EQ(SoundVolumes::AudioOffsetMs(), c.reads) << c.stored;
    }
    PlayerPrefs::SetFloat(SoundVolumes::kOffsetKey, 40.0f);
    EXPECT_EQ(SoundVolumes::AudioOffsetMs(), 0) << "a float";
    PlayerPrefs::SetString(SoundVolumes::kOffsetKey, "40");
    EXPECT_EQ(SoundVolumes::AudioOffsetMs(), 0) << "a string";
    SoundVolumes::SetAudioOffsetMs(999);
    EXPECT_EQ(PlayerPrefs::GetInt(SoundVolumes::kOffsetKey), 250) << "saved clamped";

    // Headless the output has no latency: the spectrum is read the offset back, and an early
    // offset cannot read ahead of the sound.
    SoundVolumes::SetAudioOffsetMs(40);
    EXPECT_EQ(AudioSystem::spectrumDelayFrames(), 40 * 48);
    SoundVolumes::SetAudioOffsetMs(-80);
    EXPECT_EQ(AudioSystem::spectrumDelayFrames(), 0);

    SoundVolumes::SetAudioOffsetMs(60);
    DeleteDataCheckButton::EraseAll();
    EXPECT_EQ(SoundVolumes::AudioOffsetMs(), 0);
    EXPECT_EQ(AudioSystem::visualOffsetMs(), 0);
}

}  // namespace
}  // namespace menu_test
