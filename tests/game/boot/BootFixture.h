#pragma once
// A fresh app for the boot and credits scenes: an in-memory store, a recording game-services
// platform, the shared music, sound-effect and colour components parked inactive as the scene
// composition leaves them, and a scene registry the test fills.
#include <string>
#include <utility>
#include <vector>

#include "game/gameplay/ScenePreloader.h"
#include "game/general/ResetForTests.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/progression/GameServicesPlatform.h"
#include "game/progression/ServiceHelper.h"
#include "game/progression/TrophyManager.h"
#include "game/ui/UIManager.h"
#include "game/visual/ColorChanger.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/text/Localisation.h"
#include "tests/support/EngineTest.h"

namespace boot_test {

using namespace platform;
using namespace game;

class RecordingServices : public GameServicesPlatform {
  public:
    std::vector<SignInInteractivity> signIns;
    std::vector<std::pair<std::string, double>> reports;
    void Activate() override {}
    void Authenticate(SignInInteractivity mode, std::function<void(SignInStatus)> done) override {
        signIns.push_back(mode);
        if (done) done(SignInStatus::Success);
    }
    bool HasLocalUser() const override { return true; }
    bool IsSignedIn() const override { return true; }
    void ReportProgress(const std::string& id, double percent,
                        std::function<void(bool)> done) override {
        reports.emplace_back(id, percent);
        if (done) done(true);
    }
    void ReportScore(int64_t, const std::string&, std::function<void(bool)> done) override {
        if (done) done(true);
    }
    void ShowLeaderboardUI() override {}
    void ShowAchievementsUI() override {}
};

class BootFixture : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        PlayerPrefs::OpenInMemory();
        SceneManager::ClearRegistry();
        game::ResetForTests();
        ServiceHelper::SetPlatform(&services);
        Time::timeScale = 1.0f;
        Input::Reset();
        Screen::width = 540;
        Screen::height = 960;
    }
    void TearDown() override {
        EngineTest::TearDown();
        game::ResetForTests();
        SceneManager::ClearRegistry();
        Localisation::Reset();
        Input::Reset();
        PlayerPrefs::Close();
    }

    // The shared players as the composition leaves them: objects inactive and surviving
    // scene changes. Their own start-up is not what these tests are about, so the components
    // are added to inactive objects and published by hand.
    void MakeSharedPlayers() {
        auto park = [](const char* name) {
            GameObject* go = GameObject::Create(name);
            go->SetActive(false);
            DontDestroyOnLoad(go);
            return go;
        };
        music = park("MusicPlayer")->AddComponent<Music>();
        sfx = park("SfxPlayer")->AddComponent<Sfx>();
        colors = park("ColorChanger")->AddComponent<ColorChanger>();
        Music::player = music;
        Sfx::player = sfx;
        music->SetEnabled(false);
        sfx->SetEnabled(false);
        colors->SetEnabled(false);
    }

    std::string ActiveScene() const { return SceneManager::GetActiveScene().name; }
    float Seconds() const { return Time::time; }

    RecordingServices services;
    Music* music = nullptr;
    Sfx* sfx = nullptr;
    ColorChanger* colors = nullptr;
};

}  // namespace boot_test
