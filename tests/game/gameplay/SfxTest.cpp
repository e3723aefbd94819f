/*
 * Plays generated tones through the sound-effect player and reads its playing and idle lists to
 * see which source each clip gets. One test steps time until a clip has ended and follows its
 * source from the playing list to the idle list and back. The other flips the mute switches and
 * checks the store and the playing list.
 */
#include <gtest/gtest.h>

#include "game/music/Sfx.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"

using namespace platform;
using game::Clip;
using game::Sfx;

namespace {
// The sample count sets the length: 0.05 s gives 2400 mono samples, which is two frames of 25 ms.
Clip Tone(const char* name, float seconds) {
    std::vector<float> s(static_cast<size_t>(48000 * seconds), 0.25f);
    return AudioClip::Create(name, s, 1, 48000);
}

class SfxPool : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        PlayerPrefs::OpenInMemory();
        sfx = GameObject::Create("SfxPlayer")->AddComponent<Sfx>();
    }
    void TearDown() override {
        // The base teardown runs while the store is still open; closing it comes last.
        EngineTest::TearDown();
        PlayerPrefs::Close();
    }
    Sfx* sfx = nullptr;
};
}  // namespace

TEST_F(SfxPool, SoundsInOneFrameUseTwoSourcesAndFinishedOnesAreReusedFrontFirst) {
    Clip shortClip = Tone("tick", 0.05f), longClip = Tone("hum", 2.0f);
    sfx->PlaySFX(shortClip);
    sfx->PlaySFX(longClip);
    ASSERT_EQ(sfx->playingSfx.size(), 2u);
    EXPECT_NE(sfx->playingSfx[0].get(), sfx->playingSfx[1].get());
    AudioSource* first = sfx->playingSfx[0];

    Step(10);  // 0.25 s: the short one has ended and was handed back
    ASSERT_EQ(sfx->IdleSfx.size(), 1u);
    EXPECT_EQ(sfx->IdleSfx[0].get(), first);
    sfx->PlayVoice(shortClip);
    EXPECT_EQ(sfx->playingSfx.back().get(), first) << "no new source while a free one exists";
    EXPECT_EQ(sfx->gameObject()->GetComponents<AudioSource>().size(), 2u);
}

TEST_F(SfxPool, MuteSwitchesAreStoredAndGateTheirKind) {
    Clip c = Tone("c", 0.5f);
    sfx->SwitchMuteSFX();
    EXPECT_EQ(PlayerPrefs::GetInt("MuteSFX"), 1);
    sfx->PlaySFX(c);
    sfx->PlayMasterVoice(c, 1.0f);
    EXPECT_TRUE(sfx->playingSfx.empty()) << "the master voice follows the sound-effect switch";
    sfx->PlayVoice(c);
    EXPECT_EQ(sfx->playingSfx.size(), 1u);

    sfx->onUnMuteVoice = {Tone("yes", 0.1f), Tone("never", 0.1f)};
    sfx->SwitchMuteVoice();  // voices off: StopAll hands every source back
    EXPECT_TRUE(sfx->playingSfx.empty());
    sfx->SwitchMuteVoice();  // voices on, but the confirmation is a sound effect: silent
    EXPECT_TRUE(sfx->playingSfx.empty());
    sfx->SwitchMuteSFX();
    EXPECT_EQ(PlayerPrefs::GetInt("MuteSFX"), 0);
    sfx->onUnMuteSFX = {Tone("only", 0.1f), Tone("last", 0.1f)};
    // Each pass starts unmuted, so the first call mutes and the second unmutes and plays a
    // confirmation. With two clips and the last one excluded, the draw has a single possible
    // result; twenty passes make a stray draw of "last" very unlikely to slip through.
    for (int i = 0; i < 20; ++i) {
        sfx->SwitchMuteSFX();
        sfx->SwitchMuteSFX();
        ASSERT_EQ(sfx->playingSfx.back()->clip()->name(), "only") << "the last clip is never drawn";
    }
}
