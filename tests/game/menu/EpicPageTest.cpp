// The EPIC badge page's show: the character's fall, its landing with burst, boom and cheer,
// the shake and the growing distortion wave, restarted from the top whenever the page is shown.
#include <gtest/gtest.h>

#include "game/menu/EpicBackButton.h"
#include "platform/render/ParticleSystem.h"
#include "tests/game/menu/MenuTestScene.h"

namespace menu_test {
namespace {

class EpicPage : public MenuScene {
  protected:
    void SetUp() override {
        MenuScene::SetUp();
        Transform* page = TitlePage(4)->transform();
        miu = GameObject::Create("Miu");
        miu->transform()->SetParent(page, false);
        wave = GameObject::Create("Distortion");
        wave->transform()->SetParent(page, false);
        GameObject* burst = GameObject::Create("StompPar");
        burst->transform()->SetParent(page, false);
        burst->SetActive(false);
        par = burst->AddComponent<ParticleSystem>();
        par->main.playOnAwake = false;
        par->main.loop = false;
        burst->SetActive(true);
        back = Button<EpicBackButton>(TitlePage(4), {0, -6, 0}, "EpicBack");
        back->miu = miu;
        back->distortion = wave;
        back->stompPar = par;
        back->boom = boom;
        back->awesome = awesome;
        InitManager();
        Show(0);
        Step();
    }
    Vector3 MiuAt() const { return miu->transform()->localPosition(); }
    float WaveScale() const { return wave->transform()->localScale().x; }
    // The clips the sound-effect player has started, in order.
    std::vector<Clip> Played() const {
        std::vector<Clip> out;
        for (auto& s : sfx->playingSfx)
            if (AudioSource* src = s) out.push_back(src->clip());
        return out;
    }

    GameObject* miu = nullptr;
    GameObject* wave = nullptr;
    ParticleSystem* par = nullptr;
    EpicBackButton* back = nullptr;
    // Long enough to be still playing when a test counts them at the end of the show.
    Clip boom = Tone("boom", 5.0f), awesome = Tone("awesome", 5.0f);
};

TEST_F(EpicPage, TheCharacterFallsTumblingLandsWithBurstBoomAndCheerThenShakesAndTheWaveGrows) {
    Show(4);
    EXPECT_NEAR(MiuAt().y, 5.5f, 1e-3f) << "from the top";
    EXPECT_FLOAT_EQ(MiuAt().z, 20.0f);
    EXPECT_FLOAT_EQ(WaveScale(), 0.001f);
    EXPECT_LT(Quaternion::Angle(miu->transform()->localRotation(), Quaternion::Euler(45, 0, -45)),
              0.1f);

    // The fall speeds up (in-quartic) and nothing sounds before the landing.
    float lastY = MiuAt().y, lastDrop = 0.0f;
    int frames = 0;
    while (!par->isPlaying() && frames < 40) {
        Step();
        ++frames;
        if (par->isPlaying()) break;
        const float drop = lastY - MiuAt().y;
        EXPECT_GE(drop, lastDrop - 1e-4f) << "frame " << frames;
        EXPECT_TRUE(Played().empty());
        lastDrop = drop, lastY = MiuAt().y;
    }
    EXPECT_NEAR(frames * 0.025f, 0.625f, 0.03f) << "lands after 0.6 s of game time";
    EXPECT_EQ(Played(), (std::vector<Clip>{boom, awesome})) << "the boom, then the cheer";
    EXPECT_LT(
        Quaternion::Angle(miu->transform()->localRotation(), Quaternion::Euler(-25, 47.5f, -25)),
        0.1f);

    // The shake: within a radius that fades from 0.2 to nothing over half a second.
    const Vector3 end{0, -0.5f, 20};
    float lastWave = WaveScale();
    for (int i = 0; i < 20; ++i) {
        const float elapsed = static_cast<float>(i + 1) * 0.025f;
        EXPECT_LE((MiuAt() - end).magnitude(), 0.2f * (1.0f - (elapsed - 0.025f) / 0.5f) + 1e-4f)
            << i;
        Step();
        EXPECT_GE(WaveScale(), lastWave);
        lastWave = WaveScale();
    }
    Step(2);
    EXPECT_EQ(MiuAt(), end) << "the shake is over";
    EXPECT_GT(WaveScale(), 5.0f) << "the wave grows fast at first (out-cubic)";
    Step(110);  // three seconds after the landing
    EXPECT_NEAR(WaveScale(), 15.0f, 1e-3f);
    EXPECT_EQ(MiuAt(), end);
    EXPECT_EQ(Played().size(), 2u) << "the landing sounds once";
}

TEST_F(EpicPage, LeavingThePageStopsTheShowAndComingBackReplaysItFromTheTop) {
    Show(4);
    Step(18);  // 0.45 s: well into the fall
    const float midFall = MiuAt().y;
    ASSERT_LT(midFall, 5.0f);
    Show(0);
    Step(40);
    EXPECT_FALSE(par->isPlaying());
    EXPECT_TRUE(Played().empty()) << "a hidden page does not land";

    Show(4);
    EXPECT_NEAR(MiuAt().y, 5.5f, 1e-3f) << "restarted from the top";
    EXPECT_FLOAT_EQ(WaveScale(), 0.001f);

    // Left again once the wave has grown: the wave starts over too.
    Step(40);
    ASSERT_GT(WaveScale(), 1.0f);
    Show(0);
    Step();
    Show(4);
    EXPECT_FLOAT_EQ(WaveScale(), 0.001f);
    EXPECT_NEAR(MiuAt().y, 5.5f, 1e-3f);
}

TEST_F(EpicPage, AMissingCharacterOrWaveLeavesTheRestOfThePageWorking) {
    back->miu = nullptr;
    back->distortion = nullptr;
    Show(4);
    ASSERT_TRUE(StepUntil([this] { return par->isPlaying(); }, 40));
    EXPECT_EQ(Played().size(), 2u);
    Step(45);
    Tap(back->transform()->localPosition());
    Step();
    EXPECT_EQ(UIManager::currentLayer, 0);
}

}  // namespace
}  // namespace menu_test
