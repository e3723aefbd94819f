/*
 * Keeps the current screen and page in static state and passes them down through the screen tags,
 * which show or hide their pages. Init comes first: it fills the screen table, camera and layer
 * mask that the other methods read. SwitchUI then changes the state and UIStateFlush applies it,
 * while Update sends the first touch to the button under it if that button's layer is the current
 * one.
 */
#include "game/ui/UIManager.h"

#include <string>

#include "game/general/AssetHolder.h"
#include "game/ui/UIButton.h"
#include "game/ui/UILayerTag.h"
#include "game/ui/UITypeTag.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"

namespace game {

using namespace platform;

void UIManager::Init() {
    instance = this;
    layerMask = LayerMask::GetMask({"UI"});
    types = {};
    for (UITypeTag* tag : gameObject()->GetComponentsInChildren<UITypeTag>()) {
        const int index = static_cast<int>(tag->state);
        // The state becomes an array index, so COUNT and anything outside the enum must be
        // rejected first. If two tags share a state, the later one takes the slot and the earlier
        // is no longer flushed.
        if (index < 0 || index >= static_cast<int>(UIType::COUNT)) {
            Debug::LogError("UIManager: screen tag '" + tag->name() + "' has no valid screen (" +
                            std::to_string(index) + ")");
            continue;
        }
        types[static_cast<size_t>(index)] = tag;
        tag->Init();
    }
    uiCamera = GetComponent<Camera>();
    gameObject()->SetActive(true);
    DontDestroyOnLoad(gameObject());
}

void UIManager::SwitchUI(UIType type, int layerID) {
    if (!AssetHolder::isInitialized) return;
    currentState = type;
    currentLayer = layerID;
    UIStateFlush();
}

// Stays on the current screen and, unlike the other overload, does not wait for
// AssetHolder::isInitialized.
void UIManager::SwitchUI(int layerID) {
    currentLayer = layerID;
    UIStateFlush();
}

void UIManager::UIStateFlush() {
    for (auto& ref : types)
        if (UITypeTag* tag = ref) tag->Flush(currentState, currentLayer);
}

void UIManager::AddButton(UIButton* button, UIType type, int layer) {
    if (!button) return;
    const int index = static_cast<int>(type);
    UITypeTag* tag = index >= 0 && index < static_cast<int>(UIType::COUNT)
                         ? types[static_cast<size_t>(index)].get()
                         : nullptr;
    UILayerTag* page = tag && layer >= 0 && layer < static_cast<int>(tag->layers.size())
                           ? tag->layers[static_cast<size_t>(layer)].get()
                           : nullptr;
    if (!page) {
        Debug::LogError("UIManager.AddButton: no page " + std::to_string(layer) + " on screen " +
                        std::to_string(index) + " for '" + button->name() + "'");
        return;
    }
    page->buttons.emplace_back(button);
    // The parent is set before GetInitInfo because the designed scale and position are local, thus
    // relative to the page. The button's layer is left alone here: it takes the page's number when
    // the page next runs Init.
    button->transform()->SetParent(page->transform());
    button->GetInitInfo();
}

UIButton* UIManager::CheckButtonHit() {
    Camera* cam = uiCamera;
    if (!cam || Input::touchCount() == 0) return nullptr;
    const Touch touch = Input::GetTouch(0);
    const Ray ray = cam->ScreenPointToRay({touch.position.x, touch.position.y, 0.0f});
    RaycastHit2D hit = Physics2D::GetRayIntersection(ray, Mathf::Infinity, layerMask);
    if (!hit) return nullptr;
    return hit.collider->GetComponent<UIButton>();
}

void UIManager::Update() {
    isPressing = false;
    if (Input::touchCount() == 0) return;
    const Touch touch = Input::GetTouch(0);
    isPressing = touch.phase == TouchPhase::Moved || touch.phase == TouchPhase::Stationary;
    // Each phase is decided by the hit test of its own frame: a tap that starts on one button
    // and ends on another presses the first and releases the second.
    Ref<UIButton> hit = CheckButtonHit();
    // Tested anew at each use, because a handler may switch pages. A button still at the default
    // layer 1000 fails the test unless that is the current layer.
    auto live = [&] { return hit && hit->layer == currentLayer; };
    if (touch.phase == TouchPhase::Began && live()) hit->OnPressed();
    if (isPressing && live()) hit->Pressing();
    if (touch.phase == TouchPhase::Ended && live()) hit->SetReleased();
}

void UIManager::ResetState() {
    currentState = UIType::Title;
    currentLayer = 0;
    types = {};
    uiCamera = nullptr;
    layerMask = 0;
    instance = nullptr;
    isPressing = false;
}

}  // namespace game
