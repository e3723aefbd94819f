/*
 * Turns pointer and selection events into a colour state and paints it. The event handlers only
 * set flags; Update derives a state from them and the selectable, and repaints when it differs
 * from lastSelectionState. SetPalette and OnEnable paint at once, without waiting for such a
 * change.
 */
#include "utility/ui/PaletteControl.h"

namespace QuokilGames {

void PaletteControl::Awake() {
    if (!selectable) selectable = GetComponent<platform::ui::Selectable>();
}

void PaletteControl::SetPalette(std::shared_ptr<const SelectablePalette> _palette) {
    palette = std::move(_palette);
    // lastSelectionState is left alone: if the state has also changed since the last Update, the
    // next one applies the same colours again, which ChangeColor skips.
    OnSelectionStateChagne(currentSelectionState());
}

PaletteControl::SelectionState PaletteControl::currentSelectionState() const {
    // Checked before the flags, which stay as they are: a held control that becomes
    // non-interactable turns Disabled, then Pressed again if re-enabled while isPointerDown is
    // still true.
    if (selectable && !selectable->IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown) return SelectionState::Pressed;
    if (hasSelection) return SelectionState::Selected;
    if (isPointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

PaletteSet PaletteControl::SetFor(const SelectablePalette& p, SelectionState state) {
    switch (state) {
        case SelectionState::Highlighted:
            return p.GetHighlightedColor();
        case SelectionState::Pressed:
            return p.GetPressedColor();
        case SelectionState::Selected:
            return p.GetSelectedColor();
        case SelectionState::Disabled:
            return p.GetDisabledColor();
        default:
            return p.GetNormalColor();
    }
}

void PaletteControl::OnSelectionStateChagne(SelectionState state) {
    // With no palette the targets keep their present colours.
    if (!palette) return;
    SelectablePalette::ChangeColor(SetFor(*palette, state), shadowImage.get(),
                                   shadowComponent.get(), gradient.get());
}

void PaletteControl::InstantClearState() {
    isPointerInside = isPointerDown = hasSelection = false;
}

void PaletteControl::Update() {
    const SelectionState state = currentSelectionState();
    if (state == lastSelectionState) return;
    lastSelectionState = state;
    OnSelectionStateChagne(state);
}

void PaletteControl::OnEnable() {
    isPointerDown = false;
    // Recorded before painting, so the next Update repaints only if the state changes again.
    lastSelectionState = currentSelectionState();
    OnSelectionStateChagne(lastSelectionState);
}

void PaletteControl::OnDisable() {
    // Otherwise a hover or selection flag still set here would colour the control when OnEnable
    // recomputes the state.
    InstantClearState();
}

void PaletteControl::OnPointerDown(const platform::ui::PointerEventData&) {
    isPointerDown = true;
}
void PaletteControl::OnPointerUp(const platform::ui::PointerEventData&) {
    isPointerDown = false;
}
void PaletteControl::OnPointerExit(const platform::ui::PointerEventData&) {
    isPointerInside = false;
}
void PaletteControl::OnSelect(const platform::ui::BaseEventData&) {
    hasSelection = true;
}
void PaletteControl::OnDeselect(const platform::ui::BaseEventData&) {
    hasSelection = false;
}
void PaletteControl::OnPointerEnter(const platform::ui::PointerEventData&) {
    isPointerInside = true;
}

}  // namespace QuokilGames
