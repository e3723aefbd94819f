#pragma once
// A small UI hierarchy in the shape of the UI template: a camera with the manager, screens
// with numbered pages, buttons with box colliders on the "UI" layer; and taps at world points.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/general/AssetHolder.h"
#include "game/general/ResetForTests.h"
#include "game/ui/UIButton.h"
#include "game/ui/UILayerTag.h"
#include "game/ui/UIManager.h"
#include "game/ui/UITypeTag.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"

namespace ui_test {

using namespace platform;
using namespace game;

// A button that counts what reaches it.
class ProbeButton : public UIButton {
  public:
    int pressed = 0, released = 0, pressing = 0, inits = 0;
    void Pressed() override { ++pressed; }
    void Released() override { ++released; }
    void Pressing() override { ++pressing; }
    void OnInit() override { ++inits; }
};

class UIScene : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        PlayerPrefs::OpenInMemory();
        Screen::width = 540;
        Screen::height = 960;
        game::ResetForTests();
        AssetHolder::isInitialized = true;
        Time::timeScale = 1.0f;
        Input::Reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        game::ResetForTests();
        Time::timeScale = 1.0f;
        Input::Reset();
        PlayerPrefs::Close();
    }

    // The camera object with the manager; views y -8..8 on a 9:16 screen.
    GameObject* MakeRoot() {
        root = GameObject::Create("UICamera");
        root->transform()->SetPosition({0, 0, -10});
        cam = root->AddComponent<Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 8.0f;
        cam->cullingMask = LayerMask::GetMask({"UI"});
        manager = root->AddComponent<UIManager>();
        return root;
    }
    GameObject* Screen_(UIType type) {
        GameObject* s = GameObject::Create("Screen" + std::to_string(static_cast<int>(type)));
        s->transform()->SetParent(root->transform(), false);
        // In front of the camera: buttons sit in the world plane z = 0.
        s->transform()->SetLocalPosition({0, 0, 10});
        s->AddComponent<UITypeTag>()->state = type;
        return s;
    }
    GameObject* Page(GameObject* screen, int number) {
        GameObject* p = GameObject::Create(screen->name() + "/Page" + std::to_string(number));
        p->transform()->SetParent(screen->transform(), false);
        p->AddComponent<UILayerTag>()->layer = number;
        pages[{screen->GetComponent<UITypeTag>()->state, number}] = p;
        return p;
    }
    // A 2-unit square object on the "UI" layer with its collider, centred at `pos` (x, y in
    // the world) on the page; add renderers first, then the button.
    GameObject* ButtonObject(GameObject* page, Vector3 pos, const std::string& name = "Button") {
        GameObject* b = GameObject::Create(name);
        b->layer = LayerMask::NameToLayer("UI");
        b->transform()->SetParent(page->transform(), false);
        b->transform()->SetLocalPosition(pos);
        b->AddComponent<BoxCollider2D>()->size = {2, 2};
        return b;
    }
    // The button sits at its designed position (isIgnoreScreen).
    template <class T = ProbeButton>
    T* AddButtonTo(GameObject* b) {
        T* button = b->AddComponent<T>();
        button->isIgnoreScreen = true;
        button->initPosition = b->transform()->localPosition();
        return button;
    }
    template <class T = ProbeButton>
    T* Button(GameObject* page, Vector3 pos, const std::string& name = "Button") {
        return AddButtonTo<T>(ButtonObject(page, pos, name));
    }
    // The standard play screen: title pages 0 and 1, play pages 0, 1, 2 and 4.
    void MakeStandard() {
        MakeRoot();
        GameObject* title = Screen_(UIType::Title);
        Page(title, 0);
        Page(title, 1);
        GameObject* play = Screen_(UIType::Play);
        for (int n : {0, 1, 2, 4}) Page(play, n);
    }
    void InitManager() { manager->Init(); }

    bool Shown(UIType type, int page) const {
        auto it = pages.find({type, page});
        return it != pages.end() && it->second->activeInHierarchy();
    }
    // Every page that is visible now, as (screen, page).
    std::vector<std::pair<UIType, int>> ShownPages() const {
        std::vector<std::pair<UIType, int>> out;
        for (auto& [key, go] : pages)
            if (go->activeInHierarchy()) out.push_back(key);
        return out;
    }

    Vector2 ScreenPoint(Vector3 world) const {
        Vector3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Down(Vector3 world) { Input::PointerDown(ScreenPoint(world)); }
    void Move(Vector3 world) { Input::PointerMove(ScreenPoint(world)); }
    void Up(Vector3 world) { Input::PointerUp(ScreenPoint(world)); }
    // Press at `world`, one frame, release there, one frame.
    void Tap(Vector3 world) {
        Down(world);
        Step();
        Up(world);
        Step();
    }

    GameObject* root = nullptr;
    Camera* cam = nullptr;
    UIManager* manager = nullptr;
    std::map<std::pair<UIType, int>, GameObject*> pages;
};

}  // namespace ui_test
