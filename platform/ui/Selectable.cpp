/*
 * Pointer and selection events set three flags, and the state is worked out from them whenever it
 * is asked for. The decision of the canvas groups is cached and refreshed on enabling and on each
 * group change.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"

namespace platform::ui {

SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    // Pressing also selects an interactable control, so Pressed is tested first; it shows Selected
    // once released.
    if (isPointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    EventSystem::SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    isPointerInside_ = true;
}
void Selectable::OnPointerExit(const PointerEventData&) {
    isPointerInside_ = false;
}
void Selectable::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) Select();
    // Recorded even when not interactable; the state still reports Disabled then.
    isPointerDown_ = true;
}
void Selectable::OnPointerUp(const PointerEventData&) {
    isPointerDown_ = false;
}
void Selectable::OnSelect(const BaseEventData&) {
    hasSelection_ = true;
}
void Selectable::OnDeselect(const BaseEventData&) {
    hasSelection_ = false;
}

void Selectable::OnCanvasGroupChanged() {
    m_GroupsAllowInteraction = CanvasGroup::GroupsAllowInteraction(gameObject());
}

void Selectable::OnEnable() {
    EventSystem::Ensure();
    // Refreshes the cached group decision, which may date from before the control was enabled.
    OnCanvasGroupChanged();
    isPointerDown_ = false;
}

void Selectable::OnDisable() {
    // Disabled components are passed over by the event system, so no exit or up event would clear
    // these flags later.
    isPointerInside_ = isPointerDown_ = hasSelection_ = false;
    if (EventSystem::currentSelectedGameObject() == gameObject())
        EventSystem::SetSelectedGameObject(nullptr);
}

}  // namespace platform::ui
