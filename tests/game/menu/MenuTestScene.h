#pragma once
// The title screen's pages 0, 1, 2 and 4 in the shape of the UI template, with the shared
// players the menu buttons talk to: music, sound effects and the colour cycle.
#include <string>
#include <vector>

#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/ScenePreloader.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/progression/TrophyManager.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/GameQualitySetting.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneManager.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/game/ui/UITestScene.h"

namespace menu_test {

using namespace ui_test;

inline Clip Tone(const char* name, float seconds = 0.5f) {
    std::vector<float> s(static_cast<size_t>(48000 * seconds), 0.25f);
    return AudioClip::Create(name, s, 1, 48000);
}

class MenuScene : public UIScene {
  protected:
    void SetUp() override {
        UIScene::SetUp();
        SceneManager::ClearRegistry();
        MakeRoot();
        GameObject* title = Screen_(UIType::Title);
        for (int n : {0, 1, 2, 4}) Page(title, n);
        MakePlayers();
    }
    void TearDown() override {
        UIScene::TearDown();
        SceneManager::ClearRegistry();
        RenderSettings::resolutionScale = 1.0f;
    }

    // The players as the scene composition leaves them; their own per-frame work is not what
    // these tests look at, so music and colours are switched off (and the colours held still).
    void MakePlayers() {
        GameObject* m = GameObject::Create("MusicPlayer");
        m->AddComponent<AudioSource>()->playOnAwake = false;
        music = m->AddComponent<Music>();
        music->SetEnabled(false);
        Music::player = music;
        sfx = GameObject::Create("SfxPlayer")->AddComponent<Sfx>();
        Sfx::player = sfx;
        colors = GameObject::Create("ColorChanger")->AddComponent<ColorChanger>();
        colors->SetEnabled(false);
        colors->colorA = {0.3f, 0.3f, 0.3f, 1};
        colors->colorB = {0.1f, 0.6f, 0.9f, 1};
    }

    GameObject* TitlePage(int n) { return pages[{UIType::Title, n}]; }

    // A button with a sprite renderer (white, as the template leaves it) at `pos`.
    template <class T>
    T* SpriteButton(int page, Vector3 pos, const std::string& name) {
        GameObject* go = ButtonObject(TitlePage(page), pos, name);
        go->AddComponent<SpriteRenderer>()->sprite = Sprites::WhiteSquare();
        return AddButtonTo<T>(go);
    }
    static SpriteRenderer* RendererOf(Component* c) { return c->GetComponent<SpriteRenderer>(); }

    void Show(int page) { UIManager::SwitchUI(UIType::Title, page); }
    // The manager initialised and `page` shown, its pop-ins over.
    void Start(int page) {
        InitManager();
        Show(page);
        Step(45);
    }
    Vector3 PositionOf(Component* c) { return c->transform()->localPosition(); }

    Music* music = nullptr;
    Sfx* sfx = nullptr;
    ColorChanger* colors = nullptr;
};

}  // namespace menu_test
