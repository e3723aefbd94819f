#pragma once
// Pointer and selection events of the canvas UI. A component receives an event by deriving
// from the matching handler; the event system sends each event to every handler of that kind
// on the first object, from the one hit upwards, that has one.
#include "platform/core/Math.h"

namespace platform {
class GameObject;
}

namespace platform::ui {

struct PointerEventData {
    Vector2 position;
    Vector2 scrollDelta;
    GameObject* pointerEnter = nullptr;  // the object the pointer is over
    GameObject* pointerPress = nullptr;  // the object that received the press
};

struct BaseEventData {
    GameObject* selectedObject = nullptr;
};

class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};
class IScrollHandler {
  public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& eventData) = 0;
};
class ISelectHandler {
  public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(const BaseEventData& eventData) = 0;
};
class IDeselectHandler {
  public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(const BaseEventData& eventData) = 0;
};

}  // namespace platform::ui
