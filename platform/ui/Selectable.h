#pragma once
// Selectable: the base of interactive UI controls. It follows the pointer and the selection
// and reports its state: disabled when not interactable (its own switch or an enclosing canvas
// group), else pressed, selected, highlighted (pointer over it) or normal, in that order.
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

class Selectable : public UIBehaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
  public:
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool v) { m_Interactable = v; }
    // Its own switch and the canvas groups around it.
    virtual bool IsInteractable() const { return m_Interactable && m_GroupsAllowInteraction; }
    SelectionState currentSelectionState() const;

    bool isPointerInside() const { return isPointerInside_; }
    bool isPointerDown() const { return isPointerDown_; }
    bool hasSelection() const { return hasSelection_; }

    // Makes this the selected object of the event system.
    void Select();

    void OnPointerEnter(const PointerEventData& eventData) override;
    void OnPointerExit(const PointerEventData& eventData) override;
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnSelect(const BaseEventData& eventData) override;
    void OnDeselect(const BaseEventData& eventData) override;
    void OnCanvasGroupChanged() override;

    void OnEnable() override;
    void OnDisable() override;

  private:
    bool m_Interactable = true;
    bool m_GroupsAllowInteraction = true;
    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;
};

}  // namespace platform::ui
