#pragma once
// The game's own boot and credits scenes, registered with the rest of the content, on a fresh
// app: an in-memory store, no composition yet, the UI template with its Credits screen.
#include <string>

#include "content/BootScenes.h"
#include "content/Content.h"
#include "content/Library.h"
#include "game/boot/CreditsPageController.h"
#include "game/gameplay/ScenePreloader.h"
#include "game/general/AssetHolder.h"
#include "game/general/ResetForTests.h"
#include "game/music/Music.h"
#include "game/progression/ServiceHelper.h"
#include "game/progression/TrophyManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/UITypeTag.h"
#include "game/visual/GameQualitySetting.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Resources.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"

namespace boot_content_test {

using namespace platform;
using namespace game;

class BootContentFixture : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        PlayerPrefs::OpenInMemory();
        SceneManager::ClearRegistry();
        game::ResetForTests();
        Input::Reset();
        Time::timeScale = 1.0f;
        Screen::width = 540;
        Screen::height = 960;
        content::RegisterAll();
        content::RegisterBootScenes();
        WithCreditsScreen();
    }
    void TearDown() override {
        EngineTest::TearDown();
        game::ResetForTests();
        SceneManager::ClearRegistry();
        Input::Reset();
        PlayerPrefs::Close();
    }

    // The UI template carries the Credits screen; where it does not build one itself yet, the
    // screen is added to it here as the template will.
    static void WithCreditsScreen() {
        const Prefab* ui = Resources::Load("Prefabs/UI/UICamera");
        if (!ui) return;
        Prefab original = *ui;
        Resources::Register("Prefabs/UI/UICamera", [original](GameObject& root) {
            original.Build(root);
            for (UITypeTag* tag : root.GetComponentsInChildren<UITypeTag>(true))
                if (tag->state == UIType::Credits) return;
            content::BuildCreditsScreen(root.transform());
        });
    }

    std::string ActiveScene() const { return SceneManager::GetActiveScene().name; }

    static bool MusicPlaying() {
        if (!Music::player) return false;
        auto* src = Music::player->GetComponent<AudioSource>();
        return src && src->isPlaying();
    }
};

}  // namespace boot_content_test
