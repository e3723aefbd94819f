#pragma once
// EventSystem: turns the engine's pointer input into UI events. Each frame, before any Update,
// it finds the topmost graphic under the pointer (raycast targets on canvases, canvases by
// sorting order, later siblings on top) and sends enter/exit, down/up/click and
// select/deselect to the handlers, so components see this frame's events in their Update.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventInterfaces.h"

namespace platform::ui {

class EventSystem : public EngineSystem {
  public:
    // Registers the system with the engine once (UI components call it when enabled).
    static void Ensure();

    static GameObject* currentSelectedGameObject();
    // Sends OnDeselect to the old selection and OnSelect to the new one.
    static void SetSelectedGameObject(GameObject* go);

    // The object of the topmost graphic under a screen point, or null.
    static GameObject* RaycastTop(Vector2 screenPoint);
    // A scroll of the wheel or a two-finger drag over what the pointer is on.
    static void Scroll(Vector2 delta);
    // The object the pointer is over now.
    static GameObject* hovered();

    void OnBeginFrame() override;
    void OnShutdown() override;

  private:
    void Dispatch();
    void UpdateHover(GameObject* hit, const PointerEventData& data);
    std::vector<Ref<GameObject>> hoverChain_;
    Ref<GameObject> pressed_;      // the object that received the press
    Ref<GameObject> clickTarget_;  // the object that will receive the click
    Ref<GameObject> selected_;
    Vector3 lastMouse_;
    bool pointerSeen_ = false;
};

}  // namespace platform::ui
