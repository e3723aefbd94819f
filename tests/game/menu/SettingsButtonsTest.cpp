// The options page's switches and the title page's tinted entries: mute toggles whose icons
// follow the players' stored switches, the two loop modes, the turning options gear and the
// EPIC entry, all eased by the frame-rate independent tint.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "game/menu/AdsButton.h"
#include "game/menu/DeleteDataCheckButton.h"
#include "game/menu/LoopButton.h"
#include "game/menu/MenuTint.h"
#include "game/menu/MusicButton.h"
#include "game/menu/SfxButton.h"
#include "game/menu/TitleOption.h"
#include "game/menu/VoiceButton.h"
#include "game/menu/VolumeButton.h"
#include "game/menu/VolumeReadout.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioMixerSnapshot.h"
#include "platform/render/TextMesh.h"
#include "platform/text/Localisation.h"
#include "tests/game/menu/MenuTestScene.h"

namespace menu_test {
namespace {

namespace fs = std::filesystem;

TEST(MenuTintTest, ClosesTenPercentPerFrameAtSixtyFramesPerSecondAtAnyFrameRate) {
    struct Case {
        float dt, k;
    } cases[] = {
        {1.0f / 60.0f, 0.1f}, {1.0f / 30.0f, 0.19f}, {0.0f, 0.0f}, {-0.5f, 0.0f}, {1000.0f, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(MenuTint::Factor(c.dt), c.k, 1e-5f) << "dt " << c.dt;

    // One second at 60 frames per second and at 24 leave the same remaining gap.
    Color at60{0, 0, 0, 0}, at24{0, 0, 0, 0};
    const Color target{1, 0.5f, 0.25f, 1};
    for (int i = 0; i < 60; ++i) at60 = MenuTint::Toward(at60, target, 1.0f / 60.0f);
    for (int i = 0; i < 24; ++i) at24 = MenuTint::Toward(at24, target, 1.0f / 24.0f);
    EXPECT_NEAR(at60.r, 1.0f - std::pow(0.9f, 60.0f), 1e-4f);
    EXPECT_NEAR(at24.r, at60.r, 1e-4f);
    EXPECT_NEAR(at24.g, at60.g, 1e-4f);
    EXPECT_NEAR(at24.a, at60.a, 1e-4f);
}

class SettingsButtons : public MenuScene {
  protected:
    struct Toggle {
        const char* name;
        UIButton* button;
        std::function<bool()> muted;
        std::function<void()> switchElsewhere;
    };
    // The three toggles on the options page, each with its own pair of icons.
    std::vector<Toggle> MakeToggles() {
        auto* m = SpriteButton<MusicButton>(1, {-3, 4, 0}, "Music");
        auto* s = SpriteButton<SfxButton>(1, {0, 4, 0}, "Sfx");
        auto* v = SpriteButton<VoiceButton>(1, {3, 4, 0}, "Voice");
        m->muted = &icons[0], m->notMuted = &icons[1];
        s->muted = &icons[2], s->notMuted = &icons[3];
        v->muted = &icons[4], v->notMuted = &icons[5];
        return {{"music", m, [this] { return music->isMute(); }, [this] { music->SwitchMute(); }},
                {"sound effects", s, [this] { return sfx->isMuteSFX(); },
                 [this] { sfx->SwitchMuteSFX(); }},
                {"voices", v, [this] { return sfx->isMuteVoice(); },
                 [this] { sfx->SwitchMuteVoice(); }}};
    }
    Sprite icons[6];
};

TEST_F(SettingsButtons, EachMuteToggleFlipsItsSwitchAndTwoTapsRestoreSwitchAndIcon) {
    auto toggles = MakeToggles();
    Start(1);
    for (size_t i = 0; i < toggles.size(); ++i) {
        const Toggle& t = toggles[i];
        SpriteRenderer* r = RendererOf(t.button);
        Sprite* mutedIcon = &icons[2 * i];
        Sprite* onIcon = &icons[2 * i + 1];
        ASSERT_FALSE(t.muted()) << t.name;
        EXPECT_EQ(r->sprite, onIcon) << t.name << ": a fresh install plays everything";

        const Vector3 at = PositionOf(t.button);
        Tap(at);
        EXPECT_TRUE(t.muted()) << t.name;
        Step();
        EXPECT_EQ(r->sprite, mutedIcon) << t.name;
        Tap(at);
        Step();
        EXPECT_FALSE(t.muted()) << t.name << ": the second tap restores the switch";
        EXPECT_EQ(r->sprite, onIcon) << t.name << " and the icon";

        // A switch changed by another part of the game shows at once.
        t.switchElsewhere();
        Step();
        EXPECT_EQ(r->sprite, mutedIcon) << t.name;
        t.switchElsewhere();
        Step();
        EXPECT_EQ(r->sprite, onIcon) << t.name;
    }
    // Muting the music silences its source, not just the icon.
    Tap(PositionOf(toggles[0].button));
    EXPECT_TRUE(music->audioSoruce->mute);
}

TEST_F(SettingsButtons, EachMuteChoiceSurvivesARestart) {
    const fs::path dir =
        fs::temp_directory_path() / ("pulsehop-menu-mute-" + std::to_string(getpid()));
    fs::remove_all(dir);
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    auto toggles = MakeToggles();
    Start(1);
    for (const Toggle& t : toggles) Tap(PositionOf(t.button));

    // The next session: the store reopened from its file, new players reading it.
    PlayerPrefs::Close();
    Destroy(music->gameObject());
    Destroy(sfx->gameObject());
    Step();
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    MakePlayers();
    EXPECT_TRUE(music->isMute());
    EXPECT_TRUE(music->audioSoruce->mute) << "the new music player starts silent";
    EXPECT_TRUE(sfx->isMuteSFX());
    EXPECT_TRUE(sfx->isMuteVoice());
    Step();
    for (size_t i = 0; i < toggles.size(); ++i)
        EXPECT_EQ(RendererOf(toggles[i].button)->sprite, &icons[2 * i]) << toggles[i].name;
    PlayerPrefs::Close();
    fs::remove_all(dir);
    PlayerPrefs::OpenInMemory();
}

TEST_F(SettingsButtons,
       VolumesStepThroughTheMixerGroupsUnderTheMuteSwitchesAndDeleteDataResetsThem) {
    Localisation::SetLanguage("en");
    auto mixer = AudioMixer::CreateDefault();
    auto unMute = mixer->AddSnapshot("UnMute");
    auto mute = mixer->AddSnapshot("Mute");
    mute->SetFloat("Music", -80.0f);
    music->mute = mute;
    music->unMute = unMute;
    music->audioSoruce->outputAudioMixerGroup = mixer->FindMatchingGroups("Music").at(0);
    sfx->sfxMixGroup = mixer->FindMatchingGroups("Sfx").at(0);
    sfx->voiceMixGroup = mixer->FindMatchingGroups("Voice").at(0);
    using Kind = SoundVolumes::Kind;
    const Kind kinds[] = {Kind::Music, Kind::Effects, Kind::Voice};
    const MixerGroupRef groups[] = {music->audioSoruce->outputAudioMixerGroup, sfx->sfxMixGroup,
                                    sfx->voiceMixGroup};
    VolumeButton* down[3];
    VolumeButton* up[3];
    TextMesh* readouts[3];
    for (int i = 0; i < 3; ++i) {
        const float x = -3.0f + 3.0f * static_cast<float>(i);
        down[i] = SpriteButton<VolumeButton>(1, {x - 0.8f, 2, 0}, "Down" + std::to_string(i));
        up[i] = SpriteButton<VolumeButton>(1, {x + 0.8f, 2, 0}, "Up" + std::to_string(i));
        down[i]->kind = up[i]->kind = kinds[i];
        down[i]->step = -SoundVolumes::kStep;
        auto* r = GameObject::Create("Readout")->AddComponent<VolumeReadout>();
        r->kind = kinds[i];
        r->text = readouts[i] = r->gameObject()->AddComponent<TextMesh>();
    }
    Start(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(readouts[i]->text, "100%") << i << ": full on a fresh install";
        Tap(PositionOf(up[i]));  // no further than full
        for (int n = 0; n < 3; ++n) Tap(PositionOf(down[i]));
        Step();
        EXPECT_EQ(PlayerPrefs::GetInt(SoundVolumes::kKeys[static_cast<size_t>(i)]), 70) << i;
        EXPECT_EQ(readouts[i]->text, "70%") << i;
        EXPECT_FLOAT_EQ(mixer->GroupLevel(groups[i].get()), 0.49f) << i;
    }
    // The effects' and voices' groups keep their own mix levels; the volume comes on top.
    mixer->SetFloat("Sfx", -8.0f);
    EXPECT_NEAR(mixer->GroupGain(groups[1].get()), AudioMixer::DbToGain(-8.0f) * 0.49f, 1e-6f);
    for (int n = 0; n < 8; ++n) Tap(PositionOf(down[0]));
    EXPECT_EQ(SoundVolumes::Get(Kind::Music), 0) << "no lower than silence";
    EXPECT_EQ(mixer->GroupGain(groups[0].get()), 0.0f);
    EXPECT_FALSE(music->isMute()) << "a volume of 0 is not the mute switch";

    // A mute still silences at any volume, and a volume never unmutes.
    SoundVolumes::Set(Kind::Music, 100);
    music->SwitchMute();
    Tap(PositionOf(up[0]));
    EXPECT_EQ(mixer->GroupGain(groups[0].get()), 0.0f);
    EXPECT_TRUE(music->isMute());
    music->SwitchMute();
    EXPECT_FLOAT_EQ(mixer->GroupGain(groups[0].get()), 1.0f);

    // The hot-spot voice skips the groups: the effects' volume is applied to it directly.
    SoundVolumes::Set(Kind::Effects, 50);
    sfx->PlayMasterVoice(Tone("hot spot"), 0.8f);
    ASSERT_FALSE(sfx->playingSfx.empty());
    EXPECT_FLOAT_EQ(static_cast<AudioSource*>(sfx->playingSfx.back())->volume, 0.8f * 0.25f);

    // Stored values out of range or of another type read as full.
    for (auto bad : {-1, 101, 1000}) {
        PlayerPrefs::SetInt("VoiceVolume", bad);
        EXPECT_EQ(SoundVolumes::Get(Kind::Voice), 100) << bad;
    }
    PlayerPrefs::SetFloat("VoiceVolume", 50.0f);
    EXPECT_EQ(SoundVolumes::Get(Kind::Voice), 100);
    PlayerPrefs::SetString("VoiceVolume", "50");
    EXPECT_EQ(SoundVolumes::Get(Kind::Voice), 100);

    // Deleting all data brings every volume back to full, heard and shown.
    SoundVolumes::Set(Kind::Effects, 20);
    SoundVolumes::Set(Kind::Voice, 0);
    DeleteDataCheckButton::EraseAll();
    Step();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(mixer->GroupLevel(groups[i].get()), 1.0f) << i;
        EXPECT_EQ(readouts[i]->text, "100%") << i;
    }
}

// Where a loop button's colour settles: each frame it eases toward the selection brightness
// b, then toward the colour-cycle target t, by the same factor k.
float Settled(float b, float t, float k) {
    return (b * (1.0f - k) + t) / (2.0f - k);
}

TEST_F(SettingsButtons, LoopButtonsSelectOnPressAndSwapBrightnessWhenTheModeChangesElsewhere) {
    auto* one = SpriteButton<LoopButton>(1, {-2, 0, 0}, "LoopOne");
    auto* all = SpriteButton<LoopButton>(1, {2, 0, 0}, "LoopAll");
    one->isLoop = true;
    all->isLoop = false;
    music->isLoop = true;
    Start(1);
    Step(200);  // five seconds: settled
    const float k = MenuTint::Factor(1.0f / 40.0f);
    const Color a = colors->colorA;
    SpriteRenderer* ro = RendererOf(one);
    SpriteRenderer* ra = RendererOf(all);
    EXPECT_NEAR(ro->color.a, 1.0f, 1e-3f);
    EXPECT_NEAR(ra->color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(ro->color.r, Settled(1.0f, a.r + 0.2f, k), 1e-3f);
    EXPECT_NEAR(ro->color.g, Settled(1.0f, a.g + 0.2f, k), 1e-3f);
    EXPECT_NEAR(ro->color.b, Settled(1.0f, a.b, k), 1e-3f) << "blue gets no brightening";
    EXPECT_NEAR(ra->color.r, Settled(0.5f, a.r + 0.2f, k), 1e-3f);

    // Another part of the game switches the mode: the buttons swap within a few frames.
    music->isLoop = false;
    Step(8);
    EXPECT_GT(ra->color.a, ro->color.a);
    Step(200);
    EXPECT_NEAR(ro->color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(ra->color.a, 1.0f, 1e-3f);

    // The press alone selects, before any release.
    Down(PositionOf(one));
    Step();
    EXPECT_TRUE(music->isLoop);
    Up(PositionOf(one));
    Step();
    Down(PositionOf(all));
    Step();
    EXPECT_FALSE(music->isLoop);
    Up(PositionOf(all));
    Step();
}

TEST_F(SettingsButtons, TheOptionsGearTurnsWithGameTimeFollowsColourAAndOpensTheOptions) {
    auto* gear = SpriteButton<TitleOption>(0, {-3, 6, 0}, "Options");
    Start(0);
    const Quaternion before = gear->transform()->localRotation();
    Step(40);  // one second
    Quaternion turned = Quaternion::Inverse(before) * gear->transform()->localRotation();
    Vector3 up = turned * Vector3::up();
    EXPECT_NEAR(up.x, std::sin(60.0f * Mathf::Deg2Rad), 1e-3f) << "clockwise, 60 degrees a second";
    EXPECT_NEAR(up.y, std::cos(60.0f * Mathf::Deg2Rad), 1e-3f);

    // At half speed the gear turns half as far in the same real time.
    Time::timeScale = 0.5f;
    const Quaternion slow = gear->transform()->localRotation();
    Step(40);
    EXPECT_NEAR(Quaternion::Angle(slow, gear->transform()->localRotation()), 30.0f, 0.05f);
    Time::timeScale = 1.0f;

    Step(120);
    const Color c = RendererOf(gear)->color;
    EXPECT_NEAR(c.r, 0.3f, 1e-3f);
    EXPECT_NEAR(c.b, 0.3f, 1e-3f);
    EXPECT_NEAR(c.a, 0.5f, 1e-3f);

    Tap(PositionOf(gear));
    EXPECT_EQ(UIManager::currentLayer, 1);
    EXPECT_TRUE(Shown(UIType::Title, 1));
}

TEST_F(SettingsButtons, TheEpicEntryShowsItsBadgeFollowsColourBAndOpensTheBadgePage) {
    Sprite badge;
    GameObject* go = ButtonObject(TitlePage(0), {3, 6, 0}, "Epic");
    go->SetActive(false);
    go->AddComponent<SpriteRenderer>()->sprite = Sprites::WhiteSquare();
    auto* ads = AddButtonTo<AdsButton>(go);
    ads->proSprite = &badge;
    go->SetActive(true);
    EXPECT_EQ(RendererOf(ads)->sprite, &badge) << "set when enabled";

    Start(0);
    Step(160);
    const Color c = RendererOf(ads)->color;
    EXPECT_NEAR(c.r, 0.1f, 1e-3f);
    EXPECT_NEAR(c.g, 0.6f, 1e-3f);
    EXPECT_NEAR(c.b, 0.9f, 1e-3f);
    EXPECT_NEAR(c.a, 0.5f, 1e-3f);

    Tap(PositionOf(ads));
    EXPECT_EQ(UIManager::currentLayer, 4);
}

}  // namespace
}  // namespace menu_test
