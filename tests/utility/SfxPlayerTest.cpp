/*
 * Checks which clips a SimpleSFXPlayer asks to have played. SetUp points the static OnPlaySfx
 * handler at the fixture, which records each requested clip in played. MakeElement builds an
 * element under a given parent, and Tap sends it pointer input through stepped frames. The tests
 * then compare played with the expected clips, by pointer and in order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/EngineTest.h"
#include "utility/ui/SimpleSFXPlayer.h"

namespace {

using namespace QuokilGames;
using platform::AudioClip;
using platform::GameObject;
using Timing = SimpleSFXPlayer::PlayTiming;

class SfxPlayerTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The handler is static and captures this, so it must not outlive the fixture; TearDown
        // clears it.
        SimpleSFXPlayer::OnPlaySfx = [this](std::shared_ptr<AudioClip> clip) {
            played.push_back(clip.get());
        };
        // Each slot gets its own clip object under the same name, so only the pointer tells them
        // apart.
        for (auto& c : clips) c = AudioClip::Create("c", std::vector<float>(4800, 0.0f), 1, 48000);
    }
    void TearDown() override {
        // Cleared before the engine is torn down, so nothing set off by that teardown can write to
        // played.
        SimpleSFXPlayer::OnPlaySfx = nullptr;
        EngineTest::TearDown();
    }
    SimpleSFXPlayer* MakeElement(GameObject* parent) {
        GameObject* go = GameObject::Create("Element");
        go->transform()->SetParent(parent->transform());
        // The same point that Tap presses; move one and the other must follow.
        go->transform()->SetPosition({100, 100, 0});
        go->AddComponent<platform::ui::RectTransform>();
        go->AddComponent<platform::ui::Image>();
        auto* sfx = go->AddComponent<SimpleSFXPlayer>();
        // Two modules share OnClickDown to show that the first in list order wins: clips[1] and
        // the DontPlay clip, clips[5], should not turn up in played.
        sfx->playerModules = {{Timing::OnClickDown, clips[0]}, {Timing::OnClickDown, clips[1]},
                              {Timing::OnClickUp, clips[2]},   {Timing::OnDisable, clips[3]},
                              {Timing::OnEnable, clips[4]},    {Timing::DontPlay, clips[5]}};
        return sfx;
    }
    void Tap() {
        platform::Input::PointerDown({100, 100});
        // A frame runs between press and release, so each is handled in a frame of its own.
        Step();
        platform::Input::PointerUp({100, 100});
        Step();
    }
    std::shared_ptr<AudioClip> clips[6];
    // Raw pointers suffice because clips keeps the objects alive for the whole test.
    std::vector<AudioClip*> played;
};

TEST_F(SfxPlayerTest, FirstMatchingModulePlaysAndTheFirstShowingIsSilent) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<platform::ui::Canvas>();
    SimpleSFXPlayer* sfx = MakeElement(canvas);
    EXPECT_TRUE(played.empty());  // enabled before its first frame: playOnAwake still false
    Step();
    Tap();
    EXPECT_EQ(played, (std::vector<AudioClip*>{clips[0].get(), clips[2].get()}));
    played.clear();
    sfx->gameObject()->SetActive(false);
    sfx->gameObject()->SetActive(true);
    // No frame is stepped after SetActive, so both clips must be requested inside those calls.
    EXPECT_EQ(played, (std::vector<AudioClip*>{clips[3].get(), clips[4].get()}));
    // Nobody listening: events are consumed silently.
    SimpleSFXPlayer::OnPlaySfx = nullptr;
    Tap();
}

TEST_F(SfxPlayerTest, CanvasGroupsDecideInteractability) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<platform::ui::Canvas>();
    auto* outer = canvas->AddComponent<platform::ui::CanvasGroup>();
    GameObject* panel = GameObject::Create("Panel");
    panel->transform()->SetParent(canvas->transform());
    SimpleSFXPlayer* sfx = MakeElement(panel);
    Step();
    outer->SetInteractable(false);
    Tap();
    EXPECT_TRUE(played.empty());
    // A group below that ignores its parents restores the decision to its own flag.
    auto* inner = panel->AddComponent<platform::ui::CanvasGroup>();
    inner->SetIgnoreParentGroups(true);
    Tap();
    EXPECT_EQ(played.size(), 2u);
    // The element's own flag blocks it even where the nearest group allows input, so the count
    // stays at the press and release of the tap before.
    sfx->m_Interactable = false;
    Tap();
    EXPECT_EQ(played.size(), 2u);
}

}  // namespace
